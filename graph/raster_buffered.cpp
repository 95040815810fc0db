// Anti-aliasing methods 2 to 4: each pixel keeps a mask of its covered
// subsamples, so overlapping stamps of consecutive steps never count twice.
//   2 hexagon:    band of half the width around each segment, cut by the
//                 box of the segment's offset corners
//   3 circle:     a disc of half the width around each sample
//   4 round rect: the band limited to the segment's length, plus discs at its
//                 ends where the walk needs them
#include <algorithm>
#include <cmath>

#include "graph/raster.h"
#include "graph/raster_walk.h"

namespace {

enum { bmHexagon = 2, bmCircle = 3, bmRoundRect = 4 };

// Margin by which a pixel centre must lie inside a shape for the whole pixel
// to count as covered, or outside it for none of its subsamples to be (they
// all lie within half a diagonal, 0.7071, of the centre).
constexpr double FullMargin = 0.71;

}  // namespace

template <class tInside, class tCentre, class tMiss>
void tCurveRaster::StampBuffered(int c0, int c1, int r0, int r1, double hw, tCentre centreFull, tMiss centreMiss,
                                 tInside inside) {
  c0 = std::max(c0, ColLo());
  c1 = std::min(c1, ColHi() - 1);
  r0 = std::max(r0, 0);
  r1 = std::min(r1, RowHi() - 1);
  const int levelH = Settings.AA_Level_hor, levelV = Settings.AA_Level_ver, full = levelH * levelV;
  const bool wide = full > 32;
  const uint64_t allBits = full >= 64 ? ~uint64_t(0) : (uint64_t(1) << full) - 1;
  const bool useFull = hw > 0.9;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const int32_t known = PixelIndex.Get(c - SliceFirstColumn, r);
      int count = 0;
      uint64_t mask = 0;
      if (known != tPixelIndex::Untouched) {
        count = Coverage[known];
        mask = wide ? Masks64[known] : Masks32[known];
      }
      if (count >= full || centreMiss(double(c), double(r))) continue;
      const int before = count;
      if (useFull && centreFull(double(c), double(r))) {
        count = full;
        mask = allBits;
      } else {
        for (int j = 0; j < levelH; ++j) {
          const double sx = c + SubX[j];
          for (int k = 0; k < levelV; ++k) {
            const uint64_t bit = uint64_t(1) << static_cast<uint8_t>(j * levelV + k);
            if (mask & bit) continue;
            const double sy = r + SubY[k];
            if (inside(sx, sy)) {
              mask |= bit;
              ++count;
            }
          }
        }
      }
      if (count == before) continue;
      bool isNew;
      const int32_t idx = PixelAt(c, r, isNew);
      Coverage[idx] = static_cast<uint8_t>(count);
      if (wide)
        Masks64[idx] = mask;
      else
        Masks32[idx] = static_cast<uint32_t>(mask);
    }
}

void tCurveRaster::StampDisc(double px, double py, double hw) {
  const double hw2 = hw * hw;
  StampBuffered(
      RoundToInt(px - hw), RoundToInt(px + hw), RoundToInt(py - hw), RoundToInt(py + hw), hw,
      [&](double x, double y) { return std::hypot(x - px, y - py) + FullMargin < hw; },
      [&](double x, double y) { return std::hypot(x - px, y - py) - FullMargin >= hw; },
      [&](double x, double y) { return (x - px) * (x - px) + (y - py) * (y - py) < hw2; });
}

// The stroke from q to p: the band within hw of the segment's line, cut by
// the box of its offset corners (hexagon), or limited to the segment's
// length with round caps where asked (round rectangle).
void tCurveRaster::StampBand(const tSample& q, const tSample& p, double hw, bool capQ, bool capP,
                             bool roundEnds) {
  const double dxs = p.X - q.X, dys = p.Y - q.Y, len = std::hypot(dxs, dys);
  if (!(len > 0)) {  // two equal samples: a disc
    StampDisc(p.X, p.Y, hw);
    return;
  }
  const double ux = dxs / len, uy = dys / len;  // along the segment
  const double nx = -uy * hw, ny = ux * hw;     // offset to the corners
  double bx0 = std::min({q.X + nx, q.X - nx, p.X + nx, p.X - nx});
  double bx1 = std::max({q.X + nx, q.X - nx, p.X + nx, p.X - nx});
  double by0 = std::min({q.Y + ny, q.Y - ny, p.Y + ny, p.Y - ny});
  double by1 = std::max({q.Y + ny, q.Y - ny, p.Y + ny, p.Y - ny});
  auto widen = [&](const tSample& e) {
    bx0 = std::min(bx0, e.X - hw);
    bx1 = std::max(bx1, e.X + hw);
    by0 = std::min(by0, e.Y - hw);
    by1 = std::max(by1, e.Y + hw);
  };
  if (roundEnds && capQ) widen(q);
  if (roundEnds && capP) widen(p);
  const double mx = (q.X + p.X) / 2, my = (q.Y + p.Y) / 2, half = len / 2;
  auto lineDist = [&](double x, double y) { return std::fabs((x - q.X) * uy - (y - q.Y) * ux); };
  auto alongDist = [&](double x, double y) { return std::fabs((x - mx) * ux + (y - my) * uy); };
  auto capDist = [&](const tSample& e, double x, double y) { return std::hypot(x - e.X, y - e.Y); };
  const double hw2 = hw * hw;
  auto inCap = [&](const tSample& e, double x, double y) {
    return (x - e.X) * (x - e.X) + (y - e.Y) * (y - e.Y) < hw2;
  };
  const int c0 = RoundToInt(bx0), c1 = RoundToInt(bx1), r0 = RoundToInt(by0), r1 = RoundToInt(by1);
  if (!roundEnds) {
    StampBuffered(
        c0, c1, r0, r1, hw, [&](double x, double y) { return lineDist(x, y) + FullMargin < hw; },
        [&](double x, double y) { return lineDist(x, y) - FullMargin >= hw; },
        [&](double x, double y) { return lineDist(x, y) < hw; });
    return;
  }
  StampBuffered(
      c0, c1, r0, r1, hw,
      [&](double x, double y) {
        return (lineDist(x, y) + FullMargin < hw && alongDist(x, y) + FullMargin < half) ||
               (capP && capDist(p, x, y) + FullMargin < hw) || (capQ && capDist(q, x, y) + FullMargin < hw);
      },
      [&](double x, double y) {
        return (lineDist(x, y) - FullMargin >= hw || alongDist(x, y) - FullMargin >= half) &&
               (!capP || capDist(p, x, y) - FullMargin >= hw) && (!capQ || capDist(q, x, y) - FullMargin >= hw);
      },
      [&](double x, double y) {
        return (lineDist(x, y) < hw && alongDist(x, y) < half) || (capP && inCap(p, x, y)) ||
               (capQ && inCap(q, x, y));
      });
}

void tCurveRaster::BufferedWalk(uint8_t jobKind, int method) {
  const int64_t t0 = MicroClock();
  const tGlobalSet& g = Settings;
  const double hw = g.CurvWidth * 0.5;
  const double w = g.unsharpnes / ScaleX;
  if (!BeginRaster(jobKind, w, true)) return Finish(jobKind, t0);
  const double lead = 3 * hw / ScaleX;
  // The hexagon always runs on beyond the slice; the round methods end with a
  // cap where the curve's interval ends inside the view.
  const bool isFirst = ThreadIndex == 0, isLast = ThreadIndex == g.ThreadCount - 1;
  const bool leadIn = method == bmHexagon || !isFirst || IntervalMin == g.xmin;
  const bool leadOut = method == bmHexagon || !isLast || IntervalMax == g.xmax;
  const double start = leadIn ? SliceStartX - lead : SliceStartX;
  const double bound = leadOut ? SliceEndX + lead : SliceEndX;
  // Samples at SliceStartX + k*w; the last is the first at or past the bound.
  const int64_t kFirst = -tWalk::StepsTo(start, SliceStartX, w);
  const int64_t kLast = tWalk::StepsTo(SliceStartX, bound, w);
  tWalk walk(*this, jobKind, SliceStartX, w, kFirst, kLast, BufferedYLimit);
  const size_t pointCount = jobKind == jkPoints ? Points->size() : 0;
  size_t taken = 0;

  if (method == bmCircle) {
    tSample p;
    while (walk.Next(p))
      if (p.Defined && Visible(p)) StampDisc(p.X, p.Y, hw);
    return Finish(jobKind, t0);
  }

  const double startedAt = SliceStartX + hw / ScaleX;
  bool started = false, capQPending = true, anyUsed = false;
  tSample q, p;
  if (!walk.Next(q)) return Finish(jobKind, t0);
  taken = 1;
  while (walk.Next(p)) {
    ++taken;
    const bool finalSample = jobKind == jkPoints ? taken >= pointCount : p.WorldX >= bound;
    // Very short segments merge into the next one, except the final one,
    // which must reach the end (and which is at least a disc when nothing
    // else was drawn).
    const bool used = std::fabs(p.Y - q.Y) > 0.67 || p.X - q.X > 0.67 || hw > 1.95 ||
                      (finalSample && (p.X != q.X || p.Y != q.Y || !anyUsed));
    if (!used) continue;
    anyUsed = true;
    bool capQ = false, capP = false;
    if (method == bmRoundRect) {
      const bool nowStarted = jobKind == jkPoints || p.WorldX >= startedAt;
      capP = nowStarted;
      capQ = !nowStarted || (!started && capQPending);
      if (nowStarted && !started) {
        started = true;
        capQPending = false;
      }
    }
    if (q.Defined && p.Defined && (Visible(q) || Visible(p)))
      StampBand(q, p, hw, capQ, capP, method == bmRoundRect);
    q = p;
  }
  Finish(jobKind, t0);
}

void tCurveRaster::RasterHexagon(uint8_t jobKind) { BufferedWalk(jobKind, bmHexagon); }
void tCurveRaster::RasterCircle(uint8_t jobKind) { BufferedWalk(jobKind, bmCircle); }
void tCurveRaster::RasterRoundRect(uint8_t jobKind) { BufferedWalk(jobKind, bmRoundRect); }
