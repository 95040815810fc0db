/*
 * Table-driven tests for the console's point cloud text and the drawing item helpers.
 * ParsePointCloud reads a pointcloud(...) item and rewrites the text in place to the canonical
 * form that PointCloudText writes. It also fills the points and the order and connection letters,
 * and sets the error code. The round-trip test checks that the writer's output reads back
 * unchanged. Smaller tables cover argument splitting, the number character test, sorting by X,
 * plot item kinds and drwint splitting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "console/u_vtr_numerik.h"
#include "platform/numtext.h"

namespace {

// Prints each point as (X, Y) with the stream's default six significant digits, so clouds compare
// as strings and a failure shows the whole cloud; differences beyond six digits go unseen.
std::string Show(const tPointCloud& points) {
  std::ostringstream out;
  for (const auto& p : points) out << "(" << p.X << ", " << p.Y << ")";
  return out.str();
}

struct tParseCase {
  const char* input;
  int32_t error;
  const char* text;  // text afterwards
  tPointCloud points;
  // Rows that omit the letters expect 's' and 'l'; a lone last letter, as in pointcloud(5|6;n),
  // sets only the connection.
  char order, connection;
};

// With 's' the points come back sorted by X, so (3|1;1|2) gives (1,2),(3,1). Name case and spaces
// are normalised and ',' is the decimal sign. Points with three parts, letters, brackets or values
// overflowing a double (1E400) are dropped, while 1E-400 underflows to 0 and is kept.
const tParseCase ParseCases[] = {
    {"pointcloud(3|1;1|2)", 0, "pointcloud(3|1;1|2;s;l)", {{1, 2}, {3, 1}}, 's', 'l'},
    {"pointcloud(1|2;3|4;u;n)", 0, "pointcloud(1|2;3|4;u;n)", {{1, 2}, {3, 4}}, 'u', 'n'},
    {"pointcloud(3|4;1|2;u;l)", 0, "pointcloud(3|4;1|2;u;l)", {{3, 4}, {1, 2}}, 'u', 'l'},
    {"pointcloud(1|2;)", 2, "pointcloud(1|2;)", {}, 's', 'l'},
    {"pointcloud(1|2;3|4;x;l)", 2, "pointcloud(1|2;3|4;x;l)", {{1, 2}, {3, 4}}, 'x', 'l'},
    {"pointcloud(1|2;3|4;u;x)", 2, "pointcloud(1|2;3|4;u;x)", {{1, 2}, {3, 4}}, 'u', 'x'},
    {"pointcloud(1|2;a|4)", 0, "pointcloud(1|2;s;l)", {{1, 2}}, 's', 'l'},
    {"pointcloud(1.5|2)", 0, "pointcloud(s;l)", {}, 's', 'l'},
    {"PointCloud( 3,5 | -4 ; 1|2 ; s ; n )", 0, "pointcloud(3,5|-4;1|2;s;n)", {{1, 2}, {3.5, -4}},
     's', 'n'},
    {"pointcloud(5|6;n)", 0, "pointcloud(5|6;s;n)", {{5, 6}}, 's', 'n'},
    {"pointcloud(-,5|-2,25;-|3)", 0, "pointcloud(-0,5|-2,25;s;l)", {{-0.5, -2.25}}, 's', 'l'},
    {"pointcloud(1|2|3;4|5)", 0, "pointcloud(4|5;s;l)", {{4, 5}}, 's', 'l'},
    // Passes the character test but is no number: dropped like a letter.
    {"pointcloud(1,2,3|4;5|6)", 0, "pointcloud(5|6;s;l)", {{5, 6}}, 's', 'l'},
    {"pointcloud(1|,;5|6)", 0, "pointcloud(5|6;s;l)", {{5, 6}}, 's', 'l'},
    {"pointcloud(1E400|2;3|-1e999;5|6)", 0, "pointcloud(5|6;s;l)", {{5, 6}}, 's', 'l'},
    {"pointcloud(1E-400|2)", 0, "pointcloud(0|2;s;l)", {{0, 2}}, 's', 'l'},
    // Only the next-to-last and the last argument carry letters.
    {"pointcloud(u;1|2;3|4)", 0, "pointcloud(1|2;3|4;s;l)", {{1, 2}, {3, 4}}, 's', 'l'},
    {"pointcloud(sorted;lines)", 0, "pointcloud(s;l)", {}, 's', 'l'},
    // A ";" right after a separator starts the next argument, as in the
    // console's splitter, so ";3|4" is no point.
    {"pointcloud(1|2;;3|4)", 0, "pointcloud(1|2;s;l)", {{1, 2}}, 's', 'l'},
    {"pointcloud((1|2);3|4)", 0, "pointcloud(3|4;s;l)", {{3, 4}}, 's', 'l'},
    {"pointcloud(1|2;3|4", 5, "pointcloud(s;l)", {}, 's', 'l'},
    {"pointcloud(1|(2;3|4)", 5, "pointcloud(s;l)", {}, 's', 'l'},
    {"pointcloud()", 2, "pointcloud(s;l)", {}, 's', 'l'},
    {"pointcloud(", 5, "pointcloud(s;l)", {}, 's', 'l'},
    // Too short to hold an argument list: refused before anything else.
    {"", 8, "", {}, 's', 'l'},
    {"pointcloud", 8, "pointcloud", {}, 's', 'l'},
    {"   ", 8, "", {}, 's', 'l'},
    // Exponents as the canonical writer produces them read back.
    {"pointcloud(1E20|1E-5)", 0, "pointcloud(1E20|1E-5;s;l)", {{1e20, 1e-5}}, 's', 'l'},
    {"pointcloud(-2,5e-7|3)", 0, "pointcloud(-2,5E-7|3;s;l)", {{-2.5e-7, 3}}, 's', 'l'},
    {"pointcloud(1E|3;1e-|3;e5|3)", 0, "pointcloud(s;l)", {}, 's', 'l'},
};

TEST(ParsePointCloud, Table) {
  for (const auto& c : ParseCases) {
    tNumerik numerik;
    numerik.Error = 17;  // a stale code must not survive
    std::string text = c.input;
    // The non-empty cloud and the '?' letters show every output is overwritten: even rows refused
    // with error 8 expect an empty cloud and the default letters.
    tPointCloud points = {{9, 9}};
    char order = '?', connection = '?';
    numerik.ParsePointCloud(text, points, order, connection);
    EXPECT_EQ(numerik.GetError(), c.error) << c.input;
    // The text is rewritten even on error: whitespace-only input becomes empty, and an unclosed
    // list leaves only pointcloud(s;l).
    EXPECT_EQ(text, c.text) << c.input;
    EXPECT_EQ(Show(points), Show(c.points)) << c.input;
    EXPECT_EQ(order, c.order) << c.input;
    EXPECT_EQ(connection, c.connection) << c.input;
  }
}

// The writer uses ',' as the decimal sign, 15 significant digits and an upper-case E, so
// 123456789012345678 becomes 1,23456789012346E17. An empty cloud still writes both letters.
TEST(PointCloudText, CanonicalForm) {
  struct Case {
    tPointCloud points;
    char order, connection;
    const char* text;
  } cases[] = {
      {{{1, 2}, {3.5, 4}}, 's', 'l', "pointcloud(1|2;3,5|4;s;l)"},
      {{}, 'u', 'n', "pointcloud(u;n)"},
      {{{-0.25, 1.0 / 3}}, 's', 'n', "pointcloud(-0,25|0,333333333333333;s;n)"},
      {{{123456789012345678.0, 1e-7}}, 's', 'l', "pointcloud(1,23456789012346E17|1E-7;s;l)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tNumerik::PointCloudText(c.points, c.order, c.connection), c.text) << c.text;
}

// Writing a cloud and reading it back gives the points as written with 15
// digits, and the canonical text is a fixed point of the reader.
TEST(PointCloudText, RoundTripThroughTheReader) {
  std::mt19937_64 rng(31337);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  // Scaling by 10^-12 to 10^25 yields values the writer prints both with and without an exponent.
  std::uniform_int_distribution<int> exponent(-12, 25);
  std::uniform_int_distribution<int> count(0, 12);
  tNumerik numerik;
  for (int trial = 0; trial < 300; ++trial) {
    tPointCloud points(count(rng));
    for (auto& p : points) {
      p.X = mantissa(rng) * std::pow(10.0, exponent(rng));
      p.Y = trial % 5 == 0 ? std::round(mantissa(rng)) : mantissa(rng) * std::pow(10.0, exponent(rng));
    }
    char order = trial % 2 ? 's' : 'u', connection = trial % 3 ? 'l' : 'n';
    std::string text = tNumerik::PointCloudText(points, order, connection);
    std::string reread = text;
    tPointCloud got;
    char gotOrder = '?', gotConnection = '?';
    numerik.ParsePointCloud(reread, got, gotOrder, gotConnection);
    ASSERT_EQ(numerik.GetError(), 0) << text;
    EXPECT_EQ(reread, text);
    EXPECT_EQ(gotOrder, order) << text;
    EXPECT_EQ(gotConnection, connection) << text;
    // The writer keeps only 15 significant digits, so the expected points are the originals passed
    // through the same 15-digit text and back. Only then can doubles be compared exactly.
    tPointCloud expected;
    for (const auto& p : points) {
      tVec2D q;
      ASSERT_TRUE(TextToFloat(FloatToText(p.X, 15), q.X));
      ASSERT_TRUE(TextToFloat(FloatToText(p.Y, 15), q.Y));
      expected.push_back(q);
    }
    // Sorting on X alone with a stable sort means points with equal X are expected in their
    // written order.
    if (order == 's')
      std::stable_sort(expected.begin(), expected.end(),
                       [](const tVec2D& a, const tVec2D& b) { return a.X < b.X; });
    ASSERT_EQ(got.size(), expected.size()) << text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].X, expected[i].X) << text << " point " << i;
      EXPECT_EQ(got[i].Y, expected[i].Y) << text << " point " << i;
    }
  }
}

// Splits at top-level ';' only: nested brackets stay whole, text after the closing bracket is
// ignored, and ';;' puts the second ';' into the next argument. An empty argument gives error 2
// and an unclosed bracket error 5, yet both still return what was read.
TEST(SplitPointArguments, Table) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    int32_t error;
  } cases[] = {
      {"(1|2)", {"1|2"}, 0},
      {"(1|2;3|4;s;l)", {"1|2", "3|4", "s", "l"}, 0},
      {"((1;2);3)", {"(1;2)", "3"}, 0},
      {"(1;(2);3)", {"1", "(2)", "3"}, 0},
      {"(a;b)rest", {"a", "b"}, 0},
      {"(1;;2)", {"1", ";2"}, 0},
      {"(1;)", {"1", ""}, 2},
      {"()", {""}, 2},
      {"(1;2", {"1", "2"}, 5},
      {"(1;(2)", {"1", "(2)"}, 5},
      {"(", {""}, 5},
  };
  for (const auto& c : cases) {
    tNumerik numerik;
    std::vector<std::string> args = numerik.SplitPointArguments(c.text);
    EXPECT_EQ(args, c.args) << c.text;
    EXPECT_EQ(numerik.GetError(), c.error) << c.text;
  }
}

// Only the characters are tested: one optional leading '-', then at least one digit or ','. So ','
// and '1,2,3' pass although they are no numbers, while '+', '.', 'E' and spaces fail.
TEST(IsSignedNumberText, Table) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1", true},    {"-1", true},   {"3,25", true}, {"-,5", true},  {",", true},
      {"1,2,3", true}, {"", false},   {"-", false},   {"--1", false}, {"+1", false},
      {"1.5", false}, {"1E5", false}, {" 1", false},  {"1-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tNumerik::IsSignedNumberText(c.text), c.ok) << c.text;
}

// Sizes 0 to 49 and coordinates -20 to 20 make equal X common. The result must be ordered by X
// and, once both copies are sorted by X then Y, hold exactly the input points. No order among
// equal X is required.
TEST(SortPointsByX, SortsByXKeepingEveryPoint) {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int> coord(-20, 20);
  for (int trial = 0; trial < 50; ++trial) {
    tPointCloud points(trial);
    for (auto& p : points) p = {double(coord(rng)), double(coord(rng))};
    tPointCloud sorted = points;
    tNumerik::SortPointsByX(sorted);
    auto byXY = [](const tVec2D& a, const tVec2D& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); };
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const tVec2D& a, const tVec2D& b) { return a.X < b.X; }))
        << Show(sorted);
    tPointCloud a = points, b = sorted;
    std::sort(a.begin(), a.end(), byXY);
    std::sort(b.begin(), b.end(), byXY);
    EXPECT_EQ(Show(a), Show(b)) << Show(points);
  }
}

// The outermost name decides the kind in any case; a bare name without an argument list, or an
// empty item, is a term.
TEST(PlotItemKind, Table) {
  struct Case {
    const char* item;
    int32_t kind;
  } cases[] = {
      {"sin(x)", pkTerm},
      {"DrwInt(x^2;1)", pkDrwInt},
      {"PointCloud(1|2;s;l)", pkPointCloud},
      {"drwint(pointcloud(1|2))", pkDrwInt},
      {"pointcloud", pkTerm},
      {"", pkTerm},
  };
  for (const auto& c : cases) EXPECT_EQ(PlotItemKind(c.item), c.kind) << c.item;
}

// The term is trimmed and lower-cased, and a missing or unreadable constant ('a', '1.5', '2;3')
// becomes 0. Failure also clears the term and zeroes the constant.
TEST(SplitDrwIntItem, Table) {
  struct Case {
    const char* item;
    bool ok;
    const char* term;
    double constant;
  } cases[] = {
      {"drwint(x^2;1)", true, "x^2", 1},
      {"DrwInt(X^2)", true, "x^2", 0},
      {"  drwint(sin(x);-2,5)  ", true, "sin(x)", -2.5},
      {"drwint(numint(x;0;1;10)*x;3)", true, "numint(x;0;1;10)*x", 3},
      // No ")" in the inner text: the first ";" separates.
      {"drwint(x;2;3)", true, "x", 0},
      {"drwint(x;a)", true, "x", 0},
      {"drwint(x;1.5)", true, "x", 0},
      {"drwint(ggt(4;6)*x)", true, "ggt(4;6)*x", 0},
      {"drwint(x)", true, "x", 0},
      {"drwint()", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string term = "stale";
    double constant = 42;
    EXPECT_EQ(SplitDrwIntItem(c.item, term, constant), c.ok) << c.item;
    EXPECT_EQ(term, c.term) << c.item;
    EXPECT_EQ(constant, c.constant) << c.item;
  }
}

// Trace 'ggt(4;6);2': the last ')' is at 7, so the ';' at 8 separates; '(x;1)' has no ';' after
// its last ')' and gives npos.
TEST(DrwIntSeparator, FirstSemicolonAfterLastBracket) {
  struct Case {
    const char* inner;
    size_t pos;
  } cases[] = {
      {"x^2;1", 3}, {"x", std::string::npos}, {"ggt(4;6);2", 8}, {"(x;1)", std::string::npos},
      {"x;(1);2", 5}, {";", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DrwIntSeparator(c.inner), c.pos) << c.inner;
}

}  // namespace
