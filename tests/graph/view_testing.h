// The settings record of a w x h picture showing [xmin, xmax] x [ymin, ymax];
// each graph test adds the colours and densities it looks at.
#pragma once

#include <cstdint>

#include "settings/u_vtr_settings.h"

inline tGlobalSet SizedView(int w, int h, double xmin, double xmax, double ymin, double ymax) {
  tGlobalSet s;
  s.DrawResX = static_cast<uint16_t>(w);
  s.DrawResY = static_cast<uint16_t>(h);
  s.xmin = xmin;
  s.xmax = xmax;
  s.ymin = ymin;
  s.ymax = ymax;
  return s;
}
