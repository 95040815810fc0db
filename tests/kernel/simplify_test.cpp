/*
 * Tests the simplifier of tAnalyse. Most tests run text through the console path, Normalize,
 * ParseTerm and Simplify, and compare the error code and the tree as printed by Shape, a printer
 * written here apart from the kernel's own. Others build trees with the tree helpers to test
 * merges of like operands, null and leaf input, RotateChain, long chains and deep nesting.
 * Property tests draw random terms and require canonical form, a fixed point under a second
 * Simplify, and an unchanged value under EvalNode. Every tree is released with tAnalyse::FreeTerm.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

std::string NatText(tAnalyse& k, const GNZTyp& n) { return k.NatToText(n); }

const char* FunctionName(uint32_t kind) {
  if (kind == tkLn) return "ln";
  // 26 names indexed by kind - tkSin, which relies on the kinds from tkSin to tkArcsch being
  // consecutive and in this order; ln lies outside that run and is named first.
  static const char* const names[] = {
      "sin",    "cos",    "tan",    "cot",    "sec",    "csc",    "abs",    "sign",   "sinh",
      "cosh",   "tanh",   "coth",   "sech",   "csch",   "arcsin", "arccos", "arctan", "arccot",
      "arcsec", "arccsc", "arsinh", "arcosh", "artanh", "arcoth", "arsech", "arcsch",
  };
  if (kind >= tkSin && kind <= tkArcsch) return names[kind - tkSin];
  return "?";
}

// The tree as it is, independent of the writer: chains print flat in
// brackets, (a+b+c), so a chain nested on the left shows as ((a+b)+c);
// number and power operands of a power that are not plain get [ ].
std::string Shape(tAnalyse& k, const TermTyp* t);

std::string Atom(tAnalyse& k, const TermTyp* t) {
  // Power operands print bare when they bring their own brackets or are a non-negative integer;
  // other numbers and nested powers are bracketed, so 3^(1/2) prints as 3^[1/2] and (-8)^(1/3) as
  // [-8]^[1/3].
  const bool bare = t->Kind == tkName || IsFunctionKind(t->Kind) || t->Kind == tkSum ||
                    t->Kind == tkProduct ||
                    (t->Kind == tkNumber && !t->Value.Negative && t->Value.Denominator == GNZTyp{1});
  return bare ? Shape(k, t) : std::string("[").append(Shape(k, t)).append("]");
}

std::string Shape(tAnalyse& k, const TermTyp* t) {
  if (!t) return "null";
  switch (t->Kind) {
    case tkNumber: {
      std::string s = std::string(t->Value.Negative ? "-" : "").append(NatText(k, t->Value.Numerator));
      if (t->Value.Denominator != GNZTyp{1}) s.append("/").append(NatText(k, t->Value.Denominator));
      return s;
    }
    case tkName:
      return t->Name;
    case tkSum:
    case tkProduct: {
      const char* op = t->Kind == tkSum ? "+" : "*";
      std::string s = std::string("(").append(Shape(k, t->Left));
      const TermTyp* n = t->Right;
      // Walks the right spine while the kind repeats, so a right-nested chain prints flat as
      // (a+b+c), while a same-kind node on the left prints in its own brackets, as ((a+b)+d).
      for (; n->Kind == t->Kind; n = n->Right) s.append(op).append(Shape(k, n->Left));
      return s + op + Shape(k, n) + ")";
    }
    case tkPower:
      return Atom(k, t->Left) + "^" + Atom(k, t->Right);
    case tkEmpty:
      return "empty";
    default:
      return std::string(FunctionName(t->Kind)) + "(" + Shape(k, t->Left) + ")";
  }
}

struct tSimplified {
  std::string shape;
  int32_t error;
};

// Console path: normalise, parse, simplify.
tSimplified SimplifyText(const std::string& text) {
  // A fresh kernel per input; Normalize must not fail, and the code returned is the one left after
  // Simplify.
  tAnalyse k;
  std::string normal = k.Normalize(text);
  EXPECT_EQ(k.GetError(), 0) << text;
  PTermTyp t = k.ParseTerm(normal);
  k.Simplify(t);
  tSimplified r{Shape(k, t), k.GetError()};
  tAnalyse::FreeTerm(t);
  return r;
}

struct tCase {
  const char* input;
  const char* shape;
  int32_t error = 0;
};

void RunTable(const std::vector<tCase>& cases) {
  for (const tCase& c : cases) {
    tSimplified got = SimplifyText(c.input);
    EXPECT_EQ(got.shape, c.shape) << "input " << c.input;
    EXPECT_EQ(got.error, c.error) << "input " << c.input;
  }
}

TEST(Simplify, SumsMergeLikeTermsAndFoldNumbersFirst) {
  // Numbers fold and stand first, like terms merge by adding coefficients, and a difference is a
  // sum with a -1 coefficient: x^2+x+3+2*x gives 3 + 3*x + x^2.
  RunTable({
      {"x+x", "(2*x)"},
      {"2*x+3*x", "(5*x)"},
      {"x-x", "0"},
      {"x*y-x*y", "0"},
      {"3+x+2", "(5+x)"},
      {"1+2+3", "6"},
      {"x+1-1", "x"},
      {"y+x", "(x+y)"},
      {"b+a+c", "(a+b+c)"},
      {"x-y", "(x+(-1*y))"},
      {"x+x+y+y", "((2*x)+(2*y))"},
      {"x/2+x/2", "x"},
      {"-x-x", "(-2*x)"},
      {"(x+y)+(x+y)", "((2*x)+(2*y))"},
      {"x^2+x+3+2*x", "(3+(3*x)+x^2)"},
      {"x+1/2*x", "(3/2*x)"},
      {"a+b-a", "b"},
  });
}

TEST(Simplify, ProductsMergeLikeFactors) {
  // Like factors merge by adding exponents, so x*x^2*x^3 is x^6; a factor divided by itself is 1
  // even for roots of negatives, while sqrt(-1)*sqrt(-1) gives -1.
  RunTable({
      {"x*x", "x^2"},
      {"x^2*x^(-2)", "1"},
      {"x/x", "1"},
      {"2*3*x", "(6*x)"},
      {"0*x", "0"},
      {"1*x", "x"},
      {"x*2", "(2*x)"},
      {"y*x", "(x*y)"},
      {"x*x^2*x^3", "x^6"},
      {"x^a*x^b", "x^(a+b)"},
      {"x^a*x^(-a)", "1"},
      {"2*x*3*x", "(6*x^2)"},
      {"sqrt(x)*sqrt(x)", "x"},
      {"x*y/x", "y"},
      // a quotient of equal factors is 1, also for roots of negative numbers
      {"sqrt(-1)/sqrt(-1)", "1"},
      {"x*sqrt(-1)/sqrt(-1)", "x"},
      {"sqrt(-3)/sqrt(-3)", "1"},
      {"(-8)^(1/3)/(-8)^(1/3)", "1"},
      {"sqrt(-1)*sqrt(-1)", "-1"},
  });
}

TEST(Simplify, ExactPowersAndRoots) {
  // Exact rational powers are evaluated and roots pull out perfect powers: 12^(1/2) = 2*3^(1/2),
  // and 1000000014000000049 = 1000000007^2 has an exact root. Roots of negative numbers stay
  // powers; 0^0 gives 0 and 0^x stays.
  RunTable({
      {"2^10", "1024"},
      {"(2/3)^(-2)", "9/4"},
      {"(-2)^3", "-8"},
      {"(-2)^2", "4"},
      {"2^(-3)", "1/8"},
      {"8^(1/3)", "2"},
      {"12^(1/2)", "(2*3^[1/2])"},
      {"sqrt(12)", "(2*3^[1/2])"},
      {"sqrt(1/2)", "2^[-1/2]"},
      {"(4/9)^(1/2)", "2/3"},
      {"8^(2/3)", "4"},
      {"(1/4)^(-1/2)", "2"},
      {"(-8)^(1/3)", "[-8]^[1/3]"},
      // a negative base keeps its exponent's sign, so reciprocals stay apart
      {"(-8)^(-1/3)", "[-8]^[-1/3]"},
      {"sqrt(-1)", "[-1]^[1/2]"},
      {"1/sqrt(-2)", "[-2]^[-1/2]"},
      {"(-1/2)^(1/2)", "[-1/2]^[1/2]"},
      {"sqrt(2)", "2^[1/2]"},
      {"sqrt(8)", "(2*2^[1/2])"},
      {"(1/8)^(1/2)", "(1/2*2^[-1/2])"},
      {"0^0", "0"},
      {"1^x", "1"},
      {"x^0", "1"},
      {"x^1", "x"},
      {"(x^2)^3", "x^6"},
      {"(x^2)^(1/2)", "x"},
      {"(2*x)^2", "(4*x^2)"},
      {"(x*y)^(-1)", "(x^[-1]*y^[-1])"},
      {"sqrt(2)^2", "2"},
      {"sqrt(1000000014000000049)", "1000000007"},
      {"sqrt(2000000028000000098)", "(1000000007*2^[1/2])"},
      {"(1000000014000000049*1000000007)^(1/3)", "1000000007"},
      {"sqrt(1000000014000000049/4)", "1000000007/2"},
      {"sqrt(2)^(-2)", "1/2"},
      {"4*sqrt(2)^(-2)", "2"},
      {"3+sqrt(2)^(-2)+x", "(7/2+x)"},
      {"((1/2)^(2/3))^(3/2)", "1/2"},
      {"(exp(y))^ln(x)", "x^y"},
      {"sqrt(x*y)*sqrt(x*y)*z", "(x*y*z)"},
      {"(x*y)^(3/2)*(x*y)^(1/2)*z", "(x^2*y^2*z)"},
      {"exp(x)*exp(ln(y)-x)*z", "(y*z)"},
      {"0^x", "0^x"},
      {"2^x", "2^x"},
  });
}

TEST(Simplify, ZeroToANegativePowerSetsCode1AndStays) {
  // A zero base with a negative exponent sets ecDivisionByZero and is kept as a power, also inside
  // a sum.
  RunTable({
      {"0^(-1)", "0^[-1]", ecDivisionByZero},
      {"x+0^(-2)", "(0^[-2]+x)", ecDivisionByZero},
  });
}

TEST(Simplify, ExponentialAndLogarithm) {
  // exp of a multiple of ln(x) becomes a power of x and ln of a power becomes a multiple of ln;
  // ln(-1) is left as is.
  RunTable({
      {"exp(ln(x))", "x"},
      {"exp(2*ln(x))", "x^2"},
      {"exp(y*ln(x))", "x^y"},
      {"ln(x^3)", "(3*ln(x))"},
      {"ln(sqrt(x))", "(1/2*ln(x))"},
      {"ln(_e)", "1"},
      {"ln(e)", "1"},
      {"ln(1)", "0"},
      {"ln(-1)", "ln(-1)"},
      {"ln(exp(x))", "x"},
      {"exp(0)", "1"},
  });
}

TEST(Simplify, FunctionValuesAtMultiplesOfPi) {
  // Sine and cosine at integer and half-integer multiples of _pi, tangent and cotangent at quarter
  // multiples, give exact values, sin(5/2*_pi) giving 1 like sin(1/2*_pi); 1/3*_pi stays
  // unevaluated.
  RunTable({
      {"sin(0)", "0"},
      {"sin(_pi)", "0"},
      {"sin(2*_pi)", "0"},
      {"sin(1/2*_pi)", "1"},
      {"sin(3/2*_pi)", "-1"},
      {"sin(-1/2*_pi)", "-1"},
      {"sin(5/2*_pi)", "1"},
      {"sin(1/3*_pi)", "sin((1/3*_pi))"},
      {"cos(0)", "1"},
      {"cos(_pi)", "-1"},
      {"cos(2*_pi)", "1"},
      {"cos(3*_pi)", "-1"},
      {"cos(1/2*_pi)", "0"},
      {"cos(-3/2*_pi)", "0"},
      {"tan(0)", "0"},
      {"tan(_pi)", "0"},
      {"tan(1/4*_pi)", "1"},
      {"tan(3/4*_pi)", "-1"},
      {"tan(5/4*_pi)", "1"},
      {"tan(-1/4*_pi)", "-1"},
      {"cot(1/2*_pi)", "0"},
      {"cot(1/4*_pi)", "1"},
      {"cot(3/4*_pi)", "-1"},
      {"sec(0)", "1"},
      {"sec(_pi)", "-1"},
      {"sec(4*_pi)", "1"},
      {"csc(1/2*_pi)", "1"},
      {"csc(3/2*_pi)", "-1"},
  });
}

TEST(Simplify, FunctionValuesAtSimpleNumbers) {
  // Values at 0, 1 and -1 become numbers or multiples of _pi, and abs and sign take exact numbers;
  // a negative argument of arccos or arcsec becomes _pi minus the function at the negated
  // argument.
  RunTable({
      {"abs(-3)", "3"},
      {"abs(0)", "0"},
      {"abs(-2/3)", "2/3"},
      {"abs(-2*x)", "(2*abs(x))"},
      {"abs(-x)", "abs(x)"},
      {"abs(x)", "abs(x)"},
      {"sign(-3)", "-1"},
      {"sign(0)", "0"},
      {"sign(1/2)", "1"},
      {"sinh(0)", "0"},
      {"cosh(0)", "1"},
      {"tanh(0)", "0"},
      {"sech(0)", "1"},
      {"sech(-2)", "sech(2)"},
      {"arcsin(0)", "0"},
      {"arcsin(1)", "(1/2*_pi)"},
      {"arcsin(-1)", "(-1/2*_pi)"},
      {"arccos(0)", "(1/2*_pi)"},
      {"arccos(1)", "0"},
      {"arccos(-1)", "_pi"},
      {"arccos(-x)", "(_pi+(-1*arccos(x)))"},
      {"arccos(-1/2)", "(_pi+(-1*arccos(1/2)))"},
      {"arccos(-2*x)", "(_pi+(-1*arccos((2*x))))"},
      {"arctan(0)", "0"},
      {"arctan(1)", "(1/4*_pi)"},
      {"arctan(-1)", "(-1/4*_pi)"},
      {"arccot(0)", "(1/2*_pi)"},
      {"arccot(-1)", "(-1/4*_pi)"},
      {"arcsec(1)", "0"},
      {"arcsec(-1)", "_pi"},
      {"arcsec(-x)", "(_pi+(-1*arcsec(x)))"},
      {"arccsc(1)", "(1/2*_pi)"},
      {"arccsc(-1)", "(-1/2*_pi)"},
      {"arsinh(0)", "0"},
      {"arcosh(1)", "0"},
      {"arcosh(x+x)", "arcosh((x+x))"},
      {"artanh(0)", "0"},
      {"1+arccos(-x)", "(1+_pi+(-1*arccos(x)))"},
  });
}

TEST(Simplify, ParityRules) {
  // Odd functions pull a -1 out of a negative argument and even ones drop it; arsech and ln keep
  // the sign inside.
  RunTable({
      {"sin(-x)", "(-1*sin(x))"},
      {"sin(-2*x)", "(-1*sin((2*x)))"},
      {"sin(-3)", "(-1*sin(3))"},
      {"cos(-2*x)", "cos((2*x))"},
      {"cos(-x)", "cos(x)"},
      {"sec(-x)", "sec(x)"},
      {"cosh(-3)", "cosh(3)"},
      {"tan(-x)", "(-1*tan(x))"},
      {"arctan(-x)", "(-1*arctan(x))"},
      {"arcsch(-x)", "(-1*arcsch(x))"},
      {"arcoth(-x)", "(-1*arcoth(x))"},
      {"arcoth(-2)", "(-1*arcoth(2))"},
      {"arsech(-x)", "arsech((-1*x))"},
      {"arsech(-1/2)", "arsech(-1/2)"},
      {"ln(-x)", "ln((-1*x))"},
      {"sin(x)+sin(-x)", "0"},
      {"2*sin(-x)", "(-2*sin(x))"},
  });
}

// The canonical order decides the printed order of sums and products.
TEST(Simplify, OperandsStandInCanonicalOrder) {
  // Numbers come first, then powers of a name ordered by exponent, so x^(-1) precedes x precedes
  // x^2; sin precedes cos.
  RunTable({
      {"x^2+x+x^(-1)+3", "(3+x^[-1]+x+x^2)"},
      {"cos(x)+sin(x)", "(sin(x)+cos(x))"},
      {"sin(y)+sin(x)", "(sin(x)+sin(y))"},
      {"ab+b+a", "(a+ab+b)"},
      {"a+E", "(E+a)"},
      {"x*y*x", "(x^2*y)"},
      {"x+y*x", "(x+(x*y))"},
      {"ln(x)+x+2", "(2+x+ln(x))"},
      {"y^2*x", "(x*y^2)"},
  });
}

// A power of a power goes on through the number rules, so (2^(1/2))^(-2) is
// 1/2 at once; were it left as 2^(-1), the term 4*2^(-1) would turn into 2
// only when the merge simplifies it again, and a coefficient taken before
// that would multiply once more (8 instead of 2). The value must come out
// right whichever shape the merge sees.
TEST(Simplify, MergeKeepsTheValueWhenTheTermFoldsFurther) {
  tAnalyse k;
  // x + 4*(2^(1/2))^(-2) in the shape the merge sees after sorting
  auto quarterRoot = [] { return Pow(Pow(Num(2), Num(1, 2)), Num(-2)); };
  {
    // x + 4*(1/2) with the power of a power still to fold must print 2 + x.
    PTermTyp t = Add(Var("x"), Mul(Num(4), quarterRoot()));
    k.Simplify(t);
    EXPECT_EQ(Shape(k, t), "(2+x)");
    tAnalyse::FreeTerm(t);
  }
  {
    // Two such terms give 2 + 2, printed as 4 + y.
    PTermTyp t = Add(Var("y"), Add(Mul(Num(4), quarterRoot()), Mul(Num(4), quarterRoot())));
    k.Simplify(t);
    EXPECT_EQ(Shape(k, t), "(4+y)");
    tAnalyse::FreeTerm(t);
  }
  {
    // a term whose coefficient changes and that stays a product
    PTermTyp t = Add(Fn(tkSin, Var("y")), Mul(Num(4), Mul(Var("x"), quarterRoot())));
    // 4*x*(1/2) stays a product, now 2*x, and is ordered before sin(y).
    k.Simplify(t);
    EXPECT_EQ(Shape(k, t), "((2*x)+sin(y))");
    tAnalyse::FreeTerm(t);
  }
  EXPECT_EQ(k.GetError(), 0);
  // The same cases through parsing.
  RunTable({{"x+4*(2^(1/2))^(-2)", "(2+x)"}, {"4*sqrt(2)^(-2)*a+sin(a)", "((2*a)+sin(a))"}});
}

// Like factors that meet as powers of a number fold to a number.
TEST(Simplify, MergedNumberFactorsAreFolded) {
  // sqrt(3)*sqrt(3) merges to 3^1 = 3, then 2*3 = 6; x*2^(1/2)*2^(3/2) merges to 2^2 = 4 times x.
  RunTable({
      {"2*sqrt(3)*sqrt(3)", "6"},
      {"sqrt(3)*sqrt(3)", "3"},
      {"x*sqrt(2)*2^(3/2)", "(4*x)"},
  });
}

// The order is no strict weak ordering: a power of a multiple can stand
// between two multiples of its base. Like operands are merged wherever they
// stand, and a chain whose order a merge upset is sorted again.
TEST(Simplify, LikeOperandsLeftApartByTheOrderMerge) {
  // 1/2*x and 8*x merge to 17/2*x even with sqrt(8*x) standing between them; 3/4*_pi - 7/8*_pi
  // gives -1/8*_pi.
  RunTable({
      {"1/2*x+sqrt(8*x)+8*x", "((17/2*x)+(8*x)^[1/2])"},
      {"1/2*_pi+sqrt(8*_pi)+8*_pi", "((17/2*_pi)+(8*_pi)^[1/2])"},
      {"3/4*_pi+(3/4*_pi)^(2/3)-7/8*_pi", "((3/4*_pi)^[2/3]+(-1/8*_pi))"},
      {"1/2*x+sqrt(8*x)-1/2*x", "(8*x)^[1/2]"},
      {"x*sqrt(2*x)*x", "(x^2*(2*x)^[1/2])"},
      {"x*sqrt(2*x)/x", "(2*x)^[1/2]"},
      // the merge makes 3*x, which must now follow (3*x)^(-1/2)
      {"(3*x)^(-1/2)+x+2*x", "((3*x)^[-1/2]+(3*x))"},
      {"x+(3*x)^(-1/2)+2*x", "((3*x)^[-1/2]+(3*x))"},
  });
}

// Like operands are found by a key of their shape and numbers; a number
// counts by its value, so 2/4 stored unreduced still meets 1/2 (in both
// the like-term and the like-factor merge). The merged operand keeps the
// form of the first one.
TEST(Simplify, LikeOperandsWithEqualNumbersInOtherFormsMerge) {
  tAnalyse k;
  auto xToThe = [](uint32_t num, uint32_t den) {
    // x raised to num/den exactly as given, unreduced.
    return tAnalyse::NewNode(tkPower, tAnalyse::NewName("x"), tAnalyse::NewNumber(GRaZTyp{{den}, {num}, false}));
  };
  auto number = [](uint32_t v) { return tAnalyse::NewNumber(GRaZTyp{{1}, {v}, false}); };
  // 3*x^(2/4) + y + 5*x^(1/2)
  PTermTyp sum = tAnalyse::NewNode(
      tkSum, tAnalyse::NewNode(tkProduct, number(3), xToThe(2, 4)),
      tAnalyse::NewNode(tkSum, tAnalyse::NewName("y"), tAnalyse::NewNode(tkProduct, number(5), xToThe(1, 2))));
  // 3*x^(2/4) and 5*x^(1/2) meet as like terms, giving coefficient 8 with the first one's
  // exponent.
  k.Simplify(sum);
  EXPECT_EQ(k.TermToText(sum, 0), "8*x^(2/4)+y");
  tAnalyse::FreeTerm(sum);
  // sin(x^(2/4)) * y * sin(x^(1/2))
  auto sine = [&](PTermTyp arg) { return tAnalyse::NewNode(tkSin, arg); };
  PTermTyp product = tAnalyse::NewNode(
      tkProduct, sine(xToThe(2, 4)), tAnalyse::NewNode(tkProduct, tAnalyse::NewName("y"), sine(xToThe(1, 2))));
  // The two sines merge into a square, again keeping the first one's argument form.
  k.Simplify(product);
  EXPECT_EQ(k.TermToText(product, 0), "y*(sin(x^(2/4)))^2");
  tAnalyse::FreeTerm(product);
  EXPECT_EQ(k.GetError(), 0);
}

TEST(Simplify, NullAndLeavesStay) {
  tAnalyse k;
  PTermTyp none = nullptr;
  // A null term stays null; a name, a number and an empty node come back unchanged.
  k.Simplify(none);
  EXPECT_EQ(none, nullptr);
  for (auto make : std::vector<std::function<PTermTyp()>>{[] { return Var("x"); }, [] { return Num(-3, 4); },
                                                           [] { return Empty(); }}) {
    PTermTyp t = make();
    std::string before = Shape(k, t);
    k.Simplify(t);
    EXPECT_EQ(Shape(k, t), before);
    tAnalyse::FreeTerm(t);
  }
}

TEST(RotateChain, ReassociatesWithoutReordering) {
  tAnalyse k;
  PTermTyp left = Add(Add(Var("a"), Var("b")), Var("d"));
  // Mode 1 turns the left-nested ((a+b)+d) into the flat right-nested chain and mode 2 turns it
  // back; a two-operand chain and a sum with a product operand stay as they are.
  tAnalyse::RotateChain(left, 1);
  EXPECT_EQ(Shape(k, left), "(a+b+d)");
  tAnalyse::RotateChain(left, 2);
  EXPECT_EQ(Shape(k, left), "((a+b)+d)");
  PTermTyp product = Mul(Var("a"), Var("b"));
  tAnalyse::RotateChain(product, 1);
  tAnalyse::RotateChain(product, 2);
  EXPECT_EQ(Shape(k, product), "(a*b)");
  PTermTyp mixed = Add(Mul(Var("a"), Var("b")), Var("c"));
  tAnalyse::RotateChain(mixed, 1);
  EXPECT_EQ(Shape(k, mixed), "((a*b)+c)");
  for (PTermTyp* t : {&left, &product, &mixed}) tAnalyse::FreeTerm(*t);
}

// ---------------------------------------------------------------------------
// Long and deep input

PTermTyp NamedChain(uint32_t kind, int n, bool leftNested, const std::function<PTermTyp(int)>& operand) {
  // operand(0) ends up leftmost whichever way the chain nests, so both nestings hold the operands
  // in the same order.
  PTermTyp t = operand(leftNested ? 0 : n - 1);
  for (int i = 1; i < n; ++i) {
    PTermTyp o = operand(leftNested ? i : n - 1 - i);
    t = leftNested ? tAnalyse::NewNode(kind, t, o) : tAnalyse::NewNode(kind, o, t);
  }
  return t;
}

int ChainLength(const TermTyp* t, uint32_t kind) {
  // Counts operands down the right spine: the nodes of the kind plus the last operand.
  int n = 1;
  for (; t->Kind == kind; t = t->Right) ++n;
  return n;
}

TEST(Simplify, LongChainsOfEitherNestingCostNoStack) {
  for (bool leftNested : {false, true}) {
    tAnalyse k;
    // 3000 different names in scrambled order
    PTermTyp sum = NamedChain(tkSum, 3000, leftNested, [](int i) {
      char name[8];
      // 7919 shares no factor with 3000 = 2^3*3*5^3, so i*7919 mod 3000 takes every value once and
      // the 3000 names are distinct.
      std::snprintf(name, sizeof name, "v%04d", (i * 7919) % 3000);
      return Var(name);
    });
    k.Simplify(sum);
    EXPECT_EQ(k.GetError(), 0);
    ASSERT_EQ(ChainLength(sum, tkSum), 3000);
    // Sorting must put the smallest name first.
    EXPECT_EQ(sum->Left->Name, "v0000");
    tAnalyse::FreeTerm(sum);

    PTermTyp product = NamedChain(tkProduct, 5000, leftNested, [](int) { return Var("x"); });
    k.Simplify(product);
    EXPECT_EQ(Shape(k, product), "x^5000");
    tAnalyse::FreeTerm(product);

    // Even indices give 1 and odd ones x, 2500 of each, folding to 2500 + 2500*x.
    PTermTyp same = NamedChain(tkSum, 5000, leftNested, [](int i) { return i % 2 ? Var("x") : Num(1); });
    k.Simplify(same);
    EXPECT_EQ(Shape(k, same), "(2500+(2500*x))");
    tAnalyse::FreeTerm(same);
    EXPECT_EQ(k.GetError(), 0);
  }
}

TEST(Simplify, NestingBeyondTheDepthBoundSetsCode5) {
  tAnalyse k;
  PTermTyp t = Var("x");
  // 10000 levels of sin(1 + ...) go beyond the depth bound, and Simplify must stop with
  // ecBrackets.
  for (int i = 0; i < 10000; ++i) t = Fn(tkSin, Add(Num(1), t));
  k.Simplify(t);
  EXPECT_EQ(k.GetError(), ecBrackets);
  tAnalyse::FreeTerm(t);

  tAnalyse k2;
  PTermTyp tower = Var("x");
  // A tower of powers nested through the exponent.
  for (int i = 0; i < 10000; ++i) tower = Pow(Var("y"), tower);
  k2.Simplify(tower);
  EXPECT_EQ(k2.GetError(), ecBrackets);
  tAnalyse::FreeTerm(tower);

  tAnalyse k3;
  std::string deep = std::string(10000, '(') + "x" + std::string(10000, ')');
  PTermTyp parsed = k3.ParseTerm(k3.Normalize(deep));
  k3.Simplify(parsed);
  // 10000 brackets in text must leave some nonzero code, from parsing or simplifying.
  EXPECT_NE(k3.GetError(), 0);
  tAnalyse::FreeTerm(parsed);
}

// Nested sums inside functions: each level is simplified a bounded number of
// times, not once per enclosing level.
TEST(Simplify, NestedTermsAreNotSimplifiedOncePerLevel) {
  tAnalyse k;
  PTermTyp t = Var("x");
  // Each level is sin(2*x + (t + x)); the innermost sum, with t = x, becomes 4*x, and each outer
  // one 3*x plus the sine below, hence the prefix checked.
  for (int i = 0; i < 400; ++i) t = Fn(tkSin, Add(Mul(Num(2), Var("x")), Add(t, Var("x"))));
  k.Simplify(t);
  EXPECT_EQ(k.GetError(), 0);
  // sin(3*x + sin(...)): the innermost sum became 2*x + x + x = 4*x
  std::string shape = Shape(k, t);
  EXPECT_EQ(shape.substr(0, 12), "sin(((3*x)+s");
  tAnalyse::FreeTerm(t);
}

// ---------------------------------------------------------------------------
// Properties on random terms

class tTermGenerator {
 public:
  explicit tTermGenerator(uint32_t seed) : Rng(seed) {}

  // Terms in x only (EvalNode reads every name as x), numbers, _pi, _e,
  // integer exponents anywhere and 1/2 only on x, and no function whose
  // numeric form the simplifier reads differently (arccot).
  PTermTyp Term(int depth) {
    // Picks 0 to 2 are leaves, so depth 0 ends the recursion; deeper picks give sums and products
    // two chances in ten each.
    int pick = Uniform(0, depth <= 0 ? 2 : 9);
    switch (pick) {
      case 0:
        return Var("x");
      case 1:
        return SmallNumber();
      case 2:
        return Uniform(0, 3) == 0 ? Var(Uniform(0, 1) ? "_pi" : "_e") : Var("x");
      case 3:
      case 4:
        return Add(Term(depth - 1), Term(depth - 1));
      case 5:
      case 6:
        return Mul(Term(depth - 1), Term(depth - 1));
      case 7: {
        static const int exponents[] = {2, 3, -1, -2};
        // One power in five is x^(1/2), the only non-integer exponent generated.
        if (Uniform(0, 4) == 0) return Pow(Var("x"), Num(1, 2));
        return Pow(Term(depth - 1), Num(exponents[Uniform(0, 3)]));
      }
      default: {
        static const uint32_t kinds[] = {tkLn,   tkSin,  tkCos,    tkTan,    tkAbs,   tkSinh,
                                         tkCosh, tkTanh, tkArctan, tkArsinh, tkArcsin, tkArccos,
                                         tkSec,  tkCoth, tkArcsch, tkArtanh, tkCsc,   tkSign};
        return Fn(kinds[Uniform(0, std::size(kinds) - 1)], Term(depth - 1));
      }
    }
  }

 private:
  PTermTyp SmallNumber() {
    static const int nums[][2] = {{1, 1}, {2, 1}, {3, 1}, {-1, 1}, {-2, 1}, {1, 2}, {-3, 4}, {5, 3}};
    const auto& n = nums[Uniform(0, std::size(nums) - 1)];
    return Num(n[0], static_cast<uint32_t>(n[1]));
  }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  std::mt19937 Rng;
};

// Wider terms for the structural properties: two names, fractions, rational
// and symbolic exponents, powers of powers, multiples of _pi and every
// function kind; values do not matter here.
class tWideTermGenerator {
 public:
  explicit tWideTermGenerator(uint32_t seed) : Rng(seed) {}

  PTermTyp Term(int depth) {
    // Depth 0 or below picks only leaves or a multiple of _pi; Exponent recurses with depth - 2,
    // which may land here below zero.
    switch (Uniform(0, depth <= 0 ? 3 : 12)) {
      case 0:
        return Var(Uniform(0, 1) ? "x" : "y");
      case 1:
        return Number();
      case 2:
        return Var(Uniform(0, 1) ? "_pi" : "_e");
      case 3:
        return Mul(Number(), Var("_pi"));
      case 4:
      case 5:
        return Chain(tkSum, depth);
      case 6:
      case 7:
        return Chain(tkProduct, depth);
      case 8:
      case 9:
        return Pow(Term(depth - 1), Exponent(depth));
      case 10:
        return Pow(Var("_e"), Term(depth - 1));
      default: {
        const int pick = Uniform(0, 26);  // ln and the 26 kinds from sin on
        return Fn(pick == 0 ? tkLn : tkSin + static_cast<uint32_t>(pick - 1), Term(depth - 1));
      }
    }
  }

 private:
  // operands added on either side, so that chains come nested both ways
  PTermTyp Chain(uint32_t kind, int depth) {
    PTermTyp t = Term(depth - 1);
    // One to three more operands, each put on a random side, so chains come nested both ways and
    // mixed.
    for (int n = Uniform(1, 3); n > 0; --n) {
      PTermTyp o = Term(depth - 1);
      t = Uniform(0, 1) ? tAnalyse::NewNode(kind, t, o) : tAnalyse::NewNode(kind, o, t);
    }
    return t;
  }
  PTermTyp Number() {
    static const int nums[][2] = {{0, 1},  {1, 1},  {2, 1}, {3, 1},  {4, 1}, {8, 1}, {12, 1}, {-1, 1},
                                  {-2, 1}, {1, 2}, {-1, 2}, {3, 4}, {-3, 4}, {5, 3}, {1, 8},  {4, 9}};
    const auto& n = nums[Uniform(0, std::size(nums) - 1)];
    return Num(n[0], static_cast<uint32_t>(n[1]));
  }
  PTermTyp Exponent(int depth) {
    static const int nums[][2] = {{2, 1}, {3, 1}, {-1, 1}, {-2, 1}, {1, 2}, {-1, 2},
                                  {1, 3}, {2, 3}, {3, 2},  {0, 1},  {1, 1}};
    // One exponent in six is a whole term, giving symbolic exponents.
    if (Uniform(0, 5) == 0) return Term(depth - 2);
    const auto& n = nums[Uniform(0, std::size(nums) - 1)];
    return Num(n[0], static_cast<uint32_t>(n[1]));
  }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  std::mt19937 Rng;
};

bool IsInteger(const TermTyp* t) { return t->Kind == tkNumber && t->Value.Denominator == GNZTyp{1}; }
bool IsSmall(const TermTyp* t, int v) {
  // Compares magnitude and sign, so 0 counts only when stored non-negative.
  return IsInteger(t) && t->Value.Numerator == GNZTyp{static_cast<uint32_t>(std::abs(v))} &&
         (v < 0) == t->Value.Negative;
}
bool HasLeadingNumber(const TermTyp* t) { return t->Kind == tkProduct && t->Left->Kind == tkNumber; }

// What keeps t from the canonical form, "" when nothing: flat sorted chains
// with one leading number that is neither 0 nor (in products) 1, like
// operands merged, no power of a power, of 1, or to the 0 or 1, no integer
// power of a number or a product. The argument of arcosh is not simplified.
std::string CanonicalFault(tAnalyse& k, const TermTyp* t) {
  if (t->Kind == tkSum || t->Kind == tkProduct) {
    std::vector<const TermTyp*> ops;
    const TermTyp* n = t;
    // Operands are gathered down the right spine, the last one included.
    for (; n->Kind == t->Kind; n = n->Right) ops.push_back(n->Left);
    ops.push_back(n);
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i]->Kind == t->Kind) return "chain not flat";
      if (ops[i]->Kind == tkNumber && i > 0) return "number not first";
      std::string inner = CanonicalFault(k, ops[i]);
      if (!inner.empty()) return inner;
    }
    // Only neighbours are compared with TermPrecedes; a later operand that precedes an earlier one
    // means the chain is unsorted.
    for (size_t i = 0; i + 1 < ops.size(); ++i)
      if (k.TermPrecedes(ops[i + 1], ops[i])) return "not sorted";
    if (IsSmall(ops[0], 0) || (t->Kind == tkProduct && IsSmall(ops[0], 1))) return "leading 0 or 1";
    // Like terms share what follows a leading coefficient, so 3*x and 5*x both key to x; like
    // factors share a base, so x and x^2 both key to x. The leading number is skipped and every
    // pair is compared.
    auto key = [&](const TermTyp* o) {
      if (t->Kind == tkSum) return HasLeadingNumber(o) ? o->Right : o;
      return o->Kind == tkPower ? o->Left : o;
    };
    for (size_t i = ops[0]->Kind == tkNumber ? 1 : 0; i < ops.size(); ++i)
      for (size_t j = i + 1; j < ops.size(); ++j)
        if (k.TermsEqual(key(ops[i]), key(ops[j]))) return "like operands not merged";
    return "";
  }
  if (t->Kind == tkPower) {
    if (t->Left->Kind == tkPower || IsSmall(t->Left, 1)) return "base a power or 1";
    if (IsSmall(t->Right, 1) || IsSmall(t->Right, 0)) return "exponent 0 or 1";
    // The simplifier evaluates or distributes such powers, as 2^10 and (2*x)^2 show; a zero base
    // is spared since 0^(-1) stays.
    if (IsInteger(t->Right) && ((t->Left->Kind == tkNumber && !IsSmall(t->Left, 0)) || t->Left->Kind == tkProduct))
      return "integer power of a number or product";
    std::string inner = CanonicalFault(k, t->Left);
    return inner.empty() ? CanonicalFault(k, t->Right) : inner;
  }
  // arcosh's argument is not checked, as arcosh(x+x) stays unsimplified.
  if (IsFunctionKind(t->Kind) && t->Kind != tkArcosh) return CanonicalFault(k, t->Left);
  return "";
}

TEST(SimplifyProperty, ResultsAreCanonicalAndFixedPoints) {
  tWideTermGenerator gen(20261213);
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    tAnalyse k;
    PTermTyp t = gen.Term(4);
    const std::string input = Shape(k, t);
    k.Simplify(t);
    // Terms that set an error are only freed; at least 3500 of 4000 must succeed, so the checks
    // cannot be skipped wholesale.
    if (k.GetError() == 0) {
      const std::string once = Shape(k, t);
      EXPECT_EQ(CanonicalFault(k, t), "") << "input " << input << " simplified " << once;
      k.Simplify(t);
      EXPECT_EQ(Shape(k, t), once) << "input " << input;
      EXPECT_EQ(k.GetError(), 0) << "input " << input;
      ++checked;
    }
    tAnalyse::FreeTerm(t);
  }
  EXPECT_GT(checked, 3500);
}

// The same fixed-point check over the narrower generator used for values.
TEST(SimplifyProperty, SimplifyingTwiceGivesTheSameTree) {
  tTermGenerator gen(20261213);
  int checked = 0;
  for (int i = 0; i < 3000; ++i) {
    tAnalyse k;
    PTermTyp t = gen.Term(4);
    const std::string input = Shape(k, t);
    k.Simplify(t);
    if (k.GetError() != 0) {
      tAnalyse::FreeTerm(t);
      continue;
    }
    const std::string once = Shape(k, t);
    k.Simplify(t);
    EXPECT_EQ(Shape(k, t), once) << "input " << input;
    tAnalyse::FreeTerm(t);
    ++checked;
  }
  EXPECT_GT(checked, 2500);
}

TEST(SimplifyProperty, ValueIsKeptWhereDefined) {
  tTermGenerator gen(424242);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> point(0.05, 3.0);
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    tAnalyse k;
    PTermTyp t = gen.Term(4);
    // A copy is kept because Simplify rewrites t; both trees are freed at the end.
    PTermTyp original = tAnalyse::CopyTerm(t);
    const std::string input = Shape(k, original);
    k.Simplify(t);
    if (k.GetError() == 0) {
      for (int p = 0; p < 3; ++p) {
        // positive x only: rewritings like (u^2)^(1/2) -> u and
        // ln(u^v) -> v*ln(u) are made without conditions
        const double x = point(rng);
        // Cleared before each evaluation so that a code from the previous one is not read as this
        // one's.
        k.ClearError();
        const double before = k.EvalNode(original, x);
        const bool definedBefore = k.GetError() == 0 && std::isfinite(before);
        k.ClearError();
        const double after = k.EvalNode(t, x);
        const bool definedAfter = k.GetError() == 0 && std::isfinite(after);
        // Points where either side is undefined or infinite, or where the value exceeds 1e8 in
        // size, are not compared; the tolerance is 1e-7 relative, absolute below 1.
        if (!definedBefore || !definedAfter || std::fabs(before) > 1e8) continue;
        EXPECT_NEAR(after, before, 1e-7 * std::max(1.0, std::fabs(before)))
            << "input " << input << " simplified " << Shape(k, t) << " at x=" << x;
        ++compared;
      }
    }
    tAnalyse::FreeTerm(t);
    tAnalyse::FreeTerm(original);
  }
  // 3000 terms at 3 points each; more than 3000 comparisons means at least a third of the points
  // were defined on both sides.
  EXPECT_GT(compared, 3000);
}

}  // namespace
