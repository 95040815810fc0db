// Plot input preparation and the small parsers of the export (format by
// extension, "WxH" sizes). The drawing and saving of an export live in
// picture_export.cpp.
#include "graph/plot_pipeline.h"

#include <algorithm>

#include "platform/numtext.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The console's answer for one line; "" with the code in `error` when it
// reports an error or answers nothing.
std::string Evaluate(tKonsole& konsole, const std::string& line, int& error) {
  std::string out = konsole.Execute(line);
  error = konsole.GetError();
  if (error != 0) return "";
  if (out.empty()) error = 14;  // nothing to plot: as for an empty line
  return out;
}

constexpr size_t DrwIntName = 7;  // "drwint("

}  // namespace

std::string PreparePlotInput(tKonsole& konsole, const std::string& text, int& error) {
  error = 0;
  const std::string lower = Lower(text);
  if (lower.find("drwint(") != std::string::npos) {
    // drwint(<term>[;<constant>]): only the term goes through the console;
    // the constant stays as typed.
    const std::string item = Trim(lower);
    const std::string inner = item.size() > DrwIntName ? item.substr(DrwIntName, item.size() - DrwIntName - 1) : "";
    const size_t c = DrwIntSeparator(inner);
    const std::string out = Evaluate(konsole, inner.substr(0, c), error);
    if (out.empty()) return "";
    return "DrwInt(" + out + (c == std::string::npos ? "" : inner.substr(c)) + ")";
  }
  if (lower.find("pointcloud(") != std::string::npos) return text;
  return Evaluate(konsole, text, error);
}

bool PictureFormatFromFileName(const std::string& fileName, tPictureFormat& format) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = Lower(fileName.substr(dot));
  if (ext == ".bmp")
    format = tPictureFormat::Bmp;
  else if (ext == ".jpg" || ext == ".jpeg")
    format = tPictureFormat::Jpeg;
  else if (ext == ".png")
    format = tPictureFormat::Png;
  else
    return false;
  return true;
}

bool ParsePictureSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  if (!TextToInt(Trim(text.substr(0, x)), w) || !TextToInt(Trim(text.substr(x + 1)), h)) return false;
  // Far outside any picture size: clamp, the range check refuses it later.
  width = static_cast<int>(std::clamp<int64_t>(w, -1, 1 << 30));
  height = static_cast<int>(std::clamp<int64_t>(h, -1, 1 << 30));
  return true;
}
