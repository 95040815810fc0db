// The rasterizers and the colouring, run on one slice without a thread.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "graph/raster.h"
#include "tests/graph/curve_test_util.h"

namespace {

using curvetest::tSlice;
using curvetest::View;

// A horizontal line two pixels wide centred on pixel row 10 covers, with
// 4 x 4 subsamples, rows 9 and 11 half (the two subsample rows inside the
// band) and row 10 in full, in every method.
struct tLineCase {
  int Mode;
  double Unsharpnes;
};

class HorizontalLine : public testing::TestWithParam<tLineCase> {};

TEST_P(HorizontalLine, CoversRowsHalfFullHalf) {
  tGlobalSet s = View(20, 20, 0, 10, 0, 10);  // 2 pixels per unit
  s.AA_Mode = GetParam().Mode;
  s.unsharpnes = GetParam().Unsharpnes;
  tSlice slice;
  slice.RunTerm("5", s);  // row (10 - 5) * 2 = 10
  for (int c = 3; c <= 16; ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    EXPECT_EQ(slice.CoverageAt(c, 8), 0);
    EXPECT_EQ(slice.CoverageAt(c, 9), 8);
    EXPECT_EQ(slice.CoverageAt(c, 10), 16);
    EXPECT_EQ(slice.CoverageAt(c, 11), 8);
    EXPECT_EQ(slice.CoverageAt(c, 12), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, HorizontalLine,
                         testing::Values(tLineCase{1, 0.5}, tLineCase{2, 0.5}, tLineCase{3, 0.5},
                                         tLineCase{4, 0.5}, tLineCase{1, 0}),
                         [](const auto& info) {
                           return "Mode" + std::to_string(info.param.Mode) +
                                  (info.param.Unsharpnes == 0 ? "Adaptive" : "");
                         });

// One level each way: plain on/off pixels.
TEST(Raster, LevelsOfOneGiveCoverageZeroOrOne) {
  for (int mode = 1; mode <= 4; ++mode) {
    tGlobalSet s = View(20, 20, 0, 10, 0, 10);
    s.AA_Mode = mode;
    s.AA_Level_hor = s.AA_Level_ver = 1;
    tSlice slice;
    slice.RunTerm("0,5*x+2", s);
    ASSERT_FALSE(slice.R.Pixels.empty()) << "mode " << mode;
    for (uint8_t c : slice.R.Coverage) EXPECT_EQ(c, 1) << "mode " << mode;
  }
}

// Colour of a half-covered curve pixel: each channel round(K/2 + B/2) over
// the colour that lies under it.
struct tColourCase {
  const char* Name;
  int Column, Row;
  int8_t BgrdGrad;
  int32_t Under;  // expected background colour at the pixel
};

class CurveColour : public testing::TestWithParam<tColourCase> {};

TEST_P(CurveColour, BlendsOverTheBackgroundThere) {
  // x in [-5, 5] and y in [1, 11] on 20 x 20: 2 pixels per unit. Grid every
  // 2 units: columns 2, 6, 10, 14, 18 and rows 2, 6, 10, 14, 18; the y axis
  // on column 10 with its halo on 9 and 11; no x axis.
  tGlobalSet s = View(20, 20, -5, 5, 1, 11);
  s.AA_Mode = 2;
  s.GridDensX = s.GridDensY = 0.5;
  s.bgrdCol = MakeColour(250, 240, 230);
  s.bgrdCol2 = MakeColour(50, 60, 70);
  s.BgrdGrad = GetParam().BgrdGrad;
  s.GridCol = MakeColour(200, 190, 180);
  s.AxisCol = MakeColour(0, 100, 200);
  s.CurvCol = s.CurvCol2 = MakeColour(10, 21, 30);
  tSlice slice;
  slice.RunTerm("6", s);  // row 10 full, rows 9 and 11 half
  const tColourCase& c = GetParam();
  const int32_t k = s.CurvCol, b = c.Under;
  const double a = c.Row == 10 ? 1.0 : 0.5;
  auto mix = [&](int kc, int bc) { return static_cast<int>(std::nearbyint(kc * a + bc * (1 - a))); };
  const int32_t expected = MakeColour(mix(ColourRed(k), ColourRed(b)), mix(ColourGreen(k), ColourGreen(b)),
                                      mix(ColourBlue(k), ColourBlue(b)));
  bool found = false;
  for (const tPix& p : slice.R.Pixels)
    if (p.X == c.Column && p.Y == c.Row) {
      found = true;
      EXPECT_EQ(static_cast<int32_t>(p.Color), expected) << std::hex << p.Color << " vs " << expected;
    }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, CurveColour,
    testing::Values(tColourCase{"Plain", 7, 9, -1, MakeColour(250, 240, 230)},
                    tColourCase{"GridColumn", 6, 9, -1, MakeColour(200, 190, 180)},
                    tColourCase{"Axis", 10, 9, -1, MakeColour(0, 100, 200)},
                    tColourCase{"HaloLeft", 9, 11, -1, MakeColour(120, 220, 255)},
                    tColourCase{"HaloRight", 11, 9, -1, MakeColour(120, 220, 255)},
                    tColourCase{"FullOverGrid", 7, 10, -1, MakeColour(10, 21, 30)},
                    // vertical gradient: round(c1 + 9 * (c2 - c1) / 20) per channel
                    tColourCase{"VerticalGradient", 7, 9, 0, MakeColour(160, 159, 158)},
                    // horizontal gradient: round(c1 + 7 * (c2 - c1) / 20)
                    tColourCase{"HorizontalGradient", 7, 9, 1, MakeColour(180, 177, 174)}),
    [](const auto& info) { return std::string(info.param.Name); });

// The curve's own gradient: vertical by row, horizontal from the interval's
// first column over its width.
TEST(CurveColour, CurveGradientByRowAndByColumn) {
  tGlobalSet s = View(20, 20, 0, 10, 0, 10);
  s.AA_Mode = 3;
  s.CurvCol = MakeColour(0, 0, 0);
  s.CurvCol2 = MakeColour(200, 100, 40);
  s.CurvGrad = 0;
  tSlice vertical;
  vertical.RunTerm("5", s);  // full on row 10
  for (const tPix& p : vertical.R.Pixels) {
    if (p.Y != 10) continue;
    EXPECT_EQ(static_cast<int32_t>(p.Color), MakeColour(100, 50, 20)) << "column " << p.X;
  }
  s.CurvGrad = 1;
  tSlice horizontal;
  horizontal.RunTerm("5", s, 0, 2.5, 7.5);  // columns 5 .. 15, 10 wide
  for (const tPix& p : horizontal.R.Pixels)
    if (p.Y == 10 && p.X >= 5 && p.X <= 15) {
      const int t = p.X - 5;
      EXPECT_EQ(static_cast<int32_t>(p.Color),
                MakeColour(static_cast<int>(std::nearbyint(t * 20.0)), static_cast<int>(std::nearbyint(t * 10.0)),
                           static_cast<int>(std::nearbyint(t * 4.0))))
          << "column " << p.X;
    }
}

// Slice set-up: clamped bounds, widened outer ends, signed columns.
struct tSliceCase {
  const char* Name;
  int Threads, Index, Mode;
  double Min, Max;
  bool Active;
  int First, Columns;
};

class SetupSlice : public testing::TestWithParam<tSliceCase> {};

TEST_P(SetupSlice, ColumnsAndActivity) {
  const tSliceCase& c = GetParam();
  tGlobalSet s = View(100, 50, -10, 10, -5, 5);  // 5 pixels per unit
  s.ThreadCount = static_cast<uint8_t>(c.Threads);
  s.AA_Mode = static_cast<uint16_t>(c.Mode);
  s.CurvWidth = 3;  // widening trunc(1.5) + 1 = 2
  tCurveRaster r;
  r.SetupSlice(static_cast<uint8_t>(c.Index), c.Min, c.Max, s);
  EXPECT_EQ(r.Active, c.Active);
  if (!c.Active) return;
  EXPECT_EQ(r.SliceFirstColumn, c.First);
  EXPECT_EQ(r.SliceColumns, c.Columns);
  EXPECT_EQ(r.PixelIndex.Columns(), c.Columns);
  EXPECT_EQ(r.PixelIndex.Rows(), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupSlice,
    testing::Values(
        // one thread, method 3: widened on both sides, clamped to the picture
        tSliceCase{"OneThreadRound", 1, 0, 3, 0, 0, true, 0, 100},
        tSliceCase{"OneThreadHexagon", 1, 0, 2, 0, 0, true, 0, 100},
        // four threads of 25 columns each, trunc(100 / 4) + 1 = 26
        tSliceCase{"InnerSlice", 4, 1, 3, 0, 0, true, 25, 26},
        tSliceCase{"LastSliceClamped", 4, 3, 3, 0, 0, true, 75, 25},
        tSliceCase{"FirstSliceWidened", 4, 0, 4, -6, 6, true, 18, 18},
        // reversed bounds mean the whole view, like equal ones
        tSliceCase{"ReversedBounds", 1, 0, 2, 6, -6, true, 0, 100},
        tSliceCase{"OutsideRight", 2, 0, 2, 20, 30, false, 0, 0},
        tSliceCase{"OutsideLeft", 2, 1, 2, -30, -20, false, 0, 0},
        tSliceCase{"PartlyOutside", 1, 0, 2, 5, 50, true, 75, 25},
        tSliceCase{"IndexBeyondCount", 2, 5, 2, 0, 0, false, 0, 0},
        tSliceCase{"NotANumber", 1, 0, 2, std::nan(""), 3, true, 0, 100}),
    [](const auto& info) { return std::string(info.param.Name); });

// Values from files are clamped before anything is sized by them.
TEST(ClampCurveSettings, FileValuesAreBroughtIntoRange) {
  struct tCase {
    int Threads, Mode, Hor, Ver;
    double Width, Unsharp;
    int ExpThreads, ExpHor, ExpVer;
    double ExpWidth, ExpUnsharp;
  };
  const tCase cases[] = {
      {0, 2, 4, 4, 1.5, 0.1, 1, 4, 4, 1.5, 0.1},
      {200, 2, 4, 4, 1.5, 0.1, 32, 4, 4, 1.5, 0.1},
      {4, 2, 0, 0, 1.5, 0.1, 4, 1, 1, 1.5, 0.1},
      {4, 3, 16, 16, 1.5, 0.1, 4, 8, 8, 1.5, 0.1},  // 256 samples do not fit a 64-bit mask
      {4, 1, 16, 15, 1.5, 0.1, 4, 16, 15, 1.5, 0.1},
      {4, 1, 255, 255, 1.5, 0.1, 4, 15, 15, 1.5, 0.1},
      {4, 2, 4, 4, -3, 1e-12, 4, 4, 4, 0, MinUnsharpnes},
      {4, 2, 4, 4, 1e9, std::nan(""), 4, 4, 4, MaxCurveWidth, -1},
  };
  for (const tCase& c : cases) {
    tGlobalSet s;
    s.ThreadCount = static_cast<uint8_t>(c.Threads);
    s.AA_Mode = static_cast<uint16_t>(c.Mode);
    s.AA_Level_hor = static_cast<uint8_t>(c.Hor);
    s.AA_Level_ver = static_cast<uint8_t>(c.Ver);
    s.CurvWidth = c.Width;
    s.unsharpnes = c.Unsharp;
    ClampCurveSettings(s);
    EXPECT_EQ(s.ThreadCount, c.ExpThreads);
    EXPECT_EQ(s.AA_Level_hor, c.ExpHor) << c.Hor << "x" << c.Ver << " mode " << c.Mode;
    EXPECT_EQ(s.AA_Level_ver, c.ExpVer) << c.Hor << "x" << c.Ver << " mode " << c.Mode;
    EXPECT_EQ(s.CurvWidth, c.ExpWidth);
    EXPECT_EQ(s.unsharpnes, c.ExpUnsharp);
  }
}

// More than 32 subsamples use the 64-bit masks; both stores give the same
// coverage for the same shape where the subsamples coincide.
TEST(Raster, WideMasksForMoreThan32Subsamples) {
  tGlobalSet s = View(20, 20, 0, 10, 0, 10);
  s.AA_Mode = 2;
  s.AA_Level_hor = 8;
  s.AA_Level_ver = 8;
  tSlice slice;
  slice.RunTerm("5", s);
  EXPECT_TRUE(slice.R.Masks32.empty());
  EXPECT_EQ(slice.R.Masks64.size(), slice.R.Pixels.size());
  // Rows 9 and 11: 4 of 8 subsample rows inside |y - 10| < 1.
  EXPECT_EQ(slice.CoverageAt(10, 9), 32);
  EXPECT_EQ(slice.CoverageAt(10, 10), 64);
  for (size_t i = 0; i < slice.R.Pixels.size(); ++i)
    EXPECT_EQ(std::popcount(slice.R.Masks64[i]), slice.R.Coverage[i]);
}

// The tetragon counts its steps; the buffered methods do not.
TEST(Raster, OnlyTheTetragonCountsSteps) {
  for (int mode = 1; mode <= 4; ++mode) {
    tGlobalSet s = View(20, 20, 0, 10, 0, 10);
    s.AA_Mode = mode;
    tSlice slice;
    slice.RunTerm("x", s);
    if (mode == 1)
      EXPECT_GT(slice.R.values, 30);  // 20 columns at half a pixel per step
    else
      EXPECT_EQ(slice.R.values, 0);
  }
}

// Steep branches near a pole reach the picture's first and last rows.
TEST(Raster, HyperbolaReachesTopAndBottomRows) {
  for (int mode = 1; mode <= 4; ++mode) {
    tGlobalSet s = View(40, 40, -2, 2, -10, 10);
    s.AA_Mode = mode;
    tSlice slice;
    slice.RunTerm("1/x", s);
    bool top = false, bottom = false;
    for (const tPix& p : slice.R.Pixels) {
      top |= p.Y == 0;
      bottom |= p.Y == 39;
    }
    EXPECT_TRUE(top && bottom) << "mode " << mode;
  }
}

}  // namespace
