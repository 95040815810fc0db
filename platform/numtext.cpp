#include "platform/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, for the readers that have no locale-free form in the
// standard library. A GUI toolkit may switch the process to the user's
// locale, where strtod would stop at the point of "1.5e400".
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Writes the exponent of a "%.*G" text without "+" and leading zeros.
std::string TidyExponent(const std::string& s) {
  auto e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = false;
  size_t i = 0;
  if (i < exp.size() && (exp[i] == '+' || exp[i] == '-')) {
    neg = exp[i] == '-';
    ++i;
  }
  while (i + 1 < exp.size() && exp[i] == '0') ++i;
  return mant + "E" + (neg ? "-" : "") + exp.substr(i);
}

// Checks the strict syntax and turns the text into the C locale form that
// std::from_chars expects.
bool ToCForm(const std::string& text, std::string& out) {
  size_t i = 0, n = text.size();
  out.clear();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  size_t digits = 0;
  bool comma = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      out += c;
    } else if (c == ',' && !comma) {
      comma = true;
      out += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    out += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
    size_t expDigits = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) out += text[i];
    if (expDigits == 0) return false;
  }
  return i == n;
}

}  // namespace

std::string FloatToText(double value, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  char buf[64];
  // to_chars in general format is printf's %g in the C locale, whatever
  // locale the process runs in.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  s = TidyExponent(s);
  for (char& c : s)
    if (c == '.') c = ',';
  if (s == "-0") s = "0";
  return s;
}

bool TextToFloat(const std::string& text, double& out) {
  std::string c;
  if (!ToCForm(text, c)) return false;
  double v = 0;
  auto res = std::from_chars(c.data(), c.data() + c.size(), v);
  if (res.ec == std::errc::result_out_of_range)
    v = strtod_l(c.c_str(), nullptr, CLocale());  // 0 or a subnormal below the range, +-inf above it
  else if (res.ec != std::errc() || res.ptr != c.data() + c.size())
    return false;
  // A number too large for a double is no value to plot or store.
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

bool TextToLongDouble(const std::string& text, long double& out) {
  std::string c;
  if (!ToCForm(text, c)) return false;
  long double v = strtold_l(c.c_str(), nullptr, CLocale());
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

bool TextToInt(const std::string& text, int64_t& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // One sign at most: from_chars takes a "-" itself, so after a "+" none may follow.
  if (b != e && *b == '+') {
    ++b;
    if (b != e && *b == '-') return false;
  }
  if (b == e) return false;
  int64_t v = 0;
  auto res = std::from_chars(b, e, v);
  if (res.ec != std::errc() || res.ptr != e) return false;
  out = v;
  return true;
}
