// The console's number commands as kernel methods: argument checks and error
// codes from tables, results against independent computations on machine
// integers and on decimal strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/command_testing.h"
#include "platform/random.h"

namespace {

// Calls a number command by its console name with the argument texts.
std::string Run(tAnalyse& k, const std::string& name, const CommandArgs& a) {
  // Missing argument positions become empty strings, so a call given too few arguments reaches the
  // kernel with "" in place of the absent text and never indexes past the end of a.
  auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
  if (name == "div") return k.DivCommand(arg(0), arg(1));
  if (name == "mod") return k.ModCommand(arg(0), arg(1));
  if (name == "ggt") return k.GcdCommand(arg(0), arg(1));
  if (name == "kgv") return k.LcmCommand(arg(0), arg(1));
  if (name == "fakultaet") return k.FactorialCommand(arg(0));
  if (name == "nueberk") return k.BinomialCommand(arg(0), arg(1));
  if (name == "potenzmodulo") return k.PowerModCommand(arg(0), arg(1), arg(2));
  if (name == "istprim") return k.IsPrimeCommand(arg(0));
  if (name == "millerrabinprim") return k.MillerRabinCommand(arg(0), arg(1));
  if (name == "primdanach") return k.NextPrimeCommand(arg(0));
  if (name == "primdavor") return k.PrevPrimeCommand(arg(0));
  if (name == "primzahlliste") return k.PrimeListCommand(arg(0), arg(1));
  if (name == "primfaktorzerlegung") return k.PrimeFactorsCommand(arg(0));
  if (name == "zufallszahl") return k.RandomCommand(arg(0));
  if (name == "basiswechsel") return k.ChangeBaseCommand(arg(0), arg(1), arg(2));
  // An unrecognised name records a non-fatal test failure and returns empty text, so the remaining
  // rows of a table still run.
  ADD_FAILURE() << "unknown command " << name;
  return "";
}

// Every table below goes through this, handing Run to RunCommandTable as the dispatcher from
// console name to kernel method.
void RunTable(const std::vector<CommandCase>& cases) { RunCommandTable(cases, Run); }

// --- independent arithmetic ------------------------------------------------

uint64_t Gcd(uint64_t a, uint64_t b) {
  // Euclid's algorithm, e.g. Gcd(12, 18): remainders 12, 6, 0 leave a = 6. A zero on either side
  // returns the other value, and Gcd(0, 0) returns 0.
  while (b) {
    uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

uint64_t PowMod(uint64_t a, uint64_t e, uint64_t m) {
  // Products of two residues below a 64-bit m can need 128 bits, so r and b are kept in unsigned
  // __int128. Starting r at 1 % m keeps every stored value reduced, and m must not be zero.
  unsigned __int128 r = 1 % m, b = a % m;
  // Square-and-multiply over the bits of e from the lowest, e.g. e = 10 (binary 1010) multiplies r
  // by b^2 and b^8.
  while (e) {
    if (e & 1) r = r * b % m;
    b = b * b % m;
    e >>= 1;
  }
  return static_cast<uint64_t>(r);
}

// Sieve of Eratosthenes: afterwards p[i] is true exactly for the primes i in 0..n. Crossing out
// starts at i*i because smaller multiples of i were already crossed out by smaller primes.
std::vector<bool> Sieve(size_t n) {
  std::vector<bool> p(n + 1, true);
  p[0] = false;
  if (n >= 1) p[1] = false;
  for (size_t i = 2; i * i <= n; ++i)
    if (p[i])
      for (size_t j = i * i; j <= n; j += i) p[j] = false;
  return p;
}

// Decimal strings, schoolbook: the big-number checks must not trust the
// kernel's own arithmetic.
std::string DecMul(const std::string& a, const std::string& b) {
  // r has room for every digit of the product. Digit i of a times digit j of b lands at position
  // i+j+1, with its carry added to position i+j. A position's carry can exceed 9 briefly but is
  // folded in when that position is next processed. Inputs must consist only of digits.
  std::vector<int> r(a.size() + b.size(), 0);
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;) {
      int s = r[i + j + 1] + (a[i] - '0') * (b[j] - '0');
      r[i + j + 1] = s % 10;
      r[i + j] += s / 10;
    }
  std::string s;
  // Leading zeros are dropped, and an all-zero result becomes "0", e.g. "12" times "34" fills r as
  // 0408 and yields "408".
  for (int d : r)
    if (!(s.empty() && d == 0)) s += static_cast<char>('0' + d);
  return s.empty() ? "0" : s;
}

std::string DecAdd(const std::string& a, const std::string& b) {
  std::string r;
  int carry = 0;
  // Walks both numbers from the last digit and continues while a carry remains, prepending each
  // sum digit, e.g. "99" + "1" gives "100".
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int s = carry;
    if (i < a.size()) s += a[a.size() - 1 - i] - '0';
    if (i < b.size()) s += b[b.size() - 1 - i] - '0';
    r.insert(r.begin(), static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  return r;
}

bool DecLess(const std::string& a, const std::string& b) {
  // Numeric order for digit strings without leading zeros: a longer string is larger, and at equal
  // length lexicographic order matches numeric order.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string RandomDecimal(std::mt19937_64& rng, size_t digits) {
  // The first digit is 1 to 9, so the result has no leading zero and exactly digits digits
  // whenever digits is at least 1.
  std::string s(1, static_cast<char>('1' + rng() % 9));
  while (s.size() < digits) s += static_cast<char>('0' + rng() % 10);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(NumberCommands, ArithmeticTable) {
  // Each row gives the console name, the argument texts, the expected result text and the expected
  // error code, with empty text wherever an error is expected. Note that "0000000005" is rejected
  // as out of range even though its value is 5, and that kgv of two zeros reports division by
  // zero.
  RunTable({
      {"div", {"7", "2"}, "3", 0},
      {"div", {"3", "5"}, "0", 0},
      {"div", {"7", "0"}, "", ecDivisionByZero},
      {"div", {"0", "0"}, "", ecDivisionByZero},
      {"div", {"-7", "2"}, "", ecNotNatural},
      {"div", {"7", "2,5"}, "", ecNotNatural},
      {"div", {"", "2"}, "", ecNotNatural},
      {"mod", {"7", "3"}, "1", 0},
      {"mod", {"3", "5"}, "3", 0},
      {"mod", {"5", "0"}, "", ecDivisionByZero},
      {"mod", {"x", "3"}, "", ecNotNatural},
      {"ggt", {"12", "18"}, "6", 0},
      {"ggt", {"0", "5"}, "5", 0},
      {"ggt", {"5", "0"}, "5", 0},
      {"ggt", {"12", "a"}, "", ecNotNatural},
      {"kgv", {"4", "6"}, "12", 0},
      {"kgv", {"1", "1"}, "1", 0},
      {"kgv", {"0", "0"}, "", ecDivisionByZero},
      {"fakultaet", {"0"}, "1", 0},
      {"fakultaet", {"1"}, "1", 0},
      {"fakultaet", {"20"}, "2432902008176640000", 0},
      {"fakultaet", {"25"}, "15511210043330985984000000", 0},
      {"fakultaet", {"0000000005"}, "", ecNumberRange},
      {"fakultaet", {"-1"}, "", ecNotNatural},
      {"nueberk", {"5", "5"}, "1", 0},
      {"nueberk", {"5", "4"}, "5", 0},
      {"nueberk", {"10", "3"}, "120", 0},
      {"nueberk", {"5", "7"}, "", ecBinomial},
      {"nueberk", {"1234567890", "1"}, "", ecNumberRange},
      {"nueberk", {"5", "1234567890"}, "", ecNumberRange},
      {"nueberk", {"5", "x"}, "", ecNotNatural},
      {"potenzmodulo", {"2", "10", "1000"}, "24", 0},
      {"potenzmodulo", {"3", "0", "1"}, "1", 0},
      {"potenzmodulo", {"4", "13", "497"}, "445", 0},
      {"potenzmodulo", {"2", "10", "x"}, "", ecNotNatural},
  });
}

TEST(NumberCommands, PrimeTable) {
  // Includes one composite and one prime above 64 bits. millerrabinprim rejects an even candidate
  // and the bases 1 and n itself with ecMillerRabin. primdavor rejects 2 and 0, primzahlliste
  // requires its first bound to lie below the second, and zufallszahl with bound 0 or 1 yields 0.
  RunTable({
      {"istprim", {"0"}, "falsch", 0},
      {"istprim", {"1"}, "falsch", 0},
      {"istprim", {"2"}, "wahr", 0},
      {"istprim", {"1000000"}, "falsch", 0},
      {"istprim", {"1000003"}, "wahr", 0},
      {"istprim", {"18446744073709551617"}, "falsch", 0},  // 2^64+1
      {"istprim", {"170141183460469231731687303715884105727"}, "wahr", 0},  // 2^127-1
      {"istprim", {"1,5"}, "", ecNotNatural},
      {"millerrabinprim", {"9", "2"}, "falsch", 0},
      {"millerrabinprim", {"13", "2"}, "wahr", 0},
      {"millerrabinprim", {"8", "3"}, "", ecMillerRabin},
      {"millerrabinprim", {"7", "7"}, "", ecMillerRabin},
      {"millerrabinprim", {"7", "1"}, "", ecMillerRabin},
      {"millerrabinprim", {"7", "x"}, "", ecNotNatural},
      {"primdanach", {"2"}, "3", 0},
      {"primdanach", {"0"}, "2", 0},
      {"primdanach", {"3"}, "5", 0},
      {"primdanach", {"1000000"}, "1000003", 0},
      {"primdanach", {"a"}, "", ecNotNatural},
      {"primdavor", {"3"}, "2", 0},
      {"primdavor", {"10"}, "7", 0},
      {"primdavor", {"2"}, "", ecNumberRange},
      {"primdavor", {"0"}, "", ecNumberRange},
      {"primzahlliste", {"2", "10"}, "[ 2 3 5 7 ]", 0},
      {"primzahlliste", {"0", "10"}, "[ 2 3 5 7 ]", 0},
      {"primzahlliste", {"8", "10"}, "[ ]", 0},
      {"primzahlliste", {"10", "2"}, "", ecNumberRange},
      {"primzahlliste", {"2", "2"}, "", ecNumberRange},
      {"primfaktorzerlegung", {"360"}, "2^3*3^2*5", 0},
      {"primfaktorzerlegung", {"2"}, "2", 0},
      {"primfaktorzerlegung", {"1024"}, "2^10", 0},
      {"primfaktorzerlegung", {"18446744073709551617"}, "274177*67280421310721", 0},
      {"primfaktorzerlegung", {"1"}, "", ecNumberRange},
      {"primfaktorzerlegung", {"0"}, "", ecNumberRange},
      {"zufallszahl", {"1"}, "0", 0},
      {"zufallszahl", {"0"}, "0", 0},
      {"zufallszahl", {"x"}, "", ecNotNatural},
  });
}

TEST(NumberCommands, ChangeBaseTable) {
  // Arguments are the source base, the target base and the digit text. Up to base 16, digits are
  // single characters 0-9 and lowercase a-f only, with base-12 "c" and uppercase "F" rejected.
  // Above base 16, each digit is written in decimal between bars, so a lone "5" in base 17 is not
  // a number, and a ten-digit group is out of range.
  RunTable({
      {"basiswechsel", {"10", "2", "10"}, "1010", 0},
      {"basiswechsel", {"16", "10", "ff"}, "255", 0},
      {"basiswechsel", {"10", "17", "100"}, "|5|15|", 0},
      {"basiswechsel", {"17", "10", "|5|15|"}, "100", 0},
      {"basiswechsel", {"10", "16", "0"}, "0", 0},
      {"basiswechsel", {"10", "20", "0"}, "|0|", 0},
      {"basiswechsel", {"2", "10", "000101"}, "5", 0},
      {"basiswechsel", {"10", "36", "1295"}, "|35|35|", 0},
      {"basiswechsel", {"36", "10", "|35||35|"}, "1295", 0},  // empty groups are skipped
      {"basiswechsel", {"20", "10", "7|1|2|"}, "22", 0},       // no bar before the 7
      {"basiswechsel", {"17", "10", "|1|2x"}, "19", 0},        // the last character closes
      {"basiswechsel", {"17", "10", "|999999999|"}, "999999999", 0},
      {"basiswechsel", {"2", "10", "102"}, "", ecBadCharacter},
      {"basiswechsel", {"16", "10", "fg"}, "", ecBadCharacter},
      {"basiswechsel", {"12", "10", "b"}, "11", 0},
      {"basiswechsel", {"12", "10", "c"}, "", ecBadCharacter},
      {"basiswechsel", {"16", "10", "F"}, "", ecBadCharacter},
      {"basiswechsel", {"17", "10", "|1a|"}, "", ecBadCharacter},
      {"basiswechsel", {"17", "10", "|1234567890|"}, "", ecNumberRange},
      {"basiswechsel", {"17", "10", "||"}, "", ecNotANumber},
      {"basiswechsel", {"17", "10", "5"}, "", ecNotANumber},
      {"basiswechsel", {"10", "2", ""}, "", ecNotANumber},
      {"basiswechsel", {"17", "2", ""}, "", ecNotANumber},
      {"basiswechsel", {"1", "10", "5"}, "", ecNumberRange},
      {"basiswechsel", {"10", "0", "5"}, "", ecNumberRange},
      {"basiswechsel", {"1234567890", "10", "5"}, "", ecNotNatural},
      {"basiswechsel", {"x", "10", "5"}, "", ecNotNatural},
      {"basiswechsel", {"10", "-2", "5"}, "", ecNotNatural},
  });
}

TEST(NumberCommands, GcdLcmDivModAgainstMachineIntegers) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 400; ++i) {
    // mixed sizes, including values above one 31-bit digit
    uint64_t a = rng() >> (rng() % 64), b = (rng() >> (rng() % 64)) | 1;
    // Every seventh case uses a = 0, covering ggt(0; b) = b, div 0, mod 0 and kgv 0.
    if (i % 7 == 0) a = 0;
    std::string as = std::to_string(a), bs = std::to_string(b);
    tAnalyse k;
    EXPECT_EQ(k.GcdCommand(as, bs), std::to_string(Gcd(a, b))) << "ggt(" << as << ";" << bs << ")";
    EXPECT_EQ(k.DivCommand(as, bs), std::to_string(a / b)) << "div(" << as << ";" << bs << ")";
    EXPECT_EQ(k.ModCommand(as, bs), std::to_string(a % b)) << "mod(" << as << ";" << bs << ")";
    // a / gcd times b can exceed 64 bits, hence the 128-bit product. The do-while loop writes it
    // in decimal because std::to_string has no __int128 overload, and it still emits "0" for a
    // zero lcm.
    unsigned __int128 lcm = a == 0 ? 0 : static_cast<unsigned __int128>(a / Gcd(a, b)) * b;
    std::string lcmText;
    do {
      lcmText.insert(lcmText.begin(), static_cast<char>('0' + static_cast<int>(lcm % 10)));
      lcm /= 10;
    } while (lcm);
    EXPECT_EQ(k.LcmCommand(as, bs), lcmText) << "kgv(" << as << ";" << bs << ")";
    // Expects error code 0 after all five calls on this kernel.
    EXPECT_EQ(k.GetError(), 0);
  }
}

TEST(NumberCommands, BigDivModRecombineWithDecimalStrings) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 40; ++i) {
    // a has 20 to 319 digits and b has 1 to 150, so b is often the larger, which tests a quotient
    // of 0 with remainder a.
    std::string a = RandomDecimal(rng, 20 + rng() % 300), b = RandomDecimal(rng, 1 + rng() % 150);
    tAnalyse k;
    std::string q = k.DivCommand(a, b), r = k.ModCommand(a, b);
    ASSERT_EQ(k.GetError(), 0);
    EXPECT_TRUE(DecLess(r, b)) << a << " mod " << b << " = " << r;
    // r < b together with q*b + r = a determines q and r uniquely, and both checks use only the
    // schoolbook string helpers.
    EXPECT_EQ(DecAdd(DecMul(q, b), r), a) << a << " div/mod " << b;
  }
}

TEST(NumberCommands, BigGcdFindsAPlantedCommonFactor) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20; ++i) {
    // g has 30 to 69 digits and is planted in both arguments.
    std::string g = RandomDecimal(rng, 30 + rng() % 40);
    // coprime cofactors: consecutive numbers
    std::string u = RandomDecimal(rng, 20), v = DecAdd(u, "1");
    tAnalyse k;
    EXPECT_EQ(k.GcdCommand(DecMul(g, u), DecMul(g, v)), g);
    EXPECT_EQ(k.LcmCommand(DecMul(g, u), DecMul(g, v)), DecMul(DecMul(g, u), v));
  }
}

TEST(NumberCommands, FactorialAndBinomialAgainstRecurrences) {
  std::string f = "1";
  for (int n = 0; n <= 60; ++n) {
    // f carries n! from the previous iteration, e.g. 5! = 24 * 5 = 120, up to 60!, which far
    // exceeds 64 bits.
    if (n > 0) f = DecMul(f, std::to_string(n));
    tAnalyse k;
    EXPECT_EQ(k.FactorialCommand(std::to_string(n)), f) << "fakultaet(" << n << ")";
  }
  // Pascal's triangle in decimal strings
  std::vector<std::string> row{"1"};
  // Row n of Pascal's triangle holds C(n, j) and is compared before the next row is built. Each
  // inner entry is the sum of its two neighbours above, e.g. row 4 (1 4 6 4 1) gives row 5 (1 5 10
  // 10 5 1).
  for (int n = 0; n <= 70; ++n) {
    for (int j = 0; j <= n; ++j) {
      tAnalyse k;
      EXPECT_EQ(k.BinomialCommand(std::to_string(n), std::to_string(j)), row[j])
          << "nueberk(" << n << ";" << j << ")";
    }
    std::vector<std::string> next{"1"};
    for (size_t j = 1; j < row.size(); ++j) next.push_back(DecAdd(row[j - 1], row[j]));
    next.push_back("1");
    row = next;
  }
}

TEST(NumberCommands, PowerModAgainstMachineIntegers) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 300; ++i) {
    // Base, exponent and modulus span all bit widths, and the modulus is forced odd so PowMod
    // never reduces by zero.
    uint64_t a = rng() >> (rng() % 64), e = rng() >> (rng() % 64), m = (rng() >> (rng() % 64)) | 1;
    tAnalyse k;
    EXPECT_EQ(k.PowerModCommand(std::to_string(a), std::to_string(e), std::to_string(m)),
              std::to_string(PowMod(a, e, m)))
        << "potenzmodulo(" << a << ";" << e << ";" << m << ")";
  }
}

TEST(NumberCommands, PrimeCommandsAgainstSieve) {
  const size_t n = 20000;
  // The sieve extends 100 past n so the search for the next prime after any v below n stays inside
  // the vector.
  std::vector<bool> prime = Sieve(n + 100);
  // One kernel serves every call in this test, and its error code is checked once at the end.
  tAnalyse k;
  std::string list = "[ ";
  for (size_t i = 0; i <= n; ++i) {
    ASSERT_EQ(k.IsPrimeCommand(std::to_string(i)), prime[i] ? "wahr" : "falsch") << "istprim(" << i << ")";
    // Builds the expected primzahlliste text in the kernel's format, opening with "[ ", each prime
    // followed by a space, then "]".
    if (prime[i]) list += std::to_string(i) + " ";
  }
  EXPECT_EQ(k.PrimeListCommand("0", std::to_string(n)), list + "]");
  std::mt19937_64 rng(5);
  for (int i = 0; i < 300; ++i) {
    size_t v = rng() % n;
    size_t next = v + 1;
    while (!prime[next]) ++next;
    EXPECT_EQ(k.NextPrimeCommand(std::to_string(v)), std::to_string(next)) << "primdanach(" << v << ")";
    // primdavor is only checked from 3 upward, since the table shows it rejects 2 and below.
    if (v >= 3) {
      size_t prev = v - 1;
      while (!prime[prev]) --prev;
      EXPECT_EQ(k.PrevPrimeCommand(std::to_string(v)), std::to_string(prev)) << "primdavor(" << v << ")";
    }
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Multiplies a written factorisation "p1^k1*p2*..." back together.
bool MultiplyBack(const std::string& text, unsigned __int128& product, std::vector<uint64_t>& bases) {
  // Splits text at '*' into factors written "p" or "p^k" and multiplies them into a 128-bit
  // product, appending each base in written order. An explicit exponent below 2 returns false,
  // matching the kernel's habit of omitting ^1 as in "2^3*3^2*5". Empty text yields product 1 and
  // true, and std::stoull throws on a factor without leading digits.
  product = 1;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('*', i);
    std::string factor = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    size_t hat = factor.find('^');
    uint64_t base = std::stoull(factor.substr(0, hat));
    uint64_t exp = hat == std::string::npos ? 1 : std::stoull(factor.substr(hat + 1));
    if (hat != std::string::npos && exp < 2) return false;
    bases.push_back(base);
    for (uint64_t e = 0; e < exp; ++e) product *= base;
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return true;
}

TEST(NumberCommands, FactorisationMultipliesBackToPrimesInAscendingOrder) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 200; ++i) {
    // The shift of 24 to 63 bits leaves at most 40 random bits, so n runs from 2 to about 2^40 +
    // 1, keeping trial division of each base below about 2^20 steps.
    uint64_t n = 2 + (rng() >> (rng() % 40 + 24));
    tAnalyse k;
    std::string text = k.PrimeFactorsCommand(std::to_string(n));
    ASSERT_EQ(k.GetError(), 0) << n;
    unsigned __int128 product;
    std::vector<uint64_t> bases;
    ASSERT_TRUE(MultiplyBack(text, product, bases)) << n << " -> " << text;
    EXPECT_TRUE(product == n) << n << " -> " << text;
    for (size_t b = 0; b < bases.size(); ++b) {
      // Strictly ascending bases also rule out writing the same prime twice instead of using an
      // exponent.
      EXPECT_TRUE(b == 0 || bases[b - 1] < bases[b]) << n << " -> " << text;
      for (uint64_t d = 2; d * d <= bases[b]; ++d)
        ASSERT_NE(bases[b] % d, 0u) << bases[b] << " in " << text << " is not prime";
    }
  }
}

TEST(NumberCommands, RandomNumberStaysBelowItsBound) {
  RandomSeed(99);
  tAnalyse k;
  // The bounds include 2^31 and a 26-digit value beyond 64 bits. DecLess assumes each result has
  // no leading zeros.
  for (const char* bound : {"2", "7", "1000", "2147483648", "99999999999999999999999999"}) {
    for (int i = 0; i < 50; ++i) {
      std::string r = k.RandomCommand(bound);
      ASSERT_EQ(k.GetError(), 0);
      EXPECT_TRUE(DecLess(r, bound)) << r << " not below " << bound;
    }
  }
}

TEST(NumberCommands, ChangeBaseRoundTripsAgainstMachineIntegers) {
  std::mt19937_64 rng(23);
  // write renders v the way basiswechsel does. Up to base 16 it uses characters from
  // "0123456789abcdef", and above that it uses decimal groups each closed by a bar after an
  // opening bar, e.g. 100 in base 17 is 5*17 + 15, giving "|5|15|", and 0 gives "0" or "|0|".
  auto write = [](uint64_t v, uint32_t base) {
    std::vector<uint64_t> d;
    do {
      d.push_back(v % base);
      v /= base;
    } while (v);
    std::string s = base > 16 ? "|" : "";
    for (size_t i = d.size(); i-- > 0;)
      s += base > 16 ? std::to_string(d[i]) + "|" : std::string(1, "0123456789abcdef"[d[i]]);
    return s;
  };
  for (int i = 0; i < 300; ++i) {
    uint64_t v = rng() >> (rng() % 64);
    // Both bases fall in 2..41, so the test crosses between single-character and bar-group
    // notation in both directions.
    uint32_t from = 2 + rng() % 40, to = 2 + rng() % 40;
    // Every tenth case uses target base 999999999, so each 64-bit value needs at most three large
    // groups.
    if (i % 10 == 0) to = 999999999u;
    tAnalyse k;
    std::string in = write(v, from);
    EXPECT_EQ(k.ChangeBaseCommand(std::to_string(from), std::to_string(to), in), write(v, to))
        << "basiswechsel(" << from << ";" << to << ";" << in << ")";
    EXPECT_EQ(k.GetError(), 0);
  }
}
