/*
 * Tests the order and the structural equality that tAnalyse defines on term trees, through
 * TermPrecedes and TermsEqual. Hand-picked lists are checked pairwise in both directions, and
 * separate cases cover ties and very long or very deep trees. A property test then compares the
 * kernel with tReference, a literal recursive transcription of the ordering rules, on random trees
 * from tRandomTree with a fixed seed. Each test owns its own tAnalyse and checks its error code
 * after the comparisons.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "tests/kernel/tree_testing.h"

using namespace tree;

namespace {

using tMaker = std::function<PTermTyp()>;

// Digits 0 selects the exact writer; the text is used only in failure messages.
std::string Text(tAnalyse& k, const TermTyp* t) { return k.TermToText(t, 0); }

// Each list is in ascending order: every term precedes every later one and
// no later one precedes an earlier one.
void ExpectAscending(const std::vector<tMaker>& makers) {
  tAnalyse k;
  std::vector<tTermPtr> terms;
  // Every maker builds a fresh tree, and tTermPtr owns it until the list is done.
  for (const auto& m : makers) terms.emplace_back(m());
  // Checking both directions for every pair proves a strict order: five terms give 10 pairs and 20
  // checks.
  for (size_t i = 0; i < terms.size(); ++i) {
    for (size_t j = i + 1; j < terms.size(); ++j) {
      EXPECT_TRUE(k.TermPrecedes(terms[i].get(), terms[j].get()))
          << Text(k, terms[i].get()) << " before " << Text(k, terms[j].get());
      EXPECT_FALSE(k.TermPrecedes(terms[j].get(), terms[i].get()))
          << Text(k, terms[j].get()) << " not before " << Text(k, terms[i].get());
    }
  }
  // Comparing terms must never set an error code.
  EXPECT_EQ(k.GetError(), 0);
}

// x^(-1) comes before x because its exponent -1 is below the implied 1. 2*x has rest x and
// coefficient 2 > 1, so it falls between x and x^2.
TEST(TermPrecedes, PowersStandNextToTheirBase) {
  // 3, x^(-1), x, 2*x, x^2
  ExpectAscending({[] { return Num(3); }, [] { return Pow(Var("x"), Num(-1)); }, [] { return Var("x"); },
                   [] { return Mul(Num(2), Var("x")); }, [] { return Pow(Var("x"), Num(2)); }});
  // x^(1/2) precedes x because 1/2 < 1. y^(-1) follows every power of x because its base y follows
  // x.
  ExpectAscending({[] { return Pow(Var("x"), Num(1, 2)); }, [] { return Var("x"); },
                   [] { return Pow(Var("x"), Num(3)); }, [] { return Pow(Var("y"), Num(-1)); }});
}

// A coefficient product compares by its rest first, then by its coefficient against 1.
TEST(TermPrecedes, MultiplesStandNextToTheirRest) {
  ExpectAscending({[] { return Mul(Num(1, 2), Var("x")); }, [] { return Var("x"); },
                   [] { return Mul(Num(3), Var("x")); }});
  // With a name as the rest, -1*x follows x: |-1| is not below one.
  ExpectAscending({[] { return Var("x"); }, [] { return Mul(Num(-1), Var("x")); }});
  // With a product as the rest, a negative coefficient puts -1*(x*y) before the bare x*y.
  ExpectAscending({[] { return Mul(Num(-1), Mul(Var("x"), Var("y"))); }, [] { return Mul(Var("x"), Var("y")); },
                   [] { return Mul(Num(2), Mul(Var("x"), Var("y"))); }});
  // Equal rests fall back to the coefficient values, -3 < 1/2 < 5; 2*y comes last because its rest
  // y follows x.
  ExpectAscending({[] { return Mul(Num(-3), Var("x")); }, [] { return Mul(Num(1, 2), Var("x")); },
                   [] { return Mul(Num(5), Var("x")); }, [] { return Mul(Num(2), Var("y")); }});
}

// Across kinds the order is numbers by value, then names, sums, products and functions. Names
// order uppercase before lowercase and a prefix before a longer name. Functions order by kind
// first and by argument second.
TEST(TermPrecedes, NumbersNamesAndKinds) {
  ExpectAscending({[] { return Num(-2); }, [] { return Num(1, 3); }, [] { return Num(1, 2); },
                   [] { return Num(7); }, [] { return Var("B"); }, [] { return Var("a"); },
                   [] { return Var("ab"); }, [] { return Var("b"); }, [] { return Var("z"); },
                   [] { return Var("\xc3\xa4"); }, [] { return Add(Var("a"), Var("b")); },
                   [] { return Mul(Var("a"), Var("b")); }, [] { return Fn(tkLn, Var("x")); },
                   [] { return Fn(tkSin, Var("x")); }, [] { return Fn(tkSin, Var("y")); },
                   [] { return Fn(tkCos, Var("x")); }, [] { return Fn(tkArcsch, Var("a")); }});
}

// Ties precede neither way: 1/2 and 2/4 are the same rational, and identical names or two empty
// nodes have equal rank.
TEST(TermPrecedes, EqualRankNeitherWay) {
  tAnalyse k;
  tTermPtr half(Num(1, 2)), twoQuarters(Num(2, 4));
  EXPECT_FALSE(k.TermPrecedes(half.get(), twoQuarters.get()));
  EXPECT_FALSE(k.TermPrecedes(twoQuarters.get(), half.get()));
  tTermPtr x1(Var("x")), x2(Var("x"));
  EXPECT_FALSE(k.TermPrecedes(x1.get(), x2.get()));
  tTermPtr e1(Empty()), e2(Empty());
  EXPECT_FALSE(k.TermPrecedes(e1.get(), e2.get()));
}

// Operand order and letter case both matter, but numbers compare by value. Each pair is checked in
// both argument orders for symmetry.
TEST(TermsEqual, StructuralIncludingOrder) {
  tAnalyse k;
  struct tPair {
    tMaker a, b;
    bool equal;
  };
  const std::vector<tPair> pairs = {
      {[] { return Add(Var("x"), Var("y")); }, [] { return Add(Var("y"), Var("x")); }, false},
      {[] { return Add(Var("x"), Var("y")); }, [] { return Add(Var("x"), Var("y")); }, true},
      {[] { return Num(1, 2); }, [] { return Num(2, 4); }, true},
      {[] { return Num(1, 2); }, [] { return Num(-1, 2); }, false},
      {[] { return Var("x"); }, [] { return Var("X"); }, false},
      {[] { return Fn(tkSin, Var("x")); }, [] { return Fn(tkCos, Var("x")); }, false},
      {[] { return Fn(tkSin, Var("x")); }, [] { return Fn(tkSin, Var("x")); }, true},
      {[] { return Pow(Var("x"), Num(2)); }, [] { return Pow(Var("x"), Num(3)); }, false},
      {[] { return Mul(Num(2), Var("x")); }, [] { return Add(Num(2), Var("x")); }, false},
      {[] { return Empty(); }, [] { return Empty(); }, true},
  };
  for (const auto& p : pairs) {
    tTermPtr a(p.a()), b(p.b());
    EXPECT_EQ(k.TermsEqual(a.get(), b.get()), p.equal) << Text(k, a.get()) << " vs " << Text(k, b.get());
    EXPECT_EQ(k.TermsEqual(b.get(), a.get()), p.equal);
  }
}

// A right-leaning sum chain 100000 deep compares without error. By contrast, 10000 nested
// functions exceed the depth the kernel accepts: TermsEqual then returns false and sets
// ecBrackets.
TEST(TermsEqual, LongAndDeepTrees) {
  tAnalyse k;
  PTermTyp a = Var("x"), b = Var("x");
  for (int i = 0; i < 100000; ++i) {
    a = Add(Var("y"), a);
    b = Add(Var("y"), b);
  }
  EXPECT_TRUE(k.TermsEqual(a, b));
  EXPECT_FALSE(k.TermPrecedes(a, b));
  EXPECT_EQ(k.GetError(), 0);
  // These trees have no holder, so they are freed by hand.
  tAnalyse::FreeTerm(a);
  tAnalyse::FreeTerm(b);
  PTermTyp c = Var("x"), d = Var("x");
  for (int i = 0; i < 10000; ++i) {
    c = Fn(tkSin, c);
    d = Fn(tkSin, d);
  }
  EXPECT_FALSE(k.TermsEqual(c, d));
  EXPECT_EQ(k.GetError(), ecBrackets);
  tAnalyse::FreeTerm(c);
  tAnalyse::FreeTerm(d);
}

// ---------------------------------------------------------------------------
// The rule list transcribed literally, two recursive calls per comparison,
// as the independent side of a property test on random trees.

struct tReference {
  // The kernel whose rational helpers the reference borrows for comparing numbers.
  tAnalyse& K;

  // Kinds must match. Numbers compare by RatEqual, names exactly, binary nodes by both children
  // and functions by their argument. Any other kind, such as an empty node, is equal on kind
  // alone.
  bool Equal(const TermTyp* a, const TermTyp* b) {
    if (a->Kind != b->Kind) return false;
    switch (a->Kind) {
      case tkNumber: return K.RatEqual(a->Value, b->Value);
      case tkName: return a->Name == b->Name;
      case tkSum: case tkProduct: case tkPower: return Equal(a->Left, b->Left) && Equal(a->Right, b->Right);
      default: return IsFunctionKind(a->Kind) ? Equal(a->Left, b->Left) : true;
    }
  }
  // A product whose left factor is a number, read as coefficient times rest.
  static bool Lead(const TermTyp* t) { return t->Kind == tkProduct && t->Left->Kind == tkNumber; }
  // The sign is cleared on a copy before comparing with 1. For example, -1/2 becomes 1/2 and gives
  // true, while -1 gives false.
  bool AbsLessOne(const GRaZTyp& q) {
    GRaZTyp a = q;
    a.Negative = false;
    return K.RatLess(a, K.RatOne());
  }
  bool Precedes(const TermTyp* a, const TermTyp* b) {
    if (a->Kind == b->Kind) {
      switch (a->Kind) {
        case tkNumber: return K.RatLess(a->Value, b->Value);
        case tkName: return a->Name < b->Name;
        // Sums and powers compare lexicographically, left child first, then right child.
        case tkSum:
        case tkPower:
          if (Precedes(a->Left, b->Left)) return true;
          if (Precedes(b->Left, a->Left)) return false;
          return Precedes(a->Right, b->Right);
        case tkProduct:
          // When both sides have a coefficient, the rests decide, and a tie falls to the
          // coefficient values.
          if (Lead(a) && Lead(b)) {
            if (Precedes(a->Right, b->Right)) return true;
            if (Precedes(b->Right, a->Right)) return false;
            return K.RatLess(a->Left->Value, b->Left->Value);
          }
          // When only a has a coefficient and a tie remains, a precedes if its coefficient is
          // below one in magnitude or negative. For example, -2*(x*y) precedes x*y.
          if (Lead(a)) {
            if (Precedes(a->Right, b)) return true;
            if (Precedes(b, a->Right)) return false;
            return AbsLessOne(a->Left->Value) || a->Left->Value.Negative;
          }
          // When only b has a coefficient and a tie remains, a precedes only if b's coefficient
          // exceeds 1.
          if (Lead(b)) {
            if (Precedes(a, b->Right)) return true;
            if (Precedes(b->Right, a)) return false;
            return K.RatLess(K.RatOne(), b->Left->Value);
          }
          if (Precedes(a->Left, b->Left)) return true;
          if (Precedes(b->Left, a->Left)) return false;
          return Precedes(a->Right, b->Right);
        // Functions of the same kind compare by argument; any other kind of node never precedes
        // its own kind.
        default:
          return IsFunctionKind(a->Kind) && Precedes(a->Left, b->Left);
      }
    }
    // A bare term facing a power of itself is compared as if it carried exponent 1.
    tTermPtr one(Num(1));
    // A power always follows a number. With the same base, the exponent is compared with 1: for
    // x^(-1) against x, -1 < 1 gives true. Against a coefficient product the power compares with
    // its rest; otherwise its base decides.
    if (a->Kind == tkPower) {
      if (b->Kind == tkNumber) return false;
      if (Equal(a->Left, b)) return Precedes(a->Right, one.get());
      if (Lead(b)) return Precedes(a, b->Right);
      return Precedes(a->Left, b);
    }
    if (b->Kind == tkPower) {
      if (a->Kind == tkNumber) return true;
      if (Equal(a, b->Left)) return Precedes(one.get(), b->Right);
      if (Lead(a)) return Precedes(a->Right, b);
      return Precedes(a, b->Left);
    }
    // A product without a coefficient falls back to kind order. With a coefficient and a rest
    // equal to b, a precedes when |c| < 1, as in 1/2*x before x.
    if (a->Kind == tkProduct) {
      if (!Lead(a)) return a->Kind < b->Kind;
      if (Equal(a->Right, b)) return AbsLessOne(a->Left->Value);
      return Precedes(a->Right, b);
    }
    if (b->Kind == tkProduct) {
      if (!Lead(b)) return a->Kind < b->Kind;
      if (Equal(a, b->Right)) return !AbsLessOne(b->Left->Value);
      return Precedes(a, b->Right);
    }
    // Distinct remaining kinds are ordered by their Kind value.
    return a->Kind < b->Kind;
  }
};

class tRandomTree {
 public:
  explicit tRandomTree(uint32_t seed) : Rng(seed) {}
  PTermTyp Make(int depth) {
    // At depth 0 or below only outcomes 0 to 2 occur, so the tree ends in numbers and names.
    // Otherwise the eight outcomes weight names and products at two each, and the other node kinds
    // at one each.
    switch (Uniform(0, depth <= 0 ? 2 : 7)) {
      case 0: {
        // Seven fixed rationals covering both signs, the unit, integers and halves.
        static const int nums[][2] = {{1, 1}, {2, 1}, {-1, 1}, {1, 2}, {-1, 2}, {3, 1}, {-3, 2}};
        const auto& n = nums[Uniform(0, 6)];
        return Num(n[0], static_cast<uint32_t>(n[1]));
      }
      case 1:
      case 2: {
        static const char* names[] = {"x", "y", "ab", "a", "B"};
        return Var(names[Uniform(0, 4)]);
      }
      case 3: return Add(Make(depth - 1), Make(depth - 1));
      case 4:
      case 5: return Mul(Make(depth - 1), Make(depth - 1));
      case 6: return Pow(Make(depth - 1), Make(depth - 1));
      default: return Fn(Uniform(0, 1) ? tkSin : tkCos, Make(depth - 1));
    }
  }

 private:
  // Both bounds are inclusive.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  std::mt19937 Rng;
};

TEST(TermPrecedesProperty, AgreesWithTheLiteralRuleList) {
  tAnalyse k;
  tReference ref{k};
  // The fixed seed makes every run see the same trees.
  tRandomTree gen(1234);
  for (int i = 0; i < 20000; ++i) {
    tTermPtr a(gen.Make(3)), b(gen.Make(3));
    // These overrides reach the equal-rest branches that random pairs seldom hit. When i is
    // divisible by several of 5, 7 and 11, the later override wins: i = 0 ends with Pow(a, -1).
    if (i % 5 == 0) b.reset(tAnalyse::CopyTerm(a.get()));  // ties and equal rests
    if (i % 7 == 0) b.reset(Mul(Num(i % 3 ? 2 : -1), tAnalyse::CopyTerm(a.get())));
    if (i % 11 == 0) b.reset(Pow(tAnalyse::CopyTerm(a.get()), Num(i % 2 ? 2 : -1)));
    const bool ab = k.TermPrecedes(a.get(), b.get()), ba = k.TermPrecedes(b.get(), a.get());
    // ASSERT stops at the first disagreement rather than flooding the log.
    ASSERT_EQ(ab, ref.Precedes(a.get(), b.get())) << Text(k, a.get()) << " vs " << Text(k, b.get());
    ASSERT_EQ(ba, ref.Precedes(b.get(), a.get())) << Text(k, b.get()) << " vs " << Text(k, a.get());
    // Antisymmetry: no pair may precede both ways.
    EXPECT_FALSE(ab && ba) << Text(k, a.get()) << " vs " << Text(k, b.get());
    ASSERT_EQ(k.TermsEqual(a.get(), b.get()), ref.Equal(a.get(), b.get()));
  }
  EXPECT_EQ(k.GetError(), 0);
}

}  // namespace
