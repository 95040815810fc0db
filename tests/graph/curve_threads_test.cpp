// Whole curves through their threads: slices agree with one thread, integral
// curves follow their antiderivative across slice borders, point clouds pick
// their method, and bad input ends in a clear, bounded result.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "console/u_vtr_numerik.h"
#include "graph/curve_job.h"
#include "graph/uGraphCom.h"
#include "tests/graph/curve_test_util.h"

namespace {

using curvetest::Compose;
using curvetest::ExpectSoundLists;
using curvetest::PixelCount;
using curvetest::View;

struct tCurve {
  tNumerik Numerik;
  tPointCloud Points;
  tFuncStats Stats;
  tAllThreadresults Results;
  void Run(const std::string& item, const tGlobalSet& s, double min = 0, double max = 0,
           const std::atomic<bool>* cancel = nullptr) {
    ComputeCurveWith(Numerik, Points, Stats, cancel, item, Results, min, max, s);
  }
};

// Columns that two slices of the curve may both write.
std::set<int> SharedColumns(const tGlobalSet& s, double min, double max) {
  std::map<int, int> writers;
  tGlobalSet c = s;
  ClampCurveSettings(c);
  for (int i = 0; i < c.ThreadCount; ++i) {
    tCurveRaster r;
    r.SetupSlice(static_cast<uint8_t>(i), min, max, c);
    for (int col = r.SliceFirstColumn; col < r.SliceFirstColumn + r.SliceColumns; ++col) ++writers[col];
  }
  std::set<int> shared;
  for (auto [col, n] : writers)
    if (n > 1) shared.insert(col);
  return shared;
}

// With slices a whole number of steps wide, four threads sample the same
// points as one and paint the same picture, apart from the shared columns.
class OneAndFourThreads : public testing::TestWithParam<int> {};

TEST_P(OneAndFourThreads, SamePicture) {
  tGlobalSet s = View(64, 32, -8, 8, -4, 4);  // 4 pixels per unit, slices of 16 columns
  s.AA_Mode = static_cast<uint16_t>(GetParam());
  s.CurvWidth = 1.5;
  s.unsharpnes = 1;  // one column per step: no segment is merged
  tCurve one, four;
  s.ThreadCount = 1;
  one.Run("3,2*cos(x^2)*sin(x)", s);
  s.ThreadCount = 4;
  four.Run("3,2*cos(x^2)*sin(x)", s);
  ASSERT_EQ(one.Results.size(), 1u);
  ASSERT_EQ(four.Results.size(), 4u);
  ExpectSoundLists(one.Results, s);
  ExpectSoundLists(four.Results, s);
  const std::set<int> shared = SharedColumns(s, 0, 0);
  EXPECT_FALSE(shared.empty());
  auto a = Compose(one.Results), b = Compose(four.Results);
  ASSERT_GT(a.size(), 100u);
  size_t compared = 0;
  for (auto& [pos, colour] : a) {
    if (shared.count(pos.first)) continue;
    ++compared;
    auto it = b.find(pos);
    ASSERT_NE(it, b.end()) << "missing " << pos.first << "," << pos.second;
    EXPECT_EQ(it->second, colour) << "at " << pos.first << "," << pos.second;
  }
  for (auto& [pos, colour] : b) {
    if (shared.count(pos.first)) continue;
    EXPECT_TRUE(a.count(pos)) << "extra " << pos.first << "," << pos.second;
  }
  EXPECT_GT(compared, 100u);
  EXPECT_EQ(four.Stats.Pixels, static_cast<int64_t>(PixelCount(four.Results)));
  EXPECT_EQ(four.Stats.Threads.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Methods, OneAndFourThreads, testing::Values(1, 2, 3, 4));

// Weighted mean row of the curve in each column, from the colours of a black
// curve on white.
std::map<int, double> MeanRows(const tAllThreadresults& lists) {
  std::map<int, std::pair<double, double>> acc;
  for (const auto& [pos, colour] : Compose(lists)) {
    const double a = (255 - ColourRed(static_cast<int32_t>(colour))) / 255.0;
    acc[pos.first].first += a * pos.second;
    acc[pos.first].second += a;
  }
  std::map<int, double> rows;
  for (auto& [c, v] : acc)
    if (v.second > 0.5) rows[c] = v.first / v.second;
  return rows;
}

// "drwint(" of 3x^2 with constant 1 is x^3 + 1: every column, slice borders
// included, sits on it.
struct tIntegralCase {
  int Threads, Mode;
};

class IntegralCurve : public testing::TestWithParam<tIntegralCase> {};

TEST_P(IntegralCurve, FollowsTheAntiderivativeAcrossSliceBorders) {
  tGlobalSet s = View(80, 60, -2, 2, -6, 8);  // 20 px per x unit, 60/14 per y unit
  s.ThreadCount = static_cast<uint8_t>(GetParam().Threads);
  s.AA_Mode = static_cast<uint16_t>(GetParam().Mode);
  s.CurvWidth = 1.5;
  s.unsharpnes = 0.25;
  tCurve curve;
  curve.Run("drwint(3*x^2;1)", s);
  ExpectSoundLists(curve.Results, s);
  const auto rows = MeanRows(curve.Results);
  int checked = 0;
  for (auto [c, row] : rows) {
    const double x = -2 + c / 20.0;
    const double expected = (8 - (x * x * x + 1)) * 60 / 14;
    if (expected < 2 || expected > 57) continue;  // stroke cut by the picture's edge
    EXPECT_NEAR(row, expected, 0.45) << "column " << c;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Slices, IntegralCurve,
                         testing::Values(tIntegralCase{1, 3}, tIntegralCase{4, 3}, tIntegralCase{4, 2},
                                         tIntegralCase{5, 4}, tIntegralCase{4, 1}));

TEST(IntegralStarts, AntiderivativeAtEachSliceStart) {
  tNumerik n;
  // 3x^2 from the value 1 at 0: x^3 + 1 at -2, -1, 0, 1.
  const auto starts = IntegralStarts(n, "3*x^2", 1, -2, 2, 4, 0.01);
  ASSERT_EQ(starts.size(), 4u);
  const double expected[] = {-7, 0, 1, 2};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(starts[i], expected[i], 1e-3) << "slice " << i;
}

// The integration range is the view's part of the interval, like the slices.
TEST(IntegralCurve, IntervalBeyondTheViewIsClampedLikeTheSlices) {
  tGlobalSet s = View(80, 60, -2, 2, -6, 8);
  s.ThreadCount = 4;
  s.AA_Mode = 3;
  s.unsharpnes = 0.25;
  tCurve clamped, whole;
  clamped.Run("drwint(3*x^2;1)", s, -100, 100);
  whole.Run("drwint(3*x^2;1)", s);
  EXPECT_EQ(Compose(clamped.Results), Compose(whole.Results));
}

TEST(IntegralCurve, NeedsAPositiveStep) {
  for (double u : {0.0, -1.0}) {
    tGlobalSet s = View(40, 40, -2, 2, -2, 2);
    s.AA_Mode = 1;
    s.unsharpnes = u;
    tCurve curve;
    curve.Run("drwint(x)", s);
    EXPECT_EQ(PixelCount(curve.Results), 0u) << u;
  }
}

// A random number in the term is drawn once per curve, not once per slice:
// the line through the origin has one slope in all slices.
TEST(CurveThreads, ConsoleRunsOncePerCurve) {
  tGlobalSet s = View(64, 64, -8, 8, -8, 8);
  s.ThreadCount = 8;
  s.AA_Mode = 3;
  tCurve curve;
  curve.Run("x*zufallszahl(1000)/1000", s);
  const auto rows = MeanRows(curve.Results);
  // Slope in pixels from the columns left and right of the centre.
  double slope = 0;
  bool haveSlope = false;
  for (auto [c, row] : rows) {
    if (row < 2 || row > 61) continue;
    const double x = c - 32, y = 32 - row;
    if (std::fabs(x) < 8) continue;
    if (!haveSlope) {
      slope = y / x;
      haveSlope = true;
    }
    EXPECT_NEAR(y / x, slope, 0.03) << "column " << c;
  }
  EXPECT_TRUE(haveSlope);
}

// Point clouds: the option letters choose discs or round-capped strokes.
struct tCloudCase {
  const char* Item;
  bool Drawn;
  bool Joined;  // pixels halfway between the two distant points
};

class PointCloud : public testing::TestWithParam<tCloudCase> {};

TEST_P(PointCloud, OptionsChooseTheMethod) {
  tGlobalSet s = View(64, 32, -8, 8, -4, 4);
  s.ThreadCount = 3;
  s.AA_Mode = 1;  // overridden for point clouds
  s.AA_Level_hor = s.AA_Level_ver = 15;  // must shrink to fit a 64-bit mask
  tCurve curve;
  curve.Run(GetParam().Item, s);
  ExpectSoundLists(curve.Results, s);
  const auto picture = Compose(curve.Results);
  EXPECT_EQ(!picture.empty(), GetParam().Drawn);
  EXPECT_EQ(picture.count({32, 16}) == 1, GetParam().Joined);  // (0, 0)
}

INSTANTIATE_TEST_SUITE_P(
    Options, PointCloud,
    testing::Values(tCloudCase{"pointcloud(-4|0;4|0;s;l)", true, true},
                    tCloudCase{"pointcloud(-4|0;4|0;s;n)", true, false},
                    tCloudCase{"pointcloud(4|0;-4|0;u;l)", true, false},
                    tCloudCase{"pointcloud(-4|0;4|0;u;n)", true, false},
                    tCloudCase{"pointcloud(-4|0;4|0)", true, true},       // defaults s and l
                    tCloudCase{"pointcloud(-4|0;4|0;x;l)", true, false},  // unreadable letters: discs
                    tCloudCase{"pointcloud(-4|0;4|0;;)", false, false},   // unreadable: no points
                    tCloudCase{"pointcloud(-4|0)", true, false},
                    tCloudCase{"pointcloud(1|1;1|1;s;l)", true, false},  // equal points: one disc
                    tCloudCase{"pointcloud(-4|0;1000000000000|0;s;l)", true, true},
                    tCloudCase{"pointcloud(-4|0;-4|1000000000000;s;l)", true, false}));

TEST(PointCloudAaMode, ByOptionsAndCount) {
  struct tCase {
    const char* Options;
    size_t Count;
    int Mode;
  };
  const tCase cases[] = {{"sl", 2, 4}, {"sn", 2, 3}, {"ul", 5, 3}, {"un", 5, 3},
                         {"sl", 1, 3}, {"s", 3, 3},  {"", 3, 3},   {"xy", 3, 3}};
  for (const tCase& c : cases)
    EXPECT_EQ(PointCloudAaMode(c.Options, c.Count), c.Mode) << c.Options << " " << c.Count;
}

// Bad input: no crash, no endless loop, nothing outside the picture, and a
// clear result.
struct tBadCase {
  const char* Name;
  const char* Item;
  int Width, Height;
  double Xmin, Xmax;
  int Threads, Mode;
  double Unsharpnes;
  double Min, Max;
  int ExpectThreads;
  int Pixels;  // 0: none, 1: some, -1: either
};

class BadInput : public testing::TestWithParam<tBadCase> {};

TEST_P(BadInput, BoundedAndClear) {
  const tBadCase& c = GetParam();
  tGlobalSet s = View(c.Width, c.Height, c.Xmin, c.Xmax, -5, 5);
  s.ThreadCount = static_cast<uint8_t>(c.Threads);
  s.AA_Mode = static_cast<uint16_t>(c.Mode);
  s.unsharpnes = c.Unsharpnes;
  s.GridDensX = s.GridDensY = 0;
  tCurve curve;
  curve.Run(c.Item, s, c.Min, c.Max);
  EXPECT_EQ(static_cast<int>(curve.Results.size()), c.ExpectThreads);
  EXPECT_EQ(static_cast<int>(curve.Stats.Threads.size()), c.ExpectThreads);
  ExpectSoundLists(curve.Results, s);
  if (c.Pixels == 0) {
    EXPECT_EQ(PixelCount(curve.Results), 0u);
  } else if (c.Pixels == 1) {
    EXPECT_GT(PixelCount(curve.Results), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        tBadCase{"AllUndefined", "ln(-1-x^2)", 100, 50, -5, 5, 4, 2, 0.5, 0, 0, 4, 0},
        tBadCase{"AllUndefinedTetragon", "ln(-1-x^2)", 100, 50, -5, 5, 4, 1, 0, 0, 0, 4, 0},
        tBadCase{"NotATerm", "ERROR: 3 x", 100, 50, -5, 5, 4, 2, 0.5, 0, 0, 4, 0},
        tBadCase{"EmptyItem", "", 100, 50, -5, 5, 4, 2, 0.5, 0, 0, 4, 0},
        tBadCase{"BillionWide", "sin(x)", 100, 50, -1e9, 1e9, 4, 2, 0.5, 0, 0, 4, 1},
        // Noise: the adaptive step goes down to 2e-4 columns, so keep it narrow.
        tBadCase{"BillionWideTetragon", "sin(x)", 20, 50, -1e9, 1e9, 4, 1, 0, 0, 0, 4, 1},
        tBadCase{"TinyView", "x", 100, 50, 5, 5 + 1e-12, 4, 3, 0.5, 0, 0, 4, 1},
        tBadCase{"BelowDoubleSpacing", "x", 100, 50, 5, 5.000000000000001, 2, 2, 0.1, 0, 0, 2, -1},
        tBadCase{"BelowDoubleSpacingAdaptive", "x", 100, 50, 5, 5.000000000000001, 2, 1, 0, 0, 0, 2, -1},
        tBadCase{"ThreadCountZero", "x", 100, 50, -5, 5, 0, 2, 0.5, 0, 0, 1, 1},
        tBadCase{"ThreadCount200", "x", 100, 50, -5, 5, 200, 2, 0.5, 0, 0, 32, 1},
        tBadCase{"OnePixel", "x", 1, 1, -5, 5, 4, 4, 0.5, 0, 0, 4, 1},
        tBadCase{"OnePixel32Threads", "0", 1, 1, -5, 5, 32, 3, 0.5, 0, 0, 32, 1},
        tBadCase{"ReversedInterval", "x", 100, 50, -5, 5, 4, 2, 0.5, 3, -3, 4, 1},
        tBadCase{"IntervalOutside", "x", 100, 50, -5, 5, 4, 2, 0.5, 10, 20, 4, 0},
        tBadCase{"NegativeUnsharpnes", "x", 100, 50, -5, 5, 4, 1, -1, 0, 0, 4, 0},
        tBadCase{"ZeroUnsharpnesBuffered", "x", 100, 50, -5, 5, 4, 2, 0, 0, 0, 4, 0},
        tBadCase{"TinyUnsharpnes", "x", 20, 10, -5, 5, 2, 2, 1e-300, 0, 0, 2, 1},
        tBadCase{"NoMethod", "x", 100, 50, -5, 5, 4, 7, 0.5, 0, 0, 4, 0},
        tBadCase{"EmptyView", "x", 100, 50, 5, 5, 4, 2, 0.5, 0, 0, 4, 0},
        tBadCase{"Large", "sin(x)", 8000, 8000, -5, 5, 4, 2, 0.5, 0, 0, 4, 1},
        // Pixel positions are 16-bit: columns beyond 32767 are not written.
        tBadCase{"WiderThanPixelPositions", "0", 40000, 10, -5, 5, 2, 3, 0.5, 0, 0, 2, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CurveThreads, CancelledBeforeTheStartDrawsNothing) {
  std::atomic<bool> cancel{true};
  tGlobalSet s = View(100, 50, -5, 5, -5, 5);
  s.ThreadCount = 4;
  for (int mode = 1; mode <= 4; ++mode) {
    s.AA_Mode = static_cast<uint16_t>(mode);
    s.unsharpnes = mode == 1 ? 0 : 0.5;
    tCurve curve;
    curve.Run("sin(x)", s, 0, 0, &cancel);
    EXPECT_EQ(PixelCount(curve.Results), 0u) << "mode " << mode;
    curve.Run("drwint(x)", s, 0, 0, &cancel);
    EXPECT_EQ(PixelCount(curve.Results), 0u) << "integral, mode " << mode;
  }
  tCurve cloud;
  cloud.Run("pointcloud(1|1;2|2;3|1;s;l)", s, 0, 0, &cancel);
  EXPECT_EQ(PixelCount(cloud.Results), 0u) << "points";
}

TEST(GraphCom, FourMebibyteStackAndInactiveWhenEmpty) {
  tGlobalSet s = View(100, 50, -5, 5, -5, 5);
  tGraphCom empty(true, 0, std::string(), 0, 0, s);
  EXPECT_EQ(empty.stackSize(), 4194304u);
  EXPECT_FALSE(empty.Active);
  tGraphCom noPoints(true, 0, std::make_shared<const tPointCloud>(), 0, 0, s);
  EXPECT_FALSE(noPoints.Active);
  EXPECT_EQ(noPoints.JobKind, jkPoints);
  empty.start();
  empty.Join();
  EXPECT_TRUE(empty.GetPixels().empty());
  EXPECT_FALSE(empty.Failed());
}

// An exception in the thread body ends the thread, not the program; the
// slice hands back no pixels.
class tThrowingCom : public tGraphCom {
 public:
  using tGraphCom::tGraphCom;
  void Execute() override {
    Pixels.push_back(tPix{1, 1, 0});
    throw std::runtime_error("out of memory");
  }
};

TEST(GraphCom, ExceptionInTheBodyHandsBackNoPixels) {
  tGlobalSet s = View(100, 50, -5, 5, -5, 5);
  tThrowingCom t(true, 0, "x", 0, 0, s);
  t.start();
  t.Join();
  EXPECT_TRUE(t.Failed());
  EXPECT_TRUE(t.GetPixels().empty());
}

TEST(GraphCom, StartedUnsuspendedAndDestroyedWhileRunning) {
  tGlobalSet s = View(400, 200, -5, 5, -5, 5);
  s.AA_Mode = 1;
  s.unsharpnes = 1e-4;  // long enough to be running at destruction
  auto t = std::make_unique<tGraphCom>(false, 0, "sin(x)", 0, 0, s);
  t.reset();  // stops and joins; the sanitizers see no race and no leak
  SUCCEED();
}

}  // namespace
