// Speed of the simplifier on long chains: a sum of 2,000 random monomials and
// a product of 2,000 factors, each built fresh per iteration (the building is
// timed apart), and the same sum nested to the left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"

namespace {

constexpr int Operands = 2000;

PTermTyp Number(tAnalyse& k, uint32_t num, bool negative) {
  PTermTyp t = tAnalyse::NewNumber(k.RatFromInts(num, 1, negative));
  t->Approx = negative ? -1.0 * num : num;
  return t;
}

// c * x^a * y^b * z^c with c in [-9, 9] \ {0} and exponents 0..4, written
// in random factor order so that every product is sorted too.
PTermTyp Monomial(tAnalyse& k, std::mt19937& rng) {
  std::uniform_int_distribution<int> coefficient(1, 9), sign(0, 1), exponent(0, 4);
  std::vector<PTermTyp> factors{Number(k, static_cast<uint32_t>(coefficient(rng)), sign(rng) == 1)};
  for (const char* name : {"x", "y", "z"}) {
    int e = exponent(rng);
    if (e == 0) continue;
    PTermTyp v = tAnalyse::NewName(name);
    factors.push_back(e == 1 ? v : tAnalyse::NewNode(tkPower, v, Number(k, static_cast<uint32_t>(e), false)));
  }
  std::shuffle(factors.begin(), factors.end(), rng);
  PTermTyp t = factors.back();
  for (size_t i = factors.size() - 1; i-- > 0;) t = tAnalyse::NewNode(tkProduct, factors[i], t);
  return t;
}

PTermTyp MonomialSum(tAnalyse& k, uint32_t seed, bool leftNested) {
  std::mt19937 rng(seed);
  PTermTyp t = Monomial(k, rng);
  for (int i = 1; i < Operands; ++i)
    t = leftNested ? tAnalyse::NewNode(tkSum, t, Monomial(k, rng)) : tAnalyse::NewNode(tkSum, Monomial(k, rng), t);
  return t;
}

// 2,000 factors: powers of 50 names with random small exponents and numbers,
// so that sorting, merging of like factors and folding all take part.
PTermTyp FactorProduct(tAnalyse& k, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> name(0, 49), exponent(-3, 3), kind(0, 9);
  PTermTyp t = nullptr;
  for (int i = 0; i < Operands; ++i) {
    PTermTyp f;
    if (kind(rng) == 0) {
      f = Number(k, static_cast<uint32_t>(2 + name(rng) % 5), false);
    } else {
      f = tAnalyse::NewName(std::string("a").append(std::to_string(name(rng))));
      int e = exponent(rng);
      if (e != 0 && e != 1) f = tAnalyse::NewNode(tkPower, f, Number(k, static_cast<uint32_t>(e < 0 ? -e : e), e < 0));
    }
    t = t ? tAnalyse::NewNode(tkProduct, f, t) : f;
  }
  return t;
}

void SimplifyMonomialSum(benchmark::State& state) {
  tAnalyse k;
  const bool leftNested = state.range(0) != 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    PTermTyp t = MonomialSum(k, seed++, leftNested);
    state.ResumeTiming();
    k.Simplify(t);
    state.PauseTiming();
    tAnalyse::FreeTerm(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Operands);
}
BENCHMARK(SimplifyMonomialSum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SimplifyFactorProduct(benchmark::State& state) {
  tAnalyse k;
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    PTermTyp t = FactorProduct(k, seed++);
    state.ResumeTiming();
    k.Simplify(t);
    state.PauseTiming();
    tAnalyse::FreeTerm(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Operands);
}
BENCHMARK(SimplifyFactorProduct)->Unit(benchmark::kMillisecond);

// The same 2,000 x: merging alone, no sorting work.
void SimplifyPowerOfOneName(benchmark::State& state) {
  tAnalyse k;
  for (auto _ : state) {
    state.PauseTiming();
    PTermTyp t = tAnalyse::NewName("x");
    for (int i = 1; i < Operands; ++i) t = tAnalyse::NewNode(tkProduct, tAnalyse::NewName("x"), t);
    state.ResumeTiming();
    k.Simplify(t);
    state.PauseTiming();
    tAnalyse::FreeTerm(t);
    state.ResumeTiming();
  }
}
BENCHMARK(SimplifyPowerOfOneName)->Unit(benchmark::kMillisecond);

}  // namespace
