// The settings record, settings files, the undo histories and the recent terms.
// Plain C++, no Qt. Used from the user-interface thread only; computation
// threads get their own copies of tGlobalSet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "settings/keyed_lines.h"

/// Characters kept in the short strings: unit signs and unit names.
inline constexpr size_t UnitSignChars = 5;
inline constexpr size_t UnitNameChars = 16;

/// The settings record: a plain value, copied whole. Field names are the file
/// keys. Colours are $00BBGGRR (red in the low byte). A default-constructed
/// record holds the Basis defaults.
struct tGlobalSet {
  // ColorSet (keys 0000-0011)
  int32_t bgrdCol = 0;
  int32_t bgrdCol2 = 0;
  int32_t CurvCol = 0;
  int32_t CurvCol2 = 0;
  int32_t GridCol = 0;
  int32_t PinCol = 0;
  int32_t AxisCol = 0;
  int32_t AxisCrossCol = 0;
  int32_t RulBgrdCol = 0;
  int32_t RulTextCol = 0;
  int8_t BgrdGrad = 0;  // -1 none, 0 vertical, 1 horizontal
  int8_t CurvGrad = 0;  // as BgrdGrad
  // PerformanceSet (keys 1000-1009)
  uint8_t ThreadCount = 0;
  double CurvWidth = 0;
  uint16_t AA_Mode = 0;
  uint8_t AA_Level_hor = 0;
  uint8_t AA_Level_ver = 0;
  double unsharpnes = 0;  // 0 or less: dynamic
  int8_t TermOut = 0;     // -1 nothing, 0 terms, 1 names, 2 both
  int32_t TermKoordX = 0;
  int32_t TermKoordY = 0;
  bool statistics = false;
  // KartesianSet (keys 2000-2021)
  double xmin = 0;
  double xmax = 0;
  double ymin = 0;
  double ymax = 0;
  int8_t DistortionFree = 0;  // -1 off; 0..3 the recomputed bound xmin, xmax, ymin, ymax
  bool AxisSign = false;
  double RulDensX = 0;
  double RulDensY = 0;
  double GridDensX = 0;
  double GridDensY = 0;
  double PinSubDensX = 0;
  double PinSubDensY = 0;
  int8_t RulerMode = 0;  // -1 off, 0 matched colours, 1 RulBgrdCol/RulTextCol
  bool DynamicGrid = false;
  bool UseUsrDefUnits = false;
  double UnitValueX = 0;
  double UnitValueY = 0;
  std::string UnitSignX;  // at most UnitSignChars characters (CutShortString)
  std::string UnitSignY;
  std::string UnitNameX;  // at most UnitNameChars characters
  std::string UnitNameY;
  bool DrwUSingRul = false;
  // MainSizing (keys 3000-3004)
  uint16_t DrawResX = 0;
  uint16_t DrawResY = 0;
  uint16_t MainWidth = 0;
  uint16_t MainHeight = 0;
  bool Maximized = false;
  // FontSet (keys 4000-4002)
  float StatsFontScale = 0;
  float RulFontScale = 0;
  float AxisFontScale = 0;

  /// The Basis defaults.
  tGlobalSet();
  bool operator==(const tGlobalSet&) const = default;
};

/// The key table of tGlobalSet in file order: defaults, reading and writing.
std::span<const tKeyedField<tGlobalSet>> GlobalSetFields();

inline constexpr const char* DefaultsFileName = "defaults.ini";
inline constexpr const char* RecentTermsFileName = "LastFuncs.lstf";

/// The settings object: settings files, two undo histories and the recent terms.
///
/// File errors: an existing file that cannot be read (or is larger than
/// MaxTextFileBytes), or a file that cannot be written, makes the operation
/// return false, leaves its text in IOError and shows it in a "!Fehler!" box
/// through UserDialog(); callers need not show it again. Files are written
/// through WriteFileAtomic, so a failed write never damages the previous file.
class tVtrSettings {
 public:
  static constexpr size_t HistoryLimit = 20;
  static constexpr size_t RecentTermsLimit = 20;

  std::vector<tGlobalSet> MainHistory;  // oldest first
  std::vector<tGlobalSet> ListHistory;  // oldest first
  std::vector<std::string> RecentTerms; // oldest first
  std::string IOError;                  // error text of the latest file operation, "" if it had none

  /// Fills `set` with the Basis defaults.
  void BaseSettings(tGlobalSet& set) const;

  /// Checks the visible range and recomputes the bound DistortionFree selects so
  /// x and y units take equal pixels. An empty or NaN range shows the
  /// "*Eingabefehler*" box and returns `set` unchanged. An empty picture
  /// (DrawResX or DrawResY 0), or a bound that would not be finite or would
  /// empty the range, also leaves `set` unchanged, without a box.
  tGlobalSet ApplyDistortionFree(tGlobalSet set) const;

  /// Writes `set` as a settings file. False, writing nothing, for an empty name;
  /// false on a write error (see file errors above).
  bool SaveToFile(const tGlobalSet& set, const std::string& fileName);

  /// Sets `set` to the Basis defaults, then applies every valid key line of the
  /// file. True if the file exists and was read; false if it does not exist or
  /// cannot be read (see file errors above).
  bool LoadFromFile(tGlobalSet& set, const std::string& fileName);

  /// Applies one settings line to `set`. True if it set a field; false (and `set`
  /// unchanged) for a line that is not a keyed line, an unknown key or a value
  /// that does not convert.
  bool ParseLine(const std::string& line, tGlobalSet& set) const;

  /// The lines of a settings file for `set`, each without its line feed.
  static std::vector<std::string> SettingsFileLines(const tGlobalSet& set);

  /// Applies the lines of a settings file to `set` as LoadFromFile does, after
  /// the defaults: empty lines skipped, the others trimmed and parsed.
  void ApplySettingsLines(const std::vector<std::string>& lines, tGlobalSet& set) const;

  /// Pushes `set` onto MainHistory (fromMain) or ListHistory; a full history of
  /// 20 drops its oldest record.
  void PushHistory(bool fromMain, const tGlobalSet& set);
  /// Removes and returns the newest record of that history; `current` if it is empty.
  tGlobalSet PopHistory(bool fromMain, const tGlobalSet& current);
  void ClearHistory(bool fromMain);
  uint16_t HistoryCount(bool fromMain) const;

  /// Empties `list` and RecentTerms, then appends every non-empty line of the
  /// file, untrimmed, to both. False if the file does not exist or cannot be
  /// read (see file errors above).
  bool LoadRecentTerms(std::vector<std::string>& list, const std::string& fileName);
  /// Records a plotted term (moved to the end if present; at most 20 kept when
  /// adding). True if the term was new; false for an empty or known term.
  bool AddRecentTerm(const std::string& term);
  /// The last index of `term` in RecentTerms (exact comparison), or -1.
  int32_t IndexOfRecentTerm(const std::string& term) const;
  /// Replaces the contents of `list` with RecentTerms, oldest first.
  void GetRecentTerms(std::vector<std::string>& list) const;
  /// Writes RecentTerms, one per line. An empty list writes nothing and leaves any
  /// existing file untouched. False for an empty name (nothing written) or on a
  /// write error (see file errors above).
  bool SaveRecentTerms(const std::string& fileName);

 private:
  std::vector<tGlobalSet>& History(bool fromMain) { return fromMain ? MainHistory : ListHistory; }
  // Records and shows a file error; returns false for the caller to pass on.
  bool FileError(const std::string& fileName, bool writing, tFileFault fault);
};
