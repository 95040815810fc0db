// Numbers as text with the decimal comma. The comma is part of the data
// format, not a locale: nothing here reads or changes global locale state,
// and every function is safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>

/// `value` in the general format (fixed or scientific, whichever is shorter
/// for `digits` significant digits, trailing zeros removed) with a decimal
/// comma and an upper-case exponent marker without "+" and leading zeros:
/// 0,5  1234,5  1,5E-7  2E20  -INF  NAN.
std::string FloatToText(double value, int digits = 15);

/// Strict reading of a decimal number with an optional sign, digits, at most
/// one comma and an optional exponent E/e. A point, blanks or any trailing
/// character make it fail, and so does a value too large for a double (it
/// would be infinite); a value too small becomes 0 or a subnormal number.
/// Returns false and leaves `out` unchanged on failure.
bool TextToFloat(const std::string& text, double& out);

/// Like TextToFloat into a long double (too large: beyond the long double range).
bool TextToLongDouble(const std::string& text, long double& out);

/// Strict reading of a decimal integer with at most one sign that fits in
/// 64 bits.
bool TextToInt(const std::string& text, int64_t& out);
