#include "app/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "app/command_loop.h"

namespace velm {

namespace {

constexpr int kLastDesignRow = kScreenRows - 1;  // row 25 is the StatusLine

bool OnTheScreen(const MouseEvent& event) {
  return event.col >= 1 && event.col <= kScreenColumns && event.row >= 1 && event.row <= kScreenRows;
}

// Cursor moves of one cell, across or up and down, from the cursor to (col, row): each time
// the one that keeps nearer the straight line between the two.
void WalkCursorTo(Editor& ed, int col, int row) {
  const int from_col = ed.state.CursorCol, from_row = ed.state.CursorRow;
  const int dx = col - from_col, dy = row - from_row;
  const int step_col = dx > 0 ? 1 : -1, step_row = dy > 0 ? 1 : -1;
  int c = from_col, r = from_row;
  // How far (c, r) lies off the line, times its length.
  const auto off = [&](int at_col, int at_row) {
    return std::abs(static_cast<long>(at_col - from_col) * dy - static_cast<long>(at_row - from_row) * dx);
  };
  while (c != col || r != row) {
    if (r == row || (c != col && off(c + step_col, r) <= off(c, r + step_row))) c += step_col;
    else r += step_row;
    MoveCursorTo(ed, c, r);
  }
}

}  // namespace

void HandleMouse(Editor& ed, const MouseEvent& event) {
  EditorState& st = ed.state;
  switch (event.action) {
    case MouseEvent::Action::Press:
      st.MouseHeld = OnTheScreen(event) && event.row <= kLastDesignRow;
      if (st.MouseHeld) MoveCursorTo(ed, event.col, event.row);
      return;
    case MouseEvent::Action::Drag: {
      if (!st.MouseHeld || !OnTheScreen(event)) return;
      // The cursor first comes back within the design (after Y it may stand at column 80).
      if (st.CursorCol > kGridColumns - 1 || st.CursorRow > kLastDesignRow)
        MoveCursorTo(ed, st.CursorCol, st.CursorRow);
      const int col = std::min(event.col, kGridColumns - 1);
      const int row = std::min(event.row, kLastDesignRow);
      WalkCursorTo(ed, col, row);
      return;
    }
    case MouseEvent::Action::Release:
      st.MouseHeld = false;
      return;
  }
}

}  // namespace velm
