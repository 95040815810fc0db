// The heavy natural-number operations give the same values whichever side of
// their GMP crossover they run on: each case runs with the hand-written
// algorithms only, with GMP only, and with the measured thresholds, on sizes
// just below, at and above each threshold.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/nat_testing.h"

namespace {

// Three kernels for one comparison: own is set to the hand-written algorithms only, gmp to GMP
// only, and mixed keeps its default thresholds and crosses over where the program normally would.
// own's result is the reference throughout.
struct tSides {
  tAnalyse own, gmp, mixed;
  tSides() {
    UseOwnArithmetic(own);
    UseGmpArithmetic(gmp);
  }
};

// Operand sizes around a threshold t (in digits), and a few far away.
std::vector<size_t> SizesAround(uint32_t t) {
  // Sizes 1 to 3, the threshold and its two neighbours, twice the threshold, then 100 and 300. The
  // s > 0 test drops the size 0 that t - 1 gives for t = 1. Sizes may repeat, as t = 2 gives 2
  // twice.
  std::vector<size_t> sizes{1, 2, 3};
  for (size_t s : {size_t{t} - 1, size_t{t}, size_t{t} + 1, 2 * size_t{t}, size_t{100}, size_t{300}})
    if (s > 0) sizes.push_back(s);
  return sizes;
}

std::string Sizes(size_t a, size_t b) { return "sizes " + std::to_string(a) + " x " + std::to_string(b); }

// Every pair of sizes from the grid is multiplied on all three kernels, and a times a checks
// squares as well as products.
TEST(GmpCrossover, ProductsAndSquares) {
  tSides s;
  std::mt19937_64 rng(101);
  for (size_t an : SizesAround(s.mixed.GmpMulThreshold))
    for (size_t bn : SizesAround(s.mixed.GmpMulThreshold)) {
      const GNZTyp a = RandomNat(rng, an), b = RandomNat(rng, bn);
      const GNZTyp expected = s.own.NatMul(a, b);
      EXPECT_EQ(s.gmp.NatMul(a, b), expected) << Sizes(an, bn) << "\na=" << Show(a) << "\nb=" << Show(b);
      EXPECT_EQ(s.mixed.NatMul(a, b), expected) << Sizes(an, bn);
      EXPECT_EQ(s.gmp.NatMul(a, a), s.own.NatMul(a, a)) << "square, size " << an;
    }
  EXPECT_EQ(s.gmp.NatMul({0}, {5, 7}), GNZTyp{0});
  // 0x7FFFFFFF is the largest 31-bit digit, so every partial product here carries.
  EXPECT_EQ(s.gmp.NatMul({0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF}), s.own.NatMul({0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF}));
}

// Dividends have the divisor's size plus 0 to 200 extra digits. Dividing b by a also tries the
// reversed order, which mostly gives quotient 0.
TEST(GmpCrossover, DivisionWithRemainder) {
  tSides s;
  std::mt19937_64 rng(102);
  for (size_t bn : SizesAround(s.mixed.GmpDivThreshold))
    for (size_t extra : {size_t{0}, size_t{1}, size_t{5}, size_t{40}, size_t{200}}) {
      const GNZTyp a = RandomNat(rng, bn + extra), b = RandomNat(rng, bn);
      for (tAnalyse* k : {&s.gmp, &s.mixed}) {
        EXPECT_EQ(k->NatDiv(a, b), s.own.NatDiv(a, b)) << Sizes(a.size(), bn) << "\na=" << Show(a) << "\nb=" << Show(b);
        EXPECT_EQ(k->NatMod(a, b), s.own.NatMod(a, b)) << Sizes(a.size(), bn);
        EXPECT_EQ(k->NatDiv(b, a), s.own.NatDiv(b, a)) << "smaller by larger, " << Sizes(bn, a.size());
      }
    }
  // By zero: the same answers and code on both sides.
  for (tAnalyse* k : {&s.own, &s.gmp}) {
    // Both own and gmp must return 1 and set ecDivisionByZero for a zero divisor.
    EXPECT_EQ(k->NatDiv(RandomNat(rng, 30), {0}), GNZTyp{1});
    EXPECT_EQ(k->GetError(), ecDivisionByZero);
  }
}

// a and b share the random factor g of 1, 4 or 20 digits, so their gcd is a multiple of g and the
// results are not trivially 1.
TEST(GmpCrossover, GcdAndLcm) {
  tSides s;
  std::mt19937_64 rng(103);
  for (size_t an : SizesAround(s.mixed.GmpGcdThreshold))
    for (size_t common : {size_t{1}, size_t{4}, size_t{20}}) {
      const GNZTyp g = RandomNat(rng, common);
      const GNZTyp a = s.own.NatMul(RandomNat(rng, an), g), b = s.own.NatMul(RandomNat(rng, an + 3), g);
      for (tAnalyse* k : {&s.gmp, &s.mixed}) {
        EXPECT_EQ(k->NatGcd(a, b), s.own.NatGcd(a, b)) << Sizes(a.size(), b.size());
        EXPECT_EQ(k->NatLcm(a, b), s.own.NatLcm(a, b)) << Sizes(a.size(), b.size());
      }
    }
  EXPECT_EQ(s.gmp.NatGcd({0}, {12}), GNZTyp{12});
  EXPECT_EQ(s.gmp.NatGcd({0}, {0}), GNZTyp{0});
}

// own's text is the reference. Every kernel must read it back, also with two leading zeros, and
// must turn own's decimal digit list back into the same number.
TEST(GmpCrossover, DecimalConversionsBothWays) {
  tSides s;
  std::mt19937_64 rng(104);
  for (size_t n : SizesAround(s.mixed.GmpTextThreshold)) {
    const GNZTyp a = RandomNat(rng, n);
    const std::string text = s.own.NatToText(a);
    EXPECT_EQ(s.gmp.NatToText(a), text) << "size " << n;
    EXPECT_EQ(s.mixed.NatToText(a), text) << "size " << n;
    for (tAnalyse* k : {&s.own, &s.gmp, &s.mixed}) {
      EXPECT_EQ(k->TextToNat(text), a) << "size " << n;
      EXPECT_EQ(k->TextToNat("00" + text), a) << "leading zeros, size " << n;
      EXPECT_EQ(k->DecimalDigitsToNat(s.own.NatToDecimalDigits(a)), a) << "size " << n;
    }
    EXPECT_EQ(s.gmp.NatToDecimalDigits(a), s.own.NatToDecimalDigits(a)) << "size " << n;
  }
  EXPECT_EQ(s.gmp.NatToText({0}), "0");
  EXPECT_EQ(s.gmp.TextToNat("0000"), GNZTyp{0});
  EXPECT_EQ(s.gmp.GetError(), 0);
}

// The remembered text belongs to one value: another value, or the same text
// read with leading zeros, never gets it.
TEST(GmpCrossover, RememberedTextOnlyForItsValue) {
  // k keeps its default thresholds, and a and a+1 differ only in their low digits. The text
  // written for a must not come back for b, and reading "0" plus that text must give a without
  // changing what NatToText(a) writes afterwards.
  tAnalyse k;
  std::mt19937_64 rng(105);
  const GNZTyp a = RandomNat(rng, 200), b = k.NatAdd(a, {1});
  const std::string ta = k.NatToText(a);
  tAnalyse own;
  UseOwnArithmetic(own);
  EXPECT_EQ(k.NatToText(b), own.NatToText(b));
  EXPECT_NE(k.NatToText(b), ta);
  EXPECT_EQ(k.TextToNat("0" + ta), a);
  EXPECT_EQ(k.NatToText(a), ta);
  std::string other = ta;
  // Changes only the last digit: 9 becomes 8, any other digit goes up by one.
  other.back() = other.back() == '9' ? '8' : static_cast<char>(other.back() + 1);
  EXPECT_NE(k.TextToNat(other), a);
}

// The low bit of the modulus is set or cleared, so odd and even moduli are both tried; clearing
// can leave 0, which becomes 2. Exponents have 1 to 4 digits.
TEST(GmpCrossover, ModularPowers) {
  tSides s;
  std::mt19937_64 rng(106);
  for (size_t mn : SizesAround(s.mixed.GmpPowerModThreshold))
    for (bool odd : {true, false}) {
      GNZTyp m = RandomNat(rng, mn);
      m[0] = odd ? (m[0] | 1) : (m[0] & ~1u);
      if (m == GNZTyp{0}) m = {2};
      const GNZTyp a = RandomNat(rng, mn + 2), e = RandomNat(rng, 1 + rng() % 4);
      const GNZTyp expected = s.own.NatPowerMod(a, e, m);
      EXPECT_EQ(s.gmp.NatPowerMod(a, e, m), expected) << "modulus size " << mn << (odd ? " odd" : " even");
      EXPECT_EQ(s.mixed.NatPowerMod(a, e, m), expected) << "modulus size " << mn;
    }
  // With modulus 1 a zero exponent gives 1 and a positive exponent gives 0.
  EXPECT_EQ(s.gmp.NatPowerMod({5}, {0}, {1}), GNZTyp{1});
  EXPECT_EQ(s.gmp.NatPowerMod({5}, {3}, {1}), GNZTyp{0});
}

// Factorial, binomial and power go by their result's size; small factors
// keep the results on both sides of the product threshold.
TEST(GmpCrossover, FactorialBinomialPower) {
  // n runs from 0 up to 5000, with some consecutive pairs. k takes both ends and the third and
  // half points of each n, and values above n are skipped.
  tSides s;
  for (uint32_t n : {0u, 1u, 2u, 12u, 13u, 20u, 34u, 35u, 100u, 101u, 1000u, 5000u}) {
    EXPECT_EQ(s.gmp.NatFactorial(n), s.own.NatFactorial(n)) << n << "!";
    EXPECT_EQ(s.mixed.NatFactorial(n), s.own.NatFactorial(n)) << n << "!";
    for (uint32_t k : {0u, 1u, n / 3, n / 2, n}) {
      if (k > n) continue;
      EXPECT_EQ(s.gmp.NatBinomial(n, k), s.own.NatBinomial(n, k)) << n << " over " << k;
      EXPECT_EQ(s.mixed.NatBinomial(n, k), s.own.NatBinomial(n, k)) << n << " over " << k;
    }
  }
  std::mt19937_64 rng(107);
  for (size_t bn : {1, 2, 5, 13}) {
    const GNZTyp b = RandomNat(rng, bn);
    for (uint32_t e : {0u, 1u, 2u, 3u, 7u, 11u, 12u, 13u, 40u, 333u}) {
      EXPECT_EQ(s.gmp.NatPower(b, s.own.NatFromInt(e)), s.own.NatPower(b, s.own.NatFromInt(e))) << bn << " digits ^ " << e;
      EXPECT_EQ(s.mixed.NatPower(b, s.own.NatFromInt(e)), s.own.NatPower(b, s.own.NatFromInt(e))) << bn << " digits ^ " << e;
    }
  }
  EXPECT_EQ(s.gmp.GetError(), 0);
  EXPECT_EQ(s.own.GetError(), 0);
}

// A stop request ends a long power or factorial with code 12 and the value 1.
TEST(GmpCrossover, StopRequestEndsLongComputations) {
  // With the stop flag already set, the huge factorial and power give up, return 1 and set
  // ecNumberRange. Once the flag is cleared, the same kernel computes 5! again with no error.
  std::atomic<bool> stop{true};
  tAnalyse k;
  k.Cancel = &stop;
  EXPECT_EQ(k.NatFactorial(150000000), GNZTyp{1});
  EXPECT_EQ(k.GetError(), ecNumberRange);
  k.ClearError();
  EXPECT_EQ(k.NatPower({3}, k.NatFromInt(2000000000)), GNZTyp{1});
  EXPECT_EQ(k.GetError(), ecNumberRange);
  k.ClearError();
  stop = false;
  EXPECT_EQ(k.NatFactorial(5), GNZTyp{120});
  EXPECT_EQ(k.GetError(), 0);
}

}  // namespace
