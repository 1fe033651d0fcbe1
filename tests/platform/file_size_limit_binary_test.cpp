// The real program under a file-size limit (ulimit -f): a save that outgrows it is a failed
// save like any other, not the end of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/editor_pane.h"
#include "support/pascal_program.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

class FileSizeLimitBinary : public testing::TmuxTest {};

TEST_F(FileSizeLimitBinary, ASaveTooLargeSaysSoKeepsTheEarlierFileAndTheEditorGoesOn) {
  test::TempFolder folder("velm-size-limit");
  const fs::path earlier = fs::path(folder.path()) / "DEMO.VSD";
  std::ofstream(earlier, std::ios::binary) << "the earlier file\r\n";
  // 512-byte blocks in sh: one block, while the design file below needs several.
  const auto pane = testing::StartEditorPane(
      {"sh", "-c", "cd \"$1\" && ulimit -f 1 && \"$0\"; echo \"status $?\"; sleep 60", VELM_BINARY,
       folder.path()});
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;
  // Ctrl-L and Ctrl-R grow the used area over the whole row: 79 cells of three lines each.
  editor.SendKeys({"C-l", "C-r", "C-b"});
  ASSERT_TRUE(editor.WaitForRow(1, " 79 24")) << editor.Capture();
  editor.SendText("S");
  ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
  editor.SendText("demo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor("(P/B/D/E/I/L/M/C/A)?")) << editor.Capture();
  editor.SendText("F");
  EXPECT_TRUE(editor.WaitForRow(1, "Cannot write DEMO.VSD: File too large")) << editor.Capture();

  // The earlier file as it was, and nothing else left in the folder.
  std::ifstream in(earlier, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier file\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1);

  // The editor goes on: a key still moves the cursor, and Esc, Y ends it normally.
  ASSERT_TRUE(editor.WaitForRow(1, "")) << editor.Capture();
  editor.SendKeys({"Up"});
  EXPECT_TRUE(editor.WaitUntil([&](const std::string&) {
    return editor.StyledCellAt(79, 23).glyph == "\u2588";
  })) << editor.Capture();
  editor.SendKeys({"Escape"});
  ASSERT_TRUE(editor.WaitFor("Are you sure you want to exit?")) << editor.Capture();
  editor.SendText("y");
  EXPECT_TRUE(editor.WaitFor("status 0")) << editor.Capture();
}

}  // namespace
}  // namespace velm
