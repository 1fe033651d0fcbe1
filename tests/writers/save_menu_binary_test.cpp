// The real program in a tmux pane: draw, save with S and P, then compile the program it wrote
// and run it in a second pane. Both panes must show the same cells.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/dos_files.h"
#include "support/pascal_program.h"
#include "support/editor_pane.h"
#include "support/temp_folder.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::string_view kMenuLine =
    "Pascal Basic File EANSI DdB LProlog Masm CLanguage Ascii (P/B/D/E/I/L/M/C/A)?";

class SaveMenuBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::PascalTools& tools = test::FindPascalTools();
    if (!tools.available) {
      return test::SkipOrFailWithout(tools.missing);
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  test::TempFolder folder_{"velm-save-binary"};
};

TEST_F(SaveMenuBinary, TheSavedProgramShowsWhatTheEditorShows) {
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder_.path()));
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;

  // Draw mode: five blocks on row 12 and on row 13 in yellow, then light red on blue (which
  // also repaints the cell under the cursor) and five more on row 14.
  editor.SendKeys({"F10"});
  ASSERT_TRUE(editor.WaitFor("Draw mode")) << editor.Capture();
  editor.SendKeys({"Right", "Right", "Right", "Right", "Down", "Left", "Left", "Left", "Left"});
  editor.SendText("CT12");
  editor.SendKeys({"Enter"});
  editor.SendText("CB1");
  editor.SendKeys({"Enter", "Down", "Right", "Right", "Right", "Right"});
  editor.SendText("S");
  ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
  editor.SendText("demo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(1, kMenuLine)) << editor.Capture();
  editor.SendText("P");
  ASSERT_TRUE(editor.WaitForRow(1, "Do you want color? (Y/N)")) << editor.Capture();
  editor.SendText("y");
  ASSERT_TRUE(editor.WaitForRow(1, "Do you want fast screens? (Y/N):")) << editor.Capture();
  editor.SendText("n");
  ASSERT_TRUE(test::WaitForFile(fs::path(folder_.path()) / "DEMO.PAS")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(1, "Saved DEMO.PAS")) << editor.Capture();
  const test::PaneScreen editor_screen = test::ParseCapturedPane(editor.CaptureWithColours());

  FileError error;
  const std::string bytes =
      ReadWholeFile((fs::path(folder_.path()) / "DEMO.PAS").string(), &error).value_or("");
  const test::CompileResult built =
      test::CompilePascalProgram(test::FindPascalTools(), folder_.path(), "DEMO.PAS", bytes);
  ASSERT_TRUE(built.ok) << built.log;
  test::PascalProgramPane program(test::FindPascalTools());
  std::string start_error;
  ASSERT_TRUE(program.Start(folder_.path(), built.executable, &start_error)) << start_error;
  test::PaneScreen shown;
  ASSERT_TRUE(program.WaitForExit(10000, &shown));

  // The design rows (2..24; row 1 is the MessageLine, row 25 the StatusLine) cell by cell.
  int blocks = 0;
  std::vector<std::string> differences;
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const test::PaneCell want = editor_screen.At(col, row);
      const test::PaneCell got = shown.At(col, row);
      if (want.ch == U'\u2588') ++blocks;
      const bool same = got.ch == want.ch && got.back == want.back &&
                        (want.ch == U' ' || got.fore == want.fore);
      if (!same && differences.size() < 10)
        differences.push_back(std::to_string(col) + "," + std::to_string(row) + ": program shows " +
                              shown.RowText(row) + "\n  editor shows " + editor_screen.RowText(row));
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(blocks, 15);
}

}  // namespace
}  // namespace velm
