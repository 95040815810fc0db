// Decimal texts for the benchmarks of the number commands.
#pragma once

#include <cstdint>
#include <random>
#include <string>

/// `length` random decimal digits from `seed`, starting with 9.
inline std::string RandomDecimal(size_t length, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string s(length, '0');
  for (auto& c : s) c = static_cast<char>('0' + rng() % 10);
  s[0] = '9';
  return s;
}
