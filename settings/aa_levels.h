// Limits of the anti-aliasing levels. The product of the two levels must fit
// the coverage store of the method: one byte of counts per pixel for method 1
// (at most 255 samples), a 64-bit mask for methods 2 to 4 (at most 64).
// The editors, the settings dialog and the curve computation share these
// rules, so a level pair that one of them accepts is drawable by all.
#pragma once

#include <cstdint>

/// Largest product of the two levels for an anti-aliasing method (1 to 4;
/// anything else is treated like the buffered methods).
int AaLevelCap(int mode);

/// The level the user just left (`kept`) stays, capped at 64 for methods 2 to
/// 4; the other level is reduced to trunc(cap / kept) when the product is
/// above the cap. Both end at least 1.
void LimitAaLevelsKeeping(int mode, uint8_t& kept, uint8_t& other);

/// After a change of method: when the product is above the cap, both levels
/// are multiplied by sqrt(cap / product) and truncated (exactly, in integers);
/// then each level is at least 1 and, should the product still be above the
/// cap, the larger level is lowered until it fits.
void ScaleAaLevelsToMode(int mode, uint8_t& hor, uint8_t& ver);
