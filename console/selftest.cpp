// The console's self test: reference lines "input#expected answer" run
// through Execute on the same console, checked, or rewritten.
#include <string>
#include <vector>

#include "console/UKonsole.h"
#include "platform/clock.h"
#include "platform/textfile.h"

namespace {

struct tReferenceData {
  std::vector<std::string> Inputs;
  std::vector<std::string> Expected;
};

// An entry's input ends at the first "#"; a line without one is all expected
// answer. An existing empty file holds one empty entry.
tReferenceData ReadReferenceData(const std::vector<std::string>& lines) {
  tReferenceData data;
  for (const std::string& line : lines) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos) {
      data.Inputs.emplace_back();
      data.Expected.push_back(line);
    } else {
      data.Inputs.push_back(line.substr(0, hash));
      data.Expected.push_back(line.substr(hash + 1));
    }
  }
  if (data.Inputs.empty()) {
    data.Inputs.emplace_back();
    data.Expected.emplace_back();
  }
  return data;
}

bool WriteReferenceData(const std::string& path, const tReferenceData& data) {
  std::vector<std::string> lines;
  lines.reserve(data.Inputs.size());
  for (size_t i = 0; i < data.Inputs.size(); ++i)
    lines.push_back(data.Inputs[i] + "#" + data.Expected[i]);
  return WriteTextLinesAtomic(path, lines);
}

// Marks a self test as running for as long as it lives.
class tRunningFlag {
 public:
  explicit tRunningFlag(bool& flag) : Flag(flag) { Flag = true; }
  ~tRunningFlag() { Flag = false; }
  tRunningFlag(const tRunningFlag&) = delete;
  tRunningFlag& operator=(const tRunningFlag&) = delete;

 private:
  bool& Flag;
};

}  // namespace

std::string tKonsole::SelfTest(const std::string& filter, const std::string& mode) {
  // Reference data that runs a self test would run itself again without end.
  if (SelfTestRunning) {
    Error = ecBadParameter;
    return "";
  }
  tRunningFlag running(SelfTestRunning);
  const int64_t start = MilliClock();

  tReferenceData data;
  std::vector<std::string> lines;
  const bool exists = FileExists(ReferenceFile) && ReadTextLines(ReferenceFile, lines);
  if (exists) data = ReadReferenceData(lines);
  const size_t count = data.Inputs.size();
  auto selected = [&](size_t i) { return data.Inputs[i].find(filter) != std::string::npos; };

  std::string report;
  const char m = mode.empty() ? '\0' : mode[0];
  if (m == '1' || m == '2') {
    if (exists) {
      const bool filtered = m == '2';
      bool agree = true;
      // From the last entry to the first, so that a mode switch such as
      // "dezimalbruch(" acts on the entries above it.
      for (size_t i = count; i-- > 0;) {
        if (filtered && !selected(i)) continue;
        if (Execute(data.Inputs[i]) != data.Expected[i]) {
          report = "Eingabe: " + data.Inputs[i] + "; Erwartete Ausgabe: " + data.Expected[i] +
                   "; Ausgabe: " + Execute(data.Inputs[i]);
          agree = false;
          break;
        }
      }
      if (agree)
        report = filtered ? "Konsolenausgabe stimmt mit allen Vergleichsdaten, die den Text \"" +
                                filter + "\" enthalten überein."
                          : "Konsolenausgabe stimmt mit allen Vergleichsdaten überein.";
    }
  } else if (m == '3' || m == '4') {
    if (exists) {
      const bool filtered = m == '4';
      bool any = false;
      for (size_t i = count; i-- > 0;) {
        if (filtered && !selected(i)) continue;
        data.Expected[i] = Execute(data.Inputs[i]);
        any = true;
      }
      report = !filtered ? "Die Vergleichsdaten wurden überschrieben"
               : any     ? "Die ausgewählten Vergleichsdaten wurden überschrieben"
                         : "Keine Vergleichsdaten wurden überschrieben.";
    }
  } else if (m == '5') {
    // A missing file starts empty here, not with the one empty entry.
    if (!exists) data = tReferenceData{};
    report = Execute(filter);
    data.Inputs.push_back(filter);
    data.Expected.push_back(report);
  }
  if (m >= '3' && m <= '5') WriteReferenceData(ReferenceFile, data);

  return report + "   ::   Bearbeitungszeit: " + std::to_string(MilliClock() - start) + " ms";
}
