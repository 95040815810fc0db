// Term output: the writer that turns a canonical tree into console text, and
// the numeric folding behind the decimal mode.
//
// Writer rules (digits 0 = exact mode):
//   number      num[/den] with a leading "-"; decimal mode: FloatToTermText,
//               and code 12 for a value beyond the range of a double
//   a + b       text(a) "+" text(b), the "+" dropped when text(b) starts "-"
//   a * b       (a)*(b), brackets around sums and a right text starting "-";
//               a unit factor (+1 or -1) is dropped: 1*u -> u, -1*u -> -u
//   u ^ (1/2)   sqrt(u)
//   u ^ v       base bare for names and non-negative integers, exponent bare
//               for names, functions and non-negative integers (decimal
//               mode: positive numbers); "1,5*10^20" is bracketed as either
//   f(u)        name "(" text(u) ")"
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/nat_words.h"
#include "kernel/u_vtr_kernel.h"

namespace {

const char* FunctionText(uint32_t kind) {
  static const char* const names[] = {
      "sin(",    "cos(",    "tan(",    "cot(",    "sec(",    "csc(",    "abs(",
      "sign(",   "sinh(",   "cosh(",   "tanh(",   "coth(",   "sech(",   "csch(",
      "arcsin(", "arccos(", "arctan(", "arccot(", "arcsec(", "arccsc(", "arsinh(",
      "arcosh(", "artanh(", "arcoth(", "arsech(", "arcsch(",
  };
  if (kind == tkLn) return "ln(";
  if (kind >= tkSin && kind <= tkArcsch) return names[kind - tkSin];
  return "";
}

// Numerator equal to denominator: the number is +1 or -1.
bool IsUnitExact(const TermTyp* t) {
  return t->Kind == tkNumber && t->Value.Numerator == t->Value.Denominator;
}

bool IsUnitDecimal(const TermTyp* t) {
  return t->Kind == tkNumber && (t->Approx == 1.0 || t->Approx == -1.0);
}

bool Negated(const TermTyp* unit, bool exact) {
  return exact ? unit->Value.Negative : unit->Approx < 0;
}

bool StartsMinus(const std::string& s) { return !s.empty() && s[0] == '-'; }

// Texts are joined by appending: GCC 12 warns falsely (-Wrestrict) about
// "literal" + string in optimised builds.
std::string Joined(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string Bracket(const std::string& s) { return Joined({"(", s, ")"}); }

// A decimal number written with "*10^" is a product: as a power's base or
// exponent it needs brackets to keep its meaning.
bool IsCompound(const std::string& s) { return s.find('*') != std::string::npos; }

class tWriter {
 public:
  tWriter(tAnalyse& k, uint16_t digits) : K(k), Digits(digits), Exact(digits == 0) {}

  // The helpers stay out of line, so that one level of nesting costs only
  // this small frame and MaxTermDepth levels fit any thread's stack.
  std::string Text(const TermTyp* t, int depth) {
    if (Failed || !t) return "";
    if (depth > MaxTermDepth) {
      Failed = true;
      K.Error = ecBrackets;
      return "";
    }
    switch (t->Kind) {
      case tkNumber:
        return NumberText(t);
      case tkName:
        return t->Name;
      case tkSum:
        return SumText(t, depth);
      case tkProduct:
        return ProductText(t, depth);
      case tkPower:
        return PowerText(t, depth);
      default:
        if (IsFunctionKind(t->Kind)) return FunctionCallText(t, depth);
        return "";  // empty node and the unused kind 3
    }
  }

  bool Failed = false;

 private:
  std::string NumberText(const TermTyp* t) {
    if (!Exact) {
      // A value beyond the range of a double has no decimal text.
      if (!std::isfinite(t->Approx)) {
        Failed = true;
        K.Error = ecNumberRange;
        return "";
      }
      return K.FloatToTermText(t->Approx, Digits);
    }
    std::string s = t->Value.Negative ? "-" : "";
    s += K.NatToText(t->Value.Numerator);
    if (!NatIsWord(t->Value.Denominator, 1)) {
      s += '/';
      s += K.NatToText(t->Value.Denominator);
    }
    return s;
  }

  [[gnu::noinline]] std::string FunctionCallText(const TermTyp* t, int depth) {
    return Joined({FunctionText(t->Kind), Text(t->Left, depth + 1), ")"});
  }

  // The chain a1 + (a2 + (... + an)) is written left to right without
  // recursing along its spine, so a long polynomial costs no stack.
  [[gnu::noinline]] std::string SumText(const TermTyp* t, int depth) {
    std::vector<std::string> parts;
    while (t->Kind == tkSum) {
      parts.push_back(Text(t->Left, depth + 1));
      t = t->Right;
    }
    parts.push_back(Text(t, depth + 1));
    // restMinus[i]: the text of the rest chain from operand i+1 on starts
    // with "-", so no "+" goes between operand i and that rest.
    size_t n = parts.size();
    std::vector<bool> restMinus(n, false);
    bool minus = StartsMinus(parts[n - 1]);
    for (size_t i = n - 1; i-- > 0;) {
      restMinus[i] = minus;
      if (!parts[i].empty()) minus = parts[i][0] == '-';
      // an empty operand leaves the joint sign at the front of its rest
    }
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      s += parts[i];
      if (i + 1 < n && !restMinus[i]) s += "+";
    }
    return s;
  }

  // The chain u1*(u2*(...*uk)) is written from its innermost product
  // outwards without recursing along its spine. Each step only puts text in
  // front of the rest (and a closing bracket after it), so the rest is kept
  // reversed with a count of closing brackets, and a long chain costs no
  // more than its text.
  [[gnu::noinline]] std::string ProductText(const TermTyp* t, int depth) {
    std::vector<const TermTyp*> spine;
    while (t->Right->Kind == tkProduct) {
      spine.push_back(t);
      t = t->Right;
    }
    std::string last = PairText(t, depth);
    if (spine.empty()) return last;
    std::string rev(last.rbegin(), last.rend());
    size_t closers = 0;
    for (size_t i = spine.size(); i-- > 0;) {
      const TermTyp* a = spine[i]->Left;
      const bool restMinus = !rev.empty() && rev.back() == '-';
      // 1*u -> u, -1*u -> -u, -1*(-u) -> u; the rest is a product, never a
      // sum, so it needs no brackets here
      if (a->Kind == tkNumber && (Exact ? IsUnitExact(a) : IsUnitDecimal(a))) {
        if (Negated(a, Exact)) {
          if (restMinus)
            rev.pop_back();
          else
            rev.push_back('-');
        }
        continue;
      }
      if (restMinus) {
        rev.push_back('(');
        ++closers;
      }
      rev.push_back('*');
      std::string left = Text(a, depth + 1);
      if (a->Kind == tkSum) left = Bracket(left);
      rev.append(left.rbegin(), left.rend());
    }
    std::string s(rev.rbegin(), rev.rend());
    return s.append(closers, ')');
  }

  // One product a*b whose right operand is not a product.
  [[gnu::noinline]] std::string PairText(const TermTyp* t, int depth) {
    const TermTyp* a = t->Left;
    const TermTyp* b = t->Right;
    std::string left = Text(a, depth + 1);
    std::string right = Text(b, depth + 1);
    // Unit factors: 1*u -> u, -1*u -> -u (and u*1, u*(-1) when u is a number
    // in exact mode, or not a number in decimal mode).
    if (Exact) {
      if (IsUnitExact(a)) return WithSign(Negated(a, true), b, right);
      if (a->Kind == tkNumber && IsUnitExact(b)) return WithSign(Negated(b, true), a, left);
    } else {
      if (a->Kind == tkNumber) {
        if (IsUnitDecimal(a)) return WithSign(Negated(a, false), b, right);
      } else if (IsUnitDecimal(b)) {
        return WithSign(Negated(b, false), a, left);
      }
    }
    if (a->Kind == tkSum) left = Bracket(left);
    if (b->Kind == tkSum || StartsMinus(right)) right = Bracket(right);
    return Joined({left, "*", right});
  }

  // The operand that remains after dropping a unit factor. A sum keeps its
  // brackets also for +1: the result may stand inside a longer product.
  static std::string WithSign(bool negative, const TermTyp* rest, const std::string& text) {
    if (rest->Kind == tkSum) return Joined({negative ? "-" : "", "(", text, ")"});
    if (!negative) return text;
    if (StartsMinus(text)) return text.substr(1);  // -(-u) -> u
    return Joined({"-", text});
  }

  [[gnu::noinline]] std::string PowerText(const TermTyp* t, int depth) {
    const TermTyp* u = t->Left;
    const TermTyp* v = t->Right;
    // u^(1/2) -> sqrt(u)
    if (v->Kind == tkNumber && NatIsWord(v->Value.Numerator, 1) &&
        NatIsWord(v->Value.Denominator, 2) && !v->Value.Negative)
      return Joined({"sqrt(", Text(u, depth + 1), ")"});
    std::string base = Text(u, depth + 1);
    bool bareBase = u->Kind == tkName ||
                    (u->Kind == tkNumber && !StartsMinus(base) &&
                     NatIsWord(u->Value.Denominator, 1) && !IsCompound(base));
    std::string expo = Text(v, depth + 1);
    bool bareExpo = v->Kind == tkName || IsFunctionKind(v->Kind);
    if (v->Kind == tkNumber) {
      if (Exact)
        bareExpo = !v->Value.Negative && NatIsWord(v->Value.Denominator, 1);
      else
        bareExpo = v->Approx > 0 && !IsCompound(expo);
    }
    return Joined({bareBase ? "" : "(", base, bareBase ? "" : ")", "^", bareExpo ? "" : "(", expo, bareExpo ? "" : ")"});
  }

  tAnalyse& K;
  uint16_t Digits;
  bool Exact;
};

// --- numeric folding -------------------------------------------------------

// Approximate folds bottom-up:
//   number            Approx := value of Value
//   _pi, _e           -> number 3.141592653589793, 2.718281828459045
//   n1 + (n2 + r)     -> (n1+n2) + r, and n1 + n2 -> number (same for *)
//   n1 ^ n2           -> number, unless 0^(negative) (code 1) or a negative
//                        base with a non-integer exponent (code 13)
//   f(n)              -> number f(n) in extended precision, or code 2
//                        outside f's domain
// A folded node's Value is set to 1 and means nothing afterwards.
class tFolder {
 public:
  explicit tFolder(tAnalyse& k) : K(k) {}

  void Fold(PTermTyp t, int depth) {
    if (Failed || !t) return;
    if (depth > MaxTermDepth) {
      Failed = true;
      K.Error = ecBrackets;
      return;
    }
    switch (t->Kind) {
      case tkNumber:
        t->Approx = K.RatToFloat(t->Value);
        return;
      case tkName:
        if (t->IsConstant && (t->Name == "_pi" || t->Name == "_e"))
          MakeNumber(t, t->Name == "_pi" ? 3.141592653589793 : 2.718281828459045);
        return;
      case tkSum:
      case tkProduct:
        FoldChain(t, depth);
        return;
      case tkPower:
        Fold(t->Left, depth + 1);
        Fold(t->Right, depth + 1);
        FoldPower(t);
        return;
      default:
        if (IsFunctionKind(t->Kind)) {
          Fold(t->Left, depth + 1);
          if (t->Left && t->Left->Kind == tkNumber) FoldFunction(t);
        }
        return;
    }
  }

  bool Failed = false;

 private:
  // Turns the node itself into a number, so every pointer to it stays valid.
  void MakeNumber(PTermTyp t, double value) {
    if (t->Kind == tkSum || t->Kind == tkProduct || t->Kind == tkPower || IsFunctionKind(t->Kind)) {
      if (t->Left) tAnalyse::FreeTerm(t->Left);
      if (t->Right) tAnalyse::FreeTerm(t->Right);
    }
    t->Left = t->Right = nullptr;
    t->Kind = tkNumber;
    t->Name.clear();
    t->IsConstant = false;
    t->Value = K.RatOne();
    t->Approx = value;
  }

  static double Combine(uint32_t kind, double a, double b) { return kind == tkSum ? a + b : a * b; }

  // The operands of the chain are folded first (the rest chain before its
  // head, as a recursive walk would), then each chain node from the bottom.
  void FoldChain(PTermTyp t, int depth) {
    uint32_t kind = t->Kind;
    std::vector<PTermTyp> spine;
    for (PTermTyp n = t;; n = n->Right) {
      spine.push_back(n);
      Fold(n->Left, depth + 1);
      if (n->Right->Kind != kind) {
        Fold(n->Right, depth + 1);
        break;
      }
    }
    if (Failed) return;
    for (size_t i = spine.size(); i-- > 0;) {
      PTermTyp n = spine[i];
      if (n->Left->Kind != tkNumber) continue;
      // n1 op (n2 op r) -> (n1 op n2) op r
      while (n->Right->Kind == kind && n->Right->Left->Kind == tkNumber) {
        PTermTyp next = n->Right;
        n->Left->Approx = Combine(kind, n->Left->Approx, next->Left->Approx);
        n->Left->Value = K.RatOne();
        n->Right = next->Right;
        next->Right = nullptr;
        tAnalyse::FreeTerm(next);
      }
      // n1 op n2 -> number
      if (n->Right->Kind == tkNumber) MakeNumber(n, Combine(kind, n->Left->Approx, n->Right->Approx));
    }
  }

  void FoldPower(PTermTyp t) {
    if (t->Left->Kind != tkNumber || t->Right->Kind != tkNumber) return;
    double b = t->Left->Approx, e = t->Right->Approx;
    if (b == 0 && e < 0) {
      K.Error = ecDivisionByZero;
      return;
    }
    if (b < 0 && e != std::round(e)) {
      K.Error = ecNegativeRoot;
      return;
    }
    MakeNumber(t, std::pow(b, e));
  }

  void FoldFunction(PTermTyp t) {
    long double x = t->Left->Approx;
    long double r = 0;
    if (!Evaluate(t->Kind, x, r)) {
      K.Error = ecNotDefined;
      return;
    }
    MakeNumber(t, static_cast<double>(r));
  }

  // f(x) in extended precision; false outside f's domain.
  static bool Evaluate(uint32_t kind, long double x, long double& r) {
    const long double pi = 3.141592653589793238462643383279502884L;
    switch (kind) {
      case tkLn:
        if (!(x > 0)) return false;
        r = std::log(x);
        return true;
      case tkSin: r = std::sin(x); return true;
      case tkCos: r = std::cos(x); return true;
      case tkTan: r = std::tan(x); return true;
      case tkCot: return Reciprocal(std::tan(x), r);
      case tkSec: return Reciprocal(std::cos(x), r);
      case tkCsc: return Reciprocal(std::sin(x), r);
      case tkAbs: r = std::fabs(x); return true;
      case tkSign: r = x > 0 ? 1 : (x < 0 ? -1 : 0); return true;
      case tkSinh: r = std::sinh(x); return true;
      case tkCosh: r = std::cosh(x); return true;
      case tkTanh: r = std::tanh(x); return true;
      case tkCoth: return Reciprocal(std::tanh(x), r);
      case tkSech: r = 1 / std::cosh(x); return true;
      case tkCsch: return Reciprocal(std::sinh(x), r);
      case tkArcsin:
        if (!(x >= -1 && x <= 1)) return false;
        r = std::asin(x);
        return true;
      case tkArccos:
        if (!(x >= -1 && x <= 1)) return false;
        r = std::acos(x);
        return true;
      case tkArctan: r = std::atan(x); return true;
      case tkArccot: r = 0.5L * pi - std::atan(x); return true;
      case tkArcsec:
        if (!(x <= -1 || x >= 1)) return false;
        r = std::acos(1 / x);
        return true;
      case tkArccsc:
        if (!(x <= -1 || x >= 1)) return false;
        r = std::asin(1 / x);
        return true;
      case tkArsinh: r = std::asinh(x); return true;
      case tkArcosh:
        if (!(x >= 1)) return false;
        r = std::acosh(x);
        return true;
      case tkArtanh:
        if (!(x > -1 && x < 1)) return false;
        r = std::atanh(x);
        return true;
      case tkArcoth:
        if (!(x < -1 || x > 1)) return false;
        r = 0.5L * std::log((x + 1) / (x - 1));
        return true;
      case tkArsech:
        if (!(x > 0 && x <= 1)) return false;
        r = std::log((1 + std::sqrt(1 - x * x)) / x);
        return true;
      case tkArcsch:
        if (x == 0) return false;
        r = std::log(std::sqrt(1 / (x * x) + 1) + 1 / x);
        return true;
      default:
        return false;
    }
  }

  static bool Reciprocal(long double d, long double& r) {
    if (d == 0) return false;
    r = 1 / d;
    return true;
  }

  tAnalyse& K;
};

}  // namespace

std::string tAnalyse::FormatTerm(PTermTyp& T, uint16_t digits) {
  if (digits > 16) {
    Error = ecTooManyDigits;
    return "";
  }
  if (!T) return "";
  if (digits > 0) Approximate(T);
  return TermToText(T, digits);
}

std::string tAnalyse::TermToText(const TermTyp* T, uint16_t digits) {
  if (!T) return "";
  tWriter writer(*this, digits);
  std::string s = writer.Text(T, 0);
  return writer.Failed ? "" : s;
}

void tAnalyse::Approximate(PTermTyp& T) {
  if (!T) return;
  tFolder folder(*this);
  folder.Fold(T, 0);
}
