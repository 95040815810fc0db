// Settings files, list files and recent-terms files of any content load
// without a crash, and what they load as writes a text that reads back to
// itself.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/userdialog.h"
#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

namespace {

// Lines as the text-file reader gives them: split at "\n", a "\r" before it dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
  }
}

std::vector<std::string> SettingsText(const tVtrSettings& s, const std::vector<std::string>& lines) {
  tGlobalSet set;
  s.ApplySettingsLines(lines, set);
  return tVtrSettings::SettingsFileLines(set);
}

std::vector<std::string> ListText(const std::vector<std::string>& lines) {
  tFunclist list;
  tListOptions options;
  tFunclistDB::ApplyListLines(lines, true, list, options);
  return tFunclistDB::ListFileLines(list, options);
}

// One scratch file for the whole run, removed at exit.
std::string ScratchFile() {
  static std::string path = [] {
    char dir[] = "/tmp/vtr_settings_fuzz_XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    static std::string dirName = dir;
    std::atexit([] {
      std::remove((dirName + "/input").c_str());
      ::rmdir(dirName.c_str());
    });
    return dirName + "/input";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tScriptedDialog dialog;
  static tUserDialogScope scope(dialog);
  dialog.Records.clear();

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(input);
  tVtrSettings settings;

  // Untrimmed lines straight into the line parser.
  tGlobalSet set;
  for (const auto& line : lines) settings.ParseLine(line, set);
  // No file value is infinite or NaN, and the correction keeps a valid range
  // valid and finite, whatever the picture size.
  Check(std::isfinite(set.xmin) && std::isfinite(set.xmax) && std::isfinite(set.ymin) && std::isfinite(set.ymax),
        "a bound read as infinite or NaN");
  const tGlobalSet fixed = settings.ApplyDistortionFree(set);
  if (set.xmin < set.xmax && set.ymin < set.ymax)
    Check(std::isfinite(fixed.xmin) && std::isfinite(fixed.xmax) && std::isfinite(fixed.ymin) &&
              std::isfinite(fixed.ymax) && fixed.xmin < fixed.xmax && fixed.ymin < fixed.ymax,
          "distortion-free correction broke a valid range");

  // Text written from what was read is stable from the second round on (the
  // first may still lose blanks that a short-string cut left at the end).
  auto settings1 = SettingsText(settings, lines);
  auto settings2 = SettingsText(settings, settings1);
  Check(SettingsText(settings, settings2) == settings2, "settings text not stable");
  auto list1 = ListText(lines);
  auto list2 = ListText(list1);
  Check(ListText(list2) == list2, "list text not stable");

  // The same input through the file readers.
  const std::string path = ScratchFile();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    tGlobalSet fromFile;
    Check(settings.LoadFromFile(fromFile, path), "settings file not read");
    Check(tVtrSettings::SettingsFileLines(fromFile) == settings1, "file and lines read differently");
    tFunclistDB db;
    Check(db.OpenList(path), "list file not read");
    tFunclist effective;
    db.EffectiveList(effective, fromFile);
    std::vector<std::string> recent;
    settings.LoadRecentTerms(recent, path);
    settings.AddRecentTerm(input.substr(0, 8));
  }
  return 0;
}
