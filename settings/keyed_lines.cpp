/*
 * Converts between keyed lines and record fields: it trims and splits a line into key and value,
 * writes the key prefix, and reads and writes each field type. The header's templates use
 * std::visit to pick an overload by the field's C++ type, so each overload here alone decides that
 * type's text form. A failed read leaves the field unchanged. Every value written reads back,
 * except non-finite floating values, which KeyedFieldLine replaces by the row's default.
 */
#include "settings/keyed_lines.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/numtext.h"

namespace {

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Upper-cases only ASCII letters in `text` and needs the lengths to match, so "True" matches
// "TRUE" and "TRUEX" does not.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
  size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

bool ReadInteger(const std::string& text, int64_t& out) { return TextToInt(text, out); }

// Keeps the low bits of the value, as a field of that width does.
template <class T>
bool ReadLowBits(const std::string& text, T& out) {
  int64_t v = 0;
  if (!ReadInteger(text, v)) return false;
  out = static_cast<T>(v);
  return true;
}

// Narrowing a floating value that is out of range of the target is undefined;
// such values become infinities of their sign (written, they do not read back).
double NarrowToDouble(long double v) {
  if (std::isfinite(v) && std::fabs(v) > DBL_MAX) return v < 0 ? -INFINITY : INFINITY;
  return static_cast<double>(v);
}

}  // namespace

std::string TrimControl(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsControlOrBlank(s[b])) ++b;
  while (e > b && IsControlOrBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Only the first "#" counts, so the key is the text before it. For "5008 #AA_Level_hor| 4" the key
// is 5008 and the value is "4"; the name is never looked at.
bool SplitKeyedLine(const std::string& line, int64_t& key, std::string& value) {
  size_t hash = line.find('#');
  size_t bar = line.find('|');
  size_t at = line.find('@');
  if (hash == std::string::npos || bar == std::string::npos || bar < hash + 2) return false;
  size_t valueEnd = line.size();
  if (at != std::string::npos) {
    if (at <= bar + 1) return false;
    valueEnd = at;
  }
  int64_t k = 0;
  if (!ReadInteger(TrimControl(line.substr(0, hash)), k)) return false;
  key = k;
  value = TrimControl(line.substr(bar + 1, valueEnd - bar - 1));
  return true;
}

// "%04d" pads to at least four digits; 5 gives "0005", and 12345 keeps all five digits.
std::string KeyText(int32_t key, const char* name) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(key));
  return std::string(buf) + " #" + name + "| ";
}

// Counts characters, not bytes: for "äb" with maxChars 1, the lead byte 0xC3 takes its
// continuation byte 0xA4, so end is 2 and the result is "ä".
std::string CutShortString(const std::string& s, size_t maxChars) {
  if (maxChars == 0) return s;
  size_t end = 0;
  for (size_t chars = 0; end < s.size() && chars < maxChars; ++chars) {
    size_t len = 1;
    while (len < 4 && end + len < s.size() && (static_cast<unsigned char>(s[end + len]) & 0xC0) == 0x80) ++len;
    end += len;
  }
  return s.substr(0, end);
}

// An integer is tried first and a floating number second, where any non-zero value is true. Only
// then are the words TRUE and FALSE accepted, in any case.
bool ReadFieldValue(const std::string& text, bool& out, size_t) {
  int64_t i = 0;
  double d = 0;
  if (ReadInteger(text, i)) {
    out = i != 0;
  } else if (TextToFloat(text, d)) {
    out = d != 0;
  } else if (EqualsIgnoringCase(text, "TRUE")) {
    out = true;
  } else if (EqualsIgnoringCase(text, "FALSE")) {
    out = false;
  } else {
    return false;
  }
  return true;
}

bool ReadFieldValue(const std::string& text, int8_t& out, size_t) { return ReadLowBits(text, out); }
bool ReadFieldValue(const std::string& text, uint8_t& out, size_t) { return ReadLowBits(text, out); }
bool ReadFieldValue(const std::string& text, uint16_t& out, size_t) { return ReadLowBits(text, out); }
bool ReadFieldValue(const std::string& text, int32_t& out, size_t) { return ReadLowBits(text, out); }

// The list file writes its long doubles with double precision, so only what
// a double holds reads back.
bool ReadFieldValue(const std::string& text, long double& out, size_t) {
  long double v = 0;
  // The comparison is false for NaN as well as for infinities and out-of-range values, so all of
  // these are refused.
  if (!TextToLongDouble(text, v) || !(std::fabs(v) <= DBL_MAX)) return false;
  out = v;
  return true;
}

bool ReadFieldValue(const std::string& text, double& out, size_t) { return TextToFloat(text, out); }

bool ReadFieldValue(const std::string& text, float& out, size_t) {
  double d = 0;
  // Values larger in magnitude than FLT_MAX are refused rather than narrowed.
  if (!TextToFloat(text, d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

// A string read never fails; longer text is cut to maxChars characters.
bool ReadFieldValue(const std::string& text, std::string& out, size_t maxChars) {
  out = CutShortString(text, maxChars);
  return true;
}

// True is written as -1, which reads back through the integer branch as non-zero.
std::string FieldValueText(bool value, size_t) { return value ? "-1" : "0"; }
std::string FieldValueText(int8_t value, size_t) { return std::to_string(value); }
std::string FieldValueText(uint8_t value, size_t) { return std::to_string(value); }
std::string FieldValueText(uint16_t value, size_t) { return std::to_string(value); }
std::string FieldValueText(int32_t value, size_t) { return std::to_string(value); }
std::string FieldValueText(float value, size_t) { return FloatToText(value, 15); }
std::string FieldValueText(double value, size_t) { return FloatToText(value, 15); }
// The value is narrowed before formatting, so a long double beyond double range is written as an
// infinity. Its text then fails to read back, and KeyedFieldLine writes the default instead.
std::string FieldValueText(long double value, size_t) { return FloatToText(NarrowToDouble(value), 15); }
std::string FieldValueText(const std::string& value, size_t maxChars) { return CutShortString(value, maxChars); }
