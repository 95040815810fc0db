// Speed of plotting evaluation: a prepared term at 10^6 points, point by point
// and block by block, against the same function written directly in C++, and
// the plain tree walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

constexpr int Points = 1000000;
constexpr double From = -10, Step = 20.0 / Points;

// Each term in its three forms: the term text, and the C++ yardstick.
struct tSquare {
  static constexpr const char* Term = "x^2";
  double operator()(double x) const { return x * x; }
};
struct tSine {
  static constexpr const char* Term = "sin(x)";
  double operator()(double x) const { return std::sin(x); }
};
struct tMixed {
  static constexpr const char* Term = "x*sin(x)+x^3/(1+x^2)";
  double operator()(double x) const { return x * std::sin(x) + x * x * x / (1 + x * x); }
};
struct tWave {
  static constexpr const char* Term = "3,2*cos(x^2)*sin(x)";
  double operator()(double x) const { return 3.2 * std::cos(x * x) * std::sin(x); }
};

template <typename F>
void EvaluateAtPoints(benchmark::State& state) {
  tAnalyse k;
  k.PrepareTerm(F::Term);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < Points; ++i) {
      sum += k.EvaluateAt(From + i * Step);
      if (k.GetError() != 0) sum += 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}

// Blocks of 256 points, as the numerics and the plot threads pass them.
template <typename F>
void EvaluateBlockOfPoints(benchmark::State& state) {
  constexpr int Block = 256;
  tAnalyse k;
  k.PrepareTerm(F::Term);
  double xs[Block], ys[Block];
  int32_t codes[Block];
  for (auto _ : state) {
    double sum = 0;
    for (int start = 0; start < Points; start += Block) {
      const int count = std::min(Block, Points - start);
      for (int i = 0; i < count; ++i) xs[i] = From + (start + i) * Step;
      k.EvaluateBlock(xs, ys, count, codes);
      for (int i = 0; i < count; ++i) {
        sum += ys[i];
        if (codes[i] != 0) sum += 1;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}

template <typename F>
void SameFunctionInCpp(benchmark::State& state) {
  const F f;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < Points; ++i) {
      const double x = From + i * Step;
      benchmark::DoNotOptimize(x);
      sum += f(x);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}

#define VTR_TERM_BENCHMARKS(F)                                                   \
  BENCHMARK(EvaluateAtPoints<F>)->Unit(benchmark::kMillisecond);                 \
  BENCHMARK(EvaluateBlockOfPoints<F>)->Unit(benchmark::kMillisecond);            \
  BENCHMARK(SameFunctionInCpp<F>)->Unit(benchmark::kMillisecond);

VTR_TERM_BENCHMARKS(tSquare)
VTR_TERM_BENCHMARKS(tSine)
VTR_TERM_BENCHMARKS(tMixed)
VTR_TERM_BENCHMARKS(tWave)

void BM_EvalNodeTreeWalk(benchmark::State& state) {
  tAnalyse k;
  k.PrepareTerm(tWave::Term);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < Points; ++i) sum += k.EvalNode(k.PlotTerm, From + i * Step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_EvalNodeTreeWalk)->Unit(benchmark::kMillisecond);

// A term without elementary functions shows the per-step cost itself.
void BM_EvaluateAtPolynomial(benchmark::State& state) {
  tAnalyse k;
  k.PrepareTerm("3x^4-2x^3+x^2/5-7x+1");
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < Points; ++i) sum += k.EvaluateAt(From + i * Step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_EvaluateAtPolynomial)->Unit(benchmark::kMillisecond);

}  // namespace
