// The process-wide pseudo-random generator. Thread-safe.
#pragma once

#include <cstdint>

/// Reseeds the generator from the clock.
void RandomReseed();
/// Seeds the generator with a fixed value (tests).
void RandomSeed(uint64_t seed);
/// Uniform integer in [0, n); 0 when n is 0.
uint32_t RandomBelow(uint32_t n);
