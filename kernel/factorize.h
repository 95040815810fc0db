// Splitting naturals into primes: trial division by small primes, Pollard-
// Brent rho on one or two 64-bit words, then the elliptic-curve method, each
// with a bounded budget before the next. Internal to the kernel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "kernel/u_vtr_kernel.h"

/// The primes below 2^20, ascending (built once, read-only).
const std::vector<uint32_t>& SmallPrimeTable();

/// The prime factors of n >= 2 with their multiplicities, ascending.
/// isPrime decides every cofactor; false when cancel asked to stop.
bool FactorNatural(const GNZTyp& n, const std::function<bool(const GNZTyp&)>& isPrime,
                   const std::atomic<bool>* cancel, std::vector<std::pair<GNZTyp, uint64_t>>& factors);
