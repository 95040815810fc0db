// "numint(" with 10^7 steps against the same midpoint sum written directly in
// C++, in the same binary. Each integrand comes in both forms; the ratio of
// the two times is the price of the term tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "console/u_vtr_numerik.h"
#include "bench/direct_midpoint.h"

namespace {

constexpr int64_t Steps = 10000000;
constexpr long double Lo = 0.0L, Hi = 2.0L;

void NumIntOf(benchmark::State& state, const std::string& term) {
  tNumerik numerik;
  std::string steps = std::to_string(Steps);
  for (auto _ : state) {
    std::string answer = numerik.NumInt(term, "0", "2", steps, "wahr");
    benchmark::DoNotOptimize(answer);
    if (numerik.GetError() != 0) state.SkipWithError("numint failed");
  }
  state.counters["ns/step"] = benchmark::Counter(
      double(Steps) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename F>
void DirectOf(benchmark::State& state, F f) {
  for (auto _ : state) {
    long double sum = DirectMidpoint(f, Steps, Lo, Hi);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns/step"] = benchmark::Counter(
      double(Steps) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Function objects rather than pointers, so that the direct loop inlines them.
struct tSquare {
  double operator()(double x) const { return x * x; }
};
struct tSine {
  double operator()(double x) const { return std::sin(x); }
};
struct tSineExtended {
  double operator()(double x) const { return static_cast<double>(std::sin(static_cast<long double>(x))); }
};
struct tMixed {
  double operator()(double x) const { return x * std::sin(x) + x * x * x / (1 + x * x); }
};

}  // namespace

BENCHMARK_CAPTURE(NumIntOf, square, std::string("x^2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DirectOf, square, tSquare{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumIntOf, sine, std::string("sin(x)"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DirectOf, sine, tSine{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DirectOf, sine_extended, tSineExtended{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumIntOf, mixed, std::string("x*sin(x)+x^3/(1+x^2)"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DirectOf, mixed, tMixed{})->Unit(benchmark::kMillisecond);
