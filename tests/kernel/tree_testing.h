// Hand-built term trees for the algebra tests: the writer and the rewritings
// are checked on exactly the trees the cases name, independent of the parser.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "kernel/u_vtr_kernel.h"

namespace tree {

inline PTermTyp Num(int64_t num, uint32_t den = 1) {
  GRaZTyp v;
  v.Numerator = {static_cast<uint32_t>(std::llabs(num))};
  v.Denominator = {den};
  v.Negative = num < 0;
  PTermTyp t = tAnalyse::NewNumber(v);
  t->Approx = static_cast<double>(num) / den;
  return t;
}
inline PTermTyp Var(const std::string& name) { return tAnalyse::NewName(name); }
inline PTermTyp Add(PTermTyp a, PTermTyp b) { return tAnalyse::NewNode(tkSum, a, b); }
inline PTermTyp Mul(PTermTyp a, PTermTyp b) { return tAnalyse::NewNode(tkProduct, a, b); }
inline PTermTyp Pow(PTermTyp a, PTermTyp b) { return tAnalyse::NewNode(tkPower, a, b); }
inline PTermTyp Fn(uint32_t kind, PTermTyp a) { return tAnalyse::NewNode(kind, a); }
inline PTermTyp Empty() { return tAnalyse::NewNode(tkEmpty); }

}  // namespace tree

namespace tree {

using tPoint = std::map<std::string, double>;

// Value of a tree at a point, computed here without the kernel, as the
// independent side of the property tests. Names missing from the point are
// NaN; "_pi" and "_e" are the constants.
inline double Eval(const TermTyp* t, const tPoint& at) {
  auto digitsValue = [](const GNZTyp& n) {
    double v = 0;
    for (size_t i = n.size(); i-- > 0;) v = v * 2147483648.0 + n[i];
    return v;
  };
  switch (t->Kind) {
    case tkNumber: {
      double v = digitsValue(t->Value.Numerator) / digitsValue(t->Value.Denominator);
      return t->Value.Negative ? -v : v;
    }
    case tkName: {
      if (t->Name == "_pi") return 3.141592653589793;
      if (t->Name == "_e") return 2.718281828459045;
      auto it = at.find(t->Name);
      return it == at.end() ? NAN : it->second;
    }
    case tkSum: return Eval(t->Left, at) + Eval(t->Right, at);
    case tkProduct: return Eval(t->Left, at) * Eval(t->Right, at);
    case tkPower: return std::pow(Eval(t->Left, at), Eval(t->Right, at));
    default: break;
  }
  double a = t->Left ? Eval(t->Left, at) : NAN;
  switch (t->Kind) {
    case tkLn: return std::log(a);
    case tkSin: return std::sin(a);
    case tkCos: return std::cos(a);
    case tkTan: return std::tan(a);
    case tkCot: return 1 / std::tan(a);
    case tkSec: return 1 / std::cos(a);
    case tkCsc: return 1 / std::sin(a);
    case tkAbs: return std::fabs(a);
    case tkSign: return a > 0 ? 1 : (a < 0 ? -1 : 0);
    case tkSinh: return std::sinh(a);
    case tkCosh: return std::cosh(a);
    case tkTanh: return std::tanh(a);
    case tkCoth: return 1 / std::tanh(a);
    case tkSech: return 1 / std::cosh(a);
    case tkCsch: return 1 / std::sinh(a);
    case tkArcsin: return std::asin(a);
    case tkArccos: return std::acos(a);
    case tkArctan: return std::atan(a);
    case tkArccot: return std::acos(-1.0) / 2 - std::atan(a);
    case tkArcsec: return std::acos(1 / a);
    case tkArccsc: return std::asin(1 / a);
    case tkArsinh: return std::asinh(a);
    case tkArcosh: return std::acosh(a);
    case tkArtanh: return std::atanh(a);
    case tkArcoth: return 0.5 * std::log((a + 1) / (a - 1));
    case tkArsech: return std::log((1 + std::sqrt(1 - a * a)) / a);
    case tkArcsch: return std::log(std::sqrt(1 / (a * a) + 1) + 1 / a);
    default: return NAN;
  }
}

// True when some product in t has a sum as an operand.
inline bool HasProductOfSums(const TermTyp* t) {
  if (!t) return false;
  if (t->Kind == tkProduct && (t->Left->Kind == tkSum || t->Right->Kind == tkSum)) return true;
  if (t->Kind == tkSum || t->Kind == tkProduct || t->Kind == tkPower)
    return HasProductOfSums(t->Left) || HasProductOfSums(t->Right);
  if (IsFunctionKind(t->Kind)) return HasProductOfSums(t->Left);
  return false;
}

}  // namespace tree
