// Helpers shared by the curve computation tests: small views, one slice run
// directly, and the pixel lists of a curve checked and composed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "graph/raster.h"
#include "settings/u_vtr_settings.h"
#include "tests/graph/view_testing.h"

namespace curvetest {

/// A picture of w x h pixels showing [xmin, xmax] x [ymin, ymax], all white
/// (no grid, no ticks, white axes), black curve.
inline tGlobalSet View(int w, int h, double xmin, double xmax, double ymin, double ymax) {
  tGlobalSet s = SizedView(w, h, xmin, xmax, ymin, ymax);
  s.bgrdCol = s.bgrdCol2 = MakeColour(255, 255, 255);
  s.BgrdGrad = -1;
  s.AxisCol = MakeColour(255, 255, 255);  // axes and halo vanish in the white
  s.CurvCol = s.CurvCol2 = 0;
  s.CurvGrad = -1;
  s.GridDensX = s.GridDensY = 0;
  s.PinSubDensX = s.PinSubDensY = 0;
  s.UseUsrDefUnits = false;
  s.ThreadCount = 1;
  s.AA_Level_hor = s.AA_Level_ver = 4;
  s.CurvWidth = 2;
  s.unsharpnes = 0.5;
  return s;
}

/// One slice computed on the calling thread.
struct tSlice {
  tCurveRaster R;
  tAnalyse Kernel;
  void RunTerm(const std::string& term, const tGlobalSet& s, uint8_t index = 0, double min = 0,
               double max = 0) {
    R.SetupSlice(index, min, max, s);
    Kernel.PrepareTerm(term);
    R.Kernel = &Kernel;
    R.JobKind = jkTerm;
    R.Rasterize();
  }
  /// Coverage of pixel (c, r), 0 when untouched.
  int CoverageAt(int c, int r) const {
    for (size_t i = 0; i < R.Pixels.size(); ++i)
      if (R.Pixels[i].X == c && R.Pixels[i].Y == r) return R.Coverage[i];
    return 0;
  }
};

/// Every pixel inside the picture and at most once per list.
inline void ExpectSoundLists(const tAllThreadresults& lists, const tGlobalSet& s) {
  for (size_t t = 0; t < lists.size(); ++t) {
    std::set<std::pair<int, int>> seen;
    for (const tPix& p : lists[t]) {
      ASSERT_TRUE(p.X >= 0 && p.X < s.DrawResX && p.Y >= 0 && p.Y < s.DrawResY)
          << "thread " << t << " pixel " << p.X << "," << p.Y;
      ASSERT_TRUE(seen.insert({p.X, p.Y}).second) << "thread " << t << " twice " << p.X << "," << p.Y;
    }
  }
}

/// The picture the lists paint (later lists win), by (column, row).
inline std::map<std::pair<int, int>, uint32_t> Compose(const tAllThreadresults& lists) {
  std::map<std::pair<int, int>, uint32_t> m;
  for (const auto& l : lists)
    for (const tPix& p : l) m[{p.X, p.Y}] = p.Color;
  return m;
}

inline size_t PixelCount(const tAllThreadresults& lists) {
  size_t n = 0;
  for (const auto& l : lists) n += l.size();
  return n;
}

}  // namespace curvetest
