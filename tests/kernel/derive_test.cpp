/*
 * Tests the kernel's symbolic differentiation, Taylor polynomials and term substitution at two
 * levels. The console commands are checked by table through RunCommandTable, with RunSymbolic
 * picking the kernel method by name and argument count. The trees are checked by building the
 * expected tree with the tree helpers and comparing it with TermsEqual. Other tests cover the
 * limits that refuse deep or swelling terms with an error code rather than a crash. Randomised
 * property tests compare derivatives with difference quotients, and Taylor polynomials with the
 * functions they approximate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/command_testing.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

// Renders a tree as console text, used both in failure messages and where a test compares exact
// strings.
std::string Text(tAnalyse& k, const TermTyp* t) { return k.TermToText(t, 0); }

// Dispatches by name and argument count: diff takes term and variable plus an optional order, and
// taylor takes term, variable, point and order. Any other combination is a mistake in a table, so
// it is recorded with ADD_FAILURE and answers empty.
std::string RunSymbolic(tAnalyse& k, const std::string& name, const CommandArgs& a) {
  if (name == "diff" && a.size() == 2) return k.DiffCommand(a[0], a[1]);
  if (name == "diff" && a.size() == 3) return k.DiffCommand(a[0], a[1], a[2]);
  if (name == "taylor" && a.size() == 4) return k.TaylorCommand(a[0], a[1], a[2], a[3]);
  ADD_FAILURE() << "no such command " << ShowCommand(name, a);
  return "";
}

// ---------------------------------------------------------------------------
// Console answers, written exactly after Simplify
// ---------------------------------------------------------------------------

TEST(DiffCommand, FirstDerivativeTable) {
  // The expected answers are the exact simplified text, so they also fix the order of summands, as
  // in "2+6*x". The sin(x)^2 row shows that the variable may be any subterm, not just a name.
  RunCommandTable(
      {
          {"diff", {"x^2", "x"}, "2*x", 0},
          {"diff", {"5", "x"}, "0", 0},
          {"diff", {"y", "x"}, "0", 0},
          {"diff", {"x", "x"}, "1", 0},
          {"diff", {"x*y", "x"}, "y", 0},
          {"diff", {"sin(x)", "x"}, "cos(x)", 0},
          {"diff", {"cos(x)", "x"}, "-sin(x)", 0},
          {"diff", {"ln(x)", "x"}, "x^(-1)", 0},
          {"diff", {"exp(x)", "x"}, "_e^x", 0},
          {"diff", {"x^x", "x"}, "x^x+x^x*ln(x)", 0},
          {"diff", {"3*x^2+2*x+1", "x"}, "2+6*x", 0},
          {"diff", {"sin(x)^2", "sin(x)"}, "2*sin(x)", 0},  // the variable may be any term
          {"diff", {"a*t^3", "t"}, "3*a*t^2", 0},
          {"diff", {"sinh(x)", "x"}, "cosh(x)", 0},
          {"diff", {"abs(x)", "x"}, "sign(x)", 0},
          {"diff", {"sign(x)", "x"}, "0", 0},
          {"diff", {"exp(2x)", "x"}, "2*_e^(2*x)", 0},
      },
      RunSymbolic);
}

TEST(DiffCommand, HigherDerivativeTable) {
  // The order is read as a decimal string, so "00000" means zero. Order zero returns the
  // normalised input. Orders like 99999 finish because a repeat is detected. For sin the period is
  // 4: 99999 = 4*24999 + 3 gives the third derivative, -cos(x), and 99998 leaves 2, giving
  // -sin(x). In the last row, 16*g^(15) has the factor 16*2^7.5*(√2/2) = 2048 on both sin(x) and
  // -cos(x).
  RunCommandTable(
      {
          {"diff", {"x^3", "x", "2"}, "6*x", 0},
          {"diff", {"x^3", "x", "1"}, "3*x^2", 0},
          {"diff", {"x^2", "x", "0"}, "x^2", 0},         // the normalised term itself
          {"diff", {"2X^-2", "x", "00000"}, "2*x^(-2)", 0},
          {"diff", {"x^5", "x", "5"}, "120", 0},
          {"diff", {"x^5", "x", "6"}, "0", 0},
          {"diff", {"sin(x)", "x", "2"}, "-sin(x)", 0},
          {"diff", {"sin(x)", "x", "4"}, "sin(x)", 0},
          {"diff", {"exp(2x)", "x", "3"}, "8*_e^(2*x)", 0},
          // repetitions found: _e^x and 0 are fixed points, sin has period 4
          {"diff", {"exp(x)", "x", "99999"}, "_e^x", 0},
          {"diff", {"x^3", "x", "99999"}, "0", 0},
          {"diff", {"sin(x)", "x", "99999"}, "-cos(x)", 0},
          {"diff", {"sin(x)", "x", "99998"}, "-sin(x)", 0},
          {"diff", {"cos(x)", "x", "10001"}, "-sin(x)", 0},
          // swells beyond the node budget unless multiplied out between steps:
          // x*g^(16) + 16*g^(15) with g = _e^x*sin(x), g^(k) = 2^(k/2)*_e^x*sin(x+k*_pi/4)
          {"diff", {"x*sin(x)*exp(x)", "x", "16"}, "256*_e^x*x*sin(x)+2048*_e^x*sin(x)-2048*_e^x*cos(x)", 0},
      },
      RunSymbolic);
}

TEST(DiffCommand, ErrorTable) {
  // Orders that are not a natural number, or that have more than five characters, give
  // ecNotNatural. An empty term or variable gives ecBadParameter, even at order 0, while "x;x;0"
  // succeeds. Parse errors of the term come back with their own parser code, and the answer stays
  // empty in every error row.
  RunCommandTable(
      {
          {"diff", {"x^2", "x", "a"}, "", ecNotNatural},
          {"diff", {"x^2", "x", "-1"}, "", ecNotNatural},
          {"diff", {"x^2", "x", "1,5"}, "", ecNotNatural},
          {"diff", {"x^2", "x", ""}, "", ecNotNatural},
          {"diff", {"x^2", "x", "123456"}, "", ecNotNatural},  // more than 5 characters
          {"diff", {"x+", "x", "0"}, "", ecOperator},
          {"diff", {"x+", "x"}, "", ecOperator},
          {"diff", {"x", ""}, "", ecBadParameter},
          {"diff", {"", "x"}, "", ecBadParameter},
          {"diff", {"f(x)", "x"}, "", ecUnknownFunction},
          {"diff", {"(x", "x"}, "", ecBrackets},
          {"diff", {"x", "x", "0"}, "x", 0},
          {"diff", {"x", "", "0"}, "", ecBadParameter},
          {"diff", {"1,2,3*x", "x"}, "", ecConversion},  // an unreadable number
          {"diff", {"0^(-1)*x", "x"}, "", ecDivisionByZero},
      },
      RunSymbolic);
}

// With 800 factors, the product rule would copy about 800 * 800 = 640000 factors, so the command
// stops with ecNumberRange and an empty answer instead.
TEST(DiffCommand, ProductOfManyFactorsIsRefusedWithCode12) {
  // each factor of a product is copied into the derivative once per factor
  std::string term = "sin(x)";
  for (int i = 2; i <= 800; ++i) term += "*sin(" + std::to_string(i) + "x)";
  tAnalyse k;
  EXPECT_EQ(k.DiffCommand(term, "x"), "");
  EXPECT_EQ(k.GetError(), ecNumberRange);
}

// The point may be symbolic ("a", "_pi"), and order 0 is f evaluated there. For x^3 around 1 at
// order 1: f(1) = 1 and f'(1) = 3, giving 1+3*(-1+x). Polynomials and constants come back
// unchanged even at order 999999999.
TEST(TaylorCommand, Table) {
  RunCommandTable(
      {
          {"taylor", {"exp(x)", "x", "0", "2"}, "1+x+1/2*x^2", 0},
          {"taylor", {"exp(x)", "x", "0", "1"}, "1+x", 0},
          {"taylor", {"exp(x)", "x", "0", "0"}, "1", 0},
          {"taylor", {"sin(x)", "x", "0", "5"}, "x-1/6*x^3+1/120*x^5", 0},
          {"taylor", {"cos(x)", "x", "0", "4"}, "1-1/2*x^2+1/24*x^4", 0},
          {"taylor", {"x^2", "x", "a", "0"}, "a^2", 0},  // f with x replaced by a
          {"taylor", {"sin(x)", "x", "_pi", "0"}, "0", 0},
          {"taylor", {"x^3", "x", "1", "1"}, "1+3*(-1+x)", 0},
          // a polynomial is its own Taylor polynomial, however high the order
          {"taylor", {"x^2", "x", "0", "999999999"}, "x^2", 0},
          {"taylor", {"5", "x", "3", "7"}, "5", 0},
      },
      RunSymbolic);
}

TEST(TaylorCommand, ErrorTable) {
  // "1234567890" has ten characters and is refused, while the nine-character "999999999" is read.
  // x^(-1) at 0 is a division by zero. exp never reaches a zero derivative, so its long chain hits
  // the node budget.
  RunCommandTable(
      {
          {"taylor", {"exp(x)", "x", "0", "-2"}, "", ecNotNatural},
          {"taylor", {"exp(x)", "x", "0", "x"}, "", ecNotNatural},
          {"taylor", {"exp(x)", "x", "0", ""}, "", ecNotNatural},
          {"taylor", {"exp(x)", "x", "0", "1234567890"}, "", ecNotNatural},
          {"taylor", {"exp(x)", "x", "0", "2,5"}, "", ecNotNatural},
          {"taylor", {"exp(x)", "x", "", "2"}, "", ecBadParameter},
          {"taylor", {"exp(x", "x", "0", "2"}, "", ecBrackets},
          {"taylor", {"x^(-1)", "x", "0", "0"}, "", ecDivisionByZero},
          // the chain of an endless series outgrows the node budget
          {"taylor", {"exp(x)", "x", "0", "999999999"}, "", ecNumberRange},
      },
      RunSymbolic);
}

// ---------------------------------------------------------------------------
// Trees as Derive builds them
// ---------------------------------------------------------------------------

TEST(Derive, FunctionNodesAreRelabelledCopies) {
  // Derive returns an unsimplified tree. The chain rule puts the inner derivative on the left and
  // the outer function's derivative on the right. The pointer check shows that the result owns
  // fresh nodes, so both trees can be freed on their own.
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr sinU(Fn(tkSin, Mul(Num(2), Var("x"))));
  tTermPtr d(k.Derive(sinU.get(), x.get()));
  // (2*x)' * cos(2*x), with (2*x)' = 0*x + 2*1
  tTermPtr expected(Mul(Add(Mul(Num(0), Var("x")), Mul(Num(2), Num(1))), Fn(tkCos, Mul(Num(2), Var("x")))));
  EXPECT_TRUE(k.TermsEqual(d.get(), expected.get())) << Text(k, d.get());
  ASSERT_EQ(d->Right->Kind, tkCos);
  EXPECT_NE(d->Right->Left, sinU->Left) << "the argument is copied";
  EXPECT_EQ(k.GetError(), 0);
}

// Even a constant exponent goes through the general rule u^v = _e^(v*ln(u)), whose derivative is
// (v'*ln(u) + v*(u'*u^(-1))) * _e^(v*ln(u)). The base of the new power is the constant _e, not a
// variable named like it.
TEST(Derive, OneGeneralPowerRule) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr square(Pow(Var("x"), Num(2)));
  tTermPtr d(k.Derive(square.get(), x.get()));
  // (0*ln(x) + 2*(1*x^(-1))) * _e^(2*ln(x))
  tTermPtr expected(Mul(Add(Mul(Num(0), Fn(tkLn, Var("x"))), Mul(Num(2), Mul(Num(1), Pow(Var("x"), Num(-1))))),
                        Pow(Var("_e"), Mul(Num(2), Fn(tkLn, Var("x"))))));
  EXPECT_TRUE(k.TermsEqual(d.get(), expected.get())) << Text(k, d.get());
  ASSERT_EQ(d->Right->Kind, tkPower);
  EXPECT_TRUE(d->Right->Left->IsConstant) << "_e is the constant";
}

// The sum rule keeps the shape of the input, and the product rule gives u'*v + u*v'. y counts as a
// constant, so its derivative is 0.
TEST(Derive, SumsAndProducts) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr t(Add(Mul(Var("x"), Var("y")), Var("x")));
  tTermPtr d(k.Derive(t.get(), x.get()));
  tTermPtr expected(Add(Add(Mul(Num(1), Var("y")), Mul(Var("x"), Num(0))), Num(1)));
  EXPECT_TRUE(k.TermsEqual(d.get(), expected.get())) << Text(k, d.get());
}

// Derive treats any subterm equal to the variable as that variable. The power rule turns x^y into
// _e^(y*ln(x)), so d/d(ln(x)) gives y*x^y after simplifying, and d/d(y*ln(x)) gives x^y itself.
// Here d is a raw pointer handed to DistributeProducts and Simplify, and it is freed by hand.
TEST(Derive, CompositeVariableInsideThePowerRule) {
  tAnalyse k;
  // d/d(ln(x)) of x^y: the ln(x) the power rule builds is the variable
  tTermPtr lnX(Fn(tkLn, Var("x")));
  tTermPtr t(Pow(Var("x"), Var("y")));
  PTermTyp d = k.Derive(t.get(), lnX.get());
  k.DistributeProducts(d);
  k.Simplify(d);
  PTermTyp expected = Mul(Var("y"), Pow(Var("x"), Var("y")));
  k.Simplify(expected);
  EXPECT_TRUE(k.TermsEqual(d, expected)) << Text(k, d);
  tAnalyse::FreeTerm(d);
  tAnalyse::FreeTerm(expected);
  // and the whole exponent y*ln(x)
  tTermPtr yLnX(Mul(Var("y"), Fn(tkLn, Var("x"))));
  d = k.Derive(t.get(), yLnX.get());
  k.Simplify(d);
  EXPECT_TRUE(k.TermsEqual(d, t.get())) << Text(k, d);
  tAnalyse::FreeTerm(d);
  EXPECT_EQ(k.GetError(), 0);
}

// arcsch is odd and defined for negative arguments too: its slope there is
// -1/(|u|*sqrt(1+u^2)), not -1/(u*sqrt(1+u^2)).
TEST(Derive, ArcschSlopeOnBothSides) {
  // The derivative is evaluated on both sides of 0. At x = -2, for example, the expected slope is
  // -1/(2*sqrt(5)). The console form keeps the absolute value implicitly, because (x^2+x^4)^(1/2)
  // = |x|*sqrt(1+x^2).
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr f(Fn(tkArcsch, Var("x")));
  tTermPtr d(k.Derive(f.get(), x.get()));
  for (double at : {-2.0, -0.5, 0.5, 2.0}) {
    double want = -1 / (std::fabs(at) * std::sqrt(1 + at * at));
    EXPECT_NEAR(Eval(d.get(), {{"x", at}}), want, 1e-12) << "at " << at;
  }
  EXPECT_EQ(k.DiffCommand("arcsch(x)", "x"), "-(x^2+x^4)^(-1/2)");
}

TEST(Derive, EmptyNodeGivesZeroAndCode6) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  // Unknown node kinds, and the empty kind, make Derive set ecBadParameter. It still returns a
  // tree in which that node's derivative is 0. ClearError is needed on each pass because Derive
  // keeps an earlier code. The expected tree needs its own new node, since each tree is freed
  // separately.
  for (uint32_t kind : {uint32_t{tkEmpty}, 3u, 102u, 999u}) {
    k.ClearError();
    PTermTyp odd = tAnalyse::NewNode(kind);
    tTermPtr t(Add(Var("x"), Mul(Num(3), odd)));
    tTermPtr d(k.Derive(t.get(), x.get()));
    EXPECT_EQ(k.GetError(), ecBadParameter) << "kind " << kind;
    // x' + (0*odd + 3*0): the odd node is copied, its own derivative is 0
    PTermTyp odd2 = tAnalyse::NewNode(kind);
    tTermPtr expected(Add(Num(1), Add(Mul(Num(0), odd2), Mul(Num(3), Num(0)))));
    EXPECT_TRUE(k.TermsEqual(d.get(), expected.get())) << "kind " << kind;
  }
}

// An existing error code survives calls to Derive and TaylorPolynomial that set none themselves;
// both still return trees that the caller owns.
TEST(Derive, KeepsAnEarlierCodeOnlyWhenItSetsNone) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr t(Pow(Var("x"), Num(3)));
  k.Error = ecNotANumber;
  tTermPtr d(k.Derive(t.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecNotANumber);
  tTermPtr p(k.TaylorPolynomial(t.get(), x.get(), x.get(), 3));
  EXPECT_EQ(k.GetError(), ecNotANumber);
}

// Left-nested sums: every level is a real nesting step.
PTermTyp DeepSum(int levels) {
  // Each pass nests the previous sum as the left child, so levels additions give a tree levels + 1
  // deep.
  PTermTyp t = Var("x");
  for (int i = 0; i < levels; ++i) t = Add(t, Var("x"));
  return t;
}

// A sum deeper than MaxTermDepth gives ecBrackets, yet Derive still returns a tree. The
// alternating sin/cos chain three times that deep is not refused for depth. Instead its derivative
// runs into the node budget (ecNumberRange), while SubstituteTerm on the same chain succeeds and
// its innermost leaf becomes y.
TEST(Derive, DeepTermsAreRefusedWithCode5) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr deep(DeepSum(MaxTermDepth + 100));
  tTermPtr d(k.Derive(deep.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecBrackets);
  EXPECT_NE(d, nullptr);

  k.ClearError();
  PTermTyp nested = Var("x");
  for (int i = 0; i < 3 * MaxTermDepth; ++i) nested = Fn(i % 2 ? tkSin : tkCos, nested);
  tTermPtr fn(nested);
  // a function chain is walked in a loop, so depth costs no stack; each
  // level copies the rest of the chain, which the node budget stops
  tTermPtr dfn(k.Derive(fn.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecNumberRange);
  k.ClearError();
  tTermPtr y(Var("y"));
  tTermPtr sub(k.SubstituteTerm(fn.get(), x.get(), y.get()));
  EXPECT_EQ(k.GetError(), ecNone);
  const TermTyp* leaf = sub.get();
  while (leaf->Left) leaf = leaf->Left;
  EXPECT_EQ(leaf->Name, "y");

  k.ClearError();
  tTermPtr deepSub(k.SubstituteTerm(deep.get(), x.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecBrackets);
  k.ClearError();
  tTermPtr deepTaylor(k.TaylorPolynomial(deep.get(), x.get(), x.get(), 3));
  EXPECT_EQ(k.GetError(), ecBrackets);
}

// Right-nested chains far deeper than MaxTermDepth are accepted here. 20000 power-rule expansions
// exceed the node budget. The 4000 alternating sums succeed: the odd i add 2000 x's, plus the
// starting x, so the simplified derivative is 2001 = n/2 + 1.
TEST(Derive, LongChainsCostNoStack) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  // x + (x^2 + (x^3 + ...)) nested to the right, far beyond MaxTermDepth
  int n = 20000;
  PTermTyp chain = Pow(Var("x"), Num(n));
  for (int i = n - 1; i >= 1; --i) chain = Add(Pow(Var("x"), Num(i)), chain);
  tTermPtr t(chain);
  tTermPtr d(k.Derive(t.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecNumberRange) << "20000 power rules outgrow the budget";
  k.ClearError();
  n = 4000;
  PTermTyp sums = Var("x");
  for (int i = 0; i < n; ++i) sums = Add(Var(i % 2 ? "x" : "y"), sums);
  tTermPtr s(sums);
  PTermTyp ds = k.Derive(s.get(), x.get());
  EXPECT_EQ(k.GetError(), ecNone);
  k.Simplify(ds);
  EXPECT_EQ(Text(k, ds), std::to_string(n / 2 + 1));
  tAnalyse::FreeTerm(ds);
}

// With 1500 factors the n^2/2 estimate is about 1.1 million copied factors, which the budget
// stops. The returned pointer is still non-null and owned by d.
TEST(Derive, ProductOfManyFactorsStopsWithCode12) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  // sin(x)*(sin(2*x)*...): n factors give n^2/2 copied factors
  PTermTyp chain = Fn(tkSin, Var("x"));
  for (int i = 2; i <= 1500; ++i) chain = Mul(Fn(tkSin, Mul(Num(i), Var("x"))), chain);
  tTermPtr t(chain);
  tTermPtr d(k.Derive(t.get(), x.get()));
  EXPECT_EQ(k.GetError(), ecNumberRange);
  ASSERT_NE(d, nullptr);
}

// ---------------------------------------------------------------------------
// SubstituteTerm and TaylorPolynomial trees
// ---------------------------------------------------------------------------

TEST(SubstituteTerm, ReplacesEveryOccurrenceButNotInsideAReplacement) {
  // The replacement is copied in and not searched again, so x inside x+1 stays. The second
  // substitution matches the whole subterm sin(x). The input tree is left unchanged, and even
  // number leaves in the result are new nodes.
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr xPlus1(Add(Var("x"), Num(1)));
  tTermPtr t(Add(Pow(Var("x"), Num(2)), Fn(tkSin, Var("x"))));
  tTermPtr s(k.SubstituteTerm(t.get(), x.get(), xPlus1.get()));
  EXPECT_EQ(Text(k, s.get()), "(x+1)^2+sin(x+1)");
  tTermPtr sinX(Fn(tkSin, Var("x")));
  tTermPtr y(Var("y"));
  tTermPtr s2(k.SubstituteTerm(t.get(), sinX.get(), y.get()));
  EXPECT_EQ(Text(k, s2.get()), "x^2+y");
  EXPECT_EQ(Text(k, t.get()), "x^2+sin(x)") << "the input stays as it was";
  EXPECT_NE(s2->Left->Right, t->Left->Right) << "numbers are copied";
}

TEST(TaylorPolynomial, TreesForOrdersZeroOneAndTwo) {
  // Order 0 is f with x replaced by a. Order 1 adds the simplified derivative 2*x at a times (x +
  // (-1)*a). Order 2 nests the terms as d1(a)*((1/1)*(x-a)^1) + d2(a)*((1/2)*(x-a)^2),
  // unsimplified.
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermPtr a(Var("a"));
  tTermPtr square(Pow(Var("x"), Num(2)));
  tTermPtr p0(k.TaylorPolynomial(square.get(), x.get(), a.get(), 0));
  EXPECT_EQ(Text(k, p0.get()), "a^2");
  // T(A) + d(A) * (X + (-1)*A), d simplified to 2*x
  tTermPtr p1(k.TaylorPolynomial(square.get(), x.get(), a.get(), 1));
  tTermPtr e1(Add(Pow(Var("a"), Num(2)), Mul(Mul(Num(2), Var("a")), Add(Var("x"), Mul(Num(-1), Var("a"))))));
  EXPECT_TRUE(k.TermsEqual(p1.get(), e1.get())) << Text(k, p1.get());
  // T(A) + (d1(A) * ((1/1)*(X-A)^1) + d2(A) * ((1/2)*(X-A)^2))
  tTermPtr p2(k.TaylorPolynomial(square.get(), x.get(), a.get(), 2));
  auto xMinusA = [] { return Add(Var("x"), Mul(Num(-1), Var("a"))); };
  tTermPtr e2(Add(Pow(Var("a"), Num(2)),
                  Add(Mul(Mul(Num(2), Var("a")), Mul(Num(1), Pow(xMinusA(), Num(1)))),
                      Mul(Num(2), Mul(Num(1, 2), Pow(xMinusA(), Num(2)))))));
  EXPECT_TRUE(k.TermsEqual(p2.get(), e2.get())) << Text(k, p2.get());
  EXPECT_EQ(k.GetError(), 0);
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

const uint32_t AllFunctions[] = {tkLn,     tkSin,    tkCos,    tkTan,    tkCot,    tkSec,    tkCsc,
                                 tkAbs,    tkSign,   tkSinh,   tkCosh,   tkTanh,   tkCoth,   tkSech,
                                 tkCsch,   tkArcsin, tkArccos, tkArctan, tkArccot, tkArcsec, tkArccsc,
                                 tkArsinh, tkArcosh, tkArtanh, tkArcoth, tkArsech, tkArcsch};

// Random terms in x (y is a constant of the point). `safe` keeps fractional
// and symbolic exponents on bases that are positive at positive x, where the
// simplifier's power rules hold without conditions.
class tTermMaker {
 public:
  // The seed fixes the whole sequence of terms, so a failing term can be reproduced.
  tTermMaker(uint32_t seed, bool safe) : Rng(seed), Safe(safe) {}

  // At depth 0 only leaves are rolled (cases 0 to 3). Otherwise cases 4 to 11 build sums,
  // products, powers and functions, with 10 and 11 both picking a function. Integer powers in case
  // 8 may still have a base that is zero somewhere, even in safe mode.
  PTermTyp Make(int depth) {
    int pick = depth <= 0 ? Roll(0, 3) : Roll(0, 11);
    switch (pick) {
      case 0:
      case 1: return Var("x");
      case 2: return Roll(0, 3) ? Num(Roll(-4, 5), Roll(0, 2) ? 1 : 2) : Var(Roll(0, 1) ? "y" : "_pi");
      case 3: return Roll(0, 1) ? Var("x") : Var("_e");
      case 4:
      case 5: return Add(Make(depth - 1), Make(depth - 1));
      case 6:
      case 7: return Mul(Make(depth - 1), Make(depth - 1));
      case 8: return Pow(Make(depth - 1), Num(Roll(-3, 4)));
      case 9: {
        // The exponent is either an odd half from -5/2 to 7/2 (Roll(-3,3)*2+1 over 2) or a random
        // subterm. Safe bases are x, _e or 1+u^2, which is never below 1.
        PTermTyp e = Roll(0, 1) ? Num(Roll(-3, 3) * 2 + 1, 2) : Make(depth - 1);
        PTermTyp base;
        if (!Safe) base = Make(depth - 1);
        else if (Roll(0, 2) == 0) base = Var("x");
        else if (Roll(0, 1)) base = Var("_e");
        else base = Add(Num(1), Pow(Make(depth - 1), Num(2)));
        return Pow(base, e);
      }
      default: {
        // Each of the 27 function kinds is equally likely. In safe mode ln gets 2+u^2, which is
        // always positive.
        uint32_t kind = AllFunctions[Roll(0, std::size(AllFunctions) - 1)];
        if (Safe && kind == tkLn) return Fn(tkLn, Add(Num(2), Pow(Make(depth - 1), Num(2))));
        return Fn(kind, Make(depth - 1));
      }
    }
  }

 private:
  // Both bounds are inclusive, and a new distribution is made per call from the shared engine.
  int Roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  std::mt19937 Rng;
  bool Safe;
};

struct tSlopeCheck {
  // Counts the points at which a slope was actually compared, so a test can require enough of
  // them.
  int Checked = 0;
};

// Compares the derivative tree at x with a Richardson-extrapolated central
// difference quotient of f, where f is smooth enough for the quotient to
// settle (two step sizes agree); other points are skipped.
void CheckSlope(const TermTyp* f, const TermTyp* df, double x, const std::string& what, tSlopeCheck& count) {
  // y is held at 0.7, so terms in y evaluate to plain numbers.
  auto at = [&](const TermTyp* t, double v) { return Eval(t, {{"x", v}, {"y", 0.7}}); };
  // The step scales with |x| but is never below 1e-3.
  const double h = 1e-3 * std::max(1.0, std::fabs(x));
  const double f1 = at(f, x + h), f2 = at(f, x - h), f3 = at(f, x + h / 2), f4 = at(f, x - h / 2);
  const double fx = at(f, x);
  const double slope = at(df, x);
  if (!std::isfinite(f1) || !std::isfinite(f2) || !std::isfinite(f3) || !std::isfinite(f4) || !std::isfinite(fx) ||
      !std::isfinite(slope))
    return;
  // q1 uses step h and q2 uses h/2. Their error is about c*h^2, so (4*q2 - q1)/3 cancels that
  // term.
  const double q1 = (f1 - f2) / (2 * h), q2 = (f3 - f4) / h;
  const double q = (4 * q2 - q1) / 3;
  // The last part allows for rounding: an error of about 1e-13*|f| in f, divided by the step,
  // shows up in the quotient.
  const double scale = 1 + std::fabs(q) + std::fabs(fx) / h * 1e-13;
  // When the two step sizes disagree, the point is skipped; this happens near kinks such as abs or
  // sign, and near poles.
  if (std::fabs(q1 - q2) > 1e-3 * scale) return;  // not smooth at this scale
  ++count.Checked;
  EXPECT_NEAR(slope, q, 1e-5 * scale) << what << " at x = " << x;
}

// Random unsafe terms on [-3, 3] must all derive without an error and leave their input unchanged.
// Of the 600*6 points, more than 1000 must turn out checkable.
TEST(DeriveProperty, RawDerivativeAgreesWithDifferenceQuotient) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermMaker maker(20261213, false);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> point(-3, 3);
  tSlopeCheck count;
  for (int i = 0; i < 600; ++i) {
    tTermPtr f(maker.Make(4));
    tTermPtr before(tAnalyse::CopyTerm(f.get()));
    tTermPtr d(k.Derive(f.get(), x.get()));
    ASSERT_EQ(k.GetError(), 0) << Text(k, f.get());
    EXPECT_TRUE(k.TermsEqual(f.get(), before.get())) << "Derive changed its input";
    const std::string what = "d/dx " + Text(k, f.get());
    for (int j = 0; j < 6; ++j) CheckSlope(f.get(), d.get(), point(rng), what, count);
  }
  EXPECT_GT(count.Checked, 1000) << "too few points were defined to check";
}

// The console's road: Derive, DistributeProducts, Simplify.
TEST(DeriveProperty, SimplifiedDerivativeAgreesWithDifferenceQuotient) {
  // Points lie in (0.2, 3), where the safe bases are positive and the simplifier's power rules
  // hold without conditions.
  tAnalyse k;
  tTermPtr x(Var("x"));
  tTermMaker maker(4242, true);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> point(0.2, 3);
  tSlopeCheck count;
  for (int i = 0; i < 400; ++i) {
    tTermPtr f(maker.Make(4));
    PTermTyp d = k.Derive(f.get(), x.get());
    k.DistributeProducts(d);
    k.Simplify(d);
    // The tree is held only after Simplify, which is handed d itself.
    tTermPtr held(d);
    if (k.GetError() != 0) {
      // a derivative with 0^(-1) in a constant part (arcoth(-1), cot(0*x)),
      // or an exact power too large to compute
      EXPECT_TRUE(k.GetError() == ecDivisionByZero || k.GetError() == ecNumberRange) << Text(k, f.get());
      // The code persists in k, so it must be cleared before the next term.
      k.ClearError();
      continue;
    }
    const std::string what = "d/dx " + Text(k, f.get()) + " = " + Text(k, d);
    for (int j = 0; j < 6; ++j) CheckSlope(f.get(), d, point(rng), what, count);
  }
  EXPECT_GT(count.Checked, 800) << "too few points were defined to check";
}

// A polynomial of degree at most n is its own Taylor polynomial of order n,
// around any point.
TEST(TaylorProperty, PolynomialsAreReproduced) {
  // Each linear factor c*x + r has c ≥ 1, so the product has exactly the rolled degree. The point
  // is a fraction roll(-5,5)/roll(1,3), and the order exceeds the degree by 0 to 3.
  tAnalyse k;
  tTermPtr x(Var("x"));
  std::mt19937 rng(99);
  auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 60; ++i) {
    // a product of linear factors and a constant: (x - r1)*(2x + r2)*...
    int degree = roll(0, 5);
    PTermTyp p = Num(roll(1, 5));
    for (int j = 0; j < degree; ++j) p = Mul(p, Add(Mul(Num(roll(1, 3)), Var("x")), Num(roll(-4, 4))));
    tTermPtr poly(p);
    tTermPtr a(Num(roll(-5, 5), roll(1, 3)));
    uint32_t order = static_cast<uint32_t>(degree + roll(0, 3));
    tTermPtr before(tAnalyse::CopyTerm(poly.get()));
    PTermTyp t = k.TaylorPolynomial(poly.get(), x.get(), a.get(), order);
    EXPECT_TRUE(k.TermsEqual(poly.get(), before.get())) << "TaylorPolynomial changed its input";
    k.Simplify(t);
    tTermPtr held(t);
    ASSERT_EQ(k.GetError(), 0) << Text(k, poly.get());
    // The tolerance is relative, 1e-9*(1 + |want|), because the values grow with the degree and
    // the point.
    for (double at : {-2.5, -0.3, 0.0, 1.7, 3.1}) {
      double want = Eval(poly.get(), {{"x", at}}), got = Eval(t, {{"x", at}});
      EXPECT_NEAR(got, want, 1e-9 * (1 + std::fabs(want)))
          << "taylor(" << Text(k, poly.get()) << ";x;" << Text(k, a.get()) << ";" << order << ") = " << Text(k, t)
          << " at " << at;
    }
  }
}

// Near its point the Taylor polynomial of order n differs from f by O(t^(n+1)).
TEST(TaylorProperty, ApproximatesNearThePoint) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  struct Case {
    PTermTyp f;
    double a;
    bool high = false;  // also order 16
  };
  std::vector<Case> cases = {
      {Pow(Var("_e"), Var("x")), 0.0},
      {Fn(tkSin, Var("x")), 0.5},
      {Fn(tkLn, Var("x")), 1.0},
      {Fn(tkArctan, Mul(Num(2), Var("x"))), 0.25},
      {Pow(Add(Num(1), Var("x")), Num(1, 2)), 0.0},
      // its derivatives swell unless multiplied out between the steps
      {Mul(Var("x"), Mul(Fn(tkSin, Var("x")), Pow(Var("_e"), Var("x")))), 0.0, true},
  };
  for (Case& c : cases) {
    tTermPtr f(c.f);
    // Every a is a multiple of 1/4, so a*4/4 gives it exactly, for example 0.25 as 1/4.
    tTermPtr a(Num(static_cast<int64_t>(c.a * 4), 4));
    for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 5u, 16u}) {
      if (n > 5 && !c.high) continue;
      PTermTyp t = k.TaylorPolynomial(f.get(), x.get(), a.get(), n);
      k.Simplify(t);
      tTermPtr held(t);
      ASSERT_EQ(k.GetError(), 0);
      for (double step : {0.01, -0.01}) {
        double at = c.a + step;
        double err = std::fabs(Eval(f.get(), {{"x", at}}) - Eval(t, {{"x", at}}));
        // The remainder at a step of 0.01 is about f^(n+1)/(n+1)! * 0.01^(n+1). The bound
        // 5*0.03^(n+1) allows derivative growth like 3^(n+1). At order 16 that bound is far below
        // 1e-13, so the 1e-13 rounding allowance decides.
        EXPECT_LT(err, 5 * std::pow(0.03, n + 1) + 1e-13) << Text(k, f.get()) << " order " << n << ": " << Text(k, t);
      }
    }
  }
}

}  // namespace
