#include "graph/background_model.h"

#include <algorithm>
#include <cmath>

namespace {

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Colour of step i of a linear run from c1 by `steps` equal steps to c2:
// each channel round(c1 + i * (c2 - c1) / steps).
int32_t GradientStep(int32_t c1, int32_t c2, int i, int steps) {
  auto ch = [&](int a, int b) {
    return static_cast<int>(RoundHalfEven(a + i * (static_cast<double>(b - a) / steps)));
  };
  return MakeColour(ch(ColourRed(c1), ColourRed(c2)), ch(ColourGreen(c1), ColourGreen(c2)),
                    ch(ColourBlue(c1), ColourBlue(c2)));
}

// Lines per world unit, lowered so that at most one falls on each pixel of a
// picture `pixels` wide showing `range` units. Not finite or not positive: 0.
double LimitDensity(double density, double range, int pixels) {
  if (!(density > 0) || !std::isfinite(density) || !(range > 0) || !std::isfinite(range)) return 0;
  if (density * range > pixels) density = pixels / range;
  return density;
}

}  // namespace

tBackgroundModel::tBackgroundModel(const tGlobalSet& s)
    : W(s.DrawResX), H(s.DrawResY), Xmin(s.xmin), Ymax(s.ymax), Grad(s.BgrdGrad), Bg1(s.bgrdCol),
      Bg2(s.bgrdCol2), Grid(s.GridCol), Pin(s.PinCol), Axis(s.AxisCol), Halo(HaloColour(s.AxisCol)) {
  ColFlags.assign(W, 0);
  RowFlagsV.assign(H, 0);
  ColTickLo.assign(W, 1);
  ColTickHi.assign(W, 0);
  RowTickLo.assign(H, 1);
  RowTickHi.assign(H, 0);

  // Gradient: row by row (vertical) or column by column (horizontal).
  if (Grad == 0 && H > 0) {
    GradientLine.resize(H);
    for (int r = 0; r < H; ++r) GradientLine[r] = GradientStep(Bg1, Bg2, r, H);
  } else if (Grad == 1 && W > 0) {
    GradientLine.resize(W);
    for (int c = 0; c < W; ++c) GradientLine[c] = GradientStep(Bg1, Bg2, c, W);
  }

  const double rangeX = s.xmax - s.xmin, rangeY = s.ymax - s.ymin;
  if (W <= 0 || H <= 0 || !(rangeX > 0) || !(rangeY > 0) || !std::isfinite(rangeX) ||
      !std::isfinite(rangeY))
    return;  // no lines on an empty picture or an invalid view
  ScaleX = W / rangeX;
  ScaleY = H / rangeY;
  if (!std::isfinite(ScaleX) || !std::isfinite(ScaleY) || ScaleX <= 0 || ScaleY <= 0) return;

  // Unit factors: densities count per user unit when one is defined.
  double uX = 1, uY = 1;
  if (s.UseUsrDefUnits) {
    if (!s.UnitSignX.empty()) uX = s.UnitValueX;
    if (!s.UnitSignY.empty()) uY = s.UnitValueY;
  }
  Gx = LimitDensity(s.GridDensX / uX, rangeX, W);
  Gy = LimitDensity(s.GridDensY / uY, rangeY, H);
  Px = Gx > 0 ? LimitDensity(s.PinSubDensX, Gx * rangeX, W) : 0;
  Py = Gy > 0 ? LimitDensity(s.PinSubDensY, Gy * rangeY, H) : 0;

  // Every line loop below runs at most about one step per pixel; the bound
  // also ends it when the view is so far out that steps vanish in rounding.
  const int maxX = W + 4, maxY = H + 4;

  // Grid: vertical lines at (trunc(gx*xmin) - 1 + k) / gx, horizontal lines
  // at (trunc(gy*ymax) + 1 - k) / gy, until the line passes the picture.
  if (Gx > 0) {
    const double first = std::trunc(Gx * s.xmin) - 1;
    for (int k = 0; k < maxX; ++k) {
      int c = RoundToInt(XToPixel((first + k) / Gx));
      if (c > W) break;
      if (c >= 0 && c < W) ColFlags[c] |= OnGrid;
    }
  }
  if (Gy > 0) {
    const double first = std::trunc(Gy * s.ymax) + 1;
    for (int k = 0; k < maxY; ++k) {
      int r = RoundToInt(YToPixel((first - k) / Gy));
      if (r > H) break;
      if (r >= 0 && r < H) RowFlagsV[r] |= OnGrid;
    }
  }

  // Axes where the view's bounds differ in sign (so also at a bound of 0),
  // each with a halo one pixel to either side.
  YAxis = Sign(s.xmin) != Sign(s.xmax);
  XAxis = Sign(s.ymin) != Sign(s.ymax);
  AxisC = RoundToInt(XToPixel(0));
  AxisR = RoundToInt(YToPixel(0));
  if (YAxis)
    for (int c = AxisC - 1; c <= AxisC + 1; ++c)
      if (c >= 0 && c < W) ColFlags[c] |= (c == AxisC ? OnAxis : OnHalo);
  if (XAxis)
    for (int r = AxisR - 1; r <= AxisR + 1; ++r)
      if (r >= 0 && r < H) RowFlagsV[r] |= (r == AxisR ? OnAxis : OnHalo);

  // Tick size by picture size, later rules winning.
  Tick = 1;
  if (W >= 601 || H >= 451) Tick = 2;
  if (W >= 901 || H >= 601) Tick = 3;
  if (W >= 1681 || H >= 1201) Tick = 4;

  // Ticks: a line from round(p - len) up to, not including, round(p + len + 1)
  // across the axis; twice as long where a grid line meets the axis.
  auto onGrid = [](double v, double g) { return std::fabs(v * g - RoundHalfEven(v * g)) < 1e-10; };
  if (s.ymin <= 0 && 0 < s.ymax && Gx > 0 && Px > 0) {
    const double d = Gx * Px, r0 = YToPixel(0), first = std::trunc(d * s.xmin) - 1;
    for (int k = 0; k < maxX; ++k) {
      const double x = (first + k) / d;
      int c = RoundToInt(XToPixel(x));
      if (c > W) break;
      if (c < 0 || c >= W) continue;
      const double len = onGrid(x, Gx) ? 2.0 * Tick : Tick;
      int lo = std::max(RoundToInt(r0 - len), 0), hi = std::min(RoundToInt(r0 + len + 1) - 1, H - 1);
      if (lo > hi) continue;
      if (ColTickLo[c] > ColTickHi[c]) {
        ColTickLo[c] = lo;
        ColTickHi[c] = hi;
      } else {
        ColTickLo[c] = std::min(ColTickLo[c], lo);
        ColTickHi[c] = std::max(ColTickHi[c], hi);
      }
    }
  }
  if (s.xmin <= 0 && 0 < s.xmax && Gy > 0 && Py > 0) {
    const double d = Gy * Py, c0 = XToPixel(0), first = std::trunc(d * s.ymax) + 1;
    for (int k = 0; k < maxY; ++k) {
      const double y = (first - k) / d;
      int r = RoundToInt(YToPixel(y));
      if (r > H) break;
      if (r < 0 || r >= H) continue;
      const double len = onGrid(y, Gy) ? 2.0 * Tick : Tick;
      int lo = std::max(RoundToInt(c0 - len), 0), hi = std::min(RoundToInt(c0 + len + 1) - 1, W - 1);
      if (lo > hi) continue;
      if (RowTickLo[r] > RowTickHi[r]) {
        RowTickLo[r] = lo;
        RowTickHi[r] = hi;
      } else {
        RowTickLo[r] = std::min(RowTickLo[r], lo);
        RowTickHi[r] = std::max(RowTickHi[r], hi);
      }
    }
  }
}

int32_t tBackgroundModel::GradientAt(int c, int r) const {
  if (Grad == 0 && !GradientLine.empty()) return GradientLine[r];
  if (Grad == 1 && !GradientLine.empty()) return GradientLine[c];
  return Bg1;
}

int32_t tBackgroundModel::ColourAt(int c, int r) const {
  // Later layers win: ticks over axes over halos over grid over gradient.
  if ((ColTickLo[c] <= r && r <= ColTickHi[c]) || (RowTickLo[r] <= c && c <= RowTickHi[r])) return Pin;
  const uint8_t f = ColFlags[c] | RowFlagsV[r];
  if (f & OnAxis) return Axis;
  if (f & OnHalo) return Halo;
  if (f & OnGrid) return Grid;
  return GradientAt(c, r);
}

void tBackgroundModel::PaintRow(int r, uint8_t* rgb) const {
  for (int c = 0; c < W; ++c) {
    const int32_t col = ColourAt(c, r);
    rgb[3 * c] = static_cast<uint8_t>(ColourRed(col));
    rgb[3 * c + 1] = static_cast<uint8_t>(ColourGreen(col));
    rgb[3 * c + 2] = static_cast<uint8_t>(ColourBlue(col));
  }
}
