// Plot terms of any text: preparation never crashes, and for every prepared
// term the compiled program and the tree walk give the same value and code.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/u_vtr_kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tAnalyse k;
  k.PrepareTerm(std::string(reinterpret_cast<const char*>(data), size));
  if (k.GetError() != 0) return 0;
  for (double x : {0.0, 1.0, -1.0, 0.5, -2.5, 3.0, 1e10, -1e-10}) {
    const double v = k.EvaluateAt(x);
    const int32_t error = k.GetError();
    k.ClearError();
    const double w = k.EvalNode(k.PlotTerm, x);
    const bool same = error == 0 ? std::bit_cast<uint64_t>(v) == std::bit_cast<uint64_t>(w) ||
                                       (std::isnan(v) && std::isnan(w))
                                 : v == 0.0;
    if (error != k.GetError() || !same) {
      std::fprintf(stderr, "evaluate_fuzz: program %g (%d), tree %g (%d) at %g\n", v, error, w,
                   k.GetError(), x);
      std::abort();
    }
  }
  return 0;
}
