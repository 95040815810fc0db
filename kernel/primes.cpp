// Prime numbers: strong (Miller-Rabin) tests, primality, neighbouring primes,
// prime lists, the factorisation tree, random naturals and change of base.
//
// The answers are those of the plain methods (trial steps of 2, a strong test
// per witness); the work is cut where the answer provably stays the same:
// - A composite n with a prime factor p below the witness bound fails the
//   strong test with witness p (p and n share a factor, so p^k is never +-1
//   mod n). Trial division by those primes therefore decides like the tests.
// - Below 3317044064679887385961981 the strong tests by the primes up to 41
//   are exact (Sorenson and Webster), and for the inputs in that range the
//   witness sets always contain them; there primality is decided by those 13.
// - Candidates of the prime searches are sieved in windows instead of being
//   tested one by one; modular powers use Montgomery multiplication on
//   64-bit limbs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/factorize.h"
#include "kernel/montgomery.h"
#include "kernel/nat_words.h"
#include "kernel/u_vtr_kernel.h"
#include "platform/random.h"

namespace {

constexpr uint32_t DigitBits = 31;
constexpr uint32_t DigitMask = 0x7FFFFFFFu;
constexpr uint64_t TwoTo31 = 1ull << 31;

// ---------------------------------------------------------------------------
// Small primes and natural-number helpers on raw digits
// ---------------------------------------------------------------------------

}  // namespace

// Primes below 2^20: trial divisors for any 40-bit number and the witnesses of
// numbers up to about 320 decimal digits. Built once, read-only afterwards.
const std::vector<uint32_t>& SmallPrimeTable() {
  static const std::vector<uint32_t> table = [] {
    constexpr uint32_t limit = 1u << 20;
    std::vector<bool> composite(limit);
    std::vector<uint32_t> primes;
    for (uint32_t i = 2; i < limit; ++i) {
      if (composite[i]) continue;
      primes.push_back(i);
      for (uint64_t j = uint64_t{i} * i; j < limit; j += i) composite[j] = true;
    }
    return primes;
  }();
  return table;
}

namespace {

const std::vector<uint32_t>& PrimeTable() { return SmallPrimeTable(); }

// The normalised form of a digit array: no leading zero digits, zero is {0}.
GNZTyp Clean(const GNZTyp& a) {
  size_t n = a.size();
  while (n > 1 && a[n - 1] == 0) --n;
  if (n == 0) return GNZTyp{0};
  return GNZTyp(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
}

void StripZeros(GNZTyp& a) {
  while (a.size() > 1 && a.back() == 0) a.pop_back();
  if (a.empty()) a.push_back(0);
}

bool IsOdd(const GNZTyp& a) { return (a[0] & 1) != 0; }

bool IsSmall(const GNZTyp& a, uint32_t& v) {
  if (a.size() != 1) return false;
  v = a[0];
  return true;
}

// Value of a normalised natural below 2^64.
bool Fits64(const GNZTyp& a, uint64_t& v) {
  if (a.size() > 3 || (a.size() == 3 && a[2] > 3)) return false;
  v = 0;
  for (size_t i = a.size(); i-- > 0;) v = (v << DigitBits) | a[i];
  return true;
}

// a mod p for 0 < p < 2^64.
uint64_t ModSmall(const GNZTyp& a, uint64_t p) {
  if (p < (1ull << 32)) {
    uint64_t r = 0;
    for (size_t i = a.size(); i-- > 0;) r = ((r << DigitBits) | a[i]) % p;
    return r;
  }
  tWide r = 0;
  for (size_t i = a.size(); i-- > 0;) r = ((r << DigitBits) | a[i]) % p;
  return static_cast<uint64_t>(r);
}

// a := a div p for 0 < p < 2^64; returns a mod p.
uint64_t DivSmall(GNZTyp& a, uint64_t p) {
  tWide r = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const tWide cur = (r << DigitBits) | a[i];
    a[i] = static_cast<uint32_t>(cur / p);
    r = cur % p;
  }
  StripZeros(a);
  return static_cast<uint64_t>(r);
}

// a := a * f + d for 32-bit f and d.
void MulAddSmall(GNZTyp& a, uint32_t f, uint32_t d) {
  uint64_t carry = d;
  for (auto& digit : a) {
    const uint64_t acc = uint64_t{digit} * f + carry;
    digit = static_cast<uint32_t>(acc & DigitMask);
    carry = acc >> DigitBits;
  }
  for (; carry != 0; carry >>= DigitBits) a.push_back(static_cast<uint32_t>(carry & DigitMask));
  StripZeros(a);
}

// a + d for a small d.
GNZTyp AddSmall(GNZTyp a, uint32_t d) {
  MulAddSmall(a, 1, d);
  return a;
}

// a - d for a >= d, d small.
GNZTyp SubSmall(GNZTyp a, uint64_t d) {
  for (size_t i = 0; d != 0; ++i) {
    const uint64_t digit = a[i];
    const uint64_t take = d & DigitMask;
    d >>= DigitBits;
    if (digit >= take) {
      a[i] = static_cast<uint32_t>(digit - take);
    } else {
      a[i] = static_cast<uint32_t>(digit + TwoTo31 - take);
      ++d;
    }
  }
  StripZeros(a);
  return a;
}

// a < b on normalised naturals.
bool Below(const GNZTyp& a, const GNZTyp& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

bool BelowSmall(const GNZTyp& a, uint32_t d) { return a.size() == 1 && a[0] < d; }

// 64-bit limbs of a natural, least significant first, at least one.
std::vector<uint64_t> ToLimbs(const GNZTyp& a) {
  std::vector<uint64_t> limbs(std::max<size_t>(LimbsFor(a.size()), 1));
  DigitsToLimbs(a.data(), a.size(), limbs.data(), limbs.size());
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  return limbs;
}

// Below this the strong tests by the primes 2..41 decide primality exactly.
bool BelowPsi13(const GNZTyp& n) {
  if (n.size() > 3) return false;  // 93 bits or more, the bound has 82
  const tWide psi13 = (tWide{0x2be69} << 64) | 0x51adc5b22410a5fdull;
  tWide v = 0;
  for (size_t i = n.size(); i-- > 0;) v = (v << DigitBits) | n[i];
  return v < psi13;
}

constexpr uint32_t ExactWitnesses[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

// ---------------------------------------------------------------------------
// Strong tests for moduli below 2^64
// ---------------------------------------------------------------------------

class tStrong64 {
 public:
  explicit tStrong64(uint64_t n) : M(n) {
    One = M.OneForm();
    MinusOne = n - One;
    S = std::countr_zero(n - 1);
    D = (n - 1) >> S;
  }

  // One strong test; 2 <= a < n.
  bool Test(uint64_t a) const {
    uint64_t base = M.ToForm(a);
    uint64_t x = One;
    for (uint64_t e = D;; e >>= 1) {  // right to left, D odd
      if (e & 1) x = M.Mul(x, base);
      if (e <= 1) break;
      base = M.Mul(base, base);
    }
    if (x == One || x == MinusOne) return true;
    for (int r = 1; r < S; ++r) {
      x = M.Mul(x, x);
      if (x == MinusOne) return true;
      if (x == One) return false;
    }
    return false;
  }

 private:
  tMont64 M;
  uint64_t One = 0, MinusOne = 0, D = 0;
  int S = 0;
};

// Exact primality below 2^64.
bool IsPrime64(uint64_t n) {
  if (n < 2) return false;
  if ((n & 1) == 0) return n == 2;
  if (n < (1u << 20)) {
    for (uint32_t p : PrimeTable()) {
      if (uint64_t{p} * p > n) return true;
      if (n % p == 0) return false;
    }
  }
  for (uint32_t p : ExactWitnesses) {
    if (n == p) return true;
    if (n % p == 0) return false;
  }
  const tStrong64 strong(n);
  for (uint32_t p : ExactWitnesses)
    if (!strong.Test(p)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Strong tests for any odd modulus: Montgomery arithmetic on 64-bit limbs
// ---------------------------------------------------------------------------

// Strong tests of one odd modulus n >= 3 with many witnesses. Values are kept
// in Montgomery form (v * R mod n, R = 2^(64 L)).
class tStrongTester {
 public:
  explicit tStrongTester(const GNZTyp& n)
      : N(ToLimbs(n)), L(N.size()), NInv(NegInverse64(N[0])), Fns(MontFnsFor(L)),
        Scratch(2 * L + 1), X(L), Y(L) {
    One.assign(L, 0);
    One[0] = 1;
    for (size_t i = 0; i < 64 * L; ++i) Double(One);  // R mod n
    MinusOne = N;
    Subtract(MinusOne.data(), One.data());
    // n - 1 = 2^S * D with D odd
    std::vector<uint64_t> nm1 = N;
    nm1[0] -= 1;  // n is odd
    size_t limb = 0;
    while (nm1[limb] == 0) ++limb;
    const unsigned bit = static_cast<unsigned>(std::countr_zero(nm1[limb]));
    S = limb * 64 + bit;
    D.assign(nm1.begin() + static_cast<std::ptrdiff_t>(limb), nm1.end());
    if (bit != 0) {
      for (size_t i = 0; i < D.size(); ++i)
        D[i] = (D[i] >> bit) | (i + 1 < D.size() ? D[i + 1] << (64 - bit) : 0);
    }
    while (D.size() > 1 && D.back() == 0) D.pop_back();
    DBits = 64 * D.size() - static_cast<size_t>(std::countl_zero(D.back()));
  }

  // One strong test with a witness 2 <= a < n of one limb. The powering
  // multiplies by a with a one-limb reduction that also divides by 2^64, so
  // it computes (a / 2^64)^D; one multiplication by 2^(64 D) repairs that.
  bool Test(uint64_t a) {
    if (Repair.empty()) {
      std::vector<uint64_t> twoTo64 = One;
      for (int i = 0; i < 64; ++i) Double(twoTo64);
      Repair.assign(L, 0);
      Power(Repair.data(), twoTo64.data());
    }
    bool started = false;
    for (size_t i = DBits; i-- > 0;) {
      if (started) Square(X.data());
      if ((D[i / 64] >> (i % 64)) & 1) {
        MulWord(started ? X.data() : One.data(), a);
        started = true;
      }
    }
    Mul(X.data(), X.data(), Repair.data());
    return Chain();
  }

  // One strong test with any witness 2 <= a < n.
  bool Test(const GNZTyp& a) {
    uint64_t small = 0;
    if (Fits64(a, small)) return Test(small);
    if (R2.empty()) {
      R2 = One;
      for (size_t i = 0; i < 64 * L; ++i) Double(R2);
    }
    std::vector<uint64_t> base = ToLimbs(a);
    base.resize(L, 0);
    Mul(base.data(), base.data(), R2.data());
    Power(X.data(), base.data());
    return Chain();
  }

 private:
  std::vector<uint64_t> N;
  size_t L;
  uint64_t NInv;
  tMontFns Fns;
  std::vector<uint64_t> Scratch, X, Y, One, MinusOne, D, Repair, R2;
  size_t S = 0, DBits = 0;

  void Mul(uint64_t* out, const uint64_t* a, const uint64_t* b) {
    Fns.Mul(out, a, b, N.data(), NInv, L, Scratch.data());
  }
  void Square(uint64_t* x) { Fns.Sqr(x, x, N.data(), NInv, L, Scratch.data()); }

  // x := 2x mod n
  void Double(std::vector<uint64_t>& x) const {
    uint64_t carry = 0;
    for (size_t i = 0; i < L; ++i) {
      const uint64_t next = x[i] >> 63;
      x[i] = (x[i] << 1) | carry;
      carry = next;
    }
    bool geq = carry != 0;
    if (!geq) geq = !std::lexicographical_compare(x.rbegin(), x.rend(), N.rbegin(), N.rend());
    if (geq) Subtract(x.data(), N.data());
  }

  // x := x - y modulo 2^(64 L)
  void Subtract(uint64_t* x, const uint64_t* y) const {
    uint64_t borrow = 0;
    for (size_t i = 0; i < L; ++i) {
      const tWide d = tWide{x[i]} - y[i] - borrow;
      x[i] = static_cast<uint64_t>(d);
      borrow = static_cast<uint64_t>(d >> 64) & 1;
    }
  }

  // X := src * a / 2^64 mod n (one limb of Montgomery reduction).
  void MulWord(const uint64_t* src, uint64_t a) {
    uint64_t carry = 0;
    for (size_t i = 0; i < L; ++i) {
      const tWide p = tWide{src[i]} * a + carry;
      Y[i] = static_cast<uint64_t>(p);
      carry = static_cast<uint64_t>(p >> 64);
    }
    const uint64_t top = carry;  // Y has L + 1 limbs, below a * n
    const uint64_t m = Y[0] * NInv;
    tWide s = tWide{m} * N[0] + Y[0];
    carry = static_cast<uint64_t>(s >> 64);
    for (size_t i = 1; i < L; ++i) {
      s = tWide{m} * N[i] + Y[i] + carry;
      X[i - 1] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    s = tWide{top} + carry;
    X[L - 1] = static_cast<uint64_t>(s);
    const bool over = (s >> 64) != 0;  // the result is below 2n
    if (over || !std::lexicographical_compare(X.rbegin(), X.rend(), N.rbegin(), N.rend()))
      Subtract(X.data(), N.data());
  }

  // out := base^D (Montgomery forms), left to right.
  void Power(uint64_t* out, const uint64_t* base) {
    std::copy(base, base + L, out);
    for (size_t i = DBits - 1; i-- > 0;) {
      Square(out);
      if ((D[i / 64] >> (i % 64)) & 1) Mul(out, out, base);
    }
  }

  // The rest of the strong test once X = a^D.
  bool Chain() {
    if (X == One || X == MinusOne) return true;
    for (size_t r = 1; r < S; ++r) {
      Square(X.data());
      if (X == MinusOne) return true;
      if (X == One) return false;
    }
    return false;
  }
};

// One strong test of odd n >= 3 with witness 2 <= a < n.
bool StrongTest(const GNZTyp& n, const GNZTyp& a) {
  uint64_t nv = 0, av = 0;
  if (Fits64(n, nv) && Fits64(a, av)) return tStrong64(nv).Test(av);
  return tStrongTester(n).Test(a);
}

// ---------------------------------------------------------------------------
// Sieved windows of odd candidates
// ---------------------------------------------------------------------------

// The odd numbers lo, lo + 2, ..., lo + 2 (count - 1), with those struck out
// that have a prime factor other than themselves below the sieve limit. For
// windows below 2^31 the limit covers the square root, so whatever is left
// (from 2 on) is prime. Above, the limit stays below the smallest witness
// bound of the window's numbers, so striking agrees with IsPrime there.
class tOddWindow {
 public:
  void Sieve(const GNZTyp& lo, size_t count) {
    Lo = lo;
    Struck.assign(count, 0);
    const GNZTyp top = AddSmall(lo, static_cast<uint32_t>(2 * (count - 1)));
    uint64_t limit = 1u << 16;
    uint32_t topSmall = 0;
    Exact = IsSmall(top, topSmall);
    if (Exact) {  // every prime up to the square root of top
      limit = static_cast<uint64_t>(std::sqrt(static_cast<double>(topSmall)));
      while (limit * limit <= topSmall) ++limit;
    } else if (!BelowPsi13(top)) {
      const uint64_t b = 21 * uint64_t{Lo.size()};
      limit = std::min<uint64_t>(limit, 2 * b * b);
    }
    uint32_t loSmall = 0;
    const bool smallLo = IsSmall(lo, loSmall);
    for (uint32_t p : PrimeTable()) {
      if (p >= limit) break;
      if (p == 2) continue;
      const uint64_t r = ModSmall(lo, p);
      // lo + 2i = 0 (mod p)  <=>  i = (p - r) * (p + 1) / 2 (mod p)
      uint64_t i = (p - r) % p * ((p + 1) / 2) % p;
      if (smallLo && loSmall + 2 * i == p) i += p;  // p itself is prime
      for (; i < count; i += p) Struck[i] = 1;
    }
  }

  size_t Count() const { return Struck.size(); }
  bool IsStruck(size_t i) const { return Struck[i] != 0; }
  // Left over in a window below 2^31 and at least 2.
  bool SurelyPrime(size_t i) const {
    return Exact && !Struck[i] && !(Lo.size() == 1 && Lo[0] + 2 * i < 2);
  }
  GNZTyp Candidate(size_t i) const { return AddSmall(Lo, static_cast<uint32_t>(2 * i)); }

 private:
  GNZTyp Lo;
  std::vector<uint8_t> Struck;
  bool Exact = false;
};

// Odd candidates per sieved window. The searches for one neighbouring prime
// start small (the next prime is usually close) and double up to the full size.
constexpr size_t WindowSize = 1 << 12;
constexpr size_t FirstSearchWindow = 64;

}  // namespace

// ---------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------

bool tAnalyse::SmallIsPrime(uint64_t n) { return IsPrime64(n); }

uint64_t tAnalyse::SmallNextPrime(uint64_t n) {
  uint64_t c = (n & 1) ? n : n - 1;  // wraps for 0, like the odd start -1
  do c += 2;
  while (!IsPrime64(c));
  return c;
}

bool tAnalyse::MillerRabin(const GNZTyp& nIn, const GNZTyp& aIn) {
  const GNZTyp n = Clean(nIn), a = Clean(aIn);
  if (!IsOdd(n) || !Below(a, n) || BelowSmall(a, 2)) {
    Error = ecMillerRabin;
    return false;
  }
  return StrongTest(n, a);
}

GNZTyp tAnalyse::NatRandomBelow(const GNZTyp& nIn) {
  GNZTyp r = Clean(nIn);
  for (auto& digit : r) digit = RandomBelow(digit);
  StripZeros(r);
  return r;
}

bool tAnalyse::ProbablePrime(const GNZTyp& nIn, int rounds) {
  const GNZTyp n = Clean(nIn);
  if (rounds <= 0) return true;
  if (!IsOdd(n) || BelowSmall(n, 3)) {  // no valid witness exists
    Error = ecMillerRabin;
    return false;
  }
  // NatRandomBelow draws every digit below n's digit. When all digits above
  // the lowest are 0 or 1 and the lowest is 1, no draw reaches 2 and redrawing
  // would never end; then the witness is 2 + a draw below n - 2.
  bool canReach2 = n[0] >= 3;
  for (size_t i = 1; i < n.size(); ++i) canReach2 = canReach2 || n[i] >= 2;
  const GNZTyp nMinus2 = SubSmall(n, 2);
  uint64_t small = 0;
  const bool fits = Fits64(n, small);
  std::unique_ptr<tStrongTester> tester;
  for (int round = 0; round < rounds; ++round) {
    GNZTyp a;
    if (canReach2) {
      do a = NatRandomBelow(n);
      while (BelowSmall(a, 2));
    } else {
      a = AddSmall(NatRandomBelow(nMinus2), 2);
    }
    uint64_t av = 0;
    bool pass;
    if (fits && Fits64(a, av)) {
      pass = tStrong64(small).Test(av);
    } else {
      if (!tester) tester = std::make_unique<tStrongTester>(n);
      pass = tester->Test(a);
    }
    if (!pass) return false;
  }
  return true;
}

bool tAnalyse::IsPrime(const GNZTyp& nIn) {
  const GNZTyp n = Clean(nIn);
  if (!IsOdd(n)) return n.size() == 1 && n[0] == 2;
  uint32_t v = 0;
  if (IsSmall(n, v)) return IsPrime64(v);  // trial division or witnesses 2..17: exact
  // Witnesses: the primes below 2 b^2, b = 21 * digits.
  const uint64_t b = 21 * uint64_t{n.size()};
  const uint64_t bound = b > (1ull << 31) ? UINT64_MAX : 2 * b * b;
  for (uint32_t p : PrimeTable()) {
    if (p >= 2000 || p >= bound) break;
    if (ModSmall(n, p) == 0) return false;
  }
  uint64_t v64 = 0;
  if (Fits64(n, v64)) return IsPrime64(v64);
  tStrongTester tester(n);
  if (BelowPsi13(n)) {
    for (uint32_t p : ExactWitnesses)
      if (!tester.Test(uint64_t{p})) return false;
    return true;
  }
  const auto& table = PrimeTable();
  for (uint32_t p : table) {
    if (p >= bound) return true;
    if (!tester.Test(uint64_t{p})) return false;
  }
  for (uint64_t p = SmallNextPrime(table.back()); p < bound; p = SmallNextPrime(p))
    if (!tester.Test(p)) return false;
  return true;
}

GNZTyp tAnalyse::NextPrime(const GNZTyp& nIn) {
  const GNZTyp n = Clean(nIn);
  if (BelowSmall(n, 2)) return NatFromU64(2);
  const bool probable = n.size() > 1;
  GNZTyp lo = AddSmall(n, IsOdd(n) ? 2 : 1);
  tOddWindow window;
  for (size_t count = FirstSearchWindow;; count = std::min(2 * count, WindowSize)) {
    window.Sieve(lo, count);
    for (size_t i = 0; i < count; ++i) {
      if (window.IsStruck(i)) continue;
      if (window.SurelyPrime(i)) return window.Candidate(i);
      const GNZTyp c = window.Candidate(i);
      if (probable ? ProbablePrime(c, 25) : IsPrime(c)) return c;
    }
    lo = AddSmall(lo, static_cast<uint32_t>(2 * count));
  }
}

GNZTyp tAnalyse::PrevPrime(const GNZTyp& nIn) {
  const GNZTyp n = Clean(nIn);
  if (BelowSmall(n, 3)) {
    Error = ecNumberRange;
    return NatFromU64(1);
  }
  if (n.size() == 1 && n[0] == 3) return NatFromU64(2);
  const bool probable = n.size() > 1;
  GNZTyp hi = SubSmall(n, IsOdd(n) ? 2 : 1);
  tOddWindow window;
  for (size_t size = FirstSearchWindow;; size = std::min(2 * size, WindowSize)) {
    uint64_t h = 0;
    const size_t count =
        Fits64(hi, h) ? static_cast<size_t>(std::min<uint64_t>(size, (h - 1) / 2 + 1)) : size;
    const GNZTyp lo = SubSmall(hi, 2 * (count - 1));
    window.Sieve(lo, count);
    for (size_t i = count; i-- > 0;) {
      if (window.IsStruck(i)) continue;
      if (window.SurelyPrime(i)) return window.Candidate(i);
      const GNZTyp c = window.Candidate(i);
      if (BelowSmall(c, 2)) break;
      if (probable ? ProbablePrime(c, 25) : IsPrime(c)) return c;
    }
    if (BelowSmall(lo, 3)) break;  // fell below 2
    hi = SubSmall(lo, 2);
  }
  Error = ecNumberRange;
  return NatFromU64(1);
}

GNZListeTyp tAnalyse::PrimeList(const GNZTyp& aIn, const GNZTyp& bIn) {
  GNZTyp a = Clean(aIn);
  const GNZTyp b = Clean(bIn);
  GNZListeTyp list;
  if (BelowSmall(a, 3)) list.push_back(NatFromU64(2));
  if (!IsOdd(a)) a = AddSmall(a, 1);
  if (Below(b, a)) {
    Error = ecNumberRange;
    return list;
  }
  tOddWindow window;
  for (GNZTyp lo = a;;) {
    if (Below(b, lo)) break;
    uint64_t span = 0;
    const size_t count = Fits64(NatSub(b, lo), span)
                             ? static_cast<size_t>(std::min<uint64_t>(8 * WindowSize, span / 2 + 1))
                             : 8 * WindowSize;
    window.Sieve(lo, count);
    for (size_t i = 0; i < count; ++i) {
      if (window.IsStruck(i)) continue;
      GNZTyp c = window.Candidate(i);
      if (window.SurelyPrime(i) || IsPrime(c)) list.push_back(std::move(c));
    }
    lo = AddSmall(lo, static_cast<uint32_t>(2 * count));
  }
  return list;
}

PTermTyp tAnalyse::PrimeFactors(const GNZTyp& nIn) {
  auto number = [this](const GNZTyp& v) {
    GRaZTyp q;
    q.Numerator = v;
    PTermTyp node = NewNumber(q);
    node->Approx = RatToFloat(q);
    return node;
  };
  GNZTyp m = Clean(nIn);
  if (BelowSmall(m, 2)) {
    Error = ecNumberRange;
    return number(NatFromU64(1));
  }
  std::vector<std::pair<GNZTyp, uint64_t>> factors;  // prime, multiplicity
  const bool done = FactorNatural(m, [this](const GNZTyp& v) { return IsPrime(v); }, Cancel, factors);
  if (!done) {
    Error = ecNumberRange;
    return number(NatFromU64(1));
  }
  // f1 * (f2 * (... * fk)), ascending
  PTermTyp tree = nullptr;
  for (size_t i = factors.size(); i-- > 0;) {
    PTermTyp f = number(factors[i].first);
    if (factors[i].second != 1) f = NewNode(tkPower, f, number(NatFromU64(factors[i].second)));
    tree = tree ? NewNode(tkProduct, f, tree) : f;
  }
  return tree;
}

std::vector<uint32_t> tAnalyse::ChangeBase(uint32_t from, uint32_t to,
                                           const std::vector<uint32_t>& digits) {
  if (to < 2) {  // the repeated division would never reach 0
    Error = ecNumberRange;
    return {0};
  }
  GNZTyp v{0};
  for (size_t i = digits.size(); i-- > 0;) MulAddSmall(v, from, digits[i]);
  // Divide by the largest power of `to` below 2^32 and split each remainder
  // into that many digits: the same digits, far fewer passes over v.
  uint64_t chunk = to;
  size_t perChunk = 1;
  while (chunk * to < (1ull << 32)) {
    chunk *= to;
    ++perChunk;
  }
  std::vector<uint32_t> result;
  while (!(v.size() == 1 && v[0] == 0)) {
    uint64_t r = DivSmall(v, chunk);
    const bool last = v.size() == 1 && v[0] == 0;
    for (size_t k = 0; k < perChunk && !(last && r == 0); ++k) {
      result.push_back(static_cast<uint32_t>(r % to));
      r /= to;
    }
  }
  if (result.empty()) result.push_back(0);
  return result;
}
