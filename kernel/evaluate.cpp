// Numeric evaluation of a prepared plot term in double precision.
//
// PrepareTerm parses the term once and flattens the tree into a postfix
// program; EvaluateAt runs that program per point on a stack sized at compile
// time, so a point costs no allocation and no recursion. EvaluateBlock runs
// the same program column-wise, one instruction over a whole chunk of points,
// so cheap terms do not pay the dispatch per point. EvalNode walks the tree
// itself. All three go through the same value functions below, so they agree
// bit for bit, and all report errors in post-order (children before their
// node, left before right), so the last failing node's code is the same.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"

namespace {

// Program operations besides the function kinds 101..128, which are their own
// operation codes.
enum : uint32_t {
  opNumber = 1,    // push Value
  opX = 2,         // push x
  opTooDeep = 3,   // push 1.0, code 5: a subtree below MaxTermDepth
  opSum = 4,       // pop r, l; push l + r
  opProduct = 5,   // pop r, l; push l * r
  opPower = 6,     // pop e, b; push power(b, e)
  opPowerInt = 7,  // top := power(top, Value), Value integral, |Value| <= 2^31-1
  opAddConst = 8,  // top := top + Value
  opMulConst = 9,  // top := top * Value
};

constexpr double MaxRepeatedSquaring = 2147483647.0;

// A failing node sets its code and counts as 1.0.
inline double Fail(int32_t& error, int32_t code) {
  error = code;
  return 1.0;
}

// b^n by repeated squaring, n != 0, so negative bases keep their sign.
inline double IntPower(double b, int64_t n) {
  uint64_t i = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  double r = 1.0;
  while (true) {
    if (i & 1) r *= b;
    i >>= 1;
    if (i == 0) break;
    b *= b;
  }
  return n < 0 ? 1.0 / r : r;
}

// b^n for an integral exponent within the repeated-squaring range.
inline double PowerInt(double b, int64_t n, int32_t& error) {
  if (n < 0 && b == 0) return Fail(error, ecDivisionByZero);
  if (n == 0) return 1.0;
  if (b == 0) return 0.0;
  return IntPower(b, n);
}

double Power(double b, double e, int32_t& error) {
  const bool integral = std::trunc(e) == e;  // NaN is not, infinities are
  if (integral && std::fabs(e) <= MaxRepeatedSquaring)
    return PowerInt(b, static_cast<int64_t>(e), error);
  if (e < 0 && b == 0) return Fail(error, ecDivisionByZero);
  if (!integral && b < 0) return Fail(error, ecNegativeRoot);
  if (b == 0 && e > 0) return 0.0;
  // exp(e * ln b); pow is the accurate form of it for a positive base and a
  // finite exponent, the formula itself keeps its NaN for 1^inf and b < 0.
  if (b > 0 && std::isfinite(e)) return std::pow(b, e);
  return std::exp(e * std::log(b));
}

// The function kinds that can fail. Block evaluation skips the code
// bookkeeping for programs without them; DomainFail keeps the list honest.
constexpr bool HasDomainCheck(uint32_t kind) {
  switch (kind) {
    case tkLn: case tkCot: case tkSec: case tkCsc: case tkCoth: case tkCsch: case tkArcsin:
    case tkArccos: case tkArcsec: case tkArccsc: case tkArcosh: case tkArtanh: case tkArcoth:
    case tkArsech: case tkArcsch:
      return true;
    default:
      return false;
  }
}

template <uint32_t K>
inline double DomainFail(int32_t& error) {
  static_assert(HasDomainCheck(K), "a function kind that can fail must be listed in HasDomainCheck");
  return Fail(error, ecNotDefined);
}

// The value of function kind K at a, with its domain check.
template <uint32_t K>
inline double Function(double a, int32_t& error) {
  if constexpr (K == tkLn) return a <= 0 ? DomainFail<K>(error) : std::log(a);
  if constexpr (K == tkSin) return std::sin(a);
  if constexpr (K == tkCos) return std::cos(a);
  if constexpr (K == tkTan) return std::tan(a);
  if constexpr (K == tkCot) {
    const double t = std::tan(a);
    return t == 0 ? DomainFail<K>(error) : 1.0 / t;
  }
  if constexpr (K == tkSec) {
    const double c = std::cos(a);
    return c == 0 ? DomainFail<K>(error) : 1.0 / c;
  }
  if constexpr (K == tkCsc) {
    const double s = std::sin(a);
    return s == 0 ? DomainFail<K>(error) : 1.0 / s;
  }
  if constexpr (K == tkAbs) return std::fabs(a);
  if constexpr (K == tkSign) return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
  if constexpr (K == tkSinh) return std::sinh(a);
  if constexpr (K == tkCosh) return std::cosh(a);
  if constexpr (K == tkTanh) return std::tanh(a);
  if constexpr (K == tkCoth) {
    const double t = std::tanh(a);
    return t == 0 ? DomainFail<K>(error) : 1.0 / t;
  }
  if constexpr (K == tkSech) return 1.0 / std::cosh(a);
  if constexpr (K == tkCsch) {
    const double s = std::sinh(a);
    return s == 0 ? DomainFail<K>(error) : 1.0 / s;
  }
  if constexpr (K == tkArcsin)
    return a < -1 || a > 1 ? DomainFail<K>(error) : std::asin(a);
  if constexpr (K == tkArccos)
    return a < -1 || a > 1 ? DomainFail<K>(error) : std::acos(a);
  if constexpr (K == tkArctan) return std::atan(a);
  if constexpr (K == tkArccot) return std::numbers::pi / 2 - std::atan(a);
  if constexpr (K == tkArcsec)
    return a > -1 && a < 1 ? DomainFail<K>(error) : std::acos(1.0 / a);
  if constexpr (K == tkArccsc)
    return a > -1 && a < 1 ? DomainFail<K>(error) : std::asin(1.0 / a);
  // The inverse hyperbolic functions use the library forms, which stay
  // accurate where ln(a + sqrt(a*a + 1)) and its kin cancel or overflow;
  // the domains are the same.
  if constexpr (K == tkArsinh) return std::asinh(a);
  if constexpr (K == tkArcosh) return a < 1 ? DomainFail<K>(error) : std::acosh(a);
  if constexpr (K == tkArtanh)
    return a <= -1 || a >= 1 ? DomainFail<K>(error) : std::atanh(a);
  if constexpr (K == tkArcoth)
    return a >= -1 && a <= 1 ? DomainFail<K>(error) : std::atanh(1.0 / a);
  if constexpr (K == tkArsech)
    return a <= 0 || a > 1 ? DomainFail<K>(error) : std::acosh(1.0 / a);
  if constexpr (K == tkArcsch) return a == 0 ? DomainFail<K>(error) : std::asinh(1.0 / a);
  return 1.0;
}

#define VTR_FUNCTION_KINDS(F)                                                                  \
  F(tkLn) F(tkSin) F(tkCos) F(tkTan) F(tkCot) F(tkSec) F(tkCsc) F(tkAbs) F(tkSign) F(tkSinh)   \
  F(tkCosh) F(tkTanh) F(tkCoth) F(tkSech) F(tkCsch) F(tkArcsin) F(tkArccos) F(tkArctan)        \
  F(tkArccot) F(tkArcsec) F(tkArccsc) F(tkArsinh) F(tkArcosh) F(tkArtanh) F(tkArcoth)          \
  F(tkArsech) F(tkArcsch)

double FunctionValue(uint32_t kind, double a, int32_t& error) {
  switch (kind) {
#define VTR_CASE(k) \
  case k:           \
    return Function<k>(a, error);
    VTR_FUNCTION_KINDS(VTR_CASE)
#undef VTR_CASE
  }
  return 1.0;
}

// Name nodes: a variable is x whatever its name; unknown constants count 1.
double ConstantValue(const TermTyp& t) {
  if (t.Name == "_e") return std::numbers::e;
  if (t.Name == "_pi") return std::numbers::pi;
  return 1.0;
}

bool IsBinaryKind(uint32_t kind) { return kind == tkSum || kind == tkProduct || kind == tkPower; }

// Whether a program step can set a code at some point.
bool StepMayFail(uint32_t op, double value) {
  if (op == opTooDeep || op == opPower) return true;
  if (op == opPowerInt) return value < 0;  // 0 to a negative power
  return IsFunctionKind(op) && HasDomainCheck(op);
}

// Column loops: one program instruction over the `count` points of a chunk.
// Each applies the scalar operation of RunEvalProgram per point and keeps the
// point's code in codes[i]; a failing instruction overwrites it, so the last
// failing one in program order wins, as in the point-wise run. The code is
// stored back unconditionally so the compiler may vectorise the cheap ones.

template <uint32_t K>
void FunctionColumn(double* v, int32_t* codes, size_t count) {
  if constexpr (!HasDomainCheck(K)) {
    for (size_t i = 0; i < count; ++i) v[i] = Function<K>(v[i], codes[i]);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    int32_t error = codes[i];
    v[i] = Function<K>(v[i], error);
    codes[i] = error;
  }
}

void PowerColumn(double* b, const double* e, int32_t* codes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    int32_t error = codes[i];
    b[i] = Power(b[i], e[i], error);
    codes[i] = error;
  }
}

// b[i] := PowerInt(b[i], n) with the squarings of IntPower done column by
// column (the bits of n are the same for every point); `square` and `product`
// are scratch columns. The first factor is taken as is rather than as 1.0 * f,
// which is the same double.
void PowerIntColumn(double* b, int64_t n, int32_t* codes, size_t count, double* square,
                    double* product) {
  if (n == 0) {
    std::fill_n(b, count, 1.0);
    return;
  }
  if (n == 2) {  // the common square; b*b is +0 for a zero base, as PowerInt gives
    for (size_t i = 0; i < count; ++i) b[i] = b[i] * b[i];
    return;
  }
  uint64_t bits = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  const double* factor = b;
  bool started = false;
  while (true) {
    if (bits & 1) {
      if (started) {
        for (size_t i = 0; i < count; ++i) product[i] = product[i] * factor[i];
      } else {
        std::copy_n(factor, count, product);
        started = true;
      }
    }
    bits >>= 1;
    if (bits == 0) break;
    for (size_t i = 0; i < count; ++i) square[i] = factor[i] * factor[i];
    factor = square;
  }
  // PowerInt's cases for a zero base, decided on the base itself: a power
  // that underflows to 0 is not one. The reciprocal is taken for every point
  // in a pass of its own (floating-point traps are masked), so that this pass
  // and the selects vectorise.
  if (n < 0) {
    for (size_t i = 0; i < count; ++i) product[i] = 1.0 / product[i];
    for (size_t i = 0; i < count; ++i) codes[i] = b[i] == 0 ? ecDivisionByZero : codes[i];
  }
  const double zeroBase = n < 0 ? 1.0 : 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double power = product[i];
    b[i] = b[i] == 0 ? zeroBase : power;
  }
}

}  // namespace

void tAnalyse::PrepareTerm(std::string term) {
  Error = 0;
  if (term.empty()) {
    Error = ecBadParameter;
    return;
  }
  try {
    // phi, in any case, is the polar angle and plots as x.
    for (size_t i = 0; i + 3 <= term.size();) {
      auto lower = [&](size_t k) { return static_cast<char>(term[k] | 0x20); };
      if (lower(i) == 'p' && lower(i + 1) == 'h' && lower(i + 2) == 'i') term.replace(i, 3, "x");
      ++i;
    }
    const std::string normal = Normalize(term);
    if (Error == 0) CheckPlotNames(normal);
    if (Error != 0) return;
    tTermPtr tree(ParseTerm(normal));
    if (Error != 0) return;  // keep the previous tree
    InstallEvalProgram(tree.get());  // a failure here keeps tree and program
    PTermTyp old = std::exchange(PlotTerm, tree.release());
    if (old) FreeTerm(old);
  } catch (const std::exception&) {  // out of memory: the previous tree stays
    Error = ecNumberRange;
  }
}

void tAnalyse::SetPlotTerm(PTermTyp tree) {
  if (PlotTerm != tree) {
    PTermTyp old = std::exchange(PlotTerm, tree);
    EvalProgramReady = false;
    if (old) FreeTerm(old);
  }
  EvalProgramReady = false;
  try {
    if (PlotTerm) InstallEvalProgram(PlotTerm);
  } catch (const std::exception&) {  // out of memory: compiled when evaluated
    Error = ecNumberRange;
  }
}

double tAnalyse::EvaluateAt(double x) {
  if (!PlotTerm) {
    Error = ecBadParameter;
    return 0.0;
  }
  Error = 0;
  if (!EvalProgramReady) {
    try {
      InstallEvalProgram(PlotTerm);
    } catch (const std::exception&) {
      Error = ecNumberRange;
      return 0.0;
    }
  }
  const double v = RunEvalProgram(EvalProgram, 0, EvalProgram.size(), EvalStack.data(), x, Error);
  return Error != 0 ? 0.0 : v;
}

void tAnalyse::EvaluateBlock(const double* xs, double* ys, size_t n, int32_t* codes) {
  if (n == 0) return;
  if (!PlotTerm) {
    std::fill_n(ys, n, 0.0);
    if (codes) std::fill_n(codes, n, ecBadParameter);
    Error = ecBadParameter;
    return;
  }
  try {
    if (!EvalProgramReady) InstallEvalProgram(PlotTerm);
    // Operand columns above the bottom one, then the two power scratch columns.
    EvalBlockColumns.resize((EvalBlockDepth + 1) * EvalBlockLength);
    EvalBlockCodes.resize(EvalBlockLength);
  } catch (const std::exception&) {  // out of memory: every point fails
    std::fill_n(ys, n, 0.0);
    if (codes) std::fill_n(codes, n, ecNumberRange);
    Error = ecNumberRange;
    return;
  }
  const size_t stride = EvalBlockLength;
  int32_t* pointCodes = EvalBlockCodes.data();
  for (size_t start = 0; start < n; start += stride) {
    const size_t count = std::min(stride, n - start);
    double* out = ys + start;
    if (!EvalProgramMayFail) {  // the codes stay 0: no bookkeeping
      RunEvalBlock(xs + start, out, count);
      if (codes) std::fill_n(codes + start, count, 0);
      Error = 0;
      continue;
    }
    std::fill_n(pointCodes, count, 0);
    RunEvalBlock(xs + start, out, count);
    for (size_t i = 0; i < count; ++i) out[i] = pointCodes[i] != 0 ? 0.0 : out[i];
    if (codes) std::copy_n(pointCodes, count, codes + start);
    // Each EvaluateAt clears the code first, so only the last point's stays.
    Error = pointCodes[count - 1];
  }
}

// Runs the program over count <= EvalBlockLength points, one instruction at a
// time, leaving the values in ys and each point's code in EvalBlockCodes
// (which must start at 0 when the program may fail, and is not touched
// otherwise). The bottom operand column is ys; column d > 0 is
// the (d-1)-th of EvalBlockColumns, and the two after the deepest are scratch.
void tAnalyse::RunEvalBlock(const double* xs, double* ys, size_t count) {
  const size_t stride = EvalBlockLength;
  double* columns = EvalBlockColumns.data();
  double* square = columns + (EvalBlockDepth - 1) * stride;
  double* product = square + stride;
  int32_t* codes = EvalBlockCodes.data();
  auto column = [&](size_t depth) { return depth == 0 ? ys : columns + (depth - 1) * stride; };
  size_t depth = 0;  // operands on the stack
  for (const tEvalStep& step : EvalProgram) {
    switch (step.Op) {
      case opNumber:
        std::fill_n(column(depth++), count, step.Value);
        break;
      case opX:
        std::copy_n(xs, count, column(depth++));
        break;
      case opTooDeep:
        std::fill_n(column(depth++), count, 1.0);
        std::fill_n(codes, count, ecBrackets);
        break;
      case opSum: {
        const double* r = column(--depth);
        double* l = column(depth - 1);
        for (size_t i = 0; i < count; ++i) l[i] = l[i] + r[i];
        break;
      }
      case opProduct: {
        const double* r = column(--depth);
        double* l = column(depth - 1);
        for (size_t i = 0; i < count; ++i) l[i] = l[i] * r[i];
        break;
      }
      case opPower: {
        const double* e = column(--depth);
        PowerColumn(column(depth - 1), e, codes, count);
        break;
      }
      case opPowerInt:
        PowerIntColumn(column(depth - 1), static_cast<int64_t>(step.Value), codes, count, square,
                       product);
        break;
      case opAddConst: {
        double* v = column(depth - 1);
        for (size_t i = 0; i < count; ++i) v[i] = v[i] + step.Value;
        break;
      }
      case opMulConst: {
        double* v = column(depth - 1);
        for (size_t i = 0; i < count; ++i) v[i] = v[i] * step.Value;
        break;
      }
#define VTR_CASE(k)                                  \
  case k:                                            \
    FunctionColumn<k>(column(depth - 1), codes, count); \
    break;
        VTR_FUNCTION_KINDS(VTR_CASE)
#undef VTR_CASE
      default:
        break;
    }
  }
}

// Runs a postfix program on `stack` (large enough) and returns its value.
double tAnalyse::RunEvalProgram(const std::vector<tEvalStep>& program, size_t begin, size_t end,
                                double* stack, double x, int32_t& error) {
  double* top = stack;  // one past the top operand
  for (size_t i = begin; i < end; ++i) {
    const auto& step = program[i];
    switch (step.Op) {
      case opNumber:
        *top++ = step.Value;
        break;
      case opX:
        *top++ = x;
        break;
      case opTooDeep:
        *top++ = Fail(error, ecBrackets);
        break;
      case opSum:
        --top;
        top[-1] = top[-1] + top[0];
        break;
      case opProduct:
        --top;
        top[-1] = top[-1] * top[0];
        break;
      case opPower:
        --top;
        top[-1] = Power(top[-1], top[0], error);
        break;
      case opPowerInt:
        top[-1] = PowerInt(top[-1], static_cast<int64_t>(step.Value), error);
        break;
      case opAddConst:
        top[-1] = top[-1] + step.Value;
        break;
      case opMulConst:
        top[-1] = top[-1] * step.Value;
        break;
#define VTR_CASE(k)                         \
  case k:                                   \
    top[-1] = Function<k>(top[-1], error); \
    break;
        VTR_FUNCTION_KINDS(VTR_CASE)
#undef VTR_CASE
      default:
        break;
    }
  }
  return stack[0];
}

// Operand stack depth a program needs.
size_t tAnalyse::EvalStackNeed(const std::vector<tEvalStep>& program, size_t begin, size_t end) {
  size_t depth = 0, most = 0;
  for (size_t i = begin; i < end; ++i) {
    const uint32_t op = program[i].Op;
    if (op == opNumber || op == opX || op == opTooDeep) most = std::max(most, ++depth);
    else if (op == opSum || op == opProduct || op == opPower) --depth;
  }
  return most;
}

void tAnalyse::InstallEvalProgram(const TermTyp* tree) {
  // Everything that allocates comes first, so a failure changes nothing.
  std::vector<tEvalStep> program = CompileEvalProgram(tree);
  std::vector<double> stack(std::max<size_t>(EvalStackNeed(program, 0, program.size()), 1), 0.0);
  EvalProgram.swap(program);
  EvalStack.swap(stack);
  EvalProgramReady = true;
  // Chunks of 256 points keep the columns of usual terms in the first-level
  // cache; a very deep stack gets shorter chunks instead of megabytes.
  constexpr size_t MaxBlockLength = 256, MaxBlockDoubles = 32768;
  EvalBlockDepth = EvalStack.size();
  EvalBlockLength = std::clamp<size_t>(MaxBlockDoubles / (EvalBlockDepth + 1), 1, MaxBlockLength);
  EvalBlockColumns.clear();  // EvaluateBlock sizes them when it first runs
  EvalProgramMayFail = std::any_of(EvalProgram.begin(), EvalProgram.end(), [](const tEvalStep& step) {
    return StepMayFail(step.Op, step.Value);
  });
}

double tAnalyse::EvalNode(const TermTyp* node, double x) {
  try {
    return EvalNodeAt(node, x, 0);
  } catch (const std::exception&) {  // out of memory in a long chain
    Error = ecNumberRange;
    return 1.0;
  }
}

double tAnalyse::EvalNodeAt(const TermTyp* t, double x, int depth) {
  if (!t) return 1.0;  // a missing operand counts like an empty node
  if (depth > MaxTermDepth) {
    Error = ecBrackets;
    return 1.0;
  }
  switch (t->Kind) {
    case tkNumber:
      return t->Approx;
    case tkName:
      return t->IsConstant ? ConstantValue(*t) : x;
    case tkSum:
    case tkProduct:
      if (t->Right && t->Right->Kind == t->Kind) {
        // A chain a op (b op (c ...)) is one level however long it is: its
        // operands left to right, then combined from the right end, as the
        // nesting says.
        std::vector<double> values;
        const TermTyp* n = t;
        for (; n && n->Kind == t->Kind; n = n->Right) values.push_back(EvalNodeAt(n->Left, x, depth + 1));
        double v = EvalNodeAt(n, x, depth + 1);
        for (size_t i = values.size(); i-- > 0;) v = t->Kind == tkSum ? values[i] + v : values[i] * v;
        return v;
      }
      [[fallthrough]];
    case tkPower: {
      const double l = EvalNodeAt(t->Left, x, depth + 1);
      const double r = EvalNodeAt(t->Right, x, depth + 1);
      if (t->Kind == tkSum) return l + r;
      if (t->Kind == tkProduct) return l * r;
      return Power(l, r, Error);
    }
    default:
      if (!IsFunctionKind(t->Kind)) return 1.0;
      return FunctionValue(t->Kind, EvalNodeAt(t->Left, x, depth + 1), Error);
  }
}

// Post-order flattening with an explicit stack (any depth). A subtree without
// x whose evaluation sets no code is folded into one number, since it yields
// the same value at every point; one that fails stays, so it fails per point.
std::vector<tAnalyse::tEvalStep> tAnalyse::CompileEvalProgram(const TermTyp* tree) {
  std::vector<tEvalStep> program;
  struct tFrame {
    const TermTyp* Node;
    int Depth;
    bool Expanded;
  };
  // For every value on the simulated operand stack: where its steps begin and
  // whether it depends on x.
  struct tOperand {
    size_t Start;
    bool Constant;
  };
  std::vector<tFrame> work{{tree, 0, false}};
  std::vector<tOperand> operands;
  std::vector<double> scratch;

  auto emitLeaf = [&](uint32_t op, double value) {
    operands.push_back({program.size(), op == opNumber});
    program.push_back({op, value});
  };

  while (!work.empty()) {
    const TermTyp* t = work.back().Node;
    const int depth = work.back().Depth;
    const bool binary = t && IsBinaryKind(t->Kind);
    const bool function = t && IsFunctionKind(t->Kind);
    if (t && depth > MaxTermDepth) {  // as EvalNode: 1.0 and code 5, never folded
      work.pop_back();
      operands.push_back({program.size(), false});
      program.push_back({opTooDeep, 0.0});
      continue;
    }
    if (!binary && !function) {
      work.pop_back();
      if (t && t->Kind == tkNumber) emitLeaf(opNumber, t->Approx);
      else if (t && t->Kind == tkName && !t->IsConstant) emitLeaf(opX, 0.0);
      else if (t && t->Kind == tkName) emitLeaf(opNumber, ConstantValue(*t));
      else emitLeaf(opNumber, 1.0);
      continue;
    }
    if (!work.back().Expanded) {
      work.back().Expanded = true;
      // the rest of a sum or product chain stays on the chain's level
      const bool chain = t->Kind != tkPower && t->Right && t->Right->Kind == t->Kind;
      if (binary) work.push_back({t->Right, chain ? depth : depth + 1, false});
      work.push_back({t->Left, depth + 1, false});
      continue;
    }
    work.pop_back();

    tOperand result{};
    if (function) {
      result = operands.back();
      operands.pop_back();
      program.push_back({t->Kind, 0.0});
    } else {
      const tOperand right = operands.back();
      operands.pop_back();
      const tOperand left = operands.back();
      operands.pop_back();
      result = {left.Start, left.Constant && right.Constant};
      // An operand that is a lone number is folded into the operation; it
      // sets no code, so moving it changes no error order, and + and * are
      // commutative in floating point.
      const bool rightNumber = right.Start + 1 == program.size() && program[right.Start].Op == opNumber;
      const bool leftNumber = right.Start == left.Start + 1 && program[left.Start].Op == opNumber;
      const double rv = program.back().Value;
      if (t->Kind == tkPower && rightNumber && std::trunc(rv) == rv &&
          std::fabs(rv) <= MaxRepeatedSquaring) {
        program.back() = {opPowerInt, rv};
      } else if (t->Kind != tkPower && rightNumber) {
        program.back() = {t->Kind == tkSum ? opAddConst : opMulConst, rv};
      } else if (t->Kind != tkPower && leftNumber) {
        const double lv = program[left.Start].Value;
        program.erase(program.begin() + static_cast<std::ptrdiff_t>(left.Start));
        program.push_back({t->Kind == tkSum ? opAddConst : opMulConst, lv});
      } else {
        program.push_back({t->Kind, 0.0});
      }
    }
    if (result.Constant && program.size() - result.Start > 1) {
      scratch.assign(EvalStackNeed(program, result.Start, program.size()) + 1, 0.0);
      int32_t error = 0;
      const double v = RunEvalProgram(program, result.Start, program.size(), scratch.data(), 0.0, error);
      if (error == 0) {
        program.resize(result.Start);
        program.push_back({opNumber, v});
      } else {
        result.Constant = false;  // fails at every point; no ancestor can fold
      }
    }
    operands.push_back(result);
  }
  return program;
}
