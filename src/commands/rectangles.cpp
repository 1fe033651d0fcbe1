#include "commands/rectangles.h"

#include <algorithm>
#include <string_view>

#include "commands/input_fields.h"

namespace velm {

namespace {

constexpr std::uint8_t kBlank = 32;


// The six characters of a box style.
struct BoxChars {
  std::uint8_t horizontal, vertical, upper_left, upper_right, lower_left, lower_right;
};

BoxChars BoxCharsFor(std::uint8_t style, std::uint8_t draw_char) {
  switch (Upcase(style)) {
    case 'D': return {205, 186, 201, 187, 200, 188};
    case 'S': return {196, 179, 218, 191, 192, 217};
    default: return {draw_char, draw_char, draw_char, draw_char, draw_char, draw_char};
  }
}

// A corner prompt ends with the picture of the Enter key.
void WriteCornerPrompt(Editor& ed, std::string_view text) {
  ed.console.Write(text);
  ed.console.Write(ed.state.EnterSymbol);
}

void RecordAnchor(EditorState& st) {
  st.AnchorCol = st.CursorCol;
  st.AnchorRow = st.CursorRow;
}

// The loop clears the MessageLine before it reads the next key, so the prompt stays until a
// key arrives; that key is left for the loop.
void HoldPromptUntilKey(Editor& ed) { ed.console.WaitForKeyPress(); }

// The key typed, once it is one of `choices` (capitals; small letters count too). Other keys
// are ignored without a sound.
std::uint8_t ReadChoice(Editor& ed, std::string_view choices) {
  for (;;) {
    const std::uint8_t key = ed.console.NextKey().Char();
    if (key != 0 && choices.find(static_cast<char>(Upcase(key))) != std::string_view::npos) return key;
  }
}

void FillArea(Editor& ed, bool foreground) {
  EditorState& st = ed.state;
  Design& d = ed.design;
  const CellRange area = OnGrid(st.AnchorCol, st.CursorCol, st.AnchorRow, st.CursorRow);
  for (int col = area.first_col; col <= area.last_col; ++col) {
    for (int row = area.first_row; row <= area.last_row; ++row) {
      SetCurrentColours(ed);
      WriteCell(ed, col, row, foreground ? ed.design.DrawChar : kBlank);
      // A background fill keeps the cell's character: only its colours change.
      if (foreground) StoreCell(d, col, row, d.DrawChar, d.CurFore, d.CurBack);
      else StoreColours(d, col, row, d.CurFore, d.CurBack);
    }
  }
}

// False when the fill question was left with Esc: then nothing is filled, and LastKey holds
// the Enter that started it, so the Esc does not go on to the exit question.
bool CompleteFill(Editor& ed) {
  EditorState& st = ed.state;
  ShowMessage(ed, "<B>ackground fill, or <F>oreground fill", ed.design.CurFore);
  st.LastKey = ReadChoice(ed, "BF\x1B");
  if (st.LastKey == keys::kEsc) {
    st.LastKey = keys::kEnter;
    ClearMessageLine(ed);
    ShowStatusLine(ed);
    return false;
  }
  st.FillPending = Upcase(st.LastKey) == 'F';
  NormaliseCorners(st);
  FillArea(ed, st.FillPending);
  ShowStatusLine(ed);
  return true;
}

void CompleteErase(Editor& ed) {
  EditorState& st = ed.state;
  st.ErasePending = false;
  ShowMessage(ed, "Are you sure you want to erase this portion of the screen? (Y/N)? ");
  SetCurrentColours(ed);
  if (AskYesNo(ed)) EraseArea(ed, st.AnchorCol, st.CursorCol, st.AnchorRow, st.CursorRow);
  ShowStatusLine(ed);
}

}  // namespace

bool WaitsForCorner(const EditorState& st) {
  return st.BoxPending || st.FillPending || st.ErasePending;
}

void WriteCell(Editor& ed, int col, int row, std::uint8_t ch) {
  if (!ScreenMemory::Contains(col, row)) return;
  Console& con = ed.console;
  if (col == kScreenColumns && row == kScreenRows) {
    con.Screen().Put(col, row, {ch, con.TextAttr()});
    return;
  }
  con.GotoXY(col, row);
  con.WriteChar(ch);
}

void NormaliseCorners(EditorState& st) {
  if (st.AnchorCol > st.CursorCol) SwapInts(st.AnchorCol, st.CursorCol);
  if (st.AnchorRow > st.CursorRow) SwapInts(st.AnchorRow, st.CursorRow);
}

void DrawBox(Editor& ed, int c1, int r1, int c2, int r2, std::uint8_t style, bool store) {
  Design& d = ed.design;
  const BoxChars chars = BoxCharsFor(style, d.DrawChar);
  ed.console.TextColor(ed.design.CurFore);
  const auto put = [&](int col, int row, std::uint8_t ch) {
    WriteCell(ed, col, row, ch);
    if (store) StoreCell(d, col, row, ch, d.CurFore, d.CurBack);
  };
  // Only the columns and rows on the grid are visited; the cells off it have nowhere to go.
  const CellRange inside = OnGrid(c1 + 1, c2 - 1, r1 + 1, r2 - 1);
  for (int col = inside.first_col; col <= inside.last_col; ++col) {
    put(col, r1, chars.horizontal);
    put(col, r2, chars.horizontal);
  }
  put(c1, r1, chars.upper_left);
  put(c2, r1, chars.upper_right);
  put(c1, r2, chars.lower_left);
  put(c2, r2, chars.lower_right);
  for (int row = inside.first_row; row <= inside.last_row; ++row) {
    put(c1, row, chars.vertical);
    put(c2, row, chars.vertical);
  }
}

void EraseArea(Editor& ed, int c1, int c2, int r1, int r2) {
  Design& d = ed.design;
  const std::uint8_t fore = LowByte(ed.design.CurBack);
  const CellRange area = OnGrid(c1, c2, r1, r2);
  for (int col = area.first_col; col <= area.last_col; ++col) {
    for (int row = area.first_row; row <= area.last_row; ++row) {
      d.CharGrid.Set(col, row, kBlank);
      d.ForeGrid.Set(col, row, fore);
      WriteCell(ed, col, row, kBlank);
    }
  }
  // A field goes with its first cell.
  RemoveInputFields(d, area);
}

void EraseAll(Editor& ed) {
  EditorState& st = ed.state;
  ClearMessageLine(ed);
  ed.console.Write("Are you sure you want to erase the screen and start over? (Y/N)");
  if (AskYesNo(ed)) {
    ResetDesign(ed.design);
    ed.design.InputFieldCount = 0;
    st.CursorCol = 40;
    st.CursorRow = 12;
    ed.design.Used = UsedArea{40, 40, 12, 12};
    st.CursorMode = true;
    ed.console.ClrScr();
    ed.console.GotoXY(40, 12);
  }
  ShowStatusLine(ed);
}

void HandleBoxKey(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  st.BoxPending = true;
  ClearMessageLine(ed);
  struct Piece {
    std::string_view text;
    int colour;
  };
  static constexpr Piece kStylePrompt[] = {
      {"C", 15}, {"urrent draw char  ", 14}, {"D", 15}, {"ouble line  ", 14},
      {"S", 15}, {"ingle line  ", 14},       {"(C/D/S)? ", 15},
  };
  for (const Piece& piece : kStylePrompt) {
    con.TextColor(piece.colour);
    con.Write(piece.text);
  }
  con.TextColor(ed.design.CurFore);
  st.BoxStyle = ReadChoice(ed, "CDS");
  ClearMessageLine(ed);
  st.CursorMode = true;
  WriteCornerPrompt(ed, "Move cursor to opposite diagonal corner of box and press ");
  SetCurrentColours(ed);
  RecordAnchor(st);
  HoldPromptUntilKey(ed);
}

void HandleFillKey(Editor& ed) {
  EditorState& st = ed.state;
  RecordAnchor(st);
  st.CursorMode = true;
  ClearMessageLine(ed);
  ed.console.TextColor(14);
  WriteCornerPrompt(ed, "Move cursor to opposite diagonal of area to fill and press ");
  st.FillPending = true;
  SetCurrentColours(ed);
  HoldPromptUntilKey(ed);
}

void HandleAreaEraseKey(Editor& ed) {
  EditorState& st = ed.state;
  RecordAnchor(st);
  st.ErasePending = true;
  st.BoxPending = false;
  // The cursor mode stays: in Draw mode the way to the other corner is painted as usual.
  ed.console.TextColor(14);
  ClearMessageLine(ed);
  WriteCornerPrompt(ed, "Move cursor to opposite diagonal corner to delete and press ");
  SetCurrentColours(ed);
  HoldPromptUntilKey(ed);
}

void HandleEnterKey(Editor& ed) {
  EditorState& st = ed.state;
  if (!st.FillPending && !st.BoxPending && !st.ErasePending) return;
  ShowStatusLine(ed);
  if (st.FillPending && !st.BoxPending) {
    if (!CompleteFill(ed)) {
      st.FillPending = false;
      ShowCursorWithoutPainting(ed);
      return;
    }
  } else if (!st.FillPending) {
    // The corners are put in order by moving the cursor itself; the cell it leaves must not
    // keep the cursor block when nothing is drawn over it (an erase answered No).
    RestoreCursorCell(ed);
    SetCurrentColours(ed);
    NormaliseCorners(st);
    if (st.BoxPending) {
      DrawBox(ed, st.AnchorCol, st.AnchorRow, st.CursorCol, st.CursorRow, st.BoxStyle, true);
      st.BoxPending = false;
      ed.console.GotoXY(st.CursorCol, st.CursorRow);
    }
    if (st.ErasePending) CompleteErase(ed);
  }
  // The corner cell is shown as a cursor move would show it: the block in Cursor mode, the
  // draw character in the current colours in Draw mode.
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  st.FillPending = false;
  st.BoxPending = false;
}

void HandleEraseAllKey(Editor& ed) { EraseAll(ed); }

}  // namespace velm
