// Speed of the natural-number arithmetic: multiplication on both sides of the
// Karatsuba threshold, decimal conversion, long division, modular powers and
// factorials.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

// Each digit is masked to 31 bits, the base 2^31 the benchmarks below assume. Seeding the
// generator makes every run build the same factors, so figures stay comparable. The last digit is
// made odd and so is never zero.
GNZTyp RandomDigits(size_t digits, uint64_t seed) {
  std::mt19937_64 rng(seed);
  GNZTyp r(digits);
  for (auto& d : r) d = static_cast<uint32_t>(rng() & 0x7FFFFFFF);
  r.back() |= 1;
  return r;
}

// Every character is a random decimal digit. The first is forced to '7', so the text has no
// leading zero and the number has exactly `length` significant digits.
std::string RandomDecimal(size_t length, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string s(length, '0');
  for (auto& c : s) c = static_cast<char>('0' + rng() % 10);
  s[0] = '7';
  return s;
}

// Factors of range(0) digits in base 2^31; range(1) = 1 forces schoolbook.
void BM_NatMulDigits(benchmark::State& state) {
  tAnalyse k;
  // A threshold of 2^30 digits lies far above the largest factor tried here (256 digits), so
  // NatMul never takes the Karatsuba branch.
  if (state.range(1)) k.KaratsubaThreshold = 1u << 30;
  GNZTyp a = RandomDigits(static_cast<size_t>(state.range(0)), 1), b = RandomDigits(static_cast<size_t>(state.range(0)), 2);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatMul(a, b));
  state.SetLabel(state.range(1) ? "schoolbook" : "karatsuba");
}
// Five sizes times both methods give ten runs. This pairs schoolbook and Karatsuba at every size,
// so their times can be compared directly.
BENCHMARK(BM_NatMulDigits)->ArgsProduct({{30, 44, 64, 128, 256}, {0, 1}});

// Factors of range(0) decimal digits.
void BM_NatMulDecimal(benchmark::State& state) {
  tAnalyse k;
  if (state.range(1)) k.KaratsubaThreshold = 1u << 30;
  // The decimal conversion happens before the timed loop, so only NatMul is measured.
  GNZTyp a = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 3));
  GNZTyp b = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 4));
  for (auto _ : state) benchmark::DoNotOptimize(k.NatMul(a, b));
  state.SetLabel(state.range(1) ? "schoolbook" : "default");
}
// The 100,000-digit factors run only with the default method.
BENCHMARK(BM_NatMulDecimal)->Args({10000, 0})->Args({10000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

void BM_TextToNat(benchmark::State& state) {
  tAnalyse k;
  std::string text = RandomDecimal(static_cast<size_t>(state.range(0)), 5);
  // A fresh seed per benchmark keeps its input apart from the numbers used elsewhere in this file.
  for (auto _ : state) benchmark::DoNotOptimize(k.TextToNat(text));
}
BENCHMARK(BM_TextToNat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NatToText(benchmark::State& state) {
  tAnalyse k;
  // The number comes from TextToNat, so its decimal text has the requested length.
  GNZTyp n = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 6));
  for (auto _ : state) benchmark::DoNotOptimize(k.NatToText(n));
}
BENCHMARK(BM_NatToText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// range(0)-decimal-digit dividend by a range(1)-decimal-digit divisor.
void BM_NatDiv(benchmark::State& state) {
  tAnalyse k;
  GNZTyp a = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 7));
  // The dividend has twice the digits of the divisor. For 2000 by 1000 digits, the quotient has
  // about 1000 digits.
  GNZTyp b = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(1)), 8));
  for (auto _ : state) benchmark::DoNotOptimize(k.NatDiv(a, b));
}
BENCHMARK(BM_NatDiv)->Args({2000, 1000})->Args({20000, 10000})->Args({200000, 100000})->Unit(benchmark::kMillisecond);

// One Fermat test step of a primality test: a^(m-1) mod m for an odd
// modulus of range(0) decimal digits.
void BM_NatPowerMod(benchmark::State& state) {
  tAnalyse k;
  GNZTyp m = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 9));
  // Setting the low bit of the lowest digit makes m odd. Since the leading '7' keeps m above 1, e
  // = m - 1 stays positive.
  m[0] |= 1;
  GNZTyp e = k.NatSub(m, k.NatOne()), a = k.NatFromInt(123456789);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatPowerMod(a, e, m));
}
// These are timed in microseconds, not milliseconds: even 1000 digits takes far less than the
// larger runs above.
BENCHMARK(BM_NatPowerMod)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_NatFactorial(benchmark::State& state) {
  tAnalyse k;
  // n! is computed from scratch in every iteration, with n = range(0).
  for (auto _ : state) benchmark::DoNotOptimize(k.NatFactorial(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_NatFactorial)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NatGcd(benchmark::State& state) {
  tAnalyse k;
  GNZTyp a = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 10));
  // The two operands have the same length but different seeds.
  GNZTyp b = k.TextToNat(RandomDecimal(static_cast<size_t>(state.range(0)), 11));
  for (auto _ : state) benchmark::DoNotOptimize(k.NatGcd(a, b));
}
BENCHMARK(BM_NatGcd)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The simplifier's daily bread: sums of small fractions.
void BM_RatAddSmall(benchmark::State& state) {
  tAnalyse k;
  // The third argument is the sign, so the sum is 5/12 - 7/18 = 15/36 - 14/36 = 1/36. This
  // exercises a common denominator and a reduction.
  GRaZTyp a = k.RatFromInts(5, 12, false), b = k.RatFromInts(7, 18, true);
  for (auto _ : state) benchmark::DoNotOptimize(k.RatAdd(a, b));
}
BENCHMARK(BM_RatAddSmall);

}  // namespace
