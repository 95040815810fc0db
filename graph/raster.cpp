/*
 * Rasterizes one slice of one curve and colours its pixels. SetupSlice clamps a copy of the
 * settings, derives the world-to-pixel scales, this slice's share of the interval and its column
 * window, and sizes the tiled pixel index. A rasterizer then uses BeginRaster and tWalk, which
 * yields term values, a running integral or cloud points in blocks, and records hits through
 * PixelAt. Finish colours the pixels by coverage. t_init, t_postfx and t_render hold whole
 * milliseconds measured on the steady clock.
 */
#include "graph/raster.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "graph/background_model.h"
#include "graph/raster_walk.h"
#include "settings/aa_levels.h"

// Microseconds on the monotonic clock; only differences between two readings mean anything.
int64_t MicroClock() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t MillisSince(int64_t startMicros) {
  // Elapsed microseconds become milliseconds rounded half to even: 1500 µs gives 2, and 2500 µs
  // also gives 2.
  return static_cast<int32_t>(RoundHalfEven((MicroClock() - startMicros) / 1000.0));
}

namespace {

// Rounds first, then clamps, so 255.6 gives 255 and -0.4 gives 0.
int ClampChannel(double v) { return static_cast<int>(std::clamp(RoundHalfEven(v), 0.0, 255.0)); }

}  // namespace

// --- pixel index -------------------------------------------------------------

void tPixelIndex::Reset(int cols, int rows) {
  Cols = std::max(cols, 0);
  RowCount = std::max(rows, 0);
  // Ceiling division by the 64-pixel tile side: 130 columns need (130 + 63) >> 6 = 3 tiles.
  TilesX = (Cols + TileSide - 1) >> TileBits;
  const int tilesY = (RowCount + TileSide - 1) >> TileBits;
  // Clearing before resizing makes every tile null, so the whole index reads as untouched again.
  Tiles.clear();
  Tiles.resize(static_cast<size_t>(TilesX) * tilesY);
}

void tPixelIndex::Set(int c, int r, int32_t v) {
  // No bounds check: c and r must lie within Columns() and Rows().
  auto& tile = Tiles[(r >> TileBits) * TilesX + (c >> TileBits)];
  // Tiles are allocated on first write and filled with Untouched, so neighbouring cells still read
  // as untouched.
  if (!tile) {
    tile.reset(new int32_t[TileSide * TileSide]);
    std::fill_n(tile.get(), TileSide * TileSide, Untouched);
  }
  tile[((r & TileMask) << TileBits) | (c & TileMask)] = v;
}

// --- settings and slice ------------------------------------------------------

void ClampCurveSettings(tGlobalSet& s) {
  // Clamping as int before narrowing turns 0 into 1 and any larger count into MaxThreadCount.
  s.ThreadCount = static_cast<uint8_t>(std::clamp<int>(s.ThreadCount, 1, MaxThreadCount));
  uint8_t h = std::max<uint8_t>(s.AA_Level_hor, 1), v = std::max<uint8_t>(s.AA_Level_ver, 1);
  ScaleAaLevelsToMode(s.AA_Mode, h, v);
  s.AA_Level_hor = h;
  s.AA_Level_ver = v;
  // The negated test also catches NaN, which becomes 0.
  if (!(s.CurvWidth > 0)) s.CurvWidth = 0;
  s.CurvWidth = std::min(s.CurvWidth, MaxCurveWidth);
  // -1 makes Rasterize draw nothing in every mode.
  if (std::isnan(s.unsharpnes)) s.unsharpnes = -1;
  if (s.unsharpnes > 0) s.unsharpnes = std::max(s.unsharpnes, MinUnsharpnes);
}

void tCurveRaster::SetupSlice(uint8_t index, double min, double max, const tGlobalSet& s) {
  // Everything is reset first, so each early return below leaves an inactive, empty slice.
  Active = false;
  Pixels.clear();
  Coverage.clear();
  Masks32.clear();
  Masks64.clear();
  PixelIndex.Reset(0, 0);
  Points.reset();
  IntegralStart = 0;
  SliceFirstColumn = 0;
  SliceColumns = 0;
  Kernel = nullptr;
  ThreadIndex = index;
  // Only the copy is clamped; the caller's record stays as given.
  Settings = s;
  ClampCurveSettings(Settings);
  const tGlobalSet& g = Settings;
  const double rangeX = g.xmax - g.xmin, rangeY = g.ymax - g.ymin;
  // Negated comparisons also reject NaN ranges.
  if (!(rangeX > 0) || !(rangeY > 0) || !std::isfinite(rangeX) || !std::isfinite(rangeY) ||
      g.DrawResX == 0 || g.DrawResY == 0)
    return;
  ScaleX = g.DrawResX / rangeX;
  ScaleY = g.DrawResY / rangeY;
  if (!(ScaleX > 0) || !(ScaleY > 0) || !std::isfinite(ScaleX) || !std::isfinite(ScaleY)) return;

  // Bounds that are equal, reversed or not numbers mean: no interval given.
  const bool whole = !(max > min);
  // A given interval must overlap the view; touching it only at an edge counts as outside.
  if (!whole && !(min < g.xmax && max > g.xmin)) return;  // wholly outside the view
  IntervalMin = whole ? g.xmin : std::max(min, g.xmin);
  IntervalMax = whole ? g.xmax : std::min(max, g.xmax);

  const int n = g.ThreadCount;
  if (index >= n) return;
  const double width = IntervalMax - IntervalMin;
  // Equal shares of the interval: for 0..10 with n = 4, slice 1 covers 2.5..5.
  SliceStartX = IntervalMin + index * width / n;
  SliceEndX = SliceStartX + width / n;

  // Columns in 64-bit integers from clamped doubles, then clamped to the picture.
  int64_t first = RoundToInt(XToPixel(SliceStartX));
  // Pixel width of the interval divided by n, truncated, plus one column of overlap: 1000 px over
  // 3 slices gives 333 + 1 = 334 columns.
  const double colsD = std::trunc((XToPixel(IntervalMax) - XToPixel(IntervalMin)) / n) + 1;
  int64_t cols = static_cast<int64_t>(std::clamp(colsD, 0.0, 1e9));
  // Half the stroke width plus one, so a width of 5 gives 3 extra columns for the caps.
  const int64_t cap = static_cast<int64_t>(std::trunc(g.CurvWidth * 0.5)) + 1;
  // The last slice grows right by the cap for modes 3 and 4, then stops at the picture's right
  // edge.
  if (index == n - 1) {
    if (g.AA_Mode >= 3) cols += cap;
    if (first + cols > g.DrawResX) cols = g.DrawResX - first;
  }
  // The first slice grows left by the cap for the round methods; a negative start is cut at column
  // 0 and its width shrunk by the same amount.
  if (index == 0) {
    if (g.AA_Mode == 3 || g.AA_Mode == 4) {
      cols += cap;
      first -= cap;
    }
    if (first < 0) {
      cols += first;
      first = 0;
    }
  }
  // Columns stay within the picture and within what a 16-bit tPix position holds.
  const int64_t lastColumn = std::min<int64_t>(g.DrawResX, MaxPixelPosition + 1);
  first = std::clamp<int64_t>(first, 0, lastColumn);
  cols = std::clamp<int64_t>(cols, 0, lastColumn - first);
  SliceFirstColumn = static_cast<int32_t>(first);
  SliceColumns = static_cast<uint16_t>(cols);
  ResetPixelIndex();
  Active = true;
}

void tCurveRaster::ResetPixelIndex() {
  const int64_t t0 = MicroClock();
  // Rows are capped by RowHi, so tall pictures index only their top 32768 rows.
  PixelIndex.Reset(SliceColumns, RowHi());
  t_init = MillisSince(t0);
}

// --- sampling ----------------------------------------------------------------

int64_t tCurveRaster::tWalk::StepsTo(double from, double to, double w) {
  // Rounds the step count up; a NaN or non-positive count gives 0, and huge counts are capped to
  // stay within int64.
  const double steps = std::ceil((to - from) / w);
  if (!(steps > 0)) return 0;
  return static_cast<int64_t>(std::min(steps, 4e15));
}

tCurveRaster::tWalk::tWalk(tCurveRaster& r, uint8_t jobKind, double x0, double w, int64_t kFirst,
                           int64_t kLast, double yLimit)
    : R(r), Kind(jobKind), X0(x0), W(w), YLimit(yLimit), K(kFirst), KLast(kLast) {
  // Point walks read the cloud directly and need no buffers.
  if (Kind == jkPoints) return;
  Xs.resize(Block);
  Ys.resize(Block);
  Codes.resize(Block);
  if (Kind == jkIntegral) {
    // Value at the first sample: IntegralStart less the steps back to x0.
    long double back = 0;
    // Stop is checked once per block of evaluations.
    for (int64_t k = kFirst + 1; k <= 0 && !R.StopRequested();) {
      size_t n = 0;
      for (; n < Block && k <= 0; ++n, ++k) Xs[n] = X0 + (static_cast<double>(k) - 0.5) * W;
      R.Kernel->EvaluateBlock(Xs.data(), Ys.data(), n, Codes.data());
      for (size_t i = 0; i < n; ++i)
        if (Codes[i] == 0 && std::isfinite(Ys[i])) back += static_cast<long double>(Ys[i]) * W;
    }
    // Accumulating in long double limits rounding over many steps.
    Running = static_cast<double>(R.IntegralStart - back);
  }
}

void tCurveRaster::tWalk::Fill() {
  // Buffers at most Block samples and never past KLast.
  BufLen = static_cast<size_t>(std::min<int64_t>(Block, KLast - K + 1));
  BufPos = 0;
  // Integral: f at the midpoint of the step that ends at x_k.
  const double shift = Kind == jkIntegral ? -0.5 : 0.0;
  for (size_t i = 0; i < BufLen; ++i) Xs[i] = X0 + (static_cast<double>(K + int64_t(i)) + shift) * W;
  R.Kernel->EvaluateBlock(Xs.data(), Ys.data(), BufLen, Codes.data());
}

bool tCurveRaster::tWalk::Next(tSample& s) {
  if (Kind == jkPoints) {
    if (!R.Points || PointIndex >= R.Points->size()) return false;
    // Stop is checked once every Block points.
    if (PointIndex % Block == 0 && R.StopRequested()) return false;
    s = R.PointSample(PointIndex++, YLimit);
    return true;
  }
  if (K > KLast) return false;
  // Stop is checked only when the buffer runs dry, so a buffered block is always finished.
  if (BufPos >= BufLen) {
    if (R.StopRequested()) return false;
    Fill();
  }
  const size_t i = BufPos++;
  const int64_t k = K++;
  s.WorldX = X0 + static_cast<double>(k) * W;
  s.X = R.XToPixel(s.WorldX);
  double v;
  if (Kind == jkIntegral) {
    s.Defined = true;
    // The first integral sample is the start value itself; its step is not added.
    if (!FirstTaken) {
      FirstTaken = true;
    } else if (Codes[i] == 0 && std::isfinite(Ys[i])) {
      Running += Ys[i] * W;
    } else {
      s.Defined = false;
    }
    v = Running;
  } else {
    v = Ys[i];
    s.Defined = Codes[i] == 0;
  }
  const double y = R.YToPixel(v);
  if (std::isnan(y)) s.Defined = false;
  // Far-off values are pulled to within YLimit rows of the picture.
  s.Y = std::clamp(y, -YLimit, R.Settings.DrawResY + YLimit);
  return true;
}

tCurveRaster::tSample tCurveRaster::PointSample(size_t i, double yLimit) const {
  const tVec2D& p = (*Points)[i];
  tSample s;
  s.WorldX = p.X;
  s.X = XToPixel(p.X);
  const double y = YToPixel(p.Y);
  s.Defined = std::isfinite(s.X) && std::isfinite(y);
  // Undefined points get position 0, 0.
  s.Y = s.Defined ? std::clamp(y, -yLimit, Settings.DrawResY + yLimit) : 0.0;
  if (!s.Defined) s.X = 0;
  return s;
}

tCurveRaster::tSample tCurveRaster::TermSample(double x, double yLimit) {
  tSample s;
  s.WorldX = x;
  s.X = XToPixel(x);
  const double v = Kernel->EvaluateAt(x);
  // Definedness comes from the kernel's error state after this evaluation.
  s.Defined = Kernel->GetError() == 0;
  const double y = YToPixel(v);
  if (std::isnan(y)) s.Defined = false;
  s.Y = std::clamp(y, -yLimit, Settings.DrawResY + yLimit);
  return s;
}

bool tCurveRaster::BeginRaster(uint8_t jobKind, double w, bool buffered) {
  Buffered = buffered;
  const int levelH = Settings.AA_Level_hor, levelV = Settings.AA_Level_ver;
  SubX.resize(levelH);
  SubY.resize(levelV);
  // Offsets centred on the pixel: with 4 levels they are -0.375, -0.125, 0.125 and 0.375.
  for (int j = 0; j < levelH; ++j) SubX[j] = static_cast<double>(j) / levelH + (0.5 / levelH - 0.5);
  for (int k = 0; k < levelV; ++k) SubY[k] = static_cast<double>(k) / levelV + (0.5 / levelV - 0.5);
  // False when there is nothing to evaluate or the step is not positive (NaN included); the
  // offsets are set either way.
  return CanEvaluate(jobKind) && (jobKind == jkPoints || w > 0);
}

bool tCurveRaster::CanEvaluate(uint8_t jobKind) const {
  if (jobKind == jkPoints) return Points && !Points->empty();
  return Kernel && Kernel->PlotTerm && Kernel->GetError() == 0;
}

// --- pixel store and dispatch -------------------------------------------------

int32_t tCurveRaster::PixelAt(int c, int r, bool& isNew) {
  // The index is relative to the slice's first column; c must lie in [ColLo, ColHi).
  const int rc = c - SliceFirstColumn;
  int32_t idx = PixelIndex.Get(rc, r);
  isNew = idx == tPixelIndex::Untouched;
  if (isNew) {
    idx = static_cast<int32_t>(Pixels.size());
    Pixels.push_back(tPix{static_cast<int16_t>(c), static_cast<int16_t>(r), 0});
    Coverage.push_back(0);
    // Masks are parallel to Pixels and share its indices. They are kept only for buffered methods,
    // in the 32-bit vector when FullCoverage fits, otherwise in the 64-bit one.
    if (Buffered) {
      if (FullCoverage() <= 32)
        Masks32.push_back(0);
      else
        Masks64.push_back(0);
    }
    PixelIndex.Set(rc, r, idx);
  }
  return idx;
}

void tCurveRaster::Rasterize() {
  if (!Active) return;
  const double u = Settings.unsharpnes;
  // The integration step is derived from unsharpnes, so a value that is not positive would give a
  // zero or negative step.
  if (JobKind == jkIntegral && !(u > 0)) return;  // the integration step would be 0
  switch (Settings.AA_Mode) {
    case 1:
      // Mode 1 alone accepts 0.
      if (u >= 0) RasterTetragon(JobKind);
      break;
    case 2:
      if (u > 0) RasterHexagon(JobKind);
      break;
    case 3:
      if (u > 0) RasterCircle(JobKind);
      break;
    case 4:
      if (u > 0) RasterRoundRect(JobKind);
      break;
    default:
      break;
  }
}

// t_render is the whole elapsed time less the colouring time kept in t_postfx.
void tCurveRaster::Finish(uint8_t, int64_t startMicros) {
  Pixels.shrink_to_fit();
  if (!Pixels.empty()) ColorizePixels();
  t_render = MillisSince(startMicros) - t_postfx;
}

// --- colouring ---------------------------------------------------------------

void tCurveRaster::ColorizePixels() {
  const int64_t t0 = MicroClock();
  const tGlobalSet& g = Settings;
  const tBackgroundModel background(g);
  const int full = FullCoverage();

  // Curve gradient: per row (vertical) or per column from the interval's start.
  const int k1[3] = {ColourRed(g.CurvCol), ColourGreen(g.CurvCol), ColourBlue(g.CurvCol)};
  const int k2[3] = {ColourRed(g.CurvCol2), ColourGreen(g.CurvCol2), ColourBlue(g.CurvCol2)};
  double step[3] = {0, 0, 0};
  double origin = 0;
  int grad = -1;
  // Vertical gradient: CurvCol at row 0 runs to CurvCol2 at row DrawResY.
  if (g.CurvGrad == 0 && g.DrawResY > 0) {
    grad = 0;
    for (int i = 0; i < 3; ++i) step[i] = static_cast<double>(k2[i] - k1[i]) / g.DrawResY;
  } else if (g.CurvGrad == 1) {
    // The interval's width converted to pixels.
    const double widthPx = (IntervalMax - IntervalMin) / (g.xmax - g.xmin) * g.DrawResX;
    if (widthPx > 0 && std::isfinite(widthPx)) {
      grad = 1;
      for (int i = 0; i < 3; ++i) step[i] = (k2[i] - k1[i]) / widthPx;
      // The horizontal gradient starts at the interval's first column.
      origin = RoundToInt(XToPixel(IntervalMin));
    }
  }

  for (size_t i = 0; i < Pixels.size(); ++i) {
    tPix& p = Pixels[i];
    const int32_t b = background.ColourAt(p.X, p.Y);
    const int bc[3] = {ColourRed(b), ColourGreen(b), ColourBlue(b)};
    // t is the distance along the gradient; without a gradient the plain CurvCol is used.
    const double t = grad == 0 ? p.Y : (grad == 1 ? p.X - origin : 0.0);
    // Alpha is coverage over full coverage: 6 of 16 subsamples gives 0.375.
    const double a = static_cast<double>(Coverage[i]) / full;
    int out[3];
    for (int ch = 0; ch < 3; ++ch) {
      // Gradient colour per channel, rounded and clamped: from 0 to 255 over 510 rows gives 50 at
      // row 100.
      const double k = grad < 0 ? k1[ch] : std::clamp(RoundHalfEven(k1[ch] + t * step[ch]), 0.0, 255.0);
      // Linear blend of the curve colour over the background by alpha.
      out[ch] = ClampChannel(k * a + bc[ch] * (1 - a));
    }
    p.Color = static_cast<uint32_t>(MakeColour(out[0], out[1], out[2]));
  }
  t_postfx = MillisSince(t0);
}
