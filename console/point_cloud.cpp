// The "pointcloud(" and "drwint(" plot items: reading, canonical writing and
// the split of an antiderivative item into term and constant.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "console/u_vtr_numerik.h"
#include "platform/numtext.h"

namespace {

constexpr size_t PointCloudNameLength = 10;  // "pointcloud"
constexpr size_t DrwIntNameLength = 7;        // "drwint("

std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsDigitsAndCommas(const std::string& t, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i])) && t[i] != ',') return false;
  return true;
}

// A coordinate as the canonical writer produces it: a signed decimal number,
// optionally followed by the exponent that the general format uses for very
// large and very small values (1E20, 1E-5), so that a canonical text reads
// back into the same points.
bool IsCoordinateText(const std::string& t) {
  size_t e = t.find_first_of("Ee");
  if (e == std::string::npos) return tNumerik::IsSignedNumberText(t);
  std::string mantissa = t.substr(0, e), exponent = t.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '-') exponent.erase(0, 1);
  return tNumerik::IsSignedNumberText(mantissa) && !exponent.empty() &&
         std::all_of(exponent.begin(), exponent.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

bool tNumerik::IsSignedNumberText(const std::string& t) {
  size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
  return t.size() > start && IsDigitsAndCommas(t, start, t.size());
}

void tNumerik::SortPointsByX(tPointCloud& points) {
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j)
      if (points[i].X > points[j].X) std::swap(points[i], points[j]);
}

std::string tNumerik::PointCloudText(const tPointCloud& points, char order, char connection) {
  std::string text = "pointcloud(";
  for (const tVec2D& p : points) text += FloatToText(p.X, 15) + "|" + FloatToText(p.Y, 15) + ";";
  text += order;
  text += ';';
  text += connection;
  text += ')';
  return text;
}

std::vector<std::string> tNumerik::SplitPointArguments(const std::string& text) {
  // Same walk as the console's argument splitter: the depth counts the
  // command's own bracket as 1, so a ";" separates only at the top level, and
  // the walk ends at the bracket that closes the command.
  auto depthStep = [](char c) { return c == '(' ? 1 : c == ')' ? -1 : 0; };
  std::vector<std::string> args(1);
  size_t p = 1;
  long depth = p < text.size() ? 1 + depthStep(text[p]) : 1;
  bool emptyArgument = false;
  while (depth != 0 && p < text.size()) {
    args.back() += text[p];
    ++p;
    if (p < text.size() && text[p] == ';' && depth == 1) {
      args.emplace_back();
      ++p;
      if (p < text.size()) depth += depthStep(text[p]);
    } else if (p < text.size()) {
      depth += depthStep(text[p]);
    }
  }
  for (const auto& a : args) emptyArgument = emptyArgument || a.empty();
  if (emptyArgument) Error = ecNotDefined;
  if (depth != 0) Error = ecBrackets;
  return args;
}

void tNumerik::ParsePointCloud(std::string& text, tPointCloud& points, char& order,
                               char& connection) {
  Error = 0;
  order = 's';
  connection = 'l';
  points.clear();
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  // A text that cannot hold an argument list is no item at all.
  if (text.size() <= PointCloudNameLength) {
    Error = ecArgumentCount;
    return;
  }
  if (text[text.size() - 2] == ';') {
    Error = ecNotDefined;
    return;
  }
  std::vector<std::string> args = SplitPointArguments(text.substr(PointCloudNameLength));
  if (Error == 0) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      size_t bar = arg.find('|');
      if (bar != std::string::npos) {
        std::string xText = arg.substr(0, bar), yText = arg.substr(bar + 1);
        tVec2D point;
        // "1,2,3" passes the character test but is no number, and a number
        // beyond the double range is no place to draw: dropped too.
        if (IsCoordinateText(xText) && IsCoordinateText(yText) && TextToFloat(xText, point.X) &&
            TextToFloat(yText, point.Y) && std::isfinite(point.X) && std::isfinite(point.Y))
          points.push_back(point);
      } else if (i + 2 == args.size()) {
        order = arg[0];
        if (order != 's' && order != 'u') Error = ecNotDefined;
      } else if (i + 1 == args.size()) {
        connection = arg[0];
        if (connection != 'l' && connection != 'n') Error = ecNotDefined;
      }
    }
  }
  text = PointCloudText(points, order, connection);
  if (order == 's') SortPointsByX(points);
}

int32_t PlotItemKind(const std::string& item) {
  std::string lower = LowerCase(item);
  if (lower.find("drwint(") != std::string::npos) return pkDrwInt;
  if (lower.find("pointcloud(") != std::string::npos) return pkPointCloud;
  return pkTerm;
}

size_t DrwIntSeparator(const std::string& inner) {
  size_t lastClose = inner.rfind(')');
  return inner.find(';', lastClose == std::string::npos ? 0 : lastClose + 1);
}

bool SplitDrwIntItem(const std::string& item, std::string& term, double& constant) {
  term.clear();
  constant = 0.0;
  std::string lower = LowerCase(item);
  size_t first = lower.find_first_not_of(" \t\r\n");
  size_t last = lower.find_last_not_of(" \t\r\n");
  if (first == std::string::npos || last - first + 1 <= DrwIntNameLength + 1) return false;
  std::string inner = lower.substr(first + DrwIntNameLength, last - first - DrwIntNameLength);
  size_t separator = DrwIntSeparator(inner);
  term = inner.substr(0, separator);
  if (separator != std::string::npos) {
    double value = 0.0;
    if (TextToFloat(inner.substr(separator + 1), value)) constant = value;
  }
  return true;
}
