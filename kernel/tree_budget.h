// Size budget of the growing rewritings (expansion, distribution, derivative,
// Taylor polynomial): they book what they create, take back what they free,
// and stop with code 12 once the tree has grown by more than
// tAnalyse::MaxExpandNodes, so a huge request ends with an error instead of
// exhausting memory. Internal to the kernel.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/u_vtr_kernel.h"

class tTreeBudget {
 public:
  explicit tTreeBudget(tAnalyse& k) : K(k) {}

  /// Cost of a tree: one unit per node, and one per 32 limbs of a number.
  static size_t Units(const TermTyp* t) {
    size_t units = 0;
    std::vector<const TermTyp*> pending;
    if (t) pending.push_back(t);
    while (!pending.empty()) {
      const TermTyp* n = pending.back();
      pending.pop_back();
      units += 1 + NumberUnits(n);
      if (n->Kind == tkSum || n->Kind == tkProduct || n->Kind == tkPower) {
        pending.push_back(n->Left);
        pending.push_back(n->Right);
      } else if (IsFunctionKind(n->Kind) && n->Left) {
        pending.push_back(n->Left);
      }
    }
    return units;
  }

  /// Summands of t, however its sums nest (a tree that is no sum: 1).
  static size_t SummandCount(const TermTyp* t) {
    size_t n = 0;
    std::vector<const TermTyp*> pending{t};
    while (!pending.empty()) {
      const TermTyp* s = pending.back();
      pending.pop_back();
      if (s->Kind == tkSum) {
        pending.push_back(s->Left);
        pending.push_back(s->Right);
      } else {
        ++n;
      }
    }
    return n;
  }

  /// Terms of the multinomial expansion of a sum of k >= 1 summands to the
  /// n-th power, C(n+k-1, k-1), counted up to just beyond `cap`.
  static double PowerSummands(uint32_t n, size_t k, double cap) {
    double m = static_cast<double>(k - 1), big = n > m ? n : m, small = n > m ? m : n;
    double count = 1;
    for (double j = 1; j <= small && count <= cap; ++j) count = count * (big + j) / j;
    return count;
  }

  static size_t NumberUnits(const TermTyp* n) {
    if (n->Kind != tkNumber) return 0;
    return (n->Value.Numerator.size() + n->Value.Denominator.size()) / 32;
  }

  /// Books `units`; false, and code 12 once, when the budget is used up.
  bool Charge(size_t units) {
    if (Exceeded) return false;
    Used += static_cast<int64_t>(units);
    if (Used > Limit) {
      Exceeded = true;
      K.Error = ecNumberRange;
    }
    return !Exceeded;
  }

  /// Takes back `units` that were freed.
  void Refund(size_t units) { Used -= static_cast<int64_t>(units); }

  double Remaining() const { return Exceeded ? 0 : static_cast<double>(Limit - Used); }

  /// A copy of t, booked. It is made even when the budget runs out, so the
  /// caller's tree stays whole; the caller stops after it.
  PTermTyp Copy(const TermTyp* t) {
    Charge(Units(t));
    return tAnalyse::CopyTerm(t);
  }

  /// New nodes, booked.
  PTermTyp Node(uint32_t kind, PTermTyp left = nullptr, PTermTyp right = nullptr) {
    Charge(1);
    return tAnalyse::NewNode(kind, left, right);
  }
  PTermTyp Number(const GRaZTyp& value) {
    PTermTyp n = tAnalyse::NewNumber(value);
    Charge(1 + NumberUnits(n));
    return n;
  }
  PTermTyp Small(uint32_t num, uint32_t den, bool negative) {
    return Number(K.RatFromInts(num, den, negative));
  }

  bool Exceeded = false;

 private:
  static constexpr int64_t Limit = static_cast<int64_t>(tAnalyse::MaxExpandNodes);
  tAnalyse& K;
  int64_t Used = 0;
};
