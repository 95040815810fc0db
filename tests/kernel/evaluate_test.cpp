/*
 * Tests three ways the kernel evaluates a term tree: the recursive walk EvalNode, EvaluateAt, and
 * EvaluateBlock over whole arrays. EvaluateAt and EvaluateBlock run a compiled program built from
 * the tree set by SetPlotTerm or PrepareTerm. Case tables first pin down EvalNode: values and
 * error codes per function kind and power rule, a failing node counting 1.0, and the last
 * failure's code staying set. Random trees then check EvaluateAt against EvalNode bit for bit, and
 * EvaluateBlock against EvaluateAt point by point. Without a term set first, EvaluateAt and
 * EvaluateBlock report ecBadParameter.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"

namespace {

// Shorthands for the case tables, where NaN and infinity check that special doubles either pass
// through or are rejected with a code.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Pi = std::numbers::pi;

// Any variable name evaluates to the x passed to EvalNode (see NamesAndLeaves), so this leaf is
// the free variable of every test tree.
PTermTyp X() { return tAnalyse::NewName("x"); }

// Only Approx is set, and the exact part stays default-constructed; evaluation reads Approx, so
// Num(2.5) evaluates to 2.5.
PTermTyp Num(double v) {
  PTermTyp t = tAnalyse::NewNumber(GRaZTyp{});
  t->Approx = v;
  return t;
}

// Same value, NaN equal to NaN, and -0.0 distinct from 0.0.
bool SameDouble(double a, double b) {
  // Comparing all 64 bits separates -0.0 from 0.0 by the sign bit, which == would not, and the
  // isnan branch makes any two NaNs equal whatever their payload.
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// One function node of the given kind applied to x, evaluated at a, with the expected value and
// error code.
struct tFunctionCase {
  uint32_t kind;
  double a;
  double value;  // ignored when error != 0 (the node counts 1.0)
  // Expected GetError() after evaluation; 0 means the point is defined.
  int32_t error;
};

// Every function kind at and around the edges of its domain.
const tFunctionCase FunctionCases[] = {
    {tkLn, 1, 0, 0},
    {tkLn, 0, 0, ecNotDefined},
    {tkLn, -1, 0, ecNotDefined},
    {tkLn, 1e-300, std::log(1e-300), 0},
    {tkLn, Nan, Nan, 0},
    {tkSin, Pi / 2, 1, 0},
    {tkCos, 0, 1, 0},
    {tkTan, 0, 0, 0},
    {tkTan, Pi / 2, std::tan(Pi / 2), 0},  // huge, no code
    {tkCot, 0, 0, ecNotDefined},
    {tkCot, Pi / 4, 1 / std::tan(Pi / 4), 0},
    {tkCot, -0.0, 0, ecNotDefined},
    {tkSec, 0, 1, 0},
    {tkSec, Pi / 2, 1 / std::cos(Pi / 2), 0},
    {tkCsc, 0, 0, ecNotDefined},
    {tkCsc, Pi / 2, 1, 0},
    {tkAbs, -2.5, 2.5, 0},
    {tkSign, 3, 1, 0},
    {tkSign, -3, -1, 0},
    {tkSign, 0, 0, 0},
    {tkSign, Nan, 0, 0},
    {tkSinh, 1000, Inf, 0},  // overflow, no code
    {tkCosh, 0, 1, 0},
    {tkTanh, 0, 0, 0},
    {tkCoth, 0, 0, ecNotDefined},
    {tkCoth, 1, 1 / std::tanh(1.0), 0},
    {tkSech, 0, 1, 0},
    {tkSech, 1000, 0, 0},
    {tkCsch, 0, 0, ecNotDefined},
    {tkCsch, 1, 1 / std::sinh(1.0), 0},
    {tkArcsin, 1, Pi / 2, 0},
    {tkArcsin, -1, -Pi / 2, 0},
    {tkArcsin, 1.0000001, 0, ecNotDefined},
    {tkArcsin, -1.0000001, 0, ecNotDefined},
    {tkArccos, 1, 0, 0},
    {tkArccos, -1, Pi, 0},
    {tkArccos, 1.0000001, 0, ecNotDefined},
    {tkArctan, 1, Pi / 4, 0},
    {tkArccot, 0, Pi / 2, 0},
    {tkArccot, 1, Pi / 2 - Pi / 4, 0},
    {tkArcsec, 1, 0, 0},
    {tkArcsec, -1, Pi, 0},
    {tkArcsec, 0, 0, ecNotDefined},
    {tkArcsec, 0.999, 0, ecNotDefined},
    {tkArcsec, -0.999, 0, ecNotDefined},
    {tkArcsec, 2, std::acos(0.5), 0},
    {tkArccsc, 1, Pi / 2, 0},
    {tkArccsc, -1, -Pi / 2, 0},
    {tkArccsc, 0.5, 0, ecNotDefined},
    {tkArsinh, 0, 0, 0},
    {tkArsinh, -1e10, std::asinh(-1e10), 0},  // no cancellation to -inf
    {tkArcosh, 1, 0, 0},
    {tkArcosh, 0.999, 0, ecNotDefined},
    {tkArcosh, 1e300, std::acosh(1e300), 0},  // finite, no overflow
    {tkArtanh, 0.5, std::atanh(0.5), 0},
    {tkArtanh, 1, 0, ecNotDefined},
    {tkArtanh, -1, 0, ecNotDefined},
    {tkArcoth, 2, 0.5 * std::log(3.0), 0},
    {tkArcoth, 1, 0, ecNotDefined},
    {tkArcoth, -1, 0, ecNotDefined},
    {tkArcoth, 0, 0, ecNotDefined},
    {tkArcoth, -2, -0.5 * std::log(3.0), 0},
    {tkArsech, 1, 0, 0},
    {tkArsech, 0.5, std::log((1 + std::sqrt(0.75)) / 0.5), 0},
    {tkArsech, 0, 0, ecNotDefined},
    {tkArsech, -0.5, 0, ecNotDefined},
    {tkArsech, 1.0001, 0, ecNotDefined},
    {tkArcsch, 0, 0, ecNotDefined},
    {tkArcsch, 1, std::log(1 + std::sqrt(2.0)), 0},
    {tkArcsch, -1, -std::log(1 + std::sqrt(2.0)), 0},
};

TEST(EvalNode, FunctionValuesAndDomainErrors) {
  for (const auto& c : FunctionCases) {
    // A fresh kernel per case, so the error code checked comes from this one node and not from an
    // earlier case.
    tAnalyse k;
    tTermPtr t(tAnalyse::NewNode(c.kind, X()));
    // The second argument is the value given to every variable leaf, here the single x under the
    // node.
    const double v = k.EvalNode(t.get(), c.a);
    EXPECT_EQ(k.GetError(), c.error) << "kind " << c.kind << " at " << c.a;
    if (c.error != 0) {
      EXPECT_EQ(v, 1.0) << "a failing node counts 1.0; kind " << c.kind << " at " << c.a;
    } else if (std::isnan(c.value) || std::isinf(c.value)) {
      // Infinite and NaN results cannot be checked with a tolerance, so they must match exactly:
      // tkSinh at 1000 must give +Inf and tkLn at NaN must give NaN, both with no code.
      EXPECT_TRUE(SameDouble(v, c.value)) << "kind " << c.kind << " at " << c.a << ": got " << v;
    } else {
      // The tolerance is relative for large values and absolute below 1, e.g. 4e-16 for tkTan at
      // 0. That is just under two units in the last place at 1.0.
      EXPECT_NEAR(v, c.value, 4e-16 * std::max(1.0, std::fabs(c.value)))
          << "kind " << c.kind << " at " << c.a;
    }
  }
}

// Base and exponent both become number nodes, so the power is evaluated without x; value and error
// are as in tFunctionCase.
struct tPowerCase {
  double b, e, value;
  int32_t error;
};

// Zero to a negative exponent must report division by zero, and a negative base with a
// non-integral or NaN exponent must report a negative root. Powers such as 0^0 and NaN^0 give 1
// with no code. Past the integral limit the log form gives (-1)^2147483648 = exp(2147483648 *
// ln(-1)) = NaN, since ln(-1) is NaN.
const tPowerCase PowerCases[] = {
    {0, -1, 0, ecDivisionByZero},
    {0, -0.5, 0, ecDivisionByZero},
    {0, -Inf, 0, ecDivisionByZero},
    {-1, 0.5, 0, ecNegativeRoot},
    {-8, 1.0 / 3, 0, ecNegativeRoot},
    {-1, Nan, 0, ecNegativeRoot},
    {-3, 2, 9, 0},
    {-2, 3, -8, 0},
    {-2, -3, -0.125, 0},
    {2, -2, 0.25, 0},
    {0, 0, 1, 0},
    {Nan, 0, 1, 0},
    {0, 2, 0, 0},
    {0, 0.5, 0, 0},
    {0, Inf, 0, 0},
    {0, Nan, Nan, 0},
    {2, 0.5, std::sqrt(2.0), 0},
    {-1, 2147483647, -1, 0},     // repeated squaring keeps the sign
    {-1, -2147483647, -1, 0},
    {-1, 2147483648.0, Nan, 0},  // beyond: exp(e * ln b)
    {2, 2147483647, Inf, 0},
    {0.5, 2147483648.0, 0, 0},
    {1, Inf, Nan, 0},
    {-2, Inf, Nan, 0},
    {1e200, 2, Inf, 0},
    {1e200, -2, 0, 0},
};

TEST(EvalNode, PowerRules) {
  for (const auto& c : PowerCases) {
    tAnalyse k;
    // The x passed is unused here, since both operands are constants.
    tTermPtr t(tAnalyse::NewNode(tkPower, Num(c.b), Num(c.e)));
    const double v = k.EvalNode(t.get(), 0);
    EXPECT_EQ(k.GetError(), c.error) << c.b << "^" << c.e;
    // A failing power counts 1.0, like any failing node.
    const double expected = c.error ? 1.0 : c.value;
    // When the expected value is 0 the tolerance is 0 too, so only ±0.0 pass; 1e200^-2 must
    // underflow to exactly 0.
    EXPECT_TRUE(SameDouble(v, expected) || std::fabs(v - expected) <= 4e-16 * std::fabs(expected))
        << c.b << "^" << c.e << ": expected " << expected << ", got " << v;
  }
}

// The reference result is built with the same multiplications in the same order as binary
// exponentiation, so the kernel must match it to the last bit.
TEST(EvalNode, IntegralPowersMultiplyLikeRepeatedSquaring) {
  tAnalyse k;
  const double b = 1.0000001;
  double expected = 1, sq = b;
  // Trace for 13: bit 1 gives expected = b and sq = b^2; bit 0 gives sq = b^4; bit 1 gives
  // expected = b^5 and sq = b^8; the last bit gives expected = b^13.
  for (int e = 13; e != 0; e >>= 1) {  // 13 = 1101b
    if (e & 1) expected *= sq;
    sq *= sq;
  }
  tTermPtr t(tAnalyse::NewNode(tkPower, X(), Num(13)));
  EXPECT_TRUE(SameDouble(k.EvalNode(t.get(), b), expected));
}

// Leaves that are not numbers or variables, and nodes of raw kinds 3 and 102, count 1.0 without
// setting a code; only _pi and _e give their constants.
TEST(EvalNode, NamesAndLeaves) {
  struct Case {
    PTermTyp node;
    double value;
  } cases[] = {
      {tAnalyse::NewName("x"), 7},
      {tAnalyse::NewName("phi"), 7},  // any variable is x
      {tAnalyse::NewName("_pi"), Pi},
      {tAnalyse::NewName("_e"), 2.718281828459045},
      {tAnalyse::NewNode(tkEmpty), 1},
      {tAnalyse::NewNode(3), 1},
      {tAnalyse::NewNode(102), 1},
      {Num(2.5), 2.5},
  };
  PTermTyp unknownConstant = tAnalyse::NewName("_q");
  unknownConstant->IsConstant = true;
  // The holder releases this tree at the end of the test, since it is evaluated outside the loop
  // below.
  tTermPtr holder(unknownConstant);
  tAnalyse k;
  EXPECT_EQ(k.EvalNode(unknownConstant, 7), 1.0);
  // A null node counts 1.0 as well, also without a code.
  EXPECT_EQ(k.EvalNode(nullptr, 7), 1.0);
  for (auto& c : cases) {
    tTermPtr t(c.node);
    EXPECT_EQ(k.EvalNode(t.get(), 7), c.value) << "kind " << c.node->Kind << " " << c.node->Name;
  }
  // The code is still 0, so none of these leaves, not even the unknown ones, reported a failure.
  EXPECT_EQ(k.GetError(), 0);
}

TEST(EvalNode, LastFailingNodeWinsAndEvaluationGoesOn) {
  tAnalyse k;
  // ln(x) + x^0,5 at -1: ln fails first (2), the root fails last (13).
  tTermPtr lnFirst(tAnalyse::NewNode(tkSum, tAnalyse::NewNode(tkLn, X()),
                                     tAnalyse::NewNode(tkPower, X(), Num(0.5))));
  // Both summands fail and each counts 1.0, so the sum is 1.0 + 1.0 = 2.0; the code left is that
  // of the summand evaluated last.
  EXPECT_EQ(k.EvalNode(lnFirst.get(), -1), 2.0);
  EXPECT_EQ(k.GetError(), ecNegativeRoot);
  // EvalNode does not reset the code itself, so each case must clear it before the next check.
  k.ClearError();
  tTermPtr rootFirst(tAnalyse::NewNode(tkSum, tAnalyse::NewNode(tkPower, X(), Num(0.5)),
                                       tAnalyse::NewNode(tkLn, X())));
  EXPECT_EQ(k.EvalNode(rootFirst.get(), -1), 2.0);
  EXPECT_EQ(k.GetError(), ecNotDefined);
  k.ClearError();
  // A failing argument counts 1.0 for its function: sin(ln(0)) = sin(1).
  tTermPtr nested(tAnalyse::NewNode(tkSin, tAnalyse::NewNode(tkLn, X())));
  // Exact equality holds because the failing ln hands sin exactly 1.0.
  EXPECT_EQ(k.EvalNode(nested.get(), 0), std::sin(1.0));
  EXPECT_EQ(k.GetError(), ecNotDefined);
}

// Puts `length` nodes of one kind above a single x leaf; Chain(tkAbs, 2) is abs(abs(x)).
PTermTyp Chain(uint32_t kind, int length) {
  PTermTyp t = X();
  for (int i = 0; i < length; ++i) t = tAnalyse::NewNode(kind, t);
  return t;
}

TEST(EvalNode, DepthIsBoundedByMaxTermDepth) {
  tAnalyse k;
  // Exactly MaxTermDepth nested nodes still evaluate; one more level fails with ecBrackets and
  // counts 1.0.
  tTermPtr ok(Chain(tkAbs, MaxTermDepth));
  EXPECT_EQ(k.EvalNode(ok.get(), -2), 2.0);
  EXPECT_EQ(k.GetError(), 0);
  tTermPtr deep(Chain(tkAbs, MaxTermDepth + 1));
  EXPECT_EQ(k.EvalNode(deep.get(), -2), 1.0);
  EXPECT_EQ(k.GetError(), ecBrackets);
  // The compiled program agrees, and a very deep tree is no problem for it.
  k.SetPlotTerm(Chain(tkAbs, MaxTermDepth + 1));
  // EvaluateAt gives 0.0 on failure, where EvalNode gives 1.0.
  EXPECT_EQ(k.EvaluateAt(-2), 0.0);
  EXPECT_EQ(k.GetError(), ecBrackets);
  // At 200000 levels only the compiled program is run; it must reject the tree with ecBrackets
  // rather than fail some other way.
  k.SetPlotTerm(Chain(tkAbs, 200000));
  EXPECT_EQ(k.EvaluateAt(-2), 0.0);
  EXPECT_EQ(k.GetError(), ecBrackets);
}

// ---------------------------------------------------------------------------
// The compiled program against the tree walk
// ---------------------------------------------------------------------------

const uint32_t FunctionKinds[] = {tkLn,    tkSin,    tkCos,    tkTan,    tkCot,    tkSec,   tkCsc,
                                  tkAbs,   tkSign,   tkSinh,   tkCosh,   tkTanh,   tkCoth,  tkSech,
                                  tkCsch,  tkArcsin, tkArccos, tkArctan, tkArccot, tkArcsec, tkArccsc,
                                  tkArsinh, tkArcosh, tkArtanh, tkArcoth, tkArsech, tkArcsch};

// Leaf values sit at power edges: 2147483647 and 2147483648 fall on either side of the
// repeated-squaring limit, -8 with 1/3 gives a negative root, and 1e300 overflows when squared.
const double Leaves[] = {0, 1, -1, 2, 3, -8, 0.5, -0.5, 1.0 / 3, 2147483647, -2147483647,
                         1e300, 2147483648.0, 0.25, 10};

// At depth 0 or below only the four leaf cases can be picked. Otherwise each of x, sum, product,
// power and one-argument function takes 2 of 12 picks, a number 1 and the other leaves 1. Each
// operator passes depth - 1 to its operands, which bounds the nesting.
PTermTyp RandomTree(std::mt19937& rng, int depth) {
  const int pick = static_cast<int>(rng() % (depth <= 0 ? 4 : 12));
  switch (pick) {
    case 0:
    case 1:
      return X();
    case 2:
      return Num(Leaves[rng() % std::size(Leaves)]);
    case 3: {
      const int leaf = static_cast<int>(rng() % 4);
      // _pi and _e evaluate to their constants, and the empty node counts 1.0.
      if (leaf == 0) return tAnalyse::NewName("_pi");
      if (leaf == 1) return tAnalyse::NewName("_e");
      if (leaf == 2) return tAnalyse::NewNode(tkEmpty);
      // Any other name is a variable, so "t" evaluates like x.
      return tAnalyse::NewName("t");
    }
    case 4:
    case 5:
      return tAnalyse::NewNode(tkSum, RandomTree(rng, depth - 1), RandomTree(rng, depth - 1));
    case 6:
    case 7:
      return tAnalyse::NewNode(tkProduct, RandomTree(rng, depth - 1), RandomTree(rng, depth - 1));
    case 8:
    case 9:
      return tAnalyse::NewNode(tkPower, RandomTree(rng, depth - 1), RandomTree(rng, depth - 1));
    default:
      return tAnalyse::NewNode(FunctionKinds[rng() % std::size(FunctionKinds)],
                               RandomTree(rng, depth - 1));
  }
}

TEST(EvaluateAt, CompiledProgramMatchesTreeWalkBitForBit) {
  // A fixed seed keeps the 3000 trees, of depth 1 to 7, the same on every run, so a failing tree
  // number can be reproduced.
  std::mt19937 rng(20240611);
  const double xs[] = {0, 1, -1, 0.5, -0.5, 2, -3, 1e-3, 100, -1e5, 1e300, Nan, Inf};
  int errors = 0, values = 0;
  for (int i = 0; i < 3000; ++i) {
    tAnalyse k;
    k.SetPlotTerm(RandomTree(rng, 1 + i % 7));
    for (double x : xs) {
      const double v = k.EvaluateAt(x);
      const int32_t e = k.GetError();
      // EvaluateAt resets the code for each point, but EvalNode does not, so the code is cleared
      // before the tree walk gives its reference code.
      k.ClearError();
      const double w = k.EvalNode(k.PlotTerm, x);
      ASSERT_EQ(e, k.GetError()) << "tree " << i << " at " << x;
      if (e == 0) {
        ASSERT_TRUE(SameDouble(v, w)) << "tree " << i << " at " << x << ": " << v << " vs " << w;
        ++values;
      } else {
        // On failure the compiled program returns 0.0, whatever count of 1.0s the tree walk
        // produced.
        ASSERT_EQ(v, 0.0);
        ++errors;
      }
    }
  }
  // Both outcomes must be well represented for the comparison to mean much.
  EXPECT_GT(errors, 3000);
  // Out of 3000 × 13 = 39000 evaluations, more than 20000 must be defined and more than 3000 must
  // fail.
  EXPECT_GT(values, 20000);
}

// ---------------------------------------------------------------------------
// Block evaluation against EvaluateAt point by point
// ---------------------------------------------------------------------------

// What EvaluateAt gives at each x in turn, and the code it leaves at the end.
struct tPointwise {
  // values[i] and codes[i] are what EvaluateAt returned and left in GetError() at xs[i].
  std::vector<double> values;
  std::vector<int32_t> codes;
  // The code after the last point; for an empty list it is whatever code was set before.
  int32_t finalError = 0;
};

tPointwise EvaluatePointwise(tAnalyse& k, const std::vector<double>& xs) {
  tPointwise r;
  for (double x : xs) {
    r.values.push_back(k.EvaluateAt(x));
    r.codes.push_back(k.GetError());
  }
  r.finalError = k.GetError();
  return r;
}

// Runs EvaluateBlock from a stale code and compares every point and the final
// code with the point-wise run; `what` names the case in a failure.
void ExpectBlockMatchesPointwise(tAnalyse& k, const std::vector<double>& xs, const std::string& what) {
  // The reference comes first; EvaluateAt resets the code per point, so the kernel's earlier state
  // does not change it.
  const tPointwise expected = EvaluatePointwise(k, xs);
  // Sentinel values show up at once if EvaluateBlock leaves any slot unwritten.
  std::vector<double> values(xs.size(), -7.0);
  std::vector<int32_t> codes(xs.size(), -7);
  // A stale code set directly on the field must be replaced by the block, so that the final code
  // matches the point-wise run.
  k.Error = 99;
  k.EvaluateBlock(xs.data(), values.data(), xs.size(), codes.data());
  ASSERT_EQ(k.GetError(), expected.finalError) << what << ", " << xs.size() << " points";
  for (size_t i = 0; i < xs.size(); ++i) {
    ASSERT_EQ(codes[i], expected.codes[i]) << what << ", point " << i << " x = " << xs[i];
    ASSERT_TRUE(SameDouble(values[i], expected.values[i]))
        << what << ", point " << i << " x = " << xs[i] << ": expected " << expected.values[i]
        << ", got " << values[i];
  }
  // The code array is optional.
  std::vector<double> again(xs.size());
  // Called without the code array, the values and the final code must come out the same.
  k.EvaluateBlock(xs.data(), again.data(), xs.size());
  ASSERT_EQ(k.GetError(), expected.finalError) << what;
  for (size_t i = 0; i < xs.size(); ++i)
    ASSERT_TRUE(SameDouble(again[i], values[i])) << what << ", point " << i << " without codes";
}

// Domain edges of the function kinds and powers, special doubles, and the
// power exponent range.
const double EdgeXs[] = {0,       -0.0,        1,         -1,          0.5,     -0.5,   2,
                         -3,      1e-3,        100,       -1e5,        1e300,   -1e300, 1e-310,
                         -1e-310, Nan,         Inf,       -Inf,        0.999,   -0.999, 1.0000001,
                         -1.0000001, Pi / 2,   Pi,        2147483647,  -2147483648.0, 1e-160};

// About one point in three is uniform in [-4, 4); the rest come from EdgeXs.
std::vector<double> RandomXs(std::mt19937& rng, size_t count) {
  std::uniform_real_distribution<double> uniform(-4, 4);
  std::vector<double> xs;
  for (size_t i = 0; i < count; ++i)
    xs.push_back(rng() % 3 == 0 ? uniform(rng) : EdgeXs[rng() % std::size(EdgeXs)]);
  return xs;
}

TEST(EvaluateBlock, MatchesEvaluateAtOnRandomTermsBitForBit) {
  std::mt19937 rng(7041);
  // Lengths around the chunk of 256 points, so chunk borders are crossed.
  const size_t lengths[] = {1, 2, 9, 255, 256, 257, 600};
  int failedPoints = 0, definedPoints = 0;
  for (int i = 0; i < 1500; ++i) {
    tAnalyse k;
    k.SetPlotTerm(RandomTree(rng, 1 + i % 7));
    const std::vector<double> xs = RandomXs(rng, lengths[i % std::size(lengths)]);
    ExpectBlockMatchesPointwise(k, xs, "random tree " + std::to_string(i));
    // A failed ASSERT inside the helper only returns from the helper, so the test must stop here
    // on its own.
    if (HasFatalFailure()) return;
    for (double x : xs) {
      k.EvaluateAt(x);
      // The ternary yields one of the two counters as an lvalue, and that counter is the one
      // incremented.
      ++(k.GetError() != 0 ? failedPoints : definedPoints);
    }
  }
  // Both outcomes must be well represented for the comparison to mean much.
  EXPECT_GT(failedPoints, 20000);
  EXPECT_GT(definedPoints, 100000);
}

TEST(EvaluateBlock, PreparedTermsMatchEvaluateAt) {
  const char* terms[] = {"x^2", "sin(x)", "x*sin(x)+x^3/(1+x^2)", "3,2*cos(x^2)*sin(x)",
                         "1/x", "x^-3+x^5", "x^2147483647", "(-8)^(1/3)", "sqrt(x)+ln(x)",
                         "ln(x)+sqrt(x)", "x^x", "arcosh(x)*x^-1", "(x)2", "2_pi", "x^0"};
  std::mt19937 rng(99);
  for (const char* term : terms) {
    tAnalyse k;
    // Each term must parse without a code (checked next) before its block is compared.
    k.PrepareTerm(term);
    ASSERT_EQ(k.GetError(), 0) << term;
    ExpectBlockMatchesPointwise(k, RandomXs(rng, 700), term);
    // The last point decides the final code, whether it fails or not.
    ExpectBlockMatchesPointwise(k, {-1, 2, 0}, term);
    ExpectBlockMatchesPointwise(k, {0, -1, 2}, term);
  }
}

// A deep operand stack gets shorter chunks; the values stay the same.
TEST(EvaluateBlock, DeepTermsMatchEvaluateAt) {
  tAnalyse k;
  PTermTyp t = tAnalyse::NewNode(tkLn, X());
  // Each step puts x on the left, so the nesting grows only to the right, 2400 sums deep above
  // ln(x).
  for (int i = 0; i < 2400; ++i) t = tAnalyse::NewNode(tkSum, X(), t);  // x+(x+(...+ln(x)))
  k.SetPlotTerm(t);
  std::mt19937 rng(5);
  ExpectBlockMatchesPointwise(k, RandomXs(rng, 300), "x+(x+(...+ln(x))) 2400 deep");
  k.SetPlotTerm(Chain(tkAbs, MaxTermDepth + 1));  // too deep: code 5 at every point
  ExpectBlockMatchesPointwise(k, RandomXs(rng, 300), "abs chain deeper than MaxTermDepth");
  // After the block the kernel keeps the code of the last point, which is ecBrackets here.
  EXPECT_EQ(k.GetError(), ecBrackets);
}

TEST(EvaluateBlock, WithoutPreparedTreeEveryPointReportsBadParameter) {
  tAnalyse k;
  const double xs[] = {1, 2, 3};
  double ys[] = {5, 5, 5};
  int32_t codes[] = {0, 0, 0};
  // With no term set, every value becomes 0.0 and every code slot gets ecBadParameter.
  k.EvaluateBlock(xs, ys, 3, codes);
  EXPECT_EQ(k.GetError(), ecBadParameter);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ys[i], 0.0) << i;
    EXPECT_EQ(codes[i], ecBadParameter) << i;
  }
}

TEST(EvaluateBlock, NoPointsChangeNothing) {
  tAnalyse k;
  k.PrepareTerm("ln(x)");
  k.EvaluateAt(0);
  // A count of zero with null pointers is allowed and leaves the code from EvaluateAt(0) on ln(x)
  // in place.
  k.EvaluateBlock(nullptr, nullptr, 0);
  EXPECT_EQ(k.GetError(), ecNotDefined);
}

TEST(EvaluateBlock, FollowsEverySetPlotTerm) {
  tAnalyse k;
  const double x = 1;
  double y = 0;
  // The block must use the program of the latest SetPlotTerm, not the one from an earlier call.
  k.SetPlotTerm(tAnalyse::NewNode(tkSin, X()));
  k.EvaluateBlock(&x, &y, 1);
  EXPECT_EQ(y, std::sin(1.0));
  k.SetPlotTerm(tAnalyse::NewNode(tkCos, X()));
  k.EvaluateBlock(&x, &y, 1);
  EXPECT_EQ(y, std::cos(1.0));
}

TEST(EvaluateAt, WithoutPreparedTreeReportsBadParameter) {
  tAnalyse k;
  EXPECT_EQ(k.EvaluateAt(1), 0.0);
  EXPECT_EQ(k.GetError(), ecBadParameter);
}

TEST(EvaluateAt, ResetsErrorPerPointAndReturnsZeroOnFailure) {
  tAnalyse k;
  // 1 * x^-1: at 0 the power divides by zero and EvaluateAt gives 0.0; at 4 the code is reset and
  // 0.25 comes back.
  k.SetPlotTerm(tAnalyse::NewNode(tkProduct, Num(1), tAnalyse::NewNode(tkPower, X(), Num(-1))));
  EXPECT_EQ(k.EvaluateAt(0), 0.0);
  EXPECT_EQ(k.GetError(), ecDivisionByZero);
  EXPECT_EQ(k.EvaluateAt(4), 0.25);
  EXPECT_EQ(k.GetError(), 0);
}

// The computation threads prepare term after term in one kernel object; the
// allocator may hand a new tree the address of the one just freed, and a tree
// may be changed in place. The program must follow the tree either way.
TEST(EvaluateAt, ATreeRebuiltAtTheSameAddressIsNotEvaluatedWithTheOldProgram) {
  tAnalyse k;
  k.PrepareTerm("sin(x)");
  ASSERT_EQ(k.GetError(), 0);
  const double x = 1;
  double y = 0;
  EXPECT_EQ(k.EvaluateAt(1), std::sin(1.0));
  const PTermTyp node = k.PlotTerm;
  ASSERT_EQ(node->Kind, static_cast<uint32_t>(tkSin));
  // The kind is changed in place, so the root pointer stays the same; SetPlotTerm with that same
  // pointer must still rebuild the program.
  node->Kind = tkCos;  // sin(x) -> cos(x), same root node
  k.SetPlotTerm(node);
  EXPECT_EQ(k.PlotTerm, node);
  EXPECT_EQ(k.EvaluateAt(1), std::cos(1.0));
  k.EvaluateBlock(&x, &y, 1);
  EXPECT_EQ(y, std::cos(1.0));
  // A whole new tree in the old root node: x^2.
  tAnalyse::FreeTerm(node->Left);
  node->Kind = tkPower;
  node->Left = X();
  node->Right = Num(2);
  k.SetPlotTerm(node);
  EXPECT_EQ(k.EvaluateAt(3), 9.0);
  k.EvaluateBlock(&x, &y, 1);
  // The block evaluates at x = 1, and 1^2 = 1.
  EXPECT_EQ(y, 1.0);
}

// A pasted polynomial or a long product is one chain, not deep nesting: it
// evaluates, by program and by tree walk alike.
TEST(EvaluateAt, LongChainsAreNotDeepNesting) {
  struct {
    std::string term;
    double x;
    double value;
    int32_t error;
  } cases[] = {
      {"x", 2, 2 * 10000.0, 0},
      {"x^2", -1, 10000.0, 0},
      {"ln(x)", -1, 0, ecNotDefined},
  };
  for (const auto& c : cases) {
    std::string term = c.term;
    // 10000 copies joined by +: x at 2 gives 20000, x^2 at -1 gives 10000, and ln at -1 fails, so
    // EvaluateAt gives 0.
    for (int i = 1; i < 10000; ++i) term += "+" + c.term;
    tAnalyse k;
    k.PrepareTerm(term);
    ASSERT_EQ(k.GetError(), 0) << c.term;
    EXPECT_EQ(k.EvaluateAt(c.x), c.value) << c.term;
    EXPECT_EQ(k.GetError(), c.error) << c.term;
    k.ClearError();
    // The tree walk must report the same code. Its value is compared only when defined, since a
    // failing sum adds up 1.0 counts.
    const double w = k.EvalNode(k.PlotTerm, c.x);
    EXPECT_EQ(k.GetError(), c.error) << c.term;
    if (c.error == 0) {
      EXPECT_EQ(w, c.value) << c.term;
    }
  }
  std::string product = "x";
  // 5000 factors of x at -1: the count is even, so the product is 1.
  for (int i = 1; i < 5000; ++i) product += "*x";
  tAnalyse k;
  k.PrepareTerm(product);
  ASSERT_EQ(k.GetError(), 0);
  EXPECT_EQ(k.EvaluateAt(-1), 1.0);
  EXPECT_EQ(k.GetError(), 0);
  EXPECT_EQ(k.EvalNode(k.PlotTerm, -1), 1.0);
  EXPECT_EQ(k.GetError(), 0);
}

TEST(EvaluateAt, PreparingTermAfterTermEvaluatesTheLastOne) {
  const char* terms[] = {"sin(x)", "cos(x)", "x^2", "ln(x)", "sin(x)", "x+1"};
  const double expected[] = {std::sin(2.0), std::cos(2.0), 4.0, std::log(2.0), std::sin(2.0), 3.0};
  tAnalyse k;
  for (size_t i = 0; i < std::size(terms); ++i) {
    // One kernel prepares each term in turn; each evaluation must use the term just prepared.
    k.PrepareTerm(terms[i]);
    ASSERT_EQ(k.GetError(), 0) << terms[i];
    EXPECT_EQ(k.EvaluateAt(2), expected[i]) << terms[i];
    const double x = 2;
    double y = 0;
    k.EvaluateBlock(&x, &y, 1);
    EXPECT_EQ(y, expected[i]) << terms[i];
  }
  // Setting a null tree drops the program, so EvaluateAt again reports ecBadParameter and gives
  // 0.0.
  k.SetPlotTerm(nullptr);
  EXPECT_EQ(k.EvaluateAt(2), 0.0);
  EXPECT_EQ(k.GetError(), ecBadParameter);
}

}  // namespace
