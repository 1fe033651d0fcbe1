#include "commands/text_entry.h"

#include <algorithm>

namespace velm {

namespace {

constexpr std::string_view kTextPrompt = "Key in text at current cursor position...";

// Steps shared by both commands before typing: the prompt in yellow in Draw mode, then the
// console set to CurFore on the background of the cell under the cursor.
void BeginTextEntry(Editor& ed) {
  EditorState& st = ed.state;
  ed.console.TextColor(14);
  st.CursorMode = false;
  ClearMessageLine(ed);
  ed.console.Write(kTextPrompt);
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
  SetCellColours(ed.console, ed.design.CurFore, ed.design.BackGrid.Get(st.CursorCol, st.CursorRow));
}

// Places LineBuffer from the cursor on; characters past column 80 are dropped. Then Cursor mode
// and the cursor back on the first character.
void PlaceLineBuffer(Editor& ed) {
  EditorState& st = ed.state;
  const auto length = static_cast<std::int16_t>(st.LineBuffer.size());
  for (const char c : st.LineBuffer) {
    if (st.CursorCol <= kGridColumns) ShowCursorCell(ed, static_cast<std::uint8_t>(c), ed.design.CurFore);
    ++st.CursorCol;
  }
  st.CursorMode = true;
  ClearMessageLine(ed);
  st.CursorCol = static_cast<std::int16_t>(st.CursorCol - length);
  ShowStatusLine(ed);
}

}  // namespace

int CentredTextColumn(int start_col, int current_col, int length) {
  if (current_col <= 1) return 1;
  return std::max(1, start_col - length / 2);
}

void HandleTextKey(Editor& ed) {
  EditorState& st = ed.state;
  BeginTextEntry(ed);
  SetCursorSize(ed, 7);
  // Only what will be placed is echoed: past column 80 the echo would wrap onto the next row
  // (and from row 24 scroll the whole screen at Enter).
  const auto room = static_cast<std::size_t>(std::max(kGridColumns - st.CursorCol + 1, 0));
  st.LineBuffer = ed.console.Readln(kMaxText, room);
  SetCursorSize(ed, 1);
  PlaceLineBuffer(ed);
}

void PlacePastedText(Editor& ed, const PastedText& text) {
  EditorState& st = ed.state;
  const int first_row = st.CursorRow;
  const int last_row = kStatusRow - 1;  // the StatusLine's row is no design row a cursor reaches
  for (std::size_t i = 0; i < text.lines.size() && first_row + static_cast<int>(i) <= last_row; ++i) {
    st.CursorRow = static_cast<std::int16_t>(first_row + static_cast<int>(i));
    st.CursorMode = false;
    st.LineBuffer = text.lines[i].substr(0, kMaxText);
    PlaceLineBuffer(ed);
  }
  st.CursorRow = static_cast<std::int16_t>(first_row);
  ShowStatusLine(ed);
}

void HandleCentredTextKey(Editor& ed) {
  EditorState& st = ed.state;
  BeginTextEntry(ed);
  st.LineBuffer.clear();
  const int start_col = st.CursorCol;
  do {
    st.LastKey = ed.console.ReadKey(Console::Pasted::Typed);
    if (st.LastKey == keys::kBackspace) {
      if (st.LineBuffer.size() >= 2) st.LineBuffer.pop_back();
    } else if (st.LastKey != keys::kEnter && st.LineBuffer.size() < kMaxText) {
      st.LineBuffer.push_back(static_cast<char>(st.LastKey));
    }
    st.CursorCol = static_cast<std::int16_t>(
        CentredTextColumn(start_col, st.CursorCol, static_cast<int>(st.LineBuffer.size())));
    // Shown only as far as it will be placed: what runs past column 80 is dropped.
    const auto room = static_cast<std::size_t>(std::max(0, kGridColumns - st.CursorCol + 1));
    ed.console.GotoXY(st.CursorCol, st.CursorRow);
    ed.console.Write(std::string_view(st.LineBuffer).substr(0, room));
  } while (st.LastKey != keys::kEnter);
  PlaceLineBuffer(ed);
}

}  // namespace velm
