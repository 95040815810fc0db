// The midpoint rule with the integrand compiled in: the yardstick the
// numerical integration is measured against.
#pragma once

#include <cstdint>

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
