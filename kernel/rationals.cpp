// Exact fractions of naturals with a sign, built on the Nat operations.
#include <bit>
#include <utility>
#include <cmath>
#include <limits>

#include "kernel/nat_words.h"
#include "kernel/u_vtr_kernel.h"
#include "platform/numtext.h"

namespace {

// 2^s as a natural.
GNZTyp PowerOfTwo(int64_t s) {
  GNZTyp r(static_cast<size_t>(s / 31) + 1, 0);
  r.back() = 1u << (s % 31);
  return r;
}

// m * 2^e rounded to the nearest double (ties to even), where m has more than
// 53 bits and `sticky` says whether nonzero bits lie below m. Rounds once,
// also for subnormal results.
double RoundToDouble(unsigned __int128 m, bool sticky, int64_t e) {
  int length = 128 - (static_cast<uint64_t>(m >> 64) ? std::countl_zero(static_cast<uint64_t>(m >> 64))
                                                      : 64 + std::countl_zero(static_cast<uint64_t>(m)));
  int64_t topExponent = length - 1 + e;  // the value is in [2^top, 2^(top+1))
  if (topExponent > 1100) return std::numeric_limits<double>::infinity();
  // Bits to keep: 53, fewer for subnormals whose last bit is 2^-1074.
  int64_t keep = topExponent >= -1022 ? 53 : topExponent + 1075;
  if (keep < 0) return 0.0;
  int drop = length - static_cast<int>(keep);
  unsigned __int128 one = 1;
  unsigned __int128 kept = m >> drop;
  unsigned __int128 rest = m & ((one << drop) - 1), half = one << (drop - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1)))) ++kept;
  return std::ldexp(static_cast<double>(static_cast<uint64_t>(kept)), static_cast<int>(drop + e));
}

// Most fractions in terms are small: with single-digit parts and a nonzero
// denominator every step below fits 64 bits.
bool SmallParts(const GRaZTyp& q, uint64_t& num, uint64_t& den) {
  if (q.Numerator.size() != 1 || q.Denominator.size() != 1 || q.Denominator[0] == 0) return false;
  num = q.Numerator[0];
  den = q.Denominator[0];
  return true;
}

// num/den in lowest terms, den > 0; zero is 0/1, not negative.
GRaZTyp ReducedSmall(uint64_t num, uint64_t den, bool negative) {
  if (num == 0) return GRaZTyp{{1}, {0}, false};
  uint64_t g = GcdU64(den, num);
  return GRaZTyp{NatFromU64(den / g), NatFromU64(num / g), negative};
}

}  // namespace

GRaZTyp tAnalyse::RatZero() const { return GRaZTyp{NatOne(), NatZero(), false}; }

GRaZTyp tAnalyse::RatOne() const { return GRaZTyp{NatOne(), NatOne(), false}; }

GRaZTyp tAnalyse::RatFromInts(uint32_t num, uint32_t den, bool negative) const {
  return GRaZTyp{NatFromInt(den), NatFromInt(num), negative};
}

GRaZTyp tAnalyse::RatCopy(const GRaZTyp& q) const { return GRaZTyp{q.Denominator, q.Numerator, q.Negative}; }

GRaZTyp tAnalyse::RatReduce(const GRaZTyp& q) {
  if (NatIsZero(q.Numerator)) return RatZero();
  GNZTyp g = NatGcd(q.Denominator, q.Numerator);
  if (NatEqualDigit(g, 1)) return RatCopy(q);
  return GRaZTyp{NatDiv(q.Denominator, g), NatDiv(q.Numerator, g), q.Negative};
}

void tAnalyse::RatScaledNumerators(const GRaZTyp& a, const GRaZTyp& b, GNZTyp& scaledA, GNZTyp& scaledB,
                                   GNZTyp* common) {
  GNZTyp l = NatLcm(a.Denominator, b.Denominator);
  scaledA = NatMul(a.Numerator, NatDiv(l, a.Denominator));
  scaledB = NatMul(b.Numerator, NatDiv(l, b.Denominator));
  if (common) *common = std::move(l);
}

GRaZTyp tAnalyse::RatAdd(const GRaZTyp& a, const GRaZTyp& b) {
  uint64_t na, da, nb, db;
  if (SmallParts(a, na, da) && SmallParts(b, nb, db)) {
    uint64_t l = da / GcdU64(da, db) * db, sa = na * (l / da), sb = nb * (l / db);
    if (a.Negative == b.Negative) return ReducedSmall(sa + sb, l, a.Negative);
    return sa < sb ? ReducedSmall(sb - sa, l, b.Negative) : ReducedSmall(sa - sb, l, a.Negative);
  }
  GRaZTyp r;
  GNZTyp sa, sb;
  RatScaledNumerators(a, b, sa, sb, &r.Denominator);
  if (a.Negative == b.Negative) {
    r.Numerator = NatAdd(sa, sb);
    r.Negative = a.Negative;
  } else if (NatLess(sa, sb)) {
    r.Numerator = NatSub(sb, sa);
    r.Negative = b.Negative;
  } else {
    r.Numerator = NatSub(sa, sb);
    r.Negative = a.Negative;
  }
  // RatReduce turns a zero numerator into 0/1, not negative.
  return RatReduce(r);
}

GRaZTyp tAnalyse::RatMul(const GRaZTyp& a, const GRaZTyp& b) {
  uint64_t na, da, nb, db;
  if (SmallParts(a, na, da) && SmallParts(b, nb, db)) return ReducedSmall(na * nb, da * db, a.Negative != b.Negative);
  GRaZTyp r{NatMul(a.Denominator, b.Denominator), NatMul(a.Numerator, b.Numerator), a.Negative != b.Negative};
  return RatReduce(r);
}

// Comparing num(a) * den(b) with num(b) * den(a) orders like the numerators
// scaled to the lcm, without a gcd; a zero denominator takes the lcm way.
int tAnalyse::RatCompareAbs(const GRaZTyp& a, const GRaZTyp& b) {
  uint64_t na, da, nb, db;
  if (SmallParts(a, na, da) && SmallParts(b, nb, db)) {
    uint64_t left = na * db, right = nb * da;
    return left < right ? -1 : left > right ? 1 : 0;
  }
  GNZTyp sa, sb;
  if (NatIsZero(a.Denominator) || NatIsZero(b.Denominator)) {
    RatScaledNumerators(a, b, sa, sb, nullptr);
  } else {
    sa = NatMul(a.Numerator, b.Denominator);
    sb = NatMul(b.Numerator, a.Denominator);
  }
  return NatLess(sa, sb) ? -1 : NatEqual(sa, sb) ? 0 : 1;
}

bool tAnalyse::RatAbsLess(const GRaZTyp& a, const GRaZTyp& b) { return RatCompareAbs(a, b) < 0; }

bool tAnalyse::RatLess(const GRaZTyp& a, const GRaZTyp& b) {
  if (a.Negative != b.Negative) return a.Negative;
  return a.Negative ? RatCompareAbs(a, b) > 0 : RatCompareAbs(a, b) < 0;
}

bool tAnalyse::RatEqual(const GRaZTyp& a, const GRaZTyp& b) {
  return a.Negative == b.Negative && RatCompareAbs(a, b) == 0;
}

// The quotient is computed exactly to 66 bits and rounded once, so a huge
// numerator over a huge denominator gives its true value instead of inf/inf.
double tAnalyse::RatToFloat(const GRaZTyp& q) {
  if (q.Numerator.empty()) {
    Error = ecConversion;
    return 0.0;
  }
  const double sign = q.Negative ? -1.0 : 1.0;
  int64_t nb = NatBitLength(q.Numerator), db = NatBitLength(q.Denominator);
  if (db == 0) return nb == 0 ? std::numeric_limits<double>::quiet_NaN() : sign * std::numeric_limits<double>::infinity();
  if (nb == 0) return sign * 0.0;
  if (nb - db > 1100) return sign * std::numeric_limits<double>::infinity();
  if (db - nb > 1100) return sign * 0.0;
  // floor(num * 2^s / den) has 66 or 67 bits.
  int64_t s = db - nb + 66;
  GNZTyp num = q.Numerator, den = q.Denominator;
  if (s > 0) num = NatMul(num, PowerOfTwo(s));
  if (s < 0) den = NatMul(den, PowerOfTwo(-s));
  GNZTyp quotient, remainder;
  NatDivMod(num, den, &quotient, &remainder);
  unsigned __int128 m = 0;
  for (size_t i = quotient.size(); i-- > 0;) m = (m << 31) | quotient[i];
  return sign * RoundToDouble(m, !NatIsZero(remainder), -s);
}

std::string tAnalyse::FloatToTermText(double value, int digits) const {
  std::string s = FloatToText(value, digits);
  size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '-') return mantissa + "*10^(" + exponent + ")";
  return mantissa + "*10^" + exponent;
}
