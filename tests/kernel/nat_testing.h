// Conversions between naturals and machine integers for the number tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "kernel/u_vtr_kernel.h"

using u128 = unsigned __int128;

inline GNZTyp FromU128(u128 v) {
  GNZTyp r;
  do {
    r.push_back(static_cast<uint32_t>(v & 0x7FFFFFFF));
    v >>= 31;
  } while (v != 0);
  return r;
}

inline u128 ToU128(const GNZTyp& a) {
  u128 v = 0;
  for (size_t i = a.size(); i-- > 0;) v = (v << 31) | a[i];
  return v;
}

// Digits as a list, the form a failure message needs.
inline std::string Show(const GNZTyp& a) {
  std::string s = "[";
  for (size_t i = 0; i < a.size(); ++i) s.append(i ? "," : "").append(std::to_string(a[i]));
  return s + "]";
}

// Random natural of exactly `digits` digits. Runs of zero and maximal digits
// make carries and borrows run far and hit the rare correction step of the
// long division.
inline GNZTyp RandomNat(std::mt19937_64& rng, size_t digits) {
  GNZTyp r(digits);
  std::uniform_int_distribution<int> kind(0, 5);
  for (auto& d : r) {
    int k = kind(rng);
    d = k == 0 ? 0 : k == 1 ? 0x7FFFFFFF : static_cast<uint32_t>(rng() & 0x7FFFFFFF);
  }
  if (digits > 0 && r.back() == 0) r.back() = 1 + static_cast<uint32_t>(rng() % 0x7FFFFFFE);
  if (r.empty()) r.push_back(0);
  return r;
}

// Every operation on the hand-written algorithms, or every one on GMP: the
// two sides of each crossover.
inline void UseOwnArithmetic(tAnalyse& k) {
  k.GmpMulThreshold = k.GmpDivThreshold = k.GmpGcdThreshold = k.GmpTextThreshold = k.GmpPowerModThreshold = UINT32_MAX;
}
inline void UseGmpArithmetic(tAnalyse& k) {
  k.GmpMulThreshold = k.GmpDivThreshold = k.GmpGcdThreshold = k.GmpTextThreshold = k.GmpPowerModThreshold = 1;
}
