// A console line can be abandoned from another thread through the cancel flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/UKonsole.h"

namespace {

// A product of two 30-digit primes: far beyond what a test may wait for.
const char* const HardLine = "primfaktorzerlegung(85397342226735670654635508790584112503020721253533098926191)";

TEST(KonsoleCancel, SetFlagAbandonsAFactorisation) {
  tKonsole konsole;
  std::atomic<bool> stop{true};
  konsole.SetCancelFlag(&stop);
  EXPECT_EQ(konsole.Execute(HardLine), "ERROR: 12 " + tKonsole::ErrorText(12));
  EXPECT_EQ(konsole.GetError(), 12);
}

TEST(KonsoleCancel, FlagSetDuringTheLineStopsIt) {
  tKonsole konsole;
  std::atomic<bool> stop{false};
  konsole.SetCancelFlag(&stop);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const std::string answer = konsole.Execute(HardLine);
  stopper.join();
  EXPECT_EQ(answer, "ERROR: 12 " + tKonsole::ErrorText(12));
  // Cleared again, the next line runs normally.
  stop = false;
  EXPECT_EQ(konsole.Execute("primfaktorzerlegung(360)"), "2^3*3^2*5");
  konsole.SetCancelFlag(nullptr);
  EXPECT_EQ(konsole.Execute("fakultaet(5)"), "120");
}

}  // namespace
