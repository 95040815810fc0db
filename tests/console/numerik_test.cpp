#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "console/u_vtr_numerik.h"
#include "platform/numtext.h"

namespace {

struct tNumIntCase {
  const char* term;
  const char* a;
  const char* b;
  const char* steps;
  const char* option;
  int32_t error;
  const char* answer;  // "" when an error is expected
};

std::string Show(const tNumIntCase& c) {
  return std::string("numint(") + c.term + ";" + c.a + ";" + c.b + ";" + c.steps + ";" + c.option +
         ")";
}

const tNumIntCase NumIntCases[] = {
    {"x^2", "0", "1", "100", "wahr", 0, "0,333325"},
    {"x", "0", "1", "10", "wahr", 0, "0,5"},
    {"x", "1", "0", "10", "wahr", 0, "-0,5"},
    {"x", "1", "0", "10", "falsch", 0, "0,5"},
    {"x", "-1", "1", "10", "falsch", 0, "1"},
    {"x", "0", "1", "0", "wahr", 0, "0"},
    {"x", "0", "1", "-5", "wahr", 0, "0"},
    {"x", "0", "1", "+4", "true", 0, "0,5"},
    {"-x", "0", "1", "4", "false", 0, "0,5"},
    {"3", "2", "2", "7", "wahr", 0, "0"},
    {"2", "-0,5", "1,25", "3", "wahr", 0, "3,5"},
    // An undefined midpoint before the last counts as 0 without an error.
    {"sqrt(x)", "-1", "1", "2", "wahr", 0, "0,707106781186548"},
    {"1/x", "-1", "3", "2", "wahr", 0, "1"},
    {"_pi", "0", "1", "1", "wahr", 0, "3,14159265358979"},
    // Unreadable arguments.
    {"x", "a", "1", "10", "wahr", 14, ""},
    {"x", "0", "", "10", "wahr", 14, ""},
    {"x", "0", "1.5", "10", "wahr", 14, ""},
    {"x", "0", "_pi", "10", "wahr", 14, ""},
    {"x", "0", "1", "1,5", "wahr", 7, ""},
    {"x", "0", "1", "", "wahr", 7, ""},
    {"x", "0", "1", "3000000000", "wahr", 7, ""},
    {"x", "0", "1", "10", "ja", 9, ""},
    {"x", "0", "1", "10", "", 9, ""},
    // Every check runs; the last failing one sets the code.
    {"x", "a", "1", "z", "wahr", 7, ""},
    {"x", "a", "1", "10", "ja", 9, ""},
    {"x", "a", "1", "z", "ja", 9, ""},
    {"y", "a", "1", "10", "wahr", 14, ""},
    // The kernel's codes: preparation, then the last midpoint.
    {"y", "0", "1", "10", "wahr", 3, ""},
    {"x^", "0", "1", "10", "wahr", 4, ""},
    {"(x", "0", "1", "10", "wahr", 5, ""},
    {"", "0", "1", "10", "wahr", 6, ""},
    {"x$", "0", "1", "10", "wahr", 9, ""},
    {"1/x", "-1", "1", "1", "wahr", 1, ""},
    {"ln(x)", "-1", "0", "4", "wahr", 2, ""},
    {"sqrt(x)", "-1", "0", "4", "falsch", 13, ""},
    // A term the kernel refuses fails even with no step to evaluate.
    {"y", "0", "1", "0", "wahr", 3, ""},
};

void ExpectNumInt(tNumerik& numerik, const tNumIntCase& c) {
  EXPECT_EQ(numerik.NumInt(c.term, c.a, c.b, c.steps, c.option), c.answer) << Show(c);
  EXPECT_EQ(numerik.GetError(), c.error) << Show(c);
}

TEST(NumInt, AnswersAndErrorCodes) {
  for (const auto& c : NumIntCases) {
    tNumerik numerik;
    ExpectNumInt(numerik, c);
  }
}

// One object answers line after line, as the console's does: a code left in
// the kernel by an earlier line must not become the answer of a later line
// whose own checks failed before anything was integrated.
TEST(NumInt, NoCodeLeaksFromAnEarlierLine) {
  const tNumIntCase lines[] = {
      {"y", "0", "1", "10", "wahr", 3, ""},
      {"x", "a", "1", "10", "wahr", 14, ""},
      {"x", "0", "1", "10", "ja", 9, ""},
      {"x", "0", "1", "z", "wahr", 7, ""},
      {"x", "0", "1", "10", "wahr", 0, "0,5"},
      {"y", "0", "1", "10", "wahr", 3, ""},  // also after a successful line
      {"sqrt(x)", "-1", "0", "4", "wahr", 13, ""},
      {"x", "0", "b", "4", "wahr", 14, ""},
      {"x", "0", "1", "0", "wahr", 0, "0"},
  };
  tNumerik numerik;
  for (const auto& c : lines) {
    numerik.ClearError();  // the console resets its numerics before a line
    ExpectNumInt(numerik, c);
  }
}

TEST(NumInt, StartsWithoutAnOldCode) {
  tNumerik numerik;
  numerik.Error = 9;
  EXPECT_EQ(numerik.NumInt("x", "0", "2", "2", "wahr"), "2");
  EXPECT_EQ(numerik.GetError(), 0);
}

TEST(Integrate, LeavesTheOutcomeInTheKernel) {
  tNumerik numerik;
  EXPECT_EQ(numerik.Integrate("y", 10, true, 0, 1), 0.0L);
  EXPECT_EQ(numerik.Kernel.GetError(), 3);
  EXPECT_EQ(numerik.GetError(), 0);
  EXPECT_EQ(numerik.Integrate("ln(x)", 4, true, -1, 0), 0.0L);
  EXPECT_EQ(numerik.Kernel.GetError(), 2);
  EXPECT_EQ(numerik.Integrate("x", 4, true, 0, 1), 0.5L);
  EXPECT_EQ(numerik.Kernel.GetError(), 0);
}

TEST(Integrate, SignedAbsoluteAndReversed) {
  struct Case {
    const char* term;
    bool isSigned;
    long double a, b, expected;
  } cases[] = {
      {"x", true, 0, 2, 2},       {"x", true, 2, 0, -2},    {"x", false, 2, 0, 2},
      {"-x", false, 0, 2, 2},     {"x-1", false, 0, 2, 1},  {"x-1", true, 0, 2, 0},
      {"x-1", false, 2, 0, 1},    {"1", true, -3, 5, 8},    {"1", true, 5, -3, -8},
  };
  tNumerik numerik;
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(numerik.Integrate(c.term, 8, c.isSigned, c.a, c.b)),
                static_cast<double>(c.expected), 1e-15)
        << c.term << " from " << static_cast<double>(c.a) << " to " << static_cast<double>(c.b)
        << (c.isSigned ? " signed" : " absolute");
}

// Reads an answer of NumInt back as a number.
double AnswerValue(tNumerik& numerik, const std::string& term, double a, double b, int steps,
                   const char* option = "wahr") {
  std::string answer =
      numerik.NumInt(term, FloatToText(a, 17), FloatToText(b, 17), std::to_string(steps), option);
  double v = NAN;
  EXPECT_EQ(numerik.GetError(), 0) << term;
  EXPECT_TRUE(TextToFloat(answer, v)) << term << " answered " << answer;
  return v;
}

std::string Coefficient(double c) { return c < 0 ? std::string("(").append(FloatToText(c)).append(")") : FloatToText(c); }

// The midpoint rule errs on a cubic by exactly h^2/24 * (f'(b) - f'(a)),
// which gives the sum in closed form for random cubics.
TEST(NumInt, CubicPolynomialsAgainstClosedForm) {
  std::mt19937_64 rng(4711);
  std::uniform_int_distribution<int> quarter(-12, 12);
  const int stepCounts[] = {1, 2, 7, 50, 1000};
  tNumerik numerik;
  for (int trial = 0; trial < 60; ++trial) {
    long double c[4];
    for (auto& v : c) v = quarter(rng) / 4.0L;
    long double a = quarter(rng) / 4.0L, b = quarter(rng) / 4.0L;
    int n = stepCounts[trial % 5];
    std::string term = Coefficient(double(c[3])) + "*x^3+" + Coefficient(double(c[2])) + "*x^2+" +
                       Coefficient(double(c[1])) + "*x+" + Coefficient(double(c[0]));
    auto F = [&](long double x) {
      return ((c[3] / 4 * x + c[2] / 3) * x + c[1] / 2) * x * x + c[0] * x;
    };
    auto dF = [&](long double x) { return (3 * c[3] * x + 2 * c[2]) * x + c[1]; };
    long double h = std::fabs(b - a) / n;
    long double expected = F(b) - F(a) - h * h / 24 * (dF(b) - dF(a));
    double got = AnswerValue(numerik, term, double(a), double(b), n);
    EXPECT_NEAR(got, double(expected), 1e-12 * (1 + std::fabs(double(expected))))
        << term << " from " << double(a) << " to " << double(b) << " in " << n << " steps";
  }
}

// sum_{i<n} sin(k(a + (i+1/2)h) + p) = sin(k n h/2) sin(k(a+b)/2 + p) / sin(k h/2)
TEST(NumInt, TrigonometricAgainstClosedForm) {
  struct Case {
    const char* function;  // "sin" or "cos"
    double k, p, a, b;
    int n;
  } cases[] = {
      {"sin", 1, 0, 0, M_PI, 10},     {"sin", 1, 0, 0, M_PI, 1000},  {"cos", 1, 0, 0, 1, 3},
      {"sin", 3, 0.5, -2, 1.5, 77},   {"cos", 2, -1, 4, -3, 500},    {"sin", 0.5, 0, -1, 1, 9},
      {"cos", 10, 0.25, 0, 6, 100000},
  };
  tNumerik numerik;
  for (const auto& c : cases) {
    std::string term = c.function + std::string("(") + FloatToText(c.k, 17) + "*x+" +
                       Coefficient(c.p) + ")";
    long double h = std::fabs((long double)c.b - c.a) / c.n;
    long double lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    long double phase = c.k * (lo + hi) / 2 + c.p;
    long double ratio = std::sin(c.k * (hi - lo) / 2) / std::sin(c.k * h / 2);
    long double sum = h * ratio * (c.function[0] == 's' ? std::sin(phase) : std::cos(phase));
    if (c.a > c.b) sum = -sum;
    double got = AnswerValue(numerik, term, c.a, c.b, c.n);
    EXPECT_NEAR(got, double(sum), 1e-11 * (1 + std::fabs(double(sum))))
        << term << " from " << c.a << " to " << c.b << " in " << c.n << " steps";
  }
}

// The midpoint rule is exact for |x - z| when z lies on the grid.
TEST(NumInt, AbsoluteAreaOfLinearFunctions) {
  struct Case {
    double z, a, b;
    int n;
  } cases[] = {{0, -1, 1, 10}, {0.5, 0, 2, 4}, {-1, -3, 1, 8}, {2, 3, -1, 16}, {1, 1, 5, 3}};
  tNumerik numerik;
  for (const auto& c : cases) {
    std::string term = "x-" + Coefficient(c.z);
    double expected = ((c.a - c.z) * (c.a - c.z) + (c.b - c.z) * (c.b - c.z)) / 2;
    EXPECT_NEAR(AnswerValue(numerik, term, c.a, c.b, c.n, "falsch"), expected, 1e-13)
        << "|" << term << "| from " << c.a << " to " << c.b;
  }
}

// Integrate works block by block; the value and the kernel's code must be
// those of the plain loop "v := f(x + h/2); sum += v*h; x += h", bit for bit,
// also across block borders.
TEST(Integrate, EqualsThePlainMidpointLoop) {
  struct Case {
    const char* term;
    long double a, b;
  } cases[] = {{"x^2", 0, 1},     {"sin(x)*x", 3, -2},  {"sqrt(x)", -1, 1},
               {"ln(x)", 1, -0.5L}, {"ln(x)", -0.5L, 1}, {"1/x", -1, 1},
               {"x*sin(x)+x^3/(1+x^2)", 0, 2}};
  tNumerik numerik;
  tAnalyse reference;
  for (const auto& c : cases) {
    reference.PrepareTerm(c.term);
    ASSERT_EQ(reference.GetError(), 0) << c.term;
    for (int64_t n : {1, 2, 255, 256, 257, 512, 513, 769, 1000}) {
      for (bool isSigned : {true, false}) {
        long double lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        long double h = (hi - lo) / n, x = lo, sum = 0;
        for (int64_t i = 0; i < n; ++i) {
          long double v = reference.EvaluateAt(static_cast<double>(x + 0.5L * h));
          sum += (isSigned ? v : std::fabs(v)) * h;
          x += h;
        }
        if (isSigned && c.a > c.b) sum = -sum;
        long double got = numerik.Integrate(c.term, n, isSigned, c.a, c.b);
        EXPECT_EQ(got, sum) << c.term << " in " << n << (isSigned ? " signed" : " absolute");
        EXPECT_EQ(numerik.Kernel.GetError(), reference.GetError()) << c.term << " in " << n;
      }
    }
  }
}

}  // namespace
