// Records handed between the computation threads and the drawing class, and
// the small numeric helpers every drawing routine shares.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/uFunclistDB.h"

/// One finished curve pixel: column, row (0 = top) and its colour $00BBGGRR,
/// already blended over the background.
struct tPix {
  int16_t X = 0;
  int16_t Y = 0;
  uint32_t Color = 0;
};
using tPixArray = std::vector<tPix>;

/// The pixel lists of one curve, one per thread, in thread order.
using tAllThreadresults = std::vector<tPixArray>;

/// Timings of one computation thread, whole milliseconds.
struct tThreadstats {
  int32_t t_postfx = 0;  // colouring the pixels
  int32_t t_init = 0;    // sizing and clearing the pixel index
  int32_t t_render = 0;  // sampling and rasterizing, colouring excluded
  int32_t t_parser = 0;  // preparing the term
  int64_t values = 0;    // sampling steps (tetragon method only)
};

/// Statistics of one curve.
struct tFuncStats {
  std::vector<tThreadstats> Threads;
  int64_t Pixels = 0;
};

/// One curve to draw: a copy of a list entry and its texts.
struct tDrawElement : tFuncSet {
  std::vector<std::string> Texts;
};
using tDrawList = std::vector<tDrawElement>;

/// The one rounding of the graph engine: to nearest, ties to even.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

/// RoundHalfEven as an int, clamped to [lo, hi]; NaN gives lo. Pixel positions
/// of far-away world coordinates stay representable this way.
inline int RoundToInt(double v, int lo = -(1 << 30), int hi = 1 << 30) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(RoundHalfEven(v));
}

// Colours are $00BBGGRR: red in the low byte.
inline int ColourRed(int32_t c) { return c & 0xFF; }
inline int ColourGreen(int32_t c) { return (c >> 8) & 0xFF; }
inline int ColourBlue(int32_t c) { return (c >> 16) & 0xFF; }
inline int32_t MakeColour(int r, int g, int b) {
  return static_cast<int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

/// The light halo of a colour: each channel plus 120, capped at 255.
inline int32_t HaloColour(int32_t c) {
  auto h = [](int v) { return v + 120 > 255 ? 255 : v + 120; };
  return MakeColour(h(ColourRed(c)), h(ColourGreen(c)), h(ColourBlue(c)));
}
