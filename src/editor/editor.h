#pragma once
// Everything the editor shows and asks: the screen layout (MessageLine on row 1, StatusLine on
// row 25), the direct path into screen memory, the cursor cell, the full redraw and the small
// prompt routines every command uses.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editor/design.h"
#include "editor/undo.h"
#include "platform/console.h"

namespace velm {

// The one design, the editor state and the console they are shown on: what every command
// handler works on.
struct Editor {
  Editor(Design d, EditorState s, Console& c)
      : design(std::move(d)), state(std::move(s)), console(c) {}
  Design design;
  EditorState state;
  Console& console;
  UndoHistory history;  // Ctrl-Z and Ctrl-Y
  bool ReadoutShown = false;  // the cursor position readout waits on row 1 for the next key
  // A report for row 1 that the next pass of the command loop shows until its key comes, as
  // the readout stays (what a save wrote): set where the report is made, cleared once shown.
  std::string HeldMessage;
};

inline constexpr int kMessageRow = 1;
inline constexpr int kStatusRow = 25;

// Writes the text straight into screen memory from column col0, row row0 (counted from 0) in
// the given attribute, running on into the next row past column 80 and stopping at the end of
// the screen.
void VideoWrite(Console& console, int col0, int row0, std::uint8_t attr, std::string_view text);

// Sets the console's colours to those a cell of these colour numbers shows, by the one
// attribute rule (CellAttribute): both screen paths, and every command that draws a cell,
// show a cell alike, as the programs and files written from it do.
void SetCellColours(Console& console, int fore, int back);
// The same for the colours the editor draws in (CurFore on CurBack).
void SetCurrentColours(Editor& ed);

// True unless the display has no colours.
bool IsColorMode(Console& console);

// GotoXY(1, 1) and ClrEol: row 1 blank in the current background, console cursor at 1, 1.
void ClearMessageLine(Editor& ed);
// ClearMessageLine, then the text from column 1 in the given colour.
void ShowMessage(Editor& ed, std::string_view text, int colour = 14);

void Beep(Editor& ed);

// Reads keys until Y or N in either case (beeping at any other), writes "Yes" or "No" at the
// console cursor and returns true for Y.
bool AskYesNo(Editor& ed);

// A whole number: blanks, an optional sign, then decimal digits or $ and hex digits, nothing
// after. Worked out in 32 bits; the low 16 bits are returned, read as signed.
std::optional<std::int16_t> ParseNumber(std::string_view text);

// Reads a number typed at (col, row), asking again with "Integer number expected --> " until
// one is typed; an empty line is not a number. A number below `smallest` is refused with a
// beep and leaves `value` as it was. Enter is not echoed, so an entry on the last row does
// not scroll the screen; the StatusLine is drawn again before each new try, so no earlier
// entry shows through there.
void ReadIntegerAt(Editor& ed, std::int16_t& value, int col, int row,
                   std::int16_t smallest = std::numeric_limits<std::int16_t>::min());

// Reads a number at the console cursor. An empty line sets Cursor mode and leaves `value`;
// a bad one stores 0, beeps and asks again with "Bad value. Number expected. Value --> ".
// A good one clears the MessageLine and redraws the StatusLine. Returns false for the empty line.
bool ReadValue(Editor& ed, std::int16_t& value);

// The text cut to 80 characters with a..z made capitals.
std::string UpperStr(std::string_view text);

// True when the last part of the name (after any folder) holds a dot.
bool NameHasDot(std::string_view name);
// ProgramName as a file name: used as typed when it holds a dot, else with the extension added.
std::string FileNameWithDefault(const EditorState& state, std::string_view extension);
// The same rule for any name: the export names its output as the Save menu would.
std::string FileNameWithDefault(std::string_view name, std::string_view extension);

// The hardware cursor covers the bottom n scan lines: 7 is a full block; outside 1..7 gives 6.
void SetCursorSize(Editor& ed, int lines);

void ShowStatusLine(Editor& ed);
void RedrawDesign(Editor& ed);
// In Cursor mode, shows the cell under the cursor as the design holds it.
void RestoreCursorCell(Editor& ed);
// Cursor mode: a yellow block on the cell's background. Draw mode: paints ch in fore on CurBack
// into the screen and the design, and the UsedArea grows to take the cell in.
void ShowCursorCell(Editor& ed, std::uint8_t ch, int fore);
// The cursor shown without painting anything: the block in Cursor mode, in Draw mode only
// the screen cursor put on the cell. For the steps that end a command without drawing.
void ShowCursorWithoutPainting(Editor& ed);

// Something refused or failed: the text on the MessageLine in yellow with a beep, held for
// 2000 ms so it can be read before the loop clears it.
void ShowWarning(Editor& ed, std::string_view text);
// A command that adds to a table of kTableSlots (input fields, teletype lines): when the
// table holds `count` already full, ShowWarning(full_message), the StatusLine back, and true.
bool RefuseWhenTableFull(Editor& ed, int count, std::string_view full_message);
// Something worth knowing about what was done: the same without the beep.
void ShowNote(Editor& ed, std::string_view text);

// A file that could not be read or written: ShowWarning with FileErrorMessage.
void ReportFileError(Editor& ed, std::string_view what, std::string_view reason);

// A file name as it fits in `room` characters: whole when it fits, else "..." and as much of
// its end (the file's own name) as there is room for.
std::string NameWithin(std::string_view name, std::size_t room);

// "<what>: <reason>", where `what` is "Cannot <verb> <name>". When that passes the 79 columns
// a message may take, the name is shortened from its front to "..." and its end, so the
// reason is always seen whole.
std::string FileErrorMessage(std::string_view what, std::string_view reason);

}  // namespace velm
