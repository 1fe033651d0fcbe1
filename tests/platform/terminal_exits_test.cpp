// Every way the real program can end gives the terminal back as the shell had it: the
// terminal modes (compared with `stty -g` from before the start), the normal screen, a
// visible cursor and no keypad mode. The editor runs in an 80 x 25 tmux pane under a shell
// that reports what it sees once the program has gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "support/editor_pane.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

using testing::TmuxPane;

// The program as $0, with the shell's modes taken before and compared after.
const std::string kComparingShell =
    "before=$(stty -g); \"$0\" \"$@\"; s=$?; "
    "if [ \"$(stty -g)\" = \"$before\" ]; then m=same; else m=changed; fi; "
    "echo \"status $s modes $m\"; sleep 60";

std::unique_ptr<TmuxPane> StartUnderShell(const std::vector<std::string>& program) {
  std::vector<std::string> argv = {"sh", "-c", kComparingShell};
  argv.insert(argv.end(), program.begin(), program.end());
  return testing::StartEditorPane(argv);
}

void ExpectRestored(const TmuxPane& pane, int status) {
  const std::string line = "status " + std::to_string(status) + " modes same";
  ASSERT_TRUE(pane.WaitFor(line)) << pane.Capture();
  EXPECT_EQ(pane.Capture().find(testing::kStatusLineKeys), std::string::npos) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on},#{cursor_flag},#{keypad_cursor_flag}"), "0,1,0");
}

class TerminalExits : public testing::TmuxTest, public ::testing::WithParamInterface<int> {};

// The signals a user or the system sends to end a program, and the ones a crash raises (the
// handler restores the terminal and lets the signal end the process as it would have).
TEST_P(TerminalExits, ASignalRestoresTheTerminalAndEndsTheProgram) {
  const int sig = GetParam();
  auto pane = StartUnderShell({VELM_BINARY});
  pane->SendKeys({"F10", "Right", "Right"});  // Draw mode, something on the screen
  ASSERT_TRUE(pane->WaitFor("Draw mode")) << pane->Capture();
  const auto editor = testing::FindChild(pane->PanePid());
  ASSERT_TRUE(editor);
  kill(*editor, sig);
  ExpectRestored(*pane, 128 + sig);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalExits,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT),
                         [](const auto& param_info) { return std::string(sigabbrev_np(param_info.param)); });

class TerminalResize : public testing::TmuxTest {};

// Smaller than 80 x 25 in both directions and back, twice: the design and the cursor return.
TEST_F(TerminalResize, BelowTheScreenSizeAndBackRecoversTheScreen) {
  auto pane = StartUnderShell({VELM_BINARY});
  pane->SendKeys({"F10", "Right", "Right", "F10"});
  ASSERT_TRUE(pane->WaitFor("Cursor mode")) << pane->Capture();
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
    pane->Resize(columns, rows);
    EXPECT_TRUE(pane->WaitFor("at least 80 x 25")) << pane->Capture();
    pane->Resize(80, 25);
    EXPECT_TRUE(pane->WaitFor(testing::kStatusLineKeys)) << pane->Capture();
    EXPECT_EQ(pane->StyledCellAt(41, 12).glyph, "\u2588") << pane->Capture();
  }
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit?")) << pane->Capture();
  pane->SendText("y");
  ExpectRestored(*pane, 0);
}


class EditorUnderValgrind : public testing::TmuxTest {};

// The real editor under valgrind's memory checker through keys, a text, two saves and a load:
// any invalid read or write, or use of an undefined value, makes valgrind end it with 99.
// A sanitizer build has its own checks and cannot run under valgrind.
TEST_F(EditorUnderValgrind, KeysSavesAndALoadRunClean) {
#ifdef VELM_SANITIZED
  GTEST_SKIP() << "sanitizer build";
#else
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    return test::SkipOrFailWithout("valgrind is missing");
  }
  const auto folder = std::filesystem::temp_directory_path() /
                      ("velm-valgrind-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto pane = StartUnderShell({"sh", "-c",
                               "cd " + testing::ShellQuote(folder.string()) +
                                   " && exec valgrind -q --error-exitcode=99 \"$0\"",
                               VELM_BINARY});
  constexpr testing::milliseconds kSlow{60000};
  auto step = [&](const std::vector<std::string>& keys, const std::string& text, const char* wait) {
    if (!keys.empty()) pane->SendKeys(keys);
    if (!text.empty()) pane->SendText(text);
    EXPECT_TRUE(pane->WaitFor(wait, kSlow)) << pane->Capture();
  };
  step({"F10", "Right", "Right", "Down", "F10"}, "", "Cursor mode");
  step({}, "t", "Key in text");
  step({}, "HELLO\r", "Cursor mode");
  step({}, "s", "Program name");
  step({}, "vg\r", "(P/B/D");
  step({}, "f", "Cursor mode");
  step({}, "s", "Program name");
  step({}, "vg\r", "(P/B/D");
  step({}, "p", "Do you want color?");
  step({}, "y", "fast screens?");
  step({}, "n", "Cursor mode");
  step({}, "l", "File Name to load");
  step({}, "vg\r", "HELLO");
  step({"Escape"}, "", "Are you sure you want to exit?");
  pane->SendText("y");
  const std::string line = "status 0 modes same";
  EXPECT_TRUE(pane->WaitFor(line, kSlow)) << pane->Capture();
  EXPECT_TRUE(std::filesystem::exists(folder / "VG.VSD"));
  EXPECT_TRUE(std::filesystem::exists(folder / "VG.PAS"));
  std::filesystem::remove_all(folder);
#endif
}

}  // namespace
}  // namespace velm
