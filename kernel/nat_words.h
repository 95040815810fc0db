// Small conversions between naturals (base 2^31 digits, least significant
// first) and machine words, shared by the kernel's files. Internal to the
// kernel.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "kernel/u_vtr_kernel.h"

/// Number of significant bits; 0 for zero. Leading zero digits are allowed.
inline int64_t NatBitLength(const GNZTyp& a) {
  size_t n = a.size();
  while (n > 0 && a[n - 1] == 0) --n;
  if (n == 0) return 0;
  return static_cast<int64_t>(n - 1) * 31 + std::bit_width(a[n - 1]);
}

/// Whether a is zero (every digit 0, also none).
inline bool NatIsZero(const GNZTyp& a) {
  for (uint32_t d : a)
    if (d != 0) return false;
  return true;
}

/// Whether a equals the one-digit value v; leading zero digits are allowed.
inline bool NatIsWord(const GNZTyp& a, uint32_t v) {
  size_t n = a.size();
  while (n > 1 && a[n - 1] == 0) --n;
  return n == 1 && a[0] == v;
}

inline uint64_t GcdU64(uint64_t a, uint64_t b) {
  while (b != 0) {
    a %= b;
    std::swap(a, b);
  }
  return a;
}

/// v as a normalised natural.
inline GNZTyp NatFromU64(uint64_t v) {
  GNZTyp r;
  do {
    r.push_back(static_cast<uint32_t>(v & 0x7FFFFFFF));
    v >>= 31;
  } while (v != 0);
  return r;
}

/// 64-bit limbs that hold `digits` digits of 31 bits.
inline size_t LimbsFor(size_t digits) { return (digits * 31 + 63) / 64; }

/// Repacks n digits of 31 bits into out[0, count), least significant first;
/// limbs beyond the value are 0, bits beyond out are dropped.
inline void DigitsToLimbs(const uint32_t* digits, size_t n, uint64_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = 0;
  size_t w = 0;
  unsigned bits = 0;
  uint64_t acc = 0;
  for (size_t i = 0; i < n && w < count; ++i) {
    const uint64_t d = digits[i];
    acc |= d << bits;
    bits += 31;
    if (bits >= 64) {
      out[w++] = acc;
      bits -= 64;
      acc = bits ? d >> (31 - bits) : 0;  // the digit's bits that did not fit
    }
  }
  if (bits != 0 && w < count) out[w] = acc;
}

/// Repacks count 64-bit limbs into digits of 31 bits without leading zero
/// digits (zero gives no digits).
inline void LimbsToDigits(const uint64_t* limbs, size_t count, std::vector<uint32_t>& out) {
  out.clear();
  out.reserve(count * 64 / 31 + 1);
  unsigned __int128 acc = 0;
  unsigned bits = 0;
  size_t j = 0;
  while (j < count || bits > 0) {
    if (bits < 31 && j < count) {
      acc |= static_cast<unsigned __int128>(limbs[j++]) << bits;
      bits += 64;
    }
    out.push_back(static_cast<uint32_t>(acc) & 0x7FFFFFFFu);
    acc >>= 31;
    bits = bits >= 31 ? bits - 31 : 0;
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
}
