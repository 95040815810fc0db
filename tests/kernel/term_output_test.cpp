/*
 * Tests how tAnalyse writes terms as text. TermToText has an exact mode at digits 0 and a decimal
 * mode with a comma separator. FormatTerm folds numeric subterms to decimals at a given digit
 * count, and Approximate folds in place; depth bounds are tested for both writing and folding. Two
 * round-trip property tests finish the file. In the first, exact text from a simplified tree is
 * read back through Normalize and ParseTerm and must simplify to the same tree. In the second,
 * 16-digit decimal text must keep the term's value at random points. Every call's outcome is read
 * through GetError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"
#include "platform/numtext.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

// name labels a failure, build makes a fresh tree for each use, and text is the expected output.
struct tWriteCase {
  const char* name;
  std::function<PTermTyp()> build;
  const char* text;
};

// The holder frees the tree once it has been written.
std::string Written(tAnalyse& k, PTermTyp t, uint16_t digits) {
  tTermPtr holder(t);
  return k.TermToText(holder.get(), digits);
}

// The writer's sign, bracket, unit-factor and root rules in exact mode.
TEST(TermToText, ExactMode) {
  // Together these pin down the exact writer's rules. Unit factors 1 and -1 are dropped, a -1 on a
  // sum brackets the sum, and negative numbers are bracketed as right factors or bases. Exponent
  // 1/2 is written as sqrt, while other fractions, negative exponents and compound exponents are
  // bracketed. A negative-coefficient term after a plus becomes a minus.
  const tWriteCase cases[] = {
      {"coefficient", [] { return Mul(Num(2), Var("x")); }, "2*x"},
      {"minus one drops", [] { return Mul(Num(-1), Var("x")); }, "-x"},
      {"minus one on a sum", [] { return Mul(Num(-1), Add(Var("a"), Var("b"))); }, "-(a+b)"},
      {"minus a fraction", [] { return Mul(Num(-1, 4), Var("_pi")); }, "-1/4*_pi"},
      {"difference", [] { return Add(Var("a"), Mul(Num(-1), Var("b"))); }, "a-b"},
      {"polynomial",
       [] { return Add(Num(1), Add(Mul(Num(2), Var("x")), Pow(Var("x"), Num(2)))); },
       "1+2*x+x^2"},
      {"square root", [] { return Pow(Var("x"), Num(1, 2)); }, "sqrt(x)"},
      {"negative exponent", [] { return Pow(Var("x"), Num(-1)); }, "x^(-1)"},
      {"sum as base", [] { return Pow(Add(Num(1), Var("x")), Num(2)); }, "(1+x)^2"},
      {"fraction as base", [] { return Pow(Num(1, 2), Var("x")); }, "(1/2)^x"},
      {"e to the x", [] { return Pow(Var("_e"), Var("x")); }, "_e^x"},
      {"negative fraction", [] { return Num(-3, 4); }, "-3/4"},
      {"integer", [] { return Num(5); }, "5"},
      {"fraction exponent", [] { return Pow(Var("x"), Num(1, 3)); }, "x^(1/3)"},
      {"product exponent", [] { return Pow(Var("x"), Mul(Num(2), Var("y"))); }, "x^(2*y)"},
      {"function exponent", [] { return Pow(Num(2), Fn(tkSin, Var("x"))); }, "2^sin(x)"},
      {"negative base", [] { return Pow(Num(-2), Var("x")); }, "(-2)^x"},
      {"power as base", [] { return Pow(Pow(Var("x"), Num(2)), Var("y")); }, "(x^2)^y"},
      {"minus root of a half", [] { return Pow(Num(2), Num(-1, 2)); }, "2^(-1/2)"},
      {"sum on the left of a product", [] { return Mul(Add(Var("a"), Var("b")), Var("c")); }, "(a+b)*c"},
      {"sum on the right of a product", [] { return Mul(Var("c"), Add(Var("a"), Var("b"))); }, "c*(a+b)"},
      {"negative right factor", [] { return Mul(Var("x"), Num(-3)); }, "x*(-3)"},
      {"minus minus", [] { return Mul(Num(-1), Num(-3)); }, "3"},
      {"number times one", [] { return Mul(Num(3), Num(1)); }, "3"},
      {"number times minus one", [] { return Mul(Num(3), Num(-1)); }, "-3"},
      {"one times u", [] { return Mul(Num(1), Var("u")); }, "u"},
      {"minus one on a sum led by a minus", [] {
         // The inner leading minus stays inside the bracket opened by the outer -1.
         return Mul(Num(-1), Add(Mul(Num(-1), Var("x")), Var("y")));
       }, "-(-x+y)"},
      {"difference chain", [] {
         // Each negative coefficient in the chain turns its plus into a minus, with the magnitude
         // kept when it is not 1.
         return Add(Var("a"), Add(Mul(Num(-1), Var("b")), Mul(Num(-2), Var("c"))));
       }, "a-b-2*c"},
      {"sum with a negative number", [] { return Add(Num(-2), Var("x")); }, "-2+x"},
      {"function", [] { return Fn(tkArcsch, Add(Var("x"), Num(1))); }, "arcsch(x+1)"},
      {"ln", [] { return Fn(tkLn, Var("x")); }, "ln(x)"},
      {"minus function", [] { return Mul(Num(-1), Fn(tkSin, Var("x"))); }, "-sin(x)"},
      {"pi minus arccos",
       [] { return Add(Var("_pi"), Mul(Num(-1), Fn(tkArccos, Var("x")))); },
       "_pi-arccos(x)"},
      {"empty node", [] { return Empty(); }, ""},
  };
  // One kernel is shared across all cases, so the final error check covers every one of them.
  tAnalyse k;
  for (const auto& c : cases) EXPECT_EQ(Written(k, c.build(), 0), c.text) << c.name;
  EXPECT_EQ(k.GetError(), 0);
}

// Every function kind is written with its own name.
TEST(TermToText, FunctionNames) {
  tAnalyse k;
  // Walks every kind value from tkLn to tkArcsch and skips non-function kinds. A match with any
  // entry of FunctionNames passes, so this checks that a listed name is used, not which one.
  for (uint32_t kind = tkLn; kind <= tkArcsch; ++kind) {
    if (!IsFunctionKind(kind)) continue;
    std::string text = Written(k, Fn(kind, Var("x")), 0);
    bool named = false;
    for (const char* name : FunctionNames) named = named || text == std::string(name) + "(x)";
    EXPECT_TRUE(named) << "kind " << kind << " wrote " << text;
  }
}

// With three digits, numbers print as decimals; the unit, sign, bracket and sqrt rules still hold
// as in exact mode.
TEST(TermToText, DecimalMode) {
  const tWriteCase cases[] = {
      {"number", [] { return Num(1, 4); }, "0,25"},
      {"unit factor dropped by value", [] { return Mul(Num(-1), Var("x")); }, "-x"},
      {"unit factor on the right", [] {
         PTermTyp one = Num(1);
         // Approx is set by hand to 1.0; the expected text shows the factor dropped while the sum
         // keeps its brackets.
         one->Approx = 1.0;
         return Mul(Add(Var("x"), Var("y")), one);
       }, "(x+y)"},
      {"positive exponent bare", [] { return Pow(Var("x"), Num(5, 2)); }, "x^2,5"},
      {"negative exponent bracketed", [] { return Pow(Var("x"), Num(-1, 2)); }, "x^(-0,5)"},
      {"fraction base bracketed", [] { return Pow(Num(1, 2), Var("x")); }, "(0,5)^x"},
      {"square root kept", [] { return Pow(Var("x"), Num(1, 2)); }, "sqrt(x)"},
  };
  tAnalyse k;
  for (const auto& c : cases) EXPECT_EQ(Written(k, c.build(), 3), c.text) << c.name;
}

// A number written with "*10^" keeps its meaning as a base or an exponent.
TEST(TermToText, DecimalExponentFormBracketed) {
  // Overriding Approx with 1.5e20 forces the "*10^" form. Without brackets, the inner * and ^
  // would attach to the surrounding power.
  tAnalyse k;
  PTermTyp big = Num(1);
  big->Approx = 1.5e20;
  EXPECT_EQ(Written(k, Pow(big, Var("x")), 3), "(1,5*10^20)^x");
  PTermTyp small = Num(1);
  small->Approx = 1.5e20;
  EXPECT_EQ(Written(k, Pow(Var("x"), small), 3), "x^(1,5*10^20)");
}

// A count above 16 sets ecTooManyDigits and returns empty text. release() keeps the raw pointer
// alive so the test can check the tree afterwards and free it by hand.
TEST(FormatTerm, MoreThanSixteenDigitsIsRefused) {
  tAnalyse k;
  tTermPtr t(Var("_pi"));
  PTermTyp raw = t.release();
  EXPECT_EQ(k.FormatTerm(raw, 17), "");
  EXPECT_EQ(k.GetError(), ecTooManyDigits);
  EXPECT_EQ(raw->Kind, tkName) << "the tree is untouched";
  tAnalyse::FreeTerm(raw);
}

// Adds the digit count and the error code expected after formatting.
struct tFoldCase {
  const char* name;
  std::function<PTermTyp()> build;
  uint16_t digits;
  std::string text;
  int32_t error;
};

// The tree is handed over: it is formatted, then freed here.
std::string Formatted(tAnalyse& k, PTermTyp t, uint16_t digits) {
  std::string s = k.FormatTerm(t, digits);
  tAnalyse::FreeTerm(t);
  return s;
}

// Expected texts come from FloatToText, so they match the platform's formatting at each digit
// count. A subterm that cannot be folded is written unchanged and sets its code, for example ln(0)
// with ecNotDefined. (-8)^(1/3) keeps its base but shows the exponent folded to 0,33333 with
// ecNegativeRoot. An integer exponent does fold a negative base: (-2)^3 gives -8.
TEST(FormatTerm, DecimalFolding) {
  const tFoldCase cases[] = {
      {"pi", [] { return Var("_pi"); }, 5, FloatToText(3.141592653589793, 5), 0},
      {"e", [] { return Var("_e"); }, 16, FloatToText(2.718281828459045, 16), 0},
      {"root of two", [] { return Pow(Num(2), Num(1, 2)); }, 10, FloatToText(std::sqrt(2.0), 10), 0},
      {"x keeps, number folds", [] { return Mul(Var("x"), Pow(Num(2), Num(1, 2))); }, 4, "x*1,414", 0},
      {"chain of numbers folds",
       [] { return Add(Num(1), Add(Var("_pi"), Add(Var("_e"), Var("x")))); }, 6,
       FloatToText(1 + 3.141592653589793 + 2.718281828459045, 6) + "+x", 0},
      {"product folds", [] { return Mul(Num(2), Var("_pi")); }, 8, FloatToText(2 * 3.141592653589793, 8), 0},
      {"whole product", [] { return Mul(Num(2), Mul(Var("_pi"), Var("x"))); }, 4, "6,283*x", 0},
      {"ln of 0", [] { return Fn(tkLn, Num(0)); }, 5, "ln(0)", ecNotDefined},
      {"zero to a negative power", [] { return Pow(Num(0), Num(-1)); }, 5, "0^(-1)", ecDivisionByZero},
      {"root of a negative number", [] { return Pow(Num(-8), Num(1, 3)); }, 5, "(-8)^0,33333", ecNegativeRoot},
      {"negative base, integer exponent", [] { return Pow(Num(-2), Num(3)); }, 5, "-8", 0},
      {"arccot of 0", [] { return Fn(tkArccot, Num(0)); }, 10, FloatToText(std::acos(0.0), 10), 0},
      {"arccot of -1 lies in (0, pi)", [] { return Fn(tkArccot, Num(-1)); }, 10,
       FloatToText(0.75 * 3.141592653589793, 10), 0},
      {"sign", [] { return Fn(tkSign, Num(-3, 7)); }, 5, "-1", 0},
      {"arcosh below 1", [] { return Fn(tkArcosh, Num(1, 2)); }, 5, "arcosh(0,5)", ecNotDefined},
      {"arsech of 1", [] { return Fn(tkArsech, Num(1)); }, 5, "0", 0},
      {"arcsch of 0", [] { return Fn(tkArcsch, Num(0)); }, 5, "arcsch(0)", ecNotDefined},
      {"cot of 0", [] { return Fn(tkCot, Num(0)); }, 5, "cot(0)", ecNotDefined},
      {"arcoth of 1", [] { return Fn(tkArcoth, Num(1)); }, 5, "arcoth(1)", ecNotDefined},
      {"arcsec inside (-1, 1)", [] { return Fn(tkArcsec, Num(1, 2)); }, 5, "arcsec(0,5)", ecNotDefined},
      {"variable inside stays", [] { return Fn(tkSin, Mul(Num(2), Var("x"))); }, 5, "sin(2*x)", 0},
  };
  // A fresh kernel per case keeps one case's error code from leaking into the next.
  for (const auto& c : cases) {
    tAnalyse k;
    EXPECT_EQ(Formatted(k, c.build(), c.digits), c.text) << c.name;
    EXPECT_EQ(k.GetError(), c.error) << c.name;
  }
}

// The folded values agree with the platform's functions for every kind.
TEST(Approximate, FunctionValues) {
  // Reference values come from <cmath>: reciprocal functions as 1/f, and the inverse hyperbolic
  // cases without a direct call from log formulas.
  struct tValueCase {
    uint32_t kind;
    double arg;
    double value;
  } cases[] = {
      {tkLn, 2, std::log(2.0)},         {tkSin, 1, std::sin(1.0)},
      {tkCos, 1, std::cos(1.0)},        {tkTan, 1, std::tan(1.0)},
      {tkCot, 1, 1 / std::tan(1.0)},    {tkSec, 1, 1 / std::cos(1.0)},
      {tkCsc, 1, 1 / std::sin(1.0)},    {tkAbs, -2, 2},
      {tkSinh, 1, std::sinh(1.0)},      {tkCosh, 1, std::cosh(1.0)},
      {tkTanh, 1, std::tanh(1.0)},      {tkCoth, 1, 1 / std::tanh(1.0)},
      {tkSech, 1, 1 / std::cosh(1.0)},  {tkCsch, 1, 1 / std::sinh(1.0)},
      {tkArcsin, 0.5, std::asin(0.5)},  {tkArccos, 0.5, std::acos(0.5)},
      {tkArctan, 2, std::atan(2.0)},    {tkArccot, 2, std::acos(-1.0) / 2 - std::atan(2.0)},
      {tkArcsec, 2, std::acos(0.5)},    {tkArccsc, 2, std::asin(0.5)},
      {tkArsinh, 2, std::asinh(2.0)},   {tkArcosh, 2, std::acosh(2.0)},
      {tkArtanh, 0.5, std::atanh(0.5)}, {tkArcoth, 2, 0.5 * std::log(3.0)},
      {tkArsech, 0.5, std::log((1 + std::sqrt(0.75)) / 0.5)},
      {tkArcsch, 2, std::log(std::sqrt(1.25) + 0.5)},
  };
  for (const auto& c : cases) {
    tAnalyse k;
    // The argument is passed as c.arg*2 over 2, so 0.5 becomes 1/2 exactly and -2 becomes -4/2.
    PTermTyp arg = Num(static_cast<int64_t>(c.arg * 2), 2);
    PTermTyp t = Fn(c.kind, arg);
    // The function node is replaced by a number carrying the value in Approx, which must match
    // within about 1e-15 relative error.
    k.Approximate(t);
    ASSERT_EQ(t->Kind, tkNumber) << "kind " << c.kind;
    EXPECT_NEAR(t->Approx, c.value, 1e-15 * (1 + std::fabs(c.value))) << "kind " << c.kind;
    EXPECT_EQ(k.GetError(), 0);
    tAnalyse::FreeTerm(t);
  }
}

TEST(TermToText, TooDeepIsAnError) {
  tAnalyse k;
  PTermTyp t = Var("x");
  // Ten levels past MaxTermDepth makes the writer return empty text and set ecBrackets.
  for (int i = 0; i < MaxTermDepth + 10; ++i) t = Fn(tkSin, t);
  EXPECT_EQ(Written(k, t, 0), "");
  EXPECT_EQ(k.GetError(), ecBrackets);
}

// Folding is bounded like writing: too deep is code 5, and a term just
// within the bound (nesting through every kind of node) folds without
// exhausting the stack.
TEST(Approximate, DepthIsBounded) {
  tAnalyse k;
  PTermTyp t = Var("x");
  for (int i = 0; i < MaxTermDepth + 10; ++i) t = Fn(tkSin, t);
  k.Approximate(t);
  EXPECT_EQ(k.GetError(), ecBrackets);
  tAnalyse::FreeTerm(t);

  // Resets the code so the second half starts from 0.
  k.ClearError();
  t = Var("x");
  // Each three-step cycle adds 4 levels: a function, a sum over a product, and a power. Building
  // stops 10 below MaxTermDepth, so every node kind appears while staying within the bound.
  for (int depth = 0, i = 0; depth < MaxTermDepth - 10; ++i) {
    switch (i % 3) {
      case 0: t = Fn(tkCos, t); depth += 1; break;
      case 1: t = Add(Num(1), Mul(Var("_pi"), t)); depth += 2; break;
      default: t = Pow(t, Num(2)); depth += 1; break;
    }
  }
  std::string s = Formatted(k, t, 5);
  EXPECT_EQ(k.GetError(), 0);
  EXPECT_FALSE(s.empty());
}

// A polynomial of many terms is written without recursion along its chain.
TEST(TermToText, LongSumChain) {
  tAnalyse k;
  const int n = 20000;
  PTermTyp t = Var("x");
  for (int i = 0; i < n; ++i) t = Add(Mul(Num(-1), Var("x")), t);
  std::string s = Written(k, t, 0);
  EXPECT_EQ(k.GetError(), 0);
  // Each of the n "-x" terms takes two characters, and the final "+x" adds two more.
  EXPECT_EQ(s.size(), static_cast<size_t>(2 * n + 2));  // n times "-x", then "+x"
  EXPECT_EQ(s.substr(0, 6), "-x-x-x");
}

// A product chain of many factors is written without recursion along its
// chain, with the unit and sign rules applied at every link.
TEST(TermToText, LongProductChain) {
  tAnalyse k;
  const int n = 20000;
  PTermTyp t = Var("x");
  for (int i = 0; i < n; ++i) t = Mul(Var("y"), t);
  std::string s = Written(k, t, 0);
  EXPECT_EQ(k.GetError(), 0);
  // n copies of "y*" followed by "x" give 2n+1 characters.
  EXPECT_EQ(s.size(), static_cast<size_t>(2 * n + 1));
  EXPECT_EQ(s.substr(0, 6), "y*y*y*");
}

// Signs and brackets inside a chain are those of the nested products.
TEST(TermToText, ProductChainLinks) {
  // A nested product with a -1 is written as a bracketed negative factor, while two -1 factors
  // cancel and a 1 vanishes. A -1 before -2 leaves 2 with no sign.
  const tWriteCase cases[] = {
      {"minus one inside", [] { return Mul(Var("a"), Mul(Num(-1), Mul(Var("b"), Var("c")))); }, "a*(-b*c)"},
      {"two minus ones cancel",
       [] { return Mul(Num(-1), Mul(Num(-1), Mul(Var("b"), Var("c")))); }, "b*c"},
      {"one inside", [] { return Mul(Var("a"), Mul(Num(1), Mul(Var("b"), Var("c")))); }, "a*b*c"},
      {"sum factor in the middle",
       [] { return Mul(Var("a"), Mul(Add(Var("b"), Var("c")), Var("d"))); }, "a*(b+c)*d"},
      {"negative number inside", [] { return Mul(Var("a"), Mul(Num(-2), Var("b"))); }, "a*(-2*b)"},
      {"minus one before a negative number",
       [] { return Mul(Var("a"), Mul(Num(-1), Mul(Num(-2), Var("b")))); }, "a*2*b"},
      {"last factor a sum", [] { return Mul(Var("a"), Mul(Var("b"), Add(Var("c"), Var("d")))); }, "a*b*(c+d)"},
      {"unit at the end", [] { return Mul(Var("a"), Mul(Num(2), Num(-1))); }, "a*(-2)"},
  };
  tAnalyse k;
  for (const auto& c : cases) EXPECT_EQ(Written(k, c.build(), 0), c.text) << c.name;
  EXPECT_EQ(k.GetError(), 0);
}

// A value beyond the range of a double has no decimal text.
TEST(FormatTerm, InfiniteDecimalIsARangeError) {
  tAnalyse k;
  // 10^400 folds beyond a double's range, so the text is empty even though x itself remains.
  PTermTyp t = Mul(Var("x"), Pow(Num(10), Num(400)));
  EXPECT_EQ(Formatted(k, t, 5), "");
  EXPECT_EQ(k.GetError(), ecNumberRange);
}

// ---------------------------------------------------------------------------
// Round trips on random terms

// Terms over x and y with signed integers and fractions, the constants, and
// exponents of every shape the writer distinguishes: integers of both signs,
// 1/2, other fractions, names, functions and compound terms.
class tTextGenerator {
 public:
  explicit tTextGenerator(uint32_t seed) : Rng(seed) {}

  PTermTyp Term(int depth) {
    // At depth 0 or below only the four leaf outcomes are drawn. Otherwise sums, products and
    // powers each take two of the eleven outcomes, and functions one.
    switch (Uniform(0, depth <= 0 ? 3 : 10)) {
      case 0: return Var("x");
      case 1: return Var("y");
      case 2: return SmallNumber();
      case 3: return Var(Uniform(0, 1) ? "_pi" : "_e");
      case 4:
      case 5: return Add(Term(depth - 1), Term(depth - 1));
      case 6:
      case 7: return Mul(Term(depth - 1), Term(depth - 1));
      case 8:
      case 9: return Pow(Term(depth - 1), Exponent(depth - 1));
      default: {
        // A subset of function kinds that spans logs, trigonometric and hyperbolic functions,
        // their inverses, abs and sign.
        static const uint32_t kinds[] = {tkLn, tkSin, tkCos, tkAbs, tkSign, tkArctan, tkCosh, tkArcsch};
        return Fn(kinds[Uniform(0, std::size(kinds) - 1)], Term(depth - 1));
      }
    }
  }

 private:
  PTermTyp Exponent(int depth) {
    static const int exps[][2] = {{2, 1}, {3, 1}, {-1, 1}, {-2, 1}, {1, 2}, {-1, 2}, {1, 3}, {-2, 3}, {5, 2}};
    // Half of the exponents come from the table, a quarter are names, and a quarter are full
    // terms.
    switch (Uniform(0, 3)) {
      case 0:
      case 1: {
        const auto& e = exps[Uniform(0, std::size(exps) - 1)];
        return Num(e[0], static_cast<uint32_t>(e[1]));
      }
      case 2: return Var(Uniform(0, 1) ? "x" : "y");
      // The caller has already reduced depth, so it is passed on unchanged.
      default: return Term(depth);
    }
  }
  PTermTyp SmallNumber() {
    // Zero is included, so undefined forms such as 0^(-1) and ln(0) also arise.
    static const int nums[][2] = {{1, 1}, {2, 1}, {7, 1}, {-1, 1}, {-2, 1}, {1, 2}, {-3, 4}, {5, 3}, {0, 1}};
    const auto& n = nums[Uniform(0, std::size(nums) - 1)];
    return Num(n[0], static_cast<uint32_t>(n[1]));
  }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  std::mt19937 Rng;
};

// The exact text of a simplified tree reads back, through Normalize and
// ParseTerm, as a tree that simplifies to the same tree.
TEST(TermToTextProperty, ExactTextReadsBackToTheSameTree) {
  tTextGenerator gen(20261213);
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    tAnalyse k;
    tTermPtr t(gen.Term(4));
    PTermTyp raw = t.release();
    // Ownership leaves the holder for the call and is retaken from raw afterwards. Trees whose
    // simplification reports an error are skipped.
    k.Simplify(raw);
    t.reset(raw);
    if (k.GetError() != 0) continue;
    const std::string text = k.TermToText(t.get(), 0);
    ASSERT_EQ(k.GetError(), 0) << text;
    // The read-back tree is simplified again, so the comparison is against the simplified tree,
    // not the raw parse.
    const std::string normal = k.Normalize(text);
    ASSERT_EQ(k.GetError(), 0) << text << " does not normalise";
    PTermTyp back = k.ParseTerm(normal);
    ASSERT_EQ(k.GetError(), 0) << text << " does not parse";
    k.Simplify(back);
    tTermPtr backHolder(back);
    ++checked;
    EXPECT_TRUE(k.TermsEqual(t.get(), back)) << text << " reads back as " << k.TermToText(back, 0);
  }
  // Guards against the skips hollowing out the test: at least 3000 of 4000 trees must be checked.
  EXPECT_GT(checked, 3000);
}

// The decimal text (16 digits) reads back as a term of the same value.
TEST(TermToTextProperty, DecimalTextKeepsTheValue) {
  tTextGenerator gen(777);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coordinate(0.1, 2.0);
  int compared = 0;
  for (int i = 0; i < 2000; ++i) {
    tAnalyse k;
    PTermTyp t = gen.Term(3);
    // The copy keeps the unformatted term for evaluation, because t is freed right after
    // formatting.
    tTermPtr original(tAnalyse::CopyTerm(t));
    const std::string text = k.FormatTerm(t, 16);
    tAnalyse::FreeTerm(t);
    if (k.GetError() != 0) continue;
    PTermTyp back = k.ParseTerm(k.Normalize(text));
    tTermPtr backHolder(back);
    ASSERT_EQ(k.GetError(), 0) << text << " does not read back";
    for (int p = 0; p < 3; ++p) {
      // Coordinates are drawn from [0.1, 2.0), which keeps them positive.
      tPoint at{{"x", coordinate(rng)}, {"y", coordinate(rng)}};
      const double want = Eval(original.get(), at), got = Eval(back, at);
      // Non-finite or very large values are skipped, because a relative tolerance says little
      // there.
      if (!std::isfinite(want) || std::fabs(want) > 1e12) continue;
      EXPECT_NEAR(got, want, 1e-9 * (1 + std::fabs(want))) << text << " at x=" << at["x"] << " y=" << at["y"];
      ++compared;
    }
  }
  // At least 2000 value comparisons must actually run.
  EXPECT_GT(compared, 2000);
}

}  // namespace
