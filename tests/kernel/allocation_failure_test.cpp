// Running out of memory on the plot path: the computation threads call
// PrepareTerm and EvaluateAt directly, so an allocation failure must end as
// code 12 with the previous tree kept, never as an exception.
//
// This binary's operator new can be told to fail after a number of
// allocations on the calling thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "kernel/u_vtr_kernel.h"

namespace {
// Allocations left before operator new throws; negative: never.
thread_local long AllocationsLeft = -1;

void* Allocate(std::size_t n) {
  if (AllocationsLeft == 0) throw std::bad_alloc();
  if (AllocationsLeft > 0) --AllocationsLeft;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

// Fails the allocations from the n-th on, while it lives.
struct tFailingAllocations {
  explicit tFailingAllocations(long n) { AllocationsLeft = n; }
  ~tFailingAllocations() { AllocationsLeft = -1; }
};
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const NewTerm = "sin(x)+x^3+ln(x+5)*x+x+x+x+x+x";
double NewValue(double x) { return std::sin(x) + x * x * x + std::log(x + 5) * x + 5 * x; }

// Every allocation of PrepareTerm fails once in turn: each time the answer
// is code 12 with the old term still evaluated, until the new one succeeds.
TEST(AllocationFailure, PrepareTermKeepsThePreviousTreeAndSetsCode12) {
  int failures = 0;
  for (long n = 0;; ++n) {
    tAnalyse k;
    k.PrepareTerm("x^2");
    ASSERT_EQ(k.GetError(), 0);
    std::string term = NewTerm;  // the argument's copy is the caller's allocation
    {
      tFailingAllocations failing(n);
      k.PrepareTerm(std::move(term));
    }
    if (k.GetError() == 0) {
      EXPECT_DOUBLE_EQ(k.EvaluateAt(2), NewValue(2)) << n;
      break;
    }
    ASSERT_EQ(k.GetError(), ecNumberRange) << n;
    EXPECT_EQ(k.EvaluateAt(3), 9.0) << "after failing allocation " << n;
    ++failures;
    ASSERT_LT(n, 100000);
  }
  EXPECT_GT(failures, 10);
}

TEST(AllocationFailure, EvaluationThatMustCompileSetsCode12) {
  int failures = 0;
  for (long n = 0;; ++n) {
    tAnalyse k;
    k.PrepareTerm(NewTerm);
    ASSERT_EQ(k.GetError(), 0);
    const PTermTyp tree = k.PlotTerm;
    {
      tFailingAllocations failing(n);
      k.SetPlotTerm(tree);  // compiles again
    }
    const bool compiled = k.GetError() == 0;
    if (!compiled) {
      ASSERT_EQ(k.GetError(), ecNumberRange) << n;
    }
    double x[3] = {1, 2, 3}, y[3] = {0, 0, 0};
    int32_t codes[3] = {0, 0, 0};
    double v = 0;
    {
      tFailingAllocations failing(n);
      v = k.EvaluateAt(2);
    }
    if (k.GetError() == 0) {
      EXPECT_DOUBLE_EQ(v, NewValue(2)) << n;
    } else {
      ASSERT_EQ(k.GetError(), ecNumberRange) << n;
      EXPECT_EQ(v, 0.0);
    }
    {
      tFailingAllocations failing(n);
      k.EvaluateBlock(x, y, 3, codes);
    }
    if (k.GetError() == 0) {
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(y[i], NewValue(x[i])) << n;
    } else {
      ASSERT_EQ(k.GetError(), ecNumberRange) << n;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(codes[i], ecNumberRange) << n;
    }
    if (compiled) break;
    ++failures;
    ASSERT_LT(n, 100000);
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
