// Coordinate system of the drawing class: view setters, dynamic grid density,
// background with grid, axes and ticks, axis sign with frame, rulers.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <string>

#include "graph/UDrawClass.h"
#include "graph/draw_helpers.h"
#include "tests/graph/view_testing.h"

namespace {

constexpr int32_t Bg = 0x00F0E0D0, Bg2 = 0x00102030, GridC = 0x00808000, PinC = 0x000000C0,
                  AxisC = 0x00400040, CrossC = 0x00006000, RulBg = 0x00C0FFFF, RulText = 0x00202080;

tGlobalSet View(int w, int h, double xmin, double xmax, double ymin, double ymax) {
  tGlobalSet s = SizedView(w, h, xmin, xmax, ymin, ymax);
  s.bgrdCol = Bg;
  s.bgrdCol2 = Bg2;
  s.GridCol = GridC;
  s.PinCol = PinC;
  s.AxisCol = AxisC;
  s.AxisCrossCol = CrossC;
  s.RulBgrdCol = RulBg;
  s.RulTextCol = RulText;
  s.BgrdGrad = -1;
  s.GridDensX = s.GridDensY = 1;
  s.PinSubDensX = s.PinSubDensY = 0;
  s.RulDensX = s.RulDensY = 1;
  s.UseUsrDefUnits = false;
  s.DrwUSingRul = false;
  s.DynamicGrid = false;
  s.AxisSign = false;
  s.RulerMode = 1;
  s.AxisFontScale = 1;
  return s;
}

int32_t At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return MakeColour(qRed(p), qGreen(p), qBlue(p));
}

std::string Hex(int32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "$%06X", c);
  return b;
}

#define EXPECT_COLOUR(img, x, y, c) \
  EXPECT_EQ(Hex(At(img, x, y)), Hex(c)) << "pixel (" << (x) << ", " << (y) << ")"

QImage Background(const tGlobalSet& s) {
  tDrawClass d;
  d.SetSingleFunction("x", s);
  d.DrawBackground();
  return d.MainBitmap;
}

// Saves a picture beside the test binary for a look by eye.
void Keep(const QImage& img, const char* name) { img.save(QString("drawing_") + name + ".png"); }

TEST(DrawClassSetters, SingleListAndIntervalModes) {
  tGlobalSet s = View(200, 100, -2, 2, -1, 4);
  tDrawClass d;
  d.SetSingleFunctionInterval("x^2", -1, 1, s);
  EXPECT_DOUBLE_EQ(d.ScaleX, 50);
  EXPECT_DOUBLE_EQ(d.ScaleY, 20);
  EXPECT_EQ(d.IntervalMin, -1);
  EXPECT_EQ(d.IntervalMax, 1);
  ASSERT_EQ(d.DrawList.size(), 1u);
  EXPECT_EQ(d.DrawList[0].funcString, "x^2");
  EXPECT_FALSE(d.ListMode);
  EXPECT_EQ(d.Stats.size(), 1u);

  d.SetSingleFunction("sin(x)", s);
  EXPECT_EQ(d.IntervalMin, 0);
  EXPECT_EQ(d.IntervalMax, 0);

  tFunclist list(3);
  list[0].funcString = "x";
  list[1].funcString = "x^3";
  list[1].active = false;
  list[2].funcString = "drwint(x;1)";
  d.SetFunctionList(list, s);
  EXPECT_TRUE(d.ListMode);
  ASSERT_EQ(d.DrawList.size(), 3u);
  EXPECT_EQ(d.DrawList[1].funcString, "x^3");
  EXPECT_FALSE(d.DrawList[1].active);
  EXPECT_EQ(d.DrawList[2].Texts.size(), 1u);
  EXPECT_EQ(d.Stats.size(), 3u);
  EXPECT_EQ(d.IntervalMin, 0);
}

TEST(DrawClassSetters, EmptyViewGivesZeroScaleNotInfinity) {
  tDrawClass d;
  d.SetSingleFunction("x", View(100, 100, 3, 3, 1, -1));
  EXPECT_EQ(d.ScaleX, 0);
  EXPECT_EQ(d.ScaleY, 0);
  EXPECT_EQ(d.NiceGridDensity(true), 0);
}

struct tNiceCase {
  int pixels;
  double min, max;
  double want;
};

TEST(NiceGridDensity, OneTwoFiveStepsAtLeastTheWantedSpacingApart) {
  // Worked out by hand: p = 60 (n >= 650), 10 (n <= 240), else
  // round((n - 240) / 10) + 19; g = 10^-round(log10(range)); h = trunc(s / p / g).
  const tNiceCase cases[] = {
      {1000, 0, 7, 2},          // p 60, g 0.1, h 23 -> 20 g
      {200, -5, 5, 2},          // p 10, s 20, g 0.1, h 20 -> 20 g
      {400, 0, 1, 10},          // p 35, s 400, g 1, h 11 -> 10 g
      {650, -100, 100, 0.05},   // p 60, s 3.25, g 0.01, h 5 -> 5 g
      {500, 0, 3, 2},           // p 45, s 166.7, g 1, h 3 -> 2 g
      {100, 0, 0.02, 500},      // p 10, s 5000, g 100, h 5 -> 5 g
  };
  for (const tNiceCase& c : cases) {
    tDrawClass d;
    d.SetSingleFunction("x", View(c.pixels, c.pixels, c.min, c.max, c.min, c.max));
    EXPECT_DOUBLE_EQ(d.NiceGridDensity(true), c.want) << c.pixels << " px, " << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(d.NiceGridDensity(false), c.want);
  }
  // Each axis uses its own size and range.
  tDrawClass d;
  d.SetSingleFunction("x", View(1000, 400, 0, 7, 0, 1));
  EXPECT_DOUBLE_EQ(d.NiceGridDensity(true), 2);
  EXPECT_DOUBLE_EQ(d.NiceGridDensity(false), 10);
}

TEST(DrawBackground, GridAxesHaloAndTicksAtTheirPixels) {
  tGlobalSet s = View(100, 100, -5, 5, -5, 5);
  s.PinSubDensX = s.PinSubDensY = 2;
  const QImage img = Background(s);
  ASSERT_EQ(img.width(), 100);
  ASSERT_EQ(img.height(), 100);
  Keep(img, "background");
  // 10 pixels per unit: grid lines every 10 pixels, axes at column and row 50.
  // (Rows and columns at multiples of 5 carry ticks near the axes.)
  EXPECT_COLOUR(img, 40, 23, GridC);
  EXPECT_COLOUR(img, 41, 23, Bg);
  EXPECT_COLOUR(img, 23, 30, GridC);
  EXPECT_COLOUR(img, 50, 23, AxisC);
  EXPECT_COLOUR(img, 49, 23, HaloColour(AxisC));
  EXPECT_COLOUR(img, 51, 23, HaloColour(AxisC));
  EXPECT_COLOUR(img, 52, 23, Bg);
  EXPECT_COLOUR(img, 23, 50, AxisC);
  EXPECT_COLOUR(img, 23, 49, HaloColour(AxisC));
  EXPECT_COLOUR(img, 23, 51, HaloColour(AxisC));
  // Tick size 1. A tick between grid lines (x = 0.5, column 55) spans rows
  // 49..51; one on a grid line (x = 1, column 60) rows 48..52.
  EXPECT_COLOUR(img, 55, 48, Bg);
  EXPECT_COLOUR(img, 55, 49, PinC);
  EXPECT_COLOUR(img, 55, 51, PinC);
  EXPECT_COLOUR(img, 55, 52, Bg);
  EXPECT_COLOUR(img, 60, 47, GridC);
  EXPECT_COLOUR(img, 60, 48, PinC);
  EXPECT_COLOUR(img, 60, 52, PinC);
  EXPECT_COLOUR(img, 60, 53, GridC);
  // y axis ticks: y = 0.5 at row 45, columns 49..51.
  EXPECT_COLOUR(img, 48, 45, Bg);
  EXPECT_COLOUR(img, 49, 45, PinC);
  EXPECT_COLOUR(img, 51, 45, PinC);
  EXPECT_COLOUR(img, 52, 45, Bg);
}

TEST(DrawBackground, AxisAtTheBorderWhenTheViewStartsAtZero) {
  const QImage img = Background(View(100, 80, 0, 10, -4, 4));
  EXPECT_COLOUR(img, 0, 10, AxisC);
  EXPECT_COLOUR(img, 1, 10, HaloColour(AxisC));
  // no x axis inside a view that does not contain y = 0
  const QImage above = Background(View(100, 80, 0, 10, 1, 9));
  for (int r = 0; r < 80; ++r) EXPECT_NE(At(above, 50, r), AxisC) << r;
}

TEST(DrawBackground, TickSizeGrowsWithThePicture) {
  struct {
    int w, h, tick;
  } cases[] = {{600, 450, 1}, {601, 450, 2}, {600, 452, 2}, {901, 100, 3}, {100, 1202, 4}};
  for (const auto& c : cases) {
    // One tick on the x axis at x = 0.5 (no grid line there); even heights put
    // the axis on a whole row h/2.
    tGlobalSet s = View(c.w, c.h, -1, 1, -1, 1);
    s.GridDensX = 1;
    s.GridDensY = 0;
    s.PinSubDensX = 2;
    const QImage img = Background(s);
    const int col = static_cast<int>(std::nearbyint(0.75 * c.w));
    int len = 0;
    for (int r = 0; r < c.h; ++r) len += At(img, col, r) == PinC;
    // the tick spans round(r0 - t) .. round(r0 + t + 1) - 1
    EXPECT_EQ(len, 2 * c.tick + 1) << c.w << "x" << c.h;
  }
}

TEST(DrawBackground, DensitiesAreLimitedToOneLinePerPixel) {
  tGlobalSet s = View(50, 40, -5, 5, -5, 5);
  s.GridDensX = 1e9;  // would be 10^10 lines
  s.GridDensY = 1e300;
  s.PinSubDensX = 1e300;
  const QImage img = Background(s);
  for (int c = 0; c < 50; ++c) EXPECT_NE(At(img, c, 3), Bg) << "column " << c << " has no grid line";
  // Negative and zero densities switch the grid off.
  s.GridDensX = -1;
  s.GridDensY = 0;
  const QImage off = Background(s);
  EXPECT_COLOUR(off, 10, 10, Bg);
  EXPECT_COLOUR(off, 20, 3, Bg);
}

TEST(DrawBackground, GradientRunsFromFirstToSecondColour) {
  tGlobalSet s = View(40, 30, 1, 2, 1, 2);  // no axes, grid off
  s.GridDensX = s.GridDensY = 0;
  s.BgrdGrad = 0;
  QImage img = Background(s);
  EXPECT_COLOUR(img, 5, 0, Bg);
  // every channel falls steadily towards the darker second colour
  for (int r = 1; r < 30; ++r) {
    const int32_t a = At(img, 5, r - 1), b = At(img, 5, r);
    EXPECT_LT(ColourRed(b), ColourRed(a)) << r;
    EXPECT_LT(ColourGreen(b), ColourGreen(a)) << r;
    EXPECT_LT(ColourBlue(b), ColourBlue(a)) << r;
  }
  EXPECT_LE(std::abs(ColourRed(At(img, 5, 29)) - ColourRed(Bg2)), 8);
  s.BgrdGrad = 1;
  img = Background(s);
  EXPECT_COLOUR(img, 0, 10, Bg);
  EXPECT_EQ(At(img, 39, 0), At(img, 39, 29));  // constant down a column
}

TEST(DrawBackground, FarAwayViewsEndQuickly) {
  // Steps vanish in rounding; the loops are bounded by the picture anyway.
  const QImage img = Background(View(64, 48, 1e300, 1.0000001e300, -1e-300, 1e-300));
  EXPECT_EQ(img.width(), 64);
  tGlobalSet s = View(64, 48, -1e308, 1e308, -1e-320, 1e-320);
  s.PinSubDensX = s.PinSubDensY = 3;
  EXPECT_EQ(Background(s).height(), 48);
}

QImage WithAxisSign(const tGlobalSet& s) {
  tDrawClass d;
  d.SetSingleFunction("x", s);
  d.DrawBackground();
  d.DrawAxisSign();
  return d.MainBitmap;
}

TEST(DrawAxisSign, FrameIsAlwaysBlueOutsideAquaInside) {
  const QImage img = WithAxisSign(View(30, 20, 1, 2, 1, 2));
  const int32_t blue = MakeColour(0, 0, 255), aqua = MakeColour(0, 255, 255);
  for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 19}, {29, 19}, {15, 0}, {0, 10}, {15, 19}, {29, 10}})
    EXPECT_COLOUR(img, x, y, blue);
  for (auto [x, y] : {std::pair{1, 1}, {28, 1}, {1, 18}, {28, 18}, {15, 1}, {1, 10}})
    EXPECT_COLOUR(img, x, y, aqua);
  EXPECT_COLOUR(img, 2, 2, Bg);
}

TEST(DrawAxisSign, ArrowCrossAtItsUnit) {
  // 300 x 200: s = 2, m = 2 + round(sqrt(60000) / 1194.2 * 8) = 4, u = 4/3,
  // origin (round(7.33), round(192.67)) = (7, 193), arms 16 pixels long.
  tGlobalSet s = View(300, 200, 1, 2, 1, 2);
  s.GridDensX = s.GridDensY = 0;
  s.AxisSign = true;
  const QImage img = WithAxisSign(s);
  Keep(img, "axis_sign_small");
  for (int y = 177; y <= 193; ++y) EXPECT_COLOUR(img, 7, y, CrossC);
  for (int x = 7; x <= 23; ++x) EXPECT_COLOUR(img, x, 193, CrossC);
  EXPECT_COLOUR(img, 7, 176, Bg);
  EXPECT_COLOUR(img, 6, 185, Bg);  // no halo below 501 x 401
  // the right arrow head ends at (x0 + 9u, y0 +- 2u) = (19, 190) and (19, 196)
  EXPECT_COLOUR(img, 19, 190, CrossC);
  EXPECT_COLOUR(img, 19, 196, CrossC);
}

TEST(DrawAxisSign, HaloAndLabelsOnLargePictures) {
  // 600 x 450: m = 2 + round(519.6 / 1194.2 * 8) = 5, u = 5/3, origin
  // (round(8.67), round(441.33)) = (9, 441).
  tGlobalSet s = View(600, 450, 1, 2, 1, 2);
  s.GridDensX = s.GridDensY = 0;
  s.AxisSign = true;
  s.UseUsrDefUnits = true;
  s.UnitNameX = "Zeit";
  s.UnitSignX = "s";
  const QImage img = WithAxisSign(s);
  Keep(img, "axis_sign_large");
  const int32_t halo = HaloColour(CrossC);
  EXPECT_COLOUR(img, 8, 430, halo);
  EXPECT_COLOUR(img, 10, 430, halo);
  EXPECT_COLOUR(img, 9, 430, CrossC);
  EXPECT_COLOUR(img, 20, 442, halo);
  // The x label "Zeit [s]" starts at (x0 + 12u, y0 - 7u) = (29, 429) and is
  // wider than "x": ink appears well to the right of its start.
  int ink = 0;
  for (int y = 429; y < 445; ++y)
    for (int x = 45; x < 80; ++x) ink += At(img, x, y) != Bg;
  EXPECT_GT(ink, 10);
}

TEST(DrawAxisSign, AbsurdFontScaleStaysInsideThePicture) {
  tGlobalSet s = View(40, 30, -1, 1, -1, 1);
  s.AxisSign = true;
  for (float scale : {1e30f, -1e30f, 0.0f}) {
    s.AxisFontScale = scale;
    const QImage img = WithAxisSign(s);
    EXPECT_EQ(img.width(), 40);
    EXPECT_COLOUR(img, 0, 0, MakeColour(0, 0, 255));
  }
}

struct tRulers {
  QImage Hor, Ver, Icon;
};

tRulers Rulers(const tGlobalSet& s, int thickness) {
  tDrawClass d;
  d.SetSingleFunction("x", s);
  tRulers r{QImage(s.DrawResX, thickness, QImage::Format_RGB888),
            QImage(thickness, s.DrawResY, QImage::Format_RGB888),
            QImage(thickness, thickness, QImage::Format_RGB888)};
  d.DrawRulers(r.Hor, r.Ver, r.Icon);
  return r;
}

TEST(DrawRulers, FramesTicksAndBackground) {
  tGlobalSet s = View(100, 80, -5, 5, -4, 4);
  s.PinSubDensX = s.PinSubDensY = 2;
  s.RulDensX = s.RulDensY = 0;  // ticks only
  const tRulers r = Rulers(s, 20);
  Keep(r.Hor, "ruler_ticks_hor");
  const int32_t green = MakeColour(0, 128, 0), lime = MakeColour(0, 255, 0);
  for (const QImage* img : {&r.Hor, &r.Ver, &r.Icon}) {
    EXPECT_COLOUR(*img, 0, 0, green);
    EXPECT_COLOUR(*img, img->width() - 1, img->height() - 1, green);
    EXPECT_COLOUR(*img, 1, 1, lime);
    EXPECT_COLOUR(*img, img->width() - 2, img->height() - 2, lime);
  }
  EXPECT_COLOUR(r.Icon, 5, 5, RulBg);
  // Horizontal ruler, T = 20: grid tick (x = 1, column 60) rows 3..7, other
  // tick (x = 0.5, column 55) rows 4..6.
  EXPECT_COLOUR(r.Hor, 60, 2, RulBg);
  EXPECT_COLOUR(r.Hor, 60, 3, RulText);
  EXPECT_COLOUR(r.Hor, 60, 7, RulText);
  EXPECT_COLOUR(r.Hor, 60, 8, RulBg);
  EXPECT_COLOUR(r.Hor, 55, 3, RulBg);
  EXPECT_COLOUR(r.Hor, 55, 4, RulText);
  EXPECT_COLOUR(r.Hor, 55, 6, RulText);
  EXPECT_COLOUR(r.Hor, 55, 7, RulBg);
  // Vertical ruler: y = 1 at row 30 (grid) columns 12..16; y = 0.5 at row 35
  // columns 13..15.
  EXPECT_COLOUR(r.Ver, 11, 30, RulBg);
  EXPECT_COLOUR(r.Ver, 12, 30, RulText);
  EXPECT_COLOUR(r.Ver, 16, 30, RulText);
  EXPECT_COLOUR(r.Ver, 17, 30, RulBg);
  EXPECT_COLOUR(r.Ver, 12, 35, RulBg);
  EXPECT_COLOUR(r.Ver, 13, 35, RulText);
  EXPECT_COLOUR(r.Ver, 15, 35, RulText);
  EXPECT_COLOUR(r.Ver, 16, 35, RulBg);
}

TEST(DrawRulers, GraphColoursInModeZero) {
  tGlobalSet s = View(100, 80, -5, 5, -4, 4);
  s.RulerMode = 0;
  s.RulDensX = s.RulDensY = 0;
  s.GridDensX = s.GridDensY = 0;
  s.BgrdGrad = 0;  // vertical gradient: horizontal ruler bottom colour
  tRulers r = Rulers(s, 20);
  EXPECT_COLOUR(r.Hor, 50, 10, Bg2);
  EXPECT_COLOUR(r.Icon, 10, 10, Bg2);
  // the vertical ruler repeats the graph's gradient row by row
  const QImage graph = Background(s);
  for (int y : {2, 20, 77}) EXPECT_COLOUR(r.Ver, 10, y, At(graph, 10, y));
  s.BgrdGrad = -1;
  r = Rulers(s, 20);
  EXPECT_COLOUR(r.Hor, 50, 10, Bg);
  EXPECT_COLOUR(r.Ver, 10, 40, Bg);
}

TEST(DrawRulers, NothingWithoutRulers) {
  tGlobalSet s = View(100, 80, -5, 5, -4, 4);
  s.RulerMode = -1;
  tDrawClass d;
  d.SetSingleFunction("x", s);
  QImage hor(100, 20, QImage::Format_RGB888), ver(20, 80, QImage::Format_RGB888),
      icon(20, 20, QImage::Format_RGB888);
  hor.fill(Qt::white);
  d.DrawRulers(hor, ver, icon);
  EXPECT_EQ(hor.pixel(0, 0), QColor(Qt::white).rgb());
}

TEST(RulerLabels, RoundedToTheViewsDecadeNeverMinusZero) {
  struct {
    double v, unit, range;
    const char* suffix;
    const char* want;
  } cases[] = {
      {1.0 / 3, 1, 14, "", "0,33"},     // o = 1: two decimals
      {1.0 / 3, 1, 0.5, "", "0,333"},   // log10(0.5) rounds to 0: three decimals
      {-0.0001, 1, 10, "", "0"},
      {-0.4, 1, 10000, "", "0"},        // o = 4: rounded to tens
      {1234.5, 1, 100000, "", "1200"},  // o = 5: hundreds
      {2 * M_PI, M_PI, 20, "\xC2\xB7\xCF\x80", "2\xC2\xB7\xCF\x80"},
      {-2.5, 1, 8, "", "-2,5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RulerLabelText(c.v, c.unit, c.range, c.suffix), c.want) << c.v << " range " << c.range;
}

TEST(RulerLabels, UserUnitsCountInThatUnit) {
  tGlobalSet s = View(600, 300, 0, 10, -1, 1);
  s.UseUsrDefUnits = true;
  s.DrwUSingRul = true;
  s.UnitValueX = M_PI;
  s.UnitSignX = "\xCF\x80";  // pi
  s.RulDensX = 1;
  tDrawClass d;
  d.SetSingleFunction("x", s);
  const tRulerLayout l = d.RulerLayout(true, 24, 600);
  std::vector<std::string> texts;
  for (const tRulerLabel& x : l.Labels) texts.push_back(x.Text);
  const std::vector<std::string> want = {"-1\xC2\xB7\xCF\x80", "0\xC2\xB7\xCF\x80", "1\xC2\xB7\xCF\x80",
                                         "2\xC2\xB7\xCF\x80", "3\xC2\xB7\xCF\x80"};
  EXPECT_EQ(texts, want);
  // label 1 sits at column round(pi * 60) = 188
  ASSERT_GE(l.Labels.size(), 3u);
  EXPECT_EQ(l.Labels[2].At, 188);
}

TEST(RulerLabels, PositionsTextsAndFittedFont) {
  tGlobalSet s = View(400, 300, -5, 5, -5, 5);
  tDrawClass d;
  d.SetSingleFunction("x", s);
  const tRulerLayout l = d.RulerLayout(true, 30, 400);
  // from just below xmin (-6, column -40) to the end (5, column 400)
  ASSERT_EQ(l.Labels.size(), 12u);
  EXPECT_EQ(l.Labels.front().Text, "-6");
  EXPECT_EQ(l.Labels.front().At, -40);
  EXPECT_EQ(l.Labels[6].Text, "0");
  EXPECT_EQ(l.Labels[6].At, 200);
  EXPECT_EQ(l.Labels.back().Text, "5");
  EXPECT_TRUE(l.Visible);
  // "8" no taller than half the ruler (15 pixels)
  EXPECT_LE(QFontMetrics(DrawingFont(l.FontPixels)).height(), 15);
  // vertical ruler: rows grow downward, labels from ymin upward
  const tRulerLayout v = d.RulerLayout(false, 30, 300);
  ASSERT_GE(v.Labels.size(), 2u);
  EXPECT_EQ(v.Labels[1].Text, "-5");
  EXPECT_EQ(v.Labels[1].At, 300);
}

TEST(RulerLabels, DensityLimitedAndUnreadableLabelsLeftOut) {
  tGlobalSet s = View(400, 300, -5, 5, -5, 5);
  s.RulDensX = 1e12;  // limited to one label per pixel
  tDrawClass d;
  d.SetSingleFunction("x", s);
  const tRulerLayout big = d.RulerLayout(true, 200, 400);  // 80000 pixels
  EXPECT_LE(big.Labels.size(), 405u);
  EXPECT_GE(big.FontPixels, 1);
  EXPECT_FALSE(big.Visible);
  const tRulerLayout small = d.RulerLayout(true, 30, 400);  // 12000 pixels: a preview
  EXPECT_GE(small.FontPixels, 1);
  EXPECT_TRUE(small.Visible);
  for (const tRulerLabel& l : small.Labels) EXPECT_NE(l.Text, "-0");
}

TEST(DrawRulers, LabelsDrawnInTheTextColour) {
  tGlobalSet s = View(400, 300, -5, 5, -5, 5);
  s.PinSubDensX = s.PinSubDensY = 5;
  s.UseUsrDefUnits = true;
  s.DrwUSingRul = true;
  s.UnitValueY = 0.5;
  s.UnitSignY = "m";
  const tRulers r = Rulers(s, 30);
  Keep(r.Hor, "ruler_hor");
  Keep(r.Ver, "ruler_ver");
  // below the ticks (from 0.4 T = row 12 on) only label ink differs from the
  // background
  int ink = 0;
  for (int y = 12; y < 28; ++y)
    for (int x = 190; x < 210; ++x) ink += At(r.Hor, x, y) != RulBg;
  EXPECT_GT(ink, 5);
}

}  // namespace
