// Small pixel and text operations on RGB888 pictures, shared by the
// coordinate system, the rulers, the overlay and the export. Everything is
// clipped to the picture, and every loop is bounded by its size.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "graph/graph_types.h"

struct tPoint2 {
  int X;
  int Y;
};

/// $00BBGGRR to QColor.
inline QColor ToQColor(int32_t c) { return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)); }

/// Sets one pixel of an RGB888 picture; outside the picture nothing happens.
void PutPixel(QImage& img, int x, int y, int32_t colour);

/// Fills the rectangle with corners (x0, y0) and (x1, y1), both included.
void FillRect(QImage& img, int x0, int y0, int x1, int y1, int32_t colour);

/// A 1-pixel line through the points, every corner included.
void DrawPolyline(QImage& img, std::initializer_list<tPoint2> points, int32_t colour);

/// A 1-pixel rectangle on the outermost pixels and a second one just inside.
void DrawFrame(QImage& img, int32_t outer, int32_t inner);

/// The drawing font ("Liberation Sans") at a height in pixels (at least 1).
QFont DrawingFont(int pixelSize);

/// A font size in points as pixels on a 96 dpi picture.
int PointsToPixels(double points);

/// Writes `text` with its top left corner at (x, y), or rotated by 90 degrees
/// reading upward from (x, y). With `box`, the text's extent (width of the
/// text, height of "8") is filled with that colour first. Returns the width.
int DrawBoxedText(QImage& img, const QFont& font, const std::string& text, int x, int y,
                  bool rotated, int32_t colour, const int32_t* box);

/// Copies `source` into `target` at (0, 0); a null target is left alone.
void CopyInto(QImage& target, const QImage& source);
