/*
 * Draws pixels, rectangles, clipped lines, frames and text into RGB888 pictures by writing
 * scan-line bytes directly, and uses QPainter only for text and whole-picture copies. FillRect,
 * DrawLine and DrawFrame all end in PutPixel, which drops any pixel outside the picture. DrawLine
 * first clips a segment with an endpoint outside the picture, then walks it pixel by pixel.
 * DrawBoxedText measures the text with the same font it paints with, so the box and the glyphs
 * line up.
 */
#include "graph/draw_helpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

void PutPixel(QImage& img, int x, int y, int32_t colour) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
  // Three bytes per pixel, red first, as RGB888 stores them; a picture of another format would get
  // its bytes mixed up here.
  uint8_t* p = img.scanLine(y) + 3 * x;
  p[0] = static_cast<uint8_t>(ColourRed(colour));
  p[1] = static_cast<uint8_t>(ColourGreen(colour));
  p[2] = static_cast<uint8_t>(ColourBlue(colour));
}

void FillRect(QImage& img, int x0, int y0, int x1, int y1, int32_t colour) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Corners are ordered before clamping, so a rectangle wholly outside ends up empty: x0 = -5, x1
  // = -2 gives x0 = 0, x1 = -2 and the loop never runs.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width() - 1);
  y1 = std::min(y1, img.height() - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) PutPixel(img, x, y, colour);
}

namespace {

// Cuts the segment to the picture (Liang-Barsky); false when it misses it.
// Endpoints far outside would otherwise make the pixel walk as long as the
// segment instead of as long as the picture.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, int w, int h) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  // The edges are the last pixel positions w - 1 and h - 1, so the clipped ends stay on pixels
  // that exist.
  const double q[4] = {x0, (w - 1) - x0, y0, (h - 1) - y0};
  for (int i = 0; i < 4; ++i) {
    // A zero p means the segment runs parallel to that edge; it is rejected only when it lies
    // wholly beyond it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment enters across this edge, which can raise the start parameter;
    // a positive p means it leaves, which can lower the end parameter.
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

void DrawLine(QImage& img, int ax, int ay, int bx, int by, int32_t colour) {
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return;
  // Segments already inside skip clipping and keep their exact integer ends.
  if (ax < 0 || ay < 0 || ax >= w || ay >= h || bx < 0 || by < 0 || bx >= w || by >= h) {
    double x0 = ax, y0 = ay, x1 = bx, y1 = by;
    if (!ClipSegment(x0, y0, x1, y1, w, h)) return;
    ax = RoundToInt(x0);
    ay = RoundToInt(y0);
    bx = RoundToInt(x1);
    by = RoundToInt(y1);
  }
  // Bresenham; both ends included.
  const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
  const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
  int err = dx + dy;
  // The guard caps the walk at w + h + 3 steps; a clipped line normally reaches its end well
  // before that and leaves through the break.
  for (int guard = 0; guard <= w + h + 2; ++guard) {
    PutPixel(img, ax, ay, colour);
    if (ax == bx && ay == by) break;
    const int e2 = 2 * err;
    // Both tests can pass in one step, which gives a diagonal move.
    if (e2 >= dy) {
      err += dy;
      ax += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ay += sy;
    }
  }
}

}  // namespace

void DrawPolyline(QImage& img, std::initializer_list<tPoint2> points, int32_t colour) {
  const tPoint2* prev = nullptr;
  for (const tPoint2& p : points) {
    if (prev) DrawLine(img, prev->X, prev->Y, p.X, p.Y, colour);
    prev = &p;
  }
}

void DrawFrame(QImage& img, int32_t outer, int32_t inner) {
  const int w = img.width(), h = img.height();
  auto rect = [&](int x0, int y0, int x1, int y1, int32_t c) {
    if (x0 > x1 || y0 > y1) return;
    FillRect(img, x0, y0, x1, y0, c);
    FillRect(img, x0, y1, x1, y1, c);
    FillRect(img, x0, y0, x0, y1, c);
    FillRect(img, x1, y0, x1, y1, c);
  };
  // The inner rectangle is skipped on a picture 2 pixels or less wide or tall, because its corners
  // then cross.
  rect(0, 0, w - 1, h - 1, outer);
  rect(1, 1, w - 2, h - 2, inner);
}

QFont DrawingFont(int pixelSize) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, pixelSize));
  return font;
}

// 96 pixels per inch against 72 points per inch: 12 points give 16 pixels.
int PointsToPixels(double points) { return std::max(1, RoundToInt(points * 96.0 / 72.0, 1, 1 << 20)); }

int DrawBoxedText(QImage& img, const QFont& font, const std::string& text, int x, int y, bool rotated,
                  int32_t colour, const int32_t* box) {
  const QFontMetrics fm(font);
  const QString t = QString::fromStdString(text);
  const int width = fm.horizontalAdvance(t);
  const int height = fm.height();  // the height of "8" is the font's line height
  if (box) {
    if (rotated)
      FillRect(img, x, y - width, x + height - 1, y - 1, *box);
    else
      FillRect(img, x, y, x + width - 1, y + height - 1, *box);
  }
  QPainter painter(&img);
  painter.setFont(font);
  painter.setPen(ToQColor(colour));
  if (rotated) {
    painter.translate(x, y);
    // Turning by -90 degrees makes the text read upward from (x, y); drawing at the ascent puts
    // the top of the glyphs on the line through x.
    painter.rotate(-90);
    painter.drawText(0, fm.ascent(), t);
  } else {
    painter.drawText(x, y + fm.ascent(), t);
  }
  return width;
}

void CopyInto(QImage& target, const QImage& source) {
  if (target.isNull() || source.isNull()) return;
  QPainter painter(&target);
  // Source mode replaces the target's pixels instead of blending over them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, source);
}
