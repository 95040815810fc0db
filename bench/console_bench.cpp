// The console end to end: a script of typical lines, a big factorial whose
// result is inserted into the line as text and read again, and "numint(" with
// 10^7 steps against the same midpoint sum written directly in C++.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/UKonsole.h"
#include "bench/direct_midpoint.h"

namespace {

// 1,000 lines: terms, symbolic commands and number commands, with the numbers
// varied from line to line.
std::vector<std::string> TypicalScript() {
  const char* const templates[] = {
      "2x^2-3x+{n}/7",
      "(x+{n})*(x-{n})/(x^2-1)",
      "sqrt({n}*8)+_pi/{n}",
      "ggt({n}*12;18)+kgv({n};6)",
      "ggt(ggt({n}*4;6);9)",
      "fakultaet({n})/fakultaet(3)",
      "istprim({n}7)",
      "primfaktorzerlegung({n}360)",
      "potenzmodulo(2;{n}00;1000003)",
      "nueberk({n}0;5)",
      "basiswechsel(10;16;{n}255)",
      "diff(x^{n}*sin(x);x)",
      "diff(x^3*ln(x);x;2)",
      "entw((x+{n})^3)",
      "entw((x+y)*(x-{n}y))",
      "loese(x^2-{n}=0;x)",
      "loese(2*x+{n}=0;x)",
      "taylor(exp(x);x;0;4)",
      "numint(x^2;0;{n};100)",
      "primzahlliste({n}0;{n}99)",
  };
  std::vector<std::string> lines;
  for (int i = 0; lines.size() < 1000; ++i) {
    std::string line = templates[i % std::size(templates)];
    const std::string n = std::to_string(i % 9 + 1);
    for (size_t p = line.find("{n}"); p != std::string::npos; p = line.find("{n}"))
      line.replace(p, 3, n);
    lines.push_back(line);
  }
  return lines;
}

void BM_TypicalScript(benchmark::State& state) {
  const std::vector<std::string> lines = TypicalScript();
  tKonsole k;
  size_t failed = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      std::string answer = k.Execute(line);
      failed += k.GetError() != 0;
      benchmark::DoNotOptimize(answer);
    }
  }
  state.counters["failed lines"] = double(failed) / double(state.iterations());
}
BENCHMARK(BM_TypicalScript)->Unit(benchmark::kMillisecond);

// An isolated radical raised to its 25th power: ((a+3*sx-3))^25 has 351
// summands free of x, whose coefficients merge into one constant entry.
void BM_SolveRaisedRadical(benchmark::State& state) {
  tKonsole k;
  for (auto _ : state) {
    std::string answer = k.Execute("loese(x^(58/25)-3*sx+3=a;x)");
    if (k.GetError() != 0) state.SkipWithError("error answer");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_SolveRaisedRadical)->Unit(benchmark::kMillisecond);

// n! with n = 100000 (456,574 digits): computed, written as decimal text,
// inserted into the line, read back as a term and written out again.
void BM_FactorialThroughConsole(benchmark::State& state) {
  tKonsole k;
  for (auto _ : state) {
    std::string answer = k.Execute("fakultaet(100000)");
    if (k.GetError() != 0 || answer.size() != 456574) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_FactorialThroughConsole)->Unit(benchmark::kMillisecond);

// The factorial alone, the kernel command without the console around it.
void BM_FactorialCommandOnly(benchmark::State& state) {
  tAnalyse k;
  for (auto _ : state) {
    std::string answer = k.FactorialCommand("100000");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_FactorialCommandOnly)->Unit(benchmark::kMillisecond);

constexpr int64_t Steps = 10000000;

void NumIntLine(benchmark::State& state, const std::string& term) {
  tKonsole k;
  const std::string line = "numint(" + term + ";0;2;" + std::to_string(Steps) + ")";
  for (auto _ : state) {
    std::string answer = k.Execute(line);
    if (k.GetError() != 0) state.SkipWithError(answer.c_str());
    benchmark::DoNotOptimize(answer);
  }
}

template <typename F>
void Direct(benchmark::State& state, F f) {
  for (auto _ : state) {
    long double sum = DirectMidpoint(f, Steps, 0.0L, 2.0L);
    benchmark::DoNotOptimize(sum);
  }
}

struct tSquare {
  double operator()(double x) const { return x * x; }
};
struct tSine {
  double operator()(double x) const { return std::sin(x); }
};
struct tMixed {
  double operator()(double x) const { return x * std::sin(x) + x * x * x / (1 + x * x); }
};

}  // namespace

BENCHMARK_CAPTURE(NumIntLine, square, std::string("x^2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Direct, square, tSquare{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumIntLine, sine, std::string("sin(x)"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Direct, sine, tSine{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumIntLine, mixed, std::string("x*sin(x)+x^3/(1+x^2)"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Direct, mixed, tMixed{})->Unit(benchmark::kMillisecond);
