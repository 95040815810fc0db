// The kernel object itself: what making one changes outside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"
#include "platform/random.h"

namespace {

std::vector<std::string> Draws(tAnalyse& k) {
  std::vector<std::string> r;
  for (int i = 0; i < 20; ++i) r.push_back(k.RandomCommand("1000000000000"));
  return r;
}

// A test seeds the shared generator and then makes its objects; making a
// kernel (also the console's and the numerics') must not reseed it.
TEST(KernelObject, MakingOneLeavesTheRandomGeneratorAlone) {
  RandomSeed(42);
  tAnalyse first;
  const std::vector<std::string> expected = Draws(first);
  RandomSeed(42);
  tAnalyse second;
  tAnalyse third;
  EXPECT_EQ(Draws(second), expected);
  RandomSeed(42);
  tAnalyse fourth;
  EXPECT_EQ(Draws(fourth), expected);
}

}  // namespace
