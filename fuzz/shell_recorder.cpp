#include "fuzz/shell_recorder.h"

#include "platform/shell.h"

namespace velm {

namespace {

std::vector<std::string>& Recorded() {
  static std::vector<std::string> lines;
  return lines;
}

// Enough to show the stub is what ran, without letting random input grow it for ever.
constexpr std::size_t kMaxRecorded = 64;

void Record(std::string_view line) {
  if (Recorded().size() < kMaxRecorded) Recorded().emplace_back(line);
}

}  // namespace

void RunOnTerminal(std::string_view line) { Record(line); }

std::string RunCapturingOutput(std::string_view line) {
  Record(line);
  return {};
}

void ClearTerminal() {}

void WriteToTerminal(std::string_view) {}

// No terminal is ever lent in a fuzz run; were one, its prompt would end at once.
TerminalLine ReadTerminalLine() { return {TerminalLine::Kind::End, {}}; }

const std::vector<std::string>& fuzz::RecordedShellCommands() { return Recorded(); }

}  // namespace velm
