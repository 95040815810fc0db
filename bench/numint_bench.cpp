// "numint(" with 10^7 steps against the same midpoint sum written directly in
// C++, in the same binary. Each integrand comes in both forms; the ratio of
// the two times is the price of the term tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "console/u_vtr_numerik.h"

namespace {

constexpr int64_t Steps = 10000000;
constexpr long double Lo = 0.0L, Hi = 2.0L;

// The loop of Integrate with the integrand compiled in.
template <typename F>
long double DirectMidpoint(F f, int64_t n, long double lo, long double hi) {
  long double h = (hi - lo) / static_cast<long double>(n);
  long double x = lo, sum = 0.0L;
  for (int64_t i = 0; i < n; ++i) {
    double v = f(static_cast<double>(x + 0.5L * h));
    sum += v * h;
    x += h;
  }
  return sum;
}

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
