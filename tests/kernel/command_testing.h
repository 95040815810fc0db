// Table-driven checks of the console commands as kernel methods.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"

using CommandArgs = std::vector<std::string>;

inline std::string ShowCommand(const std::string& name, const CommandArgs& a) {
  std::string s = name + "(";
  for (size_t i = 0; i < a.size(); ++i) s += (i ? ";" : "") + a[i];
  return s + ")";
}

struct CommandCase {
  const char* name;
  CommandArgs args;
  const char* answer;  // expected when code is 0
  int32_t code;
};

// Runs each case on a fresh kernel through `run(kernel, name, args)`; an
// error must leave the answer empty (except "loese(", which answers "L={}").
template <class Runner>
void RunCommandTable(const std::vector<CommandCase>& cases, Runner run) {
  for (const CommandCase& c : cases) {
    tAnalyse k;
    std::string got = run(k, c.name, c.args);
    EXPECT_EQ(k.GetError(), c.code) << ShowCommand(c.name, c.args) << " answered " << got;
    if (c.code == 0) {
      EXPECT_EQ(got, c.answer) << ShowCommand(c.name, c.args);
    } else if (std::string(c.name) != "loese") {
      EXPECT_EQ(got, "") << ShowCommand(c.name, c.args) << ": an error leaves the answer empty";
    }
  }
}
