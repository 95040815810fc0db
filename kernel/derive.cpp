// Symbolic derivative, substitution and Taylor polynomial, and the console
// commands "diff(" and "taylor(" built on them.
//
// Derive is a purely structural rule set; nothing is simplified while it
// works (callers run DistributeProducts and Simplify on the result):
//   X' = 1                    for any subtree equal to the variable tree X
//   number' = name' = 0
//   (a + b)' = a' + b'
//   (a * b)' = a'*b + a*b'
//   (u ^ v)' = (v*ln(u))' * _e^(v*ln(u))       the one rule for every power
//   f(u)'    = u' * f'(u)      f'(u) built from copies of the f node with
//                              their kind changed (sin(u) -> cos(u)), signs
//                              as (-1)*..., quotients as negative powers
//   empty node (and any kind without a rule): 0, code 6
//
// Every walk loops along one operand and recurses only into the other, so
// long chains cost no stack; the recursion is bounded by MaxTermDepth
// (code 5). The nodes an operation creates are booked against
// MaxExpandNodes (code 12): a product of many factors or a high-order Taylor
// polynomial ends with an error instead of exhausting memory. On every error
// the result is still a whole tree that the caller frees.
#include <algorithm>
#include <deque>
#include <utility>

#include "kernel/nat_words.h"
#include "kernel/tree_budget.h"
#include "kernel/u_vtr_kernel.h"

namespace {

bool IsZeroNumber(const TermTyp* t) {
  return t->Kind == tkNumber && NatIsZero(t->Value.Numerator);
}

// Keeps the code an operation finds apart from one that was already set, so
// the operation can stop on its own errors; an older code survives only when
// the operation sets none.
class tOwnErrors {
 public:
  explicit tOwnErrors(tAnalyse& k) : K(k), Before(k.Error) { K.Error = ecNone; }
  ~tOwnErrors() {
    if (K.Error == ecNone) K.Error = Before;
  }
  tOwnErrors(const tOwnErrors&) = delete;
  tOwnErrors& operator=(const tOwnErrors&) = delete;

 private:
  tAnalyse& K;
  int32_t Before;
};

// Node building shared by the three operations; every node is booked.
class tBuilder {
 public:
  explicit tBuilder(tAnalyse& k) : K(k), Budget(k) {}

  PTermTyp Node(uint32_t kind, PTermTyp left, PTermTyp right = nullptr) { return Budget.Node(kind, left, right); }
  PTermTyp Sum(PTermTyp a, PTermTyp b) { return Node(tkSum, a, b); }
  PTermTyp Product(PTermTyp a, PTermTyp b) { return Node(tkProduct, a, b); }
  PTermTyp Power(PTermTyp a, PTermTyp b) { return Node(tkPower, a, b); }
  PTermTyp Copy(const TermTyp* t) { return Budget.Copy(t); }
  /// A number node whose Approx agrees with its exact value.
  PTermTyp Number(const GRaZTyp& value) {
    PTermTyp n = Budget.Number(value);
    n->Approx = K.RatToFloat(n->Value);
    return n;
  }
  PTermTyp Int(int32_t v) {
    return Number(K.RatFromInts(static_cast<uint32_t>(v < 0 ? -v : v), 1, v < 0));
  }
  PTermTyp Fraction(int32_t num, uint32_t den) {
    return Number(K.RatFromInts(static_cast<uint32_t>(num < 0 ? -num : num), den, num < 0));
  }
  /// X + (-1)*A from copies.
  PTermTyp Difference(const TermTyp* x, const TermTyp* a) { return Sum(Copy(x), Product(Int(-1), Copy(a))); }

  /// Copy of T with every subtree equal to X replaced by a copy of A; the
  /// search does not enter a replaced subtree. Recurses only into the left
  /// operand of a binary node.
  PTermTyp Substitute(const TermTyp* t, const TermTyp* x, const TermTyp* a, int depth) {
    PTermTyp result = nullptr;
    PTermTyp* slot = &result;
    for (;;) {
      if (Budget.Exceeded || depth > MaxTermDepth) {
        if (depth > MaxTermDepth) K.Error = ecBrackets;
        *slot = Int(0);
        return result;
      }
      if (K.TermsEqual(t, x)) {
        *slot = Copy(a);
        return result;
      }
      PTermTyp n = tAnalyse::NewNode(t->Kind);
      Budget.Charge(1 + tTreeBudget::NumberUnits(t));
      n->Name = t->Name;
      n->Value = K.RatCopy(t->Value);
      n->Approx = t->Approx;
      n->IsConstant = t->IsConstant;
      *slot = n;
      if (t->Kind == tkSum || t->Kind == tkProduct || t->Kind == tkPower) {
        n->Left = Substitute(t->Left, x, a, depth + 1);
        slot = &n->Right;
        t = t->Right;
      } else if (IsFunctionKind(t->Kind) && t->Left) {
        slot = &n->Left;
        t = t->Left;
      } else {
        return result;
      }
    }
  }

  tAnalyse& K;
  tTreeBudget Budget;
};

class tDeriver : public tBuilder {
 public:
  tDeriver(tAnalyse& k, const TermTyp* x) : tBuilder(k), X(x) {}

  // The derivative of t. The walk continues in a loop with the operand whose
  // derivative stands last in the result (the right operand of a chain, the
  // argument of a function), the open place for it kept in `slot`.
  PTermTyp Derive(const TermTyp* t, int depth) {
    PTermTyp result = nullptr;
    PTermTyp* slot = &result;
    for (;;) {
      if (Budget.Exceeded) break;
      if (depth > MaxTermDepth) {
        K.Error = ecBrackets;
        break;
      }
      // X' = 1
      if (K.TermsEqual(t, X)) {
        *slot = Int(1);
        return result;
      }
      switch (t->Kind) {
        case tkNumber:
        case tkName:
          *slot = Int(0);
          return result;
        case tkSum: {
          // (a + b)' = a' + b'
          PTermTyp s = Sum(Derive(t->Left, depth + 1), nullptr);
          *slot = s;
          slot = &s->Right;
          t = t->Right;
          continue;
        }
        case tkProduct: {
          // (a * b)' = a'*b + a*b'
          PTermTyp right = Product(Copy(t->Left), nullptr);
          *slot = Sum(Product(Derive(t->Left, depth + 1), Copy(t->Right)), right);
          slot = &right->Right;
          t = t->Right;
          continue;
        }
        case tkPower: {
          // (u^v)' = (v*ln(u))' * _e^(v*ln(u)), where
          // (v*ln(u))' = v'*ln(u) + v*(u' * u^(-1)) unless v*ln(u) or ln(u)
          // is the variable itself. The product v*ln(u) is built once and
          // becomes the exponent; the walk goes on with u.
          const TermTyp* u = t->Left;
          const TermTyp* v = t->Right;
          PTermTyp lnU = Node(tkLn, Copy(u));
          PTermTyp exponent = Product(Copy(v), lnU);
          PTermTyp e = tAnalyse::NewName("_e");
          Budget.Charge(1);
          PTermTyp dExponent;
          PTermTyp* next = nullptr;
          if (K.TermsEqual(exponent, X)) {
            dExponent = Int(1);
          } else {
            PTermTyp dLn;
            if (K.TermsEqual(lnU, X)) {
              dLn = Int(1);
            } else {
              dLn = Product(nullptr, Power(Copy(u), Int(-1)));
              next = &dLn->Left;
            }
            dExponent = Sum(Product(Derive(v, depth + 1), Copy(lnU)), Product(Copy(v), dLn));
          }
          *slot = Product(dExponent, Power(e, exponent));
          if (!next) return result;
          slot = next;
          t = u;
          continue;
        }
        default:
          if (IsFunctionKind(t->Kind) && t->Left) {
            PTermTyp* argSlot = nullptr;
            *slot = FunctionRule(t, argSlot);
            if (!argSlot) return result;
            slot = argSlot;
            t = t->Left;
            continue;
          }
          // An empty node (an unreadable part of the input) has no derivative.
          K.Error = ecBadParameter;
          *slot = Int(0);
          return result;
      }
    }
    *slot = Int(0);  // stopped: close the open place
    return result;
  }

 private:
  /// f'(u) times an open place for u' (returned in `argSlot`), or the number
  /// 0 for sign (argSlot stays null).
  PTermTyp FunctionRule(const TermTyp* f, PTermTyp*& argSlot) {
    auto relabel = [&](uint32_t kind) {
      PTermTyp c = Copy(f);
      c->Kind = kind;
      return c;
    };
    auto u = [&] { return Copy(f->Left); };
    auto uPow = [&](int32_t n) { return Power(u(), Int(n)); };
    auto negate = [&](PTermTyp a) { return Product(Int(-1), a); };
    // u' * factor
    auto chain = [&](PTermTyp factor) {
      PTermTyp p = Product(nullptr, factor);
      argSlot = &p->Left;
      return p;
    };
    auto oneMinusU2 = [&] { return Sum(Int(1), negate(uPow(2))); };
    auto onePlusU2 = [&] { return Sum(Int(1), uPow(2)); };
    switch (f->Kind) {
      case tkLn: return chain(uPow(-1));
      case tkSin: return chain(relabel(tkCos));
      case tkCos: return chain(negate(relabel(tkSin)));
      case tkTan: return chain(Power(relabel(tkCos), Int(-2)));
      case tkCot: return negate(chain(Power(relabel(tkSin), Int(-2))));
      case tkSec: return chain(Product(relabel(tkSec), relabel(tkTan)));
      case tkCsc: return negate(chain(Product(relabel(tkCsc), relabel(tkCot))));
      case tkAbs: return chain(relabel(tkSign));
      case tkSign: return Int(0);
      case tkSinh: return chain(relabel(tkCosh));
      case tkCosh: return chain(relabel(tkSinh));
      case tkTanh: return chain(Power(relabel(tkSech), Int(2)));
      case tkCoth: return negate(chain(Power(relabel(tkCsch), Int(2))));
      case tkSech: return negate(chain(Product(relabel(tkSech), relabel(tkTanh))));
      case tkCsch: return negate(chain(Product(relabel(tkCsch), relabel(tkCoth))));
      case tkArcsin: return chain(Power(oneMinusU2(), Fraction(-1, 2)));
      case tkArccos: return negate(chain(Power(oneMinusU2(), Fraction(-1, 2))));
      case tkArctan: return chain(Power(onePlusU2(), Int(-1)));
      case tkArccot: return negate(chain(Power(onePlusU2(), Int(-1))));
      // (u^4 - u^2)^(-1/2) = 1/(|u|*sqrt(u^2-1)): right for both signs of u
      case tkArcsec: return chain(Power(Sum(uPow(4), negate(uPow(2))), Fraction(-1, 2)));
      case tkArccsc: return negate(chain(Power(Sum(uPow(4), negate(uPow(2))), Fraction(-1, 2))));
      case tkArsinh: return chain(Power(onePlusU2(), Fraction(-1, 2)));
      case tkArcosh: return chain(Power(Sum(Int(-1), uPow(2)), Fraction(-1, 2)));
      case tkArtanh:
      case tkArcoth: return chain(Power(oneMinusU2(), Int(-1)));
      case tkArsech: return negate(chain(Product(uPow(-1), Power(oneMinusU2(), Fraction(-1, 2)))));
      // arcsch is odd and defined on both sides of 0, its slope is
      // -1/(|u|*sqrt(1+u^2)); -u^(-1)*(1+u^2)^(-1/2) would have the wrong
      // sign for negative u, so the absolute value goes in as (u^4+u^2)^(-1/2).
      case tkArcsch: return negate(chain(Power(Sum(uPow(4), uPow(2)), Fraction(-1, 2))));
      default: return Int(0);  // not reached: every function kind has a rule
    }
  }

  const TermTyp* X;
};

}  // namespace

PTermTyp tAnalyse::Derive(const TermTyp* T, const TermTyp* X) {
  tDeriver d(*this, X);
  return d.Derive(T, 0);
}

PTermTyp tAnalyse::SubstituteTerm(const TermTyp* T, const TermTyp* X, const TermTyp* A) {
  tBuilder b(*this);
  return b.Substitute(T, X, A, 0);
}

namespace {

// Between two derivative steps the derivative is simplified. With
// `distribute` it is multiplied out first: products of sums left standing
// make every further step copy them, and the sequence swells (the 20th
// derivative of x*sin(x)*_e^x would need millions of nodes) although its
// terms would merge once multiplied out.
void PrepareForNextStep(tAnalyse& k, PTermTyp& d, bool distribute) {
  if (distribute) k.DistributeProducts(d);
  if (!k.Error) k.Simplify(d);
}

// The chain T(A) + (d1(A)*((1/1!)*(X-A)^1) + ... + dn(A)*((1/n!)*(X-A)^n))
// for n >= 2. `chainFull` tells whether the chain itself outgrew the budget.
PTermTyp TaylorChain(tAnalyse& k, const TermTyp* T, const TermTyp* X, const TermTyp* A, uint32_t n,
                     bool distribute, bool& chainFull) {
  tBuilder b(k);
  PTermTyp d = k.Derive(T, X);
  PTermTyp root = b.Sum(b.Substitute(T, X, A, 0), nullptr);
  PTermTyp* lastSum = &root;  // the slot holding the chain's last sum node
  GNZTyp factorial = k.NatOne();
  for (uint32_t i = 1; i <= n && !k.Error && !b.Budget.Exceeded; ++i) {
    PrepareForNextStep(k, d, distribute);
    if (k.Error || IsZeroNumber(d)) break;
    factorial = k.NatMulDigit(factorial, i);
    GRaZTyp coefficient;
    coefficient.Numerator = k.NatOne();
    coefficient.Denominator = factorial;
    // d(A) * ((1/i!) * (X + (-1)*A)^i)
    PTermTyp term = b.Product(b.Substitute(d, X, A, 0),
                              b.Product(b.Number(coefficient),
                                        b.Power(b.Difference(X, A), b.Number(k.RatFromInts(i, 1, false)))));
    PTermTyp sum = b.Sum(term, nullptr);
    (*lastSum)->Right = sum;
    lastSum = &(*lastSum)->Right;
    if (i == n) break;
    PTermTyp next = k.Derive(d, X);
    tAnalyse::FreeTerm(d);
    d = next;
  }
  tAnalyse::FreeTerm(d);
  // The last sum node has no right operand: it gives way to its left one.
  PTermTyp last = *lastSum;
  *lastSum = last->Left;
  last->Left = nullptr;
  tAnalyse::FreeTerm(last);
  chainFull = b.Budget.Exceeded;
  return root;
}

// The n-th derivative (n >= 1) before its final DistributeProducts and
// Simplify: the first one from the term as typed, each further one from the
// prepared previous one. Preparing and deriving is a function of the tree,
// so once a prepared derivative repeats an earlier one (period 1 for _e^x
// or 0, 4 for sin(x)) the rest of the sequence is known and the remaining
// steps are skipped.
PTermTyp RepeatedDerivative(tAnalyse& k, const TermTyp* t, const TermTyp* x, uint32_t order, bool distribute) {
  constexpr size_t MaxPeriod = 4;
  // The prepared derivatives s[j] of the last few orders j, oldest first.
  std::deque<std::pair<uint32_t, tTermPtr>> recent;
  PTermTyp d = k.Derive(t, x);
  for (uint32_t j = 1; j < order && !k.Error; ++j) {
    PrepareForNextStep(k, d, distribute);
    if (k.Error) break;
    for (size_t back = recent.size(); back-- > 0;) {
      const uint32_t jOld = recent[back].first;
      if (!k.TermsEqual(recent[back].second.get(), d)) continue;
      // s[j] = s[jOld]: s[order-1] = s[jOld + (order-1-jOld) mod (j-jOld)]
      const uint32_t wanted = jOld + (order - 1 - jOld) % (j - jOld);
      const TermTyp* s = wanted == j ? d : recent[back + (wanted - jOld)].second.get();
      PTermTyp last = k.Derive(s, x);
      tAnalyse::FreeTerm(d);
      return last;
    }
    PTermTyp next = k.Derive(d, x);
    recent.emplace_back(j, tTermPtr(d));
    if (recent.size() > MaxPeriod) recent.pop_front();
    d = next;
  }
  return d;
}

}  // namespace

// Taylor polynomial of order n around A:
//   n = 0:   T(A)
//   n = 1:   T(A) + T'(A) * (X - A)
//   n >= 2:  T(A) + (d1(A) * ((1/1!) * (X-A)^1) + (... + dn(A) * ((1/n!) * (X-A)^n)))
// Each derivative is simplified before it is evaluated at A. Once a
// simplified derivative is 0 all later ones are too, so the chain ends there
// (an order of a billion on a polynomial costs nothing), and no derivative
// beyond the n-th is taken. When the derivatives swell beyond the node
// budget, they are computed once more, multiplied out between the steps.
PTermTyp tAnalyse::TaylorPolynomial(const TermTyp* T, const TermTyp* X, const TermTyp* A, uint32_t n) {
  tOwnErrors errors(*this);
  tBuilder b(*this);
  if (n == 0) return b.Substitute(T, X, A, 0);
  if (n == 1) {
    PTermTyp d = Derive(T, X);
    if (!Error) Simplify(d);
    PTermTyp atA = b.Substitute(T, X, A, 0);
    PTermTyp slope = b.Substitute(d, X, A, 0);
    FreeTerm(d);
    return b.Sum(atA, b.Product(slope, b.Difference(X, A)));
  }
  bool chainFull = false;
  PTermTyp p = TaylorChain(*this, T, X, A, n, false, chainFull);
  if (Error == ecNumberRange && !chainFull) {
    FreeTerm(p);
    Error = ecNone;
    p = TaylorChain(*this, T, X, A, n, true, chainFull);
  }
  return p;
}

// ---------------------------------------------------------------------------
// Console commands
// ---------------------------------------------------------------------------

// DistributeProducts and Simplify make the raw derivative readable.
void tAnalyse::FinishDerivative(PTermTyp& d) {
  if (!Error) DistributeProducts(d);
  if (!Error) Simplify(d);
}

std::string tAnalyse::DiffCommand(const std::string& term, const std::string& variable) {
  tTermPtr t(ParseArgument(term));
  if (!t) return "";
  tTermPtr x(ParseArgument(variable));
  if (!x) return "";
  PTermTyp d = Derive(t.get(), x.get());
  FinishDerivative(d);
  if (Error) {
    FreeTerm(d);
    return "";
  }
  return WriteExact(d);
}

std::string tAnalyse::DiffCommand(const std::string& term, const std::string& variable, const std::string& n) {
  if (!IsNaturalText(n) || n.size() > 5) {
    Error = ecNotNatural;
    return "";
  }
  const uint32_t order = ShortDecimalValue(n);
  if (order == 0) {
    std::string normal = Normalize(term);
    Normalize(variable);
    return Error ? "" : normal;
  }
  tTermPtr t(ParseArgument(term));
  if (!t) return "";
  tTermPtr x(ParseArgument(variable));
  if (!x) return "";
  PTermTyp d = RepeatedDerivative(*this, t.get(), x.get(), order, false);
  FinishDerivative(d);
  if (Error == ecNumberRange && order > 1) {
    // swelled beyond the node budget: once more, multiplied out between steps
    FreeTerm(d);
    Error = ecNone;
    d = RepeatedDerivative(*this, t.get(), x.get(), order, true);
    FinishDerivative(d);
  }
  if (Error) {
    FreeTerm(d);
    return "";
  }
  return WriteExact(d);
}

std::string tAnalyse::TaylorCommand(const std::string& term, const std::string& variable,
                                    const std::string& point, const std::string& order) {
  if (!IsNaturalText(order) || order.size() > 9) {
    Error = ecNotNatural;
    return "";
  }
  tTermPtr t(ParseArgument(term));
  if (!t) return "";
  tTermPtr x(ParseArgument(variable));
  if (!x) return "";
  tTermPtr a(ParseArgument(point));
  if (!a) return "";
  PTermTyp p = TaylorPolynomial(t.get(), x.get(), a.get(), ShortDecimalValue(order));
  if (!Error) Simplify(p);
  if (Error) {
    FreeTerm(p);
    return "";
  }
  return WriteExact(p);
}
