#pragma once
// Typed text placed at the cursor: T reads a line, Ctrl-T keeps it centred as it grows.
//
// Both commands type on the cell's own background, then place every character with
// ShowCursorCell in Draw mode (CurFore on CurBack into the screen and the grids), return to
// Cursor mode with the cursor on the first character; the UsedArea grows over every placed
// character (ShowCursorCell grows it). A character
// that would land past column 80 has no cell and is dropped; the cursor still returns to the
// column the text started at.
#include "editor/editor.h"

namespace velm {

// T: "Key in text at current cursor position...", a line of at most 80 characters read with
// the console's line input under a full-block cursor, placed from the cursor on.
void HandleTextKey(Editor& ed);

// Ctrl-T: keys read one by one without echo until Enter. Backspace takes off the last
// character only while two or more are held; every other key, control characters and both
// bytes of an extended key included, is appended (80 at most). The text starts at
// StartCol - length div 2 and, once that has reached column 1, stays there. Returns with
// Enter (13) in LastKey.
void HandleCentredTextKey(Editor& ed);

// Text pasted at the command level: each line placed as T places its line, the first from the
// cursor, each next one a row further down from the same column, as far as row 24; the
// cursor stays on the first character, in Cursor mode, as after T.
void PlacePastedText(Editor& ed, const PastedText& text);

// Where Ctrl-T text of `length` characters starts, given the column it started at and the
// column used for the previous length: 1 sticks once reached.
int CentredTextColumn(int start_col, int current_col, int length);

}  // namespace velm
