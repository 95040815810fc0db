/*
 * Supplies a monotonic millisecond clock and one process-wide Mersenne Twister. The generator uses
 * a fixed seed until RandomReseed or RandomSeed replaces it, and every seeding and draw holds the
 * same mutex.
 */
#include <chrono>
#include <mutex>
#include <random>

#include "platform/clock.h"
#include "platform/random.h"

int64_t MilliClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
std::mutex randomMutex;
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(5489u);
  return gen;
}
}  // namespace

void RandomReseed() {
  auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::lock_guard lock(randomMutex);
  Generator().seed(static_cast<uint64_t>(now));
}

void RandomSeed(uint64_t seed) {
  std::lock_guard lock(randomMutex);
  Generator().seed(seed);
}

uint32_t RandomBelow(uint32_t n) {
  // Handled before locking, because n - 1 would wrap to the largest value.
  if (n == 0) return 0;
  std::lock_guard lock(randomMutex);
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(Generator());
}
