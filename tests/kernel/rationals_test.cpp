/*
 * Checks the rational arithmetic of tAnalyse on GRaZTyp values, built as {Denominator, Numerator,
 * Negative} with unsigned bignum parts. Small fractions are compared with reduced __int128
 * cross-multiplication, multi-digit ones with cross products taken in the kernel's natural
 * arithmetic, and inputs padded with a zero top digit must give the same results as plain ones.
 * RatToFloat is checked at overflow, underflow and ties and under a common factor, FloatToTermText
 * on its text. The RatTest fixture gives each test one kernel and a fixed-seed generator shared by
 * its helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/nat_testing.h"

namespace {

// A signed fraction in machine integers, the independent side of the checks.
struct tFrac {
  int64_t num;  // signed
  int64_t den;  // > 0
};

tFrac Reduced(__int128 num, __int128 den) {
  // Euclid on |num| and den gives their gcd; a zero numerator leaves gcd = den, so zero comes out
  // as 0/1, and a stays 0 only when both are 0. Example: 6/4 has gcd 2 and becomes 3/2, and -6/4
  // becomes -3/2 since the sign stays on num.
  __int128 a = num < 0 ? -num : num, b = den;
  while (b != 0) {
    __int128 t = a % b;
    a = b;
    b = t;
  }
  if (a == 0) return {0, 1};
  return {static_cast<int64_t>(num / a), static_cast<int64_t>(den / a)};
}

std::string Show(const tAnalyse& k, const GRaZTyp& q) {
  // NatToText is called through a non-const kernel, hence the cast; the text reads sign,
  // numerator, slash, denominator, as in -3/2.
  tAnalyse& t = const_cast<tAnalyse&>(k);
  return std::string(q.Negative ? "-" : "") + t.NatToText(q.Numerator) + "/" + t.NatToText(q.Denominator);
}

class RatTest : public ::testing::Test {
 protected:
  tAnalyse k;
  std::mt19937_64 rng{77031};

  GRaZTyp Q(int64_t num, int64_t den) {
    // The magnitude goes to Numerator and the sign to Negative; den must be positive. The
    // aggregate lists the denominator first.
    uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num);
    return GRaZTyp{FromU128(static_cast<uint64_t>(den)), FromU128(n), num < 0};
  }
  GRaZTyp Q(const tFrac& f) { return Q(f.num, f.den); }
  // The fraction as the kernel should hold it in lowest terms.
  void ExpectIs(const GRaZTyp& got, tFrac expected, const std::string& what) {
    // Compares representations, not values, so an unreduced result or a negative zero fails.
    GRaZTyp e = Q(expected);
    EXPECT_TRUE(got.Numerator == e.Numerator && got.Denominator == e.Denominator && got.Negative == e.Negative)
        << what << ": got " << Show(k, got) << ", expected " << Show(k, e);
  }
  tFrac RandomFrac() {
    // Half the draws take denominators 1 to 12 and numerators 0 to 12, so equal, opposite and
    // cancelling values are frequent; the rest go up to 1e9, keeping cross products within
    // __int128 and reduced parts within int64.
    int64_t den = 1 + static_cast<int64_t>(rng() % (rng() % 2 ? 12 : 1000000000));
    int64_t num = static_cast<int64_t>(rng() % (rng() % 2 ? 13 : 1000000000));
    return {rng() % 2 ? -num : num, den};
  }
};

TEST_F(RatTest, AdditionAndProductMatchCrossMultiplication) {
  for (int i = 0; i < 2000; ++i) {
    tFrac a = RandomFrac(), b = RandomFrac();
    if (a.num == 0) a.den = 1;  // zero is held as 0/1, never negative
    if (b.num == 0) b.den = 1;
    std::string in = std::to_string(a.num) + "/" + std::to_string(a.den) + ", " + std::to_string(b.num) + "/" +
                     std::to_string(b.den);
    GRaZTyp x = Q(a), y = Q(b);
    // The reference sum is (an*bd + bn*ad)/(ad*bd) and the product (an*bn)/(ad*bd), each reduced;
    // the comparisons use the same cross products, so 1/2 against 2/3 compares 3 with 4.
    ExpectIs(k.RatAdd(x, y), Reduced(__int128{a.num} * b.den + __int128{b.num} * a.den, __int128{a.den} * b.den),
             "sum of " + in);
    ExpectIs(k.RatMul(x, y), Reduced(__int128{a.num} * b.num, __int128{a.den} * b.den), "product of " + in);
    __int128 left = __int128{a.num} * b.den, right = __int128{b.num} * a.den;
    EXPECT_EQ(k.RatLess(x, y), left < right) << in;
    EXPECT_EQ(k.RatEqual(x, y), left == right) << in;
    EXPECT_EQ(k.RatAbsLess(x, y), (left < 0 ? -left : left) < (right < 0 ? -right : right)) << in;
    ExpectIs(k.RatReduce(x), Reduced(a.num, a.den), "reduced " + in);
    // Both parts are below 2^53, so the double quotient is correctly rounded and must match
    // exactly.
    EXPECT_EQ(k.RatToFloat(x), static_cast<double>(a.num) / static_cast<double>(a.den)) << in;
  }
  EXPECT_EQ(k.GetError(), 0);
}

// Long parts: the result is reduced, zero is 0/1 not negative, and its value
// passes the cross-multiplication check r * den(a) * den(b) = the sum or
// product of the cross products.
TEST_F(RatTest, LongFractionsMatchCrossMultiplication) {
  auto randomNat = [&](size_t maxDigits) {
    GNZTyp n(1 + rng() % maxDigits);
    for (auto& d : n) d = static_cast<uint32_t>(rng() & 0x7FFFFFFF);
    return k.NatAdd(n, {0});
  };
  // Signed a - b as magnitude and sign.
  auto signedSum = [&](const GNZTyp& x, bool xNeg, const GNZTyp& y, bool yNeg, bool& neg) {
    // Equal signs add magnitudes; otherwise the smaller magnitude is subtracted from the larger,
    // whose sign the result takes.
    if (xNeg == yNeg) {
      neg = xNeg;
      return k.NatAdd(x, y);
    }
    neg = k.NatLess(x, y) ? yNeg : xNeg;
    return k.NatLess(x, y) ? k.NatSub(y, x) : k.NatSub(x, y);
  };
  for (int i = 0; i < 300; ++i) {
    GNZTyp common = randomNat(3);
    // The denominator comes first, so both denominators share the factor common and the sum must
    // cancel it; every tenth pair has b = -a, whose sum must be 0/1.
    GRaZTyp a{k.NatMul(randomNat(4), common), randomNat(5), rng() % 2 == 0};
    GRaZTyp b{k.NatMul(randomNat(4), common), randomNat(5), rng() % 2 == 0};
    if (i % 10 == 0) b = GRaZTyp{a.Denominator, a.Numerator, !a.Negative};  // a + b = 0
    a = k.RatReduce(a);
    b = k.RatReduce(b);
    std::string in = Show(k, a) + ", " + Show(k, b);
    GNZTyp den = k.NatMul(a.Denominator, b.Denominator);
    bool sumNeg = false;
    GNZTyp sumNum = signedSum(k.NatMul(a.Numerator, b.Denominator), a.Negative, k.NatMul(b.Numerator, a.Denominator),
                              b.Negative, sumNeg);
    GRaZTyp sum = k.RatAdd(a, b), product = k.RatMul(a, b);
    for (const GRaZTyp* r : {&sum, &product}) {
      EXPECT_EQ(k.NatGcd(r->Numerator, r->Denominator), GNZTyp{1}) << in << " -> " << Show(k, *r);
      EXPECT_FALSE(r->Numerator == GNZTyp{0} && r->Negative) << in;
    }
    // A value check without division: sum equals sumNum/den exactly when sum.Num*den equals
    // sumNum*sum.Den; the sign is checked apart because magnitudes carry none.
    EXPECT_EQ(k.NatMul(sum.Numerator, den), k.NatMul(sumNum, sum.Denominator)) << in << " sum " << Show(k, sum);
    EXPECT_TRUE(sum.Numerator == GNZTyp{0} || sum.Negative == sumNeg) << in;
    EXPECT_EQ(k.NatMul(product.Numerator, den), k.NatMul(k.NatMul(a.Numerator, b.Numerator), product.Denominator))
        << in;
    EXPECT_EQ(k.RatEqual(sum, a), b.Numerator == GNZTyp{0}) << in;
    bool less = k.RatLess(a, b);
    GRaZTyp difference = k.RatAdd(b, GRaZTyp{a.Denominator, a.Numerator, !a.Negative});  // b - a
    // a < b exactly when b - a is nonzero and not negative.
    EXPECT_EQ(less, difference.Numerator != GNZTyp{0} && !difference.Negative) << in;
  }
  EXPECT_EQ(k.GetError(), 0);
}

// A zero top digit keeps the value but leaves the machine-word shortcut;
// both ways must agree.
TEST_F(RatTest, ShortcutAgreesWithLongWay) {
  // Results are compared digit for digit, so padded inputs must come out in exactly the form the
  // plain ones do.
  auto padded = [](GRaZTyp q) {
    q.Numerator.push_back(0);
    q.Denominator.push_back(0);
    return q;
  };
  auto same = [](const GRaZTyp& x, const GRaZTyp& y) {
    return x.Numerator == y.Numerator && x.Denominator == y.Denominator && x.Negative == y.Negative;
  };
  for (int i = 0; i < 500; ++i) {
    GRaZTyp a = Q(RandomFrac()), b = Q(RandomFrac());
    GRaZTyp pa = padded(a), pb = padded(b);
    std::string in = Show(k, a) + ", " + Show(k, b);
    EXPECT_TRUE(same(k.RatAdd(a, b), k.RatAdd(pa, pb))) << in;
    EXPECT_TRUE(same(k.RatMul(a, b), k.RatMul(pa, pb))) << in;
    EXPECT_EQ(k.RatLess(a, b), k.RatLess(pa, pb)) << in;
    EXPECT_EQ(k.RatEqual(a, b), k.RatEqual(pa, pb)) << in;
    EXPECT_EQ(k.RatAbsLess(a, b), k.RatAbsLess(pa, pb)) << in;
  }
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(RatTest, EdgeCases) {
  struct Case {
    const char* what;
    GRaZTyp got;
    tFrac expected;
  } cases[] = {
      {"1/2 + -1/2", k.RatAdd(Q(1, 2), Q(-1, 2)), {0, 1}},
      {"-1/2 + 1/2", k.RatAdd(Q(-1, 2), Q(1, 2)), {0, 1}},
      {"1/6 + 1/3", k.RatAdd(Q(1, 6), Q(1, 3)), {1, 2}},
      {"-1/6 + -1/3", k.RatAdd(Q(-1, 6), Q(-1, 3)), {-1, 2}},
      {"1/3 + -1/2", k.RatAdd(Q(1, 3), Q(-1, 2)), {-1, 6}},
      {"-2/3 * 3/4", k.RatMul(Q(-2, 3), Q(3, 4)), {-1, 2}},
      {"-2/3 * -3/4", k.RatMul(Q(-2, 3), Q(-3, 4)), {1, 2}},
      {"-2/3 * 0", k.RatMul(Q(-2, 3), Q(0, 1)), {0, 1}},
      {"reduce 6/4", k.RatReduce(Q(6, 4)), {3, 2}},
      {"reduce -0/5", k.RatReduce(GRaZTyp{{5}, {0}, true}), {0, 1}},
      {"reduce -7/1", k.RatReduce(Q(-7, 1)), {-7, 1}},
      {"zero", k.RatZero(), {0, 1}},
      {"one", k.RatOne(), {1, 1}},
      {"from ints", k.RatFromInts(6, 4, true), {-6, 4}},
  };
  // Sums and products must be reduced with the sign on the numerator and zero as a non-negative
  // 0/1; RatFromInts keeps 6/4 unreduced.
  for (const auto& c : cases) ExpectIs(c.got, c.expected, c.what);
  // 0xFFFFFFFF is 2^32 - 1 = 1*2^31 + (2^31 - 1), so it splits into the digits {0x7FFFFFFF, 1},
  // low digit first.
  GRaZTyp big = k.RatFromInts(0xFFFFFFFF, 3, false);
  EXPECT_EQ(big.Numerator, (GNZTyp{0x7FFFFFFF, 1}));
  EXPECT_EQ(k.GetError(), 0);
}

TEST_F(RatTest, ComparisonsFollowTheSignFirst) {
  // A negative zero built by hand: ordering looks at the sign first, so it counts as less than 0/1
  // and not equal to it.
  GRaZTyp minusZero{{1}, {0}, true};
  EXPECT_TRUE(k.RatLess(minusZero, Q(0, 1)));  // a negative a precedes a non-negative b
  EXPECT_FALSE(k.RatEqual(minusZero, Q(0, 1)));
  EXPECT_TRUE(k.RatEqual(Q(2, 4), Q(1, 2)));  // values, not representations
  EXPECT_TRUE(k.RatLess(Q(-3, 2), Q(-1, 2)));
  EXPECT_FALSE(k.RatLess(Q(-1, 2), Q(-3, 2)));
  EXPECT_TRUE(k.RatAbsLess(Q(-1, 2), Q(3, 4)));
  EXPECT_FALSE(k.RatAbsLess(Q(-3, 4), Q(3, 4)));
}

TEST_F(RatTest, CopyOwnsItsDigits) {
  GRaZTyp q = Q(-5, 7);
  GRaZTyp c = k.RatCopy(q);
  c.Numerator[0] = 9;
  EXPECT_EQ(q.Numerator, GNZTyp{5});
  EXPECT_TRUE(c.Negative);
}

TEST_F(RatTest, ToFloatOfHugeAndTinyValues) {
  // 10^400 overflows a double, so the quotient must come from the bignum parts rather than from
  // converting each.
  GNZTyp ten400 = k.NatPower({10}, {400}), ten399 = k.NatPower({10}, {399});
  struct Case {
    const char* what;
    GRaZTyp q;
    double expected;
  } cases[] = {
      {"10^400 / 10^399", {ten399, ten400, false}, 10.0},
      {"-3*10^400 / 10^400", {ten400, k.NatMulDigit(ten400, 3), true}, -3.0},
      {"10^399 / (3*10^399)", {k.NatMulDigit(ten399, 3), ten399, false}, 1.0 / 3.0},
      {"10^400", {{1}, ten400, false}, INFINITY},
      {"-10^400", {{1}, ten400, true}, -INFINITY},
      {"1 / 10^400", {ten400, {1}, false}, 0.0},
      {"2^1023", {{1}, k.NatPower({2}, {1023}), false}, std::ldexp(1.0, 1023)},
      {"2^1024", {{1}, k.NatPower({2}, {1024}), false}, INFINITY},
      {"1 / 2^1074", {k.NatPower({2}, {1074}), {1}, false}, std::ldexp(1.0, -1074)},
      {"3 / 2^1075", {k.NatPower({2}, {1075}), {3}, false}, std::ldexp(2.0, -1074)},
      {"1 / 2^1075 (tie to even)", {k.NatPower({2}, {1075}), {1}, false}, 0.0},
      {"10^18+1 / 1", {{1}, k.NatAdd(k.NatPower({10}, {18}), {1}), false}, 1e18},
      {"1 / 0", {{0}, {1}, false}, INFINITY},
      {"-1 / 0", {{0}, {1}, true}, -INFINITY},
      {"-0 / 1", {{1}, {0}, true}, -0.0},
  };
  // 3/2^1075 is 1.5 times the smallest subnormal 2^-1074 and rounds to the even 2*2^-1074;
  // 1/2^1075 is half of it and the tie goes to 0. 10^18 + 1 lies where doubles are 128 apart and
  // rounds to 1e18. A zero denominator gives a signed infinity, 0/0 gives NaN, and -0 must keep
  // its sign bit, hence the signbit check.
  for (const auto& c : cases) {
    double got = k.RatToFloat(c.q);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.what;
  }
  EXPECT_TRUE(std::isnan(k.RatToFloat({{0}, {0}, false})));
  EXPECT_EQ(k.GetError(), 0);
}

// Scaling numerator and denominator by the same big factor keeps the double.
TEST_F(RatTest, ToFloatIsCorrectlyRoundedForScaledFractions) {
  GNZTyp factor = k.NatPower({7}, {500});
  for (int i = 0; i < 300; ++i) {
    // Shifting by a random amount spreads the bit lengths from 64 down to 1; den is at least 1.
    uint64_t num = rng() >> (rng() % 64), den = 1 + (rng() >> (rng() % 64));
    GNZTyp n = FromU128(num), d = FromU128(den);
    double plain = k.RatToFloat({d, n, false});
    // Independent: long double division of exact 64-bit values, then rounded;
    // exact whenever both fit 53 bits.
    if (num < (uint64_t{1} << 53) && den < (uint64_t{1} << 53))
      EXPECT_EQ(plain, static_cast<double>(num) / static_cast<double>(den)) << num << "/" << den;
    else
      EXPECT_NEAR(plain, static_cast<double>(static_cast<long double>(num) / den), std::abs(plain) * 1e-15)
          << num << "/" << den;
    // Multiplying both parts by 7^500 keeps the value, so a correctly rounded conversion must give
    // the same double.
    EXPECT_EQ(k.RatToFloat({k.NatMul(d, factor), k.NatMul(n, factor), false}), plain) << num << "/" << den;
  }
}

TEST_F(RatTest, ToFloatWithoutNumeratorDigits) {
  // An empty numerator vector gives 0.0 with ecConversion.
  GRaZTyp q{{1}, {}, false};
  EXPECT_EQ(k.RatToFloat(q), 0.0);
  EXPECT_EQ(k.GetError(), ecConversion);
}

TEST_F(RatTest, FloatToTermText) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.00000015, 3, "1,5*10^(-7)"}, {-0.00000015, 3, "-1,5*10^(-7)"}, {2e20, 15, "2*10^20"},
      {123456, 3, "1,23*10^5"},       {0.5, 15, "0,5"},                 {-2.5, 15, "-2,5"},
      {1e-300, 15, "1*10^(-300)"},    {0, 15, "0"},                     {INFINITY, 15, "INF"},
  };
  // The text uses a decimal comma, at most the given number of significant digits with trailing
  // zeros dropped, a factor 10^e for values like 2e20 and 1.5e-7 with a negative exponent
  // bracketed, and INF for infinity; 123456 with 3 digits is 1,23*10^5.
  for (const auto& c : cases)
    EXPECT_EQ(k.FloatToTermText(c.value, c.digits), c.text) << c.value << " with " << c.digits << " digits";
}

}  // namespace
