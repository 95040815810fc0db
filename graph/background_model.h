// The background of the graph picture as a function of the pixel: gradient,
// grid lines, axis halo, axes and axis ticks, in the order they are laid
// down. The coordinate system paints the picture from it, and the curve
// threads blend their pixels over ColourAt, so a curve pixel always mixes
// with the very colour that lies under it.
//
// Built once per drawing (cheap: one flag per column and per row); read-only
// afterwards, so any number of threads may share one.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_types.h"
#include "settings/u_vtr_settings.h"

class tBackgroundModel {
 public:
  /// The background for the view, colours, densities and picture size
  /// (DrawResX x DrawResY) of `s`.
  explicit tBackgroundModel(const tGlobalSet& s);

  int Width() const { return W; }
  int Height() const { return H; }

  /// Colour $00BBGGRR of pixel (c, r), 0 <= c < Width, 0 <= r < Height.
  int32_t ColourAt(int c, int r) const;

  /// The colour of the gradient alone at (c, r), without lines.
  int32_t GradientAt(int c, int r) const;

  /// Writes row r as Width() RGB888 triples (the QImage::Format_RGB888 layout).
  void PaintRow(int r, uint8_t* rgb) const;

  // What lies on a column or row (bits may combine).
  enum : uint8_t { OnGrid = 1, OnHalo = 2, OnAxis = 4 };
  uint8_t ColumnFlags(int c) const { return ColFlags[c]; }
  uint8_t RowFlags(int r) const { return RowFlagsV[r]; }

  /// Tick length t in pixels (1 to 4) for this picture size.
  int TickSize() const { return Tick; }
  /// Rounded axis column and row (may lie outside the picture); valid when
  /// the axis is drawn.
  int AxisColumn() const { return AxisC; }
  int AxisRow() const { return AxisR; }
  bool YAxisDrawn() const { return YAxis; }
  bool XAxisDrawn() const { return XAxis; }

  /// Grid densities in lines per world unit after the one-line-per-pixel
  /// limit, and tick densities (ticks per grid step) after theirs.
  double GridX() const { return Gx; }
  double GridY() const { return Gy; }
  double PinX() const { return Px; }
  double PinY() const { return Py; }

 private:
  int W = 0, H = 0;
  double Xmin = 0, Ymax = 0, ScaleX = 0, ScaleY = 0;
  double Gx = 0, Gy = 0, Px = 0, Py = 0;
  int Tick = 1;
  int AxisC = 0, AxisR = 0;
  bool YAxis = false, XAxis = false;
  int8_t Grad = -1;
  int32_t Bg1 = 0, Bg2 = 0, Grid = 0, Pin = 0, Axis = 0, Halo = 0;
  std::vector<uint8_t> ColFlags, RowFlagsV;
  // Ticks on the x axis: per column the rows [lo, hi] (lo > hi: none); ticks
  // on the y axis: per row the columns.
  std::vector<int> ColTickLo, ColTickHi, RowTickLo, RowTickHi;
  // The gradient per row (vertical) or per column (horizontal), or one colour.
  std::vector<int32_t> GradientLine;

  double XToPixel(double x) const { return (x - Xmin) * ScaleX; }
  double YToPixel(double y) const { return (Ymax - y) * ScaleY; }
};
