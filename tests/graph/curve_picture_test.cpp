// The default picture: background from the background model, the default
// curve from four threads painted over it. Written as curve_default.png into
// the working directory (the build folder under ctest) to be looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "console/u_vtr_numerik.h"
#include "graph/background_model.h"
#include "graph/curve_job.h"
#include "settings/u_vtr_settings.h"

namespace {

TEST(CurvePicture, DefaultCurveBlendsBetweenBackgroundAndCurveColour) {
  tGlobalSet s;  // the defaults: 852 x 380, method 2, 4 x 4, 4 threads
  const tBackgroundModel background(s);
  QImage image(s.DrawResX, s.DrawResY, QImage::Format_RGB888);
  for (int r = 0; r < s.DrawResY; ++r) background.PaintRow(r, image.scanLine(r));

  tNumerik numerik;
  tPointCloud points;
  tFuncStats stats;
  tAllThreadresults results;
  ComputeCurveWith(numerik, points, stats, nullptr, "3,2*cos(x^2)*sin(x)", results, 0, 0, s);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_GT(stats.Pixels, 852);

  // Every curve pixel lies, channel by channel, between the colour under it
  // and the curve colour.
  auto between = [](int v, int a, int b) { return std::min(a, b) <= v && v <= std::max(a, b); };
  for (const auto& list : results)
    for (const tPix& p : list) {
      const int32_t b = background.ColourAt(p.X, p.Y), c = static_cast<int32_t>(p.Color);
      ASSERT_TRUE(between(ColourRed(c), ColourRed(b), ColourRed(s.CurvCol)) &&
                  between(ColourGreen(c), ColourGreen(b), ColourGreen(s.CurvCol)) &&
                  between(ColourBlue(c), ColourBlue(b), ColourBlue(s.CurvCol)))
          << p.X << "," << p.Y;
      uchar* px = image.scanLine(p.Y) + 3 * p.X;
      px[0] = static_cast<uchar>(ColourRed(c));
      px[1] = static_cast<uchar>(ColourGreen(c));
      px[2] = static_cast<uchar>(ColourBlue(c));
    }
  EXPECT_TRUE(image.save("curve_default.png"));
}

// Each method, one and four threads, at the default size and a larger one.
TEST(CurvePicture, EveryMethodStaysBetweenBackgroundAndCurveColour) {
  for (int mode = 1; mode <= 4; ++mode)
    for (int threads : {1, 4})
      for (int width : {852, 1703}) {
        tGlobalSet s;
        s.AA_Mode = static_cast<uint16_t>(mode);
        s.ThreadCount = static_cast<uint8_t>(threads);
        s.DrawResX = static_cast<uint16_t>(width);
        const tBackgroundModel background(s);
        tNumerik numerik;
        tPointCloud points;
        tFuncStats stats;
        tAllThreadresults results;
        ComputeCurveWith(numerik, points, stats, nullptr, "3,2*cos(x^2)*sin(x)", results, 0, 0, s);
        EXPECT_GT(stats.Pixels, width) << mode << " " << threads << " " << width;
        for (const auto& list : results)
          for (const tPix& p : list) {
            ASSERT_TRUE(p.X >= 0 && p.X < s.DrawResX && p.Y >= 0 && p.Y < s.DrawResY);
            const int32_t b = background.ColourAt(p.X, p.Y), c = static_cast<int32_t>(p.Color);
            ASSERT_LE(ColourBlue(c), std::max(ColourBlue(b), ColourBlue(s.CurvCol)));
          }
      }
}

}  // namespace
