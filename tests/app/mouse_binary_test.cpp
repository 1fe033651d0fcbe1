// The real program and the mouse, in a tmux pane: the reports go in as the raw SGR bytes a
// terminal sends.
#include <gtest/gtest.h>

#include "support/editor_pane.h"

namespace velm {
namespace {

using testing::TmuxPane;

const std::string kFullBlock = "\u2588";

std::string Report(int button, int col, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" +
         std::to_string(row) + final;
}

class MouseBinaryTest : public testing::TmuxTest {};

TEST_F(MouseBinaryTest, AClickMovesTheCursorAndADragInDrawModePaints) {
  auto pane = testing::StartEditorPane();
  // The editor asks for button-event tracking in the SGR form.
  EXPECT_EQ(pane->Format("#{mouse_button_flag} #{mouse_sgr_flag}"), "1 1");
  pane->SendText(Report(0, 10, 5) + Report(0, 10, 5, 'm'));
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->StyledCellAt(10, 5).glyph == kFullBlock;
  })) << pane->Capture();
  EXPECT_EQ(pane->StyledCellAt(40, 12).glyph, " ");  // the cursor block has left the middle

  // Draw mode, then a drag of 20 columns in one report: every cell on the way is painted.
  pane->SendKeys({"F10"});
  ASSERT_TRUE(pane->WaitFor("Draw mode"));
  pane->SendText(Report(0, 10, 7) + Report(32, 30, 7) + Report(0, 30, 7, 'm'));
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->StyledCellAt(30, 7).glyph == kFullBlock;
  })) << pane->Capture();
  for (int col = 10; col <= 30; ++col) EXPECT_EQ(pane->StyledCellAt(col, 7).glyph, kFullBlock) << col;
  // Nothing of the reports became keys: no command ran, no text was typed.
  EXPECT_EQ(pane->Row(1), "");
  EXPECT_NE(pane->Row(25).find("Draw mode"), std::string::npos);

  // The wheel, the right button and a click on the StatusLine do nothing.
  pane->SendText(Report(64, 50, 20) + Report(2, 50, 20) + Report(2, 50, 20, 'm') + Report(0, 50, 25));
  pane->SendKeys({"F10"});
  ASSERT_TRUE(pane->WaitFor("Cursor mode"));
  EXPECT_EQ(pane->StyledCellAt(50, 20).glyph, " ");
  EXPECT_EQ(pane->StyledCellAt(30, 7).glyph, kFullBlock);

  // While shell commands have the terminal, the mouse is theirs; back in the editor, ours.
  pane->SendText(">");
  ASSERT_TRUE(pane->WaitFor("Enter DOS command -->")) << pane->Capture();
  EXPECT_EQ(pane->Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0");
  pane->SendText("EXIT");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor(testing::kStatusLineKeys)) << pane->Capture();
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->Format("#{mouse_button_flag} #{mouse_sgr_flag}") == "1 1";
  }));

  // The mouse goes back to the terminal when the editor ends.
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit?"));
  pane->SendText("y");
  ASSERT_EQ(pane->WaitForExit(), 0);
  EXPECT_EQ(pane->Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0");
}

TEST_F(MouseBinaryTest, NoMouseLeavesTheMouseToTheTerminal) {
  auto pane = testing::StartEditorPane({VELM_BINARY, "--no-mouse"});
  EXPECT_EQ(pane->Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0");
  // Should a report arrive all the same, it is dropped whole, never read as keys.
  pane->SendText(Report(0, 10, 5) + "T");
  ASSERT_TRUE(pane->WaitFor("Key in text at current cursor position")) << pane->Capture();
  EXPECT_EQ(pane->StyledCellAt(10, 5).glyph, " ");
}

}  // namespace
}  // namespace velm
