// The simplifier: rewrites a tree in place into the canonical form that the
// rest of the algebra relies on.
//
// Sums and products (chains a + (b + (c + d)), the same for *):
//   simplify the operands, flatten ((a+b)+c -> a+(b+c)), bubble-sort by
//   TermPrecedes, fold the numbers into one leading number, then merge like
//   operands:  k1*u + k2*u -> (k1+k2)*u        w^e1 * w^e2 -> w^(e1+e2)
//   (the sort puts them next to each other; the few it leaves apart are
//   merged as well). A merge that leaves a zero, a number, a product or a
//   sum among the operands, or upsets the order, runs the chain steps once
//   more.
// Powers B^E:
//   (b^e1)^E      -> b^(e1*E)          no condition: (x^2)^(1/2) -> x;
//                                      the rules below then apply to it
//   1^E -> 1;  q^n -> exact for an integer n;  0^E -> 0, 0^(-n) code 1
//   q^(p/q')      -> roots pulled out (ExtractRoot); no unit fraction as base;
//                    a negative q stays as it is (no root of it is taken)
//   _e^(a*ln(w))  -> w^a;   _e^ln(w) -> w
//   u^1 -> u;  u^0 -> 1;  (u*v)^n -> u^n * v^n for an integer n
// Functions: the argument first (not for arcosh), then exact values at 0, 1
//   and rational multiples of _pi, then the parity rule:
//   odd  f(-u) -> (-1)*f(u)          even  f(-u) -> f(u)
//   arcoth is odd like artanh; arsech gets no sign rule (see FunctionRules).
//
// Every operation is exact. Chains are walked in loops, never by recursion
// per operand, and each nesting level counts towards MaxTermDepth (code 5
// beyond it), so neither long nor deep input can exhaust the stack. Each step
// returns whether its result is a fixed point of Simplify, and a node built
// from simplified parts takes only its own rules (SimplifyBuilt): the rules
// that simplify a part "again" never walk a simplified subtree once more,
// which keeps nested terms from costing once per enclosing level.
#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "kernel/nat_words.h"
#include "kernel/u_vtr_kernel.h"

namespace {

// Numbers above this many bits are not handed to the trial-division prime
// factorisation whole; only their small prime factors are split off.
constexpr int64_t MaxFactorBits = 40;
constexpr uint32_t SmallFactorLimit = 65536;

bool IsNumber(const TermTyp* t) { return t && t->Kind == tkNumber; }

bool IsZeroValue(const GRaZTyp& q) { return NatIsZero(q.Numerator); }
bool IsIntegerValue(const GRaZTyp& q) { return NatIsWord(q.Denominator, 1); }
bool IsUnitValue(const GRaZTyp& q) { return !NatIsZero(q.Numerator) && q.Numerator == q.Denominator; }
bool IsOneValue(const GRaZTyp& q) { return !q.Negative && IsUnitValue(q); }
bool IsMinusOneValue(const GRaZTyp& q) { return q.Negative && IsUnitValue(q); }

bool IsZeroNumber(const TermTyp* t) { return IsNumber(t) && IsZeroValue(t->Value); }
bool IsOneNumber(const TermTyp* t) { return IsNumber(t) && IsOneValue(t->Value); }
bool IsMinusOneNumber(const TermTyp* t) { return IsNumber(t) && IsMinusOneValue(t->Value); }
bool IsNegativeNumber(const TermTyp* t) { return IsNumber(t) && t->Value.Negative && !IsZeroValue(t->Value); }

bool HasLead(const TermTyp* t) { return t->Kind == tkProduct && IsNumber(t->Left); }
bool HasNegativeLead(const TermTyp* t) { return HasLead(t) && IsNegativeNumber(t->Left); }

bool IsPi(const TermTyp* t) { return t->Kind == tkName && t->IsConstant && t->Name == "_pi"; }
bool IsE(const TermTyp* t) { return t->Kind == tkName && t->Name == "_e"; }

// r*_pi: a product of a number and the constant _pi, nothing else.
const GRaZTyp* PiMultiple(const TermTyp* t) {
  if (t->Kind == tkProduct && IsNumber(t->Left) && t->Right && IsPi(t->Right)) return &t->Left->Value;
  return nullptr;
}

bool IsOddFunction(uint32_t kind) {
  switch (kind) {
    case tkSin: case tkTan: case tkCot: case tkCsc: case tkSinh: case tkTanh: case tkCoth:
    case tkCsch: case tkArcsin: case tkArctan: case tkArccot: case tkArccsc: case tkArsinh:
    case tkArtanh: case tkArcoth: case tkArcsch:
      return true;
    default:
      return false;
  }
}

bool IsEvenFunction(uint32_t kind) {
  return kind == tkCos || kind == tkSec || kind == tkCosh || kind == tkSech;
}

bool FitsU64(const GNZTyp& a, uint64_t& v) {
  if (NatBitLength(a) > 62) return false;
  v = 0;
  for (size_t i = a.size(); i-- > 0;) v = (v << 31) | a[i];
  return true;
}

// A number's value modulo the prime 2^61-1: n * d^(-1), the same for every
// form of the fraction (1/2 and 2/4) unless the prime divides the reduced
// denominator or the common factor, which gives the constant p instead.
uint64_t ValueKey(const GRaZTyp& v) {
  constexpr uint64_t P = (uint64_t{1} << 61) - 1;
  auto mulMod = [](uint64_t a, uint64_t b) {
    const unsigned __int128 x = static_cast<unsigned __int128>(a) * b;
    const uint64_t r = static_cast<uint64_t>(x & P) + static_cast<uint64_t>(x >> 61);
    return r >= P ? r - P : r;
  };
  auto mod = [&](const GNZTyp& a) {  // digits base 2^31, most significant last
    uint64_t r = 0;
    for (size_t i = a.size(); i-- > 0;) {
      r = mulMod(r, uint64_t{1} << 31) + a[i];
      if (r >= P) r -= P;
    }
    return r;
  };
  const uint64_t d = mod(v.Denominator);
  if (d == 0) return P;
  if (d == 1) return mod(v.Numerator);  // integers, most numbers in terms
  uint64_t inverse = 1, base = d;  // d^(P-2) = d^(-1)
  for (uint64_t e = P - 2; e != 0; e >>= 1) {
    if (e & 1) inverse = mulMod(inverse, base);
    base = mulMod(base, base);
  }
  return mulMod(mod(v.Numerator), inverse);
}

// A hash of the top of a tree that agrees with TermsEqual: equal trees have
// equal keys (numbers count by their value, which is the same for 1/2 and
// 2/4). It looks at a bounded number of nodes, so keying every operand of a
// chain costs as much as the chain is long, however large the operands are.
uint64_t ShapeKey(const TermTyp* t) {
  constexpr int MaxNodes = 24;
  const TermTyp* stack[MaxNodes];
  int top = 0, seen = 0;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  if (t) stack[top++] = t;
  while (top > 0 && seen < MaxNodes) {
    const TermTyp* n = stack[--top];
    ++seen;
    mix(n->Kind);
    if (n->Kind == tkName) {
      for (char c : n->Name) mix(static_cast<unsigned char>(c));
    } else if (n->Kind == tkNumber) {
      mix(n->Value.Negative ? 2 : 3);
      mix(ValueKey(n->Value));
    }
    // the right operand is pushed first so that the left one is read first
    if (n->Right && top < MaxNodes) stack[top++] = n->Right;
    if (n->Left && top < MaxNodes) stack[top++] = n->Left;
  }
  return h;
}

// How many operands of a chain have each key, so that the search for like
// operands beyond the neighbours runs only where there can be any.
class tKeyCounts {
 public:
  explicit tKeyCounts(const std::vector<uint64_t>& keys) {
    std::vector<uint64_t> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    for (uint64_t k : sorted) {
      if (Counts.empty() || Counts.back().first != k) Counts.emplace_back(k, 0);
      ++Counts.back().second;
    }
  }
  size_t Count(uint64_t key) const {
    auto it = Find(key);
    return it != Counts.end() && it->first == key ? it->second : 0;
  }
  void Remove(uint64_t key) {
    auto it = Find(key);
    if (it != Counts.end() && it->first == key && it->second > 0) --it->second;
  }

 private:
  using tEntry = std::pair<uint64_t, size_t>;
  std::vector<tEntry>::iterator Find(uint64_t key) {
    return std::lower_bound(Counts.begin(), Counts.end(), key, [](const tEntry& e, uint64_t k) { return e.first < k; });
  }
  std::vector<tEntry>::const_iterator Find(uint64_t key) const {
    return std::lower_bound(Counts.begin(), Counts.end(), key, [](const tEntry& e, uint64_t k) { return e.first < k; });
  }
  std::vector<tEntry> Counts;
};

// Frees and removes the operands [from, to) of a chain with their flags.
void EraseOperands(std::vector<PTermTyp>& ops, std::vector<char>& stable, size_t from, size_t to) {
  for (size_t m = from; m < to; ++m) tAnalyse::FreeTerm(ops[m]);
  const auto first = static_cast<std::ptrdiff_t>(from), last = static_cast<std::ptrdiff_t>(to);
  ops.erase(ops.begin() + first, ops.begin() + last);
  stable.erase(stable.begin() + first, stable.begin() + last);
}

// The operands of a chain while like ones are merged: the term, its
// stability flag and its shape key stay in step when operands go.
class tLikeOperands {
 public:
  /// `keyOf` gives the part of an operand that like operands share.
  template <class tKeyOf>
  tLikeOperands(std::vector<PTermTyp>& ops, std::vector<char>& stable, tKeyOf keyOf)
      : Ops(ops), Stable(stable), Keys(KeysOf(ops, keyOf)), Counts(Keys) {}

  /// The end of the run of operands after i that `like` accepts, and in
  /// `apart` the later ones it accepts, searched only when the keys say
  /// there are some.
  template <class tLike>
  size_t FindLike(size_t i, tLike like, std::vector<size_t>& apart) const {
    auto alike = [&](size_t m) { return Keys[m] == Keys[i] && like(Ops[m]); };
    size_t j = i + 1;
    while (j < Ops.size() && alike(j)) ++j;
    apart.clear();
    if (Counts.Count(Keys[i]) > j - i)
      for (size_t m = j + 1; m < Ops.size(); ++m)
        if (alike(m)) apart.push_back(m);
    return j;
  }

  /// Removes the operands merged into operand i: the run (i, j) and those
  /// in `apart` (ascending, all beyond j).
  void RemoveMerged(size_t i, size_t j, const std::vector<size_t>& apart) {
    for (size_t n = apart.size(); n-- > 0;) Remove(apart[n], apart[n] + 1);
    Remove(i + 1, j);
  }

 private:
  template <class tKeyOf>
  static std::vector<uint64_t> KeysOf(const std::vector<PTermTyp>& ops, tKeyOf keyOf) {
    std::vector<uint64_t> keys(ops.size());
    for (size_t m = 0; m < ops.size(); ++m) keys[m] = ShapeKey(keyOf(ops[m]));
    return keys;
  }
  void Remove(size_t from, size_t to) {
    if (from >= to) return;
    EraseOperands(Ops, Stable, from, to);
    for (size_t m = from; m < to; ++m) Counts.Remove(Keys[m]);
    Keys.erase(Keys.begin() + static_cast<std::ptrdiff_t>(from), Keys.begin() + static_cast<std::ptrdiff_t>(to));
  }

  std::vector<PTermTyp>& Ops;
  std::vector<char>& Stable;
  std::vector<uint64_t> Keys;
  tKeyCounts Counts;
};

// Takes the subtree out of its slot, leaving null there.
PTermTyp Take(PTermTyp& slot) {
  PTermTyp t = slot;
  slot = nullptr;
  return t;
}

// T := its child in `slot`; the rest of T is freed.
void ReplaceByChild(PTermTyp& T, PTermTyp& slot) {
  PTermTyp child = Take(slot);
  tAnalyse::FreeTerm(T);
  T = child;
}

}  // namespace

// ---------------------------------------------------------------------------

void tAnalyse::RotateChain(PTermTyp node, int direction) {
  if (!node || (node->Kind != tkSum && node->Kind != tkProduct)) return;
  if (direction == 1 && node->Left && node->Left->Kind == node->Kind) {
    // (A op B) op D -> A op (B op D), the inner node reused
    PTermTyp inner = node->Left;
    node->Left = inner->Left;
    inner->Left = inner->Right;
    inner->Right = node->Right;
    node->Right = inner;
  } else if (direction == 2 && node->Right && node->Right->Kind == node->Kind) {
    // A op (B op D) -> (A op B) op D
    PTermTyp inner = node->Right;
    node->Right = inner->Right;
    inner->Right = inner->Left;
    inner->Left = node->Left;
    node->Left = inner;
  }
}

void tAnalyse::Simplify(PTermTyp& T) {
  if (T) SimplifyAt(T, 0);
}

namespace {

// A number node whose Approx agrees with its exact value.
PTermTyp MakeNumber(tAnalyse& k, const GRaZTyp& value) {
  PTermTyp t = tAnalyse::NewNumber(value);
  t->Approx = k.RatToFloat(value);
  return t;
}

void SetValue(tAnalyse& k, TermTyp* t, GRaZTyp value) {
  t->Value = std::move(value);
  t->Approx = k.RatToFloat(t->Value);
}

void ReplaceByNumber(tAnalyse& k, PTermTyp& T, const GRaZTyp& value) {
  tAnalyse::FreeTerm(T);
  T = MakeNumber(k, value);
}

GRaZTyp Reciprocal(const GRaZTyp& q) { return GRaZTyp{q.Numerator, q.Denominator, q.Negative}; }

GRaZTyp AbsValue(const GRaZTyp& q) { return GRaZTyp{q.Denominator, q.Numerator, false}; }

}  // namespace

bool tAnalyse::SimplifyAt(PTermTyp& T, int depth) {
  if (!T) return true;
  if (depth > MaxTermDepth) {
    Error = ecBrackets;
    return true;
  }
  switch (T->Kind) {
    case tkSum:
    case tkProduct:
      if (!T->Left || !T->Right) return true;
      return SimplifyChain(T, depth);
    case tkPower:
      if (!T->Left || !T->Right) return true;
      return SimplifyPower(T, depth);
    default:
      if (IsFunctionKind(T->Kind) && T->Left) return SimplifyFunction(T, depth);
      return true;  // empty nodes, numbers and names stay
  }
}

// A chain whose left operand is a chain of the same kind, ((a+b)+c)+d, is
// simplified innermost first, as the recursion over left operands would do
// it, but in a loop.
bool tAnalyse::SimplifyChain(PTermTyp& T, int depth) {
  const uint32_t kind = T->Kind;
  std::vector<PTermTyp*> spine{&T};
  while ((*spine.back())->Left && (*spine.back())->Left->Kind == kind && (*spine.back())->Left->Right)
    spine.push_back(&(*spine.back())->Left);
  bool stable = SimplifyChainNode(*spine.back(), depth, false, true, false);
  for (size_t i = spine.size() - 1; i-- > 0;) stable = SimplifyChainNode(*spine[i], depth, true, stable, false);
  return stable;
}

bool tAnalyse::SimplifyChainNode(PTermTyp& T, int depth, bool leftDone, bool leftStable, bool operandsDone) {
  const uint32_t kind = T->Kind;
  if (kind != tkSum && kind != tkProduct)  // an inner chain folded away
    return operandsDone ? SimplifyBuilt(T, depth) : SimplifyAt(T, depth);
  if (!T->Left || !T->Right) return true;
  // operands: simplify every operand along the right spine
  bool allStable = true;
  bool first = true;
  for (PTermTyp node = T; !operandsDone;) {
    if (first && leftDone)
      allStable = allStable && leftStable;
    else
      allStable = SimplifyAt(node->Left, depth + 1) && allStable;
    first = false;
    if (node->Right && node->Right->Kind == kind && node->Right->Left && node->Right->Right) {
      node = node->Right;
      continue;
    }
    allStable = SimplifyAt(node->Right, depth + 1) && allStable;
    break;
  }
  std::vector<PTermTyp> nodes, ops;
  std::vector<char> stable;
  for (;;) {
    // flatten: (A op B) op D -> A op (B op D) until no operand is a chain
    for (PTermTyp node = T;;) {
      if (node->Left->Kind == kind && node->Left->Left && node->Left->Right) {
        RotateChain(node, 1);
        continue;
      }
      if (node->Right->Kind == kind && node->Right->Left && node->Right->Right) {
        node = node->Right;
        continue;
      }
      break;
    }
    nodes.clear();
    ops.clear();
    for (PTermTyp node = T;; node = node->Right) {
      nodes.push_back(node);
      ops.push_back(node->Left);
      if (node->Right->Kind != kind || !node->Right->Left || !node->Right->Right) {
        ops.push_back(node->Right);
        break;
      }
    }
    for (PTermTyp node : nodes) node->Left = node->Right = nullptr;
    stable.assign(ops.size(), allStable ? 1 : 0);
    // sort
    SortOperands(ops, stable);
    // fold the numbers, then merge like operands
    bool again = false;
    const bool unchanged = kind == tkSum ? FoldAndMergeSum(ops, stable, depth, again)
                                         : FoldAndMergeProduct(ops, stable, depth, again);
    // A merge changes a coefficient or an exponent, and with it the order:
    // pi + 2*pi -> 3*pi must now follow (3*pi)^(-1/2). Then once more.
    if (!unchanged && !again)
      for (size_t i = 0; i + 1 < ops.size() && !again; ++i) again = CompareTerms(ops[i + 1], ops[i], 0) < 0;
    // relink the chain nodes in order; spare ones are freed
    const size_t used = ops.size() - 1;
    for (size_t i = 0; i < used; ++i) {
      nodes[i]->Left = ops[i];
      nodes[i]->Right = i + 1 < used ? nodes[i + 1] : ops.back();
    }
    for (size_t i = used; i < nodes.size(); ++i) FreeTerm(nodes[i]);
    T = used > 0 ? nodes[0] : ops[0];
    const bool allKnown = std::all_of(stable.begin(), stable.end(), [](char c) { return c != 0; });
    // Merged operands are rebuilt from simplified parts by the rules, so a
    // chain whose operands were fixed points is one too.
    if (!again) return allKnown;
    // again: a merge made a zero, a number, a product or a sum among the
    // operands: the node once more. Its operands are simplified by now, so
    // the pass flattens, sorts, folds and merges only; a loop, since a pass
    // may leave work for another one.
    if (T->Kind != kind || !T->Left || !T->Right) return allKnown;
    allStable = allKnown;
  }
}

bool tAnalyse::SimplifyBuilt(PTermTyp& T, int depth) {
  if (!T) return true;
  if (depth > MaxTermDepth) {
    Error = ecBrackets;
    return true;
  }
  switch (T->Kind) {
    case tkSum:
    case tkProduct:
      if (!T->Left || !T->Right) return true;
      return SimplifyChainNode(T, depth, false, true, true);
    case tkPower:
      if (!T->Left || !T->Right) return true;
      return PowerRules(T, depth, true);
    default:
      if (IsFunctionKind(T->Kind) && T->Left) return FunctionRules(T, depth, true);
      return true;
  }
}

// The bubble passes exactly as they would run on the chain: each pass
// compares neighbours left to right and swaps when the right one precedes.
// A pair compared without a swap gives the same answer as long as neither
// operand changes, so a pass only visits the pairs that changed since their
// last comparison, in the same left-to-right order: after a swap at i the
// pass goes on at i + 1 at once, while the pairs i - 1 and i wait for the
// next pass. Same result, but the work follows the number of swaps instead
// of passes times length (an operand moves only one place left per pass).
void tAnalyse::SortOperands(std::vector<PTermTyp>& ops, std::vector<char>& stable) {
  const size_t n = ops.size();
  if (n < 2) return;
  // A long chain (a pasted polynomial, highest power first) would cost the
  // bubble sort below n^2/2 comparisons. A stable merge sort brings it into
  // order first; the bubble sort then only confirms it, or repairs the few
  // places where the order is not transitive. Short chains go straight to
  // the bubble sort, as their result does not depend on this.
  constexpr size_t MergeSortFrom = 64;
  if (n >= MergeSortFrom) {
    std::vector<size_t> order(n), merged(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    for (size_t width = 1; width < n; width *= 2) {
      for (size_t lo = 0; lo < n; lo += 2 * width) {
        const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
        size_t a = lo, b = mid, out = lo;
        while (a < mid && b < hi) merged[out++] = CompareTerms(ops[order[b]], ops[order[a]], 0) < 0 ? order[b++] : order[a++];
        while (a < mid) merged[out++] = order[a++];
        while (b < hi) merged[out++] = order[b++];
      }
      order.swap(merged);
    }
    std::vector<PTermTyp> sortedOps(n);
    std::vector<char> sortedStable(n);
    for (size_t i = 0; i < n; ++i) {
      sortedOps[i] = ops[order[i]];
      sortedStable[i] = stable[order[i]];
    }
    ops.swap(sortedOps);
    stable.swap(sortedStable);
  }
  std::vector<size_t> todo(n - 1), next;
  for (size_t i = 0; i + 1 < n; ++i) todo[i] = i;
  std::vector<char> queued(n - 1, 0);
  auto later = [&](size_t i) {
    if (!queued[i]) {
      queued[i] = 1;
      next.push_back(i);
    }
  };
  while (!todo.empty()) {
    next.clear();
    size_t done = 0;  // pairs below this index were visited in this pass
    for (size_t i : todo) {
      if (i < done) continue;
      for (; i + 1 < n; ++i) {
        done = i + 1;
        if (CompareTerms(ops[i + 1], ops[i], 0) >= 0) break;
        std::swap(ops[i], ops[i + 1]);
        std::swap(stable[i], stable[i + 1]);
        if (i > 0) later(i - 1);
        later(i);
      }
    }
    // visits climb within a pass, so the queue is nearly always in order
    if (!std::is_sorted(next.begin(), next.end())) std::sort(next.begin(), next.end());
    for (size_t i : next) queued[i] = 0;
    todo.swap(next);
  }
}

bool tAnalyse::FoldAndMergeSum(std::vector<PTermTyp>& ops, std::vector<char>& stable, int depth, bool& again) {
  auto erase = [&](size_t from, size_t to) { EraseOperands(ops, stable, from, to); };
  // fold numbers: 2 + 3 + x -> 5 + x;  0 + x -> x
  if (IsNumber(ops[0])) {
    while (ops.size() >= 3 && IsNumber(ops[1])) {
      SetValue(*this, ops[0], RatAdd(ops[0]->Value, ops[1]->Value));
      erase(1, 2);
    }
    if (ops.size() == 2 && IsNumber(ops[1])) {
      SetValue(*this, ops[0], RatAdd(ops[0]->Value, ops[1]->Value));
      erase(1, 2);
      return true;
    }
    if (IsZeroNumber(ops[0])) erase(0, 1);
  }
  if (ops.size() < 2) return true;
  // merge like terms: k1*u + k2*u + u -> (k1+k2+1)*u. The sort puts them next
  // to each other; the few that the order leaves apart (it is no strict weak
  // ordering) are merged too, and the chain then takes a second pass.
  bool unchanged = true;
  const GRaZTyp one = RatOne();
  tLikeOperands operands(ops, stable, [](const TermTyp* t) { return HasLead(t) ? t->Right : t; });
  std::vector<size_t> apart;
  for (size_t i = IsNumber(ops[0]) ? 1 : 0; i + 1 < ops.size(); ++i) {
    PTermTyp s = ops[i];
    const TermTyp* u = HasLead(s) ? s->Right : s;
    auto like = [&](const TermTyp* t) { return (HasLead(t) && TermsEqual(t->Right, u)) || TermsEqual(t, u); };
    const size_t j = operands.FindLike(i, like, apart);
    if (j == i + 1 && apart.empty() && stable[i]) continue;  // nothing to merge, nothing to simplify again
    const GRaZTyp coefficient = HasLead(s) ? s->Left->Value : one;
    GRaZTyp k = coefficient;
    // a matching k2*u gives k2, a plain u gives 1
    auto add = [&](size_t m) {
      const TermTyp* t = ops[m];
      k = RatAdd(k, HasLead(t) && TermsEqual(t->Right, u) ? t->Left->Value : one);
    };
    for (size_t m = i + 1; m < j; ++m) add(m);
    for (size_t m : apart) add(m);
    operands.RemoveMerged(i, j, apart);
    if (j > i + 1 || !apart.empty()) unchanged = false;
    if (!apart.empty()) again = true;
    if (IsZeroValue(k)) {  // x - x -> 0, removed by the second pass
      ReplaceByNumber(*this, ops[i], RatZero());
      stable[i] = 1;
      again = true;
      continue;
    }
    if (!stable[i]) stable[i] = SimplifyAt(ops[i], depth + 1);
    s = ops[i];
    // Simplifying again may change s's own coefficient (4*2^(-1) -> 2); k
    // counts multiples of the old rest, so it is scaled by new/old. A number
    // is its own coefficient here.
    const GRaZTyp now = IsNumber(s) ? s->Value : HasLead(s) ? s->Left->Value : one;
    if (!RatEqual(now, coefficient)) k = RatMul(k, RatMul(now, Reciprocal(coefficient)));
    if (s->Kind == tkSum) again = true;  // flattened by the second pass
    if (IsNumber(s)) {
      SetValue(*this, s, k);
      again = true;  // a number among the operands is folded by the second pass
    } else if (HasLead(s)) {
      if (IsOneValue(k))
        ReplaceByChild(ops[i], s->Right);  // 1*u -> u
      else
        SetValue(*this, s->Left, k);
    } else if (!IsOneValue(k)) {
      ops[i] = NewNode(tkProduct, MakeNumber(*this, k), s);
    }
    stable[i] = 1;  // rebuilt from a simplified term and a number
  }
  return unchanged;
}

bool tAnalyse::FoldAndMergeProduct(std::vector<PTermTyp>& ops, std::vector<char>& stable, int depth,
                                   bool& again) {
  auto erase = [&](size_t from, size_t to) { EraseOperands(ops, stable, from, to); };
  // fold numbers: 2 * 3 * x -> 6*x;  0 * x -> 0;  1 * x -> x
  if (IsNumber(ops[0])) {
    while (ops.size() >= 3 && IsNumber(ops[1])) {
      SetValue(*this, ops[0], RatMul(ops[0]->Value, ops[1]->Value));
      erase(1, 2);
    }
    if (ops.size() == 2 && IsNumber(ops[1])) {
      SetValue(*this, ops[0], RatMul(ops[0]->Value, ops[1]->Value));
      erase(1, 2);
      return true;
    }
    if (IsZeroNumber(ops[0])) {
      erase(1, ops.size());
      return true;
    }
    if (IsOneNumber(ops[0])) erase(0, 1);
  }
  if (ops.size() < 2) return true;
  // merge like factors: w^e1 * w^e2 * w -> w^(e1+e2+1); as for sums, the few
  // that the order leaves apart are merged too and the chain takes a second
  // pass.
  bool unchanged = true;
  tLikeOperands operands(ops, stable, [](const TermTyp* t) { return t->Kind == tkPower ? t->Left : t; });
  std::vector<size_t> apart;
  for (size_t i = IsNumber(ops[0]) ? 1 : 0; i + 1 < ops.size(); ++i) {
    PTermTyp f = ops[i];
    const bool isPower = f->Kind == tkPower;
    const TermTyp* w = isPower ? f->Left : f;
    auto like = [&](const TermTyp* g) { return (g->Kind == tkPower && TermsEqual(g->Left, w)) || TermsEqual(g, w); };
    const size_t j = operands.FindLike(i, like, apart);
    if (j == i + 1 && apart.empty() && stable[i]) continue;
    PTermTyp e = nullptr;
    // a matching power w^e2 gives e2, a plain w gives 1
    auto add = [&](size_t m) {
      PTermTyp g = ops[m];
      PTermTyp contribution = g->Kind == tkPower && TermsEqual(g->Left, w) ? Take(g->Right) : MakeNumber(*this, RatOne());
      if (!e) e = isPower ? Take(f->Right) : MakeNumber(*this, RatOne());
      e = NewNode(tkSum, e, contribution);  // (e + contribution)
    };
    for (size_t m = i + 1; m < j; ++m) add(m);
    for (size_t m : apart) add(m);
    if (!apart.empty()) again = true;
    if (!e) {
      // Nothing to merge: f is rebuilt from its own exponent, which only
      // changes anything when f is not yet a fixed point.
      if (!stable[i] && isPower) {
        e = Take(f->Right);
        SimplifyAt(e, depth + 1);
        f->Right = e;
        if (IsOneNumber(e)) ReplaceByChild(ops[i], f->Left);
        else if (IsZeroNumber(e)) {
          ReplaceByNumber(*this, ops[i], RatOne());
          again = true;
        }
        stable[i] = 1;
      }
      continue;
    }
    unchanged = false;
    operands.RemoveMerged(i, j, apart);
    SimplifyBuilt(e, depth + 1);
    if (isPower) {
      f->Right = e;
      if (IsOneNumber(e)) {
        ReplaceByChild(ops[i], f->Left);  // w^1 -> w
      } else if (IsZeroNumber(e)) {
        ReplaceByNumber(*this, ops[i], RatOne());
        again = true;
      }
    } else if (IsOneNumber(e)) {
      FreeTerm(e);
    } else if (IsZeroNumber(e)) {
      FreeTerm(e);
      ReplaceByNumber(*this, ops[i], RatOne());
      again = true;
    } else {
      ops[i] = NewNode(tkPower, f, e);
    }
    // The merged w^e is a new power, and the power rules apply to it as to
    // any other: 2^(1/2)*2^(3/2) -> 4, _e^x*_e^(ln(y)-x) -> y,
    // (x*y)^(1/2)*(x*y)^(3/2) -> x^2*y^2. Anything but w or a power of w (a
    // number, a product, a new base) changes the chain: the second pass
    // folds, flattens and sorts it.
    if (ops[i]->Kind == tkPower) PowerRules(ops[i], depth + 1, true);
    stable[i] = 1;
    const TermTyp* merged = ops[i];
    if (IsNumber(merged) || merged->Kind == tkProduct || (merged->Kind == tkPower ? merged->Left : merged) != w)
      again = true;
  }
  return unchanged;
}

// ---------------------------------------------------------------------------
// Powers

bool tAnalyse::NumberPower(TermTyp& base, const GRaZTyp& n) {
  const GRaZTyp& b = base.Value;
  uint64_t e = 0;
  const bool unit = b.Numerator == b.Denominator;
  if (!unit) {
    const double bits = static_cast<double>(std::max(NatBitLength(b.Numerator), NatBitLength(b.Denominator)));
    if (!FitsU64(n.Numerator, e) || bits * static_cast<double>(e) > MaxResultBits) {
      Error = ecNumberRange;
      return false;
    }
  }
  const int32_t before = Error;
  Error = 0;
  GNZTyp num = unit ? b.Numerator : NatPower(b.Numerator, n.Numerator);
  GNZTyp den = unit ? b.Denominator : NatPower(b.Denominator, n.Numerator);
  const bool failed = Error != 0;
  if (!failed) Error = before;
  if (failed) return false;
  const bool negative = b.Negative && !NatIsEven(n.Numerator);
  if (n.Negative) std::swap(num, den);  // q^(-n) = (1/q)^n
  SetValue(*this, &base, GRaZTyp{std::move(den), std::move(num), negative});
  return true;
}

// The q-th root of n when n is a perfect q-th power (q >= 2): Newton's
// step x -> ((q-1)*x + n div x^(q-1)) div q from a start above the root
// falls to the integer root, which is then checked.
bool tAnalyse::ExactRoot(const GNZTyp& n, uint64_t q, GNZTyp& root) {
  const int64_t bits = NatBitLength(n);
  if (q < 2 || bits < 2 || static_cast<uint64_t>(bits) < q) return false;
  const uint64_t rootBits = (static_cast<uint64_t>(bits) + q - 1) / q;  // 2^rootBits > root
  GNZTyp x(rootBits / 31 + 1, 0);
  x.back() = 1u << (rootBits % 31);
  const GNZTyp qNat = NatFromU64(q), qLess = NatFromU64(q - 1);
  for (;;) {
    GNZTyp y = NatDiv(NatAdd(NatMul(qLess, x), NatDiv(n, NatPower(x, qLess))), qNat);
    if (!NatLess(y, x)) break;
    x = std::move(y);
  }
  if (!NatEqual(NatPower(x, qNat), n)) return false;
  root = std::move(x);
  return true;
}

std::vector<std::pair<GNZTyp, uint64_t>> tAnalyse::RootFactors(const GNZTyp& n, uint64_t q) {
  std::vector<std::pair<GNZTyp, uint64_t>> factors;
  uint64_t times = 1;  // multiplicities of the tree's factors are scaled by this
  auto addTree = [&](PTermTyp tree) {
    // p1^k1 * (p2^k2 * ...), a plain prime for k = 1
    for (const TermTyp* t = tree; t;) {
      const TermTyp* f = t->Kind == tkProduct ? t->Left : t;
      if (f->Kind == tkPower) {
        uint64_t m = 1;
        FitsU64(f->Right->Value.Numerator, m);
        factors.emplace_back(f->Left->Value.Numerator, m * times);
      } else if (f->Kind == tkNumber) {
        factors.emplace_back(f->Value.Numerator, times);
      }
      t = t->Kind == tkProduct ? t->Right : nullptr;
    }
    FreeTerm(tree);
  };
  uint64_t small = 0;
  if (NatBitLength(n) <= MaxFactorBits && FitsU64(n, small)) {
    addTree(PrimeFactors(n));
    return factors;
  }
  // Too large for trial division up to its square root: split off the small
  // primes; the rest counts as one factor (roots are then left partly inside).
  GNZTyp rest = n;
  for (uint32_t p = 2; p < SmallFactorLimit; p += (p == 2 ? 1 : 2)) {
    const GNZTyp divisor = NatFromInt(p);
    uint64_t m = 0;
    for (;;) {
      GNZTyp q, r;
      NatDivMod(rest, divisor, &q, &r);
      if (!NatIsZero(r)) break;
      rest = std::move(q);
      ++m;
    }
    if (m != 0) factors.emplace_back(divisor, m);
    if (NatBitLength(rest) <= MaxFactorBits) break;
  }
  if (NatIsWord(rest, 1)) return factors;
  // A cofactor too large to split may still be a perfect q-th power, such as
  // the square of a large prime under a square root: its roots come out.
  GNZTyp root;
  while (NatBitLength(rest) > MaxFactorBits && ExactRoot(rest, q, root)) {
    rest = std::move(root);
    times *= q;
  }
  if (NatBitLength(rest) <= MaxFactorBits) {
    addTree(PrimeFactors(rest));
  } else {
    factors.emplace_back(rest, times);
  }
  return factors;
}

void tAnalyse::ExtractRoot(PTermTyp& T) {
  if (!T || T->Kind != tkPower || !IsNumber(T->Left) || !IsNumber(T->Right)) return;
  const GRaZTyp& base = T->Left->Value;
  const GRaZTyp& expo = T->Right->Value;
  if (base.Negative || expo.Negative || IsIntegerValue(expo)) return;
  const GNZTyp& p = expo.Numerator;
  uint64_t q = 0;
  const bool smallQ = FitsU64(expo.Denominator, q);
  GRaZTyp outer = RatOne(), inner = RatOne();
  // a = product of P^m: outer gets P^((m div q)*p), inner P^(m mod q)
  auto split = [&](const GNZTyp& a, GNZTyp& outerPart, GNZTyp& innerPart) -> bool {
    if (NatBitLength(a) <= 1) {  // 0 or 1
      innerPart = a;
      return true;
    }
    for (const auto& [prime, m] : RootFactors(a, smallQ ? q : 0)) {
      const uint64_t whole = smallQ ? m / q : 0, left = smallQ ? m % q : m;
      if (whole != 0) {
        uint64_t pv = 0;
        const double bits = static_cast<double>(NatBitLength(prime)) * static_cast<double>(whole);
        if (!FitsU64(p, pv) || bits * static_cast<double>(pv) > MaxResultBits) {
          Error = ecNumberRange;
          return false;
        }
        outerPart = NatMul(outerPart, NatPower(prime, NatFromU64(whole * pv)));
      }
      if (left != 0) innerPart = NatMul(innerPart, NatPower(prime, NatFromU64(left)));
    }
    return true;
  };
  if (!split(base.Numerator, outer.Numerator, inner.Numerator)) return;
  if (!split(base.Denominator, outer.Denominator, inner.Denominator)) return;
  if (IsOneValue(inner)) {
    ReplaceByNumber(*this, T, outer);  // (4/9)^(1/2) -> 2/3
  } else if (!IsOneValue(outer)) {
    SetValue(*this, T->Left, inner);  // 12^(1/2) -> 2*3^(1/2)
    T = NewNode(tkProduct, MakeNumber(*this, outer), T);
  }
}

bool tAnalyse::SimplifyPower(PTermTyp& T, int depth) {
  bool stable = SimplifyAt(T->Left, depth + 1);
  stable = SimplifyAt(T->Right, depth + 1) && stable;
  return PowerRules(T, depth, stable);
}

// The rules on a power whose base and exponent are simplified.
bool tAnalyse::PowerRules(PTermTyp& T, int depth, bool stable) {
  if (T->Left->Kind == tkPower) {
    // (b^e1)^E -> b^(e1*E), with e1*E simplified first. The rules below then
    // see b^(e1*E) like any other power, so that (2^(1/2))^(-2) ends as 1/2
    // at once instead of as 2^(-1), which only a second pass would fold.
    PTermTyp inner = Take(T->Left);
    PTermTyp product = NewNode(tkProduct, Take(inner->Right), Take(T->Right));
    T->Left = Take(inner->Left);
    FreeTerm(inner);
    stable = SimplifyBuilt(product, depth + 1) && stable;
    T->Right = product;
  }
  if (IsNumber(T->Left)) {
    PTermTyp B = T->Left, E = T->Right;
    if (IsOneValue(B->Value)) {  // 1^E -> 1
      ReplaceByNumber(*this, T, RatOne());
      return true;
    }
    if (IsNumber(E) && !IsZeroValue(B->Value)) {
      if (IsIntegerValue(E->Value)) {  // q^n exactly
        if (NumberPower(*B, E->Value)) ReplaceByChild(T, T->Left);
        return true;
      }
      // A negative base keeps its exponent as it is: (-1)^(1/2) and
      // (-1)^(-1/2) are reciprocals, and turning one into the other would
      // let sqrt(-1)/sqrt(-1) merge into (-1)^(-1) = -1 instead of 1.
      if (B->Value.Negative) return true;
      // q^(-p/r) -> (1/q)^(p/r); roots pulled out
      if (E->Value.Negative) {
        E->Value.Negative = false;
        E->Approx = -E->Approx;
        SetValue(*this, B, Reciprocal(B->Value));
      }
      ExtractRoot(T);
      if (T->Kind == tkPower && NatIsWord(T->Left->Value.Numerator, 1)) {
        // no unit fraction as a base: (1/2)^(1/2) -> 2^(-1/2)
        SetValue(*this, T->Left, Reciprocal(T->Left->Value));
        T->Right->Value.Negative = !T->Right->Value.Negative;
        T->Right->Approx = -T->Right->Approx;
      }
      if (T->Kind != tkPower) return SimplifyAt(T, depth + 1);
      return true;
    }
    if (IsNumber(E)) {  // 0^E
      if (E->Value.Negative && !IsZeroValue(E->Value)) {
        Error = ecDivisionByZero;
        return true;
      }
      ReplaceByNumber(*this, T, RatZero());  // also 0^0 -> 0
      return true;
    }
  } else if (IsE(T->Left) && T->Right->Kind == tkProduct && T->Right->Right &&
             T->Right->Right->Kind == tkLn && T->Right->Right->Left) {
    // _e^(a*ln(w)) -> w^a
    PTermTyp E = Take(T->Right);
    PTermTyp ln = Take(E->Right);
    T->Right = Take(E->Left);
    FreeTerm(E);
    FreeTerm(T->Left);
    T->Left = Take(ln->Left);
    FreeTerm(ln);
    return PowerRules(T, depth + 1, stable);
  }
  if (IsE(T->Left) && T->Right->Kind == tkLn && T->Right->Left) {  // _e^ln(w) -> w
    ReplaceByChild(T, T->Right->Left);
    return stable;
  }
  if (IsNumber(T->Right)) {
    if (IsOneNumber(T->Right)) {  // u^1 -> u
      ReplaceByChild(T, T->Left);
      return stable;
    }
    if (IsZeroNumber(T->Right)) {  // u^0 -> 1
      ReplaceByNumber(*this, T, RatOne());
      return true;
    }
    if (T->Left->Kind == tkProduct && IsIntegerValue(T->Right->Value)) return DistributePower(T, depth);
  }
  return stable;
}

// (u*v*...)^n -> u^n * v^n * ... for an integer n, over the whole chain at
// once; each power is simplified, then the product as a whole, so that the
// numbers among the new factors are folded.
bool tAnalyse::DistributePower(PTermTyp& T, int depth) {
  PTermTyp chain = Take(T->Left);
  PTermTyp E = Take(T->Right);
  FreeTerm(T);
  PTermTyp node = chain;
  for (;;) {
    PTermTyp power = NewNode(tkPower, Take(node->Left), CopyTerm(E));
    PowerRules(power, depth + 1, true);
    node->Left = power;
    if (node->Right->Kind == tkProduct && node->Right->Left && node->Right->Right) {
      node = node->Right;
      continue;
    }
    power = NewNode(tkPower, Take(node->Right), E);
    PowerRules(power, depth + 1, true);
    node->Right = power;
    break;
  }
  T = chain;
  return SimplifyBuilt(T, depth + 1);
}

// ---------------------------------------------------------------------------
// Functions

void tAnalyse::ApplyParity(PTermTyp& T, bool odd) {
  PTermTyp& arg = T->Left;
  const bool negative = IsNegativeNumber(arg) || HasNegativeLead(arg);
  if (!negative) return;
  // -u -> u: a leading -1 is dropped, any other number made positive
  if (IsNumber(arg)) {
    arg->Value.Negative = false;
    arg->Approx = -arg->Approx;
  } else if (IsMinusOneNumber(arg->Left)) {
    ReplaceByChild(arg, arg->Right);
  } else {
    arg->Left->Value.Negative = false;
    arg->Left->Approx = -arg->Left->Approx;
  }
  if (odd) T = NewNode(tkProduct, MakeNumber(*this, RatFromInts(1, 1, true)), T);  // f(-u) -> -f(u)
}

bool tAnalyse::SimplifyFunction(PTermTyp& T, int depth) {
  const bool stable = T->Kind == tkArcosh || SimplifyAt(T->Left, depth + 1);
  return FunctionRules(T, depth, stable);
}

bool tAnalyse::FunctionRules(PTermTyp& T, int depth, bool stable) {
  const uint32_t kind = T->Kind;
  const TermTyp* a = T->Left;
  const bool zero = IsZeroNumber(a), one = IsOneNumber(a), minusOne = IsMinusOneNumber(a);
  const bool pi = IsPi(a);
  const GRaZTyp* r = PiMultiple(a);
  const bool rInteger = r && IsIntegerValue(*r);
  const bool rHalf = r && NatIsWord(r->Denominator, 2);
  const bool rQuarter = r && NatIsWord(r->Denominator, 4);
  auto number = [&](uint32_t num, uint32_t den, bool negative) {
    ReplaceByNumber(*this, T, RatFromInts(num, den, negative));
    return true;
  };
  auto piTimes = [&](uint32_t num, uint32_t den, bool negative) {  // q*_pi
    FreeTerm(T);
    T = NewNode(tkProduct, MakeNumber(*this, RatFromInts(num, den, negative)), NewName("_pi"));
    return true;
  };
  auto justPi = [&] {
    FreeTerm(T);
    T = NewName("_pi");
    return true;
  };
  // sin at r*_pi with r = n + 1/2: +1 for even n, -1 for odd n
  auto sinHalf = [&] {
    const GRaZTyp t = RatAdd(*r, RatFromInts(1, 2, false));
    return number(1, 1, NatIsEven(t.Numerator));
  };
  // tan at r*_pi with r = n + 1/4 (+1) or n + 3/4 (-1)
  auto tanQuarter = [&] {
    const GRaZTyp t = RatAdd(*r, RatFromInts(1, 4, false));
    return number(1, 1, NatIsWord(t.Denominator, 1));
  };
  // arccos(-u) -> _pi + (-1)*arccos(u), the same for arcsec
  auto reflect = [&] {
    if (!IsNegativeNumber(a) && !HasNegativeLead(a)) return false;
    ApplyParity(T, false);
    PTermTyp minus = NewNode(tkProduct, MakeNumber(*this, RatFromInts(1, 1, true)), T);
    T = NewNode(tkSum, NewName("_pi"), minus);
    return true;
  };
  switch (kind) {
    case tkLn:
      if (one) return number(0, 1, false);
      if (IsE(a)) return number(1, 1, false);
      if (a->Kind == tkPower) {  // ln(u^v) -> ln(u)*v
        PTermTyp power = Take(T->Left);
        T->Left = Take(power->Left);
        PTermTyp v = Take(power->Right);
        FreeTerm(power);
        FunctionRules(T, depth + 1, true);  // u is no power: ln(u) takes no further turn
        T = NewNode(tkProduct, T, v);
        return SimplifyBuilt(T, depth + 1);
      }
      return stable;
    case tkSin:
      if (zero || pi || rInteger) return number(0, 1, false);
      if (rHalf) return sinHalf();
      break;
    case tkCos:
      if (zero) return number(1, 1, false);
      if (pi) return number(1, 1, true);
      if (rInteger) return number(1, 1, !NatIsEven(r->Numerator));
      if (rHalf) return number(0, 1, false);
      break;
    case tkTan:
      if (zero || pi || rInteger) return number(0, 1, false);
      if (rQuarter) return tanQuarter();
      break;
    case tkCot:
      if (rHalf) return number(0, 1, false);
      if (rQuarter) return tanQuarter();
      break;
    case tkSec:
      if (zero) return number(1, 1, false);
      if (pi) return number(1, 1, true);
      if (rInteger) return number(1, 1, !NatIsEven(r->Numerator));
      break;
    case tkCsc:
      if (rHalf) return sinHalf();
      break;
    case tkAbs:
      if (IsNumber(a)) {
        ReplaceByNumber(*this, T, AbsValue(a->Value));
        return true;
      }
      if (HasLead(a)) {  // abs(q*u) -> |q|*abs(u), abs(-u) -> abs(u)
        PTermTyp product = Take(T->Left);
        const GRaZTyp q = AbsValue(product->Left->Value);
        T->Left = Take(product->Right);
        FreeTerm(product);
        if (!IsOneValue(q)) T = NewNode(tkProduct, MakeNumber(*this, q), T);
        return stable;
      }
      return stable;
    case tkSign:
      if (IsNumber(a)) return zero ? number(0, 1, false) : number(1, 1, a->Value.Negative);
      return stable;
    case tkSinh:
    case tkTanh:
    case tkArsinh:
    case tkArtanh:
      if (zero) return number(0, 1, false);
      break;
    case tkCosh:
    case tkSech:
      if (zero) return number(1, 1, false);
      break;
    case tkArcsin:
      if (zero) return number(0, 1, false);
      if (one || minusOne) return piTimes(1, 2, minusOne);
      break;
    case tkArccos:
      if (zero) return piTimes(1, 2, false);
      if (one) return number(0, 1, false);
      if (minusOne) return justPi();
      if (reflect()) return true;
      return stable;
    case tkArctan:
      if (zero) return number(0, 1, false);
      if (one || minusOne) return piTimes(1, 4, minusOne);
      break;
    case tkArccot:
      if (zero) return piTimes(1, 2, false);
      if (one || minusOne) return piTimes(1, 4, minusOne);
      break;
    case tkArcsec:
      if (one) return number(0, 1, false);
      if (minusOne) return justPi();
      if (reflect()) return true;
      return stable;
    case tkArccsc:
      if (one || minusOne) return piTimes(1, 2, minusOne);
      break;
    case tkArcosh:
      if (one) return number(0, 1, false);
      return stable;
    default:
      break;
  }
  // arcoth is odd like artanh; arsech gets no sign rule: its domain (0, 1]
  // has no mirror image, so no sign may move in or out of it.
  if (IsOddFunction(kind)) ApplyParity(T, true);
  else if (IsEvenFunction(kind)) ApplyParity(T, false);
  return stable;
}
