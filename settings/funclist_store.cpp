// The list store in memory: editing and the effective list.
#include "platform/userdialog.h"
#include "settings/uFunclistDB.h"

void tFunclistDB::Clear() {
  Funcs.clear();
  FileName.clear();
  Options = DefaultOptions();
}

// Replaces the function at an index in range, or appends it for -1. An empty funcString or any
// other index shows the error box and changes nothing.
void tFunclistDB::PutFunc(int32_t index, const tFuncSet& func) {
  if (!func.funcString.empty()) {
    if (index >= 0 && index < Count()) {
      Funcs[static_cast<size_t>(index)] = func;
      return;
    }
    if (index == -1) {
      Funcs.push_back(func);
      return;
    }
  }
  UserDialog().ShowMessage("!Fehler!", "Es gibt keine Funktion an vorgegebener Stelle, nichts wird unternommen.",
                           tDlgIcon::Error);
}

void tFunclistDB::DeleteFunc(int32_t index) {
  if (index >= 0 && index < Count()) Funcs.erase(Funcs.begin() + index);
}

// Works on a copy, so the stored functions keep their own values. For each Ignore option, the
// matching group of fields is taken from the global `set`.
void tFunclistDB::EffectiveList(tFunclist& list, tGlobalSet set) const {
  list = Funcs;
  for (auto& f : list) {
    if (Options.IgnorePerfSettings) {
      f.AA_Level_hor = set.AA_Level_hor;
      f.AA_Level_ver = set.AA_Level_ver;
      f.ThreadCount = set.ThreadCount;
      f.AA_Mode = static_cast<uint8_t>(set.AA_Mode);  // the low byte
    }
    if (Options.IgnoreUnsharpnes) f.Unsharpnes = set.unsharpnes;
    if (Options.IgnoreInts) {
      f.IntMin = set.xmin;
      f.IntMax = set.xmax;
    }
    if (Options.IgnoreCols) {
      f.CurvCol = set.CurvCol;
      f.CurvCol2 = set.CurvCol2;
      f.CurvGrad = set.CurvGrad;  // sign-extended: none stays -1
    }
    if (Options.IgnoreCurvWidths) f.CurvWidth = set.CurvWidth;
  }
}

// Drops the last four characters as the extension: "a.vfl" gives "a.vflset", and a name shorter
// than four characters gives just ".vflset".
std::string tFunclistDB::CompanionName(const std::string& listFileName) {
  size_t keep = listFileName.size() >= 4 ? listFileName.size() - 4 : 0;
  return listFileName.substr(0, keep) + ".vflset";
}
