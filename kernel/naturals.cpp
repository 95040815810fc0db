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
#include <atomic>
#include <bit>
#include <cmath>
#include <span>
#include <utility>

#include "kernel/gmp_bridge.h"
#include "kernel/montgomery.h"
#include "kernel/nat_words.h"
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
// Each result digit (column) sums its digit products in 128 bits and
// carries once, instead of carrying after every product.
void MulSchoolbook(tSpan r, tView a, tView b) {
  size_t an = a.size(), bn = b.size();
  unsigned __int128 acc = 0;
  for (size_t k = 0; k + 1 < an + bn; ++k) {
    size_t last = std::min(k, an - 1);
    for (size_t i = k >= bn ? k - bn + 1 : 0; i <= last; ++i) acc += uint64_t{a[i]} * b[k - i];
    r[k] = static_cast<uint32_t>(acc) & DigitMask;
    acc >>= DigitBits;
  }
  r[an + bn - 1] = static_cast<uint32_t>(acc);
}

// r = a * a, r.size() == 2 * a.size(): each product a[i] * a[j] with i < j
// counts twice, so a column needs half the products.
void SqrSchoolbook(tSpan r, tView a) {
  size_t n = a.size();
  unsigned __int128 acc = 0;
  for (size_t k = 0; k + 1 < 2 * n; ++k) {
    unsigned __int128 cross = 0;
    for (size_t i = k >= n ? k - n + 1 : 0; 2 * i < k; ++i) cross += uint64_t{a[i]} * a[k - i];
    acc += 2 * cross;
    if (k % 2 == 0) acc += uint64_t{a[k / 2]} * a[k / 2];
    r[k] = static_cast<uint32_t>(acc) & DigitMask;
    acc >>= DigitBits;
  }
  r[2 * n - 1] = static_cast<uint32_t>(acc);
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
// so three half-size products replace four; a square needs three half-size
// squares. A factor much shorter than the other multiplies slice by slice.
void MulRecursive(tSpan r, tView a, tView b, size_t threshold, uint32_t* scratch) {
  if (a.size() < b.size()) std::swap(a, b);
  size_t an = a.size(), bn = b.size();
  const bool square = a.data() == b.data() && an == bn;
  if (bn < threshold) {
    if (square)
      SqrSchoolbook(r, a);
    else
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
  // For a square, |b1-b0| = |a1-a0| with the opposite sign.
  bool bNeg = square ? !aNeg : AbsDiff(db, b1, b0);
  std::copy_n(r.begin(), 2 * h, middle.begin());
  middle[2 * h] = 0;
  AddInto(middle, r.subspan(2 * h));
  MulRecursive(dd, da, square ? da : db, threshold, scratch + 6 * h + 1);
  if (aNeg == bNeg)
    AddInto(middle, dd);
  else
    SubFrom(middle, dd);
  // The whole product fits r, so digits of the middle term beyond r are 0.
  tSpan upper = r.subspan(h);
  AddInto(upper, tView(middle).first(std::min(middle.size(), upper.size())));
}

// r = a * b, r.size() == a.size() + b.size(); a and b may be the same view.
void MulDigitsFull(tSpan r, tView a, tView b, size_t threshold) {
  if (std::min(a.size(), b.size()) < threshold) {
    if (a.data() == b.data() && a.size() == b.size())
      SqrSchoolbook(r, a);
    else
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
// Whole numbers for the recursive algorithms
// ---------------------------------------------------------------------------
// Recursive division and decimal conversion handle many intermediate values
// of changing length; they hold them as tNum, a digit vector without leading
// zeros (zero is empty).

using tNum = std::vector<uint32_t>;

void TrimNum(tNum& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

tNum ToNum(tView a) {
  a = Trim(a);
  return tNum(a.begin(), a.end());
}

// Digits [from, from + count) of a, without leading zeros.
tView Part(tView a, size_t from, size_t count = SIZE_MAX) {
  if (from >= a.size()) return {};
  return Trim(a.subspan(from, std::min(count, a.size() - from)));
}

tNum AddNum(tView a, tView b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() < b.size()) std::swap(a, b);
  tNum r(a.size() + 1);
  r[a.size()] = AddDigits(tSpan(r).first(a.size()), a, b);
  TrimNum(r);
  return r;
}

// a - b for a >= b.
tNum SubNum(tView a, tView b) {
  a = Trim(a);
  b = Trim(b);
  tNum r(a.size());
  SubDigits(r, a, b);
  TrimNum(r);
  return r;
}

// Thresholds and the stop request for the algorithms below the Nat layer.
struct tDivContext {
  size_t mulThreshold;  // Karatsuba from this many digits
  size_t divThreshold;  // recursive division from this many divisor digits
  size_t gmpMul;        // GMP from this many digits of the smaller factor
  size_t gmpDiv;        // GMP from this many divisor digits
  const std::atomic<bool>* cancel;
  bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

tNum MulNum(tView a, tView b, const tDivContext& c) {
  a = Trim(a);
  b = Trim(b);
  if (a.empty() || b.empty()) return {};
  if (std::min(a.size(), b.size()) >= c.gmpMul) return GmpMul(a, b);
  tNum r(a.size() + b.size());
  MulDigitsFull(r, a, b, c.mulThreshold);
  TrimNum(r);
  return r;
}

// high * Base^n + low for low < Base^n.
tNum Join(tView high, tView low, size_t n) {
  high = Trim(high);
  low = Trim(low);
  if (high.empty()) return tNum(low.begin(), low.end());
  tNum r(n + high.size(), 0);
  std::copy(low.begin(), low.end(), r.begin());
  std::copy(high.begin(), high.end(), r.begin() + static_cast<std::ptrdiff_t>(n));
  return r;
}

// Short or long division; b is not zero and q, r do not overlap a or b.
void DivModSchool(tView a, tView b, tNum& q, tNum& r) {
  a = Trim(a);
  b = Trim(b);
  if (CompareDigits(a, b) < 0) {
    q.clear();
    r = ToNum(a);
    return;
  }
  if (b.size() == 1) {
    q.assign(a.size(), 0);
    uint32_t rem = DivDigit(q, a, b[0]);
    TrimNum(q);
    r = rem ? tNum{rem} : tNum{};
    return;
  }
  q.assign(a.size() - b.size() + 1, 0);
  r.assign(b.size(), 0);
  DivLong(q, r, a, b);
  TrimNum(q);
  TrimNum(r);
}

void DivTwoByOne(tView a, tView b, size_t n, const tDivContext& c, tNum& q, tNum& r);

// Recursive division (Burnikel and Ziegler), the step that divides three
// halves by two: (a12 * Base^h + a3) / b for b = b1 * Base^h + b2 of 2h
// digits, a12 < b * Base^h. The quotient of the top two halves by b1
// overestimates by at most 2; the loop corrects it.
void DivThreeByTwo(tView a12, tView a3, tView b, tView b1, tView b2, size_t h, const tDivContext& c, tNum& q,
                   tNum& r) {
  tNum r1;
  if (CompareDigits(Part(a12, h), b1) == 0) {
    // The estimate would reach Base^h: take Base^h - 1, whose remainder is
    // a12 - (Base^h - 1) * b1 = a12 - b1 * Base^h + b1.
    q.assign(h, DigitMask);
    r1 = AddNum(SubNum(a12, Join(b1, {}, h)), b1);
  } else {
    DivTwoByOne(a12, b1, h, c, q, r1);
  }
  tNum t = Join(r1, a3, h), u = MulNum(q, b2, c);
  if (CompareDigits(t, u) >= 0) {
    r = SubNum(t, u);
    return;
  }
  tNum deficit = SubNum(u, t);
  const uint32_t one = 1;
  for (;;) {
    q = SubNum(q, tView(&one, 1));
    if (CompareDigits(deficit, b) <= 0) {
      r = SubNum(b, deficit);
      return;
    }
    deficit = SubNum(deficit, b);
  }
}

// a / b for b of exactly n digits with its top bit (bit 30) set and
// a < b * Base^n, so the quotient has at most n digits:
//
//   a = | a1 | a2 | a3 | a4 |      b = | b1 | b2 |      (halves of n/2 digits)
//
//   q1, r1 = (a1 a2 a3) / b,   q2, r = (r1 a4) / b,   q = | q1 | q2 |
void DivTwoByOne(tView a, tView b, size_t n, const tDivContext& c, tNum& q, tNum& r) {
  a = Trim(a);
  if (n < c.divThreshold) {
    DivModSchool(a, b, q, r);
    return;
  }
  if (n % 2 != 0) {
    // A zero digit below a and b gives even halves and the same quotient.
    tNum a2 = Join(a, {}, 1), b2 = Join(b, {}, 1), r2;
    DivTwoByOne(a2, b2, n + 1, c, q, r2);
    r = ToNum(Part(r2, 1));
    return;
  }
  size_t h = n / 2;
  tView b1 = b.subspan(h), b2 = Trim(b.first(h));
  tNum q1, q2, r1;
  DivThreeByTwo(Part(a, n), Part(a, h, h), b, b1, b2, h, c, q1, r1);
  DivThreeByTwo(r1, Part(a, 0, h), b, b1, b2, h, c, q2, r);
  q = Join(q1, q2, h);
}

// a / b by blocks of len(b) digits, each block divided recursively.
void DivModRecursive(tView a, tView b, const tDivContext& c, tNum& q, tNum& r) {
  int s = std::countl_zero(b.back()) - 1;
  tNum bn(b.size() + 1), an(a.size() + 1);
  ShiftLeftBits(bn, b, s);
  ShiftLeftBits(an, a, s);
  TrimNum(bn);
  TrimNum(an);
  size_t n = bn.size(), blocks = (an.size() + n - 1) / n;
  q.assign(blocks * n, 0);
  tNum rest;
  for (size_t i = blocks; i-- > 0;) {
    tNum x = Join(rest, Part(an, i * n, n), n), qi;
    DivTwoByOne(x, bn, n, c, qi, rest);
    std::copy(qi.begin(), qi.end(), q.begin() + static_cast<std::ptrdiff_t>(i * n));
  }
  TrimNum(q);
  ShiftRightBits(rest, s);
  TrimNum(rest);
  r = std::move(rest);
}

// Quotient and remainder for b not zero; q and r do not overlap a or b.
void DivModNum(tView a, tView b, const tDivContext& c, tNum& q, tNum& r) {
  a = Trim(a);
  b = Trim(b);
  if (b.size() >= c.gmpDiv && a.size() >= b.size())
    GmpDivMod(a, b, &q, &r);
  else if (b.size() >= c.divThreshold && a.size() >= b.size() + c.divThreshold)
    DivModRecursive(a, b, c, q, r);
  else
    DivModSchool(a, b, q, r);
}

tDivContext MakeDivContext(const tAnalyse& k) {
  size_t mul = std::max<size_t>(k.KaratsubaThreshold, 2);
  // The recursive division pays once its products are Karatsuba products.
  return tDivContext{mul, std::max<size_t>(2 * std::min<size_t>(mul, SIZE_MAX / 4), 4),
                     std::max<size_t>(k.GmpMulThreshold, 1), std::max<size_t>(k.GmpDivThreshold, 1), k.Cancel};
}

// ---------------------------------------------------------------------------
// Decimal conversion in chunks of nine decimal digits
// ---------------------------------------------------------------------------
// Both directions split the number in halves at a power 10^(9 * 2^k), so
// the work is a few full-size products and divisions instead of one pass per
// chunk over the whole number.

constexpr uint32_t DecimalChunk = 1000000000;  // 10^9
constexpr int DecimalChunkDigits = 9;
constexpr size_t LeafChunks = 32;  // converted chunk by chunk up to this many

// Up to LeafChunks chunks (least significant first) to a number.
tNum LeafToNum(std::span<const uint32_t> chunks) {
  tNum r;
  r.reserve(chunks.size() + 1);
  for (size_t i = chunks.size(); i-- > 0;) {
    uint32_t carry = MulDigits(r, r, DecimalChunk);
    if (carry) r.push_back(carry);
    if (r.empty()) r.push_back(0);
    if (AddInto(r, tView(&chunks[i], 1))) r.push_back(1);
  }
  TrimNum(r);
  return r;
}

// Chunks (least significant first) to a number, bottom-up in pairs.
tNum ChunksToNum(std::span<const uint32_t> chunks, const tDivContext& c) {
  std::vector<tNum> parts;
  for (size_t i = 0; i < chunks.size(); i += LeafChunks)
    parts.push_back(LeafToNum(chunks.subspan(i, std::min(LeafChunks, chunks.size() - i))));
  if (parts.empty()) return {};
  std::vector<uint32_t> unit(LeafChunks + 1, 0);
  unit.back() = 1;
  tNum power = LeafToNum(unit);  // 10^(9 * LeafChunks), then squared per level
  while (parts.size() > 1) {
    std::vector<tNum> next;
    for (size_t i = 0; i < parts.size(); i += 2)
      next.push_back(i + 1 < parts.size() ? AddNum(MulNum(parts[i + 1], power, c), parts[i])
                                          : std::move(parts[i]));
    parts = std::move(next);
    if (parts.size() > 1) power = MulNum(power, power, c);
  }
  return std::move(parts[0]);
}

// Appends exactly LeafChunks << level chunks of x < 10^(9 * that) to out;
// powers[i] = 10^(9 * LeafChunks * 2^i).
void NumToChunks(tView x, size_t level, const std::vector<tNum>& powers, const tDivContext& c,
                 std::vector<uint32_t>& out) {
  x = Trim(x);
  if (level == 0) {
    tNum work(x.begin(), x.end());
    for (size_t i = 0; i < LeafChunks; ++i) {
      out.push_back(DivDigit(work, work, DecimalChunk));
      TrimNum(work);
    }
    return;
  }
  tNum q, r;
  DivModNum(x, powers[level - 1], c, q, r);
  NumToChunks(r, level - 1, powers, c, out);
  NumToChunks(q, level - 1, powers, c, out);
}

// A number to chunks, least significant first, without leading zero chunks
// (zero is {0}).
std::vector<uint32_t> NumToChunks(tView x, const tDivContext& c) {
  x = Trim(x);
  std::vector<tNum> powers;
  std::vector<uint32_t> unit(LeafChunks + 1, 0);
  unit.back() = 1;
  powers.push_back(LeafToNum(unit));
  while (CompareDigits(x, powers.back()) >= 0) powers.push_back(MulNum(powers.back(), powers.back(), c));
  std::vector<uint32_t> chunks;
  chunks.reserve(LeafChunks << (powers.size() - 1));
  NumToChunks(x, powers.size() - 1, powers, c, chunks);
  while (chunks.size() > 1 && chunks.back() == 0) chunks.pop_back();
  return chunks;
}

// ---------------------------------------------------------------------------
// Powers and products
// ---------------------------------------------------------------------------

// The value of at most two digits; larger values saturate.
uint64_t ToU64(tView a) {
  a = Trim(a);
  if (a.size() > 2) return UINT64_MAX;
  return a.empty() ? 0 : a.size() == 1 ? a[0] : (uint64_t{a[1]} << DigitBits) | a[0];
}

bool Bit(tView e, size_t i) { return (e[i / DigitBits] >> (i % DigitBits)) & 1; }

size_t BitLength(tView a) {
  a = Trim(a);
  return a.empty() ? 0 : (a.size() - 1) * DigitBits + static_cast<size_t>(std::bit_width(a.back()));
}

// x^e (e > 0) by sliding windows over the bits of e from the top: odd powers
// x, x^3, ..., x^(2^w - 1) are made once, and each window of up to w bits
// ending in a 1 costs its squarings and one product.
template <class tRing>
typename tRing::tValue PowerByWindows(tRing& ring, const typename tRing::tValue& x, tView e) {
  using tValue = typename tRing::tValue;
  size_t bits = BitLength(e);
  size_t w = bits > 671 ? 6 : bits > 239 ? 5 : bits > 79 ? 4 : bits > 23 ? 3 : 2;
  std::vector<tValue> odd{x};
  tValue square = ring.Mul(x, x);
  for (size_t i = 1; i < (size_t{1} << (w - 1)); ++i) odd.push_back(ring.Mul(odd.back(), square));
  tValue result;
  bool started = false;
  for (size_t i = bits; i-- > 0;) {
    if (!Bit(e, i)) {
      result = ring.Mul(result, result);
      continue;
    }
    size_t low = i + 1 >= w ? i + 1 - w : 0;
    while (!Bit(e, low)) ++low;
    size_t value = 0;
    for (size_t j = i + 1; j-- > low;) value = 2 * value + Bit(e, j);
    if (started) {
      for (size_t j = low; j <= i; ++j) result = ring.Mul(result, result);
      result = ring.Mul(result, odd[value / 2]);
    } else {
      result = odd[value / 2];
      started = true;
    }
    i = low;
  }
  return result;
}

// Residues mod m as plain numbers: a product and one division per step.
struct tPlainRing {
  using tValue = tNum;
  tView m;
  tDivContext c;
  tNum q, r;
  tValue Mul(const tValue& x, const tValue& y) {
    DivModNum(MulNum(x, y, c), m, c, q, r);
    return r;
  }
};

// Residues mod an odd m in Montgomery form x * R mod m with R = 2^(64 n),
// held in n limbs of 64 bits: the reduction needs no division, and 64-bit
// limbs need a quarter of the digit products of 31-bit digits.
struct tMontgomeryRing {
  using tValue = std::vector<uint64_t>;
  tValue m;
  size_t n;
  uint64_t mInv;
  tMontFns fns;
  std::vector<uint64_t> scratch;

  explicit tMontgomeryRing(tValue modulus)
      : m(std::move(modulus)), n(m.size()), mInv(NegInverse64(m[0])), fns(MontFnsFor(n)), scratch(2 * n + 2) {}

  tValue Mul(const tValue& x, const tValue& y) {
    tValue r(n);
    if (&x == &y)
      fns.Sqr(r.data(), x.data(), m.data(), mInv, n, scratch.data());
    else
      fns.Mul(r.data(), x.data(), y.data(), m.data(), mInv, n, scratch.data());
    return r;
  }
};

// Digits of 31 bits repacked into `count` limbs of 64 bits.
std::vector<uint64_t> ToLimbs(tView a, size_t count) {
  std::vector<uint64_t> r(count);
  DigitsToLimbs(a.data(), a.size(), r.data(), count);
  return r;
}

tNum FromLimbs(const std::vector<uint64_t>& a) {
  tNum r;
  LimbsToDigits(a.data(), a.size(), r);
  return r;
}

// a * 2^bits.
tNum ShiftLeft(tView a, size_t bits) {
  a = Trim(a);
  if (a.empty()) return {};
  tNum shifted(a.size() + 1);
  ShiftLeftBits(shifted, a, static_cast<int>(bits % DigitBits));
  return Join(shifted, {}, bits / DigitBits);
}

// x^e mod m for x < m, e > 0 and m > 1.
tNum PowerModNum(tView x, tView e, tView m, const tDivContext& c) {
  tNum q, r;
  if (m[0] % 2 == 0) {
    tPlainRing ring{m, c, {}, {}};
    return PowerByWindows(ring, ToNum(x), e);
  }
  size_t n = (BitLength(m) + 63) / 64;
  tMontgomeryRing ring(ToLimbs(m, n));
  DivModNum(ShiftLeft(x, 64 * n), m, c, q, r);  // x * R mod m
  std::vector<uint64_t> power = PowerByWindows(ring, ToLimbs(r, n), e);
  std::vector<uint64_t> one(n, 0);
  one[0] = 1;
  return FromLimbs(ring.Mul(power, one));  // out of Montgomery form
}

tNum NumFromU64(uint64_t v) {
  tNum r;
  for (; v != 0; v >>= DigitBits) r.push_back(static_cast<uint32_t>(v & DigitMask));
  return r;
}

// lo * (lo+1) * ... * hi (1 when lo > hi) by halving the range, so the
// products are balanced and nothing is held beyond the recursion's path;
// short ranges are multiplied up digit by digit, neighbouring factors packed
// into one digit. Stops early (with a wrong value) when c asks to stop.
tNum RangeProduct(uint64_t lo, uint64_t hi, const tDivContext& c) {
  if (lo > hi || c.Cancelled()) return tNum{1};
  if (hi - lo < 64) {
    tNum r{1};
    uint64_t packed = 1;
    auto flush = [&] {
      if (packed <= DigitMask) {
        uint32_t carry = MulDigits(r, r, static_cast<uint32_t>(packed));
        if (carry) r.push_back(carry);
      } else {
        r = MulNum(r, NumFromU64(packed), c);
      }
      packed = 1;
    };
    for (uint64_t i = lo; i <= hi; ++i) {
      if (packed > 1 && packed * i > DigitMask) flush();
      packed *= i;
    }
    flush();
    TrimNum(r);
    return r;
  }
  const uint64_t mid = lo + (hi - lo) / 2;
  tNum left = RangeProduct(lo, mid, c);
  return MulNum(left, RangeProduct(mid + 1, hi, c), c);
}

// The value of a text of decimal digits (leading zeros allowed).
tNum DecimalTextToNum(const std::string& text, const tDivContext& c, size_t gmpText) {
  if (text.size() <= 18) return NumFromU64(std::stoull(text));
  // 31-bit digits of the value: log2(10) / 31 of the decimal digits.
  if (static_cast<double>(text.size()) * 0.10716 >= static_cast<double>(std::max<size_t>(gmpText, 1)))
    return GmpFromDecimal(text);
  std::vector<uint32_t> chunks((text.size() + DecimalChunkDigits - 1) / DecimalChunkDigits, 0);
  // Chunk j holds the characters of positions [9j, 9j + 9) from the end.
  for (size_t j = 0; j < chunks.size(); ++j) {
    size_t end = text.size() - j * DecimalChunkDigits;
    size_t begin = end >= static_cast<size_t>(DecimalChunkDigits) ? end - DecimalChunkDigits : 0;
    uint32_t v = 0;
    for (size_t k = begin; k < end; ++k) v = v * 10 + static_cast<uint32_t>(text[k] - '0');
    chunks[j] = v;
  }
  return ChunksToNum(chunks, c);
}

// Decimal text of x, "0" for zero.
std::string NumToDecimalText(tView x, const tDivContext& c, size_t gmpText) {
  x = Trim(x);
  if (x.size() <= 2) return std::to_string(ToU64(x));
  if (x.size() >= std::max<size_t>(gmpText, 1)) return GmpToDecimal(x);
  std::vector<uint32_t> chunks = NumToChunks(x, c);
  std::string s = std::to_string(chunks.back());
  s.reserve(chunks.size() * DecimalChunkDigits);
  for (size_t i = chunks.size() - 1; i-- > 0;) {
    std::string part = std::to_string(chunks[i]);
    s.append(DecimalChunkDigits - part.size(), '0').append(part);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Greatest common divisor
// ---------------------------------------------------------------------------

// floor(a / 2^shift) for a value below 2^(shift + 62).
uint64_t TopBits(tView a, size_t shift) {
  unsigned __int128 acc = 0;
  size_t w = shift / DigitBits;
  for (size_t i = std::min(a.size(), w + 3); i-- > w;) acc = (acc << DigitBits) | a[i];
  return static_cast<uint64_t>(acc >> (shift % DigitBits));
}

// |s * x + t * y| for digit-sized cofactors of opposite signs.
tNum Combine(tView x, int64_t s, tView y, int64_t t) {
  tNum p(x.size() + 1), q(y.size() + 1);
  p[x.size()] = MulDigits(tSpan(p).first(x.size()), x, static_cast<uint32_t>(s < 0 ? -s : s));
  q[y.size()] = MulDigits(tSpan(q).first(y.size()), y, static_cast<uint32_t>(t < 0 ? -t : t));
  if (s < 0) std::swap(p, q);
  return CompareDigits(p, q) >= 0 ? SubNum(p, q) : SubNum(q, p);
}

// Euclid's algorithm after Lehmer: while the numbers are long, the quotients
// are found from the leading 62 bits alone and applied to the full numbers
// only when the cofactors fill a digit, so one pass over the digits does the
// work of about 30 division steps.
tNum GcdNum(tNum a, tNum b, const tDivContext& c) {
  if (CompareDigits(a, b) < 0) std::swap(a, b);
  tNum q, r;
  constexpr int64_t MaxCofactor = DigitMask;
  while (b.size() > 2) {
    size_t shift = BitLength(a) - 62;
    __int128 x = TopBits(a, shift), y = TopBits(b, shift);
    int64_t A = 1, B = 0, C = 0, D = 1;
    // Both quotient bounds agree, so the quotient is the true one.
    while (y + C > 0 && y + D > 0 && x + A >= 0 && x + B >= 0) {
      __int128 quotient = (x + A) / (y + C);
      if (quotient != (x + B) / (y + D)) break;
      __int128 nextC = A - quotient * C, nextD = B - quotient * D;
      if (nextC > MaxCofactor || -nextC > MaxCofactor || nextD > MaxCofactor || -nextD > MaxCofactor) break;
      A = std::exchange(C, static_cast<int64_t>(nextC));
      B = std::exchange(D, static_cast<int64_t>(nextD));
      x = std::exchange(y, x - quotient * y);
    }
    if (B == 0) {
      DivModNum(a, b, c, q, r);
      a = std::move(b);
      b = std::move(r);
    } else {
      tNum nextA = Combine(a, A, b, B);
      b = Combine(a, C, b, D);
      a = std::move(nextA);
    }
  }
  if (b.empty()) return a;
  DivModNum(a, b, c, q, r);
  return NumFromU64(GcdU64(ToU64(b), ToU64(r)));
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

GNZTyp FromNum(tNum&& a) {
  NatNormalize(a);
  return std::move(a);
}

bool IsZero(tView a) { return Trim(a).empty(); }

// Runs a computation of digits; running out of memory (in our vectors or in
// GMP) ends as code 12 and the value 1.
template <class tFn>
GNZTyp Guarded(int32_t& error, tFn&& fn) {
  try {
    return FromNum(fn());
  } catch (const std::bad_alloc&) {
    error = ecNumberRange;
    return GNZTyp{1};
  }
}

// Results up to this many bits come from one GMP call, which cannot be
// interrupted but takes well under a second; larger ones are built from GMP
// products with a look at the stop request between them.
constexpr double MaxDirectBits = 8388608.0;  // 2^23 bits, 2.5 million decimals

// Numbers from this many digits are remembered with their decimal text.
constexpr size_t MinCachedDigits = 64;

// Digits of 2^31 or more break the invariants that division, gcd and powers
// rely on. Such a foreign array is read with its digits cut to 31 bits, so
// it gives a wrong number but never a crash or an endless loop.
tView Sane(const GNZTyp& a, tNum& storage) {
  tView v = Trim(a);
  if (std::all_of(v.begin(), v.end(), [](uint32_t d) { return d <= DigitMask; })) return v;
  storage.assign(v.begin(), v.end());
  for (auto& d : storage) d &= DigitMask;
  TrimNum(storage);
  return storage;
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
  return Guarded(Error, [&] { return MulNum(x, y, MakeDivContext(*this)); });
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
  tNum xs, ys;
  tView x = Sane(a, xs), y = Sane(b, ys);
  if (y.empty()) {
    // Division by zero: quotient 1; remainder 1, or 0 for 0 mod 0.
    Error = ecDivisionByZero;
    if (quotient) *quotient = NatOne();
    if (remainder) *remainder = x.empty() ? NatZero() : NatOne();
    return;
  }
  tNum q, r;
  try {
    DivModNum(x, y, MakeDivContext(*this), q, r);
  } catch (const std::bad_alloc&) {
    Error = ecNumberRange;
    q = r = tNum{1};
  }
  if (quotient) *quotient = FromNum(std::move(q));
  if (remainder) *remainder = FromNum(std::move(r));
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
  tNum xs, ys;
  tView x = Sane(a, xs), y = Sane(b, ys);
  return Guarded(Error, [&] {
    if (std::min(x.size(), y.size()) >= std::max<size_t>(GmpGcdThreshold, 1)) return GmpGcd(x, y);
    return GcdNum(ToNum(x), ToNum(y), MakeDivContext(*this));
  });
}

GNZTyp tAnalyse::NatLcm(const GNZTyp& a, const GNZTyp& b) {
  return NatDiv(NatMul(a, b), NatGcd(a, b));
}

GNZTyp tAnalyse::NatPower(const GNZTyp& a, const GNZTyp& e) {
  tNum xs, ys;
  tView x = Sane(a, xs), y = Sane(e, ys);
  if (y.empty()) return NatOne();
  if (x.empty() || (x.size() == 1 && x[0] == 1)) return FromView(x);
  const double bits = static_cast<double>(BitLength(x) - 1) * (y.size() > 2 ? 1e30 : static_cast<double>(ToU64(y)));
  if (bits > MaxResultBits) {
    Error = ecNumberRange;
    return NatOne();
  }
  const tDivContext c = MakeDivContext(*this);
  GNZTyp r = Guarded(Error, [&]() -> tNum {
    if (bits / DigitBits >= static_cast<double>(c.gmpMul) && bits <= MaxDirectBits) return GmpPower(x, ToU64(y));
    // Larger powers square by GMP products one at a time, so that a stop
    // request is seen between them; once stopped, every product is empty.
    struct tIntegers {
      using tValue = tNum;
      const tDivContext& c;
      tValue Mul(const tValue& p, const tValue& q) { return c.Cancelled() ? tNum{} : MulNum(p, q, c); }
    } ring{c};
    return PowerByWindows(ring, ToNum(x), y);
  });
  return Stopped(std::move(r));
}

GNZTyp tAnalyse::NatPowerMod(const GNZTyp& a, const GNZTyp& e, const GNZTyp& m) {
  if (IsZero(e)) return NatOne();
  GNZTyp base = NatMod(a, m);
  if (IsZero(m)) return base;  // code 1 is set; x mod 0 keeps giving x (0 or 1)
  tNum ms, es;
  tView modulus = Sane(m, ms);
  if (modulus.size() == 1 && modulus[0] == 1) return NatZero();
  if (IsZero(base)) return NatZero();
  return Guarded(Error, [&] {
    if (modulus.size() >= std::max<size_t>(GmpPowerModThreshold, 1)) return GmpPowerMod(Trim(base), Sane(e, es), modulus);
    return PowerModNum(Trim(base), Sane(e, es), modulus, MakeDivContext(*this));
  });
}

GNZTyp tAnalyse::NatFactorial(uint32_t n) {
  const double bits = std::lgamma(n + 1.0) / std::log(2.0);
  if (bits > MaxResultBits) {
    Error = ecNumberRange;
    return NatOne();
  }
  const tDivContext c = MakeDivContext(*this);
  GNZTyp r = Guarded(Error, [&] {
    if (bits / DigitBits >= static_cast<double>(c.gmpMul) && bits <= MaxDirectBits) return GmpFactorial(n);
    return RangeProduct(2, n, c);
  });
  return Stopped(std::move(r));
}

GNZTyp tAnalyse::NatBinomial(uint32_t n, uint32_t k) {
  if (n < k) {
    Error = ecBinomial;
    return NatOne();
  }
  // n over k = (n-k+1)...(n) / k!, with k the smaller of k and n-k.
  uint64_t small = std::min(k, n - k);
  const double bits = static_cast<double>(small) * std::bit_width(n);  // at least the result's size
  if (bits > MaxResultBits) {
    Error = ecNumberRange;
    return NatOne();
  }
  const tDivContext c = MakeDivContext(*this);
  GNZTyp r = Guarded(Error, [&] {
    if (bits / DigitBits >= static_cast<double>(c.gmpMul) && bits <= MaxDirectBits) return GmpBinomial(n, k);
    tNum num = RangeProduct(uint64_t{n} - small + 1, n, c), den = RangeProduct(2, small, c), q, rest;
    if (c.Cancelled()) return tNum{};
    DivModNum(num, den, c, q, rest);
    return q;
  });
  return Stopped(std::move(r));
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

GNZTyp tAnalyse::Stopped(GNZTyp value) {
  if (!Cancelled()) return value;
  Error = ecNumberRange;
  return NatOne();
}

GNZTyp tAnalyse::TextToNat(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    Error = ecNotNatural;
    return NatOne();
  }
  // Only texts without leading zeros are remembered: they are what
  // NatToText gives back for the value.
  const bool remember = text.size() >= MinCachedDigits * 9 && text[0] != '0';
  if (remember && text == LastText) return LastTextValue;
  GNZTyp r = Guarded(Error, [&] { return DecimalTextToNum(text, MakeDivContext(*this), GmpTextThreshold); });
  if (remember && Error == 0) {
    LastTextValue = r;
    LastText = text;
  }
  return r;
}

std::string tAnalyse::NatToText(const GNZTyp& a) {
  tNum storage;
  tView x = Sane(a, storage);
  const bool remember = x.size() >= MinCachedDigits;
  if (remember && CompareDigits(x, LastTextValue) == 0) return LastText;
  std::string s;
  try {
    s = NumToDecimalText(x, MakeDivContext(*this), GmpTextThreshold);
  } catch (const std::bad_alloc&) {
    Error = ecNumberRange;
    return "";
  }
  if (remember) {
    LastTextValue = FromView(x);
    LastText = s;
  }
  return s;
}

GNZTyp tAnalyse::DecimalDigitsToNat(const std::vector<uint8_t>& digits) {
  if (std::any_of(digits.begin(), digits.end(), [](uint8_t d) { return d > 9; })) {
    // Not decimal digits: fold literally, value * 10 + digit from the top.
    GNZTyp r = NatZero();
    for (size_t i = digits.size(); i-- > 0;) r = NatAdd(NatMulDigit(r, 10), NatFromInt(digits[i]));
    return r;
  }
  if (digits.empty()) return NatZero();
  std::string text(digits.size(), '0');
  for (size_t i = 0; i < digits.size(); ++i) text[digits.size() - 1 - i] = static_cast<char>('0' + digits[i]);
  return Guarded(Error, [&] { return DecimalTextToNum(text, MakeDivContext(*this), GmpTextThreshold); });
}

std::vector<uint8_t> tAnalyse::NatToDecimalDigits(const GNZTyp& a) {
  std::string text = NatToText(a);
  std::vector<uint8_t> digits(text.size());
  for (size_t i = 0; i < text.size(); ++i) digits[text.size() - 1 - i] = static_cast<uint8_t>(text[i] - '0');
  return digits;
}
