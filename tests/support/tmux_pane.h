#pragma once
// Runs a terminal program in a tmux pane for tests: a detached session on a private server
// (its own socket, no user configuration), keys sent by name or as text, the screen read back
// as text or as styled cells, the program's exit status. The server is killed when the pane
// object goes, so nothing outlives a test. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velm::testing {

using std::chrono::milliseconds;

// Long enough for a sanitizer build on a busy machine.
inline constexpr milliseconds kPaneWait{10000};

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  bool timed_out = false;
  std::string output;  // standard output and standard error together
};

// Runs a program (no shell) with standard input from /dev/null, killing it after `limit`.
// `environment` entries (NAME=value) are added to this process's environment.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         milliseconds limit = milliseconds{10000},
                         const std::vector<std::string>& environment = {});

bool TmuxAvailable();

// Quotes a word for /bin/sh.
std::string ShellQuote(std::string_view word);

// The pid of a child of `parent`, waiting up to `limit` for one to appear.
std::optional<int> FindChild(int parent, milliseconds limit = kPaneWait);

// CPU time (user + system) a process has used, in seconds; nothing if it is gone.
std::optional<double> CpuSeconds(int pid);

// One screen cell as tmux shows it. Colours are terminal colour numbers, -1 for the
// terminal's default.
struct StyledCell {
  std::string glyph;  // UTF-8
  int fore = -1;
  int back = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Splits `capture-pane -e` output into rows of cells. tmux gives each change of style once,
// so a row's style can depend on the rows before it.
std::vector<std::vector<StyledCell>> ParseStyledScreen(std::string_view capture);

struct PaneOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> environment;  // NAME=value for the program
};

class TmuxPane {
 public:
  // Starts `argv` directly (no shell) in a new detached session with TERM=tmux-256color and a
  // UTF-8 locale. The pane stays readable after the program ends. See Started().
  explicit TmuxPane(const std::vector<std::string>& argv, const PaneOptions& options = {});
  ~TmuxPane();

  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

  // tmux key names ("F10", "Escape", "C-c", "Up", "M-1"), sent in one burst.
  void SendKeys(const std::vector<std::string>& keys) const;
  // Text typed as it stands.
  void SendText(std::string_view text) const;
  // Raw bytes, as a terminal would send them (send-keys -H), whatever tmux's own key forms.
  void SendBytes(std::string_view bytes) const;
  // Pastes `text` as tmux's paste does, inside the bracketed-paste markers when the program
  // asked for them (line feeds become carriage returns, as a terminal sends them).
  void Paste(std::string_view text) const;

  // The visible screen, one line per row, trailing blanks removed. When the program ends,
  // tmux notes it on the bottom row, which can scroll the screen up by one row.
  std::string Capture() const;
  // The visible screen after the lines scrolled off it.
  std::string CaptureWithHistory() const;
  // The same with colour escapes, as `capture-pane -e -N` gives it: trailing blanks kept, so
  // a bar of blanks on a colour shows to its end.
  std::string CaptureWithColours() const;
  // Row `row` (1-based) of the plain capture; empty past the end.
  std::string Row(int row) const;
  // Row `row` (1-based) as styled cells.
  std::vector<StyledCell> StyledRow(int row) const;
  // The cell at (col, row), 1-based; a blank default cell off the screen.
  StyledCell StyledCellAt(int col, int row) const;

  // Waits until the screen contains `text`, or `ready` holds for the plain capture.
  bool WaitFor(std::string_view text, milliseconds limit = kPaneWait) const;
  bool WaitUntil(const std::function<bool(const std::string& screen)>& ready,
                 milliseconds limit = kPaneWait) const;
  // Waits until row `row` (1-based, trailing blanks removed) reads exactly `text`.
  bool WaitForRow(int row, std::string_view text, milliseconds limit = kPaneWait) const;

  // A tmux format for the pane, e.g. "#{cursor_x}" or "#{alternate_on}".
  std::string Format(std::string_view format) const;
  int PanePid() const;
  // The program's exit status (128 + signal when a signal ended it), once it has ended.
  std::optional<int> WaitForExit(milliseconds limit = kPaneWait) const;

  void Resize(int columns, int rows) const;

 private:
  CommandResult Tmux(std::vector<std::string> args) const;

  std::string socket_;       // the server's name (tmux -L)
  std::string socket_path_;  // and where its socket lives
  bool started_ = false;
  std::string error_;
};

// Base for tests that need tmux: skips them where it is missing, fails them under CI.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace velm::testing
