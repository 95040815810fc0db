// The function list: its entries, its six options and the .vfl list file.
// Plain C++, no Qt; used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/keyed_lines.h"
#include "settings/u_vtr_settings.h"

/// One list entry; valid only with a non-empty funcString. A default-constructed
/// entry holds the defaults of DefaultFunc.
struct tFuncSet {
  std::string funcString;   // term, "pointcloud(..." or "drwint(..."
  long double IntMin = 0;   // IntMin = IntMax: the whole visible range
  long double IntMax = 0;
  double CurvWidth = 0;
  int32_t CurvCol = 0;      // $00BBGGRR
  int32_t CurvCol2 = 0;
  int32_t CurvGrad = 0;     // -1 none, 0 vertical, 1 horizontal
  long double Unsharpnes = 0;
  uint8_t AA_Level_hor = 0;
  uint8_t AA_Level_ver = 0;
  uint8_t AA_Mode = 0;
  uint8_t ThreadCount = 0;
  bool active = false;
  std::string funcName;

  tFuncSet();
  bool operator==(const tFuncSet&) const = default;
};

using tFunclist = std::vector<tFuncSet>;

/// The list options; a default-constructed record holds DefaultOptions.
struct tListOptions {
  bool Preview = false;
  bool IgnoreInts = false;
  bool IgnoreCols = false;
  bool IgnoreCurvWidths = false;
  bool IgnoreUnsharpnes = false;
  bool IgnorePerfSettings = false;

  tListOptions();
  bool operator==(const tListOptions&) const = default;
};

/// Key tables of the list file, in file order.
std::span<const tKeyedField<tFuncSet>> FuncSetFields();
std::span<const tKeyedField<tListOptions>> ListOptionFields();

/// The list store. It owns its entries; every read hands out copies.
class tFunclistDB {
 public:
  /// Starts empty, without a file name and with the default options.
  tFunclistDB() { Clear(); }

  /// Empties the list, forgets the file name and resets the options.
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(Funcs.size()); }
  static tFuncSet DefaultFunc() { return tFuncSet(); }
  static tListOptions DefaultOptions() { return tListOptions(); }
  /// Replaces `list` with copies of all entries, in order.
  void GetFuncs(tFunclist& list) const { list = Funcs; }
  std::string GetFileName() const { return FileName; }
  tListOptions GetOptions() const { return Options; }
  void SetOptions(const tListOptions& options) { Options = options; }

  /// Replaces the entry at 0 <= index < Count, or appends at index -1; the entry
  /// needs a funcString. Otherwise shows the "!Fehler!" box and changes nothing.
  void PutFunc(int32_t index, const tFuncSet& func);
  /// Removes the entry at 0 <= index < Count; any other index changes nothing.
  void DeleteFunc(int32_t index);

  /// Error text of the latest OpenList, IntegrateList or SaveList, "" if it had
  /// none: tells a failed read or write from a missing name, empty list or
  /// missing file.
  std::string IOError;

  /// Loads the file into the entries and options and takes its name. A missing
  /// or unreadable file changes nothing; an unreadable one sets IOError.
  bool OpenList(const std::string& fileName);
  /// Appends the entries of another file; only for a store with a file name.
  /// Its options are discarded. A file that cannot be read to the end sets
  /// IOError (the entries read so far are appended).
  void IntegrateList(const std::string& fileName);
  /// Writes the list to `fileName`, or to the store's file for an empty name.
  /// False without a name, for an empty list (both with an "*Info*" box) or on
  /// a write error, which leaves the old file intact, sets IOError and shows it
  /// in a "!Fehler!" box. A store without a file name takes the name written.
  bool SaveList(const std::string& fileName);

  /// Reads a list file into `list` and `options` (both reset first). False if it
  /// does not exist (nothing changed) or could not be read to the end (the entries
  /// read so far stay).
  static bool LoadListFile(const std::string& fileName, tFunclist& list, tListOptions& options);
  /// LoadListFile that also tells why an existing file could not be read
  /// (tFileFault::None for a missing file).
  static bool LoadListFile(const std::string& fileName, tFunclist& list, tListOptions& options, tFileFault& fault);

  /// Copies of all entries with the fields the ignore options select taken from `set`.
  void EffectiveList(tFunclist& list, tGlobalSet set) const;

  /// The settings file beside a list file: the name without its last four
  /// characters, followed by ".vflset".
  static std::string CompanionName(const std::string& listFileName);

  /// The lines of a list file, each without its line feed.
  static std::vector<std::string> ListFileLines(const tFunclist& list, const tListOptions& options);
  /// Reads list-file lines into `list` and `options` as LoadListFile does after
  /// resetting them. `complete` tells whether the lines reach the end of the
  /// file; only then is a last entry without a "new function" line after it kept.
  static void ApplyListLines(const std::vector<std::string>& lines, bool complete, tFunclist& list,
                             tListOptions& options);

 private:
  tFunclist Funcs;
  std::string FileName;
  tListOptions Options;
};
