// Expansion: multiplying out products over sums and integer powers of sums.
//
//   (A+B)*D      -> A*D + B*D'                         (Distribute, direction 1)
//   D*(A+B)      -> D'*A + D*B                         (Distribute, direction 2)
//   (a+b)^n      -> a^n + sum binom(n,i)*(a^(n-i)*b^i) + b^n,   2 <= n < 2^31,
//                   b the rest of the chain, expanded again (multinomials)
//   (a+b)^1      -> a+b
//   (a+b)^0      -> 1
//   (a+b)^(-n)   -> (expansion of (a+b)^n)^(-1)
//   (u*v*w)^E    -> u^E * v^E' * w^E''                  any exponent E, except
//                   a non-integer E over a negative number factor: sqrt(-4*x)
//                   stays, as (-4)^(1/2)*x^(1/2) has no real value anywhere
//
// Nothing is sorted or folded here; callers simplify before and after.
//
// Every rewriting books its new nodes in a tTreeBudget: an expansion that
// would grow the tree by more than MaxExpandNodes stops with code 12, and a
// power of a sum whose term count alone exceeds the budget is refused before
// any work. A stopped walk leaves a whole, valid tree.
#include <vector>

#include "kernel/nat_words.h"
#include "kernel/tree_budget.h"
#include "kernel/u_vtr_kernel.h"

namespace {

bool IsIntegerNumber(const TermTyp* t) { return t->Kind == tkNumber && NatIsWord(t->Value.Denominator, 1); }

bool IsNegativeNumber(const TermTyp* t) {
  return t->Kind == tkNumber && t->Value.Negative && !NatIsWord(t->Value.Numerator, 0);
}

// True when the power t is a product to some exponent that splits over its
// factors. A root of a negative number is no real number, so a non-integer
// exponent stays on a product with a negative number factor: sqrt(-x) is
// real for x < 0, its split form (-1)^(1/2)*x^(1/2) never.
bool SplitsOverFactors(const TermTyp* t) {
  if (t->Left->Kind != tkProduct) return false;
  if (IsIntegerNumber(t->Right)) return true;
  const TermTyp* p = t->Left;
  for (; p->Kind == tkProduct; p = p->Right)
    if (IsNegativeNumber(p->Left)) return false;
  return !IsNegativeNumber(p);
}

// One walk serves both rewritings: DistributeProducts (powers left alone)
// and Expand (powers of sums and products multiplied out as well). Walk
// leaves its subtree expanded; Multiply then distributes a product of two
// expanded operands without walking them again, so multiplying by a long
// polynomial costs the size of the result, not its square.
class tExpander {
 public:
  tExpander(tAnalyse& k, bool powers) : K(k), Budget(k), Powers(powers) {}

  // Sums and products are walked along their right spine in loops, so long
  // chains cost no stack; every real nesting step counts for depth.
  void Walk(PTermTyp* slot, int depth) {
    for (;;) {
      if (!Enter(depth)) return;
      PTermTyp t = *slot;
      switch (t->Kind) {
        case tkSum:
          Walk(&t->Left, depth + 1);
          slot = &t->Right;
          continue;
        case tkProduct:
          WalkProduct(slot, depth);
          return;
        case tkPower:
          if (Powers) {
            tPowerStep step = ExpandPower(slot, depth);
            if (step == tPowerStep::WalkAgain) continue;
            if (step == tPowerStep::Done) return;
          }
          Walk(&t->Left, depth + 1);
          if (Powers && !Stopped() &&
              ((t->Left->Kind == tkSum && IsIntegerNumber(t->Right)) || SplitsOverFactors(t)))
            continue;  // the base became a sum or product: rewrite the power
          slot = &t->Right;
          ++depth;
          continue;
        default:
          if (!IsFunctionKind(t->Kind)) return;  // number, name, empty node
          slot = &t->Left;
          ++depth;
          continue;
      }
    }
  }

 private:
  bool Stopped() const { return Budget.Exceeded || DepthFailed || Refused; }

  bool Enter(int depth) {
    if (Stopped()) return false;
    if (depth > MaxTermDepth) {
      DepthFailed = true;
      K.Error = ecBrackets;
      return false;
    }
    return true;
  }

  // u1*(u2*(...*uk)): every factor is walked, then the products are
  // distributed from the innermost one outwards, as a recursive walk would.
  void WalkProduct(PTermTyp* slot, int depth) {
    std::vector<PTermTyp*> spine;
    PTermTyp* s = slot;
    while ((*s)->Kind == tkProduct) {
      spine.push_back(s);
      Walk(&(*s)->Left, depth + 1);
      s = &(*s)->Right;
    }
    Walk(s, depth + 1);
    // Distribute keeps each node in its slot, so the slots stay valid.
    for (size_t i = spine.size(); i-- > 0 && !Stopped();) Multiply(spine[i], depth);
  }

  // The product in *slot has expanded operands: distribute it over its sum
  // operands until no product of sums is left. The new sum's right operand
  // is handled in this loop, its left one recursively (it is short unless a
  // summand is itself a sum).
  void Multiply(PTermTyp* slot, int depth) {
    for (;;) {
      if (!Enter(depth)) return;
      PTermTyp t = *slot;
      if (t->Kind != tkProduct) return;
      // (A+B)*D -> A*D + B*D', else D*(A+B) -> D'*A + D*B
      if (t->Left->Kind == tkSum)
        DistributeBooked(t, 1);
      else if (t->Right->Kind == tkSum)
        DistributeBooked(t, 2);
      else
        return;
      Multiply(&t->Left, depth + 1);
      slot = &t->Right;
    }
  }

  void DistributeBooked(PTermTyp t, int direction) {
    Budget.Charge(1 + tTreeBudget::Units(direction == 1 ? t->Right : t->Left));
    K.Distribute(t, direction);
  }

  enum class tPowerStep { WalkAgain, Done, Ordinary };

  // Rewrites the power in *slot: WalkAgain when it became a product to be
  // walked again, Done when it was replaced (or refused), Ordinary when it
  // stays a power whose base and exponent get the ordinary walk.
  tPowerStep ExpandPower(PTermTyp* slot, int depth) {
    PTermTyp t = *slot;
    if (t->Left->Kind == tkSum && IsIntegerNumber(t->Right)) {
      ExpandSumPower(slot, depth);
      return tPowerStep::Done;
    }
    if (SplitsOverFactors(t)) {
      SplitProductPower(slot);
      return tPowerStep::WalkAgain;
    }
    return tPowerStep::Ordinary;
  }

  // (u1*(u2*(...*uk)))^E -> u1^E * (u2^E' * (... * uk^E)): the product nodes
  // stay, each factor gets a power node; the old power node goes.
  void SplitProductPower(PTermTyp* slot) {
    PTermTyp t = *slot;
    PTermTyp chain = t->Left;
    PTermTyp e = t->Right;
    PTermTyp p = chain;
    for (; p->Right->Kind == tkProduct; p = p->Right) p->Left = Budget.Node(tkPower, p->Left, Budget.Copy(e));
    p->Left = Budget.Node(tkPower, p->Left, Budget.Copy(e));
    p->Right = Budget.Node(tkPower, p->Right, e);
    t->Left = t->Right = nullptr;
    tAnalyse::FreeTerm(t);
    Budget.Refund(1);
    *slot = chain;
  }

  void ExpandSumPower(PTermTyp* slot, int depth) {
    PTermTyp t = *slot;
    const GRaZTyp& e = t->Right->Value;
    // An exponent of two limbs (2^31 or more) gives more terms than any
    // budget allows: refuse it instead of peeling one factor at a time.
    if (e.Numerator.size() != 1) return Refuse();
    const uint32_t n = e.Numerator[0];
    const bool invert = e.Negative;
    if (n == 0) {
      // (a+b)^0 -> 1, as u^0 -> 1 everywhere else (0^0 included)
      Budget.Refund(tTreeBudget::Units(*slot));
      tAnalyse::FreeTerm(*slot);
      *slot = Budget.Small(1, 1, false);
      return;
    }
    if (!Affordable(n, t->Left)) return Refuse();
    Walk(&t->Left, depth + 1);
    if (Stopped()) return;
    if (!Affordable(n, t->Left)) return Refuse();

    PTermTyp result;
    if (n == 1) {
      // (a+b)^1 -> a+b
      result = t->Left;
      t->Left = nullptr;
    } else {
      result = BinomialChain(t->Left->Left, t->Left->Right, n, depth);
      if (Stopped()) {
        tAnalyse::FreeTerm(result);
        return;
      }
    }
    if (t->Left) Budget.Refund(tTreeBudget::Units(t->Left));
    Budget.Refund(1 + tTreeBudget::Units(t->Right));
    tAnalyse::FreeTerm(*slot);  // frees what is left of the old power
    // (a+b)^(-n) -> (expansion)^(-1)
    *slot = invert ? Budget.Node(tkPower, result, Budget.Small(1, 1, true)) : result;
  }

  // Whether the terms of sum^n fit into what is left of the budget, at the
  // four units the smallest term (a product of two powers) costs.
  bool Affordable(uint32_t n, const TermTyp* sum) {
    return 4 * tTreeBudget::PowerSummands(n, tTreeBudget::SummandCount(sum), 1e18) <= Budget.Remaining();
  }

  // a^n + binom(n,1)*(a^(n-1)*b^1) + ... + binom(n,n-1)*(a^1*b^(n-1)) + b^n,
  // each term with a power of a sum expanded at once. Always a whole tree,
  // also when the budget runs out on the way.
  PTermTyp BinomialChain(const TermTyp* a, const TermTyp* b, uint32_t n, int depth) {
    const bool expandTerms = a->Kind == tkSum || b->Kind == tkSum;
    PTermTyp chain = nullptr;
    PTermTyp* tail = &chain;
    GNZTyp coefficient = K.NatOne();
    for (uint32_t i = 0; i <= n; ++i) {
      PTermTyp term;
      if (i == 0) {
        term = Power(a, n);
      } else if (i == n) {
        term = Power(b, n);
      } else {
        // binom(n,i) = binom(n,i-1) * (n-i+1) / i, exact at every step
        coefficient = K.NatDiv(K.NatMulDigit(coefficient, n - i + 1), K.NatFromInt(i));
        GRaZTyp c;
        c.Numerator = coefficient;
        term = Budget.Node(tkProduct, Budget.Number(c),
                           Budget.Node(tkProduct, Power(a, n - i), Power(b, i)));
      }
      if (expandTerms && !Stopped()) Walk(&term, depth + 1);
      if (i == n || Stopped()) {
        *tail = term;
        break;
      }
      PTermTyp link = Budget.Node(tkSum, term);
      *tail = link;
      tail = &link->Right;
    }
    return chain;
  }

  PTermTyp Power(const TermTyp* base, uint32_t k) {
    return Budget.Node(tkPower, Budget.Copy(base), Budget.Small(k, 1, false));
  }

  void Refuse() {
    Refused = true;
    K.Error = ecNumberRange;
  }

  tAnalyse& K;
  tTreeBudget Budget;
  bool Powers;
  bool DepthFailed = false;
  bool Refused = false;
};

}  // namespace

void tAnalyse::Distribute(PTermTyp node, int direction) {
  if (!node || node->Kind != tkProduct) return;
  if (direction == 1 && node->Left->Kind == tkSum) {
    // (A+B)*D -> A*D + B*D', the sum node reused as A*D
    PTermTyp sum = node->Left;
    PTermTyp d = node->Right;
    PTermTyp rest = sum->Right;
    sum->Kind = tkProduct;
    sum->Right = d;
    node->Kind = tkSum;
    node->Right = NewNode(tkProduct, rest, CopyTerm(d));
  } else if (direction == 2 && node->Right->Kind == tkSum) {
    // D*(A+B) -> D'*A + D*B, the sum node reused as D'*A
    PTermTyp sum = node->Right;
    PTermTyp d = node->Left;
    PTermTyp first = sum->Left;
    PTermTyp rest = sum->Right;
    sum->Kind = tkProduct;
    sum->Left = CopyTerm(d);
    sum->Right = first;
    node->Kind = tkSum;
    node->Left = sum;
    node->Right = NewNode(tkProduct, d, rest);
  }
}

void tAnalyse::DistributeProducts(PTermTyp& T) {
  if (!T) return;
  tExpander(*this, false).Walk(&T, 0);
}

void tAnalyse::Expand(PTermTyp& T) {
  if (!T) return;
  tExpander(*this, true).Walk(&T, 0);
}

// "entw(": simplified first, so that the expansion starts from the canonical
// form (and (a+b)^0 or like factors are already gone), simplified again to
// merge the like terms it produced.
std::string tAnalyse::ExpandCommand(const std::string& term) {
  PTermTyp t = ParseArgument(term);
  if (!t) return "";
  Simplify(t);
  if (!Error) Expand(t);
  if (!Error) Simplify(t);
  if (Error) {
    FreeTerm(t);
    return "";
  }
  return WriteExact(t);
}
