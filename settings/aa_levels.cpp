#include "settings/aa_levels.h"

#include <algorithm>

int AaLevelCap(int mode) { return mode == 1 ? 255 : 64; }

void LimitAaLevelsKeeping(int mode, uint8_t& kept, uint8_t& other) {
  int cap = AaLevelCap(mode);
  int k = std::max<int>(kept, 1), o = std::max<int>(other, 1);
  if (mode != 1) k = std::min(k, 64);
  if (k * o > cap) o = cap / k;  // k <= cap, so o stays at least 1
  kept = static_cast<uint8_t>(k);
  other = static_cast<uint8_t>(o);
}

namespace {

// trunc(level * sqrt(cap / product)): the largest k with k^2 * product <=
// level^2 * cap, so no rounding of the square root can lose a whole level
// (10 x 10 under cap 64 gives 8 x 8, not 7 x 7).
int ScaledLevel(int level, int cap, int product) {
  int k = level;
  while (k > 0 && int64_t(k) * k * product > int64_t(level) * level * cap) --k;
  return k;
}

}  // namespace

void ScaleAaLevelsToMode(int mode, uint8_t& hor, uint8_t& ver) {
  int cap = AaLevelCap(mode);
  int h = hor, v = ver;
  int product = h * v;
  if (product > cap) {
    h = ScaledLevel(h, cap, product);
    v = ScaledLevel(v, cap, product);
  }
  h = std::max(h, 1);
  v = std::max(v, 1);
  while (h * v > cap) (h >= v ? h : v) -= 1;
  hor = static_cast<uint8_t>(h);
  ver = static_cast<uint8_t>(v);
}
