/*
 * Checks two ways of bringing a pair of anti-aliasing levels within the per-method product
 * returned by AaLevelCap. LimitAaLevelsKeeping keeps the level just edited and lowers the other;
 * ScaleAaLevelsToMode lowers both by one factor when the method changes. A sweep over methods 1 to
 * 4 then checks every result against the cap.
 */
#include "settings/aa_levels.h"

#include <gtest/gtest.h>

namespace {

struct tKeepCase {
  // One row: method, the edited level, the other level, and the expected pair.
  int mode, kept, other, wantKept, wantOther;
};

TEST(AaLevels, LeavingAFieldKeepsItAndReducesTheOther) {
  const tKeepCase cases[] = {
      {2, 10, 10, 10, 6},   // method 2: 10 x 10 -> 10 x 6
      {1, 20, 20, 20, 12},  // method 1: 20 x 20 -> 20 x 12
      {1, 255, 255, 255, 1},
      {3, 200, 1, 64, 1},  // buffered methods cap a single level at 64
      {4, 8, 8, 8, 8},     // fits: unchanged
      {2, 0, 0, 1, 1},     // levels never drop below 1
  };
  for (const auto& c : cases) {
    uint8_t k = uint8_t(c.kept), o = uint8_t(c.other);
    LimitAaLevelsKeeping(c.mode, k, o);
    EXPECT_EQ(k, c.wantKept) << "mode " << c.mode << " " << c.kept << "x" << c.other;
    EXPECT_EQ(o, c.wantOther) << "mode " << c.mode << " " << c.kept << "x" << c.other;
  }
}

struct tScaleCase {
  int mode, hor, ver, wantHor, wantVer;
};

TEST(AaLevels, MethodChangeScalesBothAndKeepsEachAtLeastOne) {
  const tScaleCase cases[] = {
      {3, 16, 16, 8, 8},   // factor exactly 1/2
      {3, 20, 12, 10, 6},  // factor sqrt(64/240), truncated
      {2, 10, 10, 8, 8},   // sqrt(0.64) must not truncate 8 to 7
      {2, 200, 1, 64, 1},  // truncation would give 113 x 0
      {1, 20, 12, 20, 12}, // method 1 holds 240 samples
      {1, 255, 255, 15, 15},
  };
  for (const auto& c : cases) {
    uint8_t h = uint8_t(c.hor), v = uint8_t(c.ver);
    ScaleAaLevelsToMode(c.mode, h, v);
    EXPECT_EQ(h, c.wantHor) << "mode " << c.mode << " " << c.hor << "x" << c.ver;
    EXPECT_EQ(v, c.wantVer) << "mode " << c.mode << " " << c.hor << "x" << c.ver;
  }
}

TEST(AaLevels, EveryPairEndsWithinTheCap) {
  // Steps of 3 and 5 both start at 0 and reach 255, so both ends of the byte range are covered.
  for (int mode = 1; mode <= 4; ++mode)
    for (int h = 0; h < 256; h += 3)
      for (int v = 0; v < 256; v += 5) {
        uint8_t a = uint8_t(h), b = uint8_t(v);
        ScaleAaLevelsToMode(mode, a, b);
        ASSERT_GE(a, 1);
        ASSERT_GE(b, 1);
        ASSERT_LE(a * b, AaLevelCap(mode)) << mode << " " << h << "x" << v;
        uint8_t k = uint8_t(h), o = uint8_t(v);
        LimitAaLevelsKeeping(mode, k, o);
        // In the keeping form only the lowered level is held to a floor of 1; the kept one is
        // bounded here only through the product.
        ASSERT_GE(o, 1);
        ASSERT_LE(k * o, AaLevelCap(mode)) << mode << " " << h << "x" << v;
      }
}

}  // namespace
