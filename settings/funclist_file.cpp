// The list file (.vfl): key tables, reading and writing.
#include "platform/textfile.h"
#include "platform/userdialog.h"
#include "settings/uFunclistDB.h"

namespace {

using F = tFuncSet;
using O = tListOptions;

// Key, name, field, default (as file text).
constexpr tKeyedField<tFuncSet> FuncSetTable[] = {
    {5000, "funcString", &F::funcString, ""},
    {5001, "IntMin", &F::IntMin, "0"},
    {5002, "IntMax", &F::IntMax, "0"},
    {5003, "CurvWidth", &F::CurvWidth, "1,5"},
    {5004, "CurvCol", &F::CurvCol, "16711680"},   // $FF0000 blue
    {5005, "CurvCol2", &F::CurvCol2, "8388608"},  // $800000 navy
    {5006, "CurvGrad", &F::CurvGrad, "-1"},
    {5007, "Unsharpnes", &F::Unsharpnes, "0,1"},
    {5008, "AA_Level_hor", &F::AA_Level_hor, "4"},
    {5009, "AA_Level_ver", &F::AA_Level_ver, "3"},
    {5010, "AA_Mode", &F::AA_Mode, "2"},
    {5011, "ThreadCount", &F::ThreadCount, "4"},
    {5012, "active", &F::active, "-1"},
    {5013, "funcName", &F::funcName, ""},
};

// Option keys are in the 4000s and function keys in the 5000s, so ApplyListLines can look a key up
// in both tables without one key matching in both.
constexpr tKeyedField<tListOptions> ListOptionTable[] = {
    {4000, "Preview", &O::Preview, "-1"},
    {4001, "IgnoreInts", &O::IgnoreInts, "0"},
    {4002, "IgnoreCols", &O::IgnoreCols, "0"},
    {4003, "IgnoreCurvWidths", &O::IgnoreCurvWidths, "0"},
    {4004, "Ignore unsharpnes", &O::IgnoreUnsharpnes, "0"},
    {4005, "ignore PerfSettings", &O::IgnorePerfSettings, "0"},
};

// Neither marker contains "#" and "|", so SplitKeyedLine rejects both. Only NewFunctionLine is
// recognised when reading, by exact comparison after trimming; the options header is only written.
const char* const OptionsLine = "options";
const char* const NewFunctionLine = "new function";

}  // namespace

std::span<const tKeyedField<tFuncSet>> FuncSetFields() { return FuncSetTable; }
std::span<const tKeyedField<tListOptions>> ListOptionFields() { return ListOptionTable; }

// Each default-constructed record is filled from its table's default texts; the result of
// ApplyKeyedDefaults is not checked.
tFuncSet::tFuncSet() { ApplyKeyedDefaults(*this, FuncSetFields()); }
tListOptions::tListOptions() { ApplyKeyedDefaults(*this, ListOptionFields()); }

// The options header, one line per option and a blank line come first, then for each function a
// "new function" line, its 14 keyed lines and a blank line; two functions give 1 + 6 + 1 + 2 * 16
// = 40 lines.
std::vector<std::string> tFunclistDB::ListFileLines(const tFunclist& list, const tListOptions& options) {
  std::vector<std::string> lines{OptionsLine};
  for (const auto& row : ListOptionFields()) lines.push_back(KeyedFieldLine(options, row));
  lines.emplace_back();
  for (const auto& f : list) {
    lines.emplace_back(NewFunctionLine);
    for (const auto& row : FuncSetFields()) lines.push_back(KeyedFieldLine(f, row));
    lines.emplace_back();
  }
  return lines;
}

// Fields collect in `working`, and each "new function" line pushes the block read so far. The
// first marker finds the default empty funcString and pushes nothing. Lines that are not keyed, or
// whose key is in neither table, are skipped, and a value that does not convert leaves its field
// as it was.
void tFunclistDB::ApplyListLines(const std::vector<std::string>& lines, bool complete, tFunclist& list,
                                 tListOptions& options) {
  options = DefaultOptions();
  list.clear();
  tFuncSet working;
  for (const auto& raw : lines) {
    std::string line = TrimControl(raw);
    if (line.empty()) continue;
    int64_t key = 0;
    std::string value;
    if (SplitKeyedLine(line, key, value)) {
      if (auto* row = FindKeyedField(ListOptionFields(), key))
        ReadKeyedField(options, *row, value);
      else if (auto* row = FindKeyedField(FuncSetFields(), key))
        ReadKeyedField(working, *row, value);
    }
    // A block without a term keeps its fields for the next block.
    if (line == NewFunctionLine && !working.funcString.empty()) {
      list.push_back(working);
      // The next block starts from defaults, so it cannot inherit the fields of the block just
      // stored.
      working = DefaultFunc();
    }
  }
  // The last block has no marker after it and is kept only when the whole file was read, so a read
  // that fails part-way drops the block it stopped in.
  if (complete && !working.funcString.empty()) list.push_back(working);
}

bool tFunclistDB::LoadListFile(const std::string& fileName, tFunclist& list, tListOptions& options) {
  tFileFault fault = tFileFault::None;
  return LoadListFile(fileName, list, options, fault);
}

// A read that fails part-way still fills `list` and `options` with what came before the failure,
// but returns false.
bool tFunclistDB::LoadListFile(const std::string& fileName, tFunclist& list, tListOptions& options,
                               tFileFault& fault) {
  fault = tFileFault::None;
  // A missing file returns false with fault None and leaves `list` and `options` untouched.
  if (!FileExists(fileName)) return false;
  std::vector<std::string> lines;
  bool complete = ReadTextLines(fileName, lines, fault);
  ApplyListLines(lines, complete, list, options);
  return complete;
}

bool tFunclistDB::OpenList(const std::string& fileName) {
  IOError.clear();
  // Read into temporaries: a file that fails part-way must not leave a partial
  // list under the old file name, where the next save would overwrite that file.
  tFunclist list;
  tListOptions options;
  tFileFault fault = tFileFault::None;
  // A missing file returns false with IOError empty; only a read failure produces an error text.
  if (!LoadListFile(fileName, list, options, fault)) {
    if (fault != tFileFault::None) IOError = FileErrorText(fileName, false, fault);
    return false;
  }
  Funcs = std::move(list);
  Options = options;
  FileName = fileName;
  return true;
}

// Appends another file's functions to the open list and discards that file's options. It does
// nothing while no file is open. After a partial read, the blocks read before the failure are
// still appended, next to the error text.
void tFunclistDB::IntegrateList(const std::string& fileName) {
  IOError.clear();
  if (FileName.empty()) return;
  tFunclist list;
  tListOptions options;
  tFileFault fault = tFileFault::None;
  if (!LoadListFile(fileName, list, options, fault) && fault != tFileFault::None)
    IOError = FileErrorText(fileName, false, fault);
  Funcs.insert(Funcs.end(), list.begin(), list.end());
}

bool tFunclistDB::SaveList(const std::string& fileName) {
  IOError.clear();
  // An empty name means saving to the open file.
  std::string target = fileName.empty() ? FileName : fileName;
  bool written = false;
  if (!target.empty() && !Funcs.empty()) {
    tFileFault fault = tFileFault::None;
    written = WriteTextLinesAtomic(target, ListFileLines(Funcs, Options), fault);
    // Only a first save adopts the target as the open file; saving to another name while a file is
    // open leaves FileName unchanged.
    if (written && FileName.empty()) FileName = target;
    if (!written) IOError = ShowFileError(target, true, fault);
  }
  // Both boxes can appear in one call: an empty name with no open file and an empty list show two
  // messages.
  if (fileName.empty() && FileName.empty())
    UserDialog().ShowMessage(
        "*Info*",
        "Keine geöffnete Datei gefunden! Versuchen Sie es bitte mit dem Befehl \"speichern unter\".",
        tDlgIcon::Information);
  if (Funcs.empty())
    UserDialog().ShowMessage("*Info*", "Leere Dateien werden nicht gespeichert!", tDlgIcon::Information);
  return written;
}
