// The two undo histories and the recent terms.
#include "platform/textfile.h"
#include "settings/u_vtr_settings.h"

// Drops the oldest entry at the front once the limit is reached, so pushes through here never let
// the history grow beyond HistoryLimit.
void tVtrSettings::PushHistory(bool fromMain, const tGlobalSet& set) {
  auto& h = History(fromMain);
  if (h.size() >= HistoryLimit) h.erase(h.begin());
  h.push_back(set);
}

// Returns the newest entry and removes it. An empty history returns `current`, so undoing with
// nothing stored changes nothing.
tGlobalSet tVtrSettings::PopHistory(bool fromMain, const tGlobalSet& current) {
  auto& h = History(fromMain);
  if (h.empty()) return current;
  tGlobalSet newest = h.back();
  h.pop_back();
  return newest;
}

void tVtrSettings::ClearHistory(bool fromMain) { History(fromMain).clear(); }

uint16_t tVtrSettings::HistoryCount(bool fromMain) const {
  return static_cast<uint16_t>((fromMain ? MainHistory : ListHistory).size());
}

bool tVtrSettings::LoadRecentTerms(std::vector<std::string>& list, const std::string& fileName) {
  // Loading replaces: the list and RecentTerms always leave here equal.
  IOError.clear();
  list.clear();
  RecentTerms.clear();
  // A missing file leaves both lists empty and returns false without a message.
  if (!FileExists(fileName)) return false;
  std::vector<std::string> lines;
  tFileFault fault = tFileFault::None;
  bool complete = ReadTextLines(fileName, lines, fault);
  // Blank lines are skipped; duplicate terms from the file are kept as they stand.
  for (auto& line : lines) {
    if (line.empty()) continue;
    RecentTerms.push_back(line);
    list.push_back(std::move(line));
  }
  return complete || FileError(fileName, false, fault);
}

// A known term moves to the newest end and the call returns false. Only a new term returns true.
bool tVtrSettings::AddRecentTerm(const std::string& term) {
  if (term.empty()) return false;
  int32_t known = IndexOfRecentTerm(term);
  if (known >= 0) {
    RecentTerms.erase(RecentTerms.begin() + known);
    RecentTerms.push_back(term);
    return false;
  }
  // A list loaded from a file may be longer than the limit; it keeps its length.
  if (RecentTerms.size() >= RecentTermsLimit) RecentTerms.erase(RecentTerms.begin());
  RecentTerms.push_back(term);
  return true;
}

// The search runs from the newest end, so a term that appears twice gives its later index.
int32_t tVtrSettings::IndexOfRecentTerm(const std::string& term) const {
  for (size_t i = RecentTerms.size(); i-- > 0;)
    if (RecentTerms[i] == term) return static_cast<int32_t>(i);
  return -1;
}

void tVtrSettings::GetRecentTerms(std::vector<std::string>& list) const { list = RecentTerms; }

bool tVtrSettings::SaveRecentTerms(const std::string& fileName) {
  IOError.clear();
  // An empty list returns true without writing, so an existing file keeps its old terms.
  if (RecentTerms.empty()) return true;
  if (fileName.empty()) return false;
  tFileFault fault = tFileFault::None;
  if (!WriteTextLinesAtomic(fileName, RecentTerms, fault)) return FileError(fileName, true, fault);
  return true;
}
