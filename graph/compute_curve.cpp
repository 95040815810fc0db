#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "console/UKonsole.h"
#include "graph/UDrawClass.h"
#include "graph/curve_job.h"
#include "graph/raster_walk.h"
#include "graph/uGraphCom.h"

int32_t SplitPlotItemWith(tNumerik& numerik, tPointCloud& points, const std::string& item,
                          std::string& term, double& constant, std::string& options) {
  constant = 0;
  options.clear();
  term.clear();
  const int32_t kind = PlotItemKind(item);
  if (kind == pkDrwInt) {
    SplitDrwIntItem(item, term, constant);
  } else if (kind == pkPointCloud) {
    std::string text = item;
    char order = 's', connection = 'l';
    numerik.ClearError();
    numerik.ParsePointCloud(text, points, order, connection);
    if (numerik.GetError() == 0) options = {order, connection};
  } else {
    term = item;
  }
  return kind;
}

uint16_t PointCloudAaMode(const std::string& options, size_t pointCount) {
  if (options.size() >= 2 && pointCount >= 2 && options[0] == 's' && options[1] == 'l') return 4;
  return 3;
}

std::vector<double> IntegralStarts(tNumerik& numerik, const std::string& term, double constant, double a,
                                   double b, int n, double step) {
  n = std::max(n, 1);
  // Steps of the whole interval; bounded, as a step may be tiny.
  const double sD = std::trunc((b - a) / step);
  const int64_t s = static_cast<int64_t>(std::clamp(std::isnan(sD) ? 1.0 : sD, 1.0, 1e8));
  const long double base = numerik.Integrate(term, s, true, a, 0);
  std::vector<double> starts(n);
  long double acc = constant;
  for (int i = 0; i < n; ++i) {
    if (i >= 1) acc += numerik.Integrate(term, s / n + 1, true, a + (i - 1) * (b - a) / n, a + i * (b - a) / n);
    starts[i] = static_cast<double>(acc - base);
  }
  return starts;
}

namespace {

// Waits for every started thread when leaving the scope, so no running
// thread is destroyed, whatever happens while the others are created.
struct tThreadGroup {
  std::vector<std::unique_ptr<tGraphCom>> Threads;
  ~tThreadGroup() {
    for (auto& t : Threads) t->RequestStop();
    for (auto& t : Threads) t->Join();
  }
};

}  // namespace

void ComputeCurveWith(tNumerik& numerik, tPointCloud& points, tFuncStats& stats,
                      const std::atomic<bool>* cancel, const std::string& item, tAllThreadresults& results,
                      double min, double max, const tGlobalSet& settings) {
  tGlobalSet s = settings;
  ClampCurveSettings(s);
  const int n = s.ThreadCount;
  results.assign(n, tPixArray());
  stats.Threads.assign(n, tThreadstats());
  stats.Pixels = 0;

  std::string term, options;
  double constant = 0;
  const int32_t kind = SplitPlotItemWith(numerik, points, item, term, constant, options);

  // The console runs once per curve, so every slice plots the same term (a
  // random number in it is drawn once).
  int32_t consoleMs = 0;
  std::vector<double> starts;
  if (kind != pkPointCloud) {
    const int64_t t0 = MicroClock();
    tKonsole console;
    term = console.Execute(term);
    consoleMs = MillisSince(t0);
  }
  if (kind == pkDrwInt) {
    // The integration step is the sampling step; without one there is no curve.
    if (!(s.unsharpnes > 0)) return;
    const double rangeX = s.xmax - s.xmin;
    if (!(rangeX > 0) || s.DrawResX == 0) return;
    // The range clamped to the view like the slices, so each slice starts
    // from the integral at its own left end.
    double a = s.xmin, b = s.xmax;
    if (max > min) {
      a = std::max(min, s.xmin);
      b = std::min(max, s.xmax);
    }
    if (!(b > a)) return;
    starts = IntegralStarts(numerik, term, constant, a, b, n, s.unsharpnes * rangeX / s.DrawResX);
  }
  std::shared_ptr<const tPointCloud> cloud;
  if (kind == pkPointCloud) {
    s.AA_Mode = PointCloudAaMode(options, points.size());
    ClampCurveSettings(s);  // the levels must fit the method used
    cloud = std::make_shared<const tPointCloud>(points);
  }

  {
    tThreadGroup group;
    for (int i = 0; i < n; ++i) {
      const auto index = static_cast<uint8_t>(i);
      if (kind == pkPointCloud)
        group.Threads.push_back(std::make_unique<tGraphCom>(true, index, cloud, min, max, s));
      else
        group.Threads.push_back(std::make_unique<tGraphCom>(true, index, term, min, max, s, consoleMs));
      tGraphCom& t = *group.Threads.back();
      if (kind == pkDrwInt) t.SetIntegralStart(starts[i]);
      t.Cancel = cancel;
      t.start();
    }
    for (int i = 0; i < n; ++i) {
      tGraphCom& t = *group.Threads[i];
      t.Join();
      results[i] = std::move(t.GetPixels());
      stats.Threads[i] = t.GetStats();
      stats.Pixels += static_cast<int64_t>(results[i].size());
    }
  }
}

int32_t tDrawClass::SplitPlotItem(const std::string& item, std::string& term, double& constant,
                                  std::string& options) {
  return SplitPlotItemWith(Numerik, Points, item, term, constant, options);
}

void tDrawClass::ComputeCurve(const std::string& item, tAllThreadresults& results, double min, double max,
                              const tGlobalSet& settings) {
  if (Stats.empty()) Stats.emplace_back();
  ComputeCurveWith(Numerik, Points, Stats.back(), Cancel, item, results, min, max, settings);
}
