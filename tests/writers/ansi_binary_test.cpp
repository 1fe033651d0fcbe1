// The real program in a tmux pane: draw in several colours (blinking among them), save with
// S and E, then show the ANSI file in a second pane with cat, as a user would view it. Both
// panes must show the same cells.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/editor_pane.h"
#include "support/pascal_program.h"
#include "support/temp_folder.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::string_view kMenuLine =
    "Pascal Basic File EANSI DdB LProlog Masm CLanguage Ascii (P/B/D/E/I/L/M/C/A)?";

TEST(AnsiBinary, TheSavedFileShowsWhatTheEditorShows) {
  if (!testing::TmuxAvailable()) {
    return test::SkipOrFailWithout("tmux is missing");
  }
  test::TempFolder folder("velm-ansi-binary");
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder.path()));
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;

  // Draw mode: four blocks in yellow on black, then blinking red on cyan, light blue on
  // background 8, black on light grey, each run one row lower.
  editor.SendKeys({"F10"});
  ASSERT_TRUE(editor.WaitFor("Draw mode")) << editor.Capture();
  editor.SendKeys({"Right", "Right", "Right", "Right"});
  const char* const runs[][3] = {{"20", "3", "Left"}, {"9", "8", "Right"}, {"0", "7", "Left"}};
  for (const auto& [fore, back, way] : runs) {
    editor.SendText(std::string("CT") + fore);
    editor.SendKeys({"Enter"});
    editor.SendText(std::string("CB") + back);
    editor.SendKeys({"Enter", "Down", way, way, way, way});
  }
  editor.SendText("S");
  ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
  editor.SendText("demo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(1, kMenuLine)) << editor.Capture();
  editor.SendText("E");
  ASSERT_TRUE(editor.WaitForRow(1, "Do you want a Clear Screen at the beginning? (Y/N)"))
      << editor.Capture();
  editor.SendText("y");
  const fs::path file = fs::path(folder.path()) / "DEMO.ANS";
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(10000);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(20));
  ASSERT_TRUE(fs::exists(file)) << editor.Capture();
  // The save says so on the MessageLine until the next key.
  ASSERT_TRUE(editor.WaitForRow(1, "Saved DEMO.ANS")) << editor.Capture();
  const test::PaneScreen editor_screen = test::ParseCapturedPane(editor.CaptureWithColours());

  const fs::path show = fs::path(folder.path()) / "show";
  std::ofstream(show) << "#!/bin/sh\nexec cat DEMO.ANS\n";
  fs::permissions(show, fs::perms::owner_all);
  test::PascalTools tools;
  tools.available = true;
  test::PascalProgramPane viewer(tools);
  std::string start_error;
  ASSERT_TRUE(viewer.Start(folder.path(), show.string(), &start_error)) << start_error;
  test::PaneScreen shown;
  ASSERT_TRUE(viewer.WaitForExit(10000, &shown));

  // The design rows (row 1 is the MessageLine, row 25 the StatusLine) cell by cell; a blank
  // shows no text colour.
  int blocks = 0, blinking = 0;
  std::vector<std::string> differences;
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const test::PaneCell want = editor_screen.At(col, row);
      const test::PaneCell got = shown.At(col, row);
      if (want.ch == U'\u2588') ++blocks;
      if (want.blink) ++blinking;
      const bool same = got.ch == want.ch && got.back == want.back && got.blink == want.blink &&
                        (want.ch == U' ' || got.fore == want.fore);
      if (!same && differences.size() < 10)
        differences.push_back(std::to_string(col) + "," + std::to_string(row) + ": file shows " +
                              shown.RowText(row) + "\n  editor shows " + editor_screen.RowText(row));
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(blocks, 20);
  EXPECT_GE(blinking, 4);
}

}  // namespace
}  // namespace velm
