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
