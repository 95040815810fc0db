// Speed of the symbolic derivative and the Taylor polynomial as the console
// calls them (text in, text out), and of the bare Derive on a long product.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

template <typename Command>
void RunCommand(benchmark::State& state, Command command) {
  tAnalyse k;
  std::string answer;
  for (auto _ : state) {
    k.ClearError();
    answer = command(k);
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetLabel(std::to_string(answer.size()) + " characters, code " + std::to_string(k.Error));
}

// "diff(x^x;x;6)": the sequence grows, nothing repeats.
void BM_DiffXPowX6(benchmark::State& state) {
  RunCommand(state, [](tAnalyse& k) { return k.DiffCommand("x^x", "x", "6"); });
}
BENCHMARK(BM_DiffXPowX6)->Unit(benchmark::kMillisecond);

// "diff(x*sin(x)*exp(x);x;n)": up to 14 the plain road succeeds, slower and
// slower; 20 overruns the node budget and is taken again multiplied out.
void BM_DiffSwelling(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  RunCommand(state, [&](tAnalyse& k) { return k.DiffCommand("x*sin(x)*exp(x)", "x", n); });
}
BENCHMARK(BM_DiffSwelling)->Arg(8)->Arg(12)->Arg(14)->Arg(20)->Unit(benchmark::kMillisecond);

// "diff(sin(x);x;99999)": the period 4 is found after four steps.
void BM_DiffPeriodic99999(benchmark::State& state) {
  RunCommand(state, [](tAnalyse& k) { return k.DiffCommand("sin(x)", "x", "99999"); });
}
BENCHMARK(BM_DiffPeriodic99999)->Unit(benchmark::kMillisecond);

// "taylor(tan(x);x;0;15)".
void BM_TaylorTan15(benchmark::State& state) {
  RunCommand(state, [](tAnalyse& k) { return k.TaylorCommand("tan(x)", "x", "0", "15"); });
}
BENCHMARK(BM_TaylorTan15)->Unit(benchmark::kMillisecond);

// "taylor(exp(x);x;0;999999999)": the chain runs into the node budget (code 12).
void BM_TaylorExpToBudget(benchmark::State& state) {
  RunCommand(state, [](tAnalyse& k) { return k.TaylorCommand("exp(x)", "x", "0", "999999999"); });
}
BENCHMARK(BM_TaylorExpToBudget)->Unit(benchmark::kMillisecond);

// Derive of sin(x)*sin(2x)*...*sin(n*x): n^2/2 copied factors.
void BM_DeriveProductChain(benchmark::State& state) {
  tAnalyse k;
  std::string term = "sin(x)";
  for (int i = 2; i <= state.range(0); ++i) term += "*sin(" + std::to_string(i) + "*x)";
  tTermPtr t(k.ParseTerm(k.Normalize(term)));
  tTermPtr x(k.ParseTerm("x"));
  for (auto _ : state) {
    tTermPtr d(k.Derive(t.get(), x.get()));
    benchmark::DoNotOptimize(d.get());
  }
  state.SetLabel("code " + std::to_string(k.Error));
}
BENCHMARK(BM_DeriveProductChain)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
