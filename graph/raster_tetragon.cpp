// Anti-aliasing method 1: quadrilaterals between consecutive samples, bounded
// by the two offset edges and the averaged normals at both ends. Counts of
// several quadrilaterals add up per pixel (no masks), capped at full.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/raster.h"
#include "graph/raster_walk.h"

namespace {

struct tPt {
  double X = 0, Y = 0;
};

// Normal of the curve at the middle sample: the angle halfway between the
// slopes of the two segments, turned by 90 degrees.
struct tNormal {
  tPt U, L;             // offset points on either side
  double Slope = 20001;  // slope of the normal line
};

tNormal NormalAt(tPt p1, tPt p2, tPt p3, double hw) {
  const double s1 = (p2.Y - p1.Y) / (p2.X - p1.X), s2 = (p3.Y - p2.Y) / (p3.X - p2.X);
  const double phi = (std::atan(s1) + std::atan(s2)) / 2 + std::numbers::pi / 2;
  tNormal n;
  n.Slope = phi == std::numbers::pi / 2 ? 20001.0 : std::tan(phi);
  const double dx = hw * std::cos(phi), dy = hw * std::sin(phi);
  n.U = {p2.X + dx, p2.Y + dy};
  n.L = {p2.X - dx, p2.Y - dy};
  return n;
}

// Slope of the line through a and b; a vertical line gets a very steep
// finite slope, so the tests below stay comparisons of numbers.
double LineSlope(tPt a, tPt b) {
  double dx = b.X - a.X;
  if (std::fabs(dx) < 1e-12) dx = dx < 0 ? -1e-12 : 1e-12;
  return (b.Y - a.Y) / dx;
}

}  // namespace

void tCurveRaster::RasterTetragon(uint8_t jobKind) {
  const int64_t t0 = MicroClock();
  const tGlobalSet& g = Settings;
  const double hw = g.CurvWidth * 0.5;
  const int levelH = g.AA_Level_hor, levelV = g.AA_Level_ver, full = levelH * levelV;
  const bool adaptive = jobKind == jkTerm && g.unsharpnes == 0;
  double w = adaptive ? 0.025 / ScaleX : g.unsharpnes / ScaleX;
  if (!BeginRaster(jobKind, w, false)) return Finish(jobKind, t0);
  const double lead = 3 * hw / ScaleX;
  const double start = SliceStartX - lead, bound = SliceEndX + lead;

  // Samples: points in order, a fixed-step walk, or single evaluations for
  // the adaptive step.
  // Fixed steps run on the grid SliceStartX + k*w from the first position at
  // or before the start, so slices whose width is a multiple of the step
  // sample the same points. One sample beyond the first at or past the
  // bound: the last quadrilateral then reaches the bound.
  const int64_t kFirst = -tWalk::StepsTo(start, SliceStartX, w);
  const int64_t kLast = tWalk::StepsTo(SliceStartX, bound, w) + 1;
  tWalk walk(*this, jobKind, SliceStartX, w, kFirst, kLast, TetragonYLimit);
  double x = start;
  auto next = [&](tSample& s) -> bool {
    if (!adaptive) return walk.Next(s);
    if (StopRequested()) return false;
    s = TermSample(x, TetragonYLimit);
    return true;
  };
  const size_t pointCount = jobKind == jkPoints ? Points->size() : 0;
  size_t taken = 0;

  tSample p1, p2, p3;
  if (!next(p1)) return Finish(jobKind, t0);
  if (adaptive) x += w;
  if (!next(p2)) return Finish(jobKind, t0);
  if (adaptive) x += w;
  if (!next(p3)) return Finish(jobKind, t0);
  taken = 3;
  if (adaptive) x += w;
  tNormal n2 = NormalAt({p1.X, p1.Y}, {p2.X, p2.Y}, {p3.X, p3.Y}, hw);
  double sPrev = 0;
  bool first = true, flattenToggle = false;
  const bool useFull = hw > 1.45;

  for (;;) {
    tSample s;
    if (!next(s)) break;
    ++taken;
    p1 = p2;
    p2 = p3;
    p3 = s;
    const tNormal n1 = n2;
    n2 = NormalAt({p1.X, p1.Y}, {p2.X, p2.Y}, {p3.X, p3.Y}, hw);
    const bool last = jobKind == jkPoints ? taken >= pointCount : p3.WorldX >= bound;

    if (p1.Defined && p2.Defined && (Visible(p1) || Visible(p2))) {
      const double eU = LineSlope(n1.U, n2.U), eL = LineSlope(n1.L, n2.L);
      const double cosU = std::cos(std::fabs(std::atan(eU))), cosL = std::cos(std::fabs(std::atan(eL)));
      const int c0 = std::max(RoundToInt(std::min(n1.U.X, n1.L.X)), ColLo());
      const int c1 = std::min(RoundToInt(std::max(n2.U.X, n2.L.X)), ColHi() - 1);
      const int r0 = std::max(RoundToInt(std::min(n1.L.Y, n2.L.Y)), 0);
      const int r1 = std::min(RoundToInt(std::max(n1.U.Y, n2.U.Y)), RowHi() - 1);
      const bool testPrev = !first && !last;
      auto inside = [&](double sx, double sy) {
        if (!(sy < n1.U.Y + eU * (sx - n1.U.X)) || !(sy > n1.L.Y + eL * (sx - n1.L.X))) return false;
        if (testPrev) {
          const double ny = n1.L.Y + n1.Slope * (sx - n1.L.X);
          if (n1.Slope > 0 ? !(sy < ny) : (n1.Slope < 0 ? !(sy > ny) : true)) return false;
        }
        const double ny = n2.L.Y + n2.Slope * (sx - n2.L.X);
        return n2.Slope > 0 ? sy > ny : (n2.Slope < 0 ? sy < ny : false);
      };
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          int count = 0;
          if (useFull && (r - (n1.U.Y + eU * (c - n1.U.X))) * cosU < -0.75 &&
              (r - (n1.L.Y + eL * (c - n1.L.X))) * cosL > 0.75) {
            count = full;
          } else {
            for (int j = 0; j < levelH; ++j)
              for (int k = 0; k < levelV; ++k) count += inside(c + SubX[j], r + SubY[k]);
          }
          if (count <= 0) continue;
          bool isNew;
          const int32_t idx = PixelAt(c, r, isNew);
          Coverage[idx] = static_cast<uint8_t>(isNew ? count : std::min(Coverage[idx] + count, full));
        }
    }
    first = false;
    ++values;

    if (jobKind != jkPoints && p2.WorldX >= bound) break;
    if (adaptive) {
      // Steep parts advance about two pixel rows per step, flat parts one column.
      double sNew = (p3.Y - p2.Y) / (p3.X - p2.X);
      if (std::fabs(sPrev) > std::fabs(sNew)) {
        flattenToggle = !flattenToggle;
        if (!flattenToggle)
          w = std::fabs(sPrev) > 1 ? 1 / std::fabs(ScaleX * sPrev) : 1 / ScaleX;
      } else {
        sNew = std::clamp(sNew, -10000.0, 10000.0);
        w = std::fabs(sNew) > 1 ? 2 / std::fabs(ScaleX * sNew) : 1 / ScaleX;
      }
      sPrev = sNew;
      const double nextX = x + w;
      if (!(nextX > x)) break;  // the step vanished in rounding: no progress possible
      x = nextX;
    }
  }
  Finish(jobKind, t0);
}
