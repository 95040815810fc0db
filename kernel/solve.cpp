// Equation solver: the real roots of Left = Right in one variable X.
//
//   Left = Right            -> F = Left + (-1)*Right = 0, F expanded into summands
//   .. + c*B^(-m) + ..      -> every other summand times B^m     (B contains X)
//   summand                 -> c*b^e, c free of X, b the base that holds X
//   b^e0*(c0 + .. + cd*b^d) -> b = 0 first, then the rest with exponents less e0
//   c0 + c1*b = 0           -> b = (-1)*(c0*c1^(-1))
//   c0 + c1*b + c2*b^2 = 0  -> b = (-1)*p + (p^2 + (-1)*q)^(1/2), then the minus
//                              root; p = c1*(2*c2)^(-1), q = c0*c2^(-1)
//   c*u^(p/q) + W = 0       -> c^q*u^p + (-1)*((-1)*W)^q = 0      (one radical)
//   sum c_k*b^(p_k/q) + W   -> t = b^(1/q): a polynomial in t, then b = t^q
//   A*b^(1/2) + W = 0       -> A^2*b + (-1)*((-1)*W)^2 = 0    (square roots of b)
//
// An identity answers the marker _alle; an equation the rules cannot finish
// puts the marker _weitere_Lösungen_möglich among the solutions. Raising to a
// power adds roots, and a polynomial in a base other than X yields values of
// that base, so every candidate free of names is substituted back into F and
// kept only where F vanishes (exactly for numbers, within 1e-11 otherwise).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernel/nat_words.h"
#include "kernel/tree_budget.h"
#include "kernel/u_vtr_kernel.h"

namespace {

const char* const AllMarker = "_alle";
const char* const MoreMarker = "_weitere_Lösungen_möglich";
// The substitution variable t = b^(1/q). "#" cannot be typed into a term, so
// the name never meets a name of the user's equation.
const char* const SubstitutionName = "#t";

// Every radical elimination, denominator clearing and substitution solves one
// level deeper; beyond this the solver gives up with the marker.
constexpr int MaxSolveDepth = 24;
// Rounds of expanding and simplifying until no product of a sum is left.
constexpr int MaxExpandRounds = 6;
// Passes of ClearDenominators within one call.
constexpr int MaxClearPasses = 8;
// Numeric tolerance of the check of irrational candidates.
constexpr double CheckTolerance = 1e-11;
// Raising a rest of k summands to the n-th power makes C(n+k-1, k-1)
// summands; beyond this many the elimination is not begun (the next steps
// would square it again).
constexpr double MaxRaisedSummands = 1000;

PTermTyp Marker(const char* name) {
  PTermTyp t = tAnalyse::NewName(name);
  t->IsConstant = true;
  return t;
}

bool IsMarker(const TermTyp* t) {
  return t->Kind == tkName && t->IsConstant && (t->Name == AllMarker || t->Name == MoreMarker);
}

bool IsZero(const GRaZTyp& q) { return NatIsWord(q.Numerator, 0); }
bool IsInteger(const GRaZTyp& q) { return NatIsWord(q.Denominator, 1); }
bool IsZeroNumber(const TermTyp* t) { return t->Kind == tkNumber && IsZero(t->Value); }

bool HasTwoOperands(uint32_t kind) { return kind == tkSum || kind == tkProduct || kind == tkPower; }

void FreeAll(PTermTypArray& list) {
  for (PTermTyp& t : list)
    if (t) tAnalyse::FreeTerm(t);
  list.clear();
}

// A list of trees owned until it goes out of scope.
struct tTermList {
  PTermTypArray Items;
  tTermList() = default;
  explicit tTermList(PTermTypArray items) : Items(std::move(items)) {}
  tTermList(const tTermList&) = delete;
  tTermList& operator=(const tTermList&) = delete;
  ~tTermList() { FreeAll(Items); }
};

PTermTyp Node(uint32_t kind, PTermTyp a, PTermTyp b) { return tAnalyse::NewNode(kind, a, b); }

PTermTyp Number(const GRaZTyp& v) { return tAnalyse::NewNumber(v); }

PTermTyp Integer(tAnalyse& k, uint32_t v, bool negative = false) {
  return Number(k.RatFromInts(v, 1, negative));
}

PTermTyp Natural(const GNZTyp& n) {
  GRaZTyp v;
  v.Numerator = n;
  return Number(v);
}

// True when (a sum of k summands)^n multiplies out into too many summands.
bool TooManySummands(size_t k, const GNZTyp& n) {
  if (k < 2) return false;
  if (n.size() > 1) return true;
  return tTreeBudget::PowerSummands(n[0], k, MaxRaisedSummands) > MaxRaisedSummands;
}

// (-1)*a
PTermTyp Negated(tAnalyse& k, PTermTyp a) { return Node(tkProduct, Integer(k, 1, true), a); }

// a + b where either may still be missing.
PTermTyp AddTo(PTermTyp sum, PTermTyp term) { return sum ? Node(tkSum, sum, term) : term; }

// The operands of a product chain (nested products flattened), or t itself.
std::vector<const TermTyp*> Factors(const TermTyp* t) {
  std::vector<const TermTyp*> factors, pending{t};
  while (!pending.empty()) {
    const TermTyp* f = pending.back();
    pending.pop_back();
    if (f->Kind == tkProduct) {
      pending.push_back(f->Right);
      pending.push_back(f->Left);
    } else {
      factors.push_back(f);
    }
  }
  return factors;
}

// True when `test` holds for a node of t; walks without recursion.
template <class tTest>
bool AnyNode(const TermTyp* t, tTest test) {
  std::vector<const TermTyp*> pending{t};
  while (!pending.empty()) {
    const TermTyp* n = pending.back();
    pending.pop_back();
    if (test(n)) return true;
    if (HasTwoOperands(n->Kind)) {
      pending.push_back(n->Left);
      pending.push_back(n->Right);
    } else if (IsFunctionKind(n->Kind) && n->Left) {
      pending.push_back(n->Left);
    }
  }
  return false;
}

// True while Expand still has work after Simplify: a product with a sum
// operand, a power of a sum to a natural exponent, a power of a product.
// Simplify makes these when it folds (u^(1/2))^2 into u or merges radicals.
bool NeedsExpansion(const TermTyp* t) {
  return AnyNode(t, [](const TermTyp* n) {
    if (n->Kind == tkProduct) return n->Left->Kind == tkSum || n->Right->Kind == tkSum;
    if (n->Kind != tkPower) return false;
    if (n->Left->Kind == tkProduct) return true;
    return n->Left->Kind == tkSum && n->Right->Kind == tkNumber && IsInteger(n->Right->Value) &&
           !n->Right->Value.Negative;
  });
}

// The per-summand arrays of SolveSummands: summand k is c[k] * b[k]^e[k]; a
// null coefficient counts as 1, a null base means no base (exponent 0).
struct tEntries {
  PTermTypArray c, b;
  GRaZListeTyp e;
  tEntries() = default;
  tEntries(const tEntries&) = delete;
  tEntries& operator=(const tEntries&) = delete;
  ~tEntries() {
    FreeAll(c);
    FreeAll(b);
  }
  size_t Size() const { return c.size(); }
  void Swap(size_t i, size_t j) {
    std::swap(c[i], c[j]);
    std::swap(b[i], b[j]);
    std::swap(e[i], e[j]);
  }
  // Entry j is dropped; the last entry moves into its place.
  void Remove(size_t j) {
    if (c[j]) tAnalyse::FreeTerm(c[j]);
    if (b[j]) tAnalyse::FreeTerm(b[j]);
    size_t last = Size() - 1;
    if (j != last) {
      c[j] = c[last];
      b[j] = b[last];
      e[j] = e[last];
    }
    c.pop_back();
    b.pop_back();
    e.pop_back();
  }
  bool IsRadical(size_t k) const { return !IsInteger(e[k]); }
};

// Decrements the solver's nesting counter on every way out.
struct tDepthGuard {
  int& Depth;
  explicit tDepthGuard(int& depth) : Depth(depth) { ++Depth; }
  ~tDepthGuard() { --Depth; }
};

PTermTypArray Only(PTermTyp t) { return PTermTypArray{t}; }

}  // namespace

// ---------------------------------------------------------------------------
// Tree queries
// ---------------------------------------------------------------------------

bool tAnalyse::ContainsTerm(const TermTyp* T, const TermTyp* X) {
  if (!T || !X) return false;
  return AnyNode(T, [&](const TermTyp* n) { return n->Kind == X->Kind && TermsEqual(n, X); });
}

bool tAnalyse::IsNameFree(const TermTyp* T) {
  return !T || !AnyNode(T, [](const TermTyp* n) { return n->Kind == tkName; });
}

// ---------------------------------------------------------------------------
// Summand lists
// ---------------------------------------------------------------------------

PTermTypArray tAnalyse::SplitSummands(PTermTyp& F) {
  PTermTypArray S;
  if (!F) return S;
  // Simplify can bring back products of sums (u^(1/2)*u^(1/2) -> u), so
  // expand again until nothing is left to multiply out.
  for (int round = 0; round < MaxExpandRounds; ++round) {
    Expand(F);
    if (Error) break;
    Simplify(F);
    if (Error || !NeedsExpansion(F)) break;
  }
  const TermTyp* t = F;
  for (; t->Kind == tkSum; t = t->Right) S.push_back(CopyTerm(t->Left));
  S.push_back(CopyTerm(t));
  return S;
}

void tAnalyse::ClearDenominators(PTermTypArray& S, const TermTyp* X) {
  // c*B^(-m) + R = 0 -> c + B^m*R = 0 for every B containing X, until no
  // such factor is left.
  for (int pass = 0; pass < MaxClearPasses && !Error; ++pass) {
    bool removed = false;
    for (size_t k = 0; k < S.size(); ++k) {
      PTermTypArray kept, multipliers;
      for (const TermTyp* f : Factors(S[k])) {
        if (f->Kind == tkPower && f->Right->Kind == tkNumber && f->Right->Value.Negative &&
            !IsZero(f->Right->Value) && ContainsTerm(f->Left, X)) {
          GRaZTyp m = f->Right->Value;
          m.Negative = false;
          multipliers.push_back(Node(tkPower, CopyTerm(f->Left), Number(m)));
        } else {
          kept.push_back(CopyTerm(f));
        }
      }
      if (multipliers.empty()) {
        FreeAll(kept);
        continue;
      }
      removed = true;
      // S[k] keeps its other factors (the number 1 when none is left).
      PTermTyp rest = nullptr;
      for (size_t i = kept.size(); i-- > 0;) rest = rest ? Node(tkProduct, kept[i], rest) : kept[i];
      kept.clear();
      FreeTerm(S[k]);
      S[k] = rest ? rest : Integer(*this, 1);
      for (size_t i = 0; i < S.size(); ++i) {
        if (i == k) continue;
        for (const PTermTyp m : multipliers) S[i] = Node(tkProduct, CopyTerm(m), S[i]);
      }
      FreeAll(multipliers);
    }
    if (!removed) return;
    // Expand, split and simplify the new summands; like terms merge here.
    PTermTyp F = nullptr;
    for (size_t i = S.size(); i-- > 0;) F = F ? Node(tkSum, S[i], F) : S[i];
    S.clear();
    if (!F) F = Integer(*this, 0);
    S = SplitSummands(F);
    FreeTerm(F);
  }
}

PTermTyp tAnalyse::CoefficientOfDegree(const PTermTypArray& c, const GRaZListeTyp& e, uint32_t k) {
  for (size_t i = e.size(); i-- > 0;) {
    if (!IsInteger(e[i]) || e[i].Negative || !NatIsWord(e[i].Numerator, k)) continue;
    return c[i] ? CopyTerm(c[i]) : Integer(*this, 1);  // an unset coefficient is 1
  }
  return Integer(*this, 0);
}

// ---------------------------------------------------------------------------
// The core
// ---------------------------------------------------------------------------

namespace {

// c[k] * b[k]^e[k] as a new tree.
PTermTyp EntryTerm(tAnalyse& k, const tEntries& E, size_t i) {
  PTermTyp c = E.c[i] ? tAnalyse::CopyTerm(E.c[i]) : nullptr;
  if (!E.b[i] || IsZero(E.e[i])) return c ? c : Integer(k, 1);
  PTermTyp power = Node(tkPower, tAnalyse::CopyTerm(E.b[i]), Number(E.e[i]));
  return c ? Node(tkProduct, c, power) : power;
}

PTermTyp CoefficientOrOne(tAnalyse& k, const tEntries& E, size_t i) {
  return E.c[i] ? tAnalyse::CopyTerm(E.c[i]) : Integer(k, 1);
}

// Classification. Fills E from S; false when the list is not polynomial in X.
bool Classify(tAnalyse& k, const PTermTypArray& S, const TermTyp* X, tEntries& E, bool& negative) {
  bool polynomial = true;
  for (const TermTyp* s : S) {
    E.c.push_back(nullptr);
    E.b.push_back(nullptr);
    E.e.push_back(k.RatZero());
    PTermTyp& c = E.c.back();
    PTermTyp& b = E.b.back();
    GRaZTyp& e = E.e.back();
    if (k.TermsEqual(s, X)) {
      // s = X: 1 * X^1
      c = Integer(k, 1);
      b = tAnalyse::CopyTerm(X);
      e = k.RatOne();
    } else if (s->Kind == tkPower) {
      if (!k.ContainsTerm(s->Left, X)) {
        c = tAnalyse::CopyTerm(s);
        if (k.ContainsTerm(s->Right, X)) polynomial = false;  // a^f(X)
      } else if (s->Right->Kind == tkNumber) {
        // u^v: 1 * u^v
        c = Integer(k, 1);
        b = tAnalyse::CopyTerm(s->Left);
        e = s->Right->Value;
        if (e.Negative) negative = true;
      } else {
        polynomial = false;
      }
    } else if (s->Kind == tkProduct) {
      for (const TermTyp* f : Factors(s)) {
        // a second factor with X beside one of nonzero exponent: no polynomial
        const bool hadExponent = b && !IsZero(e);
        if (k.TermsEqual(f, X)) {
          if (hadExponent) polynomial = false;
          else {
            if (b) tAnalyse::FreeTerm(b);
            b = tAnalyse::CopyTerm(X);
            e = k.RatOne();
          }
          if (!c) c = Integer(k, 1);
        } else if (f->Kind == tkPower && f->Right->Kind == tkNumber && k.ContainsTerm(f->Left, X)) {
          if (hadExponent) polynomial = false;
          else {
            if (b) tAnalyse::FreeTerm(b);
            b = tAnalyse::CopyTerm(f->Left);
            e = f->Right->Value;
          }
          if (f->Right->Value.Negative) negative = true;
        } else if (k.ContainsTerm(f, X)) {
          polynomial = false;
        } else {
          c = c ? Node(tkProduct, c, tAnalyse::CopyTerm(f)) : tAnalyse::CopyTerm(f);
        }
      }
    } else {
      // a number, a name, a function (or anything else): a coefficient
      c = tAnalyse::CopyTerm(s);
      if (k.ContainsTerm(s, X)) polynomial = false;
    }
  }
  return polynomial;
}

// Normal form. Base 1 for the constant entries, like entries merged, entries
// sorted by ascending absolute exponent, zero coefficients dropped.
void NormalForm(tAnalyse& k, tEntries& E) {
  // (a base to the power 0 is the constant 1 as well)
  for (size_t i = 0; i < E.Size(); ++i)
    if (!E.b[i] || IsZero(E.e[i])) {
      if (E.b[i]) tAnalyse::FreeTerm(E.b[i]);
      E.b[i] = Integer(k, 1);
      E.e[i] = k.RatZero();
    }
  // c_i*b^e + c_j*b^e -> (c_i + c_j)*b^e. The coefficients of an entry are
  // chained in the order they merge, ((c_i + c_j) + c_k) + ..., and the
  // chain is simplified once at the end, innermost sum first: the same as
  // simplifying after every merge, without simplifying the merged part again
  // each time (hundreds of like entries come from a raised sum of names).
  std::vector<char> merged(E.Size(), 0);
  for (size_t i = 0; i < E.Size(); ++i) {
    for (size_t j = i + 1; j < E.Size();) {
      if (k.RatEqual(E.e[j], E.e[i]) && k.TermsEqual(E.b[j], E.b[i])) {
        PTermTyp left = E.c[i] ? std::exchange(E.c[i], nullptr) : Integer(k, 1);
        PTermTyp right = E.c[j] ? std::exchange(E.c[j], nullptr) : Integer(k, 1);
        E.c[i] = Node(tkSum, left, right);
        merged[i] = 1;
        E.Remove(j);
        merged[j] = merged.back();
        merged.pop_back();
        continue;  // the moved entry is compared next
      }
      if (k.RatAbsLess(E.e[j], E.e[i])) {
        E.Swap(i, j);
        std::swap(merged[i], merged[j]);
      }
      ++j;
    }
  }
  for (size_t i = 0; i < E.Size(); ++i)
    if (merged[i]) k.Simplify(E.c[i]);
  // A zero coefficient adds nothing; it would only fake the degree. One entry
  // stays so that 0 = 0 keeps its coefficient 0.
  for (size_t i = E.Size(); i-- > 0;)
    if (E.Size() > 1 && E.c[i] && IsZeroNumber(E.c[i])) {
      tAnalyse::FreeTerm(E.c[i]);
      tAnalyse::FreeTerm(E.b[i]);
      E.c.erase(E.c.begin() + static_cast<std::ptrdiff_t>(i));
      E.b.erase(E.b.begin() + static_cast<std::ptrdiff_t>(i));
      E.e.erase(E.e.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

PTermTypArray tAnalyse::SolveSummands(PTermTypArray& S, const TermTyp* X) {
  tDepthGuard guard(SolveDepth);
  if (SolveDepth > MaxSolveDepth || S.empty() || !X) return Only(Marker(MoreMarker));

  // A new equation G = 0 in the variable V, solved one level deeper. A tree
  // that grows beyond the expansion budget ends in the marker.
  auto solveAgain = [&](PTermTyp G, const TermTyp* V) -> PTermTypArray {
    tTermList next(SplitSummands(G));
    FreeTerm(G);
    if (Error) {
      Error = 0;
      return Only(Marker(MoreMarker));
    }
    return SolveSummands(next.Items, V);
  };

  // Classify the summands.
  tEntries E;
  bool negative = false;
  bool polynomial = Classify(*this, S, X, E, negative);
  if (negative) {
    ClearDenominators(S, X);
    if (Error) {
      Error = 0;
      return Only(Marker(MoreMarker));
    }
    return SolveSummands(S, X);
  }
  if (!polynomial) return Only(Marker(MoreMarker));
  for (PTermTyp& c : E.c)
    if (c) Simplify(c);
  if (Error) {
    Error = 0;
    return Only(Marker(MoreMarker));
  }

  // Normal form.
  NormalForm(*this, E);
  const size_t n = E.Size();

  // Survey of the radical entries (exponent with a denominator > 1).
  std::vector<size_t> radicals;
  size_t squareRoots = 0;
  bool shared = true;
  for (size_t i = 0; i < n; ++i) {
    if (!E.IsRadical(i)) continue;
    if (NatIsWord(E.e[i].Denominator, 2)) ++squareRoots;
    if (!radicals.empty()) {
      size_t first = radicals.front();
      if (!TermsEqual(E.b[i], E.b[first]) || !NatEqual(E.e[i].Denominator, E.e[first].Denominator))
        shared = false;
    }
    radicals.push_back(i);
  }

  PTermTypArray R;

  // No radical entry: a polynomial in the common base.
  if (radicals.empty()) {
    // Different bases (x^2 + sin(x)^2) are no polynomial in one base.
    const TermTyp* base = nullptr;
    for (size_t i = 0; i < n; ++i) {
      if (IsZero(E.e[i])) continue;
      if (!base) base = E.b[i];
      else if (!TermsEqual(base, E.b[i])) return Only(Marker(MoreMarker));
    }
    // b^e0*(...) -> the root 0 first, exponents lowered by e0
    if (!IsZero(E.e[0])) {
      R.push_back(Integer(*this, 0));
      GRaZTyp lower = E.e[0];
      lower.Negative = !lower.Negative;
      for (GRaZTyp& e : E.e) e = RatAdd(e, lower);
    }
    const GRaZTyp& top = E.e[n - 1];
    const uint32_t d = top.Numerator.size() == 1 && top.Numerator[0] < 3 ? top.Numerator[0] : 3;
    if (d == 0) {
      PTermTyp c0 = CoefficientOfDegree(E.c, E.e, 0);
      if (IsZeroNumber(c0) && R.empty()) R.push_back(Marker(AllMarker));  // 0 = 0
      FreeTerm(c0);
    } else if (d == 1) {
      // c0 + c1*b = 0 -> b = (-1)*(c0*c1^(-1))
      PTermTyp c0 = CoefficientOfDegree(E.c, E.e, 0);
      PTermTyp c1 = CoefficientOfDegree(E.c, E.e, 1);
      R.push_back(Negated(*this, Node(tkProduct, c0, Node(tkPower, c1, Integer(*this, 1, true)))));
    } else if (d == 2) {
      // c0 + c1*b + c2*b^2 = 0 -> b = (-1)*p +- (p^2 + (-1)*q)^(1/2)
      PTermTyp c0 = CoefficientOfDegree(E.c, E.e, 0);
      PTermTyp c1 = CoefficientOfDegree(E.c, E.e, 1);
      PTermTyp c2 = CoefficientOfDegree(E.c, E.e, 2);
      PTermTyp p = Node(tkProduct, c1,
                        Node(tkPower, Node(tkProduct, Integer(*this, 2), CopyTerm(c2)),
                             Integer(*this, 1, true)));
      PTermTyp q = Node(tkProduct, c0, Node(tkPower, c2, Integer(*this, 1, true)));
      PTermTyp root = Node(tkPower,
                           Node(tkSum, Node(tkPower, CopyTerm(p), Integer(*this, 2)), Negated(*this, q)),
                           Number(RatFromInts(1, 2, false)));
      // The candidates keep the root as built; only a copy is simplified, to
      // see whether the discriminant vanishes (one double root). Simplifying
      // the candidate's root here would let its base -(-1-sqrt(2)) be split
      // into imaginary factors before Solve expands it as a whole.
      PTermTyp check = CopyTerm(root);
      Simplify(check);
      const bool doubleRoot = IsZeroNumber(check);
      FreeTerm(check);
      if (Error) {
        // only a degenerate coefficient gets here; no root can be trusted
        Error = 0;
        FreeTerm(p);
        FreeTerm(root);
        R.push_back(Marker(MoreMarker));
        return R;
      }
      if (doubleRoot) {
        R.push_back(Node(tkSum, Negated(*this, p), root));
      } else {
        R.push_back(Node(tkSum, Negated(*this, CopyTerm(p)), CopyTerm(root)));
        R.push_back(Node(tkSum, Negated(*this, p), Negated(*this, root)));
      }
    } else {
      R.push_back(Marker(MoreMarker));
    }
    // The roots found are values of the base (sin(x) = 1/2), not of X: the
    // check keeps only those that happen to be values of X as well, so the
    // answer cannot claim to be complete.
    if (base && !TermsEqual(base, X) && (R.empty() || !IsMarker(R.back()))) R.push_back(Marker(MoreMarker));
    return R;
  }

  // One radical entry, or two with a square root among them: isolate one
  // radical c*u^(p/q) and raise the equation to its q-th power:
  // c^q*u^p + (-1)*((-1)*W)^q = 0.
  auto isolate = [&](size_t j) -> PTermTypArray {
    PTermTyp W = nullptr;
    for (size_t i = 0; i < n; ++i)
      if (i != j) W = AddTo(W, EntryTerm(*this, E, i));
    if (!W) W = Integer(*this, 0);  // c*u^(p/q) = 0 alone
    const GNZTyp& p = E.e[j].Numerator;
    const GNZTyp& q = E.e[j].Denominator;
    // the rest counts by its summands: x-free summands may share one entry
    if (TooManySummands(std::max(n - 1, tTreeBudget::SummandCount(W)), q)) {
      FreeTerm(W);
      return Only(Marker(MoreMarker));
    }
    PTermTyp isolated = Node(tkProduct, Node(tkPower, CoefficientOrOne(*this, E, j), Natural(q)),
                             Node(tkPower, CopyTerm(E.b[j]), Natural(p)));
    PTermTyp other = Negated(*this, Node(tkPower, Negated(*this, W), Natural(q)));
    return solveAgain(Node(tkSum, isolated, other), X);
  };

  if (radicals.size() == 1) return isolate(radicals[0]);

  if (radicals.size() == 2 && squareRoots > 0) {
    size_t j = radicals[0];
    if (squareRoots == 1)  // the radical whose denominator exceeds 2
      j = NatIsWord(E.e[radicals[0]].Denominator, 2) ? radicals[1] : radicals[0];
    return isolate(j);
  }

  if (!shared) return Only(Marker(MoreMarker));

  const TermTyp* b = E.b[radicals[0]];
  const GNZTyp q = E.e[radicals[0]].Denominator;

  if (!NatIsWord(q, 2)) {
    // t = b^(1/q): c*b^(p/q) -> c*t^p, and with b = X also c*X^m -> c*t^(m*q).
    const bool baseIsX = TermsEqual(b, X);
    GRaZTyp qRat;
    qRat.Numerator = q;
    tTermPtr t(NewName(SubstitutionName));
    PTermTyp G = nullptr;
    for (size_t i = 0; i < n; ++i) {
      if (IsZero(E.e[i])) {
        G = AddTo(G, CoefficientOrOne(*this, E, i));
        continue;
      }
      if (!E.IsRadical(i) && !(baseIsX && TermsEqual(E.b[i], X))) {
        // a power of X beside radicals of another base: not in t
        FreeTerm(G);
        return Only(Marker(MoreMarker));
      }
      PTermTyp power = Node(tkPower, CopyTerm(t.get()), Number(RatMul(E.e[i], qRat)));
      G = AddTo(G, Node(tkProduct, CoefficientOrOne(*this, E, i), power));
    }
    tTermList inT(solveAgain(G, t.get()));
    for (PTermTyp& s : inT.Items) {
      if (IsMarker(s)) {
        // markers are answers as they stand, never raised to a power
        R.push_back(s);
        s = nullptr;
        continue;
      }
      PTermTyp power = Node(tkPower, s, Natural(q));
      s = nullptr;
      if (baseIsX) {
        // X = t^q
        Expand(power);
        Simplify(power);
        if (Error) {
          Error = 0;
          FreeTerm(power);
          continue;
        }
        R.push_back(power);
      } else {
        // b = t^q, solved for X
        tTermList inX(solveAgain(Node(tkSum, CopyTerm(b), Negated(*this, power)), X));
        for (PTermTyp& r : inX.Items) {
          R.push_back(r);
          r = nullptr;
        }
      }
    }
    return R;
  }

  // Three or more square roots of one base b: A*b^(1/2) + W = 0 with
  // A = sum c_k*b^(m_k div 2), then A^2*b + (-1)*((-1)*W)^2 = 0.
  PTermTyp A = nullptr;
  PTermTyp W = nullptr;
  for (size_t i = 0; i < n; ++i) {
    if (!E.IsRadical(i)) {
      W = AddTo(W, EntryTerm(*this, E, i));
      continue;
    }
    GNZTyp whole = NatDiv(E.e[i].Numerator, q);
    PTermTyp term = CoefficientOrOne(*this, E, i);
    if (!NatIsWord(whole, 0)) term = Node(tkProduct, term, Node(tkPower, CopyTerm(b), Natural(whole)));
    A = AddTo(A, term);
  }
  if (!W) W = Integer(*this, 0);
  const GNZTyp two = NatFromInt(2);
  if (TooManySummands(tTreeBudget::SummandCount(A), two) || TooManySummands(tTreeBudget::SummandCount(W), two)) {
    FreeTerm(A);
    FreeTerm(W);
    return Only(Marker(MoreMarker));
  }
  PTermTyp squared = Node(tkProduct, Node(tkPower, A, Integer(*this, 2)), CopyTerm(b));
  PTermTyp other = Negated(*this, Node(tkPower, Negated(*this, W), Integer(*this, 2)));
  return solveAgain(Node(tkSum, squared, other), X);
}

// ---------------------------------------------------------------------------
// Solve and the candidate check
// ---------------------------------------------------------------------------

PTermTypArray tAnalyse::Solve(const TermTyp* Left, const TermTyp* Right, const TermTyp* X) {
  PTermTypArray L;
  if (!Left || !Right || !X || Error) return L;
  // F = Left + (-1)*Right
  PTermTyp F = IsZeroNumber(Right) ? CopyTerm(Left)
                                   : Node(tkSum, CopyTerm(Left), Negated(*this, CopyTerm(Right)));
  // The check substitutes into the equation as given: the expanded F splits
  // (u*v)^(1/2) into u^(1/2)*v^(1/2), which is false for negative u and v,
  // so sqrt(-x) = 1 would lose its root -1 there.
  tTermPtr given(CopyTerm(F));
  tTermList R;
  {
    tTermList S(SplitSummands(F));
    if (Error == ecNumberRange) {
      // too large to multiply out: not an error of the equation
      Error = 0;
      R.Items.push_back(Marker(MoreMarker));
    } else if (Error) {
      FreeTerm(F);
      return L;
    } else {
      ClearDenominators(S.Items, X);
      if (Error) {
        Error = 0;
        R.Items.push_back(Marker(MoreMarker));
      } else {
        R.Items = SolveSummands(S.Items, X);
        if (Error) {
          Error = 0;
          FreeAll(R.Items);
          R.Items.push_back(Marker(MoreMarker));
        }
      }
    }
  }

  for (PTermTyp& r : R.Items) {
    Expand(r);
    Simplify(r);
    bool keep = false;
    if (Error) {
      Error = 0;
    } else if (r->Kind == tkNumber) {
      // exact: F(r) simplifies to the number 0, and every part of F is
      // defined at r (Simplify cancels sqrt(r-1) - sqrt(r-1) also at r = 0)
      PTermTyp t = SubstituteTerm(given.get(), X, r);
      PTermTyp value = Error ? nullptr : CopyTerm(t);
      if (value) Approximate(value);
      if (!Error) Simplify(t);
      keep = !Error && IsZeroNumber(t);
      Error = 0;
      FreeTerm(t);
      if (value) FreeTerm(value);
    } else if (IsNameFree(r)) {
      // irrational: |F(r)| below the tolerance
      PTermTyp t = SubstituteTerm(given.get(), X, r);
      Approximate(t);
      keep = !Error && t->Kind == tkNumber && std::fabs(t->Approx) < CheckTolerance;
      Error = 0;
      FreeTerm(t);
    } else {
      keep = true;  // names (parameters, _pi, the markers): no check possible
    }
    // the same solution found twice (t and -t of an even root) counts once
    for (const TermTyp* l : L)
      if (keep && TermsEqual(l, r)) keep = false;
    if (keep) {
      L.push_back(r);
      r = nullptr;
    }
  }
  FreeTerm(F);
  return L;
}

// ---------------------------------------------------------------------------
// The console command
// ---------------------------------------------------------------------------

std::string tAnalyse::SolveCommand(const std::string& equation, const std::string& variable) {
  if (Error) return "";
  const size_t eq = equation.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == equation.size()) {
    Error = ecNotAnEquation;
    return "";
  }
  // Normal form of one argument; an empty one gets its own code instead of
  // Normalize's code 6.
  auto normal = [&](const std::string& text, int32_t emptyCode, std::string& out) {
    if (Error) return false;
    out = Normalize(text);
    if (out.empty()) {
      Error = emptyCode;
      return false;
    }
    return Error == 0;
  };
  std::string left, right, var;
  if (!normal(equation.substr(0, eq), ecNotAnEquation, left) ||
      !normal(equation.substr(eq + 1), ecNotAnEquation, right) || !normal(variable, ecBadCharacter, var))
    return "";
  tTermPtr l(ParseTerm(left));
  tTermPtr r(Error ? nullptr : ParseTerm(right));
  tTermPtr x(Error ? nullptr : ParseTerm(var));
  if (Error) return "";

  tTermList L(Solve(l.get(), r.get(), x.get()));
  std::string answer = "L={";
  for (size_t i = 0; i < L.Items.size() && !Error; ++i) {
    if (i > 0) answer += ";";
    answer += FormatTerm(L.Items[i], 0);
  }
  if (Error) {
    // a failing solver answers with the empty set
    Error = 0;
    return "L={}";
  }
  return answer + "}";
}
