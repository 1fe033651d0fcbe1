#pragma once
// Tests that need a tool (tmux, a compiler, an emulator) skip without it, except under CI (the
// variable CI set), where a missing tool is a failure: a green CI run must have run them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velm::test {

// Fails or skips the current test, saying what is missing. A test calls it and returns:
//   if (!found) return test::SkipOrFailWithout("gcc is missing");
inline void SkipOrFailWithout(const std::string& missing) {
  if (std::getenv("CI") != nullptr) GTEST_FAIL() << missing;
  GTEST_SKIP() << missing;
}

}  // namespace velm::test
