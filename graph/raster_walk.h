// The sample walk of a slice (internal to the rasterizers): the samples of a
// term or an integral at x_k = x0 + k*w, evaluated in blocks, or the points of
// a point cloud in array order. Positions come from the integer k, never from
// adding w up, so a step below the spacing of doubles cannot stall the walk.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "graph/raster.h"

/// Microseconds of a monotonic clock, and whole milliseconds since such a
/// reading (rounded), for the statistics.
int64_t MicroClock();
int32_t MillisSince(int64_t startMicros);

class tCurveRaster::tWalk {
 public:
  /// Fixed steps of w world units over k = kFirst..kLast from the anchor x0
  /// (job kinds 0 and 1), or the points (job kind 2; the other arguments are
  /// not used then). Integral: the value at x0 is IntegralStart, and each
  /// sample after the first adds f at the midpoint of the step times w.
  tWalk(tCurveRaster& r, uint8_t jobKind, double x0, double w, int64_t kFirst, int64_t kLast,
        double yLimit);

  /// The next sample; false at the end or when a stop was requested.
  bool Next(tSample& s);

  /// The number of steps from `from` to the first position at or past `to`,
  /// for steps of `w` (positive); 0 when `to` <= `from`.
  static int64_t StepsTo(double from, double to, double w);

 private:
  static constexpr size_t Block = 256;
  tCurveRaster& R;
  uint8_t Kind;
  double X0, W, YLimit;
  int64_t K, KLast;
  double Running = 0;  // integral so far
  bool FirstTaken = false;
  size_t PointIndex = 0;
  std::vector<double> Xs, Ys;
  std::vector<int32_t> Codes;
  size_t BufPos = 0, BufLen = 0;

  void Fill();
};
