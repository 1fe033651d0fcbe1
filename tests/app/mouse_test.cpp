/*
 * Feeds scripted keys and mouse events to an in-process editor session and checks what they leave
 * in the cursor position, the design's cells and the screen. A script such as {Press 10 5} gives
 * column before row. Sessions start in Cursor mode at 40, 12, so tests that draw send F10 first,
 * and its place in the script decides which cell is painted first.
 */
#include "app/mouse.h"

#include <gtest/gtest.h>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;

// Counts character 219 in the design, not on the screen: the cursor block is also 219 but is drawn
// only on the monitor, so it adds nothing here.
int PaintedCells(const Design& d) {
  int count = 0;
  for (int col = 1; col <= kGridColumns; ++col)
    for (int row = 1; row <= kGridRows; ++row) count += d.CharGrid.Get(col, row) == 219;
  return count;
}

TEST(Mouse, APressMovesTheCursorAsACursorMoveDoes) {
  struct Case {
    const char* what;
    std::string keys;
    int col, row;
  };
  // An expected 40, 12 means the cursor never left its starting place.
  const Case cases[] = {
      {"a design cell", "{Press 10 5}{Release 10 5}", 10, 5},
      {"column 80 is clamped to 79", "{Press 80 3}", 79, 3},
      {"row 25, the StatusLine: nothing", "{Press 10 25}", 40, 12},
      {"beyond the 80 x 25 screen: nothing", "{Press 81 5}{Press 10 26}{Press 0 0}", 40, 12},
      {"a drag without a press: nothing", "{Drag 10 5}", 40, 12},
      {"a drag after the release: nothing", "{Press 10 5}{Release 10 5}{Drag 20 5}", 10, 5},
      {"a drag that started on row 25: nothing", "{Press 10 25}{Drag 10 20}", 40, 12},
      {"a drag past the edge stops at 79 x 24", "{Press 70 20}{Drag 80 25}", 79, 24},
      {"a drag off the screen: nothing", "{Press 70 20}{Drag 90 30}", 70, 20},
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Run(c.keys);
    EXPECT_EQ(s.ed.state.CursorCol, c.col) << c.what;
    EXPECT_EQ(s.ed.state.CursorRow, c.row) << c.what;
    EXPECT_EQ(PaintedCells(s.ed.design), 0) << c.what;  // Cursor mode paints nothing
  }
  HeadlessSession s;
  s.Run("{Press 10 5}");
  // The order is first and last column, then first and last row. The move alone sets the area,
  // though no cell is painted.
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 10, 5, 5}));
  EXPECT_EQ(s.Cell(10, 5), (ScreenCell{219, 0x0E}));  // the cursor block
  EXPECT_EQ(s.Cell(40, 12).ch, 32);
}

TEST(Mouse, ADragInDrawModePaintsEveryCellOnTheWay) {
  HeadlessSession s;
  s.Run("{F10}{Press 10 5}{Drag 30 5}");  // 20 columns in one report
  for (int col = 10; col <= 30; ++col) EXPECT_EQ(s.ed.design.CharGrid.Get(col, 5), 219) << col;
  EXPECT_EQ(s.ed.state.CursorCol, 30);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 40, 5, 12}));
  EXPECT_EQ(PaintedCells(s.ed.design), 1 + 21);  // and the cell F10 painted at 40, 12

  // A slanted drag goes cell by cell as the arrow keys would: one cell a step, no holes.
  HeadlessSession t;
  // F10 comes after the press here, so painting starts at 10, 5 and 40, 12 stays blank: the start,
  // 6 steps right and 3 down make 10 cells.
  t.Run("{Press 10 5}{F10}{Drag 16 8}");
  EXPECT_EQ(PaintedCells(t.ed.design), 1 + 6 + 3);
  for (int col = 10, row = 5; col != 16 || row != 8;) {
    const bool right = t.ed.design.CharGrid.Get(col + 1, row) == 219;
    const bool down = t.ed.design.CharGrid.Get(col, row + 1) == 219;
    // A diagonal jump or a hole makes both false, a doubled corner makes both true; either fails.
    ASSERT_TRUE(right != down) << "one way on from " << col << "," << row;
    (right ? col : row) += 1;
  }
}

TEST(Mouse, AClickGivesAPendingBoxItsOppositeCorner) {
  HeadlessSession s;
  s.Run("bd{Press 50 20}{Release 50 20}{Enter}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 201);  // double-line corners
  EXPECT_EQ(s.ed.design.CharGrid.Get(50, 20), 188);
}

TEST(Mouse, InsideAPromptOrAQuestionTheMouseDoesNothing) {
  HeadlessSession s;
  s.Run("T{Press 10 5}HI{Enter}c{Press 10 5}{Drag 12 5}t4{Enter}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'H');
  EXPECT_EQ(s.ed.design.CharGrid.Get(41, 12), 'I');
  EXPECT_EQ(s.ed.design.CurFore, 4);
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.monitor.Bells(), 0);
}

TEST(Mouse, ADragInDrawModeIsOneUndoStep) {
  HeadlessSession s;
  s.Run("{F10}{Press 10 5}{Drag 30 5}{Release 30 5}{F10}");
  ASSERT_EQ(PaintedCells(s.ed.design), 22);
  // One undo must clear all 22 cells, so the one F10 painted at 40, 12 belongs to the same step as
  // the drag's 21.
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(PaintedCells(s.ed.design), 0);
  EXPECT_EQ(s.monitor.Bells(), 0);
}

}  // namespace
}  // namespace velm
