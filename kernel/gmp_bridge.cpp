/*
 * Moves numbers between the kernel's digit vectors and GMP, and wraps GMP arithmetic on them. Each
 * wrapper packs its digits into limbs, runs an mpn or mpz routine, and unpacks the result through
 * LimbsToDigits. The first call to GmpUseThrowingAllocator installs malloc-based memory hooks. The
 * tMpz constructor and the mpn wrappers call it before GMP allocates, so a failed allocation
 * surfaces as std::bad_alloc.
 */
#include "kernel/gmp_bridge.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "kernel/nat_words.h"

namespace {

// A null from malloc or realloc becomes std::bad_alloc, so GMP never receives a null block.
void* Allocate(size_t size) {
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* Reallocate(void* old, size_t, size_t size) {
  void* p = std::realloc(old, size);
  if (!p) throw std::bad_alloc();
  return p;
}

void Release(void* p, size_t) { std::free(p); }

// Drops high zero digits, so an empty view means zero; {5, 0, 0} becomes {5}.
tDigitView TrimView(tDigitView a) {
  size_t n = a.size();
  while (n > 0 && a[n - 1] == 0) --n;
  return a.first(n);
}

// Limbs of a, without leading zero limbs (zero gives none).
std::vector<mp_limb_t> Limbs(tDigitView a) {
  // Trimming gives the mpn calls below operands with a nonzero top limb, and an empty vector for
  // zero.
  std::vector<mp_limb_t> r(LimbsFor(a.size()));
  DigitsToLimbs(a.data(), a.size(), reinterpret_cast<uint64_t*>(r.data()), r.size());
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

tDigitVector FromLimbs(const mp_limb_t* limbs, size_t count) {
  tDigitVector r;
  LimbsToDigits(reinterpret_cast<const uint64_t*>(limbs), count, r);
  return r;
}

}  // namespace

void GmpUseThrowingAllocator() {
  // A function-local static runs the lambda once, even when several threads race here.
  static const bool installed = [] {
    mp_set_memory_functions(Allocate, Reallocate, Release);
    return true;
  }();
  (void)installed;
}

tMpz::tMpz() {
  GmpUseThrowingAllocator();
  mpz_init(Value);
}

tMpz::tMpz(tDigitView digits) : tMpz() { MpzFromDigits(Value, digits); }

tDigitVector tMpz::Digits() const { return DigitsFromMpz(Value); }

void MpzFromDigits(mpz_ptr z, tDigitView a) {
  a = TrimView(a);
  // At least one limb is written even for zero; mpz_limbs_finish then normalises zero limbs away.
  const size_t count = std::max<size_t>(LimbsFor(a.size()), 1);
  mp_limb_t* p = mpz_limbs_write(z, static_cast<mp_size_t>(count));
  DigitsToLimbs(a.data(), a.size(), reinterpret_cast<uint64_t*>(p), count);
  mpz_limbs_finish(z, static_cast<mp_size_t>(count));
}

tDigitVector DigitsFromMpz(mpz_srcptr z) { return FromLimbs(mpz_limbs_read(z), mpz_size(z)); }

tDigitVector GmpMul(tDigitView a, tDigitView b) {
  GmpUseThrowingAllocator();
  // The same pointer and length count as a square, so b is never repacked.
  const bool square = a.data() == b.data() && a.size() == b.size();
  std::vector<mp_limb_t> x = Limbs(a), y = square ? std::vector<mp_limb_t>{} : Limbs(b);
  // Zero on either side yields the empty vector, the form of zero.
  if (x.empty() || (!square && y.empty())) return {};
  if (square) {
    std::vector<mp_limb_t> r(2 * x.size());
    mpn_sqr(r.data(), x.data(), static_cast<mp_size_t>(x.size()));
    return FromLimbs(r.data(), r.size());
  }
  // mpn_mul needs its first operand at least as long as the second.
  if (x.size() < y.size()) std::swap(x, y);
  std::vector<mp_limb_t> r(x.size() + y.size());
  mpn_mul(r.data(), x.data(), static_cast<mp_size_t>(x.size()), y.data(), static_cast<mp_size_t>(y.size()));
  return FromLimbs(r.data(), r.size());
}

void GmpDivMod(tDigitView a, tDigitView b, tDigitVector* q, tDigitVector* r) {
  GmpUseThrowingAllocator();
  std::vector<mp_limb_t> x = Limbs(a), y = Limbs(b);
  // Both are trimmed, so fewer limbs means a < b: the quotient is zero and the remainder is a.
  if (x.size() < y.size()) {
    if (q) q->clear();
    if (r) *r = FromLimbs(x.data(), x.size());
    return;
  }
  std::vector<mp_limb_t> quot(x.size() - y.size() + 1), rem(y.size());
  mpn_tdiv_qr(quot.data(), rem.data(), 0, x.data(), static_cast<mp_size_t>(x.size()), y.data(),
              static_cast<mp_size_t>(y.size()));
  if (q) *q = FromLimbs(quot.data(), quot.size());
  if (r) *r = FromLimbs(rem.data(), rem.size());
}

tDigitVector GmpGcd(tDigitView a, tDigitView b) {
  tMpz x(a), y(b), g;
  mpz_gcd(g, x, y);
  return g.Digits();
}

tDigitVector GmpPowerMod(tDigitView x, tDigitView e, tDigitView m) {
  tMpz base(x), exponent(e), modulus(m), r;
  mpz_powm(r, base, exponent, modulus);
  return r.Digits();
}

tDigitVector GmpPower(tDigitView x, uint64_t e) {
  tMpz base(x), r;
  mpz_pow_ui(r, base, e);
  return r.Digits();
}

tDigitVector GmpFactorial(uint32_t n) {
  tMpz r;
  mpz_fac_ui(r, n);
  return r.Digits();
}

tDigitVector GmpBinomial(uint32_t n, uint32_t k) {
  tMpz r;
  mpz_bin_uiui(r, n, k);
  return r.Digits();
}

std::string GmpToDecimal(tDigitView a) {
  tMpz x(a);
  // mpz_sizeinbase can overshoot by one, and the buffer also leaves room for a sign and the
  // terminator; the resize cuts at the first NUL.
  std::string s(mpz_sizeinbase(x, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, x);
  s.resize(s.find('\0'));
  return s;
}

tDigitVector GmpFromDecimal(const std::string& text) {
  tMpz r;
  mpz_set_str(r, text.c_str(), 10);
  return r.Digits();
}
