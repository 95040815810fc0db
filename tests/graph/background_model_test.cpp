/*
 * Checks the per-pixel colours of tBackgroundModel. The axis wins over its halo, the halo over a
 * grid line, and a grid line over the background. View sets one grid line per unit, no ticks and
 * no user units.
 */
#include "graph/background_model.h"

#include <gtest/gtest.h>
#include "tests/graph/view_testing.h"

namespace {

tGlobalSet View(int w, int h, double xmin, double xmax, double ymin, double ymax) {
  tGlobalSet s = SizedView(w, h, xmin, xmax, ymin, ymax);
  // BgrdGrad -1 keeps the background flat, so pixels off all lines equal bgrdCol.
  s.BgrdGrad = -1;
  s.GridDensX = s.GridDensY = 1;
  s.PinSubDensX = s.PinSubDensY = 0;
  s.UseUsrDefUnits = false;
  return s;
}

TEST(BackgroundModel, LayersAxisOverHaloOverGridOverBackground) {
  tGlobalSet s = View(100, 100, -5, 5, -5, 5);
  tBackgroundModel m(s);
  // 10 pixels per unit: grid every 10 columns, axes at column/row 50.
  EXPECT_EQ(m.AxisColumn(), 50);
  EXPECT_EQ(m.AxisRow(), 50);
  EXPECT_EQ(m.ColourAt(50, 20), s.AxisCol);
  EXPECT_EQ(m.ColourAt(49, 20), HaloColour(s.AxisCol));
  EXPECT_EQ(m.ColourAt(51, 20), HaloColour(s.AxisCol));
  EXPECT_EQ(m.ColourAt(40, 25), s.GridCol);
  EXPECT_EQ(m.ColourAt(41, 25), s.bgrdCol);
  EXPECT_EQ(m.ColourAt(49, 50), s.AxisCol);  // x axis crosses the y axis halo
}

TEST(BackgroundModel, EmptyPictureOrInvalidViewHasNoLines) {
  tBackgroundModel empty(View(0, 0, -5, 5, -5, 5));
  EXPECT_EQ(empty.Width(), 0);
  // An xmin of 5 above an xmax of 1 makes the view invalid: no axis and a plain background.
  tGlobalSet bad = View(10, 10, 5, 1, -1, 1);
  tBackgroundModel m(bad);
  EXPECT_FALSE(m.YAxisDrawn());
  EXPECT_EQ(m.ColourAt(0, 0), bad.bgrdCol);
}

}  // namespace
