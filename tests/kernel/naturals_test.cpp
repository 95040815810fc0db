/*
 * Tests the kernel's hand-written natural-number arithmetic against results found another way.
 * Small values are checked against 128-bit machine arithmetic, large ones against identities such
 * as division with remainder, distributivity and gcd times lcm. Powers, factorials and texts are
 * also checked against versions built from simpler operations. Naturals are GNZTyp vectors of
 * 31-bit digits, lowest first, as the nat_testing helpers convert them. The fixture puts every GMP
 * threshold out of reach, and several tests lower KaratsubaThreshold to push small numbers through
 * the recursive paths. Error cases run on fresh kernels and check both the returned value and the
 * error code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/nat_testing.h"

namespace {

// Decimal text of a 128-bit value, each digit put in front from the lowest up; the do-while makes
// zero come out as "0".
std::string U128Text(u128 v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// Normalised means at least one digit, no zero top digit unless the number is the single digit 0,
// and every digit below 2^31.
bool IsNormalised(const GNZTyp& a) {
  if (a.empty() || (a.size() > 1 && a.back() == 0)) return false;
  for (uint32_t d : a)
    if (d >= 0x80000000u) return false;
  return true;
}


// Random natural below 2^bits, for checks against 128-bit arithmetic.
u128 RandomU128(std::mt19937_64& rng, int bits) {
  // Keeps the top keep bits of a full 128-bit draw, with keep uniform in 0..bits so short and long
  // values both appear. keep 0 returns 0 directly, because a shift by 128 would not be defined for
  // a 128-bit type.
  u128 v = (u128{rng()} << 64) | rng();
  int keep = std::uniform_int_distribution<int>(0, bits)(rng);
  return keep == 0 ? 0 : v >> (128 - keep);
}

// These tests hold the hand-written algorithms to account; the GMP side of
// every crossover is compared with them in gmp_crossover_test.
class NatTest : public ::testing::Test {
 protected:
  // Every GMP threshold is set to UINT32_MAX, so all operations take the own algorithms. The
  // seeded rng makes each test's inputs repeatable.
  NatTest() { UseOwnArithmetic(k); }
  tAnalyse k;
  std::mt19937_64 rng{20240611};
  GNZTyp N(const char* text) { return k.TextToNat(text); }
};

TEST_F(NatTest, SmallValuesMatch128BitArithmetic) {
  // Operands below 2^62 keep every product below 2^124, inside 128 bits. Subtraction is only
  // checked when a >= b, and division only when b is nonzero.
  for (int i = 0; i < 3000; ++i) {
    u128 a = RandomU128(rng, 62), b = RandomU128(rng, 62);
    GNZTyp x = FromU128(a), y = FromU128(b);
    std::string in = U128Text(a) + ", " + U128Text(b);
    EXPECT_EQ(ToU128(k.NatAdd(x, y)), a + b) << in;
    EXPECT_EQ(ToU128(k.NatMul(x, y)), a * b) << in;
    EXPECT_EQ(k.NatLess(x, y), a < b) << in;
    EXPECT_EQ(k.NatEqual(x, y), a == b) << in;
    if (a >= b) {
      EXPECT_EQ(ToU128(k.NatSub(x, y)), a - b) << in;
    }
    if (b != 0) {
      EXPECT_EQ(ToU128(k.NatDiv(x, y)), a / b) << in;
      EXPECT_EQ(ToU128(k.NatMod(x, y)), a % b) << in;
    }
    u128 g = a, h = b;
    while (h != 0) g = std::exchange(h, g % h);
    EXPECT_EQ(ToU128(k.NatGcd(x, y)), g) << in;
    EXPECT_EQ(k.NatToText(x), U128Text(a)) << in;
    EXPECT_EQ(k.NatIsEven(x), a % 2 == 0) << in;
    // A single digit below 2^31 for the digit operations.
    uint32_t d = static_cast<uint32_t>(rng() & 0x7FFFFFFF);
    EXPECT_EQ(ToU128(k.NatMulDigit(x, d)), a * d) << in << " * " << d;
    EXPECT_EQ(k.NatLessDigit(x, d), a < d) << in << " < " << d;
    EXPECT_EQ(k.NatGreaterDigit(x, d), a > d) << in << " > " << d;
    EXPECT_EQ(k.NatEqualDigit(x, d), a == d) << in << " = " << d;
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, PowerModMatches128BitArithmetic) {
  for (int i = 0; i < 500; ++i) {
    // e stays below 2^40 and m runs from 1 to 2^62, so base*base stays below 2^124. Starting from
    // 1 % m gives 0 when m is 1.
    u128 a = RandomU128(rng, 64), e = RandomU128(rng, 40), m = RandomU128(rng, 62) + 1;
    u128 expected = 1 % m, base = a % m;
    for (u128 f = e; f != 0; f >>= 1) {
      if (f & 1) expected = expected * base % m;
      base = base * base % m;
    }
    // For a zero exponent the loop leaves 1 % m, which is 0 when m = 1; the kernel answers 1
    // there, so the expectation is overridden.
    if (e == 0) expected = 1;
    EXPECT_EQ(ToU128(k.NatPowerMod(FromU128(a), FromU128(e), FromU128(m))), expected)
        << U128Text(a) << "^" << U128Text(e) << " mod " << U128Text(m);
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, EdgeCasesWithoutError) {
  // Every result is computed while the array is built, then compared and checked for normal form.
  // With 31-bit digits NatFromInt(2^32-1) is {0x7FFFFFFF, 1}, that is 0x7FFFFFFF + 1*2^31.
  // DecimalDigitsToNat reads lowest first and folds from the top: {15, 1} gives 1*10+15 = 25.
  struct Case {
    const char* what;
    GNZTyp got, expected;
  } cases[] = {
      {"(2^31-1)+1", k.NatAdd({0x7FFFFFFF}, {1}), {0, 1}},
      {"NatFromInt(2^32-1)", k.NatFromInt(0xFFFFFFFF), {0x7FFFFFFF, 1}},
      {"NatFromInt(7)", k.NatFromInt(7), {7}},
      {"3 div 5", k.NatDiv({3}, {5}), {0}},
      {"3 mod 5", k.NatMod({3}, {5}), {3}},
      {"7 div 7", k.NatDiv({7}, {7}), {1}},
      {"7 mod 7", k.NatMod({7}, {7}), {0}},
      {"2^31 - 1", k.NatSub({0, 1}, {1}), {0x7FFFFFFF}},
      {"x - x", k.NatSub({5, 9}, {5, 9}), {0}},
      {"0 * big", k.NatMul({0}, {1, 2, 3}), {0}},
      {"a^0 mod 1", k.NatPowerMod({5}, {0}, {1}), {1}},
      {"0^0 mod 0", k.NatPowerMod({0}, {0}, {0}), {1}},
      {"a^3 mod 1", k.NatPowerMod({5}, {3}, {1}), {0}},
      {"0^0", k.NatPower({0}, {0}), {1}},
      {"2^62", k.NatPower({2}, {62}), {0, 0, 1}},
      {"gcd(0,5)", k.NatGcd({0}, {5}), {5}},
      {"gcd(5,0)", k.NatGcd({5}, {0}), {5}},
      {"gcd(0,0)", k.NatGcd({0}, {0}), {0}},
      {"lcm(4,6)", k.NatLcm({4}, {6}), {12}},
      {"lcm(0,6)", k.NatLcm({0}, {6}), {0}},
      {"0!", k.NatFactorial(0), {1}},
      {"1!", k.NatFactorial(1), {1}},
      {"5!", k.NatFactorial(5), {120}},
      {"25!", k.NatFactorial(25), FromU128(u128{15511210043330985984ull} * 1000000)},
      {"5 over 5", k.NatBinomial(5, 5), {1}},
      {"5 over 4", k.NatBinomial(5, 4), {5}},
      {"5 over 0", k.NatBinomial(5, 0), {1}},
      {"0 over 0", k.NatBinomial(0, 0), {1}},
      {"52 over 5", k.NatBinomial(52, 5), {2598960}},
      {"000123", k.TextToNat("000123"), {123}},
      {"0", k.TextToNat("0"), {0}},
      {"2147483648", k.TextToNat("2147483648"), {0, 1}},
      {"digits 3,2,1", k.DecimalDigitsToNat({3, 2, 1}), {123}},
      {"no digits", k.DecimalDigitsToNat({}), {0}},
      {"digits 0,0", k.DecimalDigitsToNat({0, 0}), {0}},
      {"digit values above 9 fold as value*10+digit", k.DecimalDigitsToNat({15, 1}), {25}},
      {"unnormalised digits", k.NatAdd({5, 0, 0}, {0}), {5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what << ": got " << Show(c.got) << ", expected " << Show(c.expected);
    EXPECT_TRUE(IsNormalised(c.got)) << c.what << ": " << Show(c.got);
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, ErrorCases) {
  // A fresh kernel per case, so each error code belongs to that case alone. The value returned on
  // error is fixed too: 1 in most cases, but 0 for 0 mod 0 and for 0^2 mod 0.
  struct Case {
    const char* what;
    std::function<GNZTyp(tAnalyse&)> run;
    GNZTyp expected;
    int32_t error;
  } cases[] = {
      {"5 div 0", [](tAnalyse& t) { return t.NatDiv({5}, {0}); }, {1}, ecDivisionByZero},
      {"0 div 0", [](tAnalyse& t) { return t.NatDiv({0}, {0}); }, {1}, ecDivisionByZero},
      {"5 mod 0", [](tAnalyse& t) { return t.NatMod({5}, {0}); }, {1}, ecDivisionByZero},
      {"0 mod 0", [](tAnalyse& t) { return t.NatMod({0}, {0}); }, {0}, ecDivisionByZero},
      {"big div 0", [](tAnalyse& t) { return t.NatDiv({1, 2, 3}, {0}); }, {1}, ecDivisionByZero},
      {"lcm(0,0)", [](tAnalyse& t) { return t.NatLcm({0}, {0}); }, {1}, ecDivisionByZero},
      {"5^2 mod 0", [](tAnalyse& t) { return t.NatPowerMod({5}, {2}, {0}); }, {1}, ecDivisionByZero},
      {"0^2 mod 0", [](tAnalyse& t) { return t.NatPowerMod({0}, {2}, {0}); }, {0}, ecDivisionByZero},
      {"4 over 5", [](tAnalyse& t) { return t.NatBinomial(4, 5); }, {1}, ecBinomial},
      {"text 1,5", [](tAnalyse& t) { return t.TextToNat("1,5"); }, {1}, ecNotNatural},
      {"text -3", [](tAnalyse& t) { return t.TextToNat("-3"); }, {1}, ecNotNatural},
      {"text 12a", [](tAnalyse& t) { return t.TextToNat("12a"); }, {1}, ecNotNatural},
      {"text +1", [](tAnalyse& t) { return t.TextToNat("+1"); }, {1}, ecNotNatural},
      {"text blank", [](tAnalyse& t) { return t.TextToNat(" 1"); }, {1}, ecNotNatural},
      {"empty text", [](tAnalyse& t) { return t.TextToNat(""); }, {1}, ecNotNatural},
  };
  for (const auto& c : cases) {
    tAnalyse t;
    GNZTyp got = c.run(t);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << Show(got) << ", expected " << Show(c.expected);
    EXPECT_EQ(t.GetError(), c.error) << c.what;
  }
}

// Digits of 2^31 or more are out of range and set ecNumberRange. 0x7FFFFFFF is the largest
// accepted digit: 5 is below it, while 2^31, written {0, 1}, is not.
TEST_F(NatTest, DigitComparisonsRefuseDigitsOfBaseOrMore) {
  using tCompare = bool (tAnalyse::*)(const GNZTyp&, uint32_t);
  for (tCompare op : {&tAnalyse::NatLessDigit, &tAnalyse::NatGreaterDigit, &tAnalyse::NatEqualDigit})
    for (uint32_t d : {0x80000000u, 0xFFFFFFFFu}) {
      tAnalyse t;
      (t.*op)({0, 1}, d);
      EXPECT_EQ(t.GetError(), ecNumberRange) << "digit " << d;
    }
  EXPECT_TRUE(k.NatLessDigit({5}, 0x7FFFFFFF));
  EXPECT_FALSE(k.NatLessDigit({0, 1}, 0x7FFFFFFF));
  EXPECT_EQ(k.GetError(), 0);
}

// a = q*b + r with r < b, and (a*b)/b = a, over many sizes and digit
// patterns. Low thresholds push small numbers through the recursive
// multiplication and division.
TEST_F(NatTest, DivisionIdentities) {
  // Each run sets KaratsubaThreshold and bounds on divisor length and extra dividend length;
  // thresholds 2, 3 and 5 force recursion on small numbers. The dividend has 1 to bn + maxExtra
  // digits, so it can be shorter than the divisor.
  struct Run {
    uint32_t threshold;
    size_t maxDivisor, maxExtra;
    int count;
  } runs[] = {{44, 40, 80, 400}, {44, 250, 400, 30}, {2, 30, 60, 150}, {3, 40, 90, 100}, {5, 100, 150, 60}};
  for (const auto& run : runs) {
    k.KaratsubaThreshold = run.threshold;
    for (int i = 0; i < run.count; ++i) {
      size_t bn = 1 + rng() % run.maxDivisor, an = rng() % (bn + run.maxExtra) + 1;
      GNZTyp a = RandomNat(rng, an), b = RandomNat(rng, bn);
      if (b == GNZTyp{0}) b = {3};
      std::string in = "threshold " + std::to_string(run.threshold) + " a=" + Show(a) + " b=" + Show(b);
      // Checks a = q*b + r with r < b, that a*b divides back to a with remainder 0, and that
      // adding and then subtracting b restores a.
      GNZTyp q = k.NatDiv(a, b), r = k.NatMod(a, b);
      ASSERT_TRUE(IsNormalised(q) && IsNormalised(r)) << in;
      EXPECT_TRUE(k.NatLess(r, b)) << in << " r=" << Show(r);
      EXPECT_EQ(k.NatAdd(k.NatMul(q, b), r), a) << in;
      EXPECT_EQ(k.NatDiv(k.NatMul(a, b), b), a) << in;
      EXPECT_EQ(k.NatMod(k.NatMul(a, b), b), GNZTyp{0}) << in;
      EXPECT_EQ(k.NatSub(k.NatAdd(a, b), b), a) << in;
    }
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Divisors whose top digits make the two-digit quotient estimate too large,
// the case that needs the add-back step.
TEST_F(NatTest, DivisionAddBackCase) {
  struct Case {
    GNZTyp a, b;
  } cases[] = {
      {{0, 0, 0x40000000}, {1, 0x40000000}},
      {{0, 0, 0, 0x3FFFFFFF}, {1, 0, 0x40000000}},
      {{0x7FFFFFFF, 0x7FFFFFFF, 0, 0x3FFFFFFF}, {0x7FFFFFFF, 0, 0x40000000}},
      {{0, 0, 0x7FFFFFFE, 0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}},
      {{3, 0, 0, 0, 0x7FFFFFFF}, {1, 0x7FFFFFFF, 1}},
  };
  for (const auto& c : cases) {
    // Only the remainder bound and the identity a = q*b + r are checked, so any quotient
    // correction must still land on the exact values.
    GNZTyp q = k.NatDiv(c.a, c.b), r = k.NatMod(c.a, c.b);
    EXPECT_TRUE(k.NatLess(r, c.b)) << Show(c.a) << " / " << Show(c.b) << " r=" << Show(r);
    EXPECT_EQ(k.NatAdd(k.NatMul(q, c.b), r), c.a) << Show(c.a) << " / " << Show(c.b);
  }
}

// A threshold of 2^30, which no size here reaches, gives the schoolbook product. The same product
// is then taken with thresholds 2, 3 and 44, in both orders.
TEST_F(NatTest, KaratsubaEqualsSchoolbook) {
  struct Sizes {
    size_t a, b;
  } sizes[] = {{2, 2},   {3, 2},   {5, 5},    {17, 9},   {43, 44},  {44, 44},  {45, 44},
               {64, 64}, {88, 44}, {100, 45}, {130, 47}, {200, 3},  {257, 256}, {300, 151}};
  for (uint32_t threshold : {2u, 3u, 44u}) {
    for (const auto& s : sizes) {
      GNZTyp a = RandomNat(rng, s.a), b = RandomNat(rng, s.b);
      k.KaratsubaThreshold = 1u << 30;
      GNZTyp schoolbook = k.NatMul(a, b);
      k.KaratsubaThreshold = threshold;
      GNZTyp karatsuba = k.NatMul(a, b);
      EXPECT_EQ(karatsuba, schoolbook) << "threshold " << threshold << ", sizes " << s.a << " x " << s.b
                                       << "\na=" << Show(a) << "\nb=" << Show(b);
      EXPECT_EQ(k.NatMul(b, a), schoolbook) << "commuted, threshold " << threshold;
      // A factor times itself takes the squaring path; a copy does not.
      const GNZTyp copy = a;
      EXPECT_EQ(k.NatMul(a, a), k.NatMul(a, copy)) << "square, threshold " << threshold << "\na=" << Show(a);
      // Leading zero limbs inside the recursion: a factor with a zero top half.
      GNZTyp sparse = a;
      // Zeroes the digits from the middle up to, but not including, the top one. The top digit
      // stays nonzero and the value normalised, while the upper half seen by the recursion begins
      // with zero digits.
      std::fill(sparse.begin() + static_cast<long>(sparse.size() / 2), sparse.end() - 1, 0u);
      GNZTyp viaKaratsuba = k.NatMul(sparse, b);
      k.KaratsubaThreshold = 1u << 30;
      EXPECT_EQ(viaKaratsuba, k.NatMul(sparse, b)) << "sparse factor, threshold " << threshold;
    }
  }
}

TEST_F(NatTest, MultiplicationIsDistributive) {
  // Threshold 4 sends factors of up to 60 digits through the recursive multiply.
  k.KaratsubaThreshold = 4;
  for (int i = 0; i < 100; ++i) {
    GNZTyp a = RandomNat(rng, 1 + rng() % 60), b = RandomNat(rng, 1 + rng() % 60), c = RandomNat(rng, 1 + rng() % 60);
    EXPECT_EQ(k.NatMul(a, k.NatAdd(b, c)), k.NatAdd(k.NatMul(a, b), k.NatMul(a, c)))
        << "a=" << Show(a) << " b=" << Show(b) << " c=" << Show(c);
  }
}

TEST_F(NatTest, GcdTimesLcmIsProduct) {
  for (int i = 0; i < 200; ++i) {
    GNZTyp common = RandomNat(rng, 1 + rng() % 5);
    // a and b share the random factor common, so g*l = a*b, g divides both, common divides l, and
    // a/g and b/g must be coprime.
    GNZTyp a = k.NatMul(RandomNat(rng, 1 + rng() % 12), common), b = k.NatMul(RandomNat(rng, 1 + rng() % 12), common);
    if (a == GNZTyp{0} || b == GNZTyp{0}) continue;
    GNZTyp g = k.NatGcd(a, b), l = k.NatLcm(a, b);
    EXPECT_EQ(k.NatMul(g, l), k.NatMul(a, b)) << "a=" << Show(a) << " b=" << Show(b);
    EXPECT_EQ(k.NatMod(a, g), GNZTyp{0}) << "a=" << Show(a) << " g=" << Show(g);
    EXPECT_EQ(k.NatMod(b, g), GNZTyp{0}) << "b=" << Show(b) << " g=" << Show(g);
    EXPECT_EQ(k.NatMod(l, common), GNZTyp{0});
    EXPECT_EQ(k.NatGcd(k.NatDiv(a, g), k.NatDiv(b, g)), GNZTyp{1}) << "a=" << Show(a) << " b=" << Show(b);
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Against Euclid's algorithm spelled out with NatMod, on long numbers with
// and without a large common factor, of equal and of different lengths, and
// on Fibonacci neighbours whose quotients are all 1.
TEST_F(NatTest, GcdMatchesEuclid) {
  // Reference gcd by Euclid with NatMod; the parameters are copies so the loop can overwrite them.
  auto euclid = [&](GNZTyp x, GNZTyp y) {
    while (y != GNZTyp{0}) x = std::exchange(y, k.NatMod(x, y));
    return x;
  };
  for (int i = 0; i < 60; ++i) {
    // Every third round the common factor has up to 60 digits, otherwise up to 3.
    GNZTyp common = RandomNat(rng, 1 + rng() % (i % 3 == 0 ? 60 : 3));
    GNZTyp a = k.NatMul(RandomNat(rng, 1 + rng() % 120), common), b = k.NatMul(RandomNat(rng, 1 + rng() % 120), common);
    EXPECT_EQ(k.NatGcd(a, b), euclid(a, b)) << "a=" << Show(a) << " b=" << Show(b);
    EXPECT_EQ(k.NatGcd(b, a), euclid(a, b)) << "a=" << Show(a) << " b=" << Show(b);
  }
  // Neighbouring Fibonacci numbers after 3000 steps are coprime and every Euclid quotient between
  // them is 1. Multiplied by g, their gcd must be g.
  GNZTyp f0 = {1}, f1 = {1};
  for (int i = 0; i < 3000; ++i) f0 = std::exchange(f1, k.NatAdd(f0, f1));
  EXPECT_EQ(k.NatGcd(f1, f0), GNZTyp{1});
  GNZTyp g = RandomNat(rng, 30);
  EXPECT_EQ(k.NatGcd(k.NatMul(f1, g), k.NatMul(f0, g)), g);
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, TextRoundTrips) {
  // Text round trips at thresholds 44 and 2, for lengths up to 5000 digits. Rep 1 makes a 9
  // followed by zeros, and a leading 0 becomes 1 for lengths above 1.
  for (uint32_t threshold : {44u, 2u}) {
    k.KaratsubaThreshold = threshold;
    for (size_t length : {1, 2, 8, 9, 10, 17, 18, 19, 100, 287, 288, 289, 1000, 5000}) {
      for (int rep = 0; rep < 3; ++rep) {
        std::string text(length, '0');
        for (auto& c : text) c = static_cast<char>('0' + rng() % 10);
        if (rep == 1) text[0] = '9', std::fill(text.begin() + 1, text.end(), '0');  // 9 * 10^n
        if (length > 1 && text[0] == '0') text[0] = '1';
        std::string what = "length " + std::to_string(length) + ", threshold " + std::to_string(threshold);
        GNZTyp n = k.TextToNat(text);
        EXPECT_EQ(k.NatToText(n), text) << what;
        EXPECT_EQ(k.TextToNat("000" + text), n) << what;
        // Decimal digits come lowest first, so digit i matches the text read from its end.
        std::vector<uint8_t> digits = k.NatToDecimalDigits(n);
        ASSERT_EQ(digits.size(), text.size()) << what;
        for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(digits[i], text[text.size() - 1 - i] - '0') << what;
        EXPECT_EQ(k.DecimalDigitsToNat(digits), n) << what;
      }
    }
    for (int i = 0; i < 50; ++i) {
      GNZTyp n = RandomNat(rng, 1 + rng() % 400);
      EXPECT_EQ(k.TextToNat(k.NatToText(n)), n) << Show(n);
    }
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Decimal texts against an independent build: 10^n by repeated NatMulDigit.
TEST_F(NatTest, PowersOfTenText) {
  // p reaches 10^n by NatMulDigit(p, 10), without any text conversion. 10^n - 1 must then read as
  // n nines, so every digit is borrowed through.
  GNZTyp p = {1};
  for (int n = 0; n <= 400; ++n) {
    std::string expected = std::string("1").append(static_cast<size_t>(n), '0');
    ASSERT_EQ(k.NatToText(p), expected);
    ASSERT_EQ(k.TextToNat(expected), p) << expected;
    GNZTyp minusOne = k.NatSub(p, {1});
    if (n > 0) {
      ASSERT_EQ(k.NatToText(minusOne), std::string(static_cast<size_t>(n), '9'));
    }
    p = k.NatMulDigit(p, 10);
  }
}

TEST_F(NatTest, PowerAndFactorialAgainstProducts) {
  // Powers with exponents below 40 are compared with repeated multiplication. Powers mod a small
  // modulus are compared with the full power reduced, and a zero exponent expects 1 for any m.
  for (int i = 0; i < 40; ++i) {
    GNZTyp a = RandomNat(rng, 1 + rng() % 4);
    uint32_t e = static_cast<uint32_t>(rng() % 40);
    GNZTyp expected = {1};
    for (uint32_t j = 0; j < e; ++j) expected = k.NatMul(expected, a);
    EXPECT_EQ(k.NatPower(a, {e}), expected) << Show(a) << "^" << e;
    GNZTyp m = RandomNat(rng, 1 + rng() % 3);
    if (m == GNZTyp{0}) continue;
    EXPECT_EQ(k.NatPowerMod(a, {e}, m), e == 0 ? GNZTyp{1} : k.NatMod(expected, m))
        << Show(a) << "^" << e << " mod " << Show(m);
  }
  GNZTyp f = {1};
  // The factorial built by multiplying 1..n is compared at multiples of 37 and at 300.
  for (uint32_t n = 1; n <= 300; ++n) {
    f = k.NatMul(f, k.NatFromInt(n));
    if (n % 37 == 0 || n == 300) {
      EXPECT_EQ(k.NatFactorial(n), f) << n << "!";
    }
  }
  // n over k = n! / (k! (n-k)!)
  for (uint32_t n : {10u, 33u, 64u, 100u, 1000u})
    for (uint32_t kk : {0u, 1u, 2u, n / 3, n / 2, n - 1, n}) {
      // Binomials up to n = 1000 are compared with factorial quotients n! / (k! (n-k)!).
      GNZTyp expected = k.NatDiv(k.NatFactorial(n), k.NatMul(k.NatFactorial(kk), k.NatFactorial(n - kk)));
      EXPECT_EQ(k.NatBinomial(n, kk), expected) << n << " over " << kk;
    }
  EXPECT_EQ(k.GetError(), 0);
}

// Against a plain right-to-left square and multiply with NatMul and NatMod,
// for odd (Montgomery) and even moduli of many lengths.
TEST_F(NatTest, PowerModMatchesSquareAndMultiply) {
  // Every second modulus is made odd and every seventh base is m - 1; moduli below 2 are skipped.
  // The reference walks all 31 bits of each exponent digit, lowest first.
  for (int i = 0; i < 120; ++i) {
    GNZTyp m = RandomNat(rng, 1 + rng() % 40), a = RandomNat(rng, 1 + rng() % 45), e = RandomNat(rng, 1 + rng() % 4);
    if (i % 2) m[0] |= 1;
    if (i % 7 == 0) a = k.NatSub(m, {1});
    if (k.NatLess(m, {2})) continue;
    GNZTyp expected = {1}, base = k.NatMod(a, m);
    for (size_t bit = 0; bit < e.size() * 31; ++bit) {
      if ((e[bit / 31] >> (bit % 31)) & 1) expected = k.NatMod(k.NatMul(expected, base), m);
      base = k.NatMod(k.NatMul(base, base), m);
    }
    EXPECT_EQ(k.NatPowerMod(a, e, m), expected) << "a=" << Show(a) << " e=" << Show(e) << " m=" << Show(m);
  }
  // Fermat: a^(p-1) = 1 mod p for the prime 2^127 - 1.
  GNZTyp p = k.NatSub(k.NatPower({2}, {127}), {1});
  // p = 2^127 - 1 is prime and every base here lies below it, so a^(p-1) must be 1 mod p.
  for (uint32_t a : {2u, 3u, 12345u, 0x7FFFFFFFu})
    EXPECT_EQ(k.NatPowerMod({a}, k.NatSub(p, {1}), p), GNZTyp{1}) << a;
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, HugeResultsAreRefused) {
  struct Case {
    const char* what;
    std::function<GNZTyp(tAnalyse&)> run;
  } cases[] = {
      {"2^(2^62)", [](tAnalyse& t) { return t.NatPower({2}, {0, 0, 1}); }},
      {"3^(2^33)", [](tAnalyse& t) { return t.NatPower({3}, {0, 4}); }},
      {"(2^32-1)!", [](tAnalyse& t) { return t.NatFactorial(0xFFFFFFFF); }},
      {"(2^32-1) over 2^31", [](tAnalyse& t) { return t.NatBinomial(0xFFFFFFFF, 0x80000000); }},
  };
  for (const auto& c : cases) {
    // Each refused request, on a fresh kernel, must return 1 and set ecNumberRange.
    tAnalyse t;
    EXPECT_EQ(c.run(t), GNZTyp{1}) << c.what;
    EXPECT_EQ(t.GetError(), ecNumberRange) << c.what;
  }
  EXPECT_EQ(k.NatPower({1}, {0, 0, 1}), GNZTyp{1});  // trivial bases stay allowed
  EXPECT_EQ(k.NatPower({0}, {0, 0, 1}), GNZTyp{0});
  // A huge n is still allowed when the result stays small: C(n, n-1) = n and C(n, 2) = n(n-1)/2.
  EXPECT_EQ(k.NatBinomial(0xFFFFFFFF, 0xFFFFFFFE), k.NatFromInt(0xFFFFFFFF));
  EXPECT_EQ(k.NatBinomial(0xFFFFFFFF, 2), k.NatDiv(k.NatMul(k.NatFromInt(0xFFFFFFFF), k.NatFromInt(0xFFFFFFFE)), {2}));
  EXPECT_EQ(k.GetError(), 0);
}

// Arrays from outside the arithmetic: empty, leading zeros, digits of 2^31
// or more. Empty and padded arrays keep their value; foreign digits are cut
// to 31 bits. Nothing may crash or hang (the sanitizer build watches).
TEST_F(NatTest, ForeignArrays) {
  // empty and padded are not normalised, and foreign has digits of 2^31 or more. masked is foreign
  // with each digit cut to 31 bits: 0xFFFFFFFF becomes 0x7FFFFFFF and 0x80000005 becomes 5.
  const GNZTyp empty, padded = {7, 0, 0}, foreign = {0xFFFFFFFF, 0x80000005}, masked = {0x7FFFFFFF, 5};
  EXPECT_EQ(k.NatAdd(empty, padded), GNZTyp{7});
  EXPECT_EQ(k.NatMul(padded, padded), GNZTyp{49});
  // An empty divisor counts as zero: the result is 1 and the error is ecDivisionByZero.
  EXPECT_EQ(k.NatDiv(padded, empty), GNZTyp{1});
  EXPECT_EQ(k.GetError(), ecDivisionByZero);
  k.ClearError();
  EXPECT_EQ(k.NatToText(empty), "0");
  EXPECT_TRUE(k.NatEqual(empty, {0}));
  EXPECT_EQ(k.NatDiv(foreign, {3}), k.NatDiv(masked, {3}));
  EXPECT_EQ(k.NatMod({1, 2, 3}, foreign), k.NatMod({1, 2, 3}, masked));
  EXPECT_EQ(k.NatGcd(foreign, {9, 1}), k.NatGcd(masked, {9, 1}));
  // 0x80000000 cut to 31 bits is 0, and gcd(0, 6) is 6.
  EXPECT_EQ(k.NatGcd({0x80000000}, {6}), GNZTyp{6});
  EXPECT_EQ(k.NatPowerMod({3}, foreign, {11, 1}), k.NatPowerMod({3}, masked, {11, 1}));
  EXPECT_EQ(k.NatPowerMod({3}, {5}, foreign), k.NatPowerMod({3}, {5}, masked));
  EXPECT_EQ(k.NatToText(foreign), k.NatToText(masked));
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(NatTest, InputsStayUnchanged) {
  // The results are dropped; after these calls both inputs must still equal the copies taken
  // beforehand.
  GNZTyp a = RandomNat(rng, 50), b = RandomNat(rng, 47);
  const GNZTyp a0 = a, b0 = b;
  k.NatMul(a, b);
  k.NatDiv(a, b);
  k.NatPowerMod(a, b, b);
  k.NatGcd(a, b);
  k.NatPower(b, {3});
  EXPECT_EQ(a, a0);
  EXPECT_EQ(b, b0);
}

}  // namespace
