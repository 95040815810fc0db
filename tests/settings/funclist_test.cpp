/*
 * Tests the function-list store tFunclistDB and its list-file format: editing entries by index,
 * writing and reading the keyed text file with its options block and "new function" blocks,
 * merging another file, building the list actually drawn from global settings, and naming the
 * companion file. User messages are captured by installing a tScriptedDialog through
 * tUserDialogScope, so a test can check the exact title, text, icon and buttons shown, or that
 * none were. Each case writes into its own tTempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/textfile.h"
#include "platform/userdialog.h"
#include "settings/uFunclistDB.h"
#include "test_files.h"

using namespace std::string_literals;

namespace {

// Comparing the lines that would be saved rather than the structs makes a failing case print
// readable text.
std::string Describe(const tFunclist& list, const tListOptions& options) {
  return Join(tFunclistDB::ListFileLines(list, options));
}

tFuncSet Entry(const std::string& term) {
  // Only the term is set; every other field keeps its default-constructed value.
  tFuncSet f;
  f.funcString = term;
  return f;
}

// Reads the store back through GetFuncs and keeps just the terms, so order and count compare as
// plain strings.
std::vector<std::string> StoredTerms(const tFunclistDB& db) {
  tFunclist list;
  db.GetFuncs(list);
  std::vector<std::string> terms;
  for (const auto& f : list) terms.push_back(f.funcString);
  return terms;
}

TEST(FuncSet, Defaults) {
  tFuncSet f = tFunclistDB::DefaultFunc();
  EXPECT_EQ(f.funcString, "");
  EXPECT_EQ(f.IntMin, 0);
  EXPECT_EQ(f.IntMax, 0);
  EXPECT_EQ(f.CurvWidth, 1.5);
  // These colours appear as 16711680 and 8388608 in the exact file text below.
  EXPECT_EQ(f.CurvCol, 0xFF0000);
  EXPECT_EQ(f.CurvCol2, 0x800000);
  EXPECT_EQ(f.CurvGrad, -1);
  EXPECT_EQ(f.Unsharpnes, 0.1L);
  EXPECT_EQ(f.AA_Level_hor, 4);
  EXPECT_EQ(f.AA_Level_ver, 3);
  EXPECT_EQ(f.AA_Mode, 2);
  EXPECT_EQ(f.ThreadCount, 4);
  EXPECT_TRUE(f.active);
  EXPECT_EQ(f.funcName, "");

  tListOptions o = tFunclistDB::DefaultOptions();
  EXPECT_TRUE(o.Preview);
  EXPECT_FALSE(o.IgnoreInts || o.IgnoreCols || o.IgnoreCurvWidths || o.IgnoreUnsharpnes || o.IgnorePerfSettings);
}

TEST(FuncSet, EveryDefaultTextConverts) {
  tFuncSet f;
  // Each table row must accept its own Default text, so a row whose default cannot be read fails
  // here.
  for (const auto& row : FuncSetFields()) EXPECT_TRUE(ReadKeyedField(f, row, row.Default)) << row.Name;
  tListOptions o;
  for (const auto& row : ListOptionFields()) EXPECT_TRUE(ReadKeyedField(o, row, row.Default)) << row.Name;
}

TEST(FunclistDB, StartsEmptyAndClearReturnsThere) {
  tFunclistDB db;
  EXPECT_EQ(db.Count(), 0);
  EXPECT_EQ(db.GetFileName(), "");
  EXPECT_EQ(db.GetOptions(), tListOptions());
  tTempDir dir;
  db.PutFunc(-1, Entry("x"));
  tListOptions o;
  o.IgnoreCols = true;
  db.SetOptions(o);
  // Saving gives the store a file name, so Clear is checked to drop the name and options as well
  // as the entries.
  ASSERT_TRUE(db.SaveList(dir.Path("a.vfl")));
  db.Clear();
  EXPECT_EQ(db.Count(), 0);
  EXPECT_EQ(db.GetFileName(), "");
  EXPECT_EQ(db.GetOptions(), tListOptions());
}

TEST(FunclistDB, PutFuncCases) {
  struct Case {
    const char* name;
    int32_t index;
    std::string term;
    std::vector<std::string> after;  // terms of a store that held a, b
    bool message;
  } cases[] = {
      {"replace first", 0, "c", {"c", "b"}, false},
      {"replace last", 1, "c", {"a", "c"}, false},
      {"append", -1, "c", {"a", "b", "c"}, false},
      {"index -2", -2, "c", {"a", "b"}, true},
      {"index = Count", 2, "c", {"a", "b"}, true},
      {"empty term replaces nothing", 0, "", {"a", "b"}, true},
      {"empty term appends nothing", -1, "", {"a", "b"}, true},
  };
  // Each case starts from a fresh dialog and a store holding a, b. Index -1 appends, but an index
  // equal to Count is rejected like any other out-of-range one; a rejected index or an empty term
  // leaves the store unchanged and shows exactly one error box, while valid calls show none.
  for (const auto& c : cases) {
    tScriptedDialog dlg;
    tUserDialogScope scope(dlg);
    tFunclistDB db;
    db.PutFunc(-1, Entry("a"));
    db.PutFunc(-1, Entry("b"));
    db.PutFunc(c.index, Entry(c.term));
    EXPECT_EQ(StoredTerms(db), c.after) << c.name;
    ASSERT_EQ(dlg.Records.size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(dlg.Records[0].Title, "!Fehler!");
      EXPECT_EQ(dlg.Records[0].Text, "Es gibt keine Funktion an vorgegebener Stelle, nichts wird unternommen.");
      EXPECT_EQ(dlg.Records[0].Icon, tDlgIcon::Error);
      EXPECT_EQ(dlg.Records[0].Buttons, tDlgButtons::OK);
    }
  }
}

TEST(FunclistDB, DeleteFuncCases) {
  struct Case {
    int32_t index;
    std::vector<std::string> after;
  } cases[] = {
      {0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}, {3, {"a", "b", "c"}}, {-1, {"a", "b", "c"}},
  };
  // Only indexes 0 to Count-1 remove an entry; 3 and -1 leave all three.
  for (const auto& c : cases) {
    tFunclistDB db;
    for (const char* t : {"a", "b", "c"}) db.PutFunc(-1, Entry(t));
    db.DeleteFunc(c.index);
    EXPECT_EQ(StoredTerms(db), c.after) << "index " << c.index;
  }
}

// Two entries that differ from the defaults in every field, with values whose
// 15-digit text reads back exactly.
tFunclist TwoEntries() {
  tFuncSet a;
  a.funcString = "sin(x)*2,5";
  a.IntMin = -3.5L;
  a.IntMax = 12.25L;
  a.CurvWidth = 2.5;
  a.CurvCol = 0x00FF00;
  a.CurvCol2 = 0x0000FF;
  a.CurvGrad = 1;
  a.Unsharpnes = 0.5L;
  a.AA_Level_hor = 255;
  a.AA_Level_ver = 1;
  a.AA_Mode = 4;
  a.ThreadCount = 32;
  a.active = false;
  // A non-ASCII name checks that such text survives the write and read.
  a.funcName = "Sinus mit Übergröße";
  tFuncSet b;
  b.funcString = "pointcloud(punkte.txt)";
  // The second entry differs only in term and CurvGrad 0, so a mostly default block is covered
  // too.
  b.CurvGrad = 0;
  b.funcName = "";
  return {a, b};
}

TEST(ListFile, TwoEntriesWithOptionsRoundTrip) {
  tTempDir dir;
  std::string path = dir.Path("kurven.vfl");
  tFunclistDB db;
  for (const auto& f : TwoEntries()) db.PutFunc(-1, f);
  // A non-default mix of options, so reading them back cannot pass on defaults alone.
  tListOptions o;
  o.Preview = false;
  o.IgnoreCols = true;
  o.IgnorePerfSettings = true;
  db.SetOptions(o);
  ASSERT_TRUE(db.SaveList(path));
  EXPECT_EQ(db.GetFileName(), path);

  tFunclistDB other;
  ASSERT_TRUE(other.OpenList(path));
  tFunclist list;
  other.GetFuncs(list);
  // The file bytes are printed on failure to show what was written.
  EXPECT_EQ(list, TwoEntries()) << ReadFileBytes(path);
  EXPECT_EQ(other.GetOptions(), o);
  EXPECT_EQ(other.GetFileName(), path);
}

TEST(ListFile, ExactText) {
  tFuncSet f = Entry("x^2");
  f.IntMin = -2.5L;
  f.funcName = "Parabel";
  tListOptions o;
  o.IgnoreInts = true;
  // The format: an "options" block with keys 4000 to 4005 and a "new function" block with keys
  // 5000 to 5013, each line as key, "#" label, "|" and value; booleans are -1 or 0, decimals use a
  // comma (-2.5 as "-2,5"), colours are decimal integers, and a blank line follows each block.
  const char* expected =
      "options\n"
      "4000 #Preview| -1\n"
      "4001 #IgnoreInts| -1\n"
      "4002 #IgnoreCols| 0\n"
      "4003 #IgnoreCurvWidths| 0\n"
      "4004 #Ignore unsharpnes| 0\n"
      "4005 #ignore PerfSettings| 0\n"
      "\n"
      "new function\n"
      "5000 #funcString| x^2\n"
      "5001 #IntMin| -2,5\n"
      "5002 #IntMax| 0\n"
      "5003 #CurvWidth| 1,5\n"
      "5004 #CurvCol| 16711680\n"
      "5005 #CurvCol2| 8388608\n"
      "5006 #CurvGrad| -1\n"
      "5007 #Unsharpnes| 0,1\n"
      "5008 #AA_Level_hor| 4\n"
      "5009 #AA_Level_ver| 3\n"
      "5010 #AA_Mode| 2\n"
      "5011 #ThreadCount| 4\n"
      "5012 #active| -1\n"
      "5013 #funcName| Parabel\n"
      "\n";
  tTempDir dir;
  tFunclistDB db;
  db.PutFunc(-1, f);
  db.SetOptions(o);
  ASSERT_TRUE(db.SaveList(dir.Path("p.vfl")));
  EXPECT_EQ(ReadFileBytes(dir.Path("p.vfl")), expected);
}

// Extended-precision values keep their 15-digit text through any number of
// writes and reads.
TEST(ListFile, FloatTextIsStableUnderReading) {
  // The fixed seed gives the same 300 values on every run.
  std::mt19937_64 rng(4711);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 300; ++i) {
    tFuncSet f = Entry("x");
    f.IntMin = any(rng);
    f.IntMax = static_cast<long double>(any(rng)) / 3;
    // rng() % 200 - 100 gives exponents -100 to 99, so very small and very large magnitudes are
    // covered.
    f.Unsharpnes = std::ldexp(any(rng), static_cast<int>(rng() % 200) - 100);
    auto text = tFunclistDB::ListFileLines({f}, tListOptions());
    tFunclist back;
    tListOptions o;
    // Text is compared, not values: the first write may round, but reading that text and writing
    // again must give the same lines.
    tFunclistDB::ApplyListLines(text, true, back, o);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(tFunclistDB::ListFileLines(back, o), text) << Join(text);
  }
}

// File contents and the entries and options they load as.
TEST(ListFile, LoadCases) {
  struct Case {
    const char* name;
    std::string content;
    std::function<void(tFunclist&, tListOptions&)> expect;
  } cases[] = {
      {"only a funcString line", "5000 #funcString| x^2\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("x^2")}; }},
      {"blocks without funcString", "new function\n5003 #CurvWidth| 3\nnew function\n5004 #CurvCol| 7\n",
       [](tFunclist&, tListOptions&) {}},
      {"fields carry over to the block with a term",
       "new function\n5003 #CurvWidth| 3\nnew function\n5000 #funcString| cos(x)\nnew function\n5000 #funcString| "
       "tan(x)\n",
       [](tFunclist& l, tListOptions&) {
         // CurvWidth from the termless first block carries over to the next block that has a term.
         tFuncSet c = Entry("cos(x)");
         c.CurvWidth = 3;
         // tan(x) is back at the default width, so carried fields end with the block that used
         // them.
         l = {c, Entry("tan(x)")};
       }},
      {"IntMin with a point is dropped", "5000 #funcString| x\n5001 #IntMin| 1.5\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("x")}; }},
      {"options after the entries", "new function\n5000 #funcString| x\n\n4001 #IgnoreInts| -1\n4000 #Preview| 0\n",
       [](tFunclist& l, tListOptions& o) {
         // Option lines are read after a function block too, and in any key order.
         l = {Entry("x")};
         o.IgnoreInts = true;
         o.Preview = false;
       }},
      {"whole value with blanks, cut at a later \"@\"",
       "5000 #funcString|   x^2 + 1 @ Parabel\n5013 #funcName| Name mit | und #\n",
       [](tFunclist& l, tListOptions&) {
         // The term stops before the "@" and is trimmed of blanks on both sides, while funcName
         // keeps later "|" and "#" as text.
         tFuncSet f = Entry("x^2 + 1");
         f.funcName = "Name mit | und #";
         l = {f};
       }},
      {"low bits and a negative gradient",
       "5000 #funcString| x\n5008 #h| 257\n5011 #t| -1\n5006 #g| -1\n5004 #c| 4294967295\n5012 #a| falsE\n",
       [](tFunclist& l, tListOptions&) {
         // Only the key number matters, not the label after "#". 257 keeps its low byte, 1;
         // ThreadCount -1 becomes 255; 4294967295 reads as CurvCol -1; and "falsE" reads as false.
         tFuncSet f = Entry("x");
         f.AA_Level_hor = 1;
         f.ThreadCount = 255;
         f.CurvGrad = -1;
         f.CurvCol = -1;
         f.active = false;
         l = {f};
       }},
      {"settings keys are not list keys", "5000 #funcString| x\n1000 #ThreadCount| 9\n4006 #x| -1\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("x")}; }},
      {"\"new function\" needs the whole trimmed line",
       "5000 #funcString| a\n  new function\t\n5000 #funcString| b\nnew function!\n5000 #funcString| c\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("a"), Entry("c")}; }},
      {"a term named \"new function\"", "5000 #funcString| new function\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("new function")}; }},
      {"CRLF lines and NUL bytes", "5000 #funcString| x\r\n\0new function\0\r\n5000 #f| y\r\n"s,
       [](tFunclist& l, tListOptions&) { l = {Entry("x"), Entry("y")}; }},
      {"empty file", "", [](tFunclist&, tListOptions&) {}},
      {"no infinity, NaN or second sign where a number is expected",
       "5000 #funcString| x\n5001 #IntMin| 1e999\n5002 #IntMax| -INF\n5007 #Unsharpnes| NAN\n"
       "5003 #CurvWidth| 1E400\n5004 #CurvCol| +-5\n5008 #h| -+3\n",
       [](tFunclist& l, tListOptions&) { l = {Entry("x")}; }},
  };
  // Cases whose expect body is empty must load as no entries and default options: termless blocks,
  // an empty file, keys 1000 and 4006 that belong to no list field, and numbers that are infinite,
  // NaN, overflow or carry two signs, which leave the field at its default.
  for (const auto& c : cases) {
    tTempDir dir;
    std::string path = dir.Path("case.vfl");
    WriteFileBytes(path, c.content);
    // Loading over TwoEntries and a set IgnoreCols shows that a load replaces both the list and
    // the options rather than merging into them.
    tFunclist got = TwoEntries();
    tListOptions gotOptions;
    gotOptions.IgnoreCols = true;
    // LoadListFile returns true in every case, even for an empty file, so a file that yields
    // nothing is still a successful read.
    EXPECT_TRUE(tFunclistDB::LoadListFile(path, got, gotOptions)) << c.name;
    tFunclist want;
    tListOptions wantOptions;
    c.expect(want, wantOptions);
    EXPECT_EQ(Describe(got, gotOptions), Describe(want, wantOptions)) << c.name;
  }
}

TEST(ListFile, MissingFileChangesNothing) {
  tTempDir dir;
  tFunclist list = TwoEntries();
  tListOptions o;
  o.IgnoreCols = true;
  // A missing file is a failed load that leaves the list and options as they were.
  EXPECT_FALSE(tFunclistDB::LoadListFile(dir.Path("none.vfl"), list, o));
  EXPECT_EQ(list, TwoEntries());
  EXPECT_TRUE(o.IgnoreCols);

  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  tFunclistDB db;
  db.PutFunc(-1, Entry("keep"));
  // Through OpenList a missing file also keeps the entries, sets no name and shows no box.
  EXPECT_FALSE(db.OpenList(dir.Path("none.vfl")));
  EXPECT_EQ(db.Count(), 1);
  EXPECT_EQ(db.GetFileName(), "");
  EXPECT_TRUE(dlg.Records.empty());
}

TEST(ListFile, PartialReadKeepsEntriesReadSoFar) {
  std::vector<std::string> lines = {"5000 #funcString| a", "new function", "5000 #funcString| b"};
  tFunclist list;
  tListOptions o;
  // With the final flag false, the block still open at the end is not emitted, so only "a" comes
  // out.
  tFunclistDB::ApplyListLines(lines, false, list, o);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].funcString, "a");
  // This second call gives two entries, not three, so the list is rebuilt rather than appended to.
  tFunclistDB::ApplyListLines(lines, true, list, o);
  EXPECT_EQ(list.size(), 2u);
}

TEST(SaveList, MessagesAndNothingWritten) {
  const char* noFile =
      "Keine geöffnete Datei gefunden! Versuchen Sie es bitte mit dem Befehl \"speichern unter\".";
  const char* emptyList = "Leere Dateien werden nicht gespeichert!";
  struct Case {
    const char* name;
    bool withEntry;
    bool named;  // a name given to SaveList
    std::vector<std::string> messages;
  } cases[] = {
      {"new list, no name", true, false, {noFile}},
      {"empty list, named", false, true, {emptyList}},
      {"empty list, no name", false, false, {noFile, emptyList}},
  };
  // Each refusal shows an info box and writes nothing; with no name and an empty list both
  // messages appear, the missing-name one first.
  for (const auto& c : cases) {
    tTempDir dir;
    tScriptedDialog dlg;
    tUserDialogScope scope(dlg);
    tFunclistDB db;
    if (c.withEntry) db.PutFunc(-1, Entry("x"));
    EXPECT_FALSE(db.SaveList(c.named ? dir.Path("l.vfl") : "")) << c.name;
    EXPECT_FALSE(FileExists(dir.Path("l.vfl"))) << c.name;
    EXPECT_EQ(db.GetFileName(), "") << c.name;
    ASSERT_EQ(dlg.Records.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(dlg.Records[i].Title, "*Info*") << c.name;
      EXPECT_EQ(dlg.Records[i].Text, c.messages[i]) << c.name;
      EXPECT_EQ(dlg.Records[i].Icon, tDlgIcon::Information) << c.name;
      EXPECT_EQ(dlg.Records[i].Buttons, tDlgButtons::OK) << c.name;
    }
  }
}

TEST(SaveList, FileNameIsTakenOnlyOnce) {
  tTempDir dir;
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  tFunclistDB db;
  db.PutFunc(-1, Entry("x"));
  ASSERT_TRUE(db.SaveList(dir.Path("first.vfl")));
  EXPECT_EQ(db.GetFileName(), dir.Path("first.vfl"));
  // A later named save succeeds but does not rename the store; an empty name then writes to
  // first.vfl, which ends up holding both entries.
  ASSERT_TRUE(db.SaveList(dir.Path("second.vfl")));
  EXPECT_EQ(db.GetFileName(), dir.Path("first.vfl")) << "a named store keeps its name";
  db.PutFunc(-1, Entry("y"));
  ASSERT_TRUE(db.SaveList(""));
  tFunclist back;
  tListOptions o;
  ASSERT_TRUE(tFunclistDB::LoadListFile(dir.Path("first.vfl"), back, o));
  EXPECT_EQ(back.size(), 2u) << "an empty name saves to the store's file";
  EXPECT_TRUE(dlg.Records.empty());
}

// A failed write keeps the old file, is shown like a failed settings save and
// leaves its text in IOError, which a missing name or an empty list never set.
TEST(SaveList, FailedWriteKeepsOldFileAndIsReported) {
  for (const auto& c : WriteFailures("l.vfl")) {
    tTempDir dir;
    // Each WriteFailures entry prepares, in its own directory, a path that a save will fail on.
    std::string path = c.prepare(dir);
    tScriptedDialog dlg;
    tUserDialogScope scope(dlg);
    tFunclistDB db;
    db.PutFunc(-1, Entry("x"));
    bool saved = true;
    {
      // The size limit is held only around the SaveList call, so the later saves in this case are
      // unaffected.
      tFileSizeLimit limit(WriteFailureSizeLimit);
      saved = db.SaveList(path);
    }
    EXPECT_FALSE(saved) << c.name;
    EXPECT_EQ(db.GetFileName(), "") << c.name << ": a failed write names nothing";
    if (c.oldFileStays) {
      EXPECT_EQ(ReadFileBytes(path), OldContents) << c.name;
    }
    EXPECT_NE(db.IOError.find("konnte nicht geschrieben werden"), std::string::npos) << c.name << ": " << db.IOError;
    ASSERT_EQ(dlg.Records.size(), 1u) << c.name;
    EXPECT_EQ(dlg.Records[0].Title, "!Fehler!");
    EXPECT_EQ(dlg.Records[0].Text, db.IOError);
    EXPECT_EQ(dlg.Records[0].Icon, tDlgIcon::Error);

    // The next outcomes are told apart from the failure.
    EXPECT_FALSE(db.SaveList("")) << c.name << ": no name";
    // Each later SaveList resets IOError, whether it refuses for a missing name or succeeds.
    EXPECT_EQ(db.IOError, "") << c.name;
    ASSERT_TRUE(db.SaveList(dir.Path("good.vfl"))) << c.name;
    EXPECT_EQ(db.IOError, "") << c.name;
  }
}

// List files far larger than any real one are refused unread.
TEST(ListFile, HugeFileIsRefusedUnread) {
  tTempDir dir;
  std::string huge = dir.Path("huge.vfl");
  WriteFileBytes(huge, "5000 #funcString| x^2\n");
  // The file is padded to one byte past MaxTextFileBytes, so its size alone, not its content,
  // makes it too large.
  std::filesystem::resize_file(huge, MaxTextFileBytes + 1);
  tFunclist list;
  tListOptions o;
  tFileFault fault = tFileFault::None;
  // This overload also reports the reason through tFileFault; the list stays empty.
  EXPECT_FALSE(tFunclistDB::LoadListFile(huge, list, o, fault));
  EXPECT_EQ(fault, tFileFault::TooLarge);
  EXPECT_TRUE(list.empty());

  tFunclistDB db;
  db.PutFunc(-1, Entry("a"));
  EXPECT_FALSE(db.OpenList(huge));
  EXPECT_EQ(StoredTerms(db), std::vector<std::string>{"a"});
  // A refused read keeps the store's entries and leaves a read error in IOError, while a missing
  // file clears it.
  EXPECT_NE(db.IOError.find("konnte nicht gelesen werden"), std::string::npos) << db.IOError;
  EXPECT_FALSE(db.OpenList(dir.Path("missing.vfl")));
  EXPECT_EQ(db.IOError, "") << "a missing file is no read error";
  // IntegrateList acts only on a named store, so the store is saved first for the huge-file
  // refusal to be reached.
  ASSERT_TRUE(db.SaveList(dir.Path("own.vfl")));
  db.IntegrateList(huge);
  EXPECT_EQ(StoredTerms(db), std::vector<std::string>{"a"});
  EXPECT_NE(db.IOError, "");
}

TEST(IntegrateList, AppendsEntriesKeepsOptionsAndName) {
  tTempDir dir;
  std::string own = dir.Path("own.vfl"), other = dir.Path("other.vfl");
  WriteFileBytes(other, "4001 #IgnoreInts| -1\n5000 #f| b\nnew function\n5000 #f| c\n");
  tFunclistDB db;
  db.PutFunc(-1, Entry("a"));
  // The other file's option line is ignored; its entries are appended after the store's own, and a
  // missing file adds nothing.
  db.IntegrateList(other);
  EXPECT_EQ(db.Count(), 1) << "no file name, nothing integrated";
  ASSERT_TRUE(db.SaveList(own));
  db.IntegrateList(other);
  db.IntegrateList(dir.Path("missing.vfl"));
  tFunclist list;
  db.GetFuncs(list);
  EXPECT_EQ(list, (tFunclist{Entry("a"), Entry("b"), Entry("c")}));
  EXPECT_EQ(db.GetOptions(), tListOptions());
  EXPECT_EQ(db.GetFileName(), own);
}

TEST(EffectiveList, EachIgnoreOption) {
  // Every global value differs from base, so each case shows exactly which fields its option
  // replaces.
  tGlobalSet set;
  set.AA_Level_hor = 7;
  set.AA_Level_ver = 8;
  set.ThreadCount = 9;
  set.AA_Mode = 0x0103;  // only the low byte fits an entry
  set.unsharpnes = 0.75;
  set.xmin = -2;
  set.xmax = 3;
  set.CurvCol = 0x111111;
  set.CurvCol2 = 0x222222;
  set.CurvGrad = -1;
  set.CurvWidth = 4.5;

  tFuncSet base = TwoEntries()[0];
  struct Case {
    const char* name;
    std::function<void(tListOptions&)> option;
    std::function<void(tFuncSet&)> expect;
  } cases[] = {
      {"none", [](tListOptions&) {}, [](tFuncSet&) {}},
      {"Preview plays no part", [](tListOptions& o) { o.Preview = false; }, [](tFuncSet&) {}},
      {"IgnorePerfSettings", [](tListOptions& o) { o.IgnorePerfSettings = true; },
       [](tFuncSet& f) {
         f.AA_Level_hor = 7;
         f.AA_Level_ver = 8;
         f.ThreadCount = 9;
         f.AA_Mode = 3;
       }},
      {"IgnoreUnsharpnes", [](tListOptions& o) { o.IgnoreUnsharpnes = true; },
       [](tFuncSet& f) { f.Unsharpnes = 0.75L; }},
      {"IgnoreInts", [](tListOptions& o) { o.IgnoreInts = true; },
       [](tFuncSet& f) {
         f.IntMin = -2;
         f.IntMax = 3;
       }},
      {"IgnoreCols", [](tListOptions& o) { o.IgnoreCols = true; },
       [](tFuncSet& f) {
         f.CurvCol = 0x111111;
         f.CurvCol2 = 0x222222;
         f.CurvGrad = -1;
       }},
      {"IgnoreCurvWidths", [](tListOptions& o) { o.IgnoreCurvWidths = true; },
       [](tFuncSet& f) { f.CurvWidth = 4.5; }},
  };
  for (const auto& c : cases) {
    tFunclistDB db;
    db.PutFunc(-1, base);
    db.PutFunc(-1, base);
    tListOptions o;
    c.option(o);
    db.SetOptions(o);
    // got starts with a stale entry to show EffectiveList replaces its output rather than
    // appending to it.
    tFunclist got{Entry("stale")};
    db.EffectiveList(got, set);
    tFuncSet want = base;
    c.expect(want);
    // Each option swaps in only its own group of fields from the settings, in every entry, and
    // Preview changes none.
    EXPECT_EQ(got, (tFunclist{want, want})) << c.name << "\n" << Describe(got, o);
    tFunclist stored;
    db.GetFuncs(stored);
    EXPECT_EQ(stored, (tFunclist{base, base})) << c.name << ": the store is not changed";
  }
}

TEST(CompanionName, DropsLastFourCharacters) {
  struct Case {
    const char* list;
    const char* companion;
  } cases[] = {
      {"kurven.vfl", "kurven.vflset"},
      {"liste.txt", "liste.vflset"},
      {"/a/b/c.vfl", "/a/b/c.vflset"},
      {"abc", ".vflset"},
      {"", ".vflset"},
  };
  // The last four characters are cut whatever they are, e.g. "liste.txt" loses ".txt"; names
  // shorter than four characters leave only ".vflset".
  for (const auto& c : cases) EXPECT_EQ(tFunclistDB::CompanionName(c.list), c.companion) << c.list;
}

}  // namespace
