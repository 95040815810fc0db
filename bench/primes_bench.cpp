// Speed of the prime machinery: primality of 50- and 100-digit primes (all
// witnesses run), modular powers with 1000-digit operands, factorisations.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

// This version forces a leading '8' and a trailing '7'. The number is then odd and not divisible
// by 5, though not necessarily prime.
std::string RandomDecimal(size_t length, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string s(length, '0');
  for (auto& c : s) c = static_cast<char>('0' + rng() % 10);
  s[0] = '8';
  s.back() = '7';
  return s;
}

void BM_IsPrime(benchmark::State& state, const char* n) {
  tAnalyse k;
  // The text is converted once, outside the timed loop.
  const GNZTyp v = k.TextToNat(n);
  for (auto _ : state) benchmark::DoNotOptimize(k.IsPrime(v));
  // The label comes from one extra, untimed call. It shows which answer each input took.
  state.SetLabel(k.IsPrime(v) ? "prime" : "composite");
}
BENCHMARK_CAPTURE(BM_IsPrime, 10_49_plus_9, "10000000000000000000000000000000000000000000000009")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IsPrime, 10_99_plus_289,
                  "100000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000289")
    ->Unit(benchmark::kMillisecond);

// a^e mod m, all three with 1000 decimal digits, by the bignum operation.
void BM_NatPowerMod1000Digits(benchmark::State& state) {
  tAnalyse k;
  // Seeds 1 and 3 match BM_MillerRabin1000Digits, so both benchmarks use the same modulus and
  // base.
  const GNZTyp m = k.TextToNat(RandomDecimal(1000, 1));
  const GNZTyp e = k.TextToNat(RandomDecimal(1000, 2));
  // Reducing the base mod m keeps it below the modulus.
  const GNZTyp a = k.NatMod(k.TextToNat(RandomDecimal(1000, 3)), m);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatPowerMod(a, e, m));
}
BENCHMARK(BM_NatPowerMod1000Digits)->Unit(benchmark::kMillisecond);

// The same size of modular power inside one strong test (Montgomery).
void BM_MillerRabin1000Digits(benchmark::State& state) {
  tAnalyse k;
  const GNZTyp n = k.TextToNat(RandomDecimal(1000, 1));
  const GNZTyp a = k.NatMod(k.TextToNat(RandomDecimal(1000, 3)), n);
  for (auto _ : state) benchmark::DoNotOptimize(k.MillerRabin(n, a));
}
BENCHMARK(BM_MillerRabin1000Digits)->Unit(benchmark::kMillisecond);

void BM_PrimeFactors(benchmark::State& state, const char* n) {
  tAnalyse k;
  const GNZTyp v = k.TextToNat(n);
  for (auto _ : state) {
    // The result tree is held by tTermPtr only for one iteration.
    tTermPtr tree(k.PrimeFactors(v));
    benchmark::DoNotOptimize(tree.get());
  }
}
BENCHMARK_CAPTURE(BM_PrimeFactors, 2_64_plus_1, "18446744073709551617")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrimeFactors, 10_18_plus_1, "1000000000000000001")->Unit(benchmark::kMillisecond);

void BM_NextPrime(benchmark::State& state, const char* n) {
  tAnalyse k;
  const GNZTyp v = k.TextToNat(n);
  // The search for the next prime starts at 10^99.
  for (auto _ : state) benchmark::DoNotOptimize(k.NextPrime(v));
}
BENCHMARK_CAPTURE(BM_NextPrime, 10_99,
                  "100000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000")
    ->Unit(benchmark::kMillisecond);

}  // namespace
