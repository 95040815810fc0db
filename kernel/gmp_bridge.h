// The bridge between the kernel's naturals (31-bit digits, least significant
// first) and GMP (64-bit limbs). Each operation repacks its operands, runs
// GMP and repacks the result; the Nat layer decides from which sizes that
// pays. Results are trimmed digit vectors, zero has no digits. Internal to
// the kernel.
//
// GMP's memory functions are replaced on first use by ones that throw
// std::bad_alloc where GMP would abort, so that running out of memory ends
// as an error answer instead of ending the process.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

static_assert(sizeof(mp_limb_t) == sizeof(uint64_t) && GMP_NAIL_BITS == 0, "64-bit limbs expected");

using tDigitVector = std::vector<uint32_t>;
using tDigitView = std::span<const uint32_t>;

/// An mpz_t that clears itself.
class tMpz {
 public:
  tMpz();
  explicit tMpz(tDigitView digits);
  ~tMpz() { mpz_clear(Value); }
  tMpz(const tMpz&) = delete;
  tMpz& operator=(const tMpz&) = delete;
  operator mpz_ptr() { return Value; }
  operator mpz_srcptr() const { return Value; }
  tDigitVector Digits() const;

 private:
  mpz_t Value;
};

/// Replaces GMP's memory functions once; every bridge operation calls it.
void GmpUseThrowingAllocator();

void MpzFromDigits(mpz_ptr z, tDigitView a);
tDigitVector DigitsFromMpz(mpz_srcptr z);

tDigitVector GmpMul(tDigitView a, tDigitView b);
/// b is not zero; either result may be null.
void GmpDivMod(tDigitView a, tDigitView b, tDigitVector* q, tDigitVector* r);
tDigitVector GmpGcd(tDigitView a, tDigitView b);
/// x^e mod m for m > 0.
tDigitVector GmpPowerMod(tDigitView x, tDigitView e, tDigitView m);
tDigitVector GmpPower(tDigitView x, uint64_t e);
tDigitVector GmpFactorial(uint32_t n);
tDigitVector GmpBinomial(uint32_t n, uint32_t k);
/// Decimal text, "0" for zero.
std::string GmpToDecimal(tDigitView a);
/// The value of a text of decimal digits only (leading zeros allowed).
tDigitVector GmpFromDecimal(const std::string& text);
