#include "commands/block_copy.h"

#include <string>
#include <string_view>

#include "commands/input_fields.h"

namespace velm {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kClearedFore = 14;
constexpr int kLastPasteCol = 79;  // the cursor's own limits
constexpr int kLastPasteRow = 24;

// "-" and the second key after "^K": the key as its glyph, so a control key shows rather
// than acting on the console.
void EchoSecondKey(Console& con, std::uint8_t key) {
  con.Write("-");
  if (key != 0) con.Screen().Put(con.WhereX(), con.WhereY(), {Upcase(key), con.TextAttr()});
}

// A message for the user to read: held until the next key arrives, which the loop then takes.
void ShowBlockMessage(Editor& ed, std::string_view text) {
  ShowMessage(ed, text, 14);
  SetCurrentColours(ed);
  ed.console.GotoXY(ed.state.CursorCol, ed.state.CursorRow);
  ed.console.WaitForKeyPress();
}

void BeginBlock(Editor& ed) {
  EditorState& st = ed.state;
  ClearMessageLine(ed);
  st.CursorMode = true;
  st.BlockLeftCol = st.CursorCol;
  st.BlockTopRow = st.CursorRow;
  st.BlockBegun = true;
  // From Draw mode the StatusLine would still say "Draw mode" while moves no longer paint.
  ShowStatusLine(ed);
  ShowBlockMessage(ed, "Move cursor to lower right of area to copy and press CTRL-K-K.");
}

void EndBlock(Editor& ed) {
  EditorState& st = ed.state;
  if (!st.BlockBegun) {
    // No upper-left corner yet in this run: a block from anywhere else would surprise.
    Beep(ed);
    ShowBlockMessage(ed, "Move cursor to upper left of area to copy and press CTRL-K-B.");
    return;
  }
  st.BlockMarked = true;
  st.BlockRightCol = st.CursorCol;
  st.BlockBottomRow = st.CursorRow;
  ShowBlockMessage(ed, "Move the cursor to the upper left destination and press CTRL-K-C.");
}

void PasteBlock(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  ShowMessage(ed, "Do you want to (C)Copy or (M)Move? ", 14);
  st.MoveBlock = Upcase(con.NextKey().Char()) != 'C';
  st.BlockMarked = false;
  st.DestCol = st.CursorCol;
  st.DestRow = st.CursorRow;
  ShowMessage(ed, std::string("Are you sure you want to ") + (st.MoveBlock ? "move" : "copy") +
                      " this portion of the screen? (Y/N) ",
              14);
  SetCurrentColours(ed);
  if (AskYesNo(ed)) CopyBlock(ed.design, st);
  con.GotoXY(st.CursorCol, st.CursorRow);
  RedrawDesign(ed);
  ShowStatusLine(ed);
  // The redraw wiped the cursor block; in Draw mode the cell keeps what was pasted there.
  if (st.CursorMode) ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
}

}  // namespace

void CopyBlock(Design& d, const EditorState& st) {
  if (d.Used.FirstCol > st.BlockLeftCol) d.Used.FirstCol = st.BlockLeftCol;
  // Every cell is copied before anything is pasted, so an overlapping destination gets the
  // cells as they were. Cells off the grid read as 0 and write nowhere.
  CellGrid chars, fores, backs;
  for (int col = st.BlockLeftCol; col <= st.BlockRightCol; ++col) {
    for (int row = st.BlockTopRow; row <= st.BlockBottomRow; ++row) {
      chars.Set(col, row, d.CharGrid.Get(col, row));
      fores.Set(col, row, d.ForeGrid.Get(col, row));
      backs.Set(col, row, d.BackGrid.Get(col, row));
      if (!st.MoveBlock) continue;
      d.CharGrid.Set(col, row, kBlank);
      d.ForeGrid.Set(col, row, kClearedFore);
      d.BackGrid.Set(col, row, 0);
    }
  }
  const int col_offset = st.DestCol - st.BlockLeftCol;
  const int row_offset = st.DestRow - st.BlockTopRow;
  // A moved field goes where its first cell goes; a copy's marks are plain characters.
  if (st.MoveBlock)
    MoveInputFields(d, {st.BlockLeftCol, st.BlockRightCol, st.BlockTopRow, st.BlockBottomRow},
                    col_offset, row_offset, {1, kLastPasteCol, 1, kLastPasteRow});
  for (int col = st.BlockLeftCol; col <= st.BlockRightCol; ++col) {
    for (int row = st.BlockTopRow; row <= st.BlockBottomRow; ++row) {
      auto target_col = static_cast<std::int16_t>(col + col_offset);
      auto target_row = static_cast<std::int16_t>(row + row_offset);
      // Cells that do not fit are dropped rather than folded onto the edge, where they
      // would pile up over one another.
      if (target_col < 1 || target_col > kLastPasteCol || target_row < 1 ||
          target_row > kLastPasteRow)
        continue;
      ClampAndGrow(target_col, target_row, d.Used.FirstCol, d.Used.LastCol, d.Used.FirstRow,
                   d.Used.LastRow);
      d.CharGrid.Set(target_col, target_row, chars.Get(col, row));
      d.ForeGrid.Set(target_col, target_row, fores.Get(col, row));
      d.BackGrid.Set(target_col, target_row, backs.Get(col, row));
    }
  }
}

bool WaitsForDestination(const EditorState& st) { return st.BlockMarked; }

void HandleBlockKey(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  con.GotoXY(1, 1);
  con.ClrEol();
  con.Write("^K");
  st.LastKey = con.NextKey().Char();
  EchoSecondKey(con, st.LastKey);
  con.GotoXY(st.CursorCol, st.CursorRow);
  switch (Upcase(st.LastKey)) {
    case 'B': BeginBlock(ed); break;
    case 'K': EndBlock(ed); break;
    case 'C':
      if (st.BlockMarked) PasteBlock(ed);
      break;
    default: break;
  }
  st.LastKey = kBlank;
}

}  // namespace velm
