#include "platform/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

TEST(FloatToText, GeneralFormatWithComma) {
  struct Case {
    double v;
    int digits;
    const char* text;
  } cases[] = {
      {0.5, 15, "0,5"},         {1234.5, 15, "1234,5"}, {1.5e-7, 3, "1,5E-7"},
      {2e20, 15, "2E20"},       {-0.0, 15, "0"},        {1.0 / 3, 4, "0,3333"},
      {123456, 3, "1,23E5"},    {-2.5, 15, "-2,5"},     {0.0001, 15, "0,0001"},
      {INFINITY, 15, "INF"},    {-INFINITY, 15, "-INF"}, {NAN, 15, "NAN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToText(c.v, c.digits), c.text) << c.v << " with " << c.digits << " digits";
}

TEST(TextToFloat, StrictCommaSyntax) {
  struct Case {
    const char* text;
    bool ok;
    double v;
  } cases[] = {
      {"0,5", true, 0.5},   {"-2,25", true, -2.25}, {"+3", true, 3},   {",5", true, 0.5},
      {"5,", true, 5},      {"1,5E-7", true, 1.5e-7}, {"2e3", true, 2000},
      {"0.5", false, 0},    {"", false, 0},          {"-", false, 0},  {",", false, 0},
      {"1,2,3", false, 0},  {" 1", false, 0},        {"1 ", false, 0}, {"1E", false, 0},
      {"abc", false, 0},    {"+-1", false, 0},       {"-+1", false, 0},
      // Beyond the double range: an infinity is no number; below it: zero.
      {"1e999", false, 0},  {"-1,5E400", false, 0},  {"1e-999", true, 0},
      {"1,7976931348623157E308", true, 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    double v = -42;
    EXPECT_EQ(TextToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.v) << c.text;
    else EXPECT_EQ(v, -42) << c.text;
  }
}

TEST(TextToInt, StrictIntegers) {
  int64_t v = 0;
  EXPECT_TRUE(TextToInt("-17", v));
  EXPECT_EQ(v, -17);
  EXPECT_TRUE(TextToInt("+8", v));
  EXPECT_EQ(v, 8);
  // At most one sign: "+-5" is no number.
  for (const char* bad : {"", "+", "-", "1,0", "1.0", "12a", "99999999999999999999", "+-5", "-+5", "++5", "--5",
                          "+ 5", " 5"}) {
    v = 42;
    EXPECT_FALSE(TextToInt(bad, v)) << bad;
    EXPECT_EQ(v, 42) << bad;
  }
}

TEST(TextToLongDouble, RefusesValuesBeyondItsRange) {
  long double v = -42;
  EXPECT_TRUE(TextToLongDouble("1e999", v));
  EXPECT_EQ(v, 1e999L);
  v = -42;
  EXPECT_FALSE(TextToLongDouble("1e99999", v));
  EXPECT_FALSE(TextToLongDouble("-1e99999", v));
  EXPECT_FALSE(TextToLongDouble("+-1", v));
  EXPECT_EQ(v, -42);
}

// A GUI toolkit may switch the process to the user's locale; the number
// texts must not follow it.
TEST(NumberText, IndependentOfTheProcessLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
  std::string old = setlocale(LC_ALL, nullptr);
  bool switched = false;
  for (const char* n : names)
    if (setlocale(LC_ALL, n)) {
      switched = true;
      break;
    }
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed (make test generates de_DE.UTF-8 when run as root)";
  double v = 0;
  long double lv = 0;
  // Below the double range the C-locale reader takes over; in this locale a
  // locale-following reader would stop at the point it writes and read 1.
  bool okTiny = TextToFloat("1,5E-400", v);
  double tiny = v;
  bool okLong = TextToLongDouble("2,75", lv);
  std::string text = FloatToText(1234.5, 15);
  setlocale(LC_ALL, old.c_str());
  EXPECT_TRUE(okTiny);
  EXPECT_EQ(tiny, 0.0);
  EXPECT_TRUE(okLong);
  EXPECT_EQ(lv, 2.75L);
  EXPECT_EQ(text, "1234,5");
}
