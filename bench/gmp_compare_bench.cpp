// Side by side with GMP called directly: the console lines and kernel
// operations against the GMP calls that do the same work, and the crossovers
// between the hand-written algorithms and GMP (Own/... against Gmp/... at
// operand sizes in 31-bit digits).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_numbers.h"
#include "console/UKonsole.h"
#include "kernel/u_vtr_kernel.h"

namespace {

// Builds a random natural number of `digits` 31-bit digits from a fixed seed, so each run sees the
// same operands. Every digit is masked to 31 bits, and bit 30 of the last digit is set, so the top
// digit is never zero and the number has exactly `digits` digits.
GNZTyp RandomNat(size_t digits, uint64_t seed) {
  std::mt19937_64 rng(seed);
  GNZTyp r(digits);
  for (auto& d : r) d = static_cast<uint32_t>(rng() & 0x7FFFFFFF);
  r.back() |= 1u << 30;
  return r;
}

// Labels the benchmark with the answer's length, so a wrong or shortened result shows up beside
// the timing.
void Label(benchmark::State& state, const std::string& answer) {
  state.SetLabel(std::to_string(answer.size()) + " characters");
}

// --- whole console lines ---------------------------------------------------

// A fresh console per line: a console remembers its last answer's text.
std::string RunLine(benchmark::State& state, const std::string& line) {
  // Only the last iteration's answer is returned, and it is used just for the label.
  std::string answer;
  for (auto _ : state) {
    // Building and destroying the console happen outside the timed part, so only Execute is
    // measured.
    state.PauseTiming();
    auto konsole = std::make_unique<tKonsole>();
    state.ResumeTiming();
    answer = konsole->Execute(line);
    state.PauseTiming();
    konsole.reset();
    state.ResumeTiming();
  }
  return answer;
}

void BM_Console_Factorial100000(benchmark::State& state) { Label(state, RunLine(state, "fakultaet(100000)")); }

void BM_Gmp_Factorial100000(benchmark::State& state) {
  mpz_t f;
  mpz_init(f);
  std::string answer;
  for (auto _ : state) {
    mpz_fac_ui(f, 100000);
    // Room for the mpz_sizeinbase estimate plus a sign and the terminating zero, which mpz_get_str
    // writes.
    answer.resize(mpz_sizeinbase(f, 10) + 2);
    mpz_get_str(answer.data(), 10, f);
  }
  mpz_clear(f);
}

const std::string& Factor100k(int which) {
  // Both static strings are built on the first call and reused afterwards. Seeds 1 and 2 give two
  // different 100,000-digit numbers that start with 9.
  static const std::string a = RandomDecimal(100000, 1), b = RandomDecimal(100000, 2);
  return which == 0 ? a : b;
}

void BM_Console_Product100000Digits(benchmark::State& state) {
  Label(state, RunLine(state, Factor100k(0) + "*" + Factor100k(1)));
}

void BM_Gmp_Product100000Digits(benchmark::State& state) {
  mpz_t a, b, p;
  mpz_inits(a, b, p, nullptr);
  std::string answer;
  for (auto _ : state) {
    mpz_set_str(a, Factor100k(0).c_str(), 10);
    mpz_set_str(b, Factor100k(1).c_str(), 10);
    mpz_mul(p, a, b);
    answer.resize(mpz_sizeinbase(p, 10) + 2);
    mpz_get_str(answer.data(), 10, p);
  }
  mpz_clears(a, b, p, nullptr);
}

const std::string PowA = RandomDecimal(1000, 3), PowE = RandomDecimal(1000, 4), PowM = RandomDecimal(1000, 5) + "";

void BM_Console_PowerMod1000Digits(benchmark::State& state) {
  Label(state, RunLine(state, "potenzmodulo(" + PowA + ";" + PowE + ";" + PowM + ")"));
}

void BM_Kernel_PowerMod1000Digits(benchmark::State& state) {
  tAnalyse k;
  // The texts are read once, outside the loop, so only NatPowerMod is timed.
  const GNZTyp a = k.TextToNat(PowA), e = k.TextToNat(PowE), m = k.TextToNat(PowM);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatPowerMod(a, e, m));
}

void BM_Gmp_PowerMod1000Digits(benchmark::State& state) {
  mpz_t a, e, m, r;
  mpz_inits(a, e, m, r, nullptr);
  mpz_set_str(a, PowA.c_str(), 10);
  mpz_set_str(e, PowE.c_str(), 10);
  mpz_set_str(m, PowM.c_str(), 10);
  // The operands are read before the loop, matching the kernel benchmark above.
  for (auto _ : state) mpz_powm(r, a, e, m);
  mpz_clears(a, e, m, r, nullptr);
}

void BM_Kernel_Gcd100000Digits(benchmark::State& state) {
  tAnalyse k;
  const GNZTyp a = k.TextToNat(Factor100k(0)), b = k.TextToNat(Factor100k(1));
  for (auto _ : state) benchmark::DoNotOptimize(k.NatGcd(a, b));
}

void BM_Gmp_Gcd100000Digits(benchmark::State& state) {
  mpz_t a, b, g;
  mpz_inits(a, b, g, nullptr);
  mpz_set_str(a, Factor100k(0).c_str(), 10);
  mpz_set_str(b, Factor100k(1).c_str(), 10);
  for (auto _ : state) mpz_gcd(g, a, b);
  mpz_clears(a, b, g, nullptr);
}

// --- factorisation -----------------------------------------------------------

void Factorise(benchmark::State& state, const char* n) {
  tAnalyse k;
  std::string answer;
  // The same tAnalyse object is reused across iterations, and the last answer becomes the label,
  // so the found factors can be checked in the output.
  for (auto _ : state) answer = k.PrimeFactorsCommand(n);
  state.SetLabel(answer);
}

void BM_Factor_21Digits(benchmark::State& state) { Factorise(state, "100000000703000000021"); }
// 314159265359057 * 402718281828461 and 31415926535897932429 * 52718281828459045277
void BM_Factor_30Digits(benchmark::State& state) { Factorise(state, "126517679565890981959646721277"); }
void BM_Factor_40Digits(benchmark::State& state) { Factorise(state, "1656193669021632293533405517047597587833"); }
void BM_Factor_2To128Plus1(benchmark::State& state) { Factorise(state, "340282366920938463463374607431768211457"); }

// --- crossovers ------------------------------------------------------------

void Own(tAnalyse& k) {
  // Sets every Gmp threshold to the largest uint32_t, so no operand size reaches it and this side
  // measures the hand-written algorithms.
  k.GmpMulThreshold = k.GmpDivThreshold = k.GmpGcdThreshold = k.GmpTextThreshold = k.GmpPowerModThreshold = UINT32_MAX;
}
void Gmp(tAnalyse& k) {
  // A threshold of 1 lets operands of any size reach it, so this side measures the GMP path.
  k.GmpMulThreshold = k.GmpDivThreshold = k.GmpGcdThreshold = k.GmpTextThreshold = k.GmpPowerModThreshold = 1;
}

// Side is a template argument, so the Own and Gmp variants are separate functions with separate
// benchmark names.
template <void (*Side)(tAnalyse&)>
void BM_Mul(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  const size_t n = static_cast<size_t>(state.range(0));
  const GNZTyp a = RandomNat(n, 6), b = RandomNat(n, 7);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatMul(a, b));
}

template <void (*Side)(tAnalyse&)>
void BM_Div(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  const size_t n = static_cast<size_t>(state.range(0));
  // The dividend has twice as many digits as the divisor. For n = 8, a 16-digit number is reduced
  // by an 8-digit one.
  const GNZTyp a = RandomNat(2 * n, 8), b = RandomNat(n, 9);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatMod(a, b));
}

template <void (*Side)(tAnalyse&)>
void BM_Gcd(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  const size_t n = static_cast<size_t>(state.range(0));
  const GNZTyp a = RandomNat(n, 10), b = RandomNat(n, 11);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatGcd(a, b));
}

template <void (*Side)(tAnalyse&)>
void BM_ToText(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  const GNZTyp a = RandomNat(static_cast<size_t>(state.range(0)), 12);
  GNZTyp b = a;
  for (auto _ : state) {
    b[0] ^= 2;  // another value each time: nothing remembered
    benchmark::DoNotOptimize(k.NatToText(b));
  }
}

template <void (*Side)(tAnalyse&)>
void BM_FromText(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  // A 31-bit digit holds about 9.3 decimal digits, so n digits become n*93/10 characters. For
  // example, 8 becomes 74 and 64 becomes 595.
  std::string text = RandomDecimal(static_cast<size_t>(state.range(0)) * 93 / 10, 13);
  for (auto _ : state) {
    // Flipping the last character between 1 and 2 gives a different value on each pass, in the
    // same way as the bit flip in BM_ToText.
    text.back() = text.back() == '1' ? '2' : '1';
    benchmark::DoNotOptimize(k.TextToNat(text));
  }
}

template <void (*Side)(tAnalyse&)>
void BM_PowerMod(benchmark::State& state) {
  tAnalyse k;
  Side(k);
  const size_t n = static_cast<size_t>(state.range(0));
  GNZTyp m = RandomNat(n, 14);
  // Setting the lowest bit makes the modulus odd.
  m[0] |= 1;
  const GNZTyp a = RandomNat(n, 15), e = RandomNat(n, 16);
  for (auto _ : state) benchmark::DoNotOptimize(k.NatPowerMod(a, e, m));
}

}  // namespace

BENCHMARK(BM_Console_Factorial100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gmp_Factorial100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Console_Product100000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gmp_Product100000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Console_PowerMod1000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel_PowerMod1000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gmp_PowerMod1000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel_Gcd100000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gmp_Gcd100000Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Factor_21Digits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Factor_30Digits)->Unit(benchmark::kMillisecond);
// Fixes the count at three iterations instead of letting the library choose it.
BENCHMARK(BM_Factor_40Digits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Factor_2To128Plus1)->Unit(benchmark::kMillisecond);
// Registers one operation for both sides at the same eight operand sizes, given in 31-bit digits,
// so each Own line can be read against its Gmp line.
#define VTR_CROSSOVER(op) \
  BENCHMARK(op<Own>)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(64); \
  BENCHMARK(op<Gmp>)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(64);
VTR_CROSSOVER(BM_Mul)
VTR_CROSSOVER(BM_Div)
VTR_CROSSOVER(BM_Gcd)
VTR_CROSSOVER(BM_ToText)
VTR_CROSSOVER(BM_FromText)
VTR_CROSSOVER(BM_PowerMod)
