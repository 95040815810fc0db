// Expansion: multiplying out products over sums and integer powers of sums.
//
//   (A+B)*D      -> A*D + B*D'                         (Distribute, direction 1)
//   D*(A+B)      -> D'*A + D*B                         (Distribute, direction 2)
//   (a+b)^n      -> a^n + sum binom(n,i)*(a^(n-i)*b^i) + b^n,   1 <= n < 2^31,
//                   b the rest of the chain, expanded again (multinomials)
//   (a+b)^(-n)   -> (expansion of (a+b)^n)^(-1)
//   (a+b)^0      -> 1
//   (u*v)^E      -> u^E * v^E'                          any exponent E
//
// Nothing is sorted or folded here; callers simplify before and after.
#include <vector>

#include "kernel/tree_budget.h"
#include "kernel/u_vtr_kernel.h"

namespace {

bool IsOne(const GNZTyp& n) { return n.size() == 1 && n[0] == 1; }

size_t ChainLength(const TermTyp* t, uint32_t kind) {
  size_t n = 1;
  for (; t->Kind == kind; t = t->Right) ++n;
  return n;
}

// Number of terms of the multinomial expansion of a sum of k operands to the
// n-th power, C(n+k-1, k-1), capped at `cap`.
double TermCount(uint32_t n, size_t k, double cap) {
  double m = static_cast<double>(k - 1), big = n > m ? n : m, small = n > m ? m : n;
  double count = 1;
  for (double j = 1; j <= small && count <= cap; ++j) count = count * (big + j) / j;
  return count;
}

// One walk serves both rewritings: DistributeProducts (powers left alone)
// and Expand (powers of sums and products multiplied out as well).
class tExpander {
 public:
  tExpander(tAnalyse& k, bool powers) : K(k), Budget(k), Powers(powers) {}

  // Sums are walked along their right spine in this loop, so long
  // polynomials cost no stack; every real nesting step counts for depth.
  void Walk(PTermTyp* slot, int depth) {
    for (;;) {
      if (Stopped()) return;
      if (depth > MaxTermDepth) {
        DepthFailed = true;
        K.Error = ecBrackets;
        return;
      }
      PTermTyp t = *slot;
      switch (t->Kind) {
        case tkSum:
          Walk(&t->Left, depth + 1);
          slot = &t->Right;
          continue;
        case tkProduct:
          Walk(&t->Left, depth + 1);
          Walk(&t->Right, depth + 1);
          if (Stopped()) return;
          // (A+B)*D -> A*D + B*D', else D*(A+B) -> D'*A + D*B; then walk the
          // new sum's operands.
          if (t->Left->Kind == tkSum)
            DistributeBooked(t, 1);
          else if (t->Right->Kind == tkSum)
            DistributeBooked(t, 2);
          else
            return;
          continue;
        case tkPower:
          if (Powers) {
            tPowerStep step = ExpandPower(slot, depth);
            if (step == tPowerStep::WalkAgain) continue;
            if (step == tPowerStep::Done) return;
          }
          Walk(&t->Left, depth + 1);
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
    PTermTyp b = t->Left;
    PTermTyp e = t->Right;
    if (b->Kind == tkSum && e->Kind == tkNumber && IsOne(e->Value.Denominator)) {
      ExpandSumPower(slot, depth);
      return tPowerStep::Done;
    }
    if (b->Kind == tkProduct) {
      // (u*v)^E -> u^E * v^E': the product node becomes u^E.
      PTermTyp v = b->Right;
      b->Kind = tkPower;
      b->Right = e;
      t->Kind = tkProduct;
      t->Right = Budget.Node(tkPower, v, Budget.Copy(e));
      return tPowerStep::WalkAgain;
    }
    return tPowerStep::Ordinary;
  }

  void ExpandSumPower(PTermTyp* slot, int depth) {
    PTermTyp t = *slot;
    const GRaZTyp& e = t->Right->Value;
    // An exponent of two limbs (2^31 or more) gives more terms than any
    // budget allows: refuse it instead of peeling one factor at a time.
    if (e.Numerator.size() != 1) return Refuse();
    uint32_t n = e.Numerator[0];
    bool invert = e.Negative;
    if (n == 0) {
      // (a+b)^0 -> 1, the value of any sum to the power 0
      Budget.Refund(tTreeBudget::Units(*slot));
      tAnalyse::FreeTerm(*slot);
      *slot = Budget.Small(1, 1, false);
      return;
    }
    if (4 * TermCount(n, ChainLength(t->Left, tkSum), 1e18) > Budget.Remaining()) return Refuse();
    Walk(&t->Left, depth + 1);
    if (Stopped()) return;
    if (4 * TermCount(n, ChainLength(t->Left, tkSum), 1e18) > Budget.Remaining()) return Refuse();

    PTermTyp chain = BinomialChain(t->Left->Left, t->Left->Right, n, depth);
    if (Stopped()) {
      tAnalyse::FreeTerm(chain);
      return;
    }
    Budget.Refund(tTreeBudget::Units(*slot));
    tAnalyse::FreeTerm(*slot);
    // (a+b)^(-n) -> (expansion)^(-1)
    *slot = invert ? Budget.Node(tkPower, chain, Budget.Small(1, 1, true)) : chain;
  }

  // a^n + binom(n,1)*(a^(n-1)*b^1) + ... + binom(n,n-1)*(a^1*b^(n-1)) + b^n,
  // each term with a power of a sum expanded at once. Always a whole tree,
  // also when the budget runs out on the way.
  PTermTyp BinomialChain(const TermTyp* a, const TermTyp* b, uint32_t n, int depth) {
    bool expandTerms = a->Kind == tkSum || b->Kind == tkSum;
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
