/*
 * Draws the editor's screen and asks the short questions its commands put to the user. Number
 * prompts read a line, pass it to ParseNumber and ask again on row 1 after a bad entry. CursorMode
 * decides what showing the cursor means: a block laid over the cell, which RestoreCursorCell takes
 * off again, or a character stored in the design as well as shown. ShowStatusLine ends by
 * restoring the current colours and moving the console cursor to the design's cursor, so code that
 * goes on writing elsewhere has to position itself again.
 */
#include "editor/editor.h"

#include <cstdio>
#include <string>

#include "platform/dos_files.h"

namespace velm {

namespace {
// Five characters hold 32767 or $FFFF but not -32768, which can still be entered as $8000.
constexpr std::size_t kNumberLength = 5;  // the characters a number prompt takes
}  // namespace

void VideoWrite(Console& console, int col0, int row0, std::uint8_t attr, std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  int offset = kScreenColumns * row0 + col0;
  for (const char c : text) console.Screen().PutAtOffset(offset++, {static_cast<std::uint8_t>(c), attr});
}

bool IsColorMode(Console& console) { return console.Device().HasColour(); }

void ClearMessageLine(Editor& ed) {
  ed.console.GotoXY(1, kMessageRow);
  ed.console.ClrEol();
}

void ShowMessage(Editor& ed, std::string_view text, int colour) {
  ClearMessageLine(ed);
  ed.console.TextColor(colour);
  ed.console.Write(text);
}

void Beep(Editor& ed) { ed.console.WriteChar(7); }

bool AskYesNo(Editor& ed) {
  for (;;) {
    const std::uint8_t answer = Upcase(ed.console.NextKey().Char());
    if (answer == 'Y') {
      ed.console.Write("Yes");
      return true;
    }
    if (answer == 'N') {
      ed.console.Write("No");
      return false;
    }
    Beep(ed);
  }
}

// A sign or $ with no digit after it is refused, as is a trailing blank. Values past 16 bits are
// not refused but wrap: 99999 keeps its low 16 bits, 34463, and comes back as -31073.
std::optional<std::int16_t> ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  const std::size_t digits_start = i;
  std::uint32_t value = 0;  // 32-bit arithmetic, wrapping as the PC's longint would
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
  }
  if (i == digits_start) return std::nullopt;
  // Unsigned negation wraps by definition: 5 becomes 0xFFFFFFFB, whose low 16 bits, 0xFFFB, read
  // as -5.
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

void ReadIntegerAt(Editor& ed, std::int16_t& value, int col, int row, std::int16_t smallest) {
  ed.console.GotoXY(col, row);
  for (;;) {
    const std::optional<std::int16_t> number =
        ParseNumber(ed.console.Readln(kNumberLength, Console::kEchoAll, Console::LineEnd::Kept));
    // The lower limit is tested after the wrap to 16 bits, so 40000, which parses as -25536, fails
    // a limit of 0.
    if (number && *number >= smallest) {
      value = *number;
      return;
    }
    Beep(ed);
    ClearMessageLine(ed);
    if (number) {
      ed.console.Write("Number from " + std::to_string(smallest) + " to " +
                       std::to_string(std::numeric_limits<std::int16_t>::max()) + " expected --> ");
    } else {
      // Text that is no number sets the value to 0, whereas a number that is too small leaves it
      // alone.
      value = 0;
      ed.console.Write("Integer number expected --> ");
    }
    ShowStatusLine(ed);
    // ShowStatusLine has just moved the console cursor to the design's cursor, so it must go back
    // to the entry position before the next read.
    ed.console.GotoXY(col, row);
  }
}

bool ReadValue(Editor& ed, std::int16_t& value) {
  for (;;) {
    const std::string line = ed.console.Readln(kNumberLength);
    // Nothing is redrawn on this path, so the StatusLine shows the new mode only once it is drawn
    // again. If a bad entry came first, the value is already 0.
    if (line.empty()) {
      ed.state.CursorMode = true;
      return false;
    }
    const std::optional<std::int16_t> number = ParseNumber(line);
    if (number) {
      value = *number;
      ClearMessageLine(ed);
      ShowStatusLine(ed);
      return true;
    }
    value = 0;
    Beep(ed);
    ClearMessageLine(ed);
    ed.console.Write("Bad value. Number expected. Value --> ");
  }
}

std::string UpperStr(std::string_view text) {
  std::string upper(text.substr(0, kMaxText));
  // The cast to an unsigned byte keeps characters above 127 from turning negative where char is
  // signed.
  for (char& c : upper) c = static_cast<char>(Upcase(static_cast<std::uint8_t>(c)));
  return upper;
}

bool NameHasDot(std::string_view name) {
  // Only the file's own name counts: ../menu and MY.DESIGNS/MENU still get their extension.
  return DosBaseName(name).find('.') != std::string_view::npos;
}

std::string FileNameWithDefault(const EditorState& state, std::string_view extension) {
  return FileNameWithDefault(std::string_view(state.ProgramName), extension);
}

std::string FileNameWithDefault(std::string_view name, std::string_view extension) {
  std::string file_name(name);
  // MENU with .PAS gives MENU.PAS, while a name ending in a dot, such as MENU., already counts as
  // having one and stays as typed.
  if (!NameHasDot(name)) file_name += extension;
  return file_name;
}

// Only two shapes result: 7 asks for the block, and 1 to 6 all give the same other cursor.
void SetCursorSize(Editor& ed, int lines) {
  if (lines < 1 || lines > 7) lines = 6;
  ed.console.SetCursorBlock(lines == 7);
}

void ShowStatusLine(Editor& ed) {
  Console& con = ed.console;
  struct Piece {
    std::string_view text;
    int colour;
  };
  static constexpr Piece kPieces[] = {
      {"F1:", 15}, {"Help ", 14}, {"ESC ", 15}, {"Exit ", 14}, {"L", 15},  {"oad ", 14},
      {"S", 15},   {"ave ", 14},  {"B", 15},    {"ox ", 14},   {"I", 15},  {"nput ", 14},
      {"C", 15},   {"olor ", 14}, {"T", 15},    {"ext ", 14},  {"G", 15},  {"et graphic ", 14},
  };
  con.TextBackground(8);
  con.GotoXY(1, kStatusRow);
  for (const Piece& piece : kPieces) {
    con.TextColor(piece.colour);
    con.Write(piece.text);
  }
  con.TextColor(15);
  con.GotoXY(67, kStatusRow);
  // Clearing from column 67 first removes the tail of the longer "Cursor mode" before "Draw mode"
  // is written. The longer text ends at column 77, so writing it on the last row cannot scroll the
  // screen.
  con.ClrEol();
  con.Write(ed.state.CursorMode ? "Cursor mode" : "Draw mode");
  SetCurrentColours(ed);
  con.GotoXY(ed.state.CursorCol, ed.state.CursorRow);
}

void SetCellColours(Console& console, int fore, int back) {
  console.SetTextAttr(CellAttribute(fore, back));
}

void SetCurrentColours(Editor& ed) { SetCellColours(ed.console, ed.design.CurFore, ed.design.CurBack); }

void RedrawDesign(Editor& ed) {
  Console& con = ed.console;
  const Design& d = ed.design;
  con.TextBackground(0);
  // This wipes rows 1 and 25 too, so a caller that wants the StatusLine has to draw it again
  // afterwards.
  con.ClrScr();
  // From row 1 whatever FirstRow says: a program's save narrows the rows it writes, not
  // what is shown.
  const CellRange area = OnGrid(d.Used.FirstCol, d.Used.LastCol, 1, d.Used.LastRow);
  for (int row = area.first_row; row <= area.last_row; ++row) {
    for (int col = area.first_col; col <= area.last_col; ++col) {
      const std::uint8_t ch = d.CharGrid.Get(col, row);
      const int fore = d.ForeGrid.Get(col, row);
      const int back = d.BackGrid.Get(col, row);
      if (ed.state.DirectWrite) {
        // The grid counts from 1 and screen memory from 0: cell 1, 1 lands at offset 0.
        VideoWrite(con, col - 1, row - 1, CellAttribute(fore, back), std::string(1, static_cast<char>(ch)));
      } else {
        con.GotoXY(col, row);
        SetCellColours(con, fore, back);
        con.PutGlyph(ch);  // a cell holding 7, 8, 10 or 13 shows its glyph, as on the direct path
      }
    }
  }
}

void RestoreCursorCell(Editor& ed) {
  const EditorState& st = ed.state;
  // In Draw mode no block covers the cell, so there is nothing to put back.
  if (!st.CursorMode || !CellGrid::Contains(st.CursorCol, st.CursorRow)) return;
  Console& con = ed.console;
  con.GotoXY(st.CursorCol, st.CursorRow);
  SetCellColours(con, ed.design.ForeGrid.Get(st.CursorCol, st.CursorRow),
                 ed.design.BackGrid.Get(st.CursorCol, st.CursorRow));
  // The cell as it is, whatever its byte: written as a control character, the cursor block
  // would stay on the screen.
  con.PutGlyph(ed.design.CharGrid.Get(st.CursorCol, st.CursorRow));
}

// In Draw mode each call changes the design, so a command that only wants the cursor back uses
// ShowCursorWithoutPainting. In Cursor mode ch and fore are ignored and the design stays as it is.
void ShowCursorCell(Editor& ed, std::uint8_t ch, int fore) {
  EditorState& st = ed.state;
  if (!CellGrid::Contains(st.CursorCol, st.CursorRow)) return;
  Console& con = ed.console;
  con.GotoXY(st.CursorCol, st.CursorRow);
  if (st.CursorMode) {
    con.TextColor(14);
    con.TextBackground(ed.design.BackGrid.Get(st.CursorCol, st.CursorRow));
    con.WriteChar(219);
    return;
  }
  SetCellColours(con, fore, ed.design.CurBack);
  con.PutGlyph(ch);
  // Stores the same character and colours just shown, so a later RedrawDesign gives the same cell.
  StoreCell(ed.design, st.CursorCol, st.CursorRow, ch, fore, ed.design.CurBack);
}

void ShowCursorWithoutPainting(Editor& ed) {
  EditorState& st = ed.state;
  if (st.CursorMode) {
    ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
    return;
  }
  if (CellGrid::Contains(st.CursorCol, st.CursorRow)) ed.console.GotoXY(st.CursorCol, st.CursorRow);
}

namespace {

// The MessageLine text in yellow, held for 2000 ms so it can be read before the loop clears it.
void ShowHeld(Editor& ed, std::string_view text, bool beep) {
  ClearMessageLine(ed);
  if (beep) Beep(ed);
  ed.console.TextColor(14);
  // Stopping at 79 characters keeps the text out of column 80, where the console cursor could wrap
  // to the next row.
  ed.console.Write(text.substr(0, kScreenColumns - 1));
  ed.console.Delay(2000);
}

}  // namespace

void ShowNote(Editor& ed, std::string_view text) { ShowHeld(ed, text, false); }

void ShowWarning(Editor& ed, std::string_view text) { ShowHeld(ed, text, true); }

void ReportFileError(Editor& ed, std::string_view what, std::string_view reason) {
  ShowWarning(ed, FileErrorMessage(what, reason));
}

bool RefuseWhenTableFull(Editor& ed, int count, std::string_view full_message) {
  // A count of 99 passes, as slot 100 is still free; 100 is refused.
  if (count < kTableSlots) return false;
  ShowWarning(ed, full_message);
  ShowStatusLine(ed);
  return true;
}

std::string FileErrorMessage(std::string_view what, std::string_view reason) {
  constexpr std::size_t kRoom = kScreenColumns - 1;
  constexpr std::string_view kEllipsis = "...";
  std::string message = std::string(what) + ": " + std::string(reason);
  if (message.size() <= kRoom) return message;
  // "Cannot <verb> <name>": the name gives way, keeping its end (the file's own name).
  const std::size_t verb_end = what.find(' ', what.find(' ') + 1);
  // Without a second blank there is no name to shorten. With no blank at all, npos + 1 wraps to 0
  // and the second search fails as well.
  if (verb_end == std::string_view::npos) return message;
  const std::string_view prefix = what.substr(0, verb_end + 1);
  const std::string_view name = what.substr(verb_end + 1);
  const std::size_t fixed = prefix.size() + 2 + reason.size() + kEllipsis.size();
  // The fixed parts alone fill the row, so the message is returned overlong. This test also keeps
  // the unsigned subtraction below from wrapping.
  if (fixed >= kRoom) return message;
  // The ellipsis is added back because NameWithin counts it in its room. For "Cannot read " (12)
  // and a reason of 25 characters, fixed is 42 and the name gets 40, making 12 + 40 + 2 + 25 = 79.
  return std::string(prefix) + NameWithin(name, kRoom - fixed + kEllipsis.size()) + ": " +
         std::string(reason);
}

std::string NameWithin(std::string_view name, std::size_t room) {
  constexpr std::string_view kEllipsis = "...";
  if (name.size() <= room) return std::string(name);
  // A room of 2 gives just two dots; returning here keeps the subtraction below from going under
  // zero.
  if (room <= kEllipsis.size()) return std::string(kEllipsis.substr(0, room));
  // In a room of 10, designs/menu.dsn becomes "..." and its last 7 characters, enu.dsn.
  return std::string(kEllipsis) + std::string(name.substr(name.size() - (room - kEllipsis.size())));
}

}  // namespace velm
