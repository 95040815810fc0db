// The term kernel: term syntax, term trees, exact numbers, numeric evaluation,
// primes and the symbolic algebra. Plain C++, no Qt.
//
// One tAnalyse object belongs to one thread. Every operation reports failures
// through the Error field (read with GetError, reset with ClearError).
// Running out of memory is the one exception: the plot path (PrepareTerm,
// SetPlotTerm, EvaluateAt, EvaluateBlock, EvalNode), which the computation
// threads call directly, catches it and sets code 12; every other operation
// lets std::bad_alloc (or std::length_error) pass to its caller, which is
// the console (it answers code 12 for the line) or a test.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Error codes, one table for kernel, console and numerics.
// ---------------------------------------------------------------------------
enum : int32_t {
  ecNone = 0,
  ecDivisionByZero = 1,
  ecNotDefined = 2,
  ecUnknownFunction = 3,
  ecOperator = 4,
  ecBrackets = 5,
  ecBadParameter = 6,
  ecNotNatural = 7,
  ecArgumentCount = 8,
  ecBadCharacter = 9,
  ecIntegrationVariables = 10,
  ecIntegrationOption = 11,
  ecNumberRange = 12,
  ecNegativeRoot = 13,
  ecEmptyConsole = 14,
  ecNotANumber = 15,
  ecMillerRabin = 16,
  ecConversion = 17,
  ecTooManyDigits = 18,
  ecNotAnEquation = 19,
  ecBinomial = 20,
};
inline constexpr int32_t ErrorCodeCount = 20;

/// German text of an error code 1..20; "" for any other code.
const char* KernelErrorText(int32_t code);

// A term nested deeper than this is refused: the parser sets ecBrackets (or
// ecNumberRange for a power tower a^b^c^...), the tree algorithms set the
// code documented at each operation. Every recursive walk over a tree is
// bounded by it, so no input can exhaust the stack. The operands of a sum or
// product chain are one level, however many there are: chains are walked in
// loops.
inline constexpr int MaxTermDepth = 2500;

// ---------------------------------------------------------------------------
// Exact numbers
// ---------------------------------------------------------------------------
/// Natural number, digits in base 2^31, least significant first, normalised
/// (no leading zero digits, zero is {0}).
using GNZTyp = std::vector<uint32_t>;

struct GRaZTyp {
  GNZTyp Denominator{1};
  GNZTyp Numerator{0};
  bool Negative = false;
};

using GNZListeTyp = std::vector<GNZTyp>;
using GRaZListeTyp = std::vector<GRaZTyp>;

// ---------------------------------------------------------------------------
// Term tree
// ---------------------------------------------------------------------------
enum : uint32_t {
  tkEmpty = 0,
  tkNumber = 1,
  tkName = 2,
  tkSum = 4,
  tkProduct = 5,
  tkPower = 6,
  tkLn = 101,
  tkSin = 103,
  tkCos = 104,
  tkTan = 105,
  tkCot = 106,
  tkSec = 107,
  tkCsc = 108,
  tkAbs = 109,
  tkSign = 110,
  tkSinh = 111,
  tkCosh = 112,
  tkTanh = 113,
  tkCoth = 114,
  tkSech = 115,
  tkCsch = 116,
  tkArcsin = 117,
  tkArccos = 118,
  tkArctan = 119,
  tkArccot = 120,
  tkArcsec = 121,
  tkArccsc = 122,
  tkArsinh = 123,
  tkArcosh = 124,
  tkArtanh = 125,
  tkArcoth = 126,
  tkArsech = 127,
  tkArcsch = 128,
};

/// True for the function kinds 101 and 103..128.
inline bool IsFunctionKind(uint32_t kind) {
  return kind == tkLn || (kind >= tkSin && kind <= tkArcsch);
}

struct TermTyp;
using PTermTyp = TermTyp*;
using PTermTypArray = std::vector<PTermTyp>;

struct TermTyp {
  uint32_t Kind = tkEmpty;
  PTermTyp Left = nullptr;
  PTermTyp Right = nullptr;
  std::string Name;
  GRaZTyp Value;
  double Approx = 0.0;
  bool IsConstant = false;
};

/// The 29 function names in the order the kernel tests them.
extern const char* const FunctionNames[29];

class tAnalyse;

/// Owning holder for a tree outside the kernel's in-place rewriting.
struct tTermDeleter {
  void operator()(TermTyp* t) const;
};
using tTermPtr = std::unique_ptr<TermTyp, tTermDeleter>;

// ---------------------------------------------------------------------------
// The kernel object
// ---------------------------------------------------------------------------
class tAnalyse {
 public:
  int32_t Error = 0;
  PTermTyp PlotTerm = nullptr;
  uint32_t Base = 2147483648u;
  uint32_t KaratsubaThreshold = 44;
  /// Operand sizes in digits from which the heavy natural-number operations
  /// run on GMP (measured crossovers; fields so that tests can force either
  /// side). Mul: the smaller factor; Div: the divisor; Gcd: the smaller
  /// operand; Text: the number (both decimal conversions); PowerMod: the
  /// modulus. Factorial, binomial and power go by their result's size
  /// against GmpMulThreshold.
  uint32_t GmpMulThreshold = 8;
  uint32_t GmpDivThreshold = 10;
  uint32_t GmpGcdThreshold = 3;
  uint32_t GmpTextThreshold = 3;
  uint32_t GmpPowerModThreshold = 1;
  /// Exact results beyond this many bits (powers, factorials, binomials)
  /// are refused with code 12 before any work: they would exhaust the memory.
  double MaxResultBits = 4294967296.0;  // 2^32 bits, 512 MiB
  /// When set and true, long computations (factorial, power, factorisation)
  /// stop early with code 12. Owned by the caller, read from this thread.
  const std::atomic<bool>* Cancel = nullptr;

  /// Sets the fields to their start values. The process-wide random
  /// generator is left alone: the program seeds it once at start.
  tAnalyse();
  /// Releases PlotTerm.
  ~tAnalyse();
  tAnalyse(const tAnalyse&) = delete;
  tAnalyse& operator=(const tAnalyse&) = delete;

  int32_t GetError() const { return Error; }
  void ClearError() { Error = 0; }

  // --- term syntax and trees (term_syntax.cpp, term_tree.cpp) ---------------
  /// Top-level operator class of a normal-form text: 5 atom, 4 bracketed,
  /// 3 function, 2 power, 1 product, 0 sum, -1 equation, 6 unbalanced.
  int OperatorClass(const std::string& s) const;
  /// Deepest nesting of round brackets in a text, so that absurd inputs are
  /// refused before anything recurses over them.
  static int MaxBracketDepth(const std::string& s);
  static bool IsLetter(const std::string& s);
  static bool IsNumberText(const std::string& s);
  static bool IsNaturalText(const std::string& s);
  static bool IsOperator(const std::string& s);
  /// Normal form of a typed term; may set codes 3, 4, 5, 6, 9. Does not reset
  /// Error first.
  std::string Normalize(std::string s);
  /// Sets code 3 when the normal-form text names anything but x, pi, e and
  /// the function names.
  void CheckPlotNames(const std::string& normal);
  /// New tree from a normal-form text; the caller owns it. A number text the
  /// decimal reader rejects (1,2,3) becomes an empty node and sets code 17;
  /// brackets nested deeper than MaxTermDepth set code 5, a power tower
  /// deeper than that code 12. Chains of any length parse.
  PTermTyp ParseTerm(const std::string& normal);
  /// Deep copy; the caller owns it. Iterative, any depth.
  static PTermTyp CopyTerm(const TermTyp* t);
  /// Releases the tree and sets T to null. Iterative, any depth.
  static void FreeTerm(PTermTyp& T);
  /// Node constructors shared by the algebra; the caller owns the node.
  static PTermTyp NewNode(uint32_t kind, PTermTyp left = nullptr, PTermTyp right = nullptr);
  static PTermTyp NewNumber(const GRaZTyp& value);
  static PTermTyp NewName(const std::string& name);

  // --- naturals (naturals.cpp) ---------------------------------------------
  // Every Nat operation returns a fresh normalised value and leaves its
  // arguments unchanged; codes are only set, never cleared.
  /// 0.
  GNZTyp NatZero() const;
  /// 1.
  GNZTyp NatOne() const;
  /// v, one or two digits.
  GNZTyp NatFromInt(uint32_t v) const;
  /// a + b.
  GNZTyp NatAdd(const GNZTyp& a, const GNZTyp& b);
  /// a - b; requires a >= b (gives 0 otherwise, no code).
  GNZTyp NatSub(const GNZTyp& a, const GNZTyp& b);
  /// a * b, Karatsuba once both factors have KaratsubaThreshold digits.
  GNZTyp NatMul(const GNZTyp& a, const GNZTyp& b);
  /// a * d for a digit d.
  GNZTyp NatMulDigit(const GNZTyp& a, uint32_t d);
  /// floor(a/b); b = 0: code 1 and result 1 (0/0 also gives 1 and code 1).
  GNZTyp NatDiv(const GNZTyp& a, const GNZTyp& b);
  /// a mod b; b = 0: code 1 and result 1 (0 mod 0 gives 0 and code 1).
  GNZTyp NatMod(const GNZTyp& a, const GNZTyp& b);
  /// gcd(a, b); gcd(a, 0) = a.
  GNZTyp NatGcd(const GNZTyp& a, const GNZTyp& b);
  /// a*b / gcd(a, b); lcm(0, 0) divides by 0: code 1 and result 1.
  GNZTyp NatLcm(const GNZTyp& a, const GNZTyp& b);
  /// a^e; 0^0 = 1. Beyond MaxResultBits bits or stopped: code 12, result 1.
  GNZTyp NatPower(const GNZTyp& a, const GNZTyp& e);
  /// a^e mod m; e = 0 gives 1 for any m; m = 0 with e > 0: code 1.
  GNZTyp NatPowerMod(const GNZTyp& a, const GNZTyp& e, const GNZTyp& m);
  /// n!. Beyond MaxResultBits bits or stopped (Cancel): code 12, result 1.
  GNZTyp NatFactorial(uint32_t n);
  /// n over k; n < k: code 20 and result 1. More than MaxResultBits bits
  /// of intermediate product, or stopped through Cancel: code 12 and result 1.
  GNZTyp NatBinomial(uint32_t n, uint32_t k);
  /// a < b.
  bool NatLess(const GNZTyp& a, const GNZTyp& b) const;
  /// a = b.
  bool NatEqual(const GNZTyp& a, const GNZTyp& b) const;
  /// a < d; d >= Base: code 12 and false.
  bool NatLessDigit(const GNZTyp& a, uint32_t d);
  /// a > d; d >= Base: code 12 and false.
  bool NatGreaterDigit(const GNZTyp& a, uint32_t d);
  /// a = d; d >= Base: code 12 and false.
  bool NatEqualDigit(const GNZTyp& a, uint32_t d);
  /// True for even a (and 0).
  bool NatIsEven(const GNZTyp& a) const;
  /// Value of a decimal text; a non-digit (or an empty text): code 7, result 1.
  GNZTyp TextToNat(const std::string& text);
  /// Decimal text, most significant digit first; 0 gives "0".
  std::string NatToText(const GNZTyp& a);
  /// Value of decimal digits, least significant first; no digits give 0.
  GNZTyp DecimalDigitsToNat(const std::vector<uint8_t>& digits);
  /// Decimal digits of a, least significant first; 0 gives {0}.
  std::vector<uint8_t> NatToDecimalDigits(const GNZTyp& a);

  // --- rationals (rationals.cpp) -------------------------------------------
  /// 0/1, not negative.
  GRaZTyp RatZero() const;
  /// 1/1, not negative.
  GRaZTyp RatOne() const;
  /// num/den with the sign, not reduced.
  GRaZTyp RatFromInts(uint32_t num, uint32_t den, bool negative) const;
  /// A copy with digit arrays of its own.
  GRaZTyp RatCopy(const GRaZTyp& q) const;
  /// q in lowest terms; a zero numerator gives 0/1, not negative.
  GRaZTyp RatReduce(const GRaZTyp& q);
  /// a + b, reduced; code 1 only for a zero denominator.
  GRaZTyp RatAdd(const GRaZTyp& a, const GRaZTyp& b);
  /// a * b, reduced.
  GRaZTyp RatMul(const GRaZTyp& a, const GRaZTyp& b);
  /// abs(a) < abs(b).
  bool RatAbsLess(const GRaZTyp& a, const GRaZTyp& b);
  /// a < b; a negative sign decides first, so -0 < 0.
  bool RatLess(const GRaZTyp& a, const GRaZTyp& b);
  /// Equal values and equal signs.
  bool RatEqual(const GRaZTyp& a, const GRaZTyp& b);
  /// Nearest double; beyond the range +-inf, a zero denominator inf or NaN;
  /// numerator without digits: code 17 and 0.
  double RatToFloat(const GRaZTyp& q);
  /// General format with `digits` significant digits, decimal comma, and an
  /// exponent written as a term: 1,5*10^(-7).
  std::string FloatToTermText(double value, int digits) const;

  // --- numeric evaluation (evaluate.cpp) -----------------------------------
  // PlotTerm is set only through PrepareTerm and SetPlotTerm: both compile
  // the flat program that EvaluateAt and EvaluateBlock run, so the program
  // always belongs to the tree installed last. A tree written into PlotTerm
  // directly is compiled only when no program exists yet.
  /// Makes PlotTerm from a plot term text ("phi" stands for x). Error 0 on
  /// success, else 6 (empty), 3, 4, 5, 9 or 17, and PlotTerm stays as it was.
  void PrepareTerm(std::string term);
  /// Makes `tree` PlotTerm (the object owns it from now on; the previous
  /// tree is released unless it is `tree` itself) and compiles its program.
  /// Call it with PlotTerm after changing that tree in place. Null clears.
  void SetPlotTerm(PTermTyp tree);
  /// Value of PlotTerm at x; resets Error first. An undefined point leaves
  /// code 1, 2 or 13 (5 for a tree deeper than MaxTermDepth) and returns
  /// 0.0; without a prepared tree: code 6 and 0.0.
  double EvaluateAt(double x);
  /// Values of PlotTerm at xs[0..n) into ys (which must not overlap xs), bit
  /// for bit what EvaluateAt gives point by point; codes, when given,
  /// receives each point's code. Error ends as EvaluateAt(xs[n-1]) leaves it
  /// (1, 2, 13, 5, or 6 without a prepared tree); n = 0 changes nothing.
  void EvaluateBlock(const double* xs, double* ys, size_t n, int32_t* codes = nullptr);
  /// Value of the tree at x; a failing node counts 1.0 and leaves its code
  /// (1, 2, 13; the last one wins). Deeper than MaxTermDepth: code 5.
  double EvalNode(const TermTyp* node, double x);

  // --- primes (primes.cpp) -------------------------------------------------
  /// Primality of a machine integer (exact).
  static bool SmallIsPrime(uint64_t n);
  /// The smallest odd prime above n (3 for n < 3); wraps around at 2^64.
  static uint64_t SmallNextPrime(uint64_t n);
  /// One strong test of n with witness a; n even, a >= n or a < 2: code 16.
  bool MillerRabin(const GNZTyp& n, const GNZTyp& a);
  /// Up to `rounds` strong tests with witnesses from NatRandomBelow; n < 3
  /// or even: code 16 and false.
  bool ProbablePrime(const GNZTyp& n, int rounds);
  /// Primality: exact below 2^31, strong tests by the primes below
  /// 2*(21*digits)^2 above. Sets no code.
  bool IsPrime(const GNZTyp& n);
  /// The smallest prime above n (2 for n < 2); candidates above a one-digit
  /// n are tested with IsPrime, otherwise with ProbablePrime(25).
  GNZTyp NextPrime(const GNZTyp& n);
  /// The largest prime below n (tested like NextPrime); n < 3: code 12, 1.
  GNZTyp PrevPrime(const GNZTyp& n);
  /// The primes from a to b (2 first when a < 3); b below the odd start: code 12.
  GNZListeTyp PrimeList(const GNZTyp& a, const GNZTyp& b);
  /// Factorisation p1^k1 * (p2^k2 * ...) ascending; the caller owns the tree.
  /// n < 2, or stopped through Cancel: code 12 and the number 1.
  PTermTyp PrimeFactors(const GNZTyp& n);
  /// Random natural below n drawn digit by digit (0 for n < 2).
  GNZTyp NatRandomBelow(const GNZTyp& n);
  /// Digits (least significant first) of a number in base `from` rewritten in
  /// base `to`; to < 2: code 12 and {0}.
  std::vector<uint32_t> ChangeBase(uint32_t from, uint32_t to, const std::vector<uint32_t>& digits);

  // --- canonical order (term_order.cpp) ------------------------------------
  /// True when a must stand before b in a sum or product chain; when neither
  /// precedes the other the two rank equal (a sort keeps their order).
  bool TermPrecedes(const TermTyp* a, const TermTyp* b);
  /// Structural equality of two trees (kinds, names, exact values).
  bool TermsEqual(const TermTyp* a, const TermTyp* b);

  // --- simplifier (simplify.cpp) -------------------------------------------
  /// Rewrites T in place into the canonical form (flat sorted chains, one
  /// leading number, like terms merged, exact powers and function values).
  /// The root may be replaced; dropped nodes are freed. 0 to a negative power
  /// sets code 1 and leaves that node; nesting deeper than MaxTermDepth sets
  /// code 5 and leaves that subtree; an exact power beyond 2^18 bits sets
  /// code 12 and stays a power. Long chains cost no stack.
  void Simplify(PTermTyp& T);
  /// Re-associates a sum or product chain without reordering its operands:
  /// direction 1 (A op B) op D -> A op (B op D), direction 2 the reverse.
  static void RotateChain(PTermTyp node, int direction);

  // --- term output (term_output.cpp) ---------------------------------------
  /// Text of T for the user: digits 0 writes exact fractions, 1..16 first
  /// folds T numerically in place (Approximate) and writes decimals. More than
  /// 16 digits: code 18 and "". Also codes 1, 2, 13 from Approximate and the
  /// codes 5 and 12 of TermToText. T stays owned by the caller.
  std::string FormatTerm(PTermTyp& T, uint16_t digits);
  /// The writer: signs, brackets, unit factors, sqrt( form; digits 0 is the
  /// exact mode. Does not change T. Nesting deeper than MaxTermDepth: code 5
  /// and ""; in decimal mode a number whose Approx is infinite or NaN (a value
  /// beyond the range of a double): code 12 and "".
  std::string TermToText(const TermTyp* T, uint16_t digits);
  /// Folds every subtree free of variables into a number node holding the
  /// value in Approx (its Value then means nothing). In place; domain errors
  /// set codes 2, 1 (0 to a negative power) or 13 (root of a negative number)
  /// and leave that node. Nesting deeper than MaxTermDepth: code 5.
  void Approximate(PTermTyp& T);

  // --- expansion (expand.cpp) ----------------------------------------------
  /// How many nodes one expansion, distribution, derivative or Taylor
  /// polynomial may create (a number counts one node per 32 limbs): beyond it
  /// the operation stops with code 12 instead of exhausting memory.
  static constexpr size_t MaxExpandNodes = 250000;
  /// One distribution step on the product node (direction 1: its left operand
  /// is a sum, 2: its right one); the node becomes a sum. Otherwise nothing.
  void Distribute(PTermTyp node, int direction);
  /// Distributes every product over its sum operands, in place; powers are
  /// left alone. Growing the tree by more than MaxExpandNodes: code 12;
  /// nesting deeper than MaxTermDepth: code 5. The tree stays valid.
  void DistributeProducts(PTermTyp& T);
  /// Multiplies out completely, in place, integer powers of sums included;
  /// (a+b)^0 becomes 1, (a+b)^(-n) the expansion of (a+b)^n to the power -1.
  /// An expansion that would grow the tree by more than MaxExpandNodes (or an
  /// exponent of 2^31 or more on a sum): code 12, the rest is left as it is;
  /// nesting deeper than MaxTermDepth: code 5. The tree stays valid.
  void Expand(PTermTyp& T);

  // --- derivative and Taylor polynomial (derive.cpp) -----------------------
  /// New tree, the unsimplified derivative of T by X (any subtree equal to X
  /// counts as the variable); the caller owns it. An empty node in T (or any
  /// kind without a rule): code 6 and 0 in its place; nesting deeper than
  /// MaxTermDepth: code 5; a result larger than MaxExpandNodes: code 12. On
  /// an error the result is still a valid tree.
  PTermTyp Derive(const TermTyp* T, const TermTyp* X);
  /// New tree: a copy of T with every subtree equal to X replaced by a copy
  /// of A; the caller owns it. Nesting deeper than MaxTermDepth: code 5; a
  /// result larger than MaxExpandNodes: code 12.
  PTermTyp SubstituteTerm(const TermTyp* T, const TermTyp* X, const TermTyp* A);
  /// New tree, the unsimplified Taylor polynomial of order n of T in X around
  /// A; the caller owns it. Codes of Derive and Simplify; a result larger
  /// than MaxExpandNodes: code 12. The chain stops early at the first
  /// derivative that simplifies to 0; derivatives that swell beyond
  /// MaxExpandNodes are taken once more, multiplied out between the steps.
  PTermTyp TaylorPolynomial(const TermTyp* T, const TermTyp* X, const TermTyp* A, uint32_t n);

  // --- equation solver (solve.cpp) -----------------------------------------
  /// Solutions of Left = Right for X as new trees owned by the caller; the
  /// inputs are not changed. May hold the markers "_alle" and
  /// "_weitere_Lösungen_möglich" (name nodes with IsConstant set). Errors met
  /// while solving or checking end in the marker or drop a candidate and are
  /// cleared; only a fault of the equation itself (code 1 for 1/0, 5 for
  /// nesting deeper than MaxTermDepth) stays in Error, with an empty list.
  /// With Error already set it returns the empty list.
  PTermTypArray Solve(const TermTyp* Left, const TermTyp* Right, const TermTyp* X);
  /// Expands and simplifies F in place (again while Simplify leaves products
  /// of sums) and copies its summands into a new list owned by the caller.
  /// Codes of Expand and Simplify.
  PTermTypArray SplitSummands(PTermTyp& F);
  /// Multiplies the summands by the denominators that contain X, until none
  /// is left; S is rebuilt (expanded and simplified). Codes of Expand.
  void ClearDenominators(PTermTypArray& S, const TermTyp* X);
  /// Candidate roots of the sum of S (new trees owned by the caller, not yet
  /// simplified or checked); S may be rebuilt. Equations it cannot finish,
  /// also those that grow too large, give the marker; errors are cleared.
  PTermTypArray SolveSummands(PTermTypArray& S, const TermTyp* X);
  /// True when T or a subtree of T equals X. Iterative, any depth.
  bool ContainsTerm(const TermTyp* T, const TermTyp* X);
  /// True when T contains no name node at all (so no _pi, _e or marker).
  /// Iterative, any depth.
  static bool IsNameFree(const TermTyp* T);

  // --- number-theory and arithmetic commands (number_commands.cpp) ---------
  // The console commands on naturals, and the console side of the symbolic
  // commands, each beside its operation (DiffCommand and TaylorCommand in
  // derive.cpp, ExpandCommand in expand.cpp, SolveCommand in solve.cpp).
  // Arguments are texts as the console splits them; on any error the answer
  // is "" and Error holds the code.
  /// "div(": a div b; codes 7, 1.
  std::string DivCommand(const std::string& a, const std::string& b);
  /// "mod(": a mod b; codes 7, 1.
  std::string ModCommand(const std::string& a, const std::string& b);
  /// "ggt(": greatest common divisor; code 7.
  std::string GcdCommand(const std::string& a, const std::string& b);
  /// "kgv(": least common multiple; codes 7, 1 (kgv(0;0)).
  std::string LcmCommand(const std::string& a, const std::string& b);
  /// "fakultaet(": n!; codes 7, 12 (more than 9 characters).
  std::string FactorialCommand(const std::string& n);
  /// "nueberk(": n over k; codes 7, 12 (more than 9 characters), 20 (n < k).
  std::string BinomialCommand(const std::string& n, const std::string& k);
  /// "potenzmodulo(": a^e mod m; codes 7, 1 (m = 0).
  std::string PowerModCommand(const std::string& a, const std::string& e, const std::string& m);
  /// "istprim(": "wahr" or "falsch"; code 7.
  std::string IsPrimeCommand(const std::string& n);
  /// "millerrabinprim(" and "millerrabinitera(": one round with witness a,
  /// "wahr" or "falsch"; codes 7, 16.
  std::string MillerRabinCommand(const std::string& n, const std::string& a);
  /// "primdanach(": the smallest prime above n; code 7.
  std::string NextPrimeCommand(const std::string& n);
  /// "primdavor(": the largest prime below n; codes 7, 12 (n < 3).
  std::string PrevPrimeCommand(const std::string& n);
  /// "primzahlliste(": "[ p1 p2 ... ]" for the primes from a to b; codes 7, 12.
  std::string PrimeListCommand(const std::string& a, const std::string& b);
  /// "primfaktorzerlegung(": the factorisation written exactly; codes 7, 12.
  std::string PrimeFactorsCommand(const std::string& n);
  /// "zufallszahl(": a random natural below n; code 7.
  std::string RandomCommand(const std::string& n);
  /// "basiswechsel(": the number text read in base `from`, written in base
  /// `to`; codes 7, 12, 9 (bad digit), 15 (no digits at all).
  std::string ChangeBaseCommand(const std::string& from, const std::string& to,
                                const std::string& number);
  /// "diff(" term; variable: the first derivative written exactly; codes of
  /// Normalize, ParseTerm and Simplify.
  std::string DiffCommand(const std::string& term, const std::string& variable);
  /// "diff(" term; variable; n: the n-th derivative, n = 0 gives the
  /// normalised term; code 7 for n not natural or longer than 5 characters.
  std::string DiffCommand(const std::string& term, const std::string& variable,
                          const std::string& n);
  /// "entw(": the expanded term written exactly; codes of Normalize, ParseTerm,
  /// Simplify and Expand (12 for an expansion beyond MaxExpandNodes).
  std::string ExpandCommand(const std::string& term);
  /// "loese(": "L={s1;s2;...}" or "L={}"; codes 19 (no usable "="), 9 (empty
  /// variable) and those of Normalize and ParseTerm.
  std::string SolveCommand(const std::string& equation, const std::string& variable);
  /// "taylor(": the Taylor polynomial written exactly; code 7 for an order
  /// that is not natural or longer than 9 characters.
  std::string TaylorCommand(const std::string& term, const std::string& variable,
                            const std::string& point, const std::string& order);

 private:
  // --- private helpers, one block per topic, same order as above ----------

  // term syntax
  PTermTyp ParseNode(const std::string& s, int depth);
  [[gnu::noinline]] PTermTyp ParseSum(const std::string& s, int depth);
  [[gnu::noinline]] PTermTyp ParseProduct(const std::string& s, int depth);
  [[gnu::noinline]] PTermTyp ParseFunction(const std::string& s, int depth);
  PTermTyp ParseNumber(const std::string& s);

  // naturals
  /// Whether Cancel asks to stop.
  bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
  /// value, or code 12 and 1 when Cancel asked to stop meanwhile.
  GNZTyp Stopped(GNZTyp value);
  /// The last large number converted to or from text, so that an answer read
  /// back and written again on one console line is converted once.
  GNZTyp LastTextValue;
  std::string LastText;
  /// Quotient and/or remainder (null to skip); b = 0: code 1, quotient 1,
  /// remainder 1 (0 for 0 mod 0).
  void NatDivMod(const GNZTyp& a, const GNZTyp& b, GNZTyp* quotient, GNZTyp* remainder);
  /// Order of a against the digit d (-1, 0, 1); d >= Base: code 12, false.
  bool NatCompareDigit(const GNZTyp& a, uint32_t d, int& order);

  // rationals
  /// Numerators of a and b scaled to the lcm of the denominators (stored in
  /// *common when given); the lcm and divisions may set code 1.
  void RatScaledNumerators(const GRaZTyp& a, const GRaZTyp& b, GNZTyp& scaledA, GNZTyp& scaledB, GNZTyp* common);
  /// Order of abs(a) against abs(b): -1, 0, 1.
  int RatCompareAbs(const GRaZTyp& a, const GRaZTyp& b);

  // numeric evaluation
  // One step of the postfix program EvaluateAt runs instead of walking PlotTerm.
  struct tEvalStep {
    uint32_t Op = 0;
    double Value = 0.0;
  };
  std::vector<tEvalStep> EvalProgram;
  std::vector<double> EvalStack;
  // Set by InstallEvalProgram, cleared when PlotTerm is released.
  bool EvalProgramReady = false;
  static std::vector<tEvalStep> CompileEvalProgram(const TermTyp* tree);
  static double RunEvalProgram(const std::vector<tEvalStep>& program, size_t begin, size_t end,
                               double* stack, double x, int32_t& error);
  static size_t EvalStackNeed(const std::vector<tEvalStep>& program, size_t begin, size_t end);
  void InstallEvalProgram(const TermTyp* tree);
  // EvaluateBlock runs the program one instruction at a time over a chunk of
  // EvalBlockLength points: operand columns (the bottom one is the caller's
  // output), two scratch columns for powers, and a code per point, kept only
  // when a step of the program can fail. Sized on first use after each
  // install, never per point.
  size_t EvalBlockLength = 0;
  size_t EvalBlockDepth = 0;
  bool EvalProgramMayFail = true;
  std::vector<double> EvalBlockColumns;
  std::vector<int32_t> EvalBlockCodes;
  void RunEvalBlock(const double* xs, double* ys, size_t count);
  double EvalNodeAt(const TermTyp* node, double x, int depth);

  // primes

  // canonical order
  /// Both directions of TermPrecedes at once: -1 when a precedes b, 1 when b
  /// precedes a, 0 when they rank equal. Depth beyond MaxTermDepth: code 5, 0.
  int CompareTerms(const TermTyp* a, const TermTyp* b, int depth);
  bool TermsEqualAt(const TermTyp* a, const TermTyp* b, int depth);
  /// Three-way order of two exact numbers, as RatLess orders them.
  int CompareNumbers(const GRaZTyp& a, const GRaZTyp& b);

  // simplifier
  // Each returns whether the result is known to be a fixed point of Simplify,
  // so that the rules that simplify a part "again" can skip it.
  bool SimplifyAt(PTermTyp& T, int depth);
  bool SimplifyChain(PTermTyp& T, int depth);
  /// One chain node; with operandsDone the operands count as simplified
  /// and only the chain steps run.
  bool SimplifyChainNode(PTermTyp& T, int depth, bool leftDone, bool leftStable, bool operandsDone);
  /// Simplifies a node built from simplified parts: the rules of its kind
  /// only, without walking the parts again.
  bool SimplifyBuilt(PTermTyp& T, int depth);
  bool SimplifyPower(PTermTyp& T, int depth);
  /// The power rules on a power whose base and exponent are simplified.
  bool PowerRules(PTermTyp& T, int depth, bool stable);
  bool SimplifyFunction(PTermTyp& T, int depth);
  /// The value and parity rules on a function whose argument is simplified.
  bool FunctionRules(PTermTyp& T, int depth, bool stable);
  bool DistributePower(PTermTyp& T, int depth);
  void SortOperands(std::vector<PTermTyp>& ops, std::vector<char>& stable);
  bool FoldAndMergeSum(std::vector<PTermTyp>& ops, std::vector<char>& stable, int depth, bool& again);
  bool FoldAndMergeProduct(std::vector<PTermTyp>& ops, std::vector<char>& stable, int depth, bool& again);
  /// Exact b^n for a number node b and an integer n; false (node unchanged)
  /// when the result would be too large (code 12).
  bool NumberPower(TermTyp& base, const GRaZTyp& n);
  /// Pulls exact roots out of a number raised to a positive fraction p/q:
  /// 12^(1/2) -> 2*3^(1/2), 8^(2/3) -> 4. T may become a number or product.
  void ExtractRoot(PTermTyp& T);
  /// Moves the sign of a negative argument out of an odd function
  /// (f(-u) -> -1*f(u)) or drops it for an even one (f(-u) -> f(u)).
  void ApplyParity(PTermTyp& T, bool odd);
  /// The prime powers of n as (prime, multiplicity); a cofactor without small
  /// divisors that is too large to split counts as one factor, after its
  /// exact q-th roots are taken (q = 0: none).
  std::vector<std::pair<GNZTyp, uint64_t>> RootFactors(const GNZTyp& n, uint64_t q);
  /// The q-th root of n when n is a perfect q-th power (q >= 2).
  bool ExactRoot(const GNZTyp& n, uint64_t q, GNZTyp& root);

  // term output

  // expansion

  // derivative
  /// DistributeProducts and Simplify on a raw derivative, in place.
  void FinishDerivative(PTermTyp& d);

  // equation solver
  /// Nesting of SolveSummands: every radical elimination, denominator
  /// clearing and substitution solves again one level deeper.
  int SolveDepth = 0;
  /// Copy of the coefficient whose exponent is the integer k, searched from
  /// the highest entry down; an unset (null) coefficient counts as 1, no
  /// entry of that degree gives the number 0. The caller owns the tree.
  PTermTyp CoefficientOfDegree(const PTermTypArray& c, const GRaZListeTyp& e, uint32_t k);

  // number commands
  /// Code 7 unless every text is natural.
  bool NaturalArguments(std::initializer_list<const std::string*> args);
  /// Value of a text of at most 9 decimal digits (fits in 32 bits).
  static uint32_t ShortDecimalValue(const std::string& text);
  /// Value of a natural text of at most 9 characters; code 12 when longer.
  bool SmallNatural(const std::string& text, uint32_t& value);
  /// Applies a one-natural operation to a natural text.
  std::string NaturalOperation(const std::string& a, GNZTyp (tAnalyse::*op)(const GNZTyp&));
  /// Applies a two-natural operation to two natural texts.
  std::string NaturalOperation(const std::string& a, const std::string& b,
                               GNZTyp (tAnalyse::*op)(const GNZTyp&, const GNZTyp&));
  /// Normalises and parses a command argument; null (and Error) on failure.
  PTermTyp ParseArgument(const std::string& text);
  /// Writes a tree exactly and releases it.
  std::string WriteExact(PTermTyp& T);

};
