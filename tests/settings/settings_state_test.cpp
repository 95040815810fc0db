/*
 * Tests the state that tVtrSettings keeps apart from the file record: two independent history
 * stacks, the recent-terms list with its file, and ApplyDistortionFree, which moves one bound so
 * that a unit takes the same pixels on both axes. Each history holds at most 20 records and pops
 * the newest first. Adding a known term moves it to the end of the recent-terms list.
 * ApplyDistortionFree either returns the corrected record, or returns it unchanged without a word,
 * or shows one input-error dialog for an invalid range and returns it unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/userdialog.h"
#include "settings/u_vtr_settings.h"
#include "test_files.h"

namespace {

// Records told apart by xmin.
tGlobalSet Numbered(int i) {
  tGlobalSet s;
  s.xmin = i;
  return s;
}

TEST(History, TwentyFirstPushDropsOldest) {
  for (bool fromMain : {true, false}) {
    tVtrSettings settings;
    // 21 pushes onto a stack of 20 drop the first record, so popping gives 21 down to 2.
    for (int i = 1; i <= 21; ++i) settings.PushHistory(fromMain, Numbered(i));
    EXPECT_EQ(settings.HistoryCount(fromMain), 20);
    EXPECT_EQ(settings.HistoryCount(!fromMain), 0) << "the other history is independent";
    tGlobalSet current = Numbered(-1);
    for (int i = 21; i >= 2; --i) EXPECT_EQ(settings.PopHistory(fromMain, current).xmin, i);
    EXPECT_EQ(settings.HistoryCount(fromMain), 0);
    // Popping an empty stack returns the current record handed in and leaves the count at 0.
    EXPECT_EQ(settings.PopHistory(fromMain, current), current);
    EXPECT_EQ(settings.HistoryCount(fromMain), 0);
  }
}

TEST(History, StacksAreIndependentAndClearable) {
  tVtrSettings settings;
  settings.PushHistory(true, Numbered(1));
  settings.PushHistory(false, Numbered(2));
  settings.PushHistory(false, Numbered(3));
  EXPECT_EQ(settings.HistoryCount(true), 1);
  EXPECT_EQ(settings.HistoryCount(false), 2);
  settings.ClearHistory(false);
  EXPECT_EQ(settings.HistoryCount(false), 0);
  // ClearHistory empties only the stack it names; the main stack still pops its one record.
  EXPECT_EQ(settings.PopHistory(true, Numbered(9)).xmin, 1);
}

std::vector<std::string> Terms(int from, int to) {
  std::vector<std::string> t;
  for (int i = from; i <= to; ++i) t.push_back("x^" + std::to_string(i));
  return t;
}

TEST(RecentTerms, TwentyFiveDistinctKeepLastTwenty) {
  tVtrSettings settings;
  // Each term is new, so AddRecentTerm returns true every time, and the list keeps the last 20.
  for (const auto& t : Terms(1, 25)) EXPECT_TRUE(settings.AddRecentTerm(t)) << t;
  std::vector<std::string> got{"stale"};
  // GetRecentTerms replaces the list's contents rather than appending, so "stale" is gone.
  settings.GetRecentTerms(got);
  EXPECT_EQ(got, Terms(6, 25));
}

TEST(RecentTerms, AddCases) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string term;
    bool result;
    // before goes straight into RecentTerms, so lists that AddRecentTerm would not build, such as
    // ones with duplicates or 22 entries, can be tested.
    std::vector<std::string> after;
  } cases[] = {
      {"empty term ignored", {"a"}, "", false, {"a"}},
      {"new term appended", {"a", "b"}, "c", true, {"a", "b", "c"}},
      {"known term moves to the end", {"a", "b", "c"}, "a", false, {"b", "c", "a"}},
      {"last occurrence counts", {"a", "b", "a", "c"}, "a", false, {"a", "b", "c", "a"}},
      {"comparison is case-sensitive", {"Sin(x)"}, "sin(x)", true, {"Sin(x)", "sin(x)"}},
      {"over-long list keeps its length", Terms(1, 22), "neu", true,
       [] {
         auto t = Terms(2, 22);
         t.push_back("neu");
         return t;
       }()},
  };
  for (const auto& c : cases) {
    tVtrSettings settings;
    settings.RecentTerms = c.before;
    // AddRecentTerm returns true only for a term not yet in the list. A known term loses its last
    // occurrence and goes to the end, and an over-long list drops its first entry so its length
    // stays the same.
    EXPECT_EQ(settings.AddRecentTerm(c.term), c.result) << c.name;
    EXPECT_EQ(settings.RecentTerms, c.after) << c.name;
  }
}

TEST(RecentTerms, IndexOfIsLastOccurrence) {
  tVtrSettings settings;
  settings.RecentTerms = {"a", "b", "a"};
  // The search runs from the end, so the duplicate at index 2 wins; case matters, and an empty
  // term is never found.
  EXPECT_EQ(settings.IndexOfRecentTerm("a"), 2);
  EXPECT_EQ(settings.IndexOfRecentTerm("b"), 1);
  EXPECT_EQ(settings.IndexOfRecentTerm("A"), -1);
  EXPECT_EQ(settings.IndexOfRecentTerm(""), -1);
}

TEST(RecentTerms, FileRoundTripWithoutTrimmingOrLimit) {
  tTempDir dir;
  std::string path = dir.Path(RecentTermsFileName);
  tVtrSettings writer;
  writer.RecentTerms = Terms(1, 23);
  // With 24 terms and one that has outer blanks and an '@', the file stores each term as one line
  // ending in a line feed, with no limit, trimming or comment handling.
  writer.RecentTerms.push_back("  sin(x) @ mit Blanks ");
  ASSERT_TRUE(writer.SaveRecentTerms(path));
  std::string expectedText;
  for (const auto& t : writer.RecentTerms) expectedText += t + "\n";
  EXPECT_EQ(ReadFileBytes(path), expectedText);

  tVtrSettings reader;
  std::vector<std::string> list{"stale"};
  // Loading fills both the list handed in and RecentTerms with all 24 terms.
  EXPECT_TRUE(reader.LoadRecentTerms(list, path));
  EXPECT_EQ(list, writer.RecentTerms);
  EXPECT_EQ(reader.RecentTerms, writer.RecentTerms);
}

TEST(RecentTerms, LoadSkipsEmptyLines) {
  tTempDir dir;
  std::string path = dir.Path("terms.lstf");
  WriteFileBytes(path, "\nx^2\n\n\ncos(x)\n \n");
  tVtrSettings settings;
  std::vector<std::string> list;
  EXPECT_TRUE(settings.LoadRecentTerms(list, path));
  // Only empty lines are skipped; a line holding one blank is a term.
  EXPECT_EQ(list, (std::vector<std::string>{"x^2", "cos(x)", " "}));
}

// Loading replaces: the list handed in and RecentTerms end equal, however
// often the file is loaded, and a missing file leaves both empty.
TEST(RecentTerms, LoadReplacesAndKeepsListAndTermsInStep) {
  tTempDir dir;
  std::string path = dir.Path("terms.lstf");
  WriteFileBytes(path, "a\nb\nc\n");
  tVtrSettings settings;
  std::vector<std::string> list;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(settings.LoadRecentTerms(list, path));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"})) << "load " << i + 1;
    EXPECT_EQ(settings.RecentTerms, list) << "load " << i + 1;
  }
  // A missing file returns false and empties both, without setting IOError.
  EXPECT_FALSE(settings.LoadRecentTerms(list, dir.Path("missing.lstf")));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(settings.RecentTerms.empty());
  EXPECT_EQ(settings.IOError, "") << "a missing file is no file error";
}

TEST(RecentTerms, SavingEmptyListLeavesFileUntouched) {
  tTempDir dir;
  std::string path = dir.Path(RecentTermsFileName);
  WriteFileBytes(path, "old\n");
  tVtrSettings settings;
  // An empty list saves nothing and returns true, so the old file stays and even a path in a
  // missing directory succeeds.
  EXPECT_TRUE(settings.SaveRecentTerms(path));
  EXPECT_EQ(ReadFileBytes(path), "old\n");
  EXPECT_TRUE(settings.SaveRecentTerms(dir.Path("no/dir/x.lstf"))) << "nothing to write, nothing fails";
  settings.AddRecentTerm("x");
  // With a term to write, an empty name returns false but sets no IOError.
  EXPECT_FALSE(settings.SaveRecentTerms(""));
  EXPECT_EQ(settings.IOError, "") << "an empty name is no file error";
}

const char* const RangeMessage =
    "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende Maximalwert";

// Modes 0 to 3 recompute xmin, xmax, ymin or ymax from the other bound of that axis and the pixels
// a unit of the other axis; other modes leave the bounds alone. The defaults are -9..9, -5..5 and
// 852 by 380 pixels, so mode 0 gives 380/10 = 38 pixels a unit and xmin = 9 - 852/38 ≈ -13.42.
TEST(DistortionFree, RecomputesTheSelectedBound) {
  struct Case {
    int8_t mode;
    double xmin, xmax, ymin, ymax;
  } cases[] = {
      {0, 9 - 852.0 / (380.0 / 10), 9, -5, 5},
      {1, -9, -9 + 852.0 / (380.0 / 10), -5, 5},
      {2, -9, 9, 5 - 380.0 / (852.0 / 18), 5},
      {3, -9, 9, -5, -5 + 380.0 / (852.0 / 18)},
      {-1, -9, 9, -5, 5},
      {4, -9, 9, -5, 5},
      {127, -9, 9, -5, 5},
  };
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  tVtrSettings settings;
  for (const auto& c : cases) {
    tGlobalSet s;
    s.DistortionFree = c.mode;
    tGlobalSet r = settings.ApplyDistortionFree(s);
    EXPECT_EQ(r.xmin, c.xmin) << int(c.mode);
    EXPECT_EQ(r.xmax, c.xmax) << int(c.mode);
    EXPECT_EQ(r.ymin, c.ymin) << int(c.mode);
    EXPECT_EQ(r.ymax, c.ymax) << int(c.mode);
    tGlobalSet rest = r;
    rest.xmin = s.xmin, rest.xmax = s.xmax, rest.ymin = s.ymin, rest.ymax = s.ymax;
    EXPECT_EQ(rest, s) << "only the bounds change, mode " << int(c.mode);
  }
  // A valid range shows no message in any mode.
  EXPECT_TRUE(dlg.Records.empty());
  EXPECT_NEAR(settings.ApplyDistortionFree([] {
                tGlobalSet s;
                s.DistortionFree = 0;
                return s;
              }()).xmin,
              -13.42, 0.005);
}

// Property: after the correction one unit takes the same pixels on both axes.
TEST(DistortionFree, UnitsTakeEqualPixels) {
  tVtrSettings settings;
  for (int mode = 0; mode < 4; ++mode)
    for (uint16_t rx : {1, 100, 852, 4000})
      for (uint16_t ry : {1, 380, 999}) {
        tGlobalSet s;
        s.DistortionFree = static_cast<int8_t>(mode);
        s.DrawResX = rx;
        s.DrawResY = ry;
        s.xmin = -3.25;
        s.xmax = 7;
        s.ymin = 0.5;
        s.ymax = 2;
        tGlobalSet r = settings.ApplyDistortionFree(s);
        // These are the pixels a unit on each axis, and their ratio must be 1 for every mode and
        // picture size.
        double px = rx / (r.xmax - r.xmin), py = ry / (r.ymax - r.ymin);
        EXPECT_NEAR(px / py, 1.0, 1e-12) << "mode " << mode << " " << rx << "x" << ry;
      }
}

// An empty picture (a minimised window) and ranges whose correction would
// overflow or vanish leave the record as it is, without a message.
TEST(DistortionFree, UnusableCorrectionChangesNothing) {
  struct Case {
    const char* name;
    uint16_t resX, resY;
    double xmin, xmax, ymin, ymax;
    unsigned modes;  // bit m: the case holds for DistortionFree m
  } cases[] = {
      {"width 0", 0, 380, -9, 9, -5, 5, 0xF},
      {"height 0", 852, 0, -9, 9, -5, 5, 0xF},
      {"0 x 0", 0, 0, -9, 9, -5, 5, 0xF},
      {"a bound overflows", 65535, 1, -9, 9, -1e308, 1e308, 0xF},
      {"the range overflows", 852, 380, -1e308, 1e308, -5, 5, 0xF},
      {"x correction vanishes beside a large bound", 1, 65535, 1e300, 1e300 * (1 + 1e-15), -1e-300, 1e-300, 0x3},
      {"y correction vanishes beside a large bound", 65535, 1, -1e-300, 1e-300, 1e300, 1e300 * (1 + 1e-15), 0xC},
  };
  for (int8_t mode = 0; mode < 4; ++mode)
    for (const auto& c : cases) {
      // 0x3 limits the x cases to modes 0 and 1, which move x bounds, and 0xC limits the y cases
      // to modes 2 and 3.
      if (!(c.modes >> mode & 1)) continue;
      tScriptedDialog dlg;
      tUserDialogScope scope(dlg);
      tVtrSettings settings;
      tGlobalSet s;
      s.DistortionFree = mode;
      s.DrawResX = c.resX, s.DrawResY = c.resY;
      s.xmin = c.xmin, s.xmax = c.xmax, s.ymin = c.ymin, s.ymax = c.ymax;
      tGlobalSet r = settings.ApplyDistortionFree(s);
      // These bounds are finite, so the whole record can be compared with == and must be
      // unchanged.
      EXPECT_TRUE(r == s) << c.name << ", mode " << int(mode) << ": " << r.xmin << " " << r.xmax << " " << r.ymin
                          << " " << r.ymax;
      EXPECT_TRUE(dlg.Records.empty()) << c.name;
    }
}

TEST(DistortionFree, InvalidRangeShowsMessageAndChangesNothing) {
  struct Case {
    const char* name;
    double xmin, xmax, ymin, ymax;
  } cases[] = {
      {"xmin = xmax", 1, 1, -5, 5},
      {"xmin > xmax", 2, 1, -5, 5},
      {"ymin = ymax", -9, 9, 3, 3},
      {"ymin > ymax", -9, 9, 4, 3},
      {"NaN bound", NAN, 9, -5, 5},
      {"NaN ymax", -9, 9, -5, NAN},
  };
  for (const auto& c : cases) {
    tScriptedDialog dlg;
    tUserDialogScope scope(dlg);
    tVtrSettings settings;
    tGlobalSet s;
    s.DistortionFree = 0;
    s.xmin = c.xmin, s.xmax = c.xmax, s.ymin = c.ymin, s.ymax = c.ymax;
    tGlobalSet r = settings.ApplyDistortionFree(s);
    // Lines are compared instead of records because a NaN bound makes == fail even against itself,
    // while the lines write NaN as the default.
    EXPECT_EQ(tVtrSettings::SettingsFileLines(r), tVtrSettings::SettingsFileLines(s)) << c.name;
    // An invalid range shows exactly one input-error dialog with the range message, an error icon
    // and only an OK button.
    ASSERT_EQ(dlg.Records.size(), 1u) << c.name;
    EXPECT_EQ(dlg.Records[0].Title, "*Eingabefehler*");
    EXPECT_EQ(dlg.Records[0].Text, RangeMessage);
    EXPECT_EQ(dlg.Records[0].Icon, tDlgIcon::Error);
    EXPECT_EQ(dlg.Records[0].Buttons, tDlgButtons::OK);
  }
}

}  // namespace
