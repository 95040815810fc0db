// Natural numbers of any size: digits in base 2^31, least significant first.
//
// Two layers. The digit layer works on spans: it adds, subtracts, multiplies
// and compares digit arrays in place, hands carries and borrows back to its
// caller and never allocates except for the scratch of the recursive
// algorithms. The Nat layer takes normalised values, returns fresh normalised
// values and owns the error handling. A digit below 2^31 leaves one spare bit
// in a uint32_t, so a digit sum never overflows and a digit product plus two
// digits fits a uint64_t.
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "kernel/u_vtr_kernel.h"

namespace {

constexpr int DigitBits = 31;
constexpr uint32_t DigitMask = (1u << DigitBits) - 1;
constexpr uint64_t DigitBase = uint64_t{1} << DigitBits;

using tSpan = std::span<uint32_t>;
using tView = std::span<const uint32_t>;

// ---------------------------------------------------------------------------
// Digit layer
// ---------------------------------------------------------------------------

// Without leading zero digits; zero becomes the empty view.
tView Trim(tView a) {
  size_t n = a.size();
  while (n > 0 && a[n - 1] == 0) --n;
  return a.first(n);
}

// Compares two digit arrays of any length by value: -1, 0 or 1.
int CompareDigits(tView a, tView b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// r = a + b with a.size() >= b.size() and r.size() == a.size() (r may be a);
// returns the carry out of the top digit.
uint32_t AddDigits(tSpan r, tView a, tView b) {
  uint32_t carry = 0;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    uint32_t s = a[i] + b[i] + carry;
    r[i] = s & DigitMask;
    carry = s >> DigitBits;
  }
  for (; i < a.size(); ++i) {
    uint32_t s = a[i] + carry;
    r[i] = s & DigitMask;
    carry = s >> DigitBits;
  }
  return carry;
}

// r += b with r.size() >= b.size(); the carry runs up r as far as needed.
// Returns the carry out of r's top digit.
uint32_t AddInto(tSpan r, tView b) {
  uint32_t carry = 0;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    uint32_t s = r[i] + b[i] + carry;
    r[i] = s & DigitMask;
    carry = s >> DigitBits;
  }
  for (; carry != 0 && i < r.size(); ++i) {
    uint32_t s = r[i] + carry;
    r[i] = s & DigitMask;
    carry = s >> DigitBits;
  }
  return carry;
}

// r = a - b with a.size() >= b.size() and r.size() == a.size() (r may be a);
// returns the borrow out of the top digit. A negative digit difference wraps
// to bit 31, which is the borrow.
uint32_t SubDigits(tSpan r, tView a, tView b) {
  uint32_t borrow = 0;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    uint32_t d = a[i] - b[i] - borrow;
    r[i] = d & DigitMask;
    borrow = d >> DigitBits;
  }
  for (; i < a.size(); ++i) {
    uint32_t d = a[i] - borrow;
    r[i] = d & DigitMask;
    borrow = d >> DigitBits;
  }
  return borrow;
}

// r -= b with r.size() >= b.size(); returns the borrow out of r's top digit.
uint32_t SubFrom(tSpan r, tView b) {
  uint32_t borrow = 0;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    uint32_t d = r[i] - b[i] - borrow;
    r[i] = d & DigitMask;
    borrow = d >> DigitBits;
  }
  for (; borrow != 0 && i < r.size(); ++i) {
    uint32_t d = r[i] - borrow;
    r[i] = d & DigitMask;
    borrow = d >> DigitBits;
  }
  return borrow;
}

// r = a * d with r.size() == a.size(); returns the carry digit above r.
uint32_t MulDigits(tSpan r, tView a, uint32_t d) {
  uint64_t carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t acc = uint64_t{a[i]} * d + carry;
    r[i] = static_cast<uint32_t>(acc & DigitMask);
    carry = acc >> DigitBits;
  }
  return static_cast<uint32_t>(carry);
}

// r[0, a.size()) += a * d; returns the carry digit for r[a.size()].
uint32_t AddMulDigits(tSpan r, tView a, uint32_t d) {
  uint64_t carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t acc = uint64_t{r[i]} + uint64_t{a[i]} * d + carry;
    r[i] = static_cast<uint32_t>(acc & DigitMask);
    carry = acc >> DigitBits;
  }
  return static_cast<uint32_t>(carry);
}

// r[0, a.size()) -= a * d; returns what must still be subtracted from
// r[a.size()] (at most 2^31).
uint32_t SubMulDigits(tSpan r, tView a, uint32_t d) {
  uint64_t carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t p = uint64_t{a[i]} * d + carry;
    uint32_t low = static_cast<uint32_t>(p & DigitMask);
    carry = p >> DigitBits;
    uint32_t v = r[i] - low;
    r[i] = v & DigitMask;
    carry += v >> DigitBits;
  }
  return static_cast<uint32_t>(carry);
}

// r = a * b by rows, r.size() == a.size() + b.size().
void MulSchoolbook(tSpan r, tView a, tView b) {
  std::fill(r.begin(), r.end(), 0u);
  for (size_t j = 0; j < b.size(); ++j)
    if (b[j] != 0) r[j + a.size()] = AddMulDigits(r.subspan(j), a, b[j]);
}

// r = |x - y|; r.size() >= both trimmed lengths. Returns true when x < y.
bool AbsDiff(tSpan r, tView x, tView y) {
  x = Trim(x);
  y = Trim(y);
  bool less = CompareDigits(x, y) < 0;
  if (less) std::swap(x, y);
  SubDigits(r.first(x.size()), x, y);
  std::fill(r.begin() + x.size(), r.end(), 0u);
  return less;
}

// Scratch digits MulRecursive may use for factors of up to n digits.
size_t MulScratchSize(size_t n) { return 6 * n + 1024; }

// r = a * b with r.size() == a.size() + b.size(). Karatsuba while both
// factors have at least `threshold` (>= 2) digits, schoolbook below.
//
//          a = | a1 | a0 |        b = | b1 | b0 |      a0, b0: the lowest h digits
//
//   r  = |     z2 = a1*b1     |     z0 = a0*b0     |
//      +           |  z0 + z2 +- |a0-a1|*|b1-b0|  |      added at digit h;
//                                                         + when both
//                                                         differences have the
//                                                         same sign
//
// so three half-size products replace four. A factor much shorter than the
// other multiplies slice by slice instead.
void MulRecursive(tSpan r, tView a, tView b, size_t threshold, uint32_t* scratch) {
  if (a.size() < b.size()) std::swap(a, b);
  size_t an = a.size(), bn = b.size();
  if (bn < threshold) {
    MulSchoolbook(r, a, b);
    return;
  }
  size_t h = (an + 1) / 2;
  if (bn <= h) {
    std::fill(r.begin(), r.end(), 0u);
    tSpan piece(scratch, 2 * bn);
    for (size_t i = 0; i < an; i += bn) {
      size_t len = std::min(bn, an - i);
      tSpan t = piece.first(len + bn);
      MulRecursive(t, a.subspan(i, len), b, threshold, scratch + 2 * bn);
      AddInto(r.subspan(i), t);
    }
    return;
  }
  tView a0 = a.first(h), a1 = a.subspan(h), b0 = b.first(h), b1 = b.subspan(h);
  MulRecursive(r.first(2 * h), a0, b0, threshold, scratch);
  MulRecursive(r.subspan(2 * h), a1, b1, threshold, scratch);
  tSpan da(scratch, h), db(scratch + h, h), middle(scratch + 2 * h, 2 * h + 1);
  tSpan dd(scratch + 4 * h + 1, 2 * h);
  bool aNeg = AbsDiff(da, a0, a1);
  bool bNeg = AbsDiff(db, b1, b0);
  std::copy_n(r.begin(), 2 * h, middle.begin());
  middle[2 * h] = 0;
  AddInto(middle, r.subspan(2 * h));
  MulRecursive(dd, da, db, threshold, scratch + 6 * h + 1);
  if (aNeg == bNeg)
    AddInto(middle, dd);
  else
    SubFrom(middle, dd);
  // The whole product fits r, so digits of the middle term beyond r are 0.
  tSpan upper = r.subspan(h);
  AddInto(upper, tView(middle).first(std::min(middle.size(), upper.size())));
}

// r = a * b, r.size() == a.size() + b.size().
void MulDigitsFull(tSpan r, tView a, tView b, size_t threshold) {
  if (std::min(a.size(), b.size()) < threshold) {
    MulSchoolbook(r, a.size() >= b.size() ? a : b, a.size() >= b.size() ? b : a);
    return;
  }
  std::vector<uint32_t> scratch(MulScratchSize(std::max(a.size(), b.size())));
  MulRecursive(r, a, b, threshold, scratch.data());
}

// q = a div d, returns a mod d; q.size() == a.size() (q may be a); d > 0.
uint32_t DivDigit(tSpan q, tView a, uint32_t d) {
  uint64_t rem = 0;
  for (size_t i = a.size(); i-- > 0;) {
    uint64_t cur = (rem << DigitBits) | a[i];
    q[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<uint32_t>(rem);
}

// Shifts a left by s < 31 bits into r (r.size() == a.size() + 1).
void ShiftLeftBits(tSpan r, tView a, int s) {
  uint32_t carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t v = (uint64_t{a[i]} << s) | carry;
    r[i] = static_cast<uint32_t>(v & DigitMask);
    carry = static_cast<uint32_t>(v >> DigitBits);
  }
  r[a.size()] = carry;
}

// Shifts a right by s < 31 bits in place.
void ShiftRightBits(tSpan a, int s) {
  if (s == 0) return;
  for (size_t i = 0; i < a.size(); ++i) {
    uint32_t high = i + 1 < a.size() ? a[i + 1] : 0;
    a[i] = ((a[i] >> s) | (high << (DigitBits - s))) & DigitMask;
  }
}

// Long division (Knuth's algorithm D) of trimmed a by trimmed b with at least
// two digits: q gets a.size() - b.size() + 1 digits, r gets b.size() digits.
void DivLong(tSpan q, tSpan r, tView a, tView b) {
  size_t n = b.size(), m = a.size() - n;
  // Normalise so that the divisor's top digit has its bit 30 set; then the
  // two-digit estimate below is at most two too large.
  int s = std::countl_zero(b[n - 1]) - 1;
  std::vector<uint32_t> un(a.size() + 1), vn(n + 1);
  ShiftLeftBits(un, a, s);
  ShiftLeftBits(vn, b, s);
  tView v = tView(vn).first(n);
  uint64_t vTop = v[n - 1], vNext = v[n - 2];
  for (size_t j = m + 1; j-- > 0;) {
    uint64_t num = (uint64_t{un[j + n]} << DigitBits) | un[j + n - 1];
    uint64_t qhat = num / vTop, rhat = num % vTop;
    while (qhat >= DigitBase || qhat * vNext > ((rhat << DigitBits) | un[j + n - 2])) {
      --qhat;
      rhat += vTop;
      if (rhat >= DigitBase) break;
    }
    tSpan part(un.data() + j, n + 1);
    uint32_t borrow = SubMulDigits(part, v, static_cast<uint32_t>(qhat));
    uint32_t top = part[n] - borrow;
    part[n] = top & DigitMask;
    if (top >> DigitBits) {
      // The estimate was one too large: add the divisor back once.
      --qhat;
      uint32_t carry = AddDigits(part.first(n), part.first(n), v);
      part[n] = (part[n] + carry) & DigitMask;
    }
    q[j] = static_cast<uint32_t>(qhat);
  }
  std::copy_n(un.begin(), n, r.begin());
  ShiftRightBits(r, s);
}

// ---------------------------------------------------------------------------
// Helpers of the Nat layer
// ---------------------------------------------------------------------------

// The one normalisation: strip leading zero digits, keep at least one.
void NatNormalize(GNZTyp& a) {
  while (a.size() > 1 && a.back() == 0) a.pop_back();
  if (a.empty()) a.push_back(0);
}

GNZTyp FromView(tView a) {
  GNZTyp r(a.begin(), a.end());
  NatNormalize(r);
  return r;
}

bool IsZero(tView a) { return Trim(a).empty(); }

// Quotient and remainder of trimmed views, b not zero.
void DivModViews(tView a, tView b, GNZTyp* quotient, GNZTyp* remainder) {
  if (CompareDigits(a, b) < 0) {
    if (quotient) *quotient = GNZTyp{0};
    if (remainder) *remainder = FromView(a);
    return;
  }
  if (b.size() == 1) {
    std::vector<uint32_t> full(a.size());
    uint32_t rem = DivDigit(full, a, b[0]);
    if (quotient) *quotient = FromView(full);
    if (remainder) *remainder = GNZTyp{rem};
    return;
  }
  GNZTyp q(a.size() - b.size() + 1), r(b.size());
  DivLong(q, r, a, b);
  if (quotient) {
    NatNormalize(q);
    *quotient = std::move(q);
  }
  if (remainder) {
    NatNormalize(r);
    *remainder = std::move(r);
  }
}

constexpr uint32_t DecimalChunk = 1000000000;  // 10^9, nine decimal digits
constexpr int DecimalChunkDigits = 9;

// Base-10^9 chunks (least significant first) to a natural.
GNZTyp ChunksToNat(const std::vector<uint32_t>& chunks) {
  GNZTyp r{0};
  r.reserve(chunks.size() + 2);
  for (size_t i = chunks.size(); i-- > 0;) {
    uint32_t carry = MulDigits(r, r, DecimalChunk);
    if (carry) r.push_back(carry);
    uint32_t c = AddInto(r, std::span<const uint32_t>(&chunks[i], 1));
    if (c) r.push_back(c);
  }
  NatNormalize(r);
  return r;
}

// A natural to base-10^9 chunks, least significant first; zero is {0}.
std::vector<uint32_t> NatToChunks(tView a) {
  std::vector<uint32_t> work(a.begin(), a.end()), chunks;
  tSpan rest(work);
  while (!Trim(rest).empty()) {
    rest = rest.first(Trim(rest).size());
    chunks.push_back(DivDigit(rest, rest, DecimalChunk));
  }
  if (chunks.empty()) chunks.push_back(0);
  return chunks;
}

// Chunks (least significant first) to decimal digits, least significant first,
// without leading zeros.
std::vector<uint8_t> ChunksToDecimalDigits(const std::vector<uint32_t>& chunks) {
  std::vector<uint8_t> digits;
  digits.reserve(chunks.size() * DecimalChunkDigits);
  for (uint32_t c : chunks)
    for (int k = 0; k < DecimalChunkDigits; ++k) {
      digits.push_back(static_cast<uint8_t>(c % 10));
      c /= 10;
    }
  while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
  return digits;
}

}  // namespace

// ---------------------------------------------------------------------------
// Nat layer
// ---------------------------------------------------------------------------

GNZTyp tAnalyse::NatZero() const { return GNZTyp{0}; }

GNZTyp tAnalyse::NatOne() const { return GNZTyp{1}; }

GNZTyp tAnalyse::NatFromInt(uint32_t v) const {
  if (v <= DigitMask) return GNZTyp{v};
  return GNZTyp{v & DigitMask, v >> DigitBits};
}

GNZTyp tAnalyse::NatAdd(const GNZTyp& a, const GNZTyp& b) {
  tView x = Trim(a), y = Trim(b);
  if (x.size() < y.size()) std::swap(x, y);
  GNZTyp r(x.size() + 1);
  r[x.size()] = AddDigits(tSpan(r).first(x.size()), x, y);
  NatNormalize(r);
  return r;
}

GNZTyp tAnalyse::NatSub(const GNZTyp& a, const GNZTyp& b) {
  tView x = Trim(a), y = Trim(b);
  if (CompareDigits(x, y) < 0) return NatZero();
  GNZTyp r(x.size());
  SubDigits(r, x, y);
  NatNormalize(r);
  return r;
}

GNZTyp tAnalyse::NatMul(const GNZTyp& a, const GNZTyp& b) {
  tView x = Trim(a), y = Trim(b);
  if (x.empty() || y.empty()) return NatZero();
  GNZTyp r(x.size() + y.size());
  MulDigitsFull(r, x, y, std::max<size_t>(KaratsubaThreshold, 2));
  NatNormalize(r);
  return r;
}

GNZTyp tAnalyse::NatMulDigit(const GNZTyp& a, uint32_t d) {
  tView x = Trim(a);
  if (d > DigitMask) return NatMul(a, NatFromInt(d));
  GNZTyp r(x.size() + 1);
  r[x.size()] = MulDigits(tSpan(r).first(x.size()), x, d);
  NatNormalize(r);
  return r;
}

void tAnalyse::NatDivMod(const GNZTyp& a, const GNZTyp& b, GNZTyp* quotient, GNZTyp* remainder) {
  tView x = Trim(a), y = Trim(b);
  if (y.empty()) {
    // Division by zero: quotient 1; remainder 1, or 0 for 0 mod 0.
    Error = ecDivisionByZero;
    if (quotient) *quotient = NatOne();
    if (remainder) *remainder = x.empty() ? NatZero() : NatOne();
    return;
  }
  DivModViews(x, y, quotient, remainder);
}

GNZTyp tAnalyse::NatDiv(const GNZTyp& a, const GNZTyp& b) {
  GNZTyp q;
  NatDivMod(a, b, &q, nullptr);
  return q;
}

GNZTyp tAnalyse::NatMod(const GNZTyp& a, const GNZTyp& b) {
  GNZTyp r;
  NatDivMod(a, b, nullptr, &r);
  return r;
}

GNZTyp tAnalyse::NatGcd(const GNZTyp& a, const GNZTyp& b) {
  GNZTyp x = FromView(Trim(a)), y = FromView(Trim(b));
  while (!IsZero(y)) {
    GNZTyp r;
    DivModViews(Trim(x), Trim(y), nullptr, &r);
    x = std::move(y);
    y = std::move(r);
  }
  return x;
}

GNZTyp tAnalyse::NatLcm(const GNZTyp& a, const GNZTyp& b) {
  return NatDiv(NatMul(a, b), NatGcd(a, b));
}

GNZTyp tAnalyse::NatPower(const GNZTyp& a, const GNZTyp& e) {
  GNZTyp result = NatOne(), base = FromView(Trim(a)), exp = FromView(Trim(e));
  while (!IsZero(exp)) {
    if (NatIsEven(exp)) {
      DivDigit(exp, exp, 2);
      NatNormalize(exp);
      base = NatMul(base, base);
    } else {
      exp[0] -= 1;
      NatNormalize(exp);
      result = NatMul(result, base);
    }
  }
  return result;
}

GNZTyp tAnalyse::NatPowerMod(const GNZTyp& a, const GNZTyp& e, const GNZTyp& m) {
  if (IsZero(e)) return NatOne();
  GNZTyp base = NatMod(a, m);
  if (IsZero(m)) return base;  // code 1 is set; x mod 0 keeps giving x (0 or 1)
  GNZTyp result = NatOne(), exp = FromView(Trim(e));
  while (!IsZero(exp)) {
    if (NatIsEven(exp)) {
      DivDigit(exp, exp, 2);
      NatNormalize(exp);
      base = NatMod(NatMul(base, base), m);
    } else {
      exp[0] -= 1;
      NatNormalize(exp);
      result = NatMod(NatMul(result, base), m);
    }
  }
  return result;
}

GNZTyp tAnalyse::NatFactorial(uint32_t n) {
  GNZTyp r = NatOne();
  for (uint32_t i = 2; i <= n && i != 0; ++i) r = NatMulDigit(r, i);
  return r;
}

GNZTyp tAnalyse::NatBinomial(uint32_t n, uint32_t k) {
  if (n < k) {
    Error = ecBinomial;
    return NatOne();
  }
  // n over k = (n-k+1)...(n) / k!, with k the smaller of k and n-k.
  uint32_t small = std::min(k, n - k);
  GNZTyp num = NatOne(), den = NatOne();
  for (uint32_t i = 1; i <= small; ++i) {
    num = NatMulDigit(num, n - small + i);
    den = NatMulDigit(den, i);
  }
  return NatDiv(num, den);
}

bool tAnalyse::NatLess(const GNZTyp& a, const GNZTyp& b) const { return CompareDigits(a, b) < 0; }

bool tAnalyse::NatEqual(const GNZTyp& a, const GNZTyp& b) const { return CompareDigits(a, b) == 0; }

bool tAnalyse::NatCompareDigit(const GNZTyp& a, uint32_t d, int& order) {
  if (d >= Base) {
    Error = ecNumberRange;
    return false;
  }
  order = CompareDigits(a, tView(&d, 1));
  return true;
}

bool tAnalyse::NatLessDigit(const GNZTyp& a, uint32_t d) {
  int order = 0;
  return NatCompareDigit(a, d, order) && order < 0;
}

bool tAnalyse::NatGreaterDigit(const GNZTyp& a, uint32_t d) {
  int order = 0;
  return NatCompareDigit(a, d, order) && order > 0;
}

bool tAnalyse::NatEqualDigit(const GNZTyp& a, uint32_t d) {
  int order = 0;
  return NatCompareDigit(a, d, order) && order == 0;
}

bool tAnalyse::NatIsEven(const GNZTyp& a) const { return a.empty() || (a[0] & 1) == 0; }

GNZTyp tAnalyse::TextToNat(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    Error = ecNotNatural;
    return NatOne();
  }
  std::vector<uint32_t> chunks((text.size() + DecimalChunkDigits - 1) / DecimalChunkDigits, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    size_t fromEnd = text.size() - 1 - i;
    uint32_t& c = chunks[fromEnd / DecimalChunkDigits];
    c = c * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return ChunksToNat(chunks);
}

std::string tAnalyse::NatToText(const GNZTyp& a) {
  std::vector<uint8_t> digits = NatToDecimalDigits(a);
  std::string s(digits.size(), '0');
  for (size_t i = 0; i < digits.size(); ++i) s[digits.size() - 1 - i] = static_cast<char>('0' + digits[i]);
  return s;
}

GNZTyp tAnalyse::DecimalDigitsToNat(const std::vector<uint8_t>& digits) {
  if (std::any_of(digits.begin(), digits.end(), [](uint8_t d) { return d > 9; })) {
    // Not decimal digits: fold literally, value * 10 + digit from the top.
    GNZTyp r = NatZero();
    for (size_t i = digits.size(); i-- > 0;) r = NatAdd(NatMulDigit(r, 10), NatFromInt(digits[i]));
    return r;
  }
  std::vector<uint32_t> chunks((digits.size() + DecimalChunkDigits - 1) / DecimalChunkDigits, 0);
  for (size_t i = digits.size(); i-- > 0;) {
    uint32_t& c = chunks[i / DecimalChunkDigits];
    c = c * 10 + digits[i];
  }
  return ChunksToNat(chunks);
}

std::vector<uint8_t> tAnalyse::NatToDecimalDigits(const GNZTyp& a) {
  return ChunksToDecimalDigits(NatToChunks(Trim(a)));
}
