// The real program in a terminal: velmscreen in an 80 x 25 tmux pane.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/editor_pane.h"

namespace velm {
namespace {

using testing::TmuxPane;

constexpr std::string_view kStatusKeys = velm::testing::kStatusLineKeys;
constexpr int kModeColumn = 67;
constexpr int kYellow = 11;  // PC yellow (14) as the terminal numbers it
const std::string kFullBlock = "\u2588";

// The program, with the shell reporting its exit status and terminal modes once it ends.
const std::string kReportingShell = "\"$0\"; echo \"status $?\"; stty -a; sleep 60";

std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

class TerminalBinaryTest : public testing::TmuxTest {
 protected:
  // Starts the program (through `sh -c script` with the program as $0, when a script is
  // given) and waits for the command loop: past the title screen, if there is one.
  std::unique_ptr<TmuxPane> StartEditor(const std::string& script = {}) {
    if (script.empty()) return testing::StartEditorPane();
    return testing::StartEditorPane({"sh", "-c", script, VELM_BINARY});
  }

  static std::string Mode(const TmuxPane& pane) {
    const std::string status = pane.Row(25);
    return status.size() >= kModeColumn ? status.substr(kModeColumn - 1) : std::string();
  }

  static bool WaitForMode(const TmuxPane& pane, const std::string& mode) {
    return pane.WaitUntil([&](const std::string&) { return Mode(pane) == mode; });
  }

  static testing::StyledCell Cell(const TmuxPane& pane, int col, int row) {
    return pane.StyledCellAt(col, row);
  }

  static bool IsYellowBlock(const testing::StyledCell& cell) {
    return cell.glyph == kFullBlock && cell.fore == kYellow;
  }

  // After the program has ended under kReportingShell: the shell's view of the terminal.
  static void ExpectTerminalRestored(const TmuxPane& pane) {
    ASSERT_TRUE(pane.WaitFor("werase")) << pane.Capture();  // stty has written
    const std::string screen = pane.Capture();
    EXPECT_EQ(screen.find(kStatusKeys), std::string::npos) << screen;
    const auto words = Words(screen);
    for (const char* mode : {"icanon", "isig", "ixon", "echo", "icrnl", "opost"})
      EXPECT_TRUE(words.count(mode)) << mode << " not restored\n" << screen;
    EXPECT_EQ(pane.Format("#{alternate_on},#{cursor_flag},#{keypad_cursor_flag}"), "0,1,0");
  }
};

TEST_F(TerminalBinaryTest, StartsWithStatusLineAndCursorBlock) {
  auto pane = StartEditor();
  const std::string status = pane->Row(25);
  EXPECT_EQ(status.rfind(kStatusKeys, 0), 0u) << status;
  EXPECT_EQ(Mode(*pane), "Cursor mode");
  EXPECT_TRUE(IsYellowBlock(Cell(*pane, 40, 12))) << pane->Capture();
}

struct F10Case {
  const char* what;
  std::vector<std::string> keys;
};

const std::vector<F10Case> kF10Cases = {
    {"the F10 key", {"F10"}},
    {"Esc and 0 at once", {"Escape", "0"}},
    {"Alt-0", {"M-0"}},
};

TEST_F(TerminalBinaryTest, F10SwitchesToDrawModeAndArrowsPaint) {
  for (const auto& c : kF10Cases) {
    SCOPED_TRACE(c.what);
    auto pane = StartEditor();
    pane->SendKeys(c.keys);
    ASSERT_TRUE(WaitForMode(*pane, "Draw mode")) << pane->Capture();
    pane->SendKeys({"Right"});
    EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
      return IsYellowBlock(Cell(*pane, 41, 12));
    })) << pane->Capture();
    // The cell left behind keeps its paint.
    EXPECT_TRUE(IsYellowBlock(Cell(*pane, 40, 12))) << pane->Capture();
  }
}

TEST_F(TerminalBinaryTest, ArrowInCursorModeLeavesNoPaint) {
  auto pane = StartEditor();
  pane->SendKeys({"Right"});
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
    return IsYellowBlock(Cell(*pane, 41, 12));
  })) << pane->Capture();
  EXPECT_EQ(Cell(*pane, 40, 12).glyph, " ");
}

TEST_F(TerminalBinaryTest, EscThenYesExitsAndRestoresTheTerminal) {
  auto pane = StartEditor(kReportingShell);
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit?")) << pane->Capture();
  pane->SendText("y");
  ASSERT_TRUE(pane->WaitFor("status 0\n")) << pane->Capture();
  ExpectTerminalRestored(*pane);
}

TEST_F(TerminalBinaryTest, SigtermRestoresTheTerminalAndEndsTheProgram) {
  auto pane = StartEditor(kReportingShell);
  const auto editor = testing::FindChild(pane->PanePid());
  ASSERT_TRUE(editor);
  kill(*editor, SIGTERM);
  ASSERT_TRUE(pane->WaitFor("status " + std::to_string(128 + SIGTERM) + "\n")) << pane->Capture();
  ExpectTerminalRestored(*pane);
}

TEST_F(TerminalBinaryTest, SmallTerminalShowsAMessageUntilEnlarged) {
  auto pane = StartEditor();
  pane->Resize(70, 20);
  EXPECT_TRUE(pane->WaitFor("at least 80 x 25")) << pane->Capture();
  EXPECT_EQ(pane->Capture().find(kStatusKeys), std::string::npos);
  pane->Resize(80, 25);
  EXPECT_TRUE(pane->WaitFor(kStatusKeys)) << pane->Capture();
  EXPECT_EQ(Mode(*pane), "Cursor mode");
  EXPECT_TRUE(IsYellowBlock(Cell(*pane, 40, 12))) << pane->Capture();
  EXPECT_EQ(pane->Capture().find("at least 80 x 25"), std::string::npos);
}

// The readout after Ctrl-L is what the user sees while the editor waits for the next key.
TEST_F(TerminalBinaryTest, ThePositionReadoutStaysUntilTheNextKey) {
  auto pane = StartEditor();
  pane->SendKeys({"C-l"});
  EXPECT_TRUE(pane->WaitForRow(1, "  1 12")) << pane->Capture();
  pane->SendKeys({"Right"});
  EXPECT_TRUE(pane->WaitForRow(1, "")) << pane->Capture();
  EXPECT_TRUE(IsYellowBlock(Cell(*pane, 2, 12))) << pane->Capture();
}

// A terminal may send the CSI or the SS3 form of a cursor key whatever its description says;
// tmux's own key names would send only the form it expects, so these go as raw bytes.
TEST_F(TerminalBinaryTest, CursorKeysInEveryFormMoveTheCursor) {
  auto pane = StartEditor();
  struct Step {
    std::string bytes;
    int col, row;  // where the yellow block is then
  };
  const Step steps[] = {
      {"\x1b[C", 41, 12}, {"\x1b[B", 41, 13}, {"\x1b[1;5D", 40, 13}, {"\x1bOA", 40, 12},
      {"\x1b[99~\x1b[D", 39, 12},  // an unknown sequence is dropped whole
      {"\x1b[[E\x1bOC", 40, 12},   // so is a Linux console F5
  };
  for (const Step& step : steps) {
    pane->SendBytes(step.bytes);
    EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
      return IsYellowBlock(Cell(*pane, step.col, step.row));
    })) << ::testing::PrintToString(step.bytes) << "\n" << pane->Capture();
  }
  // None of the letters reached the command loop: C would ask for a colour, D for a corner.
  EXPECT_EQ(pane->Row(1), "") << pane->Capture();
  EXPECT_EQ(Mode(*pane), "Cursor mode");
}

// Stopped from outside (kill -TSTP, as a shell's suspend does) the editor gives the shell its
// screen and modes; continued, it takes the terminal again, redraws, and keys work at once.
TEST_F(TerminalBinaryTest, StopAndContinueRedrawsAndKeysStillWork) {
  // A shell with job control, as a user has: it reports the stop, and `fg` continues the
  // editor once Enter is typed.
  auto pane = testing::StartEditorPane(
      {"bash", "-c", "set -m; \"$0\"; echo \"stopped $?\"; read line; fg; sleep 60", VELM_BINARY});
  pane->SendKeys({"F10", "Right", "F10"});
  ASSERT_TRUE(WaitForMode(*pane, "Cursor mode")) << pane->Capture();
  const auto editor = testing::FindChild(pane->PanePid());
  ASSERT_TRUE(editor);
  kill(*editor, SIGTSTP);
  ASSERT_TRUE(pane->WaitFor("stopped 148")) << pane->Capture();
  EXPECT_EQ(pane->Format("#{alternate_on},#{keypad_cursor_flag}"), "0,0");
  pane->SendKeys({"Enter"});
  EXPECT_TRUE(pane->WaitFor(kStatusKeys)) << pane->Capture();
  EXPECT_EQ(pane->Format("#{alternate_on}"), "1");
  EXPECT_TRUE(IsYellowBlock(Cell(*pane, 40, 12)));  // painted before the stop
  pane->SendKeys({"Down"});
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
    return IsYellowBlock(Cell(*pane, 41, 13));
  })) << pane->Capture();
  pane->SendBytes("\x1b[D");
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
    return IsYellowBlock(Cell(*pane, 40, 13));
  })) << pane->Capture();
  EXPECT_EQ(pane->Row(1), "") << pane->Capture();
}

// A SIGSTOP cannot be caught: the shell finds the terminal in raw mode and puts its own
// modes back, as an interactive shell does. Continued with `fg`, the editor takes raw mode
// again, so keys act at once instead of waiting for Enter and echoing.
TEST_F(TerminalBinaryTest, ContinuedAfterAStopItCannotCatchTakesItsModesBack) {
  auto pane = testing::StartEditorPane(
      {"bash", "-c", "set -m; \"$0\"; echo \"stopped $?\"; stty sane; read line; fg; sleep 60",
       VELM_BINARY});
  pane->SendKeys({"F10", "Right", "F10"});
  ASSERT_TRUE(WaitForMode(*pane, "Cursor mode")) << pane->Capture();
  const auto editor = testing::FindChild(pane->PanePid());
  ASSERT_TRUE(editor);
  kill(*editor, SIGSTOP);
  ASSERT_TRUE(pane->WaitFor("stopped 147")) << pane->Capture();
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->Capture().find("stopped 147") == std::string::npos;
  })) << pane->Capture();  // redrawn
  pane->SendKeys({"Down"});
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
    return IsYellowBlock(Cell(*pane, 41, 13));
  })) << pane->Capture();
  EXPECT_EQ(pane->Row(1), "") << pane->Capture();  // nothing echoed
}

// A terminal that cannot place the cursor is refused before anything is changed.
TEST_F(TerminalBinaryTest, RefusesATerminalWithoutCursorAddressing) {
  auto pane = std::make_unique<TmuxPane>(std::vector<std::string>{
      "sh", "-c",
      "before=$(stty -g); TERM=dumb \"$0\"; s=$?; "
      "[ \"$(stty -g)\" = \"$before\" ] && m=same || m=changed; "
      "echo \"status $s modes $m\"; sleep 60",
      VELM_BINARY});
  ASSERT_TRUE(pane->Started()) << pane->Error();
  EXPECT_TRUE(pane->WaitFor("status 1 modes same")) << pane->Capture();
  EXPECT_NE(pane->Capture().find("velmscreen: the terminal type dumb cannot position the cursor"),
            std::string::npos)
      << pane->Capture();
  EXPECT_EQ(pane->Format("#{alternate_on}"), "0");
}

// No terminal needed: standard input is /dev/null here. Only the error output is kept.
TEST(TerminalBinary, RefusesToStartWithoutATerminal) {
  const auto result = testing::RunCommand({"sh", "-c", "\"$0\" 2>&1 >/dev/null", VELM_BINARY});
  EXPECT_FALSE(result.timed_out);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("not a terminal"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace velm
