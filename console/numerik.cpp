// Numerical integration: the midpoint rule over a prepared plot term and the
// console command "numint(" around it.
#include <algorithm>
#include <cmath>

#include "console/u_vtr_numerik.h"
#include "platform/numtext.h"

namespace {

// The three passes of Integrate over one block, each out of line on purpose:
// x87 registers do not survive a call, so a loop that calls EvaluateAt would
// keep the extended running values in memory and stall on reloading them at
// every step. Here they stay in registers and meet memory once per block.

// Midpoints x + h/2 of `count` steps from x; returns the x after them.
[[gnu::noinline]] long double Midpoints(long double x, long double h, double* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    out[i] = static_cast<double>(x + 0.5L * h);
    x += h;
  }
  return x;
}

[[gnu::noinline]] void EvaluateBlock(tAnalyse& kernel, const double* xs, double* values,
                                     int64_t count) {
  for (int64_t i = 0; i < count; ++i) values[i] = kernel.EvaluateAt(xs[i]);
}

// sum + v*h (or |v|*h) over the block's values, in order.
[[gnu::noinline]] long double Accumulate(long double sum, long double h, const double* values,
                                         int64_t count, bool isSigned) {
  for (int64_t i = 0; i < count; ++i) {
    long double v = values[i];
    sum += (isSigned ? v : std::fabs(v)) * h;
  }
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
  // "v := f(x + h/2); sum += v*h; x += h". EvaluateAt clears the kernel's
  // code at every point, so only the last midpoint's outcome survives, and
  // undefined points count as 0.
  constexpr int64_t BlockSize = 256;
  double midpoints[BlockSize], values[BlockSize];
  for (int64_t start = 0; start < steps; start += BlockSize) {
    int64_t count = std::min(BlockSize, steps - start);
    x = Midpoints(x, h, midpoints, count);
    EvaluateBlock(Kernel, midpoints, values, count);
    sum = Accumulate(sum, h, values, count, isSigned);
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
