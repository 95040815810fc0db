// The Basis defaults and the settings file, both driven by one key table.
#include "platform/textfile.h"
#include "platform/userdialog.h"
#include "settings/u_vtr_settings.h"

namespace {

using tRow = tKeyedField<tGlobalSet>;
using S = tGlobalSet;

// Key, name, field, Basis default (as file text), short-string length. The
// thousands of a key select its group in the file; the order within a group is
// the file order.
constexpr tRow GlobalSetTable[] = {
    {0, "bgrdCol", &S::bgrdCol, "16777215"},          // $FFFFFF white
    {1, "bgrdCol2", &S::bgrdCol2, "12632256"},        // $C0C0C0 silver
    {2, "CurvCol", &S::CurvCol, "16711680"},          // $FF0000 blue
    {3, "CurvCol2", &S::CurvCol2, "16711680"},        // $FF0000 blue
    {4, "GridCol", &S::GridCol, "12632256"},          // $C0C0C0
    {5, "PinCol", &S::PinCol, "255"},                 // $0000FF red
    {6, "AxisCol", &S::AxisCol, "0"},
    {7, "AxisCrossCol", &S::AxisCrossCol, "0"},
    {8, "RulBgrdCol", &S::RulBgrdCol, "16777215"},    // $FFFFFF
    {9, "RulTextCol", &S::RulTextCol, "8388608"},     // $800000 navy
    {10, "BgrdGrad", &S::BgrdGrad, "-1"},
    {11, "CurvGrad", &S::CurvGrad, "-1"},
    {1000, "ThreadCount", &S::ThreadCount, "4"},
    {1001, "CurvWidth", &S::CurvWidth, "1,5"},
    {1002, "AA_Mode", &S::AA_Mode, "2"},
    {1003, "AA_Level_hor", &S::AA_Level_hor, "4"},
    {1004, "AA_Level_ver", &S::AA_Level_ver, "4"},
    {1005, "unsharpnes", &S::unsharpnes, "0,1078"},
    {1006, "TermOut", &S::TermOut, "-1"},
    {1007, "TermKoordX", &S::TermKoordX, "5"},
    {1008, "TermKoordY", &S::TermKoordY, "5"},
    {1009, "statistics", &S::statistics, "0"},
    {2000, "xmin", &S::xmin, "-9"},
    {2001, "xmax", &S::xmax, "9"},
    {2002, "ymin", &S::ymin, "-5"},
    {2003, "ymax", &S::ymax, "5"},
    {2004, "DistortionFree", &S::DistortionFree, "-1"},
    {2005, "AxisSign", &S::AxisSign, "-1"},
    {2006, "RulDensX", &S::RulDensX, "1"},
    {2007, "RulDensY", &S::RulDensY, "1"},
    {2008, "GridDensX", &S::GridDensX, "1"},
    {2009, "GridDensY", &S::GridDensY, "1"},
    {2010, "PinSubDensX", &S::PinSubDensX, "1"},
    {2011, "PinSubDensY", &S::PinSubDensY, "1"},
    {2012, "RulerMode", &S::RulerMode, "0"},
    {2013, "DynamicGrid", &S::DynamicGrid, "-1"},
    {2014, "UseUsrDefUnits", &S::UseUsrDefUnits, "0"},
    {2015, "UnitValueX", &S::UnitValueX, "1"},
    {2016, "UnitValueY", &S::UnitValueY, "1"},
    {2017, "UnitSignX", &S::UnitSignX, "", UnitSignChars},
    {2018, "UnitSignY", &S::UnitSignY, "", UnitSignChars},
    {2019, "UnitNameX", &S::UnitNameX, "", UnitNameChars},
    {2020, "UnitNameY", &S::UnitNameY, "", UnitNameChars},
    {2021, "DrwUSingRul", &S::DrwUSingRul, "-1"},
    {3000, "DrawResX", &S::DrawResX, "852"},
    {3001, "DrawResY", &S::DrawResY, "380"},
    {3002, "MainWidth", &S::MainWidth, "900"},
    {3003, "MainHeight", &S::MainHeight, "520"},
    {3004, "Maximized", &S::Maximized, "0"},
    {4000, "StatsFontScale", &S::StatsFontScale, "1"},
    {4001, "RulFontScale", &S::RulFontScale, "1"},
    {4002, "AxisFontScale", &S::AxisFontScale, "1"},
};

// Indexed by key / 1000, so the table's keys must stay below 5000 to have a title.
const char* const GroupTitles[] = {
    "ColorSet =================",     "PerformanceSet =================", "KartesianSet =================",
    "MainSizing =================",   "FontSet =================",
};

}  // namespace

// One table drives the Basis defaults, the file writing and the file reading alike.
std::span<const tKeyedField<tGlobalSet>> GlobalSetFields() { return GlobalSetTable; }

tGlobalSet::tGlobalSet() { ApplyKeyedDefaults(*this, GlobalSetFields()); }

// Only fields listed in the table are reset; any other field of `set` keeps its value.
void tVtrSettings::BaseSettings(tGlobalSet& set) const { ApplyKeyedDefaults(set, GlobalSetFields()); }

// Group starts at -1, so the first title gets no blank line before it. Each change of thousands
// adds a blank line and the next title: keys 0 to 11 go under "ColorSet", then key 1000 brings a
// blank line and "PerformanceSet". A group whose rows were not adjacent in the table would get its
// title twice.
std::vector<std::string> tVtrSettings::SettingsFileLines(const tGlobalSet& set) {
  std::vector<std::string> lines;
  int group = -1;
  for (const auto& row : GlobalSetFields()) {
    if (row.Key / 1000 != group) {
      if (group >= 0) lines.emplace_back();
      group = row.Key / 1000;
      lines.emplace_back(GroupTitles[group]);
    }
    lines.push_back(KeyedFieldLine(set, row));
  }
  return lines;
}

// Returns false for a title, a blank line, an unknown key or a value that does not convert, and
// `set` is then unchanged.
bool tVtrSettings::ParseLine(const std::string& line, tGlobalSet& set) const {
  return ApplyKeyedLine(set, GlobalSetFields(), line);
}

// Results are ignored, so one bad line does not stop the rest. A key that appears twice ends with
// its last value.
void tVtrSettings::ApplySettingsLines(const std::vector<std::string>& lines, tGlobalSet& set) const {
  for (const auto& line : lines)
    if (!line.empty()) ParseLine(TrimControl(line), set);
}

// An empty name returns false without a message, and IOError stays empty.
bool tVtrSettings::SaveToFile(const tGlobalSet& set, const std::string& fileName) {
  IOError.clear();
  if (fileName.empty()) return false;
  tFileFault fault = tFileFault::None;
  if (!WriteTextLinesAtomic(fileName, SettingsFileLines(set), fault)) return FileError(fileName, true, fault);
  return true;
}

bool tVtrSettings::LoadFromFile(tGlobalSet& set, const std::string& fileName) {
  IOError.clear();
  // Defaults come first, so keys missing from the file keep their Basis values, and a missing file
  // leaves the full Basis set while returning false without a message.
  BaseSettings(set);
  if (!FileExists(fileName)) return false;
  std::vector<std::string> lines;
  tFileFault fault = tFileFault::None;
  bool complete = ReadTextLines(fileName, lines, fault);
  // Lines read before a failure still count, as when reading line by line.
  ApplySettingsLines(lines, set);
  // A failed read is reported through FileError, which returns false.
  return complete || FileError(fileName, false, fault);
}

// Always returns false, so callers can return its result directly.
bool tVtrSettings::FileError(const std::string& fileName, bool writing, tFileFault fault) {
  IOError = ShowFileError(fileName, writing, fault);
  return false;
}
