// The real program in a tmux pane: a double box and a colour change as the terminal shows them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/editor_pane.h"

namespace velm {
namespace {

using testing::StyledCell;
using testing::TmuxPane;

constexpr int kTerminalRed = 1;   // PC colour 4; the terminal numbers red and blue the other way
constexpr int kTerminalBlue = 4;
constexpr int kTerminalYellow = 11;  // PC colour 14
const std::string kFullBlock = "\u2588";

class BoxesBinaryTest : public testing::TmuxTest {
 protected:
  // Starts the program and waits for the command loop, past the title screen if there is one.
  static std::unique_ptr<TmuxPane> StartEditor() {
    return testing::StartEditorPane();
  }

  static StyledCell Cell(const TmuxPane& pane, int col, int row) {
    return pane.StyledCellAt(col, row);
  }

  static bool WaitForGlyph(const TmuxPane& pane, int col, int row, const std::string& glyph) {
    return pane.WaitUntil([&](const std::string&) { return Cell(pane, col, row).glyph == glyph; });
  }
};

TEST_F(BoxesBinaryTest, DoubleBoxShowsItsBoxDrawingGlyphs) {
  auto pane = StartEditor();
  pane->SendText("b");
  ASSERT_TRUE(pane->WaitFor("Current draw char  Double line  Single line  (C/D/S)?"))
      << pane->Capture();
  pane->SendText("d");
  // The corner prompt ends with the Enter symbol, characters 17, 196, 217.
  ASSERT_TRUE(pane->WaitFor("Move cursor to opposite diagonal corner of box and press \u25C4\u2500\u2518"))
      << pane->Capture();
  // From 40,12 to 44,14; then Ctrl-L takes the cursor block off the last corner.
  pane->SendKeys({"Right", "Right", "Right", "Right", "Down", "Down", "Enter", "C-l"});
  ASSERT_TRUE(WaitForGlyph(*pane, 44, 14, "\u255D")) << pane->Capture();
  struct Expected {
    int col, row;
    const char* glyph;
  };
  const Expected cells[] = {
      {40, 12, "\u2554"}, {41, 12, "\u2550"}, {43, 12, "\u2550"}, {44, 12, "\u2557"},
      {40, 13, "\u2551"}, {42, 13, " "},      {44, 13, "\u2551"},
      {40, 14, "\u255A"}, {42, 14, "\u2550"}, {44, 14, "\u255D"},
  };
  for (const Expected& e : cells) {
    const StyledCell cell = Cell(*pane, e.col, e.row);
    EXPECT_EQ(cell.glyph, e.glyph) << e.col << "," << e.row << "\n" << pane->Capture();
    if (std::string(e.glyph) != " ") {
      EXPECT_EQ(cell.fore, kTerminalYellow) << e.col << "," << e.row;
    }
  }
  EXPECT_EQ(Cell(*pane, 1, 14).glyph, kFullBlock);  // the cursor, moved by Ctrl-L
}

TEST_F(BoxesBinaryTest, TextColourFourShowsRed) {
  auto pane = StartEditor();
  pane->SendText("c");
  ASSERT_TRUE(pane->WaitFor("<T> Text color     <B> Background color -->")) << pane->Capture();
  pane->SendText("t");
  ASSERT_TRUE(pane->WaitFor(" Color -->")) << pane->Capture();
  // The choice 4 is listed in colour 4 (columns 10..12 hold "  4").
  EXPECT_EQ(Cell(*pane, 12, 1).fore, kTerminalRed) << pane->CaptureWithColours();
  pane->SendText("4");
  pane->SendKeys({"Enter", "F10"});  // Draw mode paints the cursor cell in the new colour
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return Cell(*pane, 40, 12).glyph == kFullBlock && Cell(*pane, 40, 12).fore == kTerminalRed;
  })) << pane->CaptureWithColours();
  EXPECT_NE(Cell(*pane, 40, 12).fore, kTerminalBlue);
}

}  // namespace
}  // namespace velm
