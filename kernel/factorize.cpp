// Prime factorisation.
//
//   n  --trial division by the primes below TrialLimit-->  cofactor m
//   m: prime?  perfect power r^k?  else split m = d * (m/d) and repeat on both
//   split:  one word           Pollard-Brent rho until it succeeds
//           two words          rho for RhoBudget steps, then curves
//           more               elliptic curves with growing bounds
//
// The multiplicities are counted at the end by dividing n by every prime
// found, so a prime that turns up in several pieces counts right.
#include "kernel/factorize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <cmath>
#include <type_traits>

#include "kernel/gmp_bridge.h"
#include "kernel/montgomery.h"
#include "kernel/nat_words.h"

namespace {

constexpr uint32_t TrialLimit = 1u << 16;
// Rho steps on a two-word number before the curves take over; rho finds
// factors up to about 10 decimal digits within it.
constexpr uint64_t RhoBudget = uint64_t{1} << 18;
// Rho steps between two gcds.
constexpr uint64_t RhoBatch = 128;

// Stage-one bound and number of curves per round of the elliptic-curve
// method; the last round repeats until a factor turns up or a stop request.
struct tEcmRound {
  uint32_t B1;
  uint32_t Curves;
};
constexpr tEcmRound EcmRounds[] = {{2000, 25}, {11000, 90}, {50000, 300}, {250000, 700}, {1000000, 1800}};
// Stage two covers the primes up to B1 * EcmStageTwoFactor, at most this.
constexpr uint64_t EcmStageTwoFactor = 100;
constexpr uint64_t EcmMaxB2 = 50000000;
// Giant step of stage two and the baby steps j < D/2 with gcd(j, D) = 1.
constexpr uint32_t EcmGiant = 210;

bool Stop(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Residues modulo an odd n in Montgomery form, on L limbs (L = 0: any count)
// ---------------------------------------------------------------------------

template <size_t L>
class tRing {
 public:
  using tValue = std::conditional_t<L == 0, std::vector<uint64_t>, std::array<uint64_t, L == 0 ? 1 : L>>;

  explicit tRing(mpz_srcptr n) : Limbs(L ? L : mpz_size(n)), N(Limbs), Scratch(2 * Limbs + 2) {
    mpz_set(NZ, n);
    std::copy_n(mpz_limbs_read(n), mpz_size(n), N.begin());
    NInv = NegInverse64(N[0]);
    Fns = MontFnsFor(L ? L : Limbs);
  }

  tValue Make() const {
    tValue v{};
    if constexpr (L == 0) v.assign(Limbs, 0);
    return v;
  }

  // x mod n in Montgomery form.
  tValue FromMpz(mpz_srcptr x) {
    mpz_mul_2exp(Tmp, x, 64 * Limbs);
    mpz_mod(Tmp, Tmp, NZ);
    tValue v = Make();
    std::copy_n(mpz_limbs_read(Tmp), mpz_size(Tmp), v.begin());
    return v;
  }
  tValue FromWord(uint64_t x) {
    mpz_set_ui(Tmp2, x);
    return FromMpz(Tmp2);
  }

  void Mul(tValue& r, const tValue& a, const tValue& b) {
    Fns.Mul(r.data(), a.data(), b.data(), N.data(), NInv, Limbs, Scratch.data());
  }
  void Sqr(tValue& r, const tValue& a) { Fns.Sqr(r.data(), a.data(), N.data(), NInv, Limbs, Scratch.data()); }

  void Add(tValue& r, const tValue& a, const tValue& b) const {
    uint64_t carry = 0;
    for (size_t i = 0; i < Limbs; ++i) {
      const tWide s = tWide{a[i]} + b[i] + carry;
      r[i] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    if (carry || !Below(r)) SubN(r);
  }
  void Sub(tValue& r, const tValue& a, const tValue& b) const {
    uint64_t borrow = 0;
    for (size_t i = 0; i < Limbs; ++i) {
      const tWide d = tWide{a[i]} - b[i] - borrow;
      r[i] = static_cast<uint64_t>(d);
      borrow = static_cast<uint64_t>(d >> 64) & 1;
    }
    if (borrow) {
      uint64_t carry = 0;
      for (size_t i = 0; i < Limbs; ++i) {
        const tWide s = tWide{r[i]} + N[i] + carry;
        r[i] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
      }
    }
  }

  // g := gcd(a, n); the Montgomery factor R is prime to n, so the form does
  // not change the gcd.
  void Gcd(mpz_ptr g, const tValue& a) {
    mpz_t view;
    mpz_gcd(g, mpz_roinit_n(view, reinterpret_cast<const mp_limb_t*>(a.data()), static_cast<mp_size_t>(Limbs)), NZ);
  }

  mpz_srcptr Modulus() const { return NZ; }

 private:
  size_t Limbs;
  std::vector<uint64_t> N, Scratch;
  uint64_t NInv = 0;
  tMontFns Fns{};
  tMpz NZ, Tmp, Tmp2;

  bool Below(const tValue& r) const {
    for (size_t i = Limbs; i-- > 0;)
      if (r[i] != N[i]) return r[i] < N[i];
    return false;
  }
  void SubN(tValue& r) const {
    uint64_t borrow = 0;
    for (size_t i = 0; i < Limbs; ++i) {
      const tWide d = tWide{r[i]} - N[i] - borrow;
      r[i] = static_cast<uint64_t>(d);
      borrow = static_cast<uint64_t>(d >> 64) & 1;
    }
  }
};

// A proper divisor in g (1 < g < n).
bool Proper(mpz_srcptr g, mpz_srcptr n) { return mpz_cmp_ui(g, 1) > 0 && mpz_cmp(g, n) < 0; }

// ---------------------------------------------------------------------------
// Pollard-Brent rho: x -> x^2 + c, gcds of batched differences
// ---------------------------------------------------------------------------

// A proper divisor of n into factor within `budget` steps (0: no limit).
template <size_t L>
bool Rho(tRing<L>& ring, uint64_t budget, const std::atomic<bool>* cancel, mpz_ptr factor) {
  using tValue = typename tRing<L>::tValue;
  uint64_t steps = 0;
  for (uint64_t c = 1;; ++c) {
    const tValue add = ring.FromWord(c);
    tValue y = ring.FromWord(2), x = y, ys = y, q = ring.FromWord(1), diff = ring.Make();
    auto step = [&](tValue& v) {
      ring.Sqr(v, v);
      ring.Add(v, v, add);
    };
    mpz_set_ui(factor, 1);
    for (uint64_t r = 1; mpz_cmp_ui(factor, 1) == 0; r *= 2) {
      x = y;
      for (uint64_t i = 0; i < r; ++i) step(y);
      for (uint64_t k = 0; k < r && mpz_cmp_ui(factor, 1) == 0; k += RhoBatch) {
        ys = y;
        for (uint64_t i = 0; i < std::min(RhoBatch, r - k); ++i) {
          step(y);
          ring.Sub(diff, x, y);
          ring.Mul(q, q, diff);
        }
        ring.Gcd(factor, q);
        steps += RhoBatch;
        if ((budget && steps > budget) || Stop(cancel)) return false;
      }
    }
    if (mpz_cmp(factor, ring.Modulus()) == 0) {
      // The batch overshot: step again one by one from its start.
      do {
        step(ys);
        ring.Sub(diff, x, ys);
        ring.Gcd(factor, diff);
      } while (mpz_cmp_ui(factor, 1) == 0);
    }
    if (Proper(factor, ring.Modulus())) return true;
  }
}

// ---------------------------------------------------------------------------
// Elliptic curves b y^2 = x^3 + a x^2 + x in x:z coordinates
// ---------------------------------------------------------------------------

template <size_t L>
class tCurve {
 public:
  using tValue = typename tRing<L>::tValue;
  struct tPoint {
    tValue X, Z;
  };

  explicit tCurve(tRing<L>& ring)
      : R(ring), A24(ring.Make()), T1(ring.Make()), T2(ring.Make()), T3(ring.Make()), T4(ring.Make()) {}

  tPoint Make() const { return {R.Make(), R.Make()}; }

  // Suyama's curve for sigma: u = sigma^2 - 5, v = 4 sigma, start point
  // (u^3 : v^3), (a + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v). False with a
  // divisor in factor when 16 u^3 v has no inverse.
  bool Start(uint64_t sigma, tPoint& p, mpz_ptr factor) {
    mpz_srcptr n = R.Modulus();
    tMpz u, v, x, z, num, den, t;
    mpz_set_ui(u, sigma);
    mpz_mul(u, u, u);
    mpz_sub_ui(u, u, 5);
    mpz_set_ui(v, sigma);
    mpz_mul_ui(v, v, 4);
    mpz_powm_ui(x, u, 3, n);
    mpz_powm_ui(z, v, 3, n);
    mpz_sub(t, v, u);
    mpz_mod(t, t, n);
    mpz_powm_ui(num, t, 3, n);
    mpz_mul_ui(t, u, 3);
    mpz_add(t, t, v);
    mpz_mul(num, num, t);
    mpz_mod(num, num, n);
    mpz_mul_ui(den, x, 16);
    mpz_mul(den, den, v);
    mpz_mod(den, den, n);
    if (!mpz_invert(t, den, n)) {
      mpz_gcd(factor, den, n);
      return false;
    }
    mpz_mul(num, num, t);
    mpz_mod(num, num, n);
    A24 = R.FromMpz(num);
    p.X = R.FromMpz(x);
    p.Z = R.FromMpz(z);
    return true;
  }

  // r := 2p (r may be p).
  void Double(tPoint& r, const tPoint& p) {
    R.Add(T1, p.X, p.Z);
    R.Sqr(T1, T1);
    R.Sub(T2, p.X, p.Z);
    R.Sqr(T2, T2);
    R.Sub(T3, T1, T2);
    R.Mul(r.X, T1, T2);
    R.Mul(T4, T3, A24);
    R.Add(T4, T4, T2);
    R.Mul(r.Z, T3, T4);
  }

  // r := p + q where d = p - q (r may be p or q, not d).
  void Add(tPoint& r, const tPoint& p, const tPoint& q, const tPoint& d) {
    R.Sub(T1, p.X, p.Z);
    R.Add(T2, q.X, q.Z);
    R.Mul(T1, T1, T2);
    R.Add(T3, p.X, p.Z);
    R.Sub(T4, q.X, q.Z);
    R.Mul(T3, T3, T4);
    R.Add(T2, T1, T3);
    R.Sub(T4, T1, T3);
    R.Sqr(T2, T2);
    R.Sqr(T4, T4);
    R.Mul(T2, T2, d.Z);
    R.Mul(r.Z, T4, d.X);
    r.X = T2;
  }

  // r := k p for k >= 1 (Montgomery's ladder).
  void Multiply(tPoint& r, const tPoint& p, uint64_t k) {
    tPoint r0 = p, r1 = Make();
    Double(r1, p);
    for (int i = 62 - std::countl_zero(k); i >= 0; --i) {
      if ((k >> i) & 1) {
        Add(r0, r1, r0, p);
        Double(r1, r1);
      } else {
        Add(r1, r1, r0, p);
        Double(r0, r0);
      }
    }
    r = r0;
  }

  tRing<L>& R;

 private:
  tValue A24, T1, T2, T3, T4;
};

// Whether each number up to a bound is prime; grows on demand.
class tPrimeSieve {
 public:
  void Extend(uint64_t bound) {
    if (bound < Composite.size()) return;
    Composite.assign(bound + 1, false);
    Composite[0] = Composite[1] = true;
    for (uint64_t i = 2; i * i <= bound; ++i)
      if (!Composite[i])
        for (uint64_t j = i * i; j <= bound; j += i) Composite[j] = true;
  }
  bool IsPrime(uint64_t v) const { return !Composite[v]; }
  uint64_t Size() const { return Composite.size(); }

 private:
  std::vector<bool> Composite;
};

// One curve with stage-one bound b1 and stage-two bound b2; true with a
// proper divisor in factor.
template <size_t L>
bool EcmCurve(tCurve<L>& curve, uint64_t sigma, uint32_t b1, uint64_t b2, const tPrimeSieve& sieve,
              const std::atomic<bool>* cancel, mpz_ptr factor) {
  using tPoint = typename tCurve<L>::tPoint;
  tRing<L>& ring = curve.R;
  mpz_srcptr n = ring.Modulus();
  tPoint q = curve.Make();
  if (!curve.Start(sigma, q, factor)) return Proper(factor, n);
  // Stage one: q := (product of the prime powers up to b1) q.
  uint32_t count = 0;
  for (uint64_t p = 2; p <= b1; ++p) {
    if (!sieve.IsPrime(p)) continue;
    uint64_t power = p;
    while (power * p <= b1) power *= p;
    curve.Multiply(q, q, power);
    if (++count % 256 == 0 && Stop(cancel)) return false;
  }
  ring.Gcd(factor, q.Z);
  if (mpz_cmp_ui(factor, 1) != 0) return Proper(factor, n);
  // Stage two: for each prime s in (b1, b2] write s = k D +- j and collect
  // X(kD q) Z(j q) - X(j q) Z(kD q), which vanishes mod p when s q is the
  // neutral point mod p.
  std::vector<uint32_t> babies;
  std::vector<tPoint> baby;
  tPoint q2 = curve.Make(), prev = q, cur = curve.Make(), next = curve.Make();
  curve.Double(q2, q);
  curve.Add(cur, q2, q, q);  // 3q
  for (uint32_t j = 1; j < EcmGiant / 2; j += 2) {
    const tPoint& pj = j == 1 ? prev : cur;
    if (std::gcd(j, EcmGiant) == 1) {
      babies.push_back(j);
      baby.push_back(pj);
    }
    if (j >= 3) {
      curve.Add(next, cur, q2, prev);  // (j + 2) q from j q, 2q and (j - 2) q
      prev = cur;
      cur = next;
    }
  }
  const uint64_t kFirst = std::max<uint64_t>(1, b1 / EcmGiant), kLast = b2 / EcmGiant + 1;
  tPoint giant = curve.Make(), gPrev = curve.Make(), gCur = curve.Make(), gNext = curve.Make();
  curve.Multiply(giant, q, EcmGiant);
  curve.Multiply(gPrev, q, (kFirst - 1 == 0 ? 1 : kFirst - 1) * EcmGiant);
  curve.Multiply(gCur, q, kFirst * EcmGiant);
  auto acc = ring.FromWord(1), t1 = ring.Make(), t2 = ring.Make();
  for (uint64_t k = kFirst; k <= kLast; ++k) {
    const uint64_t centre = k * EcmGiant;
    for (size_t b = 0; b < babies.size(); ++b) {
      const uint64_t lo = centre - babies[b], hi = centre + babies[b];
      const bool useLo = lo > b1 && lo <= b2 && lo < sieve.Size() && sieve.IsPrime(lo);
      const bool useHi = hi > b1 && hi <= b2 && hi < sieve.Size() && sieve.IsPrime(hi);
      if (!useLo && !useHi) continue;
      ring.Mul(t1, gCur.X, baby[b].Z);
      ring.Mul(t2, baby[b].X, gCur.Z);
      ring.Sub(t1, t1, t2);
      ring.Mul(acc, acc, t1);
    }
    if (k % 64 == 0 && Stop(cancel)) return false;
    if (k == 1) {
      curve.Double(gNext, gCur);  // 2D q; the difference D q would be 0
    } else {
      curve.Add(gNext, gCur, giant, gPrev);
    }
    gPrev = gCur;
    gCur = gNext;
  }
  ring.Gcd(factor, acc);
  return Proper(factor, n);
}

// A proper divisor of the odd composite n (not a perfect power) in factor;
// false only on a stop request.
template <size_t L>
bool Split(mpz_srcptr n, tPrimeSieve& sieve, uint64_t& sigma, const std::atomic<bool>* cancel, mpz_ptr factor) {
  tRing<L> ring(n);
  if (L == 1) return Rho(ring, 0, cancel, factor);
  if (L == 2 && Rho(ring, RhoBudget, cancel, factor)) return true;
  if (Stop(cancel)) return false;
  tCurve<L> curve(ring);
  for (size_t round = 0;; round = std::min(round + 1, std::size(EcmRounds) - 1)) {
    const tEcmRound& r = EcmRounds[round];
    const uint64_t b2 = std::min<uint64_t>(uint64_t{r.B1} * EcmStageTwoFactor, EcmMaxB2);
    sieve.Extend(b2);
    for (uint32_t c = 0; c < r.Curves; ++c) {
      if (EcmCurve(curve, sigma++, r.B1, b2, sieve, cancel, factor)) return true;
      if (Stop(cancel)) return false;
    }
  }
}

bool SplitComposite(mpz_srcptr n, tPrimeSieve& sieve, uint64_t& sigma, const std::atomic<bool>* cancel,
                    mpz_ptr factor) {
  switch (mpz_size(n)) {
    case 1: return Split<1>(n, sieve, sigma, cancel, factor);
    case 2: return Split<2>(n, sieve, sigma, cancel, factor);
    case 3: return Split<3>(n, sieve, sigma, cancel, factor);
    case 4: return Split<4>(n, sieve, sigma, cancel, factor);
    case 5: return Split<5>(n, sieve, sigma, cancel, factor);
    case 6: return Split<6>(n, sieve, sigma, cancel, factor);
    case 8: return Split<8>(n, sieve, sigma, cancel, factor);
    default: return Split<0>(n, sieve, sigma, cancel, factor);
  }
}

// m := m div p for a small p, returns m mod p.
uint64_t DivideSmall(GNZTyp& m, uint32_t p) {
  uint64_t r = 0;
  for (size_t i = m.size(); i-- > 0;) {
    const uint64_t cur = (r << 31) | m[i];
    m[i] = static_cast<uint32_t>(cur / p);
    r = cur % p;
  }
  while (m.size() > 1 && m.back() == 0) m.pop_back();
  return r;
}

uint64_t ModSmall(const GNZTyp& m, uint64_t p) {
  uint64_t r = 0;
  for (size_t i = m.size(); i-- > 0;) r = ((r << 31) | m[i]) % p;
  return r;
}

}  // namespace

bool FactorNatural(const GNZTyp& n, const std::function<bool(const GNZTyp&)>& isPrime,
                   const std::atomic<bool>* cancel, std::vector<std::pair<GNZTyp, uint64_t>>& factors) {
  GmpUseThrowingAllocator();
  factors.clear();
  std::vector<GNZTyp> primes;  // every prime factor once, any order
  GNZTyp m = n;
  while (m.size() > 1 && m.back() == 0) m.pop_back();
  // Trial division; two primes at a time share one pass over m.
  const std::vector<uint32_t>& table = SmallPrimeTable();
  for (size_t i = 0; i < table.size() && table[i] < TrialLimit && !NatIsWord(m, 1); i += 2) {
    const uint64_t p = table[i], p2 = i + 1 < table.size() ? table[i + 1] : 1;
    const uint64_t r = ModSmall(m, p * p2);
    for (uint64_t q : {p, p2}) {
      if (q == 1 || r % q != 0) continue;
      primes.push_back(NatFromU64(q));
      while (ModSmall(m, q) == 0) DivideSmall(m, static_cast<uint32_t>(q));
    }
    if (i % 64 == 0 && Stop(cancel)) return false;
  }
  std::vector<GNZTyp> work;
  if (!NatIsWord(m, 1)) work.push_back(m);
  tPrimeSieve sieve;
  sieve.Extend(EcmRounds[0].B1);
  uint64_t sigma = 6;
  tMpz c, d, root;
  while (!work.empty()) {
    GNZTyp piece = std::move(work.back());
    work.pop_back();
    // Known primes first: pieces often share them.
    MpzFromDigits(c, piece);
    for (const GNZTyp& p : primes) {
      MpzFromDigits(d, p);
      mpz_remove(c, c, d);
    }
    if (mpz_cmp_ui(static_cast<mpz_srcptr>(c), 1) == 0) continue;
    piece = DigitsFromMpz(c);
    if (isPrime(piece)) {
      primes.push_back(piece);
      continue;
    }
    if (mpz_perfect_power_p(c)) {
      for (unsigned long k = 2;; ++k)
        if (mpz_root(root, c, k)) {
          work.push_back(DigitsFromMpz(root));
          break;
        }
      continue;
    }
    if (!SplitComposite(c, sieve, sigma, cancel, d)) return false;
    work.push_back(DigitsFromMpz(d));
    mpz_divexact(c, c, d);
    work.push_back(DigitsFromMpz(c));
  }
  std::sort(primes.begin(), primes.end(), [](const GNZTyp& a, const GNZTyp& b) {
    return a.size() != b.size() ? a.size() < b.size() : std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  });
  primes.erase(std::unique(primes.begin(), primes.end()), primes.end());
  MpzFromDigits(c, n);
  for (const GNZTyp& p : primes) {
    MpzFromDigits(d, p);
    factors.emplace_back(p, mpz_remove(c, c, d));
  }
  return true;
}
