// Prime factorisation of numbers with hard shapes: each answer is multiplied
// out and each factor tested for primality, independently of how the
// factors were found.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/nat_testing.h"

namespace {

using tFactorList = std::vector<std::pair<GNZTyp, GNZTyp>>;  // prime, exponent

// The right-nested product chain f1 * (f2 * (...)) as a list.
tFactorList Chain(const TermTyp* t) {
  tFactorList list;
  auto factor = [&](const TermTyp* f) {
    if (f->Kind == tkPower) {
      EXPECT_EQ(f->Left->Kind, tkNumber);
      EXPECT_EQ(f->Right->Kind, tkNumber);
      list.emplace_back(f->Left->Value.Numerator, f->Right->Value.Numerator);
    } else {
      EXPECT_EQ(f->Kind, tkNumber);
      list.emplace_back(f->Value.Numerator, GNZTyp{1});
    }
  };
  for (; t->Kind == tkProduct; t = t->Right) factor(t->Left);
  factor(t);
  return list;
}

struct tCase {
  const char* name;
  std::string number;  // decimal text
  size_t distinct;     // number of distinct primes
};

// Decimal text of a product of texts and powers, built with the kernel.
std::string Product(tAnalyse& k, std::initializer_list<std::pair<GNZTyp, uint32_t>> parts) {
  GNZTyp r{1};
  for (const auto& [p, e] : parts) r = k.NatMul(r, k.NatPower(p, k.NatFromInt(e)));
  return k.NatToText(r);
}

GNZTyp NextPrimeAfter(tAnalyse& k, const char* text) { return k.NextPrime(k.TextToNat(text)); }

TEST(PrimeFactors, HardShapesMultiplyBackToPrimes) {
  tAnalyse k;
  const GNZTyp p10 = NextPrimeAfter(k, "1000000000"), p12 = NextPrimeAfter(k, "1000000000000");
  const GNZTyp p15a = NextPrimeAfter(k, "100000000000000"), p15b = NextPrimeAfter(k, "314159265358979");
  const GNZTyp p18a = NextPrimeAfter(k, "100000000000000000"), p18b = NextPrimeAfter(k, "271828182845904523");
  const GNZTyp p20 = NextPrimeAfter(k, "10000000000000000000");
  const tCase cases[] = {
      {"semiprime of 10 and 12 digits", "100000000703000000021", 2},
      {"semiprime of two 15-digit primes", Product(k, {{p15a, 1}, {p15b, 1}}), 2},
      {"semiprime of two 18-digit primes", Product(k, {{p18a, 1}, {p18b, 1}}), 2},
      {"2^128+1", "340282366920938463463374607431768211457", 2},
      {"2^64+1", "18446744073709551617", 2},
      {"Carmichael 561", "561", 3},
      {"Carmichael 41041", "41041", 4},
      {"Carmichael 9746347772161", "9746347772161", 9},
      // (6m+1)(12m+1)(18m+1) with all three factors prime
      {"Carmichael of three 7-digit primes", "10386066643795453969", 3},
      {"Carmichael of three 11-digit primes", "1296001987165015643369032371289", 3},
      {"square of a 10-digit prime", Product(k, {{p10, 2}}), 1},
      {"square of a 20-digit prime", Product(k, {{p20, 2}}), 1},
      {"cube of a 12-digit prime", Product(k, {{p12, 3}}), 1},
      {"prime power 3^200", Product(k, {{{3}, 200}}), 1},
      {"2^127-1 is prime", "170141183460469231731687303715884105727", 1},
      {"100!", k.NatToText(k.NatFactorial(100)), 25},
      {"small factors and a squared large prime",
       Product(k, {{{2}, 31}, {{3}, 7}, {{65537}, 2}, {p15a, 2}, {p10, 1}}), 5},
      {"two 18-digit primes squared and cubed", Product(k, {{p18a, 2}, {p18b, 3}}), 2},
  };
  for (const auto& c : cases) {
    k.ClearError();
    const GNZTyp n = k.TextToNat(c.number);
    tTermPtr tree(k.PrimeFactors(n));
    ASSERT_EQ(k.GetError(), 0) << c.name;
    const tFactorList list = Chain(tree.get());
    EXPECT_EQ(list.size(), c.distinct) << c.name << ": " << c.number << " = " << k.TermToText(tree.get(), 0);
    GNZTyp product{1}, last{1};
    for (const auto& [p, e] : list) {
      EXPECT_TRUE(k.IsPrime(p)) << c.name << ": factor " << k.NatToText(p);
      EXPECT_TRUE(k.NatLess(last, p)) << c.name << ": ascending at " << k.NatToText(p);
      EXPECT_TRUE(e != GNZTyp{0}) << c.name;
      product = k.NatMul(product, k.NatPower(p, e));
      last = p;
    }
    EXPECT_EQ(k.NatToText(product), c.number) << c.name;
  }
}

// The written answer keeps its form: ascending factors, powers as p^k.
TEST(PrimeFactors, CommandTextForLargeFactors) {
  tAnalyse k;
  EXPECT_EQ(k.PrimeFactorsCommand("100000000703000000021"), "1000000007*100000000003");
  EXPECT_EQ(k.PrimeFactorsCommand("340282366920938463463374607431768211457"), "59649589127497217*5704689200685129054721");
  EXPECT_EQ(k.PrimeFactorsCommand("1000000014000000049"), "1000000007^2");
  EXPECT_EQ(k.GetError(), 0);
}

// A product of two 30-digit primes needs far longer than this test runs;
// a stop request, set before or during the search, ends it with code 12.
TEST(PrimeFactors, StopRequestAbandonsAHardNumber) {
  tAnalyse k;
  const GNZTyp hard = k.NatMul(NextPrimeAfter(k, "100000000000000000000000000000"),
                               NextPrimeAfter(k, "314159265358979323846264338327"));
  std::atomic<bool> stop{true};
  k.Cancel = &stop;
  tTermPtr before(k.PrimeFactors(hard));
  EXPECT_EQ(k.GetError(), ecNumberRange);
  k.ClearError();
  stop = false;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  tTermPtr during(k.PrimeFactors(hard));
  stopper.join();
  EXPECT_EQ(k.GetError(), ecNumberRange);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->Kind, tkNumber);
}

}  // namespace
