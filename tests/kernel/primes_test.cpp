/*
 * Checks the number-theory routines of tAnalyse against references written here: primality, next
 * and previous primes, prime lists, factorisation into a product term, random naturals below a
 * bound, and change of base. The references are a sieve, u128 trial division, a strong test built
 * from the kernel's own bignum operations, and Horner refolding of digit lists. Naturals are
 * GNZTyp vectors of 31-bit digits, least significant first, converted by FromU128, ToU128 and
 * TextToNat. Each test builds its own tAnalyse and reads GetError, since out-of-range input sets
 * an error code beside an ordinary return value.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "platform/random.h"
#include "tests/kernel/nat_testing.h"

namespace {

// Parses decimal text with the kernel itself, so test values can be written longer than any
// machine integer.
GNZTyp N(tAnalyse& k, const std::string& decimal) { return k.TextToNat(decimal); }

// Independent reference: a sieve of Eratosthenes.
std::vector<bool> Sieve(uint32_t limit) {
  // prime[n] answers for 0 <= n < limit. Striking starts at i*i because smaller multiples of i
  // were already struck by smaller primes, and the loop ends once i*i reaches limit; for limit 10,
  // i = 2 strikes 4, 6, 8, i = 3 strikes 9, and i = 4 stops. With limits of at most a million, i*i
  // stays within 32 bits.
  std::vector<bool> prime(limit, true);
  prime[0] = prime[1] = false;
  for (uint32_t i = 2; i * i < limit; ++i)
    if (prime[i])
      for (uint32_t j = i * i; j < limit; j += i) prime[j] = false;
  return prime;
}

// Independent reference: trial division by every odd number.
bool TrialDivision(u128 n) {
  if (n < 2) return false;
  // Even numbers are settled here, so the loop only tries odd divisors up to the square root; for
  // inputs below 2^40 that is at most about 2^19 steps.
  if (n % 2 == 0) return n == 2;
  for (u128 d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

// Independent reference for one strong test, through the bignum operations.
bool ReferenceStrongTest(tAnalyse& k, const GNZTyp& n, const GNZTyp& a) {
  // Writes n-1 as 2^s*d with d odd by halving, then passes when a^d mod n is 1 or n-1, or when one
  // of the next s-1 squarings reaches n-1. For n = 2047, a = 2: 2046 = 2*1023, so s = 1 and d =
  // 1023; 2^11 = 2048 is 1 mod 2047 and 1023 = 11*93, so x = 1 and the test passes, as the table
  // below expects. n must be odd and above 2; nothing here checks the range.
  const GNZTyp nMinus1 = k.NatSub(n, k.NatOne());
  GNZTyp d = nMinus1;
  int s = 0;
  while (k.NatIsEven(d)) {
    d = k.NatDiv(d, k.NatFromInt(2));
    ++s;
  }
  GNZTyp x = k.NatPowerMod(a, d, n);
  if (k.NatEqual(x, k.NatOne()) || k.NatEqual(x, nMinus1)) return true;
  for (int r = 1; r < s; ++r) {
    x = k.NatMod(k.NatMul(x, x), n);
    if (k.NatEqual(x, nMinus1)) return true;
  }
  return false;
}

// Draws exactly digits limbs of 31 random bits each; the top limb is forced nonzero, so the result
// has the requested length and no leading zero digit. digits must be at least 1.
GNZTyp RandomNat(std::mt19937_64& rng, size_t digits) {
  GNZTyp a(digits);
  for (auto& d : a) d = static_cast<uint32_t>(rng() & 0x7FFFFFFF);
  if (a.back() == 0) a.back() = 1;
  return a;
}

// ---------------------------------------------------------------------------
// Primality
// ---------------------------------------------------------------------------

TEST(IsPrime, MatchesSieveBelowOneMillion) {
  // Both entry points are compared at every n below a million: IsPrime on a bignum and
  // SmallIsPrime on a machine word.
  const auto prime = Sieve(1000000);
  tAnalyse k;
  for (uint32_t n = 0; n < 1000000; ++n) {
    ASSERT_EQ(k.IsPrime(k.NatFromInt(n)), prime[n]) << n;
    ASSERT_EQ(tAnalyse::SmallIsPrime(n), prime[n]) << n;
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Edge cases 0 to 2, neighbours of powers of ten, values on either side of 2^31 and 2^64, and
// Carmichael and strong pseudoprimes. A strong pseudoprime passes every base up to the one named,
// so IsPrime must look beyond those bases to reject it.
TEST(IsPrime, KnownPrimesAndPseudoprimes) {
  struct Case {
    const char* n;
    bool prime;
  } cases[] = {
      {"0", false},
      {"1", false},
      {"2", true},
      {"1000000", false},
      {"1000003", true},
      {"999983", true},
      {"561", false},                  // Carmichael
      {"2047", false},                 // strong pseudoprime to base 2
      {"3215031751", false},           // strong pseudoprime to 2, 3, 5, 7
      {"2147483647", true},            // 2^31 - 1, the largest one-digit number
      {"2147483649", false},           // 2^31 + 1, two digits
      {"2147483659", true},
      {"4294967291", true},
      {"2305843009213693951", true},   // 2^61 - 1
      {"3825123056546413051", false},  // strong pseudoprime to 2..31
      {"18446744073709551557", true},  // the largest prime below 2^64
      {"18446744073709551615", false},
      {"18446744073709551617", false},             // 2^64 + 1
      {"318665857834031151167461", false},         // strong pseudoprime to 2..37
      {"3317044064679887385961981", false},        // strong pseudoprime to 2..41
      {"618970019642690137449562111", true},       // 2^89 - 1
      {"170141183460469231731687303715884105727", true},  // 2^127 - 1
      {"10000000000000000000000000000000000000000000000009", true},
      {"10000000000000000000000000000000000000000000000007", false},
  };
  tAnalyse k;
  for (const auto& c : cases) EXPECT_EQ(k.IsPrime(N(k, c.n)), c.prime) << c.n;
  EXPECT_EQ(k.GetError(), 0);
}

TEST(IsPrime, MatchesTrialDivisionOnRandomNumbersUpTo2To40) {
  std::mt19937_64 rng(7);
  tAnalyse k;
  int primes = 0;
  for (int i = 0; i < 400; ++i) {
    // Draws n in [2^31, 2^40) and sets the low bit, so every n is odd and has at least two digits;
    // the top value 2^40 - 1 is already odd, so the OR never leaves the range.
    const uint64_t n = ((rng() % ((1ull << 40) - (1ull << 31))) + (1ull << 31)) | 1;
    const bool expected = TrialDivision(n);
    primes += expected;
    ASSERT_EQ(k.IsPrime(FromU128(n)), expected) << n;
  }
  // Guards against a run that compared only composites: odd numbers near 2^40 are prime with
  // density about 2/ln(2^40), roughly 7%, so some 29 of the 400 are expected.
  EXPECT_GT(primes, 10);
}

// Zero limbs on top, and the empty vector, are read by value: 7 padded to three digits is prime,
// and both forms of zero are not.
TEST(IsPrime, AcceptsUnnormalisedInput) {
  tAnalyse k;
  EXPECT_TRUE(k.IsPrime(GNZTyp{7, 0, 0}));
  EXPECT_FALSE(k.IsPrime(GNZTyp{}));
  EXPECT_FALSE(k.IsPrime(GNZTyp{0, 0}));
}

TEST(SmallNextPrime, StepsToTheNextOddPrime) {
  // The result is the smallest odd prime above n, so 0, 1 and 2 all give 3, not 2; the last pair
  // crosses 2^32, hence the 64-bit values.
  const std::pair<uint64_t, uint64_t> cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 5}, {4, 5}, {13, 17},
                                                 {1000000, 1000003}, {4294967291, 4294967311}};
  for (auto [n, next] : cases) EXPECT_EQ(tAnalyse::SmallNextPrime(n), next) << n;
}

// The table pins the domain: n must be odd and at least 3 and the witness must lie in [2, n-1];
// anything else returns false with ecMillerRabin. a = n-1 is accepted and passes, as (7, 6) and
// (3, 2) show. Each strong pseudoprime passes its listed base and fails the next one.
TEST(MillerRabin, PreconditionsAndKnownAnswers) {
  struct Case {
    const char *n, *a;
    bool result;
    int32_t error;
  } cases[] = {
      {"9", "2", false, 0},   {"8", "3", false, ecMillerRabin}, {"7", "7", false, ecMillerRabin},
      {"7", "1", false, ecMillerRabin}, {"7", "0", false, ecMillerRabin},
      {"1", "0", false, ecMillerRabin}, {"0", "3", false, ecMillerRabin},
      {"7", "8", false, ecMillerRabin}, {"3", "2", true, 0},
      {"2047", "2", true, 0}, {"2047", "3", false, 0}, {"7", "6", true, 0},
      {"3317044064679887385961981", "41", true, 0},
      {"3317044064679887385961981", "43", false, 0},
  };
  for (const auto& c : cases) {
    // A fresh kernel per case, so one case's error code cannot show up in the next.
    tAnalyse k;
    EXPECT_EQ(k.MillerRabin(N(k, c.n), N(k, c.a)), c.result) << c.n << ", " << c.a;
    EXPECT_EQ(k.GetError(), c.error) << c.n << ", " << c.a;
  }
}

TEST(MillerRabin, MatchesReferenceOnRandomModuliAndWitnesses) {
  std::mt19937_64 rng(11);
  tAnalyse k;
  int passes = 0;
  for (int i = 0; i < 250; ++i) {
    // n has 1 to 9 digits, is made odd, and a single digit below 5 is raised to 5, which keeps n
    // inside the MillerRabin domain.
    GNZTyp n = RandomNat(rng, 1 + i % 9);
    n[0] |= 1;
    if (n.size() == 1 && n[0] < 5) n[0] = 5;
    // small witnesses, one-limb ones and witnesses as long as n
    GNZTyp a = i % 3 == 0 ? k.NatFromInt(2 + static_cast<uint32_t>(rng() % 1000))
                          : k.NatMod(RandomNat(rng, i % 3 == 1 ? 2 : n.size()), n);
    // A witness outside [2, n) is pulled back to 2.
    if (!k.NatLess(a, n) || k.NatLess(a, k.NatFromInt(2))) a = k.NatFromInt(2);
    if (!k.NatLess(a, n)) continue;
    // every third modulus a known prime, so passing tests occur as well
    if (i % 3 == 2) n = k.NextPrime(n);
    if (!k.NatLess(a, n)) continue;
    const bool expected = ReferenceStrongTest(k, n, a);
    passes += expected;
    ASSERT_EQ(k.MillerRabin(n, a), expected) << Show(n) << " witness " << Show(a);
  }
  EXPECT_EQ(k.GetError(), 0);
  // About a third of the 250 moduli are made prime, and a prime modulus passes for any witness, so
  // more than 30 passes shows the passing branch was reached.
  EXPECT_GT(passes, 30);
}

TEST(ProbablePrime, AgreesWithIsPrimeAndTerminatesOnAnyDigits) {
  // The generator is seeded before and again after the kernel is built, so the draws ProbablePrime
  // makes start from seed 3 whatever the constructor does.
  RandomSeed(3);
  tAnalyse k;
  RandomSeed(3);
  // Inputs whose digits are mostly 0 and 1, such as 2^31 + 1 with digits [1, 1], check that the
  // witness draws finish; every number must get the same verdict in 25 rounds as from IsPrime.
  const char* numbers[] = {
      "3", "5", "9", "561", "1000003", "2147483647",
      "2147483649",                     // digits [1, 1]: no draw reaches 2
      "4611686018427387905",            // [1, 0, 1]
      "4611686020574871553",            // [1, 1, 1]
      "4611686018427387907",            // [3, 0, 1]
      "618970019642690137449562111", "3317044064679887385961981",
  };
  for (const char* text : numbers) {
    const GNZTyp n = N(k, text);
    EXPECT_EQ(k.ProbablePrime(n, 25), k.IsPrime(n)) << text;
  }
  EXPECT_EQ(k.GetError(), 0);
  // Zero, one, two and even numbers lie outside the domain: ProbablePrime returns false and sets
  // ecMillerRabin, even for the prime 2.
  for (const char* text : {"0", "1", "2", "4", "100000000000000000000"}) {
    tAnalyse e;
    EXPECT_FALSE(e.ProbablePrime(N(e, text), 25)) << text;
    EXPECT_EQ(e.GetError(), ecMillerRabin) << text;
  }
}

// ---------------------------------------------------------------------------
// Neighbouring primes and prime lists
// ---------------------------------------------------------------------------

TEST(NextPrevPrime, MatchSieveBelow30000) {
  // The sieve reaches 40000 so that the upward scan for the prime after any n below 30000 stays
  // inside the table.
  const auto prime = Sieve(40000);
  tAnalyse k;
  for (uint32_t n = 0; n < 30000; ++n) {
    uint32_t next = n + 1;
    while (!prime[next]) ++next;
    ASSERT_EQ(ToU128(k.NextPrime(k.NatFromInt(n))), next) << n;
    // PrevPrime is compared only from 3 on; below that it is a range error, checked in the next
    // test.
    if (n >= 3) {
      uint32_t prev = n - 1;
      while (!prime[prev]) --prev;
      ASSERT_EQ(ToU128(k.PrevPrime(k.NatFromInt(n))), prev) << n;
    }
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST(NextPrevPrime, NothingPrimeIsSkippedAcrossDigitBoundaries) {
  RandomSeed(5);
  tAnalyse k;
  RandomSeed(5);
  // Starting points just below 2^31, 2^62 and 2^64, just above 2^93, and the square of a large
  // prime; every seventh number over a span of 60 is taken, and the loops check that each
  // neighbour returned is prime and that no number strictly between is.
  const u128 starts[] = {(u128{1} << 31) - 40, (u128{1} << 62) - 30, (u128{1} << 64) - 80,
                         (u128{1} << 93) + 5, u128{1000000007} * 1000000007};
  for (u128 start : starts) {
    for (u128 n = start; n < start + 60; n += 7) {
      const u128 next = ToU128(k.NextPrime(FromU128(n)));
      ASSERT_GT(next, n);
      ASSERT_TRUE(k.IsPrime(FromU128(next))) << Show(FromU128(n));
      for (u128 m = n + 1; m < next; ++m) ASSERT_FALSE(k.IsPrime(FromU128(m))) << Show(FromU128(m));
      const u128 prev = ToU128(k.PrevPrime(FromU128(n)));
      ASSERT_LT(prev, n);
      ASSERT_TRUE(k.IsPrime(FromU128(prev))) << Show(FromU128(n));
      for (u128 m = prev + 1; m < n; ++m) ASSERT_FALSE(k.IsPrime(FromU128(m))) << Show(FromU128(m));
    }
  }
  // Stepping down from 2^31, which has two digits, must land on 2^31 - 1, the largest one-digit
  // number.
  EXPECT_EQ(ToU128(k.PrevPrime(FromU128(u128{1} << 31))), (u128{1} << 31) - 1);
  EXPECT_EQ(k.GetError(), 0);
}

TEST(PrevPrime, BelowThreeIsOutOfRange) {
  for (uint32_t n : {0u, 1u, 2u}) {
    tAnalyse k;
    // Below 3 there is no smaller prime; the result is 1 together with ecNumberRange.
    EXPECT_EQ(k.PrevPrime(k.NatFromInt(n)), k.NatOne()) << n;
    EXPECT_EQ(k.GetError(), ecNumberRange) << n;
  }
}

// Narrows each listed prime to 32 bits, which holds for the small ranges it is used on.
std::vector<uint32_t> Values(const GNZListeTyp& list) {
  std::vector<uint32_t> v;
  for (const auto& p : list) v.push_back(static_cast<uint32_t>(ToU128(p)));
  return v;
}

TEST(PrimeList, EdgeCases) {
  struct Case {
    uint32_t a, b;
    std::vector<uint32_t> list;
    int32_t error;
  } cases[] = {
      {2, 10, {2, 3, 5, 7}, 0}, {8, 10, {}, 0},    {10, 2, {}, ecNumberRange},
      {2, 2, {2}, ecNumberRange}, {0, 1, {2}, 0}, {1, 1, {2}, 0},
      {0, 0, {2}, ecNumberRange}, {3, 3, {3}, 0}, {7, 13, {7, 11, 13}, 0},
      {4, 4, {}, ecNumberRange},
  };
  // Each case pins both list and code: a reversed range gives nothing with ecNumberRange, and 2 is
  // listed whenever a is below 3, even with b below 2 as in (0, 1). Some single-value ranges, like
  // (2, 2), set ecNumberRange yet still return their prime.
  for (const auto& c : cases) {
    tAnalyse k;
    EXPECT_EQ(Values(k.PrimeList(k.NatFromInt(c.a), k.NatFromInt(c.b))), c.list) << c.a << ", " << c.b;
    EXPECT_EQ(k.GetError(), c.error) << c.a << ", " << c.b;
  }
}

TEST(PrimeList, MatchesSieveOnRandomRanges) {
  const auto prime = Sieve(300000);
  std::mt19937_64 rng(17);
  tAnalyse k;
  for (int i = 0; i < 40; ++i) {
    uint32_t a = static_cast<uint32_t>(rng() % 200000), b = a + static_cast<uint32_t>(rng() % 90000);
    if (i == 0) a = 0, b = 299999;
    std::vector<uint32_t> expected;
    // The reference keeps the same rule for 2, then lists every odd prime from a rounded up to odd
    // through b. With a below 200000 and b below 290000 every index lies inside the sieve; the
    // first range spans the whole table.
    if (a < 3) expected.push_back(2);
    for (uint32_t n = a | 1; n <= b; n += 2)
      if (prime[n]) expected.push_back(n);
    ASSERT_EQ(Values(k.PrimeList(k.NatFromInt(a), k.NatFromInt(b))), expected) << a << ", " << b;
  }
}

TEST(PrimeList, AcrossTwoTo31AndBeyondMatchesIsPrime) {
  tAnalyse k;
  const u128 ranges[][2] = {{(u128{1} << 31) - 300, (u128{1} << 31) + 300},
                            {(u128{1} << 64) - 500, (u128{1} << 64) + 500},
                            {(u128{1} << 100) + 1, (u128{1} << 100) + 401}};
  for (const auto& r : ranges) {
    std::vector<u128> expected;
    // Expected primes come from IsPrime, so PrimeList must list the same odd numbers across 2^31,
    // 2^64 and above 2^100; the emptiness check keeps a range without primes from passing
    // vacuously.
    for (u128 n = r[0] | 1; n <= r[1]; n += 2)
      if (k.IsPrime(FromU128(n))) expected.push_back(n);
    std::vector<u128> got;
    for (const auto& p : k.PrimeList(FromU128(r[0]), FromU128(r[1]))) got.push_back(ToU128(p));
    EXPECT_EQ(got, expected) << Show(FromU128(r[0]));
    EXPECT_FALSE(expected.empty());
  }
}

// ---------------------------------------------------------------------------
// Factorisation
// ---------------------------------------------------------------------------

// The factors of a right-nested product chain; fails on any other shape.
std::vector<std::pair<u128, u128>> Factors(const TermTyp* t) {
  std::vector<std::pair<u128, u128>> factors;
  // Each factor must be a positive integer whose Approx field equals its value as a double.
  auto numberOf = [](const TermTyp* n) {
    EXPECT_EQ(n->Kind, tkNumber);
    EXPECT_EQ(n->Value.Denominator, GNZTyp{1});
    EXPECT_FALSE(n->Value.Negative);
    EXPECT_EQ(n->Approx, static_cast<double>(ToU128(n->Value.Numerator)));
    return ToU128(n->Value.Numerator);
  };
  auto factor = [&](const TermTyp* f) {
    // A prime power is a power node with exponent above 1; exponent 1 is written as the bare
    // prime.
    if (f->Kind == tkPower) {
      const u128 k = numberOf(f->Right);
      EXPECT_GT(k, 1u);
      factors.emplace_back(numberOf(f->Left), k);
    } else {
      factors.emplace_back(numberOf(f), 1);
    }
  };
  // The chain nests to the right, so factors are read down the Right spine; a product as Left
  // operand would mean a left-nested chain.
  while (t->Kind == tkProduct) {
    EXPECT_NE(t->Left->Kind, tkProduct);
    factor(t->Left);
    t = t->Right;
  }
  factor(t);
  return factors;
}

void ExpectFactorisation(tAnalyse& k, u128 n) {
  tTermPtr tree(k.PrimeFactors(FromU128(n)));
  ASSERT_TRUE(tree);
  const auto factors = Factors(tree.get());
  // last starts at 1, so the first prime need only exceed 1; the factors must rise strictly, be
  // prime and multiply back to n.
  u128 product = 1, last = 1;
  for (auto [p, e] : factors) {
    EXPECT_GT(p, last) << "ascending, " << Show(FromU128(n));
    EXPECT_TRUE(k.IsPrime(FromU128(p))) << Show(FromU128(p)) << " in " << Show(FromU128(n));
    for (u128 i = 0; i < e; ++i) product *= p;
    last = p;
  }
  EXPECT_EQ(product, n) << Show(FromU128(n));
}

TEST(PrimeFactors, ShapesOfTheProductChain) {
  tAnalyse k;
  using tList = std::vector<std::pair<u128, u128>>;
  // 360 = 2^3 * 3^2 * 5 becomes the chain 2^3 * (3^2 * 5), read as the pairs (2, 3), (3, 2), (5,
  // 1); the larger cases have factors of more than one digit, and the last a squared six-digit
  // prime.
  const std::pair<u128, tList> cases[] = {
      {360, {{2, 3}, {3, 2}, {5, 1}}},
      {2, {{2, 1}}},
      {4, {{2, 2}}},
      {97, {{97, 1}}},
      {1024, {{2, 10}}},
      {(u128{1} << 64) + 1, {{274177, 1}, {67280421310721, 1}}},
      {u128{1000000000000000000} + 1, {{101, 1}, {9901, 1}, {999999000001, 1}}},
      {u128{999983} * 999983 * 3, {{3, 1}, {999983, 2}}},
  };
  for (const auto& [n, expected] : cases) {
    tTermPtr tree(k.PrimeFactors(FromU128(n)));
    EXPECT_EQ(Factors(tree.get()), expected) << Show(FromU128(n));
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST(PrimeFactors, ProductOfFactorsGivesBackRandomNumbers) {
  std::mt19937_64 rng(23);
  tAnalyse k;
  for (int i = 0; i < 300; ++i) {
    // bits runs from 2 to 39, so the numbers lie in [2, 2^39 + 1].
    const unsigned bits = 2 + static_cast<unsigned>(rng() % 38);
    ExpectFactorisation(k, 2 + rng() % (1ull << bits));
  }
  // large primes and smooth numbers of several digits
  ExpectFactorisation(k, (u128{1} << 127) - 1);
  // The product of the primes 2 to 53; the first six are multiplied as int, giving 30030, before
  // widening to u128.
  ExpectFactorisation(k, u128{2 * 3 * 5 * 7 * 11 * 13} * 17 * 19 * 23 * 29 * 31 * 37 * 41 * 43 * 47 * 53);
  ExpectFactorisation(k, u128{999999000001} * 1000003 * 3 * 3);
  EXPECT_EQ(k.GetError(), 0);
}

TEST(PrimeFactors, BelowTwoIsOutOfRange) {
  for (uint32_t n : {0u, 1u}) {
    tAnalyse k;
    tTermPtr tree(k.PrimeFactors(k.NatFromInt(n)));
    EXPECT_EQ(k.GetError(), ecNumberRange);
    // Below 2 the result is the number 1 with ecNumberRange, not a null pointer.
    ASSERT_EQ(tree->Kind, tkNumber);
    EXPECT_EQ(tree->Value.Numerator, k.NatOne());
  }
}

// ---------------------------------------------------------------------------
// Random naturals and change of base
// ---------------------------------------------------------------------------

TEST(NatRandomBelow, AlwaysBelowAndNormalised) {
  RandomSeed(9);
  std::mt19937_64 rng(9);
  tAnalyse k;
  RandomSeed(9);
  // Bounds 0 and 1, and 1 with zero digits above it, leave only 0 to return.
  EXPECT_EQ(k.NatRandomBelow(k.NatZero()), k.NatZero());
  EXPECT_EQ(k.NatRandomBelow(k.NatOne()), k.NatZero());
  EXPECT_EQ(k.NatRandomBelow(GNZTyp{1, 0, 0}), k.NatZero());
  for (int i = 0; i < 2000; ++i) {
    GNZTyp n = RandomNat(rng, 1 + i % 6);
    if (i % 5 == 0 && n.size() > 1) n[0] = 0;  // zero digits stay zero
    if (i % 7 == 0) n.back() = 1;                // a top digit 1 becomes 0
    const GNZTyp r = k.NatRandomBelow(n);
    // The result must be normalised, one digit or a nonzero top digit, and strictly below n.
    ASSERT_TRUE(r.size() == 1 || r.back() != 0) << Show(r);
    ASSERT_TRUE(k.NatLess(r, n)) << Show(r) << " from " << Show(n);
  }
}

TEST(ChangeBase, ExamplesAndErrors) {
  struct Case {
    uint32_t from, to;
    std::vector<uint32_t> digits, result;
    int32_t error;
  } cases[] = {
      {10, 2, {0, 1}, {0, 1, 0, 1}, 0},
      {16, 10, {15, 15}, {5, 5, 2}, 0},
      {10, 17, {0, 0, 1}, {15, 5}, 0},
      {10, 10, {}, {0}, 0},
      {10, 10, {0, 0, 0}, {0}, 0},
      {10, 10, {3, 0, 0}, {3}, 0},
      {10, 10, {12}, {2, 1}, 0},  // digits are not checked against the base
      {2147483647, 2, {1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {10, 1, {5}, {0}, ecNumberRange},
      {10, 0, {5}, {0}, ecNumberRange},
  };
  // Digits are least significant first: {0, 1} in base 10 is 10, binary 1010, written {0, 1, 0,
  // 1}; {0, 0, 1} is 100 = 5*17 + 15, so {15, 5} in base 17; {1, 1} in base 2^31 - 1 is 2^31,
  // thirty-one zeros and a one. An empty or all-zero list gives {0}, high zeros are dropped, and a
  // target base below 2 gives {0} with ecNumberRange.
  for (const auto& c : cases) {
    tAnalyse k;
    EXPECT_EQ(k.ChangeBase(c.from, c.to, c.digits), c.result) << c.from << " -> " << c.to;
    EXPECT_EQ(k.GetError(), c.error) << c.from << " -> " << c.to;
  }
}

TEST(ChangeBase, RoundTripsAndAgreesWithBignumValue) {
  std::mt19937_64 rng(29);
  const uint32_t bases[] = {2, 3, 7, 10, 16, 17, 255, 256, 65536, 999999999, 2147483647};
  tAnalyse k;
  for (int i = 0; i < 300; ++i) {
    const uint32_t from = bases[rng() % std::size(bases)], to = bases[rng() % std::size(bases)];
    std::vector<uint32_t> digits(1 + rng() % 60);
    for (auto& d : digits) d = static_cast<uint32_t>(rng() % from);
    while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
    const auto converted = k.ChangeBase(from, to, digits);
    ASSERT_EQ(k.ChangeBase(to, from, converted), digits) << from << " -> " << to;
    // the value, folded with the bignum operations, is the same
    GNZTyp a = k.NatZero(), b = k.NatZero();
    // Horner folds of both lists, most significant digit first, must give the same bignum; each
    // converted digit must also lie below the target base.
    for (size_t j = digits.size(); j-- > 0;)
      a = k.NatAdd(k.NatMul(a, k.NatFromInt(from)), k.NatFromInt(digits[j]));
    for (size_t j = converted.size(); j-- > 0;) {
      ASSERT_LT(converted[j], to);
      b = k.NatAdd(k.NatMul(b, k.NatFromInt(to)), k.NatFromInt(converted[j]));
    }
    ASSERT_EQ(a, b) << from << " -> " << to;
  }
  EXPECT_EQ(k.GetError(), 0);
}

}  // namespace
