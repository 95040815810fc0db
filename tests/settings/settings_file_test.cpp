/*
 * Tests the settings record tGlobalSet and its text form through tVtrSettings: the default values,
 * writing a record as keyed lines, parsing single lines, loading files into a record, and the
 * failure paths of reading and writing. Writing goes through SaveToFile or SettingsFileLines, and
 * reading through LoadFromFile, ApplySettingsLines or ParseLine. Most checks compare whole records
 * with the operator== of tGlobalSet. Loading starts from the defaults and lets each accepted line
 * overwrite one field, so several tests start from ChangedRecord to prove that a field was really
 * reset or read. File errors land in IOError and in one dialog, which tScriptedDialog captures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/userdialog.h"
#include "settings/u_vtr_settings.h"
#include "test_files.h"

using namespace std::string_literals;

namespace {

// The fixture test below pins every default as text; these are the values
// whose text hides their meaning.
TEST(GlobalSet, BasisDefaults) {
  tGlobalSet s;
  EXPECT_EQ(s.bgrdCol, 0xFFFFFF);
  EXPECT_EQ(s.bgrdCol2, 0xC0C0C0);
  EXPECT_EQ(s.CurvCol, 0xFF0000);
  EXPECT_EQ(s.PinCol, 0x0000FF);
  EXPECT_EQ(s.RulTextCol, 0x800000);
  // BgrdGrad is signed: -1 is also what a file line of 255 gives, see ParseLineCases.
  EXPECT_EQ(s.BgrdGrad, -1);
  // EXPECT_EQ on a double allows no tolerance, so the default must be exactly this literal.
  EXPECT_EQ(s.unsharpnes, 0.1078);
  EXPECT_TRUE(s.AxisSign && s.DynamicGrid && s.DrwUSingRul);
  EXPECT_FALSE(s.statistics || s.UseUsrDefUnits || s.Maximized);
  EXPECT_EQ(s.AxisFontScale, 1.0f);
}

TEST(GlobalSet, EveryDefaultTextConverts) {
  tGlobalSet s;
  // Each row of the field table carries a key, a name and a default text; that text must convert
  // through ReadKeyedField, so a default that cannot be read back fails here rather than in a file
  // test.
  for (const auto& row : GlobalSetFields())
    EXPECT_TRUE(ReadKeyedField(s, row, row.Default)) << row.Key << " " << row.Name << " \"" << row.Default << "\"";
}

TEST(GlobalSet, BaseSettingsRestoresChangedRecord) {
  tVtrSettings settings;
  tGlobalSet s;
  s.xmin = 17;
  s.UnitNameX = "abc";
  s.Maximized = true;
  // BaseSettings overwrites the record passed by reference; it matches a fresh record only if it
  // resets every field, strings and flags included.
  settings.BaseSettings(s);
  EXPECT_EQ(s, tGlobalSet());
}

TEST(SettingsFile, BasisDefaultsFileMatchesFixture) {
  tTempDir dir;
  ASSERT_TRUE(dir.Ok());
  tVtrSettings settings;
  std::string path = dir.Path("defaults.ini");
  // The saved text must equal the fixture byte for byte, so any change to a default, key, name or
  // number format needs the fixture changed with it.
  ASSERT_TRUE(settings.SaveToFile(tGlobalSet(), path));
  std::string fixture = ReadFileBytes(std::string(VTR_SOURCE_DIR) + "/tests/settings/fixtures/basis_defaults.ini");
  ASSERT_FALSE(fixture.empty());
  EXPECT_EQ(ReadFileBytes(path), fixture);
}

TEST(SettingsFile, EmptyNameWritesNothing) {
  tVtrSettings settings;
  // An empty file name fails quietly: SaveToFile returns false but leaves IOError empty.
  EXPECT_FALSE(settings.SaveToFile(tGlobalSet(), ""));
  EXPECT_EQ(settings.IOError, "");
}

// A record with every field away from its default, with values that read back exactly.
tGlobalSet ChangedRecord() {
  tGlobalSet s;
  s.bgrdCol = 0x123456;
  // -1, 0x7FFFFFFF and, further down, the lowest 32-bit value check that colour integers keep
  // their sign and full range in the text.
  s.bgrdCol2 = -1;
  s.CurvCol = 0x00FF00;
  s.CurvCol2 = 0x7FFFFFFF;
  s.GridCol = 1;
  s.PinCol = 2;
  s.AxisCol = 3;
  s.AxisCrossCol = 4;
  s.RulBgrdCol = 5;
  s.RulTextCol = static_cast<int32_t>(0x80000000u);
  s.BgrdGrad = 0;
  s.CurvGrad = 1;
  s.ThreadCount = 32;
  s.CurvWidth = 15.0;
  s.AA_Mode = 4;
  // The extremes 255 and, below, 65535 check that large integer values write and read back
  // unchanged.
  s.AA_Level_hor = 255;
  s.AA_Level_ver = 1;
  s.unsharpnes = -0.25;
  s.TermOut = 2;
  s.TermKoordX = 95;
  s.TermKoordY = 1;
  s.statistics = true;
  // The doubles mix tiny, huge, negative and many-digit values, so both exponent and plain number
  // text must read back exactly.
  s.xmin = -1e-7;
  s.xmax = 123456.789;
  s.ymin = -2e20;
  s.ymax = 0.1;
  s.DistortionFree = 3;
  s.AxisSign = false;
  s.RulDensX = 0;
  s.RulDensY = 2.5;
  s.GridDensX = 3.75;
  s.GridDensY = 0.001;
  s.PinSubDensX = 4;
  s.PinSubDensY = 5;
  s.RulerMode = 1;
  s.DynamicGrid = false;
  s.UseUsrDefUnits = true;
  s.UnitValueX = 3.14159265358979;
  s.UnitValueY = 1e-300;
  // Unit texts stay within their limits of 5 and 16 characters (see ParseLineCases); longer ones
  // would be cut on reading and the round trip would fail.
  s.UnitSignX = "cm";
  s.UnitSignY = "m/s";
  s.UnitNameX = "Weg in Metern";
  s.UnitNameY = "Geschwindigkeit";
  s.DrwUSingRul = false;
  s.DrawResX = 1;
  s.DrawResY = 65535;
  s.MainWidth = 1920;
  s.MainHeight = 1080;
  s.Maximized = true;
  // Float scales that are powers of two convert to text and back without rounding.
  s.StatsFontScale = 0.5f;
  s.RulFontScale = 4.0f;
  s.AxisFontScale = 0.25f;
  return s;
}

TEST(SettingsFile, RoundTrips) {
  struct Case {
    const char* name;
    tGlobalSet set;
  } cases[] = {{"Basis defaults", tGlobalSet()}, {"changed record", ChangedRecord()}};
  for (const auto& c : cases) {
    tTempDir dir;
    tVtrSettings settings;
    std::string path = dir.Path("set.ini");
    ASSERT_TRUE(settings.SaveToFile(c.set, path)) << c.name;
    // For the defaults case this start differs in every field, and for the changed case at least
    // in xmin, so the load must write each field for the comparison to pass.
    tGlobalSet back = ChangedRecord();
    back.xmin = 99;
    EXPECT_TRUE(settings.LoadFromFile(back, path)) << c.name;
    EXPECT_EQ(back, c.set) << c.name << "\n" << ReadFileBytes(path);
  }
}

// Single-precision font scales write their float value with up to 15 digits
// and read back to the same float.
TEST(SettingsFile, FontScalesRoundTripThroughSingleText) {
  // A fixed seed keeps the 200 samples the same on every run.
  std::mt19937 rng(20240613);
  std::uniform_real_distribution<float> scale(0.2f, 4.0f);
  tVtrSettings settings;
  for (int i = 0; i < 200; ++i) {
    tGlobalSet s;
    s.StatsFontScale = scale(rng);
    s.xmin = std::ldexp(static_cast<double>(rng()), -20);  // doubles with up to 15 digits read back exactly
    tGlobalSet back;
    // SettingsFileLines and ApplySettingsLines make the round trip in memory, without a file.
    settings.ApplySettingsLines(tVtrSettings::SettingsFileLines(s), back);
    // Float equality is exact: the written digits must be enough to select the same float again.
    EXPECT_EQ(back.StatsFontScale, s.StatsFontScale) << s.StatsFontScale;
  }
}

// Writing the record read from a file gives the same text again: the value
// texts are stable under reading.
TEST(SettingsFile, WrittenTextIsStableUnderReading) {
  std::mt19937_64 rng(77);
  tVtrSettings settings;
  for (int i = 0; i < 300; ++i) {
    tGlobalSet s;
    uint64_t bits = rng();
    std::memcpy(&s.xmin, &bits, sizeof bits);  // any double, NaN and infinities included (written as the default)
    // StatsFontScale is an integer below 100000 times a power of two from 2^0 down to 2^-39,
    // rounded to float; CurvWidth is an integer over 7, whose decimal form never ends.
    s.StatsFontScale = static_cast<float>(std::ldexp(static_cast<double>(rng() % 100000), -static_cast<int>(rng() % 40)));
    s.CurvWidth = static_cast<double>(rng() % 1000000) / 7.0;
    auto text = tVtrSettings::SettingsFileLines(s);
    tGlobalSet back;
    settings.ApplySettingsLines(text, back);
    // The first text may round a value, but text written again from the read record must not
    // change any further.
    EXPECT_EQ(tVtrSettings::SettingsFileLines(back), text) << Join(text);
  }
}

TEST(SettingsFile, MissingFileGivesBasisDefaults) {
  tTempDir dir;
  tVtrSettings settings;
  tGlobalSet s = ChangedRecord();
  // A missing file makes LoadFromFile return false yet still reset the record to defaults, and it
  // sets no IOError, unlike the refused huge file below.
  EXPECT_FALSE(settings.LoadFromFile(s, dir.Path("nothere.ini")));
  EXPECT_EQ(s, tGlobalSet());
  EXPECT_EQ(settings.IOError, "");
}

// One line applied to a record of Basis defaults: whether it sets a field, and
// the record it leaves, described by the change against the defaults.
TEST(SettingsFile, ParseLineCases) {
  // applies is what ParseLine must return; expect, when set, edits a default record into the one
  // the line should leave, and nullptr means the record stays at defaults.
  struct Case {
    std::string line;
    bool applies;
    std::function<void(tGlobalSet&)> expect;
  } cases[] = {
      {"1000 #ThreadCount| 8", true, [](tGlobalSet& s) { s.ThreadCount = 8; }},
      {"1000 #x|8", true, [](tGlobalSet& s) { s.ThreadCount = 8; }},
      {"1001 #CurvWidth| 2.5", false, nullptr},
      {"1001 #CurvWidth| 2,5", true, [](tGlobalSet& s) { s.CurvWidth = 2.5; }},
      {"1001 #CurvWidth| 1E3", true, [](tGlobalSet& s) { s.CurvWidth = 1000; }},
      {"1001 #CurvWidth| 2,5x", false, nullptr},
      {"2000 #xmin|\t-9,25 ", true, [](tGlobalSet& s) { s.xmin = -9.25; }},
      {"0005 #GanzAndererName| 7", true, [](tGlobalSet& s) { s.PinCol = 7; }},
      {"5 #PinCol| 7", true, [](tGlobalSet& s) { s.PinCol = 7; }},
      {"  00005 \t#PinCol| 7", true, [](tGlobalSet& s) { s.PinCol = 7; }},
      {"1000 #| 8", false, nullptr},
      {"1000 ThreadCount| 8", false, nullptr},
      {"1000 #ThreadCount 8", false, nullptr},
      {"1000 | #ThreadCount 8", false, nullptr},
      {"1000 #ThreadCount| 7 @ Kommentar", true, [](tGlobalSet& s) { s.ThreadCount = 7; }},
      {"1000 #ThreadCount| 7@@", true, [](tGlobalSet& s) { s.ThreadCount = 7; }},
      {"1000 #ThreadCount|@7", false, nullptr},
      {"1000 #ThreadCount| @7", false, nullptr},
      {"1000 @#ThreadCount| 7", false, nullptr},
      {"1000 #Thread@Count| 7", false, nullptr},
      {"10x0 #ThreadCount| 7", false, nullptr},
      {"#ThreadCount| 7", false, nullptr},
      {"1000.0 #ThreadCount| 7", false, nullptr},
      {"9999 #ThreadCount| 7", false, nullptr},
      {"12 #x| 7", false, nullptr},
      {"1010 #x| 7", false, nullptr},
      {"-1000 #x| 7", false, nullptr},
      {"1000 #x| 256", true, [](tGlobalSet& s) { s.ThreadCount = 0; }},
      {"1000 #x| 257", true, [](tGlobalSet& s) { s.ThreadCount = 1; }},
      {"1000 #x| -1", true, [](tGlobalSet& s) { s.ThreadCount = 255; }},
      {"1000 #x| 1,0", false, nullptr},
      {"1000 #x| +9", true, [](tGlobalSet& s) { s.ThreadCount = 9; }},
      {"0010 #BgrdGrad| 255", true, [](tGlobalSet& s) { s.BgrdGrad = -1; }},
      {"0010 #BgrdGrad| 128", true, [](tGlobalSet& s) { s.BgrdGrad = -128; }},
      {"0011 #CurvGrad| 1", true, [](tGlobalSet& s) { s.CurvGrad = 1; }},
      {"1002 #AA_Mode| 65537", true, [](tGlobalSet& s) { s.AA_Mode = 1; }},
      {"1007 #TermKoordX| -17", true, [](tGlobalSet& s) { s.TermKoordX = -17; }},
      {"0000 #bgrdCol| 4294967295", true, [](tGlobalSet& s) { s.bgrdCol = -1; }},
      {"0000 #bgrdCol| 4294967296", true, [](tGlobalSet& s) { s.bgrdCol = 0; }},
      {"0000 #bgrdCol| 99999999999999999999", false, nullptr},
      {"2013 #DynamicGrid| 0", true, [](tGlobalSet& s) { s.DynamicGrid = false; }},
      {"2014 #UseUsrDefUnits| -1", true, [](tGlobalSet& s) { s.UseUsrDefUnits = true; }},
      {"2014 #UseUsrDefUnits| 5", true, [](tGlobalSet& s) { s.UseUsrDefUnits = true; }},
      {"2014 #UseUsrDefUnits| 0,5", true, [](tGlobalSet& s) { s.UseUsrDefUnits = true; }},
      {"2014 #UseUsrDefUnits| TRUE", true, [](tGlobalSet& s) { s.UseUsrDefUnits = true; }},
      {"2014 #UseUsrDefUnits| tRuE", true, [](tGlobalSet& s) { s.UseUsrDefUnits = true; }},
      {"2013 #DynamicGrid| False", true, [](tGlobalSet& s) { s.DynamicGrid = false; }},
      {"2013 #DynamicGrid| ja", false, nullptr},
      {"2013 #DynamicGrid|", false, nullptr},
      {"2019 #UnitNameX| abcdefghijklmno pqrstu", true, [](tGlobalSet& s) { s.UnitNameX = "abcdefghijklmno "; }},
      {"2020 #UnitNameY| kurz", true, [](tGlobalSet& s) { s.UnitNameY = "kurz"; }},
      {"2019 #UnitNameX| a|b#c", true, [](tGlobalSet& s) { s.UnitNameX = "a|b#c"; }},
      {"2019 #UnitNameX|", true, [](tGlobalSet&) {}},
      {"2019 #UnitNameX|@abc", false, nullptr},
      {"2019 #UnitNameX| @abc", true, [](tGlobalSet&) {}},
      {"2019 #UnitNameX| x@abc", true, [](tGlobalSet& s) { s.UnitNameX = "x"; }},
      {"2017 #UnitSignX| abcdefgh", true, [](tGlobalSet& s) { s.UnitSignX = "abcde"; }},
      {"2018 #UnitSignY| m\xC2\xB2/s", true, [](tGlobalSet& s) { s.UnitSignY = "m\xC2\xB2/s"; }},
      // Short strings are cut by characters, never inside one.
      {"2017 #UnitSignX| abc\xE2\x82\xAC", true, [](tGlobalSet& s) { s.UnitSignX = "abc\xE2\x82\xAC"; }},
      {"2018 #UnitSignY| m²/s³x", true, [](tGlobalSet& s) { s.UnitSignY = "m²/s³"; }},
      {"2018 #UnitSignY| ÄÖÜäöüß", true, [](tGlobalSet& s) { s.UnitSignY = "ÄÖÜäö"; }},
      {"2019 #UnitNameX| Größe der Fläche", true, [](tGlobalSet& s) { s.UnitNameX = "Größe der Fläche"; }},
      {"2020 #UnitNameY| Größe der Flächen", true, [](tGlobalSet& s) { s.UnitNameY = "Größe der Fläche"; }},
      {"2019 #UnitNameX| 𝑥-Achse in 𝑚𝑚 (Millimeter)", true,
       [](tGlobalSet& s) { s.UnitNameX = "𝑥-Achse in 𝑚𝑚 (M"; }},
      // Invalid UTF-8: a stray continuation byte counts alone; a run of them ends
      // a character after three, so no cut keeps more than four bytes a character.
      {"2017 #UnitSignX| \x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",
       true, [](tGlobalSet& s) { s.UnitSignX = std::string(20, '\x80'); }},
      {"2017 #UnitSignX| a\xFF\xFE" "bcd", true, [](tGlobalSet& s) { s.UnitSignX = "a\xFF\xFE" "bc"; }},
      {"4000 #StatsFontScale| 0,5", true, [](tGlobalSet& s) { s.StatsFontScale = 0.5f; }},
      {"4002 #AxisFontScale| 0.5", false, nullptr},
      // Where a real number is expected, infinities and NaN are refused: beyond
      // the range of the field, or as words.
      {"4000 #StatsFontScale| 1E300", false, nullptr},
      {"4000 #StatsFontScale| 3E38", true, [](tGlobalSet& s) { s.StatsFontScale = 3e38f; }},
      {"2001 #xmax| 1e999", false, nullptr},
      {"2001 #xmax| -1E309", false, nullptr},
      {"2001 #xmax| 1E-999", true, [](tGlobalSet& s) { s.xmax = 0; }},
      {"2001 #xmax| INF", false, nullptr},
      {"2001 #xmax| -inf", false, nullptr},
      {"2002 #ymin| NAN", false, nullptr},
      {"1001 #CurvWidth| nan", false, nullptr},
      {"2014 #UseUsrDefUnits| 1e999", false, nullptr},
      // One sign at most.
      {"1003 #AA_Level_hor| +-5", false, nullptr},
      {"1003 #AA_Level_hor| -+5", false, nullptr},
      {"2000 #xmin| +-5", false, nullptr},
      {"+-1000 #ThreadCount| 8", false, nullptr},
      {"3001 #DrawResY| 1024", true, [](tGlobalSet& s) { s.DrawResY = 1024; }},
      {"3004 #Maximized| -1", true, [](tGlobalSet& s) { s.Maximized = true; }},
      {"ColorSet =================", false, nullptr},
      {"", false, nullptr},
  };
  tVtrSettings settings;
  for (const auto& c : cases) {
    tGlobalSet got;
    // The cases fix the line grammar: optional blanks, a decimal key that alone selects the field,
    // '#', a non-empty name, '|', the value and an optional '@' comment after it. Real numbers
    // need a decimal comma. Integers wrap to their field width, so 256 gives ThreadCount 0 and
    // 4294967296 gives bgrdCol 0. Any non-zero number, or TRUE or FALSE in any case, is a boolean,
    // and strings are cut by characters. Unknown keys, a '@' before the value and values that
    // cannot be parsed make ParseLine return false.
    EXPECT_EQ(settings.ParseLine(c.line, got), c.applies) << c.line;
    tGlobalSet want;
    if (c.expect) c.expect(want);
    // A refused line must leave the record wholly untouched, so the comparison also runs for
    // refused cases.
    EXPECT_EQ(got, want) << c.line << "\ngot:\n" << Join(tVtrSettings::SettingsFileLines(got));
  }
}

// A record that holds a value no file may carry writes the field's default
// instead, so the file reads back without refused lines.
TEST(SettingsFile, NonFiniteValuesAreWrittenAsTheirDefault) {
  tGlobalSet s = ChangedRecord();
  // NaN and both infinities cover double and float fields alike.
  s.xmin = NAN;
  s.ymax = INFINITY;
  s.CurvWidth = -INFINITY;
  s.RulFontScale = INFINITY;
  tGlobalSet want = s;
  // These are the four fields' default values, which the writer puts in place of the non-finite
  // ones.
  want.xmin = -9;
  want.ymax = 5;
  want.CurvWidth = 1.5;
  want.RulFontScale = 1;
  auto lines = tVtrSettings::SettingsFileLines(s);
  // Both records must give identical lines, so the non-finite values leave no trace in the text.
  EXPECT_EQ(lines, tVtrSettings::SettingsFileLines(want));
  tVtrSettings settings;
  tGlobalSet back;
  settings.ApplySettingsLines(lines, back);
  // Reading back yields the defaults, because every written line is accepted.
  EXPECT_EQ(back, want);
}

TEST(SettingsFile, UnitNamesRoundTripByCharacters) {
  tTempDir dir;
  tVtrSettings settings;
  tGlobalSet s;
  s.UnitNameX = "Größe der Fläche";  // 16 characters in 19 bytes
  // This name has 21 characters, so reading cuts it to the 16 checked below.
  s.UnitNameY = "Größe der Flächenmaße";
  s.UnitSignX = "m²";
  s.UnitSignY = "€/m²s";
  ASSERT_TRUE(settings.SaveToFile(s, dir.Path("u.ini")));
  tGlobalSet back;
  // The load cuts by characters, so the multibyte letters survive whole.
  ASSERT_TRUE(settings.LoadFromFile(back, dir.Path("u.ini")));
  EXPECT_EQ(back.UnitNameX, "Größe der Fläche");
  EXPECT_EQ(back.UnitNameY, "Größe der Fläche");
  EXPECT_EQ(back.UnitSignX, "m²");
  EXPECT_EQ(back.UnitSignY, "€/m²s");
}

// Property against a count of UTF-8 lead bytes: for valid text the cut keeps
// exactly min(n, characters) whole characters.
TEST(CutShortString, KeepsWholeCharactersOfValidText) {
  // The pieces take one to four bytes each, so a cut counted in bytes would fall inside a
  // character.
  const char* pieces[] = {"a", "ß", "€", "𝑥", " ", "Ü"};
  std::mt19937 rng(5);
  for (int i = 0; i < 500; ++i) {
    std::string text;
    size_t chars = rng() % 25;
    for (size_t k = 0; k < chars; ++k) text += pieces[rng() % 6];
    // n runs from 1 to 20 while texts have up to 24 characters, so some cuts keep the whole text
    // and others shorten it.
    size_t n = 1 + rng() % 20;
    std::string cut = CutShortString(text, n);
    size_t leads = 0;
    // Bytes whose top two bits are not 10 begin a character, so their count is the number of
    // characters kept.
    for (unsigned char c : cut) leads += (c & 0xC0) != 0x80;
    EXPECT_EQ(leads, std::min(n, chars)) << text << " cut to " << n;
    EXPECT_EQ(text.compare(0, cut.size(), cut), 0) << text;
    // The byte after the cut must not be a continuation byte; otherwise the cut split a character.
    EXPECT_TRUE(cut.size() == text.size() || (static_cast<unsigned char>(text[cut.size()]) & 0xC0) != 0x80)
        << text << " split inside a character at " << n;
  }
  EXPECT_EQ(CutShortString("Größe", 0), "Größe") << "0 keeps everything";
}

// File contents and the record they load as, described by the fields that differ
// from the Basis defaults.
TEST(SettingsFile, LoadCases) {
  // expect edits a default record; an empty lambda means the file loads as plain defaults.
  struct Case {
    const char* name;
    std::string content;
    std::function<void(tGlobalSet&)> expect;
  } cases[] = {
      {"only ThreadCount 8", "1000 #ThreadCount| 8\n", [](tGlobalSet& s) { s.ThreadCount = 8; }},
      {"CurvWidth with a point is dropped", "1001 #CurvWidth| 2.5\n", [](tGlobalSet&) {}},
      {"CurvWidth with a comma", "1001 #CurvWidth| 2,5\n", [](tGlobalSet& s) { s.CurvWidth = 2.5; }},
      {"other name, key 0005 sets PinCol", "0005 #Irgendwas| 4660\n", [](tGlobalSet& s) { s.PinCol = 4660; }},
      {"UnitNameX cut to 16 with trailing blank", "2019 #UnitNameX| abcdefghijklmno pqrstu\n",
       [](tGlobalSet& s) { s.UnitNameX = "abcdefghijklmno "; }},
      {"UnitSignX cut to 5", "2017 #UnitSignX| abcdefgh\n", [](tGlobalSet& s) { s.UnitSignX = "abcde"; }},
      {"ThreadCount 7 with a comment", "1000 #ThreadCount| 7 @ comment\n", [](tGlobalSet& s) { s.ThreadCount = 7; }},
      {"\"@\" right after \"|\" drops", "1000 #ThreadCount|@7\n", [](tGlobalSet&) {}},
      {"DynamicGrid 0", "2013 #DynamicGrid| 0\n", [](tGlobalSet& s) { s.DynamicGrid = false; }},
      {"Maximized TRUE any case", "3004 #Maximized| tRuE\n", [](tGlobalSet& s) { s.Maximized = true; }},
      {"last valid value wins", "1000 #a| 5\n1000 #b| 6\n1000 #c| x\n", [](tGlobalSet& s) { s.ThreadCount = 6; }},
      {"whole file with leading and trailing junk",
       "  \t1000 #ThreadCount| 9\t \r\n\nColorSet =================\n\n   \n2000 #xmin| -3,5\n",
       [](tGlobalSet& s) {
         s.ThreadCount = 9;
         s.xmin = -3.5;
       }},
      {"no line feed at the end", "2001 #xmax| 12", [](tGlobalSet& s) { s.xmax = 12; }},
      {"NUL bytes around a line", "\0\0"s "2002 #ymin| -1\0\n"s, [](tGlobalSet& s) { s.ymin = -1; }},
      {"binary garbage", "\xff\xfe#|@\x01\x02\n\x80#\x80|\x80\n|#\n"s, [](tGlobalSet&) {}},
  };
  for (const auto& c : cases) {
    tTempDir dir;
    std::string path = dir.Path("case.ini");
    WriteFileBytes(path, c.content);
    tVtrSettings settings;
    // The expected record is built from defaults, so starting from ChangedRecord proves that
    // loading resets every field before it applies lines.
    tGlobalSet got = ChangedRecord();
    // LoadFromFile returns true for an existing file even when none of its lines is accepted, as
    // in the binary garbage case.
    EXPECT_TRUE(settings.LoadFromFile(got, path)) << c.name;
    tGlobalSet want;
    c.expect(want);
    EXPECT_EQ(got, want) << c.name << ": " << c.content << "\ngot:\n"
                         << Join(tVtrSettings::SettingsFileLines(got));
  }
}

TEST(SettingsFile, MegabyteLineLoadsWithoutHarm) {
  tTempDir dir;
  std::string path = dir.Path("big.ini");
  std::string longValue(1 << 20, 'x');
  // The file holds a megabyte string value, a megabyte name, a megabyte line with no syntax at
  // all, and a value of 1 followed by a million zeros.
  WriteFileBytes(path, "2019 #UnitNameX| " + longValue + "\n1000 #" + longValue + "| 3\n" + longValue +
                           "\n1000 #t| 1" + std::string(1 << 20, '0') + "\n");
  tVtrSettings settings;
  tGlobalSet got;
  EXPECT_TRUE(settings.LoadFromFile(got, path));
  tGlobalSet want;
  // The long value is cut to 16 characters. The long name does not matter because the key picks
  // the field. The oversized number is refused, so ThreadCount keeps the 3 from the line before.
  want.UnitNameX = std::string(16, 'x');
  want.ThreadCount = 3;
  EXPECT_EQ(got, want);
}

// Failures of the write: the old file stays as it was and the error reaches
// the caller and the user.
TEST(SettingsFile, FailedWriteKeepsOldFileAndReportsError) {
  // WriteFailures gives named ways to make the save fail; each one prepares its temporary
  // directory, returns the target path and says whether an old file is there to keep.
  for (const auto& f : WriteFailures("set.ini")) {
    tTempDir dir;
    std::string path = f.prepare(dir);
    tScriptedDialog dlg;
    tUserDialogScope scope(dlg);
    tVtrSettings settings;
    bool saved = true;
    {
      // The limit object exists only during the save call.
      tFileSizeLimit limit(WriteFailureSizeLimit);
      saved = settings.SaveToFile(tGlobalSet(), path);
    }
    EXPECT_FALSE(saved) << f.name;
    // The error text must contain the phrase used for a failed write, and the single dialog must
    // show that same text with the error title and icon.
    EXPECT_NE(settings.IOError.find("konnte nicht geschrieben werden"), std::string::npos) << f.name;
    ASSERT_EQ(dlg.Records.size(), 1u) << f.name;
    EXPECT_EQ(dlg.Records[0].Title, "!Fehler!");
    EXPECT_EQ(dlg.Records[0].Text, settings.IOError);
    EXPECT_EQ(dlg.Records[0].Icon, tDlgIcon::Error);
    if (f.oldFileStays) {
      EXPECT_EQ(ReadFileBytes(path), OldContents) << f.name;
    }

    // The recent terms go the same way.
    for (int i = 0; i < 20; ++i) settings.AddRecentTerm("sin(x)^" + std::to_string(i) + "+cos(x)");
    {
      tFileSizeLimit limit(WriteFailureSizeLimit);
      saved = settings.SaveRecentTerms(path);
    }
    EXPECT_FALSE(saved) << f.name;
    EXPECT_NE(settings.IOError, "") << f.name;
    if (f.oldFileStays) {
      EXPECT_EQ(ReadFileBytes(path), OldContents) << f.name;
    }
  }
}

// Files far larger than any settings file are refused before they are read,
// with the read error; the record keeps the Basis defaults.
TEST(SettingsFile, HugeFileIsRefusedUnread) {
  tTempDir dir;
  std::string path = dir.Path("huge.ini");
  WriteFileBytes(path, "1000 #ThreadCount| 8\n");
  std::filesystem::resize_file(path, MaxTextFileBytes + 1);  // a hole: no disk space taken
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  tVtrSettings settings;
  tGlobalSet got = ChangedRecord();
  // The size check refuses the file before reading, so its valid ThreadCount line is never applied
  // and the record ends at defaults.
  EXPECT_FALSE(settings.LoadFromFile(got, path));
  EXPECT_EQ(got, tGlobalSet());
  // Unlike a missing file, a refused file sets IOError and shows one error dialog.
  EXPECT_NE(settings.IOError.find("konnte nicht gelesen werden"), std::string::npos) << settings.IOError;
  ASSERT_EQ(dlg.Records.size(), 1u);
  EXPECT_EQ(dlg.Records[0].Title, "!Fehler!");

  std::vector<std::string> list{"stale"};
  settings.RecentTerms = {"old"};
  // LoadRecentTerms refuses the same file and empties both the list handed in and RecentTerms.
  EXPECT_FALSE(settings.LoadRecentTerms(list, path));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(settings.RecentTerms.empty());
  EXPECT_NE(settings.IOError, "");
}

TEST(SettingsFile, SaveReplacesExistingFileCompletely) {
  tTempDir dir;
  std::string path = dir.Path("set.ini");
  WriteFileBytes(path, std::string(100000, 'z'));
  tVtrSettings settings;
  ASSERT_TRUE(settings.SaveToFile(tGlobalSet(), path));
  // The file must hold only the new lines, with none of the 100000 old bytes left after them.
  EXPECT_EQ(ReadFileBytes(path), Join(tVtrSettings::SettingsFileLines(tGlobalSet())));
  // Exactly one directory entry must remain: the saved file, with no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1) << "no temporary left";
}

}  // namespace
