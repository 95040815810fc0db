// Plot pipeline: plot input preparation, the drawing order with curves and
// overlay, and the window-free picture export.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "graph/UDrawClass.h"
#include "graph/plot_pipeline.h"

namespace {

// Binary mode keeps the bytes exactly as stored, so the export tests can compare file contents and
// sizes one to one.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole file with the given bytes, so a later failed export can be checked against
// exactly this content.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Turns a Qt pixel into the project's colour value, so picture pixels compare directly with
// MakeColour results and setting colours such as GridCol, and split with ColourRed, ColourGreen
// and ColourBlue.
int32_t At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return MakeColour(qRed(p), qGreen(p), qBlue(p));
}

// The basis settings at a small size; no overlay, no dynamic grid.
tGlobalSet Small(int w, int h) {
  tGlobalSet s;
  s.DrawResX = static_cast<uint16_t>(w);
  s.DrawResY = static_cast<uint16_t>(h);
  s.xmin = -5;
  s.xmax = 5;
  s.ymin = -5;
  s.ymax = 5;
  // With the dynamic grid, the axis sign, statistics and term output all off, no text or
  // recomputed grid lands on the picture; the pixel checks then see only background, grid, curve
  // and frame. Two threads are what CurveOverBackgroundThenFrame expects in its stats.
  s.DynamicGrid = false;
  s.AxisSign = false;
  s.statistics = false;
  s.TermOut = -1;
  s.ThreadCount = 2;
  return s;
}

TEST(PreparePlotInput, TermsItemsAndErrors) {
  // The expected terms come from a separate console's own Execute, so the cases follow whatever
  // normal form the console writes instead of hard-coding it.
  tKonsole ref;  // the console's own answers, for comparison
  const std::string sq = ref.Execute("x^2");
  const std::string twoX = ref.Execute("ggt(4;6)*x");
  struct {
    const char* input;
    std::string want;
    bool error;
  } cases[] = {
      {"x^2", sq, false},
      {"drwint(x^2;1)", "DrwInt(" + sq + ";1)", false},
      {"  DrwInt(X^2)  ", "DrwInt(" + sq + ")", false},
      // a ";" inside brackets is an argument separator, not the constant's
      {"drwint(ggt(4;6)*x)", "DrwInt(" + twoX + ")", false},
      {"drwint(ggt(4;6)*x;2,5)", "DrwInt(" + twoX + ";2,5)", false},
      {"pointcloud(1|2;3|4;u;n)", "pointcloud(1|2;3|4;u;n)", false},
      {"PointCloud(1|2;3|4)", "PointCloud(1|2;3|4)", false},
      {"x+", "", true},
      {"", "", true},
      {"drwint()", "", true},
      {"drwint(", "", true},
      {"drwint(x+;1)", "", true},
  };
  for (const auto& c : cases) {
    // A fresh console per case keeps one input from affecting the next; error starts at -1 so the
    // check sees the value the call wrote.
    tKonsole k;
    int error = -1;
    EXPECT_EQ(PreparePlotInput(k, c.input, error), c.want) << c.input;
    EXPECT_EQ(error != 0, c.error) << c.input << " error " << error;
  }
  tKonsole k;
  int error = 0;
  // Empty input must set error to the specific code 14, not just any nonzero value.
  PreparePlotInput(k, "", error);
  EXPECT_EQ(error, 14);
  // These guards keep the drwint cases meaningful: a reference term containing ';' would make the
  // separator before the constant ambiguous.
  EXPECT_NE(sq, "");
  EXPECT_EQ(twoX.find(';'), std::string::npos);
}

TEST(ExportParsers, SizesAndFormats) {
  struct {
    const char* text;
    bool ok;
    int w, h;
  } sizes[] = {{"1280x1024", true, 1280, 1024}, {" 640 x 480 ", true, 640, 480}, {"1280", false, 0, 0},
               {"ax5", false, 0, 0},           {"12,5x3", false, 0, 0},         {"3x", false, 0, 0},
               {"-5x3", true, -1, 3},          {"99999999999x1", true, 1 << 30, 1}};
  // A size is two integers around an 'x', with spaces allowed. A negative width reads back as -1
  // and an overflowing one as 1 << 30; RenderExportPicture then rejects both values in SizeLimits.
  for (const auto& c : sizes) {
    int w = 0, h = 0;
    EXPECT_EQ(ParsePictureSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    }
  }
  struct {
    const char* name;
    bool ok;
    tPictureFormat f;
  } names[] = {{"a.bmp", true, tPictureFormat::Bmp},   {"b.JPG", true, tPictureFormat::Jpeg},
               {"c.jpeg", true, tPictureFormat::Jpeg}, {"dir.png/d.Png", true, tPictureFormat::Png},
               {"e.gif", false, {}},                   {"dir.png/noext", false, {}},
               {"png", false, {}}};
  // The format comes from the extension of the last path part only, in any letter case;
  // "dir.png/noext" fails. f starts as Bmp so a wrong write would show.
  for (const auto& c : names) {
    tPictureFormat f = tPictureFormat::Bmp;
    EXPECT_EQ(PictureFormatFromFileName(c.name, f), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(f, c.f) << c.name;
    }
  }
  // Thickness is round((sqrt(w*h) * 0.019041 + 7.2) * scale): sqrt(1000*1000) gives 19.041 + 7.2 =
  // 26.241, so 26; times 2 is 52.48, so 52. Scale 0 still yields 1.
  EXPECT_EQ(ExportRulerThickness(1000, 1000, 1), 26);  // 19.041 + 7.2
  EXPECT_EQ(ExportRulerThickness(1000, 1000, 2), 52);
  EXPECT_EQ(ExportRulerThickness(10, 10, 0), 1);
}

TEST(Draw, CurveOverBackgroundThenFrame) {
  tDrawClass d;
  d.SetSingleFunction("x", Small(200, 200));
  QImage img;
  d.Draw(img);
  ASSERT_EQ(img.size(), QSize(200, 200));
  img.save("drawing_curve.png");
  // y = x runs through (150, 50): the pixel there is mostly curve blue.
  const int32_t c = At(img, 150, 50);
  EXPECT_GT(ColourBlue(c), 150);
  EXPECT_LT(ColourRed(c), 120);
  EXPECT_EQ(At(img, 0, 0), MakeColour(0, 0, 255));  // frame drawn after the curve
  ASSERT_EQ(d.Stats.size(), 1u);
  EXPECT_EQ(d.Stats[0].Threads.size(), 2u);
  EXPECT_GT(d.Stats[0].Pixels, 100);
}

// The row in column `c` where the picture is most curve-blue.
int BluestRow(const QImage& img, int c) {
  int best = -1, bestScore = -1000;
  // Rows 2 through height-3 only, so the blue frame along the edges never wins. Blue minus red
  // scores 0 on white and high on curve blue.
  for (int r = 2; r < img.height() - 2; ++r) {
    const int32_t p = At(img, c, r);
    const int score = ColourBlue(p) - ColourRed(p);
    if (score > bestScore) bestScore = score, best = r;
  }
  return best;
}

TEST(Draw, AntiderivativeItemsWithAndWithoutConstant) {
  // x^2/2 + C at x = 0.5 (column 110): y = 0.125 + C, row (5 - y) * 20.
  struct {
    const char* item;
    double rowWanted;
  } cases[] = {{"DrwInt(x)", 97.5}, {"DrwInt(x;1)", 77.5}, {"DrwInt(x;-2,5)", 147.5}};
  for (const auto& c : cases) {
    tDrawClass d;
    tGlobalSet s = Small(200, 200);
    // Grid lines off, so no grid pixel can outscore the curve in BluestRow.
    s.GridDensX = s.GridDensY = 0;
    d.SetSingleFunction(c.item, s);
    QImage img;
    d.Draw(img);
    EXPECT_NEAR(BluestRow(img, 110), c.rowWanted, 1.5) << c.item;
  }
}

TEST(Draw, PointCloudItemConnectsItsPoints) {
  tDrawClass d;
  tGlobalSet s = Small(200, 200);
  s.GridDensX = s.GridDensY = 0;
  d.SetSingleFunction("pointcloud(-4|-4;4|4;s;l)", s);
  QImage img;
  d.Draw(img);
  // The stroke from (-4,-4) to (4,4) passes x = 2.5 at row 50. It ends at column 180, row 20, so
  // the pixels at (185,15) and (186,15) must still match each other.
  EXPECT_NEAR(BluestRow(img, 150), 50, 1.5);
  EXPECT_EQ(d.Points.size(), 2u);
  // nothing beyond the last point
  EXPECT_EQ(At(img, 185, 15), At(img, 186, 15));
}

TEST(Draw, ErrorItemDrawsNoCurve) {
  tGlobalSet s = Small(120, 90);
  tDrawClass d, bare;
  // An error item must give the same picture as an empty item's background and axis sign. It still
  // gets one stats entry, with zero pixels.
  d.SetSingleFunction("ERROR: 6 Fehler", s);
  QImage img;
  d.Draw(img);
  bare.SetSingleFunction("", s);
  bare.DrawBackground();
  bare.DrawAxisSign();
  EXPECT_EQ(img, bare.MainBitmap);
  EXPECT_EQ(d.Stats.size(), 1u);
  EXPECT_EQ(d.Stats[0].Pixels, 0);
}

// The picture of a first start: built-in settings, rulers composed as the
// export does. Written beside the test binary for a look by eye.
TEST(Draw, DefaultPictureForALook) {
  tExportJob job;
  job.Item = "3,2*cos(x^2)*sin(x)";
  job.Width = job.Settings.DrawResX;
  job.Height = job.Settings.DrawResY;
  QImage pic;
  ASSERT_EQ(RenderExportPicture(job, pic), tExportStatus::Ok);
  // The export adds a ruler of thickness t plus three blank columns and rows to the 852 x 380
  // default graph; GraphAloneOrWithRulersComposed traces that layout pixel by pixel.
  const int t = ExportRulerThickness(852, 380, 1);
  EXPECT_EQ(pic.size(), QSize(852 + t + 3, 380 + t + 3));
  EXPECT_TRUE(pic.save("default_picture.png"));
}

TEST(Draw, ListModeSkipsInactiveEntriesButKeepsTheirStats) {
  tFunclist list(3);
  list[0].funcString = "x";
  list[0].CurvCol = MakeColour(255, 0, 0);
  list[0].ThreadCount = 1;
  list[1].funcString = "-x";
  list[1].active = false;
  list[2].funcString = "2";
  list[2].CurvCol = MakeColour(0, 160, 0);
  list[2].ThreadCount = 3;
  // Entry 1 is inactive and entries 0 and 2 are active. The stats keep all three slots, and the
  // inactive slot has no threads and no pixels.
  for (auto& e : list) e.active = &e != &list[1];
  tDrawClass d;
  d.SetFunctionList(list, Small(200, 200));
  QImage img;
  d.Draw(img);
  ASSERT_EQ(d.Stats.size(), 3u);
  EXPECT_EQ(d.Stats[0].Threads.size(), 1u);
  EXPECT_TRUE(d.Stats[1].Threads.empty());
  EXPECT_EQ(d.Stats[1].Pixels, 0);
  EXPECT_EQ(d.Stats[2].Threads.size(), 3u);
  EXPECT_GT(ColourRed(At(img, 150, 50)), 150);    // y = x in red
  // y = 2 lies on row (5-2)*20 = 60. The inactive y = -x would cross column 150 at row 150, so
  // that pixel must equal its two neighbours.
  EXPECT_GT(ColourGreen(At(img, 120, 60)), 100);  // y = 2 in green at row 60
  // nothing where the inactive y = -x would be
  EXPECT_EQ(At(img, 150, 150), At(img, 151, 150));
  EXPECT_EQ(At(img, 150, 150), At(img, 149, 150));
}

TEST(Draw, DynamicGridReplacesGridAndRulerDensities) {
  tGlobalSet s = Small(1000, 300);
  s.xmin = 0;
  s.xmax = 7;
  s.DynamicGrid = true;
  tDrawClass d;
  d.SetSingleFunction("x", s);
  QImage img;
  d.Draw(img);
  // For 7 units over 1000 pixels both x densities come out at 2. The y check only asks that the
  // stored density agree with NiceGridDensity(false) for this view.
  EXPECT_DOUBLE_EQ(d.Settings.GridDensX, 2);
  EXPECT_DOUBLE_EQ(d.Settings.RulDensX, 2);
  EXPECT_DOUBLE_EQ(d.Settings.GridDensY, d.NiceGridDensity(false));
}

TEST(Draw, DynamicGridCountsPerUserUnit) {
  // 1000 pixels for -5..5 with a user unit of 0,001: the grid reads its
  // density per user unit, so the nice spacing must be stored that way too
  // (one line per world unit = 100 pixels apart, not one per pixel).
  tGlobalSet s = Small(1000, 200);
  s.DynamicGrid = true;
  s.UseUsrDefUnits = true;
  s.UnitValueX = 0.001;
  s.UnitSignX = "m";
  s.DrwUSingRul = false;
  s.PinSubDensX = s.PinSubDensY = 0;
  tDrawClass d;
  d.SetSingleFunction("ERROR: 1 kein Graph", s);  // background only
  QImage img;
  d.Draw(img);
  EXPECT_DOUBLE_EQ(d.Settings.GridDensX, 0.001);
  EXPECT_DOUBLE_EQ(d.Settings.RulDensX, 1);  // rulers count per world unit here
  int lines = 0;
  // Counts pixels exactly in the grid colour along one row.
  for (int c = 0; c < 1000; ++c) lines += At(img, c, 35) == s.GridCol;  // row 35: between y lines
  // columns 0, 100, ..., 900; the frame covers column 0 and the y axis 500
  EXPECT_EQ(lines, 8);
  // The line at column 100 is one pixel wide: column 101 already differs.
  EXPECT_EQ(At(img, 100, 35), s.GridCol);
  EXPECT_NE(At(img, 101, 35), s.GridCol);
  // with the unit on the rulers, their labels count in it as well
  s.DrwUSingRul = true;
  d.SetSingleFunction("ERROR: 1 kein Graph", s);
  d.Draw(img);
  EXPECT_DOUBLE_EQ(d.Settings.RulDensX, 0.001);
}

TEST(Draw, DegenerateSizesAndViewsDrawWithoutFault) {
  // Cases: zero and one pixel, equal limits, reversed x, NaN limits, a span whose width overflows
  // a double (1e308 - -1e308), and a tiny span near 1e300. All overlays and user units are on,
  // with unit value 0. Passing means no fault and the requested width.
  const double nan = std::nan("");
  struct {
    int w, h;
    double xmin, xmax, ymin, ymax;
  } cases[] = {{0, 0, -5, 5, -5, 5},     {1, 1, -5, 5, -5, 5},         {3, 2, 1, 1, -1, 1},
               {40, 30, 5, -5, -5, 5},   {40, 30, nan, 5, -5, nan},    {40, 30, -1e308, 1e308, -1e308, 1e308},
               {40, 30, 1e300, 1e300 * 1.0000001, -1e-300, 1e-300}};
  for (const auto& c : cases) {
    tGlobalSet s = Small(c.w, c.h);
    s.xmin = c.xmin;
    s.xmax = c.xmax;
    s.ymin = c.ymin;
    s.ymax = c.ymax;
    s.AxisSign = true;
    s.statistics = true;
    s.TermOut = 0;
    s.DynamicGrid = true;
    s.UseUsrDefUnits = true;
    s.DrwUSingRul = true;
    s.UnitSignX = "e";
    s.UnitValueX = 0;
    tDrawClass d;
    d.SetSingleFunction("sin(x)", s);
    QImage img;
    d.Draw(img);
    EXPECT_EQ(img.width(), c.w);
    QImage hor(c.w, 12, QImage::Format_RGB888), ver(12, c.h, QImage::Format_RGB888), icon(12, 12, QImage::Format_RGB888);
    // Rulers are drawn too, so their label code also meets each degenerate view.
    d.DrawRulers(hor, ver, icon);
  }
}

TEST(Overlay, StatisticsTextUsesSmallestAndLargestPerThread) {
  tFuncStats st;
  st.Threads.resize(4);
  // Each field shows min..max over the threads: t_init 3,1,4,2 gives 1..4 and t_parser 5-i gives
  // 2..5. Values are summed, 4 x 100 = 400. Empty stats print 0..0 and 0.
  const int init[] = {3, 1, 4, 2};
  for (int i = 0; i < 4; ++i) {
    st.Threads[i].t_init = init[i];
    st.Threads[i].t_render = 10 + i;
    st.Threads[i].t_postfx = 7;
    st.Threads[i].t_parser = 5 - i;
    st.Threads[i].values = 100;
  }
  st.Pixels = 1234;
  EXPECT_EQ(OverlayStatsText(st),
            " | t_init:(1..4)ms | t_render:(10..13)ms | t_postfx:(7..7)ms | 1234Pix | t_parser:(2..5)ms | Werte: 400");
  EXPECT_EQ(OverlayStatsText(tFuncStats{}),
            " | t_init:(0..0)ms | t_render:(0..0)ms | t_postfx:(0..0)ms | 0Pix | t_parser:(0..0)ms | Werte: 0");
}

std::vector<std::string> Texts(const std::vector<tOverlayLine>& lines) {
  std::vector<std::string> out;
  // Puts the overlay line number before each text, so the checks cover both order and content.
  for (const auto& l : lines) out.push_back(std::to_string(l.Line) + " " + l.Text);
  return out;
}

TEST(Overlay, LinesByTermOutAndStatistics) {
  tFunclist list(3);
  list[0].funcString = "x";
  list[0].funcName = "Gerade";
  list[1].funcString = "x^2";
  list[1].active = false;
  list[2].funcString = "sin(x)";
  // Entry 1 is the only inactive entry. The prefix before ':' is the list index (0, then 2), while
  // overlay line numbers stay consecutive.
  for (auto& e : list) e.active = &e != &list[1];
  tGlobalSet s = Small(100, 100);
  tDrawClass d;
  struct {
    int termOut;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"0 0: f(x)=x", "1 2: f(x)=sin(x)"}},
      {1, {"0 0: Gerade", "1 2: "}},
      {2, {"0 0: Gerade => f(x)=x", "1 2: f(x)=sin(x)"}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    s.TermOut = static_cast<int8_t>(c.termOut);
    d.SetFunctionList(list, s);
    EXPECT_EQ(Texts(d.OverlayLines()), c.want) << "TermOut " << c.termOut;
  }
  // Statistics with TermOut -1 in list mode: the six statistics lines only.
  s.TermOut = -1;
  s.statistics = true;
  d.SetFunctionList(list, s);
  d.t_Ksystem = 3;
  const auto lines = Texts(d.OverlayLines());
  const std::vector<std::string> want = {"0 Zeichenfläche: 100 x 100 Pixel", "1 t_Ksystem: 3 ms",
                                         "2 t_Receive_Results: 0 ms",        "3 t_convert_Results: 0 ms",
                                         "4 t_frame: 0 ms",                  "5 t_DrawStats: 0 ms"};
  EXPECT_EQ(lines, want);
  // Single mode always lists its term, after the statistics block.
  d.SetSingleFunction("ERROR: 6 x", s);
  // The single-mode term line carries number 7, after the six statistics lines numbered 0 to 5.
  const auto single = Texts(d.OverlayLines());
  ASSERT_EQ(single.size(), 7u);
  EXPECT_EQ(single[0].substr(0, 18), "7 0: f(x)=ERROR: 6");
}

TEST(Overlay, DrawnOnBoxesInTheBackgroundColour) {
  tGlobalSet s = Small(400, 300);
  s.statistics = true;
  // A white-to-black gradient makes the white box stand out from the grey background around its
  // corner.
  s.BgrdGrad = 0;  // the box colour differs from the gradient further down
  s.bgrdCol = MakeColour(255, 255, 255);
  s.bgrdCol2 = MakeColour(0, 0, 0);
  s.TermKoordX = 10;
  s.TermKoordY = 25;  // y0 = 75, where the gradient is grey
  tDrawClass d;
  d.SetSingleFunction("x", s);
  QImage img;
  d.Draw(img);
  img.save("drawing_overlay.png");
  // the box of line 0 has its top left corner at (x0, y0) = (40, 75), in white
  EXPECT_EQ(At(img, 40, 75), MakeColour(255, 255, 255));
  // Non-white pixels just left of and above the corner pin it to exactly (40, 75).
  EXPECT_NE(At(img, 39, 75), MakeColour(255, 255, 255));
  EXPECT_NE(At(img, 40, 74), MakeColour(255, 255, 255));
}

TEST(Export, GraphAloneOrWithRulersComposed) {
  tExportJob job;
  job.Item = "x";
  // RulerMode -1 gives the graph alone at the job's size, even though the settings hold 0 x 0.
  job.Settings = Small(0, 0);
  job.Settings.RulerMode = -1;
  job.Width = 120;
  job.Height = 90;
  QImage pic;
  ASSERT_EQ(RenderExportPicture(job, pic), tExportStatus::Ok);
  EXPECT_EQ(pic.size(), QSize(120, 90));

  // The export draws exactly what the drawing class draws at that size.
  tGlobalSet at = job.Settings;
  at.DrawResX = 120;
  at.DrawResY = 90;
  tDrawClass d;
  d.SetSingleFunction("x", at);
  QImage direct;
  d.Draw(direct);
  // Converting both to RGB888 compares pixel content, whatever formats the two paths produce.
  EXPECT_EQ(pic.convertToFormat(QImage::Format_RGB888), direct.convertToFormat(QImage::Format_RGB888));

  job.Settings.RulerMode = 1;
  job.Settings.RulFontScale = 2;
  const int t = ExportRulerThickness(120, 90, 2);  // round((103.9 * 0.019041 + 7.2) * 2) = 18
  ASSERT_EQ(t, 18);
  ASSERT_EQ(RenderExportPicture(job, pic), tExportStatus::Ok);
  pic.save("drawing_export_rulers.png");
  ASSERT_EQ(pic.size(), QSize(120 + t + 3, 90 + t + 3));
  const int32_t white = MakeColour(255, 255, 255), green = MakeColour(0, 128, 0), blue = MakeColour(0, 0, 255);
  // Layout: a ruler in columns 0..t-1, gap columns t and t+1, and the graph from t+2 for 120
  // columns, then one blank column. Rows: the graph 0..89, gap rows 90 and 91, the horizontal
  // ruler and icon from 92 for t rows, then one blank row.
  EXPECT_EQ(At(pic, 0, 0), green);             // vertical ruler
  EXPECT_EQ(At(pic, t - 1, 89), green);
  EXPECT_EQ(At(pic, t, 0), white);             // gap
  EXPECT_EQ(At(pic, t + 1, 50), white);
  EXPECT_EQ(At(pic, t + 2, 0), blue);          // graph frame
  EXPECT_EQ(At(pic, t + 2 + 119, 89), blue);
  EXPECT_EQ(At(pic, 0, 90), white);            // gap rows
  EXPECT_EQ(At(pic, t + 5, 91), white);
  EXPECT_EQ(At(pic, 0, 92), green);            // icon
  EXPECT_EQ(At(pic, t - 1, 92 + t - 1), green);
  EXPECT_EQ(At(pic, t + 2, 92), green);        // horizontal ruler
  EXPECT_EQ(At(pic, t + 2 + 119, 92 + t - 1), green);
  EXPECT_EQ(At(pic, t + 2 + 120, 92), white);  // last column and row
  EXPECT_EQ(At(pic, 5, 92 + t), white);
}

TEST(Export, SizeLimits) {
  tExportJob job;
  job.Item = "x";
  job.Settings = Small(0, 0);
  job.Settings.RulerMode = -1;
  QImage pic;
  // Rejected: zero or negative sides, a width of 32768, and a height of 1 << 30. 32767 is the
  // largest accepted width.
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-3, 10}, {32768, 10}, {10, 1 << 30}}) {
    job.Width = w;
    job.Height = h;
    EXPECT_EQ(RenderExportPicture(job, pic), tExportStatus::BadSize) << w << "x" << h;
  }
  // The ruler adds t+3 columns to 32767, so the result exceeds the width limit.
  job.Settings.RulerMode = 0;  // the rulers push the picture past the limit
  job.Width = 32767;
  job.Height = 1;
  EXPECT_EQ(RenderExportPicture(job, pic), tExportStatus::BadSize);
  job.Width = job.Height = 1;  // the smallest picture still works
  EXPECT_EQ(RenderExportPicture(job, pic), tExportStatus::Ok);
}

class ExportFile : public ::testing::Test {
 protected:
  std::string Dir = ::testing::TempDir() + "vtr_export_test/";
  void SetUp() override {
    // Every test starts with an emptied directory; SetUp fails the test when the shell command
    // fails.
    std::string cmd = "rm -rf '" + Dir + "' && mkdir -p '" + Dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  tExportJob Job() {
    // A small 64 x 48 x^2 job; each test gets its own copy to change.
    tExportJob job;
    job.Item = "x^2";
    job.Settings = Small(0, 0);
    job.Width = 64;
    job.Height = 48;
    return job;
  }
};

TEST_F(ExportFile, EachFormatDecodesToThePicture) {
  struct {
    const char* name;
    tPictureFormat format;
  } cases[] = {{"a.png", tPictureFormat::Png}, {"a.bmp", tPictureFormat::Bmp}, {"a.jpg", tPictureFormat::Jpeg}};
  tExportJob job = Job();
  QImage want;
  ASSERT_EQ(RenderExportPicture(job, want), tExportStatus::Ok);
  for (const auto& c : cases) {
    const std::string path = Dir + c.name;
    ASSERT_EQ(ExportPictureFile(job, c.format, 90, path), tExportStatus::Ok) << c.name;
    QImage got(QString::fromStdString(path));
    ASSERT_FALSE(got.isNull()) << c.name;
    EXPECT_EQ(got.size(), want.size()) << c.name;
    // PNG and BMP are lossless, so they decode to the rendered picture exactly; for JPEG only the
    // size is compared.
    if (c.format != tPictureFormat::Jpeg) {
      EXPECT_EQ(got.convertToFormat(QImage::Format_RGB888), want.convertToFormat(QImage::Format_RGB888)) << c.name;
    }
  }
  // JPEG quality changes the file
  ASSERT_EQ(ExportPictureFile(job, tPictureFormat::Jpeg, 5, Dir + "low.jpg"), tExportStatus::Ok);
  // Quality 5 must produce a smaller file than quality 90 for the same picture.
  EXPECT_LT(ReadAll(Dir + "low.jpg").size(), ReadAll(Dir + "a.jpg").size());
}

TEST_F(ExportFile, FailuresLeaveAnExistingFileByteIdentical) {
  const std::string path = Dir + "keep.png";
  const std::string old = "old contents, not a picture";
  WriteAll(path, old);
  tExportJob job = Job();
  // Quality must lie in 1..100. The format comes from the argument, not from the ".png" name.
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Jpeg, 0, path), tExportStatus::BadQuality);
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Jpeg, 101, path), tExportStatus::BadQuality);
  job.Width = 0;
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Png, 95, path), tExportStatus::BadSize);
  job = Job();
  std::atomic<bool> cancel{true};
  // A cancel flag set before the call gives Cancelled. None of the four failures may touch the
  // existing file.
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Png, 95, path, &cancel), tExportStatus::Cancelled);
  EXPECT_EQ(ReadAll(path), old);
  // A missing directory and an empty path both end in WriteFailed.
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Png, 95, Dir + "no/such/dir/x.png"),
            tExportStatus::WriteFailed);
  EXPECT_EQ(ExportPictureFile(job, tPictureFormat::Png, 95, ""), tExportStatus::WriteFailed);
}

}  // namespace
