#include "commands/colours.h"

#include <algorithm>
#include <cstdio>

#include "commands/rectangles.h"

namespace velm {

namespace {

constexpr int kTextColourLimit = 255;
constexpr int kBackgroundColourLimit = 8;
constexpr int kLargestColour = 255;
// The number ReadDrawChar takes as "cancel", as the draw character prompt always has.
constexpr int kCancelCharNumber = 72;


void WriteRightAligned3(Console& con, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", value);
  con.Write(text);
}

// Step 2 of R, which G shares: the cursor cell takes the current colours in the design and
// shows DrawChar. Its character in the design is left to ReadDrawChar.
void ColourCursorCell(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  con.GotoXY(st.CursorCol, st.CursorRow);
  SetCurrentColours(ed);
  StoreColours(ed.design, st.CursorCol, st.CursorRow, ed.design.CurFore, ed.design.CurBack);
  WriteCell(ed, st.CursorCol, st.CursorRow, ed.design.DrawChar);
  ShowStatusLine(ed);
  con.GotoXY(st.CursorCol, st.CursorRow);
}

// After a cancelled entry: no cell changes; the StatusLine shows Cursor mode and the block
// marks the cursor again.
void EndCancelledCharEntry(Editor& ed) {
  ShowStatusLine(ed);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
}

}  // namespace

void ShowColourChoices(Editor& ed, int limit) {
  Console& con = ed.console;
  ClearMessageLine(ed);
  // The list stops at 15 even for the text limit of 255; for a background it shows 1 to 8.
  for (int i = 1; i <= std::min(limit, 15); ++i) {
    con.TextColor(i);
    WriteRightAligned3(con, i);
  }
  con.Write(" Color --> ");
}

void HandleColourKey(Editor& ed) {
  EditorState& st = ed.state;
  ShowMessage(ed, "<T> Text color     <B> Background color --> ");
  st.LastKey = ed.console.ReadKey();
  const bool text_colour = st.LastKey == 'T' || st.LastKey == 't';
  const bool background = st.LastKey == 'B' || st.LastKey == 'b';
  const int limit = text_colour ? kTextColourLimit : kBackgroundColourLimit;
  for (;;) {
    ShowColourChoices(ed, limit);
    std::int16_t number = st.ColourNumber;  // an empty entry keeps the number typed before
    if (ReadValue(ed, number) && (number < 0 || number > kLargestColour)) {
      Beep(ed);  // more than a cell's colour byte holds: refused, nothing changes
      continue;
    }
    st.ColourNumber = number;
    if (LowByte(st.ColourNumber) <= limit) break;
  }
  if (text_colour) ed.design.CurFore = st.ColourNumber;
  if (background) ed.design.CurBack = st.ColourNumber;
  SetCurrentColours(ed);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  ShowStatusLine(ed);
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
}

bool ReadDrawChar(Editor& ed) {
  EditorState& st = ed.state;
  st.CursorMode = false;
  st.BoxPending = false;
  ClearMessageLine(ed);
  ed.console.Write("Character number --> ");
  std::int16_t number = 0;
  const bool typed = ReadValue(ed, number);
  if (!typed || number == kCancelCharNumber) {
    st.CursorMode = true;
    return false;
  }
  ed.design.DrawChar = LowByte(number);
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
  ed.design.CharGrid.Set(st.CursorCol, st.CursorRow, ed.design.DrawChar);
  WriteCell(ed, st.CursorCol, st.CursorRow, ed.design.DrawChar);
  st.CursorMode = false;
  ShowStatusLine(ed);
  return true;
}

void HandleCharNumberKey(Editor& ed) {
  if (ReadDrawChar(ed))
    ColourCursorCell(ed);
  else
    EndCancelledCharEntry(ed);
}

void ShowCharTable(Editor& ed) {
  Console& con = ed.console;
  con.ClrScr();
  DrawBox(ed, 2, 2, 75, 23, 'D', false);
  con.Window(3, 3, 73, 22);
  constexpr int kEntriesPerColumn = 19;
  constexpr int kColumnStep = 10;
  int col = 2;
  int row = 1;
  for (int code = 123; code <= 255; ++code) {
    con.GotoXY(col, row);
    con.TextColor(14);
    con.TextBackground(ed.design.CurFore);
    WriteRightAligned3(con, code);
    con.TextBackground(ed.design.CurBack);
    con.WriteChar(' ');
    con.WriteChar(static_cast<std::uint8_t>(code));
    con.Writeln();
    if (++row > kEntriesPerColumn) {
      row = 1;
      col += kColumnStep;
    }
  }
  con.TextColor(ed.design.CurFore);
  con.TextBackground(ed.design.CurBack);
  con.Window(1, 1, kScreenColumns, kScreenRows);
}

void HandleCharTableKey(Editor& ed) {
  ShowCharTable(ed);
  const bool chosen = ReadDrawChar(ed);
  // The table must stay up until the number is typed; the redraw then already finds the new
  // character in the design.
  ed.console.ClrScr();
  RedrawDesign(ed);
  if (chosen)
    ColourCursorCell(ed);
  else
    EndCancelledCharEntry(ed);
}

}  // namespace velm
