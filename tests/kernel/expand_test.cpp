/*
 * Checks the kernel's rewriting that multiplies out products and powers of sums: Distribute on a
 * single node, DistributeProducts over a whole tree, and Expand. Expand is tested first on
 * hand-built trees compared as text, then on random terms compared by value at random points.
 * Trees come from the tree_testing builders and are owned by tTermPtr or freed with
 * tAnalyse::FreeTerm after each case. Limits are checked too: over-large expansions end with
 * ecNumberRange and a tree of unchanged value, and over-deep nesting ends with ecBrackets. Last,
 * ExpandCommand is run on text, from parsing to the written answer and its error codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/command_testing.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

// Writes a tree with the kernel's own formatter so the tests can compare strings; every call here
// passes 0 as the second argument.
std::string Text(tAnalyse& k, const TermTyp* t) { return k.TermToText(t, 0); }

// The second argument picks where the sum must stand: 1 distributes a sum that is the left factor,
// 2 one that is the right factor. Only the top product is split, so in (a+(b+c))*d the inner b+c
// stays grouped and the result is a*d+(b+c)*d.
TEST(Distribute, BothDirections) {
  tAnalyse k;
  tTermPtr left(Mul(Add(Var("a"), Add(Var("b"), Var("c"))), Var("d")));
  k.Distribute(left.get(), 1);
  EXPECT_EQ(Text(k, left.get()), "a*d+(b+c)*d");
  tTermPtr right(Mul(Var("d"), Add(Var("a"), Var("b"))));
  k.Distribute(right.get(), 2);
  EXPECT_EQ(Text(k, right.get()), "d*a+d*b");
}

// Distribute leaves the node unchanged when the chosen side is no sum, as in d*(a+b) with side 1,
// or when the node is no product at all, as with a power of a sum.
TEST(Distribute, NothingToDo) {
  tAnalyse k;
  tTermPtr wrongSide(Mul(Var("d"), Add(Var("a"), Var("b"))));
  k.Distribute(wrongSide.get(), 1);
  EXPECT_EQ(Text(k, wrongSide.get()), "d*(a+b)");
  tTermPtr notProduct(Pow(Add(Var("a"), Var("b")), Num(2)));
  k.Distribute(notProduct.get(), 1);
  EXPECT_EQ(Text(k, notProduct.get()), "(a+b)^2");
}

// DistributeProducts multiplies out products of sums but leaves integer powers of sums to Expand,
// so c*(a+b)^2 keeps its power. It still descends into a power's base and exponent: there (1+x)*y
// comes out as y+x*y.
TEST(DistributeProducts, LeavesPowersAlone) {
  tAnalyse k;
  PTermTyp t = Mul(Var("c"), Pow(Add(Var("a"), Var("b")), Num(2)));
  k.DistributeProducts(t);
  EXPECT_EQ(Text(k, t), "c*(a+b)^2");
  tAnalyse::FreeTerm(t);
  // inside a power's base and exponent products are distributed
  t = Pow(Mul(Var("c"), Add(Var("a"), Var("b"))), Mul(Add(Num(1), Var("x")), Var("y")));
  k.DistributeProducts(t);
  EXPECT_EQ(Text(k, t), "(c*a+c*b)^(y+x*y)");
  tAnalyse::FreeTerm(t);
}

// The raw trees before the final simplification, exactly as built.
TEST(Expand, RawShapes) {
  // Each case pairs a builder with the exact text Expand leaves. Builders are plain function
  // pointers, so the lambdas capture nothing and each pass gets a fresh tree. No Simplify runs
  // here, which is why shapes such as a^1 and 1^2 remain: (a+b)^2 becomes a^2+2*a^1*b^1+b^2, a
  // negative exponent -2 gives the expanded square under ^(-1), and a power of a product is split
  // into powers of its factors for any exponent.
  struct tCase {
    const char* name;
    PTermTyp (*build)();
    const char* text;
  } cases[] = {
      {"square", [] { return Pow(Add(Var("a"), Var("b")), Num(2)); }, "a^2+2*a^1*b^1+b^2"},
      {"first power is the sum", [] { return Pow(Add(Var("a"), Var("b")), Num(1)); }, "a+b"},
      {"minus first power",
       [] { return Pow(Add(Var("a"), Var("b")), Num(-1)); }, "(a+b)^(-1)"},
      {"base that expands to a sum",
       [] { return Pow(Mul(Var("c"), Add(Var("a"), Var("b"))), Num(2)); },
       "c^2*a^2+c^2*2*a^1*b^1+c^2*b^2"},
      {"power of a power of a sum",
       [] { return Pow(Pow(Add(Var("a"), Var("b")), Num(2)), Num(2)); },
       "(a^2)^2+2*(a^2)^1*2*a^1*b^1+2*(a^2)^1*b^2+(2*a^1*b^1)^2+2*(2*a^1*b^1)^1*(b^2)^1+(b^2)^2"},
      {"zero power is 1", [] { return Pow(Add(Var("a"), Var("b")), Num(0)); }, "1"},
      {"negative power inverts",
       [] { return Pow(Add(Num(1), Var("x")), Num(-2)); }, "(1^2+2*1^1*x^1+x^2)^(-1)"},
      {"product under any exponent",
       [] { return Pow(Mul(Var("x"), Var("y")), Num(1, 2)); }, "sqrt(x)*sqrt(y)"},
      {"product chain under a power",
       [] { return Pow(Mul(Var("x"), Mul(Var("y"), Var("z"))), Var("n")); }, "x^n*y^n*z^n"},
      {"non-integer power of a sum stays",
       [] { return Pow(Add(Var("a"), Var("b")), Num(1, 3)); }, "(a+b)^(1/3)"},
      {"inside a function",
       [] { return Fn(tkSin, Pow(Add(Var("x"), Num(1)), Num(2))); }, "sin(x^2+2*x^1*1^1+1^2)"},
      {"power of a name stays", [] { return Pow(Var("x"), Num(2)); }, "x^2"},
      {"trinomial: the rest expands",
       [] { return Pow(Add(Var("a"), Add(Var("b"), Var("d"))), Num(2)); },
       "a^2+2*a^1*b+2*a^1*d+b^2+2*b^1*d^1+d^2"},
  };
  // A new kernel per case, so an error code left by one case cannot show up in the next.
  for (const auto& c : cases) {
    tAnalyse k;
    PTermTyp t = c.build();
    k.Expand(t);
    EXPECT_EQ(Text(k, t), c.text) << c.name;
    EXPECT_EQ(k.GetError(), 0) << c.name;
    tAnalyse::FreeTerm(t);
  }
}

// Random terms over x and y with products and integer powers of sums.
class tPolyGen {
 public:
  // A fixed seed gives every run the same sequence of terms and points.
  explicit tPolyGen(uint64_t seed) : rng(seed) {}

  // Builds a random term of at most depth operator levels. At depth 0 or below only Roll(3) is
  // drawn, so only x, y or a number can come out and the recursion stops. Otherwise picks 3 and 4
  // give sums, 5 and 6 products, 7 a sum raised to an integer from -2 to 2, and 8 a sine. Numbers
  // get a numerator from -3 to 3 and a denominator from 1 to 3: rolls 5 and 1 pass 2 and 2.
  PTermTyp Term(int depth) {
    int pick = depth <= 0 ? Roll(3) : Roll(9);
    switch (pick) {
      case 0: return Var("x");
      case 1: return Var("y");
      case 2: return Num(Roll(7) - 3, 1 + Roll(3));
      case 3:
      case 4: return Add(Term(depth - 1), Term(depth - 1));
      case 5:
      case 6: return Mul(Term(depth - 1), Term(depth - 1));
      case 7: return Pow(Add(Term(depth - 1), Term(depth - 1)), Num(Roll(5) - 2));
      default: return Fn(tkSin, Term(depth - 1));
    }
  }

  // Evaluation points for x and y are drawn from [-1.5, 1.5].
  double Point() { return std::uniform_real_distribution<double>(-1.5, 1.5)(rng); }

 private:
  int Roll(int n) { return static_cast<int>(rng() % n); }
  std::mt19937_64 rng;
};

// Relative tolerance: the allowed gap is 1e-9 times (1 + |a| + |b|). That is about 1e-9 near zero
// and about 2e-6 for two values near 1000. A NaN or infinity on either side counts as a match,
// since at a pole the two trees may fail differently.
bool Close(double a, double b) {
  if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b)) return true;  // pole
  return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a) + std::fabs(b));
}

// True when some power in t has a sum as its base and an integer exponent
// other than the -1 that Expand builds for negative exponents.
bool HasIntegerPowerOfSum(const TermTyp* t) {
  if (!t) return false;
  if (t->Kind == tkPower && t->Left->Kind == tkSum && t->Right->Kind == tkNumber &&
      t->Right->Value.Denominator == GNZTyp{1} &&
      !(t->Right->Value.Negative && t->Right->Value.Numerator == GNZTyp{1}))
    return true;
  // Sums, products and powers have two operands. A function keeps its argument in Left only, so
  // Right is not visited for it.
  if (t->Kind == tkSum || t->Kind == tkProduct || t->Kind == tkPower)
    return HasIntegerPowerOfSum(t->Left) || HasIntegerPowerOfSum(t->Right);
  if (IsFunctionKind(t->Kind)) return HasIntegerPowerOfSum(t->Left);
  return false;
}

// A rewriting keeps the value of random terms and leaves no product of sums
// (Expand also no integer power of a sum except the outer (...)^(-1)).
void CheckKeepsValue(void (tAnalyse::*rewrite)(PTermTyp&), uint64_t seed, int rounds) {
  // Each round copies a random term of depth 4, rewrites the copy and evaluates it against the
  // untouched original. Both trees sit in tTermPtr so they are freed even when an ASSERT leaves
  // the function early.
  tPolyGen gen(seed);
  for (int round = 0; round < rounds; ++round) {
    tAnalyse k;
    tTermPtr original(gen.Term(4));
    PTermTyp t = tAnalyse::CopyTerm(original.get());
    (k.*rewrite)(t);
    tTermPtr rewritten(t);
    std::string before = Text(k, original.get());
    // An error ends the check here, because the tree may then be only partly rewritten.
    ASSERT_EQ(k.GetError(), 0) << before;
    EXPECT_FALSE(HasProductOfSums(t)) << before << " became " << Text(k, t);
    // Only Expand opens integer powers of sums; DistributeProducts leaves them, so this check
    // applies to Expand alone.
    if (rewrite == &tAnalyse::Expand) {
      EXPECT_FALSE(HasIntegerPowerOfSum(t)) << before << " became " << Text(k, t);
    }
    for (int i = 0; i < 4; ++i) {
      tPoint at{{"x", gen.Point()}, {"y", gen.Point()}};
      double want = Eval(original.get(), at), got = Eval(t, at);
      EXPECT_TRUE(Close(want, got)) << before << " at x=" << at["x"] << " y=" << at["y"]
                                    << ": expected " << want << ", got " << got << " from " << Text(k, t);
    }
  }
}

// sqrt(-x) is real for x < 0; expanded, it must still plot there.
TEST(Expand, RootsOfNegativeMultiplesKeepTheirRealValues) {
  // Each text has a negative factor under a fractional power, so the original is real where x is
  // negative.
  for (const char* text : {"sqrt(-x)", "sqrt(-4*x)", "(-x)^(3/2)", "(-3*x)^(1/4)", "sqrt(-x*(1-x))"}) {
    tAnalyse k;
    PTermTyp t = k.ParseTerm(k.Normalize(text));
    tTermPtr original(tAnalyse::CopyTerm(t));
    // Simplify, Expand, Simplify: the same sequence the expand command runs.
    k.Simplify(t);
    k.Expand(t);
    k.Simplify(t);
    tTermPtr expanded(t);
    ASSERT_EQ(k.GetError(), 0) << text;
    // All three points are negative, where -x is positive and every root is real. The expanded
    // tree must give the same value there without setting an error.
    for (double x : {-0.5, -2.0, -7.25}) {
      const double want = Eval(original.get(), {{"x", x}});
      ASSERT_TRUE(std::isfinite(want)) << text << " at " << x;
      // Cleared before each point, so an error at one x is not counted against the next.
      k.ClearError();
      // EvalNode takes x alone as a double, which fits these one-variable terms; the original goes
      // through the test helper Eval.
      const double got = k.EvalNode(expanded.get(), x);
      EXPECT_EQ(k.GetError(), 0) << text << " became " << Text(k, expanded.get()) << ", undefined at " << x;
      EXPECT_NEAR(got, want, 1e-12 * (1 + std::fabs(want))) << text << " at " << x;
    }
  }
}

// A fixed seed and round count make any failing term reproducible.
TEST(Expand, KeepsTheValueAndLeavesNoProductOfSums) { CheckKeepsValue(&tAnalyse::Expand, 20240611, 300); }

TEST(DistributeProducts, KeepsTheValue) { CheckKeepsValue(&tAnalyse::DistributeProducts, 99, 200); }

// Requests that would exhaust memory end with code 12 and a whole tree of
// the same value.
TEST(Expand, HugeExpansionsAreRefused) {
  struct tCase {
    const char* name;
    PTermTyp (*build)();
  } cases[] = {
      {"(x+y+z)^100000",
       [] { return Pow(Add(Var("x"), Add(Var("y"), Var("z"))), Num(100000)); }},
      {"(x+1)^2147483647", [] { return Pow(Add(Var("x"), Num(1)), Num(2147483647)); }},
      {"(x+1)^(-2147483647)", [] { return Pow(Add(Var("x"), Num(1)), Num(-2147483647)); }},
      {"(x+1)^(2^31)", [] {
         // Sets the exponent's numerator to the two digits {0, 1}. Digits hold 31 bits each, so
         // this is 2^31, a value the Num helper here is not given directly.
         PTermTyp e = Num(0);
         e->Value.Numerator = {0, 1};
         return Pow(Add(Var("x"), Num(1)), e);
       }},
      {"product of 30 sums", [] {
         // Thirty right-nested factors (x+30)*(...*(x+1)). Multiplied out term by term they give
         // 2^30 products.
         PTermTyp t = Add(Var("x"), Num(1));
         for (int i = 2; i <= 30; ++i) t = Mul(Add(Var("x"), Num(i)), t);
         return t;
       }},
      {"(x+1)^200000", [] { return Pow(Add(Var("x"), Num(1)), Num(200000)); }},
  };
  // The copy is taken before Expand because Expand may stop partway. Whatever it leaves must still
  // evaluate like the copy at x=0, y=1, z=0.
  for (const auto& c : cases) {
    tAnalyse k;
    PTermTyp t = c.build();
    tTermPtr original(tAnalyse::CopyTerm(t));
    k.Expand(t);
    EXPECT_EQ(k.GetError(), ecNumberRange) << c.name;
    // what was done before the stop keeps the value
    tPoint at{{"x", 0.0}, {"y", 1.0}, {"z", 0.0}};
    EXPECT_TRUE(Close(Eval(original.get(), at), Eval(t, at))) << c.name;
    tAnalyse::FreeTerm(t);
  }
}

// Exponent 20 on a trinomial is within the limit: the expansion completes, leaves no product of
// sums, and matches the original at one point within 1e-9.
TEST(Expand, ModeratePowersAreExpanded) {
  tAnalyse k;
  PTermTyp t = Pow(Add(Var("x"), Add(Var("y"), Var("z"))), Num(20));
  PTermTyp original = tAnalyse::CopyTerm(t);
  k.Expand(t);
  EXPECT_EQ(k.GetError(), 0);
  EXPECT_FALSE(HasProductOfSums(t));
  tPoint at{{"x", 0.3}, {"y", -0.7}, {"z", 0.9}};
  EXPECT_NEAR(Eval(t, at), Eval(original, at), 1e-9);
  tAnalyse::FreeTerm(t);
  tAnalyse::FreeTerm(original);
}

// MaxTermDepth + 10 nested sines exceed the depth limit, and Expand reports ecBrackets for them.
TEST(Expand, TooDeepIsAnError) {
  tAnalyse k;
  PTermTyp t = Var("x");
  for (int i = 0; i < MaxTermDepth + 10; ++i) t = Fn(tkSin, t);
  k.Expand(t);
  EXPECT_EQ(k.GetError(), ecBrackets);
  tAnalyse::FreeTerm(t);
}

// "entw(" through the kernel: normalise, parse, simplify, expand, simplify,
// write exactly.
TEST(ExpandCommand, Answers) {
  // Each row holds a command name, its argument, the expected text and the expected error code,
  // with empty text for error rows. The lambda ignores the name and calls ExpandCommand with the
  // first argument. Rows show like terms collected, as in (x-1)^3 giving -1+3*x-3*x^2+x^3. Roots
  // of a negative factor stay whole while (4*x)^(1/2) pulls out 2. A division turns into
  // multiplication by (2+x)^(-1), one copy per summand.
  RunCommandTable(
      {
          {"entw", {"(x+1)^2"}, "1+2*x+x^2", 0},
          {"entw", {"(x+y)*(x-y)"}, "x^2-y^2", 0},
                    {"entw", {"(x+1)^(-2)"}, "(1+2*x+x^2)^(-1)", 0},
          {"entw", {"(x*y)^(1/2)"}, "sqrt(x)*sqrt(y)", 0},
          // a root of a negative number factor would be no real number
          {"entw", {"sqrt(-x)"}, "sqrt(-x)", 0},
          {"entw", {"sqrt(-4*a)"}, "sqrt(-4*a)", 0},
          {"entw", {"(-8*x*y)^(1/3)"}, "(-8*x*y)^(1/3)", 0},
          {"entw", {"(-x)^(-1/2)"}, "(-x)^(-1/2)", 0},
          {"entw", {"(4*x)^(1/2)"}, "2*sqrt(x)", 0},
          {"entw", {"(-2*x)^2"}, "4*x^2", 0},
          {"entw", {"sin((x+1)^2)"}, "sin(1+2*x+x^2)", 0},
          {"entw", {"x^2"}, "x^2", 0},
          {"entw", {"(x+1)^0"}, "1", 0},
          {"entw", {"(x-1)^3"}, "-1+3*x-3*x^2+x^3", 0},
          {"entw", {"(2x+3)^(-1)"}, "(3+2*x)^(-1)", 0},
          {"entw", {"(x+1)(x-1)(x+2)"}, "-2-x+2*x^2+x^3", 0},
          {"entw", {"((x+1)^2)^3"}, "1+6*x+15*x^2+20*x^3+15*x^4+6*x^5+x^6", 0},
          {"entw", {"(x+1)^2/(x+2)"}, "(2+x)^(-1)+2*x*(2+x)^(-1)+x^2*(2+x)^(-1)", 0},
          {"entw", {""}, "", ecBadParameter},
          {"entw", {"x+"}, "", ecOperator},
          {"entw", {"f(x)"}, "", ecUnknownFunction},
          {"entw", {"(x+1"}, "", ecBrackets},
          {"entw", {"x#"}, "", ecBadCharacter},
          {"entw", {"0^(-1)"}, "", ecDivisionByZero},
          {"entw", {"(x+y+z)^100000"}, "", ecNumberRange},
          {"entw", {"(x+1)^(2^40)"}, "", ecNumberRange},
      },
      [](tAnalyse& k, const std::string&, const CommandArgs& a) { return k.ExpandCommand(a[0]); });
}

// The order of the summands is the simplifier's; the test only asks for the
// six products, whatever order Simplify gives them.
TEST(ExpandCommand, TrinomialGivesAllSixProducts) {
  // The wanted sum is parsed and simplified by the same kernel, so FormatTerm writes it in the
  // simplifier's order and only the set of products is fixed.
  tAnalyse k;
  std::string got = k.ExpandCommand("(a+b+d)^2");
  ASSERT_EQ(k.GetError(), 0);
  PTermTyp want = k.ParseTerm(k.Normalize("a^2+b^2+d^2+2*a*b+2*a*d+2*b*d"));
  k.Simplify(want);
  EXPECT_EQ(got, k.FormatTerm(want, 0));
  tAnalyse::FreeTerm(want);
}

}  // namespace
