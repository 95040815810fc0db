// The order of one drawing (background, curves, axis sign, overlay), the
// painting of the threads' pixel lists, and the text overlay with terms and
// timings.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "graph/UDrawClass.h"
#include "graph/draw_helpers.h"
#include "platform/clock.h"

namespace {

// The curve fields of a list entry replace those of the drawing's settings.
tGlobalSet CurveSettings(const tGlobalSet& base, const tDrawElement& e) {
  tGlobalSet s = base;
  s.CurvCol = e.CurvCol;
  s.CurvCol2 = e.CurvCol2;
  s.CurvGrad = static_cast<int8_t>(std::clamp<int32_t>(e.CurvGrad, -1, 1));
  s.AA_Level_hor = e.AA_Level_hor;
  s.AA_Level_ver = e.AA_Level_ver;
  s.AA_Mode = e.AA_Mode;
  s.CurvWidth = e.CurvWidth;
  s.unsharpnes = static_cast<double>(e.Unsharpnes);
  s.ThreadCount = e.ThreadCount;
  return s;
}

// Writes every pixel of every thread's list, threads in order; a later pixel
// overwrites an earlier one. Pixels outside the picture are dropped.
void PaintPixels(QImage& img, const tAllThreadresults& results) {
  const int w = img.width(), h = img.height();
  for (const tPixArray& list : results)
    for (const tPix& p : list) {
      if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h) continue;
      uint8_t* q = img.scanLine(p.Y) + 3 * p.X;
      q[0] = static_cast<uint8_t>(ColourRed(static_cast<int32_t>(p.Color)));
      q[1] = static_cast<uint8_t>(ColourGreen(static_cast<int32_t>(p.Color)));
      q[2] = static_cast<uint8_t>(ColourBlue(static_cast<int32_t>(p.Color)));
    }
}

// "(a..b)" with the smallest and largest value of one timing over the threads.
template <class F>
std::string Range(const tFuncStats& st, F field) {
  int64_t lo = 0, hi = 0;
  for (size_t i = 0; i < st.Threads.size(); ++i) {
    const int64_t v = field(st.Threads[i]);
    lo = i == 0 ? v : std::min(lo, v);
    hi = i == 0 ? v : std::max(hi, v);
  }
  // built by append: GCC 12 misreports -Wrestrict for a literal plus a temporary
  std::string text = "(";
  text.append(std::to_string(lo)).append("..").append(std::to_string(hi)).append(")ms");
  return text;
}

}  // namespace

std::string OverlayStatsText(const tFuncStats& st) {
  int64_t values = 0;
  for (const tThreadstats& t : st.Threads) values += t.values;
  return " | t_init:" + Range(st, [](const tThreadstats& t) { return t.t_init; }) +
         " | t_render:" + Range(st, [](const tThreadstats& t) { return t.t_render; }) +
         " | t_postfx:" + Range(st, [](const tThreadstats& t) { return t.t_postfx; }) + " | " +
         std::to_string(st.Pixels) + "Pix" +
         " | t_parser:" + Range(st, [](const tThreadstats& t) { return t.t_parser; }) +
         " | Werte: " + std::to_string(values);
}

bool tDrawClass::Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }

void tDrawClass::Draw(QImage& target) {
  if (Settings.DynamicGrid) {
    // Both densities per user unit. The rulers count in the user's unit only
    // when it is shown on them; their labels then still fall on grid lines.
    std::string suffix;
    Settings.GridDensX = NiceGridDensity(true);
    Settings.RulDensX = Settings.GridDensX * RulerUnit(true, suffix) / UserUnit(true);
    Settings.GridDensY = NiceGridDensity(false);
    Settings.RulDensY = Settings.GridDensY * RulerUnit(false, suffix) / UserUnit(false);
  }
  DrawBackground();
  DrawCurves();
  DrawAxisSign();
  if (Settings.statistics || Settings.TermOut != -1) DrawOverlay();
  target = MainBitmap;
}

void tDrawClass::DrawCurves() {
  t_Receive_Results = 0;
  t_convert_Results = 0;
  // The picture is edited in place through its scan lines; there is no
  // separate raster copy to convert back, so t_convert_Results stays 0.
  QImage& img = MainBitmap;
  tAllThreadresults results;
  auto paint = [&] {
    const int64_t start = MilliClock();
    if (!img.isNull()) PaintPixels(img, results);
    t_Receive_Results += static_cast<int32_t>(MilliClock() - start);
  };
  if (ListMode) {
    Stats.clear();
    for (const tDrawElement& e : DrawList) {
      Stats.emplace_back();
      if (!e.active || Cancelled()) continue;
      results.clear();
      ComputeCurve(e.funcString, results, static_cast<double>(e.IntMin), static_cast<double>(e.IntMax),
                   CurveSettings(Settings, e));
      paint();
    }
  } else {
    Stats.assign(1, tFuncStats{});
    if (!DrawList.empty() && !Cancelled()) {
      ComputeCurve(DrawList[0].funcString, results, IntervalMin, IntervalMax, Settings);
      paint();
    }
  }
}

void tDrawClass::DrawOverlay() {
  const int64_t start = MilliClock();
  QImage& img = MainBitmap;
  if (img.isNull()) return;
  const int w = img.width(), h = img.height();
  const double area = static_cast<double>(w) * h;
  const int s = area < 57600 ? 1 : 2;
  const int f = std::clamp(
      s + RoundToInt(std::sqrt(area) / 1194.2 * 8 * Settings.StatsFontScale, -100000, 100000), 1,
      std::max(w, h));
  const int lineHeight = RoundToInt(f * 1.7);
  const int x0 = static_cast<int>(std::trunc(std::clamp(static_cast<double>(Settings.TermKoordX) * w * 0.01, -1e9, 1e9)));
  const int y0 = static_cast<int>(std::trunc(std::clamp(static_cast<double>(Settings.TermKoordY) * h * 0.01, -1e9, 1e9)));
  const QFont font = DrawingFont(PointsToPixels(f));
  const QFontMetrics fm(font);
  const int eight = fm.height();

  const std::vector<tOverlayLine> lines = OverlayLines();
  for (const tOverlayLine& l : lines) {
    const int64_t y = y0 + static_cast<int64_t>(lineHeight) * l.Line;
    if (y > h || y + eight < 0) continue;  // lines below the picture count but are not drawn
    std::string text = l.Text;
    if (l.Line == 5 && Settings.statistics && text.rfind("t_DrawStats: ", 0) == 0)
      text = "t_DrawStats: " + std::to_string(MilliClock() - start) + " ms";
    const int width = fm.horizontalAdvance(QString::fromStdString(text));
    FillRect(img, x0, static_cast<int>(y), x0 + width + 2, static_cast<int>(y) + eight, Settings.bgrdCol);
    DrawBoxedText(img, font, text, x0, static_cast<int>(y), false, l.Colour, nullptr);
  }
}

std::vector<tOverlayLine> tDrawClass::OverlayLines() const {
  std::vector<tOverlayLine> out;
  int line = Settings.statistics ? 7 : 0;
  if (Settings.TermOut != -1 || !ListMode) {
    for (size_t i = 0; i < Stats.size() && i < DrawList.size(); ++i) {
      const tDrawElement& e = DrawList[i];
      if (ListMode && !e.active) continue;
      std::string text = std::to_string(i) + ": ";
      if (!ListMode || Settings.TermOut == 0)
        text += "f(x)=" + e.funcString;
      else if (Settings.TermOut == 1)
        text += e.funcName;
      else
        text += e.funcName.empty() ? "f(x)=" + e.funcString : e.funcName + " => f(x)=" + e.funcString;
      if (Settings.statistics) text += OverlayStatsText(Stats[i]);
      out.push_back({line++, text, ListMode ? e.CurvCol : Settings.CurvCol});
    }
  }
  if (Settings.statistics) {
    const auto ms = [](int64_t v) { return std::to_string(v) + " ms"; };
    const int32_t c = Settings.GridCol;
    const int W = Settings.DrawResX, H = Settings.DrawResY;
    out.push_back({0, "Zeichenfläche: " + std::to_string(W) + " x " + std::to_string(H) + " Pixel", c});
    out.push_back({1, "t_Ksystem: " + ms(t_Ksystem), c});
    out.push_back({2, "t_Receive_Results: " + ms(t_Receive_Results), c});
    out.push_back({3, "t_convert_Results: " + ms(t_convert_Results), c});
    out.push_back({4, "t_frame: " + ms(t_frame), c});
    out.push_back({5, "t_DrawStats: 0 ms", c});  // the drawing fills in its own time
  }
  return out;
}
