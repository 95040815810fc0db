// Speed of the number commands as the console calls them: text in, text out,
// so the decimal conversions in both directions are part of every figure.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/bench_numbers.h"
#include "kernel/u_vtr_kernel.h"

namespace {

// "fakultaet(100000)": 456,574 decimal digits.
void BM_FactorialCommand100000(benchmark::State& state) {
  tAnalyse k;
  size_t length = 0;
  for (auto _ : state) {
    k.ClearError();
    std::string answer = k.FactorialCommand("100000");
    length = answer.size();
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetLabel(std::to_string(length) + " digits, code " + std::to_string(k.Error));
}
BENCHMARK(BM_FactorialCommand100000)->Unit(benchmark::kMillisecond);

// "potenzmodulo(" with three 1,000-digit arguments.
void BM_PowerModCommand1000Digits(benchmark::State& state) {
  tAnalyse k;
  const std::string a = RandomDecimal(1000, 1), e = RandomDecimal(1000, 2), m = RandomDecimal(1000, 3);
  for (auto _ : state) {
    k.ClearError();
    benchmark::DoNotOptimize(k.PowerModCommand(a, e, m));
  }
}
BENCHMARK(BM_PowerModCommand1000Digits)->Unit(benchmark::kMillisecond);

// "primfaktorzerlegung(" of 2^64+1 = 274177 * 67280421310721.
void BM_PrimeFactorsCommand2To64Plus1(benchmark::State& state) {
  tAnalyse k;
  std::string answer;
  for (auto _ : state) {
    k.ClearError();
    answer = k.PrimeFactorsCommand("18446744073709551617");
  }
  state.SetLabel(answer);
}
BENCHMARK(BM_PrimeFactorsCommand2To64Plus1)->Unit(benchmark::kMillisecond);

}  // namespace
