#pragma once
// Compiles a generated Pascal program with Free Pascal in Turbo Pascal mode and runs it in an
// 80 x 25 tmux pane, so a test can compare the characters and colours the program draws with
// the design it was written from.
//
// Typical use (see tests/writers/pascal_run_test.cpp):
//
//   const PascalTools tools = FindPascalTools();
//   if (!tools.available) return SkipOrFailWithout(tools.missing);  // fails under CI
//   TempFolder folder("velm-pas");
//   const CompileResult built = CompilePascalProgram(tools, folder.path(), "DEMO.PAS", bytes);
//   ASSERT_TRUE(built.ok) << built.log;
//   PascalProgramPane pane(tools);
//   ASSERT_TRUE(pane.Start(folder.path(), built.executable));
//   ExpectedScreen expected = ExpectedScreen::DrawnFrom(design);
//   PaneScreen shown;
//   ASSERT_TRUE(pane.WaitForExit(5000, &shown));   // or WaitUntil(...) and Type(...) first
//   EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
//
// Facts this relies on (Debian 12, fpc 3.2, tmux 3.3):
// - The program writes code page 437 bytes raw, so it runs under cp437run (tools/), which
//   gives it a terminal of its own and shows its bytes as the PC's glyphs.
// - The CRT unit needs a terminal: without one it drops its escape sequences.
// - `capture-pane -e` gives colour 7 on 0 as the terminal's default colours, bright colours
//   as bold plus the dim colour, and a line may continue the colours of the line before it,
//   so ParseCapturedPane carries the colour state across lines.
// - The CRT unit leaves the screen as it is when the program ends. The pane's shell sleeps
//   after the program instead of ending (a dead pane gets tmux's note on its bottom row,
//   which can scroll the screen), and touches a marker file first: that is how WaitForExit
//   knows the program has ended.
// The pane is a testing::TmuxPane (tests/support/tmux_pane.h): a private tmux server with a
// bounded wait on every call, killed when the PascalProgramPane goes.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/design.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace velm::test {

struct PascalTools {
  bool available = false;
  std::string missing;  // what is missing, for the skip or failure message
  std::string fpc = "fpc", cp437run = VELM_CP437RUN;
};

// Looks for fpc and tmux (once per test process).
const PascalTools& FindPascalTools();

struct CompileResult {
  bool ok = false;
  std::string executable;  // full path of the compiled program
  std::string log;         // what fpc said
};

// Writes `bytes` to folder/file_name and compiles it there with `fpc -Mtp` (30 s at most).
CompileResult CompilePascalProgram(const PascalTools& tools, const std::string& folder,
                                   const std::string& file_name, std::string_view bytes);

// One cell as the pane shows it: the character and the PC colours (foreground 0..15 with
// bold as the bright half, background 0..15, blink).
struct PaneCell {
  char32_t ch = U' ';
  int fore = 7;
  int back = 0;
  bool blink = false;
};

class PaneScreen {
 public:
  static constexpr int kColumns = 80, kRows = 25;
  // 1-based; off the screen reads as a blank in 7 on 0.
  PaneCell At(int col, int row) const;
  void Set(int col, int row, PaneCell cell);
  // The row's characters as UTF-8, for messages.
  std::string RowText(int row) const;

 private:
  std::array<PaneCell, kColumns * kRows> cells_{};
};

// Parses `tmux capture-pane -p -e` output: UTF-8 text with SGR sequences, the colour state
// carried from line to line. Cells past a line's end are blanks in 7 on 0.
PaneScreen ParseCapturedPane(std::string_view capture);

// A program running in its own 80 x 25 pane on a private tmux server.
class PascalProgramPane {
 public:
  explicit PascalProgramPane(const PascalTools& tools);
  ~PascalProgramPane();
  PascalProgramPane(const PascalProgramPane&) = delete;
  PascalProgramPane& operator=(const PascalProgramPane&) = delete;

  // Runs `cp437run <executable>` in `folder` in a fresh 80 x 25 pane
  // (testing::TmuxPane: a private tmux server, killed when this object goes).
  bool Start(const std::string& folder, const std::string& executable, std::string* error = nullptr);
  PaneScreen Capture();
  // Polls the pane every 50 ms until the condition holds; false after timeout_ms.
  bool WaitUntil(const std::function<bool(const PaneScreen&)>& condition, int timeout_ms);
  // Types the text as literal keys, or presses Enter.
  void Type(std::string_view text);
  void PressEnter();
  // Presses a key by its tmux name ("Up", "F1", ...).
  void PressKey(const std::string& tmux_key);
  // Waits until the program has ended and the pane has settled; its last screen goes to `last`.
  bool WaitForExit(int timeout_ms, PaneScreen* last);

 private:
  PascalTools tools_;
  std::string marker_;
  std::unique_ptr<testing::TmuxPane> pane_;
};

// What the pane should show: expected cells by position. A foreground of -1 takes any
// foreground (blank cells, and cells whose colour the program cannot reproduce).
struct ExpectedCell {
  std::uint8_t ch = 32;  // code page 437
  int fore = -1;
  int back = 0;
  bool blink = false;
};

class ExpectedScreen {
 public:
  // The cells the Pascal writer draws for the design with the colour answer Yes: every cell
  // of each written row (rows of Used that are not empty, when FirstCol < LastCol), in the
  // design's colours as a PC shows them (foreground mod 16, background mod 8, blinking for a
  // foreground from 16 up or a background from 8 up). Blanks take any foreground, since the program draws them in whatever
  // colour runs on; every other character, black text too, its own.
  static ExpectedScreen DrawnFrom(const Design& design);

  void Put(int col, int row, ExpectedCell cell) { cells_[{row, col}] = cell; }
  // The text's bytes from (col, row) rightwards.
  void PutText(int col, int row, std::string_view text, int fore, int back);

  // One line per differing cell (at most `limit`), empty when the pane matches. With
  // rest_blank, every cell not listed must be a blank.
  std::vector<std::string> Differences(const PaneScreen& shown, bool rest_blank = true,
                                       std::size_t limit = 20) const;

 private:
  std::map<std::pair<int, int>, ExpectedCell> cells_;  // by (row, col)
};

}  // namespace velm::test
