#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

const std::string More = "_weitere_Lösungen_möglich";

// The console answer of loese(equation;variable), or "ERROR n".
std::string Loese(const std::string& equation, const std::string& variable = "x") {
  tAnalyse k;
  std::string got = k.SolveCommand(equation, variable);
  if (k.GetError()) return "ERROR " + std::to_string(k.GetError()) + (got.empty() ? "" : " answered " + got);
  return got;
}

struct tSolveCase {
  const char* name;
  const char* equation;
  std::string answer;
};

void RunSolveTable(const std::vector<tSolveCase>& cases) {
  for (const tSolveCase& c : cases) EXPECT_EQ(Loese(c.equation), c.answer) << c.name << ": loese(" << c.equation << ";x)";
}

TEST(SolveCommand, ExamplesOfTheSolver) {
  RunSolveTable({
      {"linear", "2*x+4=0", "L={-2}"},
      {"plus root first", "x^2=4", "L={2;-2}"},
      {"no real root", "x^2=-1", "L={}"},
      {"double root once", "x^2+2*x+1=0", "L={-1}"},
      {"factored root 0 first", "x^3=x", "L={0;1;-1}"},
      {"degree 4", "x^4=1", "L={" + More + "}"},
      {"identity", "x=x", "L={_alle}"},
      {"contradiction", "1=2", "L={}"},
      {"not polynomial", "sin(x)=0", "L={" + More + "}"},
      {"denominator cleared", "1/x=2", "L={1/2}"},
      {"radical squared", "sqrt(x)=3", "L={9}"},
      {"squared radical fails the check", "sqrt(x)=-3", "L={}"},
  });
}

TEST(SolveCommand, LinearAndQuadratic) {
  RunSolveTable({
      {"rational root", "3*x-1=0", "L={1/3}"},
      {"variable on both sides", "5*x+2=3*x-4", "L={-3}"},
      {"decimal coefficients", "0,5*x=1,25", "L={5/2}"},
      {"root 0", "7*x=0", "L={0}"},
      {"two rational roots", "2*x^2-3*x+1=0", "L={1;1/2}"},
      {"irrational roots", "x^2-2*x-1=0", "L={1+sqrt(2);1-sqrt(2)}"},
      {"pure square root", "x^2=2", "L={sqrt(2);-sqrt(2)}"},
      {"no real roots", "x^2+x+1=0", "L={}"},
      {"double root", "x^2-6*x+9=0", "L={3}"},
      {"products multiplied out", "(x-1)*(x+3)=0", "L={1;-3}"},
      {"square of a sum", "(x+1)^2=4", "L={1;-3}"},
      {"root 0 and a linear rest", "x^2=3*x", "L={0;3}"},
      {"root 0 of a power only", "x^5=0", "L={0}"},
      {"cubic", "x^3+x+1=0", "L={" + More + "}"},
      {"cubic after the factored root", "x^4=x", "L={0;" + More + "}"},
  });
}

TEST(SolveCommand, IdentitiesContradictionsAndOtherNames) {
  RunSolveTable({
      {"identity after expanding", "2*(x+1)=2*x+2", "L={_alle}"},
      {"zero equals zero", "0=0", "L={_alle}"},
      {"contradiction in x", "x=x+1", "L={}"},
      {"variable absent", "y=2", "L={}"},
      {"parameters, unchecked", "a*x+b=0", "L={-a^(-1)*b}"},
      {"root of a parameter", "x^2=a", "L={sqrt(a);-sqrt(a)}"},
      {"exponential", "2^x=8", "L={" + More + "}"},
      {"logarithm", "ln(x)=1", "L={" + More + "}"},
      {"x in the exponent", "x^x=1", "L={" + More + "}"},
      {"function factor", "x*sin(x)=0", "L={" + More + "}"},
  });
}

TEST(SolveCommand, Denominators) {
  RunSolveTable({
      {"sum in the denominator", "1/(x+1)=1/2", "L={1}"},
      {"quotient of sums", "(x+2)/(x-1)=4", "L={2}"},
      {"pole is no solution", "x/(x-1)=1/(x-1)", "L={}"},
      {"two powers of x", "1/x+1/x^2=0", "L={-1}"},
      {"two different denominators", "1/(x+1)+1/(x-1)=0", "L={0}"},
      {"quadratic after clearing", "x+1/x=5/2", "L={2;1/2}"},
  });
}

TEST(SolveCommand, Radicals) {
  RunSolveTable({
      {"one radical, false root dropped", "sqrt(x+1)=x-1", "L={3}"},
      {"radical equals x", "sqrt(x)=x", "L={0;1}"},
      {"two square roots", "sqrt(x)+sqrt(x+5)=5", "L={4}"},
      {"square root against cube root", "sqrt(x)=x^(1/3)", "L={0;1}"},
      {"cube root", "x^(1/3)=2", "L={8}"},
      {"substitution t=x^(1/3)", "x^(2/3)+x^(1/3)-2=0", "L={1}"},
      {"substitution in another base", "(x+1)^(1/3)+(x+1)^(2/3)=2", "L={0}"},
      {"substitution ends in a cubic", "x^(1/4)+x^(3/4)=2", "L={" + More + "}"},
      {"three square roots of x", "x^(3/2)+x^(5/2)+x^(7/2)=0", "L={0;" + More + "}"},
      {"nested radicals", "sqrt(sqrt(sqrt(x)+1)+1)=2", "L={64}"},
      {"radicals of different roots and bases", "sqrt(x)+x^(1/3)+(x+1)^(1/5)=1", "L={" + More + "}"},
      // cubing gives ten summands free of x, merged into one coefficient
      {"cube root of a sum of names", "x^(1/3)=a-2*b+c",
       "L={a^3-8*b^3+c^3+12*a*b^2+3*a*c^2-12*a*b*c-6*a^2*b+3*a^2*c-6*b*c^2+12*b^2*c}"},
  });
}

// Faults of the plain algorithm, mended: each row failed before.
TEST(SolveCommand, MendedFaults) {
  RunSolveTable({
      // a lone radical leaves no other summand: the rest W is 0
      {"lone radical", "sqrt(x)=0", "L={0}"},
      {"lone radical with a coefficient", "3*x^(1/3)=0", "L={0}"},
      // markers found for t = x^(1/q) stand as they are, not raised to q
      {"marker after substitution", "x^(4/3)+x^(1/3)=0", "L={0;" + More + "}"},
      // roots of a base other than x are values of that base only
      {"polynomial in sin(x)", "sin(x)^2=1/4", "L={" + More + "}"},
      {"root 0 of sin(x)", "sin(x)^2=0", "L={0;" + More + "}"},
      {"two different bases", "x^2+sin(x)^2=1", "L={" + More + "}"},
      // the same root from t and -t counts once
      {"even substitution", "x^(5/4)=x^(3/4)", "L={0;1}"},
      // the check substitutes into the equation as given: expanded, sqrt(-x)
      // would be (-1)^(1/2)*x^(1/2), false for negative x
      {"radical of a negative multiple", "sqrt(-x)=1", "L={-1}"},
      {"radical of a negative multiple, two roots", "sqrt(-6*x)=-2*x", "L={0;-3/2}"},
      // Simplify cancels equal radicals at any x; the root must be defined
      {"cancelled radical undefined at the root", "x^2+sqrt(x-1)=sqrt(x-1)", "L={}"},
      {"zero times an undefined radical", "0*sqrt(x+1)=x+3", "L={}"},
      // no x term and an irrational rest: the roots keep their radicand as
      // one positive sum instead of splitting off (-1)^(1/2)
      {"square equals 1+sqrt(2)", "x^2=1+sqrt(2)", "L={sqrt(1+sqrt(2));-sqrt(1+sqrt(2))}"},
      {"square equals sqrt(2)-1", "x^2=sqrt(2)-1", "L={sqrt(-1+sqrt(2));-sqrt(-1+sqrt(2))}"},
      {"square equals 3+2*sqrt(2)", "x^2=3+2*sqrt(2)", "L={sqrt(3+2*sqrt(2));-sqrt(3+2*sqrt(2))}"},
      {"scaled square against sqrt(2)", "9*x^2-5=sqrt(2)", "L={sqrt(5/9+1/9*sqrt(2));-sqrt(5/9+1/9*sqrt(2))}"},
      {"square equals 2+_pi", "x^2=2+_pi", "L={sqrt(2+_pi);-sqrt(2+_pi)}"},
      {"square equals a negated name", "x^2=-a", "L={sqrt(-a);-sqrt(-a)}"},
  });
}

TEST(SolveCommand, ArgumentErrors) {
  struct {
    const char* equation;
    const char* variable;
    int32_t code;
  } cases[] = {
      {"x", "x", ecNotAnEquation},         {"=x", "x", ecNotAnEquation},
      {"x=", "x", ecNotAnEquation},        {"  =x", "x", ecNotAnEquation},
      {"x=  ", "x", ecNotAnEquation},      {"", "x", ecNotAnEquation},
      {"x=1", "", ecBadCharacter},         {"x=1", "  ", ecBadCharacter},
      {"x=2+", "x", ecOperator},           {"x=(1", "x", ecBrackets},
      {"x=foo(x)", "x", ecUnknownFunction}, {"x=1=2", "x", ecBadCharacter},
      {"x=1,2,3", "x", ecConversion},      {"x=1", "x$", ecBadCharacter},
  };
  for (const auto& c : cases) {
    tAnalyse k;
    std::string got = k.SolveCommand(c.equation, c.variable);
    EXPECT_EQ(k.GetError(), c.code) << "loese(" << c.equation << ";" << c.variable << ")";
    EXPECT_EQ(got, "") << "loese(" << c.equation << ";" << c.variable << ")";
  }
}

// An error inside the solver is no error of the arguments: the answer is the
// empty set and the code is cleared.
TEST(SolveCommand, SolverErrorsAnswerTheEmptySet) {
  tAnalyse k;
  EXPECT_EQ(k.SolveCommand("x=1/0", "x"), "L={}");
  EXPECT_EQ(k.GetError(), 0);
}

TEST(SolveCommand, VariableMayBeATerm) {
  EXPECT_EQ(Loese("sin(x)^2=1/4", "sin(x)"), "L={1/2;-1/2}");
  EXPECT_EQ(Loese("y^2-4=0", "y"), "L={2;-2}");
  EXPECT_EQ(Loese("a*y=3", "a"), "L={3*y^(-1)}");
}

// ---------------------------------------------------------------------------
// Bad input: every line gets an answer, nothing grows without bound.
// ---------------------------------------------------------------------------

TEST(SolveCommand, GrowingEliminationStops) {
  RunSolveTable({
      {"root of order 1000", "x^(1/1000)+sqrt(x)=1", "L={" + More + "}"},
      {"huge power", "(x+1)^100000=0", "L={" + More + "}"},
      {"huge exponent", "x^100000000000000000000=1", "L={" + More + "}"},
      {"tiny exponent", "x^(1/100000000000000000000)=2", "L={" + More + "}"},
      {"roots of different orders and bases", "x^(1/3)+(x+1)^(1/2)=2", "L={" + More + "}"},
      {"root of order 7 beside a square root", "sqrt(x)+x^(1/7)=1", "L={" + More + "}"},
  });
}

TEST(SolveCommand, LongAndDeepInput) {
  std::string sum = "x";
  for (int i = 0; i < 2000; ++i) sum += "+x";
  EXPECT_EQ(Loese(sum + "=1"), "L={1/2001}");
  std::string deep = std::string(3000, '(') + "x" + std::string(3000, ')');
  EXPECT_EQ(Loese(deep + "=1"), "ERROR 5");
}

// ---------------------------------------------------------------------------
// The kernel operations
// ---------------------------------------------------------------------------

TEST(Solve, InputsStayAndMarkersAreConstants) {
  tAnalyse k;
  tTermPtr left(k.ParseTerm("x^4"));
  tTermPtr right(k.ParseTerm("1"));
  tTermPtr x(Var("x"));
  PTermTypArray L = k.Solve(left.get(), right.get(), x.get());
  ASSERT_EQ(L.size(), 1u);
  EXPECT_EQ(L[0]->Kind, tkName);
  EXPECT_EQ(L[0]->Name, More);
  EXPECT_TRUE(L[0]->IsConstant);
  EXPECT_EQ(k.TermToText(left.get(), 0), "x^4");
  EXPECT_EQ(k.TermToText(right.get(), 0), "1");
  for (PTermTyp& t : L) tAnalyse::FreeTerm(t);
}

TEST(SolveSummands, UnsetCoefficientCountsAsOne) {
  // x^0 * x^2 leaves the coefficient of the summand unset: it is 1, so the
  // list is x^2 - 4.
  tAnalyse k;
  tTermPtr x(Var("x"));
  PTermTypArray S = {Mul(Pow(Var("x"), Num(0)), Pow(Var("x"), Num(2))), Num(-4)};
  PTermTypArray R = k.SolveSummands(S, x.get());
  std::vector<std::string> texts;
  for (PTermTyp& r : R) {
    k.Simplify(r);
    texts.push_back(k.TermToText(r, 0));
    tAnalyse::FreeTerm(r);
  }
  for (PTermTyp& s : S) tAnalyse::FreeTerm(s);
  EXPECT_EQ(texts, (std::vector<std::string>{"2", "-2"}));
  EXPECT_EQ(k.GetError(), 0);
}

TEST(SolveSummands, IdentityAfterSubstitutionStaysAMarker) {
  // The coefficients (1+a)^2 and -1-2a-a^2 cancel only once multiplied out,
  // in the polynomial in t = x^(1/3): the identity's marker comes back as it
  // is, not as _alle^3.
  tAnalyse k;
  tTermPtr x(Var("x"));
  auto square = [] { return Pow(Add(Num(1), Var("a")), Num(2)); };
  auto negated = [] {
    return Add(Num(-1), Add(Mul(Num(-2), Var("a")), Mul(Num(-1), Pow(Var("a"), Num(2)))));
  };
  auto root = [](int p) { return Pow(Var("x"), Num(p, 3)); };
  PTermTypArray S = {Mul(square(), root(1)), Mul(negated(), root(1)), Mul(square(), root(2)),
                     Mul(negated(), root(2))};
  PTermTypArray R = k.SolveSummands(S, x.get());
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(k.TermToText(R[0], 0), "_alle");
  for (PTermTyp& t : R) tAnalyse::FreeTerm(t);
  for (PTermTyp& s : S) tAnalyse::FreeTerm(s);
}

TEST(ClearDenominators, MultipliesTheOtherSummands) {
  tAnalyse k;
  tTermPtr x(Var("x"));
  // x^(-1) - 2 -> 1 - 2*x
  PTermTypArray S = {Pow(Var("x"), Num(-1)), Num(-2)};
  k.ClearDenominators(S, x.get());
  std::vector<std::string> texts;
  for (PTermTyp& s : S) {
    texts.push_back(k.TermToText(s, 0));
    tAnalyse::FreeTerm(s);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "-2*x"}));
  // a denominator free of x stays
  S = {Mul(Num(3), Pow(Var("y"), Num(-1))), Var("x")};
  k.ClearDenominators(S, x.get());
  EXPECT_EQ(k.TermToText(S[0], 0), "3*y^(-1)");
  for (PTermTyp& s : S) tAnalyse::FreeTerm(s);
}

TEST(SplitSummands, ExpandsUntilNoProductOfSumsIsLeft) {
  tAnalyse k;
  // x*(x+1)^(1/2)*(x+1)^(1/2): the radicals merge into a sum only in Simplify
  PTermTyp F = Mul(Var("x"), Mul(Pow(Add(Var("x"), Num(1)), Num(1, 2)), Pow(Add(Var("x"), Num(1)), Num(1, 2))));
  PTermTypArray S = k.SplitSummands(F);
  std::vector<std::string> texts;
  for (PTermTyp& s : S) {
    texts.push_back(k.TermToText(s, 0));
    tAnalyse::FreeTerm(s);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "x^2"}));
  EXPECT_FALSE(HasProductOfSums(F));
  tAnalyse::FreeTerm(F);
}

TEST(ContainsTerm, FindsSubtreesAndLongChains) {
  tAnalyse k;
  tTermPtr t(k.ParseTerm("2*sin(x+1)^3"));
  tTermPtr inner(k.ParseTerm("x+1"));
  tTermPtr other(k.ParseTerm("x+2"));
  EXPECT_TRUE(k.ContainsTerm(t.get(), inner.get()));
  EXPECT_FALSE(k.ContainsTerm(t.get(), other.get()));
  // a product chain of 100000 factors costs no stack
  PTermTyp chain = Var("y");
  for (int i = 0; i < 100000; ++i) chain = Mul(Var("y"), chain);
  tTermPtr x(Var("x"));
  EXPECT_FALSE(k.ContainsTerm(chain, x.get()));
  EXPECT_FALSE(tAnalyse::IsNameFree(chain));
  tAnalyse::FreeTerm(chain);
}

TEST(IsNameFree, NamesAndConstants) {
  tAnalyse k;
  for (auto [text, free] : std::vector<std::pair<const char*, bool>>{
           {"1+sqrt(2)", true}, {"2*_pi", false}, {"_e", false}, {"sin(1/2)", true}, {"a", false}}) {
    tTermPtr t(k.ParseTerm(k.Normalize(text)));
    EXPECT_EQ(tAnalyse::IsNameFree(t.get()), free) << text;
  }
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

// The numeric solutions of Left = Right, each checked to be a number.
std::vector<double> NumericSolutions(tAnalyse& k, const std::string& left, const std::string& right) {
  tTermPtr l(k.ParseTerm(k.Normalize(left)));
  tTermPtr r(k.ParseTerm(k.Normalize(right)));
  tTermPtr x(Var("x"));
  PTermTypArray L = k.Solve(l.get(), r.get(), x.get());
  std::vector<double> values;
  for (PTermTyp& s : L) {
    values.push_back(Eval(s, {}));
    tAnalyse::FreeTerm(s);
  }
  return values;
}

std::string Signed(int v) {
  return v < 0 ? std::string("(").append(std::to_string(v)).append(")") : std::to_string(v);
}

// a*x^2 + b*x + c = 0 against the discriminant: as many solutions as real
// roots, and each one makes the polynomial vanish.
TEST(SolveProperty, QuadraticsAgainstTheDiscriminant) {
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> coef(-9, 9);
  for (int round = 0; round < 300; ++round) {
    int a = coef(rng), b = coef(rng), c = coef(rng);
    if (a == 0) a = 1;
    std::string eq = Signed(a) + "*x^2+" + Signed(b) + "*x+" + Signed(c);
    tAnalyse k;
    std::vector<double> roots = NumericSolutions(k, eq, "0");
    ASSERT_EQ(k.GetError(), 0) << eq;
    int d = b * b - 4 * a * c;
    size_t expected = d > 0 ? 2 : (d == 0 ? 1 : 0);
    EXPECT_EQ(roots.size(), expected) << eq << "=0";
    for (double r : roots) EXPECT_NEAR(a * r * r + b * r + c, 0.0, 1e-9) << eq << "=0 at " << r;
  }
}

// a*x^2 + b*x + c + d*sqrt(m) = 0, half of them without the x term: as many
// solutions as the discriminant in doubles says, each making it vanish.
TEST(SolveProperty, QuadraticsWithAnIrrationalRestAgainstTheDiscriminant) {
  std::mt19937 rng(1213);
  std::uniform_int_distribution<int> coef(-9, 9), radicand(2, 7);
  int twoRoots = 0;
  for (int round = 0; round < 200; ++round) {
    int a = coef(rng), b = round % 2 ? coef(rng) : 0, c = coef(rng), d = coef(rng), m = radicand(rng);
    if (a == 0) a = 1;
    if (d == 0 || m == 4) continue;
    const std::string eq = Signed(a) + "*x^2+" + Signed(b) + "*x+" + Signed(c) + "+" + Signed(d) + "*sqrt(" +
                           std::to_string(m) + ")";
    const double rest = c + d * std::sqrt(static_cast<double>(m));
    const double disc = b * b - 4 * a * rest;
    if (std::fabs(disc) < 1e-6) continue;
    tAnalyse k;
    std::vector<double> roots = NumericSolutions(k, eq, "0");
    ASSERT_EQ(k.GetError(), 0) << eq;
    EXPECT_EQ(roots.size(), disc > 0 ? 2u : 0u) << eq << "=0";
    for (double r : roots) EXPECT_NEAR(a * r * r + b * r + rest, 0.0, 1e-8) << eq << "=0 at " << r;
    twoRoots += disc > 0;
  }
  EXPECT_GT(twoRoots, 40);
}

// sqrt(p*x+q) = r*x+s: every solution satisfies the equation itself, and
// the count matches the roots of the squared equation with r*x+s >= 0.
TEST(SolveProperty, RadicalEquationsAgainstTheSquaredOnes) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coef(-6, 6);
  for (int round = 0; round < 200; ++round) {
    int p = coef(rng), q = coef(rng), r = coef(rng), s = coef(rng);
    if (p == 0 || r == 0) continue;
    std::string left = "sqrt(" + Signed(p) + "*x+" + Signed(q) + ")";
    std::string right = Signed(r) + "*x+" + Signed(s);
    tAnalyse k;
    std::vector<double> roots = NumericSolutions(k, left, right);
    ASSERT_EQ(k.GetError(), 0) << left << "=" << right;
    for (double x : roots) {
      ASSERT_GE(p * x + q, -1e-9);
      EXPECT_NEAR(std::sqrt(std::max(0.0, p * x + q)), r * x + s, 1e-9) << left << "=" << right << " at " << x;
    }
    // (r*x+s)^2 = p*x+q: r^2 x^2 + (2rs - p) x + s^2 - q = 0
    double A = r * r, B = 2.0 * r * s - p, C = s * s - q, D = B * B - 4 * A * C;
    std::vector<double> expected;
    if (D >= 0) {
      for (double root : {(-B + std::sqrt(D)) / (2 * A), (-B - std::sqrt(D)) / (2 * A)}) {
        bool same = !expected.empty() && std::fabs(expected[0] - root) < 1e-12;
        if (!same && r * root + s >= -1e-12) expected.push_back(root);
      }
    }
    EXPECT_EQ(roots.size(), expected.size()) << left << "=" << right;
  }
}

// Rational roots built in: (u*x - v)*(w*x - z) = 0 answers exactly u/v-type
// fractions, each substituted back exactly.
TEST(SolveProperty, RationalRootsAreExact) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> num(-12, 12), den(1, 7);
  for (int round = 0; round < 150; ++round) {
    int u = den(rng), v = num(rng), w = den(rng), z = num(rng);
    std::string eq = std::string("(").append(std::to_string(u)).append("*x-").append(Signed(v));
    eq.append(")*(").append(std::to_string(w)).append("*x-").append(Signed(z)).append(")");
    tAnalyse k;
    std::vector<double> roots = NumericSolutions(k, eq, "0");
    ASSERT_EQ(k.GetError(), 0) << eq;
    double r1 = static_cast<double>(v) / u, r2 = static_cast<double>(z) / w;
    size_t expected = std::fabs(r1 - r2) < 1e-12 ? 1 : 2;
    ASSERT_EQ(roots.size(), expected) << eq;
    for (double r : roots) EXPECT_TRUE(std::fabs(r - r1) < 1e-12 || std::fabs(r - r2) < 1e-12) << eq << " gave " << r;
  }
}

// Equations of mixed shapes (powers, denominators, square roots on both
// sides): every numeric solution makes both sides equal when evaluated
// here in doubles, independently of the kernel.
TEST(SolveProperty, EveryNumericSolutionSatisfiesTheEquation) {
  std::mt19937 rng(424242);
  std::uniform_int_distribution<int> coef(-5, 5), shape(0, 5), count(1, 3);
  auto summand = [&]() -> std::string {
    int k = coef(rng), m = coef(rng);
    switch (shape(rng)) {
      case 0: return Signed(k);
      case 1: return Signed(k) + "*x";
      case 2: return Signed(k) + "*x^2";
      case 3: return Signed(k) + "/(x+" + Signed(m) + ")";
      case 4: return Signed(k) + "*sqrt(x+" + Signed(m) + ")";
      default: return Signed(k) + "*x^3";
    }
  };
  auto side = [&] {
    std::string s = summand();
    for (int i = count(rng); i > 1; --i) s.append("+").append(summand());
    return s;
  };
  int solved = 0;
  for (int round = 0; round < 300; ++round) {
    std::string left = side(), right = side();
    tAnalyse k;
    tTermPtr l(k.ParseTerm(k.Normalize(left)));
    tTermPtr r(k.ParseTerm(k.Normalize(right)));
    tTermPtr x(Var("x"));
    ASSERT_EQ(k.GetError(), 0) << left << "=" << right;
    PTermTypArray L = k.Solve(l.get(), r.get(), x.get());
    for (PTermTyp& s : L) {
      if (tAnalyse::IsNameFree(s)) {
        double v = Eval(s, {});
        double a = Eval(l.get(), {{"x", v}}), b = Eval(r.get(), {{"x", v}});
        EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= 1e-8 * (1 + std::fabs(a) + std::fabs(b)))
            << left << "=" << right << " at x=" << k.TermToText(s, 0) << ": " << a << " vs " << b;
        ++solved;
      }
      tAnalyse::FreeTerm(s);
    }
  }
  EXPECT_GT(solved, 100);  // the shapes do have numeric solutions
}

// Odd texts: every one gets an answer or an error code, nothing leaks.
TEST(SolveCommand, RandomTextsNeverCrash) {
  const std::string alphabet = "xx+-*/^()==123,.sqrt(ln(ay_ ";
  std::mt19937 rng(5);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 24);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (size_t i = length(rng); i > 0; --i) text += alphabet[pick(rng)];
    tAnalyse k;
    std::string got = k.SolveCommand(text, "x");
    if (k.GetError() == 0)
      EXPECT_TRUE(got.rfind("L={", 0) == 0 && got.back() == '}') << text << " answered " << got;
    else
      EXPECT_EQ(got, "") << text;
  }
}

}  // namespace
