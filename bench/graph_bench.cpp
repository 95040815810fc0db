// One curve of the default view, 3,2*cos(x^2)*sin(x), through its threads:
// milliseconds per curve for each anti-aliasing method at 852 x 380 and at
// 3840 x 2160 with 1, 2 and 4 threads; the growth with the picture width;
// and the parts of one slice (evaluation, rasterizing, colouring) apart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "graph/curve_job.h"
#include "graph/raster.h"
#include "settings/u_vtr_settings.h"

namespace {

const char* const CurveTerm = "3,2*cos(x^2)*sin(x)";

tGlobalSet Picture(int width, int height, int mode, int threads) {
  tGlobalSet s;  // the default view, 4 x 4 levels, width 1.5, unsharpnes 0,1078
  s.DrawResX = static_cast<uint16_t>(width);
  s.DrawResY = static_cast<uint16_t>(height);
  s.AA_Mode = static_cast<uint16_t>(mode);
  s.ThreadCount = static_cast<uint8_t>(threads);
  return s;
}

// Args: method, width, height, threads.
void BM_Curve(benchmark::State& state) {
  const tGlobalSet s = Picture(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                               static_cast<int>(state.range(0)), static_cast<int>(state.range(3)));
  tNumerik numerik;
  tPointCloud points;
  tFuncStats stats;
  tAllThreadresults results;
  for (auto _ : state) {
    ComputeCurveWith(numerik, points, stats, nullptr, CurveTerm, results, 0, 0, s);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["pixels"] = static_cast<double>(stats.Pixels);
}

void CurveArgs(benchmark::internal::Benchmark* b) {
  for (int mode = 1; mode <= 4; ++mode)
    for (auto [w, h] : {std::pair{852, 380}, std::pair{3840, 2160}})
      for (int threads : {1, 2, 4}) b->Args({mode, w, h, threads});
}
// CPU time counts all threads: on a shared machine it is the steadier figure.
BENCHMARK(BM_Curve)->Apply(CurveArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The default method and threads over growing widths (same height): the work
// should grow no faster than the width.
BENCHMARK(BM_Curve)
    ->Args({2, 852, 380, 4})
    ->Args({2, 1704, 380, 4})
    ->Args({2, 3408, 380, 4})
    ->Args({2, 6816, 380, 4})
    ->Name("BM_CurveWidth")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The parts of one whole-picture slice on the calling thread. Args: method,
// width, height; part 0 = evaluation only (the samples of the walk in
// blocks), 1 = rasterizing and colouring, 2 = colouring only.
void BM_SlicePart(benchmark::State& state) {
  const tGlobalSet s = Picture(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                               static_cast<int>(state.range(0)), 1);
  const int part = static_cast<int>(state.range(3));
  tAnalyse kernel;
  kernel.PrepareTerm(CurveTerm);
  tCurveRaster slice;
  if (part == 0) {
    slice.SetupSlice(0, 0, 0, s);
    const size_t n = static_cast<size_t>((s.xmax - s.xmin) * slice.ScaleX / s.unsharpnes) + 1;
    std::vector<double> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) xs[i] = s.xmin + static_cast<double>(i) * s.unsharpnes / slice.ScaleX;
    for (auto _ : state) {
      kernel.EvaluateBlock(xs.data(), ys.data(), n);
      benchmark::DoNotOptimize(ys.data());
    }
    return;
  }
  for (auto _ : state) {
    if (part == 2) state.PauseTiming();
    slice.SetupSlice(0, 0, 0, s);
    slice.Kernel = &kernel;
    slice.Rasterize();
    if (part == 2) {
      state.ResumeTiming();
      slice.ColorizePixels();
    }
    benchmark::DoNotOptimize(slice.Pixels.data());
  }
  state.counters["pixels"] = static_cast<double>(slice.Pixels.size());
}
BENCHMARK(BM_SlicePart)
    ->ArgsProduct({{1, 2, 3, 4}, {852}, {380}, {0, 1, 2}})
    ->ArgsProduct({{2}, {3840}, {2160}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
