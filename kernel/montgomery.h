// Montgomery arithmetic on 64-bit limbs, least significant first: residues
// mod an odd n are held as x * R mod n with R = 2^(64 L), so a product needs
// no division. One word (tMont64) for the strong tests and the factor search
// on small numbers, L words (MontMul, MontSqr) for modular powers of any size
// and the factor search on two words. Internal to the kernel.
#pragma once

#include <cstddef>
#include <cstdint>

__extension__ typedef unsigned __int128 tWide;

/// -n^-1 mod 2^64 for odd n (Newton iteration, each step doubles the bits).
inline uint64_t NegInverse64(uint64_t n) {
  uint64_t inv = n;  // correct to 3 bits for odd n
  for (int i = 0; i < 5; ++i) inv *= 2 - n * inv;
  return 0 - inv;
}

/// Residues modulo one odd word n.
class tMont64 {
 public:
  explicit tMont64(uint64_t n) : N(n), NInv(NegInverse64(n)), One(static_cast<uint64_t>((tWide{1} << 64) % n)) {}

  uint64_t Modulus() const { return N; }
  /// R mod n, the form of 1.
  uint64_t OneForm() const { return One; }
  uint64_t ToForm(uint64_t a) const { return static_cast<uint64_t>((tWide{a % N} << 64) % N); }
  uint64_t FromForm(uint64_t a) const { return Mul(a, 1); }

  /// a * b / 2^64 mod n.
  uint64_t Mul(uint64_t a, uint64_t b) const {
    const tWide t = tWide{a} * b;
    const uint64_t lo = static_cast<uint64_t>(t), hi = static_cast<uint64_t>(t >> 64);
    const uint64_t m = lo * NInv;
    const uint64_t mnHi = static_cast<uint64_t>((tWide{m} * N) >> 64);
    const uint64_t sum = hi + mnHi;
    const uint64_t res = sum + (lo != 0);
    const bool overflow = sum < hi || res < sum;
    return overflow || res >= N ? res - N : res;
  }
  uint64_t Add(uint64_t a, uint64_t b) const {
    const uint64_t s = a + b;
    return (s < a || s >= N) ? s - N : s;
  }
  uint64_t Sub(uint64_t a, uint64_t b) const { return a >= b ? a - b : a - b + N; }

 private:
  uint64_t N, NInv, One;
};

/// out := t - n when t (L + 1 limbs, below 2n) is at least n, else t.
inline void ReduceOnce(uint64_t* out, const uint64_t* t, const uint64_t* n, size_t L) {
  bool geq = t[L] != 0;
  if (!geq) {
    geq = true;  // equal counts as at least
    for (size_t i = L; i-- > 0;)
      if (t[i] != n[i]) {
        geq = t[i] > n[i];
        break;
      }
  }
  if (geq) {
    uint64_t borrow = 0;
    for (size_t i = 0; i < L; ++i) {
      const tWide d = tWide{t[i]} - n[i] - borrow;
      out[i] = static_cast<uint64_t>(d);
      borrow = static_cast<uint64_t>(d >> 64) & 1;
    }
  } else {
    for (size_t i = 0; i < L; ++i) out[i] = t[i];
  }
}

/// out := a * b / 2^(64 L) mod n (CIOS), a, b < n, out may alias a or b.
/// FixedL > 0 lets the compiler unroll the common sizes; FixedL = 0 takes
/// runtimeLimbs and scratch of L + 2 limbs. n may have leading zero limbs.
template <size_t FixedL>
void MontMul(uint64_t* out, const uint64_t* a, const uint64_t* b, const uint64_t* n, uint64_t nInv,
             size_t runtimeLimbs, uint64_t* scratch) {
  const size_t L = FixedL ? FixedL : runtimeLimbs;
  uint64_t local[FixedL ? FixedL + 2 : 1];
  uint64_t* t = FixedL ? local : scratch;
  for (size_t i = 0; i < L + 2; ++i) t[i] = 0;
  for (size_t i = 0; i < L; ++i) {
    uint64_t carry = 0;
    const uint64_t bi = b[i];
    for (size_t j = 0; j < L; ++j) {
      const tWide s = tWide{a[j]} * bi + t[j] + carry;
      t[j] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    tWide s = tWide{t[L]} + carry;
    t[L] = static_cast<uint64_t>(s);
    t[L + 1] = static_cast<uint64_t>(s >> 64);
    const uint64_t m = t[0] * nInv;
    s = tWide{m} * n[0] + t[0];
    carry = static_cast<uint64_t>(s >> 64);
    for (size_t j = 1; j < L; ++j) {
      s = tWide{m} * n[j] + t[j] + carry;
      t[j - 1] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    s = tWide{t[L]} + carry;
    t[L - 1] = static_cast<uint64_t>(s);
    t[L] = t[L + 1] + static_cast<uint64_t>(s >> 64);
  }
  ReduceOnce(out, t, n, L);
}

/// out := a * a / 2^(64 L) mod n: the square with each cross product once,
/// then the reduction limb by limb (about a fifth fewer limb products).
/// FixedL = 0 takes scratch of 2 L + 1 limbs.
template <size_t FixedL>
void MontSqr(uint64_t* out, const uint64_t* a, const uint64_t* n, uint64_t nInv, size_t runtimeLimbs,
             uint64_t* scratch) {
  const size_t L = FixedL ? FixedL : runtimeLimbs;
  uint64_t local[FixedL ? 2 * FixedL + 1 : 1];
  uint64_t* t = FixedL ? local : scratch;
  for (size_t i = 0; i < 2 * L + 1; ++i) t[i] = 0;
  for (size_t i = 0; i + 1 < L; ++i) {  // cross products a[i] a[j], i < j
    uint64_t carry = 0;
    for (size_t j = i + 1; j < L; ++j) {
      const tWide s = tWide{a[i]} * a[j] + t[i + j] + carry;
      t[i + j] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    t[i + L] = carry;
  }
  uint64_t shifted = 0;  // doubled, the sum still fits 2L limbs
  for (size_t k = 0; k < 2 * L; ++k) {
    const uint64_t next = t[k] >> 63;
    t[k] = (t[k] << 1) | shifted;
    shifted = next;
  }
  uint64_t carry = 0;
  for (size_t i = 0; i < L; ++i) {  // plus the squares a[i]^2
    const tWide sq = tWide{a[i]} * a[i];
    tWide s = tWide{t[2 * i]} + static_cast<uint64_t>(sq) + carry;
    t[2 * i] = static_cast<uint64_t>(s);
    s = tWide{t[2 * i + 1]} + static_cast<uint64_t>(sq >> 64) + static_cast<uint64_t>(s >> 64);
    t[2 * i + 1] = static_cast<uint64_t>(s);
    carry = static_cast<uint64_t>(s >> 64);
  }
  uint64_t extra = 0;
  for (size_t i = 0; i < L; ++i) {  // t := (t + m n) / 2^64, L times
    const uint64_t m = t[i] * nInv;
    carry = 0;
    for (size_t j = 0; j < L; ++j) {
      const tWide s = tWide{m} * n[j] + t[i + j] + carry;
      t[i + j] = static_cast<uint64_t>(s);
      carry = static_cast<uint64_t>(s >> 64);
    }
    const tWide s = tWide{t[i + L]} + carry + extra;
    t[i + L] = static_cast<uint64_t>(s);
    extra = static_cast<uint64_t>(s >> 64);
  }
  t[2 * L] = extra;
  ReduceOnce(out, t + L, n, L);
}

using tMontMulFn = void (*)(uint64_t* out, const uint64_t* a, const uint64_t* b, const uint64_t* n,
                            uint64_t nInv, size_t runtimeLimbs, uint64_t* scratch);
using tMontSqrFn = void (*)(uint64_t* out, const uint64_t* a, const uint64_t* n, uint64_t nInv,
                            size_t runtimeLimbs, uint64_t* scratch);

/// Product and square for one limb count; scratch of 2 L + 2 limbs serves both.
struct tMontFns {
  tMontMulFn Mul;
  tMontSqrFn Sqr;
};

inline tMontFns MontFnsFor(size_t limbs) {
  switch (limbs) {
    case 1: return {MontMul<1>, MontSqr<1>};
    case 2: return {MontMul<2>, MontSqr<2>};
    case 3: return {MontMul<3>, MontSqr<3>};
    case 4: return {MontMul<4>, MontSqr<4>};
    case 5: return {MontMul<5>, MontSqr<5>};
    case 6: return {MontMul<6>, MontSqr<6>};
    case 7: return {MontMul<7>, MontSqr<7>};
    case 8: return {MontMul<8>, MontSqr<8>};
    case 9: return {MontMul<9>, MontSqr<9>};
    case 10: return {MontMul<10>, MontSqr<10>};
    case 11: return {MontMul<11>, MontSqr<11>};
    case 12: return {MontMul<12>, MontSqr<12>};
    case 16: return {MontMul<16>, MontSqr<16>};
    default: return {MontMul<0>, MontSqr<0>};
  }
}
