#pragma once
// Shell command lines, each run with /bin/sh -c as if typed at a shell prompt (running what
// the user typed is the job here). Two ways: on the terminal the program was started on, lent
// for the purpose, or with no terminal at all and the output collected.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

// Runs the line on the program's own standard input, output and error and waits until it has
// ended. Ctrl-C and Ctrl-\ typed meanwhile reach the command and not this program; a command
// that takes the terminal for itself (an interactive shell, say) is made to give it back, and
// the terminal's modes are put back as they were before the command.
// A shell that cannot be started is reported on standard error.
void RunOnTerminal(std::string_view line);

// The most output RunCapturingOutput keeps: a command that writes more is stopped.
inline constexpr std::size_t kMaxCapturedOutput = 64u << 10;

// Runs the line with its input from /dev/null and returns its output and errors together, in
// the order written. A command that writes more than kMaxCapturedOutput is killed, with all
// it started, and what came until then is returned.
std::string RunCapturingOutput(std::string_view line);

// While the terminal is lent: the whole screen cleared, the cursor at its top left.
void ClearTerminal();
// The text written to standard output at once, whole (plain write calls only, so a signal
// handler may use it too).
void WriteToTerminal(std::string_view text);
struct TerminalLine {
  enum class Kind {
    Line,         // a line was typed: `text`, without its line end
    Interrupted,  // Ctrl-C: the terminal has thrown the line away
    End,          // end of input (Ctrl-D on an empty line), or the terminal has gone
  };
  Kind kind = Kind::End;
  std::string text;
};

// While the terminal is lent: one line typed at the terminal with its own editing and echo.
// Of a very long line only the first 4096 bytes are kept.
TerminalLine ReadTerminalLine();

}  // namespace velm
