// Canonical order and structural equality of term trees.
//
// TermPrecedes(a, b), the first rule that applies decides:
//   same kind     numbers by value; names byte-wise (a prefix first); sums and
//                 powers left operands, then right operands; functions their
//                 arguments; products by their rests, then their leading
//                 numbers k*u next to u:
//                   ka*ua vs b      ua vs b, on a tie ka in (-1,1) or ka < 0
//                   a vs kb*ub      a vs ub, on a tie kb > 1
//   a power       b a number: false; base(a) = b: exponent(a) before 1;
//                 b = kb*ub: a vs ub; else base(a) vs b      (and mirrored)
//   otherwise     ka*ua vs b: ua = b gives |ka| < 1, else ua vs b;
//                 a vs kb*ub: a = ub gives |kb| >= 1, else a vs ub;
//                 else the smaller kind first.
//
// It is not a strict weak ordering, so it never goes to a library sort. Every
// rule pairs TermPrecedes(a, b) with TermPrecedes(b, a) so that at most one of
// them holds; CompareTerms computes both in one walk (-1, 0, 1), with one
// recursion for a left operand and a loop for the rest, so comparing two long
// chains costs no stack and nothing is allocated for small numbers.
#include "kernel/u_vtr_kernel.h"

namespace {

bool HasLead(const TermTyp* t) { return t->Kind == tkProduct && t->Left && t->Left->Kind == tkNumber; }

// The number 1 that exponents are compared with; never changed.
const TermTyp& NumberOne() {
  static const TermTyp one = [] {
    TermTyp t;
    t.Kind = tkNumber;
    t.Value.Numerator = {1};
    t.Value.Denominator = {1};
    t.Approx = 1.0;
    return t;
  }();
  return one;
}

const GRaZTyp& RationalOne() { return NumberOne().Value; }

}  // namespace

int tAnalyse::CompareNumbers(const GRaZTyp& a, const GRaZTyp& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  const int c = RatCompareAbs(a, b);
  return a.Negative ? -c : c;
}

bool tAnalyse::TermPrecedes(const TermTyp* a, const TermTyp* b) { return CompareTerms(a, b, 0) < 0; }

bool tAnalyse::TermsEqual(const TermTyp* a, const TermTyp* b) { return TermsEqualAt(a, b, 0); }

int tAnalyse::CompareTerms(const TermTyp* a, const TermTyp* b, int depth) {
  for (;;) {
    if (depth > MaxTermDepth) {
      Error = ecBrackets;
      return 0;
    }
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    if (a->Kind == b->Kind) {
      switch (a->Kind) {
        case tkNumber:
          return CompareNumbers(a->Value, b->Value);
        case tkName: {
          const int c = a->Name.compare(b->Name);
          return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case tkSum: {  // left operands, then the rest of the chain
          const int c = CompareTerms(a->Left, b->Left, depth + 1);
          if (c != 0) return c;
          a = a->Right;
          b = b->Right;
          continue;
        }
        case tkPower: {  // bases, then exponents
          const int c = CompareTerms(a->Left, b->Left, depth + 1);
          if (c != 0) return c;
          a = a->Right;
          b = b->Right;
          ++depth;
          continue;
        }
        case tkProduct: {
          const bool leadA = HasLead(a), leadB = HasLead(b);
          if (leadA && leadB) {  // rests, then leading numbers
            const int c = CompareTerms(a->Right, b->Right, depth + 1);
            if (c != 0) return c;
            return CompareNumbers(a->Left->Value, b->Left->Value);
          }
          if (leadA) {  // ka*ua vs b
            const int c = CompareTerms(a->Right, b, depth + 1);
            if (c != 0) return c;
            const GRaZTyp& ka = a->Left->Value;
            if (ka.Negative || RatCompareAbs(ka, RationalOne()) < 0) return -1;
            return CompareNumbers(ka, RationalOne()) > 0 ? 1 : 0;
          }
          if (leadB) {  // a vs kb*ub
            const int c = CompareTerms(a, b->Right, depth + 1);
            if (c != 0) return c;
            const GRaZTyp& kb = b->Left->Value;
            if (CompareNumbers(kb, RationalOne()) > 0) return -1;
            return kb.Negative || RatCompareAbs(kb, RationalOne()) < 0 ? 1 : 0;
          }
          const int c = CompareTerms(a->Left, b->Left, depth + 1);
          if (c != 0) return c;
          a = a->Right;
          b = b->Right;
          continue;
        }
        default:
          if (IsFunctionKind(a->Kind)) {
            a = a->Left;
            b = b->Left;
            ++depth;
            continue;
          }
          return 0;  // empty nodes rank equal
      }
    }
    if (a->Kind == tkPower) {  // a power, b not
      if (b->Kind == tkNumber) return 1;
      if (TermsEqualAt(a->Left, b, depth + 1)) {  // x^e vs x: e vs 1
        a = a->Right;
        b = &NumberOne();
      } else if (HasLead(b)) {
        b = b->Right;
      } else {
        a = a->Left;
      }
      ++depth;
      continue;
    }
    if (b->Kind == tkPower) {  // b a power, a not
      if (a->Kind == tkNumber) return -1;
      if (TermsEqualAt(a, b->Left, depth + 1)) {  // x vs x^e: 1 vs e
        a = &NumberOne();
        b = b->Right;
      } else if (HasLead(a)) {
        a = a->Right;
      } else {
        b = b->Left;
      }
      ++depth;
      continue;
    }
    if (a->Kind == tkProduct) {  // b is no product here
      if (!HasLead(a)) return a->Kind < b->Kind ? -1 : 1;
      if (TermsEqualAt(a->Right, b, depth + 1))  // k*u vs u
        return RatCompareAbs(a->Left->Value, RationalOne()) < 0 ? -1 : 1;
      a = a->Right;
      ++depth;
      continue;
    }
    if (b->Kind == tkProduct) {  // a is no product here
      if (!HasLead(b)) return a->Kind < b->Kind ? -1 : 1;
      if (TermsEqualAt(a, b->Right, depth + 1))  // u vs k*u
        return RatCompareAbs(b->Left->Value, RationalOne()) < 0 ? 1 : -1;
      b = b->Right;
      ++depth;
      continue;
    }
    return a->Kind < b->Kind ? -1 : 1;
  }
}

// One recursion for the left operand, a loop along the right one: chains of
// any length cost no stack.
bool tAnalyse::TermsEqualAt(const TermTyp* a, const TermTyp* b, int depth) {
  for (;;) {
    if (a == b) return true;
    if (!a || !b || a->Kind != b->Kind) return false;
    if (depth > MaxTermDepth) {
      Error = ecBrackets;
      return false;
    }
    switch (a->Kind) {
      case tkNumber:
        return RatEqual(a->Value, b->Value);
      case tkName:
        return a->Name == b->Name;
      case tkSum:
      case tkProduct:
      case tkPower:
        if (!TermsEqualAt(a->Left, b->Left, depth + 1)) return false;
        if (a->Kind == tkPower) ++depth;
        a = a->Right;
        b = b->Right;
        continue;
      default:
        if (!IsFunctionKind(a->Kind)) return true;
        a = a->Left;
        b = b->Left;
        ++depth;
        continue;
    }
  }
}
