// The drawing class: view, coordinate system (background, grid, axes, ticks),
// axis sign with the picture frame, and the rulers. The curves, the overlay
// and the order of the drawing steps live in draw_steps.cpp.
#include "graph/UDrawClass.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graph/background_model.h"
#include "graph/draw_helpers.h"
#include "platform/clock.h"
#include "platform/numtext.h"

namespace {

// Pixels per world unit for `pixels` showing min..max; 0 for an empty or
// invalid range, so nothing downstream divides by it.
double ScaleFor(int pixels, double min, double max) {
  const double range = max - min;
  if (!(range > 0) || !std::isfinite(range)) return 0;
  const double s = pixels / range;
  return std::isfinite(s) ? s : 0;
}

// Density of marks per world unit, lowered to one mark per pixel of a ruler
// `pixels` long; not positive or not finite: 0 (marks off).
double LimitPerPixel(double density, double range, int pixels) {
  if (!(density > 0) || !std::isfinite(density) || !(range > 0) || !std::isfinite(range)) return 0;
  if (density * range > pixels) density = pixels / range;
  return density;
}

const int32_t FrameBlue = MakeColour(0, 0, 255);    // $FF0000
const int32_t FrameAqua = MakeColour(0, 255, 255);  // $FFFF00
const int32_t RulerGreen = MakeColour(0, 128, 0);   // $008000
const int32_t RulerLime = MakeColour(0, 255, 0);    // $00FF00

}  // namespace

std::string StatusTimeText(int64_t milliseconds) {
  return "  Gesamtzeit: " + std::to_string(milliseconds) + " ms";
}

tDrawClass::tDrawClass()
    : MainBitmap(1, 1, QImage::Format_RGB888), RulerHorBitmap(1, 1, QImage::Format_RGB888),
      RulerVerBitmap(1, 1, QImage::Format_RGB888), ScaleIconBitmap(1, 1, QImage::Format_RGB888) {}

void tDrawClass::SetSingleFunction(const std::string& term, const tGlobalSet& settings) {
  tDrawElement e;
  e.funcString = term;
  e.Texts.resize(1);
  DrawList.assign(1, e);
  Settings = settings;
  ScaleX = ScaleFor(Settings.DrawResX, Settings.xmin, Settings.xmax);
  ScaleY = ScaleFor(Settings.DrawResY, Settings.ymin, Settings.ymax);
  IntervalMin = IntervalMax = 0;
  ListMode = false;
  Stats.assign(1, tFuncStats{});
}

void tDrawClass::SetSingleFunctionInterval(const std::string& term, double min, double max,
                                           const tGlobalSet& settings) {
  SetSingleFunction(term, settings);
  IntervalMin = min;
  IntervalMax = max;
}

void tDrawClass::SetFunctionList(const tFunclist& list, const tGlobalSet& settings) {
  SetSingleFunction("", settings);
  DrawList.clear();
  DrawList.reserve(list.size());
  for (const tFuncSet& f : list) {
    tDrawElement e;
    static_cast<tFuncSet&>(e) = f;
    e.Texts.resize(1);
    DrawList.push_back(std::move(e));
  }
  ListMode = true;
  Stats.assign(list.size(), tFuncStats{});
}

double tDrawClass::UserUnit(bool horizontal) const {
  if (!Settings.UseUsrDefUnits || (horizontal ? Settings.UnitSignX : Settings.UnitSignY).empty()) return 1;
  const double u = horizontal ? Settings.UnitValueX : Settings.UnitValueY;
  return u > 0 && std::isfinite(u) ? u : 1;
}

double tDrawClass::NiceGridDensity(bool horizontal) const {
  // Counted in the user's unit, as the grid reads its density: the view and
  // the scale are measured in that unit.
  const double u = UserUnit(horizontal);
  const double a = (horizontal ? Settings.xmin : Settings.ymin) / u;
  const double b = (horizontal ? Settings.xmax : Settings.ymax) / u;
  const double s = (horizontal ? ScaleX : ScaleY) * u;
  const int n = horizontal ? Settings.DrawResX : Settings.DrawResY;
  if (!(b - a > 0) || !std::isfinite(b - a) || !(s > 0) || !std::isfinite(s)) return 0;  // no view: no grid
  // Wanted spacing in pixels, growing with the picture.
  double p;
  if (n >= 650)
    p = 60;
  else if (n <= 240)
    p = 10;
  else
    p = RoundHalfEven((n - 240) * 0.1) + 19;
  const double e = RoundHalfEven(std::log10(b - a));
  const double g = 1 / std::pow(10.0, e);
  const double h = std::trunc((s / p) / g);
  // The densest 1-2-5 step whose lines stay at least p pixels apart.
  for (double step : {50.0, 20.0, 10.0, 5.0, 2.0})
    if (h >= step) return g * step;
  return g;
}

void tDrawClass::DrawBackground() {
  const int64_t start = MilliClock();
  const int w = Settings.DrawResX, h = Settings.DrawResY;
  ScaleX = ScaleFor(w, Settings.xmin, Settings.xmax);
  ScaleY = ScaleFor(h, Settings.ymin, Settings.ymax);
  if (MainBitmap.width() != w || MainBitmap.height() != h || MainBitmap.format() != QImage::Format_RGB888)
    MainBitmap = QImage(w, h, QImage::Format_RGB888);
  if (!MainBitmap.isNull()) {
    // The background model knows the colour of every pixel; painting it row
    // by row gives exactly what the curve threads blend over.
    const tBackgroundModel model(Settings);
    for (int r = 0; r < h; ++r) model.PaintRow(r, MainBitmap.scanLine(r));
  }
  t_Ksystem = static_cast<int32_t>(MilliClock() - start);
}

void tDrawClass::DrawAxisSign() {
  const int64_t start = MilliClock();
  QImage& img = MainBitmap;
  const int w = img.width(), h = img.height();
  if (img.isNull()) {
    t_frame = 0;
    return;
  }
  if (Settings.AxisSign) {
    const double area = static_cast<double>(w) * h;
    const int s = area < 57600 ? 1 : 2;
    // Font size and unit of the sign; a nonsensical scale still gives a sign
    // no larger than the picture.
    const int m = std::clamp(
        s + RoundToInt(std::sqrt(area) / 1194.2 * 8 * Settings.AxisFontScale, -100000, 100000), 1,
        std::max(w, h));
    const double u = m / 3.0;
    const int x0 = RoundToInt(4 * u + 2), y0 = RoundToInt(h - 4 * u - 2);
    auto R = [](double v) { return RoundToInt(v); };
    const int32_t col = Settings.AxisCrossCol;
    if (w >= 501 && h >= 401) {
      const int32_t halo = HaloColour(col);
      DrawPolyline(img, {{x0 - 1, R(y0 - 12 * u + 2)}, {x0 - 1, y0 + 1}, {R(x0 + 12 * u - 2), y0 + 1}}, halo);
      DrawPolyline(img, {{x0 + 1, R(y0 - 12 * u + 2)}, {x0 + 1, y0 - 1}, {R(x0 + 12 * u - 2), y0 - 1}}, halo);
    }
    DrawPolyline(img, {{x0, R(y0 - 12 * u)}, {x0, y0}, {R(x0 + 12 * u), y0}}, col);
    DrawPolyline(img, {{R(x0 - 2 * u), R(y0 - 9 * u)}, {x0, R(y0 - 12 * u)}, {R(x0 + 2 * u), R(y0 - 9 * u)}},
                 col);
    DrawPolyline(img, {{R(x0 + 9 * u), R(y0 - 2 * u)}, {R(x0 + 12 * u), y0}, {R(x0 + 9 * u), R(y0 + 2 * u)}},
                 col);

    std::string xLabel = "x", yLabel = "y";
    if (Settings.UseUsrDefUnits) {
      if (!Settings.UnitNameX.empty()) xLabel = Settings.UnitNameX;
      if (!Settings.UnitNameY.empty()) yLabel = Settings.UnitNameY;
      if (!Settings.UnitSignX.empty()) xLabel += " [" + Settings.UnitSignX + "]";
      if (!Settings.UnitSignY.empty()) yLabel += " [" + Settings.UnitSignY + "]";
    }
    const int32_t box = Settings.BgrdGrad == 0 ? Settings.bgrdCol2 : Settings.bgrdCol;
    const QFont font = DrawingFont(PointsToPixels(m));
    DrawBoxedText(img, font, xLabel, R(x0 + 12 * u), R(y0 - 7 * u), false, col, &box);
    DrawBoxedText(img, font, yLabel, x0, R(y0 - 12 * u), true, col, &box);
  }
  DrawFrame(img, FrameBlue, FrameAqua);
  t_frame = static_cast<int32_t>(MilliClock() - start);
}

double tDrawClass::RulerUnit(bool horizontal, std::string& suffix) const {
  const tGlobalSet& s = Settings;
  suffix.clear();
  const std::string& sign = horizontal ? s.UnitSignX : s.UnitSignY;
  if (!(s.UseUsrDefUnits && s.DrwUSingRul && !sign.empty())) return 1;
  const double f = horizontal ? s.UnitValueX : s.UnitValueY;
  if (!(f > 0) || !std::isfinite(f)) return 1;  // a unit of no size cannot divide the axis
  suffix = "\xC2\xB7" + sign;                    // middle dot
  return f;
}

std::string RulerLabelText(double v, double unit, double range, const std::string& suffix) {
  const double q = std::pow(10.0, 3 - RoundHalfEven(std::log10(range)));
  double shown = RoundHalfEven(q * v / unit) / q;
  if (shown == 0) shown = 0.0;  // never "-0"
  return FloatToText(shown) + suffix;
}

tRulerLayout tDrawClass::RulerLayout(bool horizontal, int thickness, int length) const {
  tRulerLayout out;
  const tGlobalSet& s = Settings;
  const double min = horizontal ? s.xmin : s.ymin, max = horizontal ? s.xmax : s.ymax;
  const double range = max - min;
  std::string suffix;
  const double f = RulerUnit(horizontal, suffix);
  const double Rd = LimitPerPixel((horizontal ? s.RulDensX : s.RulDensY) / f, range, length);
  if (!(Rd > 0) || thickness <= 0 || length <= 0) return out;
  const int half = RoundToInt(thickness * 0.5);
  // Labels at (trunc(Rd*min) - 1 + k) / Rd until they pass the end of the
  // ruler; at most one per pixel, so the walk is bounded by the length.
  const double first = std::trunc(Rd * min) - 1;
  for (int k = 0; k < length + 4; ++k) {
    const double v = (first + k) / Rd;
    const int p = RoundToInt(horizontal ? XToPixel(v) : YToPixel(v));
    if (horizontal ? p > length : p < 0) break;
    out.Labels.push_back({p, RulerLabelText(v, f, range, suffix)});
  }
  if (out.Labels.empty()) return out;

  QFont font = DrawingFont(std::max(1, RoundToInt(half * 1.5)));
  size_t widest = 0;
  {
    const QFontMetrics fm(font);
    int best = -1;
    for (size_t i = 0; i < out.Labels.size(); ++i) {
      const int wd = fm.horizontalAdvance(QString::fromStdString(out.Labels[i].Text));
      if (wd > best) best = wd, widest = i;
    }
  }
  const QString probe = QString::fromStdString(out.Labels[widest].Text + "8");
  const int spacing = RoundToInt((horizontal ? ScaleX : ScaleY) / Rd);
  // Shrink until "8" fits half the ruler and the widest label with room for
  // one more digit fits between two labels; stop below 6 pixels and never go
  // below one pixel.
  int eight = QFontMetrics(font).height();
  while ((eight > half || QFontMetrics(font).horizontalAdvance(probe) > spacing) && font.pixelSize() > 1) {
    font.setPixelSize(font.pixelSize() - 1);
    eight = QFontMetrics(font).height();
    if (eight < 6) break;
  }
  out.FontPixels = font.pixelSize();
  // Unreadable labels are left out, except on small rulers (previews).
  out.Visible = !(eight < 6 && static_cast<int64_t>(thickness) * length >= 57601);
  return out;
}

// One ruler. The horizontal one lies below the graph and follows its x
// mapping; the vertical one lies left of it and follows its y mapping.
void tDrawClass::DrawRuler(QImage& bmp, bool horizontal) const {
  const tGlobalSet& s = Settings;
  const int T = horizontal ? bmp.height() : bmp.width();
  const int L = horizontal ? bmp.width() : bmp.height();
  if (bmp.isNull() || T <= 0 || L <= 0) return;
  const double min = horizontal ? s.xmin : s.ymin, max = horizontal ? s.xmax : s.ymax;
  const double range = max - min;
  auto pos = [&](double v) { return horizontal ? XToPixel(v) : YToPixel(v); };

  // Background.
  if (s.RulerMode == 1) {
    FillRect(bmp, 0, 0, bmp.width() - 1, bmp.height() - 1, s.RulBgrdCol);
  } else if (bmp.width() > UINT16_MAX || bmp.height() > UINT16_MAX) {
    // larger than any picture the model describes: plain background
    FillRect(bmp, 0, 0, bmp.width() - 1, bmp.height() - 1, s.BgrdGrad == 0 && horizontal ? s.bgrdCol2 : s.bgrdCol);
  } else {
    tGlobalSet g = s;
    g.DrawResX = static_cast<uint16_t>(bmp.width());
    g.DrawResY = static_cast<uint16_t>(bmp.height());
    g.GridDensX = g.GridDensY = 0;
    // The horizontal ruler continues a vertical gradient with its bottom
    // colour; the vertical ruler continues a horizontal one with its left.
    if (s.BgrdGrad == 0 && horizontal) {
      g.BgrdGrad = -1;
      g.bgrdCol = s.bgrdCol2;
    } else if (s.BgrdGrad == 1 && !horizontal) {
      g.BgrdGrad = -1;
    }
    const tBackgroundModel model(g);
    for (int r = 0; r < bmp.height(); ++r) {
      uint8_t* line = bmp.scanLine(r);
      for (int c = 0; c < bmp.width(); ++c) {
        const int32_t col = model.GradientAt(c, r);
        line[3 * c] = static_cast<uint8_t>(ColourRed(col));
        line[3 * c + 1] = static_cast<uint8_t>(ColourGreen(col));
        line[3 * c + 2] = static_cast<uint8_t>(ColourBlue(col));
      }
    }
  }
  const int32_t ink = s.RulerMode == 1 ? s.RulTextCol : s.PinCol;

  std::string suffix;
  const double f = RulerUnit(horizontal, suffix);
  const double G = LimitPerPixel((horizontal ? s.GridDensX : s.GridDensY) / f, range, L);
  const double P = G > 0 ? LimitPerPixel(horizontal ? s.PinSubDensX : s.PinSubDensY, G * range, L) : 0;
  const int loopLimit = L + 4;  // at most one mark per pixel, plus the one just outside

  // Ticks, twice as long where a grid line falls.
  if (G > 0 && P > 0) {
    const double d = G * P;
    const double first = horizontal ? std::trunc(d * s.xmin) - 1 : std::trunc(d * s.ymax) + 1;
    for (int k = 0; k < loopLimit; ++k) {
      const double v = horizontal ? (first + k) / d : (first - k) / d;
      const int p = RoundToInt(pos(v));
      if (p > L) break;
      if (p < 0) continue;
      const bool onGrid = std::fabs(v * G - RoundHalfEven(v * G)) < 1e-10;
      const double a = horizontal ? (onGrid ? 0.15 : 0.22) : (onGrid ? 0.6 : 0.64);
      const double b = horizontal ? (onGrid ? 0.4 : 0.36) : (onGrid ? 0.85 : 0.78);
      const int from = RoundToInt(a * T), to = RoundToInt(b * T) - 1;
      if (horizontal)
        FillRect(bmp, p, from, p, to, ink);
      else
        FillRect(bmp, from, p, to, p, ink);
    }
  }

  // Labels.
  const tRulerLayout layout = RulerLayout(horizontal, T, L);
  if (layout.Visible && !layout.Labels.empty()) {
    const QFont font = DrawingFont(layout.FontPixels);
    QPainter painter(&bmp);
    painter.setFont(font);
    painter.setPen(ToQColor(ink));
    const QFontMetrics fm(font);
    for (const tRulerLabel& l : layout.Labels) {
      const QString text = QString::fromStdString(l.Text);
      const int wd = fm.horizontalAdvance(text);
      if (horizontal) {
        painter.drawText(l.At - wd / 2, RoundToInt(0.4 * T) + fm.ascent(), text);
      } else {
        // reading upward, starting half a label below its position
        painter.save();
        painter.translate(RoundToInt(0.1 * T), l.At + wd / 2);
        painter.rotate(-90);
        painter.drawText(0, fm.ascent(), text);
        painter.restore();
      }
    }
  }
  DrawFrame(bmp, RulerGreen, RulerLime);
}

void tDrawClass::DrawRulers(QImage& hor, QImage& ver, QImage& icon) {
  if (Settings.RulerMode == -1) return;
  auto resize = [](QImage& bmp, int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (bmp.width() != w || bmp.height() != h || bmp.format() != QImage::Format_RGB888)
      bmp = QImage(w, h, QImage::Format_RGB888);
  };
  resize(RulerHorBitmap, hor.width(), hor.height());
  resize(RulerVerBitmap, ver.width(), ver.height());
  resize(ScaleIconBitmap, hor.height(), hor.height());
  DrawRuler(RulerHorBitmap, true);
  DrawRuler(RulerVerBitmap, false);
  if (!ScaleIconBitmap.isNull()) {
    int32_t fill = Settings.RulBgrdCol;
    if (Settings.RulerMode == 0) fill = Settings.BgrdGrad == 0 ? Settings.bgrdCol2 : Settings.bgrdCol;
    FillRect(ScaleIconBitmap, 0, 0, ScaleIconBitmap.width() - 1, ScaleIconBitmap.height() - 1, fill);
    DrawFrame(ScaleIconBitmap, RulerGreen, RulerLime);
  }
  CopyInto(hor, RulerHorBitmap);
  CopyInto(ver, RulerVerBitmap);
  CopyInto(icon, ScaleIconBitmap);
}
