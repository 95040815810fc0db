// Large exact numbers on the console: powers up to the kernel's result bound,
// and lines abandoned from another thread through the cancel flag.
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

// Exact powers share the bound of all exact results (2^32 bits).
TEST(KonsolePowers, LargePowersUpToTheResultBound) {
  tKonsole konsole;
  const std::string p = konsole.Execute("2^262144");
  EXPECT_EQ(p.size(), 78914u);
  EXPECT_EQ(p.substr(0, 6), "161132");
  EXPECT_EQ(p.substr(p.size() - 4), "0416");
  const std::string t = konsole.Execute("10^(10^5)");
  EXPECT_EQ(t, "1" + std::string(100000, '0'));
  EXPECT_EQ(konsole.Execute("2^(2^33)"), "ERROR: 12 " + tKonsole::ErrorText(12));
  konsole.Kernel.MaxResultBits = 2000;  // the check counts 2 bits per factor 2
  EXPECT_EQ(konsole.Execute("2^1001"), "ERROR: 12 " + tKonsole::ErrorText(12));
  EXPECT_EQ(konsole.Execute("2^999").size(), 301u);
}

}  // namespace
