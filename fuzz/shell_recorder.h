#pragma once
// The fuzzers' stand-in for the shell runner (src/platform/shell.h): the fuzz build links this
// in its place, so no key a fuzzer types can start a command, however it reaches the > prompt.
// Each line that would have run is recorded instead.
#include <string>
#include <vector>

namespace velm::fuzz {

// Every line handed to the shell runner since the program started, in order.
const std::vector<std::string>& RecordedShellCommands();

}  // namespace velm::fuzz
