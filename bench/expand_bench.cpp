// Speed of expansion and output: integer powers of sums (binomial and
// trinomial), a sum multiplied by a long polynomial, the refusal of an
// expansion beyond the node budget, the whole "entw(" command, and the writer
// on a long polynomial in exact and decimal mode. Trees are built apart from
// the timed part.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/u_vtr_kernel.h"

namespace {

PTermTyp Parsed(tAnalyse& k, const std::string& text) { return k.ParseTerm(k.Normalize(text)); }

// base^n as text, appended piece by piece (GCC 12 warns falsely about
// "literal" + string in optimised builds).
std::string PowerText(const char* base, int64_t n) {
  std::string s = base;
  s += '^';
  s += std::to_string(n);
  return s;
}

void ExpandTimed(benchmark::State& state, PTermTyp (*build)(tAnalyse&, int64_t), int32_t wantError) {
  tAnalyse k;
  for (auto _ : state) {
    state.PauseTiming();
    k.ClearError();
    PTermTyp t = build(k, state.range(0));
    state.ResumeTiming();
    k.Expand(t);
    state.PauseTiming();
    const bool wrong = k.GetError() != wantError;
    tAnalyse::FreeTerm(t);
    if (wrong) {
      state.SkipWithError("unexpected error code");
      break;
    }
    state.ResumeTiming();
  }
}

// (x+1)^n: n+1 terms, coefficients up to n bits.
void ExpandBinomialPower(benchmark::State& state) {
  ExpandTimed(state, [](tAnalyse& k, int64_t n) { return Parsed(k, PowerText("(x+1)", n)); }, 0);
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(ExpandBinomialPower)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// (x+y+z)^n: the rest y+z is expanded for every term.
void ExpandTrinomialPower(benchmark::State& state) {
  ExpandTimed(state, [](tAnalyse& k, int64_t n) { return Parsed(k, PowerText("(x+y+z)", n)); }, 0);
}
BENCHMARK(ExpandTrinomialPower)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

// (a+b) times a polynomial of n monomials: the cost is the result's size.
void ExpandSumTimesPolynomial(benchmark::State& state) {
  std::string poly;
  // built as a tree: the parser refuses a chain this long as too deep
  ExpandTimed(state, [](tAnalyse& k, int64_t n) {
    PTermTyp poly = nullptr;
    for (int64_t i = n; i-- > 0;) {
      PTermTyp term = tAnalyse::NewNode(
          tkProduct, tAnalyse::NewNumber(k.RatFromInts(static_cast<uint32_t>(i + 2), 1, false)),
          tAnalyse::NewNode(tkPower, tAnalyse::NewName("x"),
                            tAnalyse::NewNumber(k.RatFromInts(static_cast<uint32_t>(i), 1, false))));
      poly = poly ? tAnalyse::NewNode(tkSum, term, poly) : term;
    }
    return tAnalyse::NewNode(tkProduct, Parsed(k, "a+b"), poly);
  }, 0);
}
BENCHMARK(ExpandSumTimesPolynomial)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Beyond the budget: refused up front, or stopped on the way.
void ExpandRefused(benchmark::State& state) {
  static constexpr const char* texts[] = {"(x+y+z)^100000", "(x+1)^60000",
                                      "(x+1)(x+2)(x+3)(x+4)(x+5)(x+6)(x+7)(x+8)(x+9)(x+10)(x+11)(x+12)"
                                      "(x+13)(x+14)(x+15)(x+16)(x+17)(x+18)(x+19)(x+20)"};
  ExpandTimed(state, [](tAnalyse& k, int64_t i) { return Parsed(k, texts[i]); }, ecNumberRange);
}
BENCHMARK(ExpandRefused)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The console command: parse, simplify, expand, simplify, write.
void ExpandCommandBinomial(benchmark::State& state) {
  tAnalyse k;
  const std::string text = PowerText("(x+1)", state.range(0));
  for (auto _ : state) {
    k.ClearError();
    benchmark::DoNotOptimize(k.ExpandCommand(text));
  }
}
BENCHMARK(ExpandCommandBinomial)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The writer on the simplified (x+1)^n (n+1 terms with long coefficients).
void WriteBinomial(benchmark::State& state) {
  tAnalyse k;
  PTermTyp t = Parsed(k, PowerText("(x+1)", state.range(0)));
  k.Expand(t);
  k.Simplify(t);
  const uint16_t digits = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    PTermTyp copy = tAnalyse::CopyTerm(t);
    state.ResumeTiming();
    benchmark::DoNotOptimize(k.FormatTerm(copy, digits));
    state.PauseTiming();
    tAnalyse::FreeTerm(copy);
    state.ResumeTiming();
  }
  tAnalyse::FreeTerm(t);
}
BENCHMARK(WriteBinomial)->Args({1000, 0})->Args({1000, 10})->Unit(benchmark::kMillisecond);

}  // namespace
