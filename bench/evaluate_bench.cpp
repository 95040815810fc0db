// Speed of plotting evaluation: a prepared term at 10^6 points against the
// same function written directly in C++, and the plain tree walk.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/u_vtr_kernel.h"

namespace {

constexpr int Points = 1000000;
constexpr double From = -10, Step = 20.0 / Points;

void BM_EvaluateAtPreparedTerm(benchmark::State& state) {
  tAnalyse k;
  k.PrepareTerm("3,2*cos(x^2)*sin(x)");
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
BENCHMARK(BM_EvaluateAtPreparedTerm)->Unit(benchmark::kMillisecond);

// The yardstick: 3,2*cos(x^2)*sin(x) compiled by the C++ compiler.
void BM_SameFunctionInCpp(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < Points; ++i) {
      const double x = From + i * Step;
      benchmark::DoNotOptimize(x);
      sum += 3.2 * std::cos(x * x) * std::sin(x);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_SameFunctionInCpp)->Unit(benchmark::kMillisecond);

void BM_EvalNodeTreeWalk(benchmark::State& state) {
  tAnalyse k;
  k.PrepareTerm("3,2*cos(x^2)*sin(x)");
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
