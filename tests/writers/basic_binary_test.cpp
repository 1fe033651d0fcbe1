// The real program in a tmux pane: draw, save with S and B, then run the BASIC program it
// wrote in PC-BASIC. The program's screen, read from video memory, must show the cells the
// editor shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/basic_program.h"
#include "support/editor_pane.h"
#include "support/pascal_program.h"
#include "support/temp_folder.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class BasicBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = test::PcBasicMissing();
    if (!testing::TmuxAvailable()) missing += " tmux";
    if (!missing.empty()) {
      return test::SkipOrFailWithout(missing);
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  test::TempFolder folder_{"velm-bas-binary"};
};

TEST_F(BasicBinary, TheSavedProgramShowsWhatTheEditorShows) {
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder_.path()));
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;

  // Draw mode: yellow blocks on rows 12 and 13, light red on blue on row 14, then black on
  // grey on row 15 (black text on a grey bar).
  editor.SendKeys({"F10"});
  ASSERT_TRUE(editor.WaitFor("Draw mode")) << editor.Capture();
  editor.SendKeys({"Right", "Right", "Right", "Right", "Down", "Left", "Left", "Left", "Left"});
  editor.SendText("CT12");
  editor.SendKeys({"Enter"});
  editor.SendText("CB1");
  editor.SendKeys({"Enter", "Down", "Right", "Right", "Right", "Right"});
  editor.SendText("CT0");
  editor.SendKeys({"Enter"});
  editor.SendText("CB7");
  editor.SendKeys({"Enter", "Down", "Left", "Left", "Left", "Left"});
  editor.SendText("S");
  ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
  editor.SendText("demo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor("(P/B/D/E/I/L/M/C/A)?")) << editor.Capture();
  editor.SendText("B");
  ASSERT_TRUE(test::WaitForFile(fs::path(folder_.path()) / "DEMO.BAS")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(1, "Saved DEMO.BAS")) << editor.Capture();
  const test::PaneScreen shown = test::ParseCapturedPane(editor.CaptureWithColours());

  FileError error;
  const std::string bytes =
      ReadWholeFile((fs::path(folder_.path()) / "DEMO.BAS").string(), &error).value_or("");
  const test::BasicRun run = test::RunBasicProgram(folder_.path(), "DEMO.BAS", bytes, "");
  ASSERT_TRUE(run.ran) << run.log;
  EXPECT_TRUE(run.error == 0 && run.error_line == 0) << run.error << " in " << run.error_line;

  // The design rows (2..24; row 1 is the MessageLine) cell by cell.
  int blocks = 0;
  std::vector<std::string> differences;
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const test::PaneCell want = shown.At(col, row);
      const char32_t got = Cp437ToUnicode(run.Char(col, row));
      const int attr = run.Attr(col, row);
      if (want.ch == U'\u2588') ++blocks;
      const bool same = got == want.ch && ((attr >> 4) & 7) == want.back &&
                        (want.ch == U' ' || (attr & 15) == want.fore);
      if (!same && differences.size() < 10)
        differences.push_back(std::to_string(col) + "," + std::to_string(row) + ": editor shows " +
                              shown.RowText(row));
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(blocks, 20);
}

}  // namespace
}  // namespace velm
