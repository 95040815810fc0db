// Conversions between naturals and machine integers for the number tests.
#pragma once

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
