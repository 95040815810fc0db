// Numerical integration: the midpoint rule over a prepared plot term and the
// console command "numint(" around it.
#include <algorithm>
#include <cmath>

#include "console/u_vtr_numerik.h"
#include "platform/numtext.h"

namespace {

// The running values x and sum of the midpoint loop are two independent
// chains of extended additions. The plain loop overlaps them; Integrate does
// the same by computing the next block's midpoints in the pass that adds up
// the current block's values, while the kernel evaluates whole blocks in
// between. The pass is out of line on purpose: x87 registers do not survive
// a call, so the running values stay in registers only inside it.

// sum + v*h (or |v|*h) over values[0..count) in order, and the midpoints
// x + h/2 of the next `nextCount` steps from x into next[], advancing x.
template <bool Signed>
[[gnu::noinline]] long double AccumulateAndAdvance(long double sum, long double h,
                                                   const double* values, int64_t count,
                                                   long double& xRef, double* next,
                                                   int64_t nextCount) {
  auto term = [h](long double v) { return (Signed ? v : std::fabs(v)) * h; };
  long double x = xRef;
  const int64_t both = std::min(count, nextCount);
  int64_t i = 0;
  for (; i < both; ++i) {
    sum += term(values[i]);
    next[i] = static_cast<double>(x + 0.5L * h);
    x += h;
  }
  for (int64_t j = i; j < count; ++j) sum += term(values[j]);
  for (int64_t j = i; j < nextCount; ++j) {
    next[j] = static_cast<double>(x + 0.5L * h);
    x += h;
  }
  xRef = x;
  return sum;
}

}  // namespace

long double tNumerik::Integrate(const std::string& term, int64_t steps, bool isSigned,
                                long double a, long double b) {
  Kernel.PrepareTerm(term);
  if (Kernel.GetError() != 0 || steps <= 0) return 0.0L;
  bool reversed = a > b;
  long double lo = reversed ? b : a, hi = reversed ? a : b;
  long double h = (hi - lo) / static_cast<long double>(steps);
  long double x = lo, sum = 0.0L;
  // Block by block, with the arithmetic and its order of the plain loop
  // "v := f(x + h/2); sum += v*h; x += h". The kernel's block evaluation
  // leaves the code EvaluateAt would leave at the last midpoint, and 0 at
  // undefined points.
  constexpr int64_t BlockSize = 256;
  auto pass = isSigned ? AccumulateAndAdvance<true> : AccumulateAndAdvance<false>;
  double midpoints[BlockSize], values[BlockSize];
  int64_t count = std::min(BlockSize, steps);
  sum = pass(sum, h, values, 0, x, midpoints, count);  // the first block's midpoints
  for (int64_t done = 0; done < steps;) {
    Kernel.EvaluateBlock(midpoints, values, static_cast<size_t>(count));
    done += count;
    const int64_t nextCount = std::min(BlockSize, steps - done);
    sum = pass(sum, h, values, count, x, midpoints, nextCount);
    count = nextCount;
  }
  return isSigned && reversed ? -sum : sum;
}

std::string tNumerik::NumInt(const std::string& term, const std::string& a, const std::string& b,
                             const std::string& steps, const std::string& option) {
  Error = 0;
  long double lo = 0.0L, hi = 0.0L;
  if (!TextToLongDouble(a, lo) || !TextToLongDouble(b, hi)) Error = ecEmptyConsole;
  int64_t n = 0;
  if (!TextToInt(steps, n) || n < INT32_MIN || n > INT32_MAX) Error = ecNotNatural;
  bool isSigned = true;
  if (option == "wahr" || option == "true")
    isSigned = true;
  else if (option == "falsch" || option == "false")
    isSigned = false;
  else
    Error = ecBadCharacter;
  if (Error != 0) return "";
  // The kernel's code counts only when it comes from this call's Integrate:
  // the kernel keeps its code from an earlier line otherwise.
  long double value = Integrate(term, n, isSigned, lo, hi);
  if (Kernel.GetError() != 0) {
    Error = static_cast<uint16_t>(Kernel.GetError());
    return "";
  }
  return FloatToText(static_cast<double>(value), 15);
}
