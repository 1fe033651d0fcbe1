#pragma once
// Boxes, fills and erases over a rectangle of the screen (B, F, D completed with Enter) and
// the erase of the whole design (E).
//
// B, F and D record the cursor as the first corner (AnchorCol, AnchorRow) and leave a pending
// flag; the user moves the cursor to the opposite corner and Enter completes what is pending:
//   Box and Fill both pending   Enter draws nothing and fills nothing, clears both
//   Fill (and Erase) pending    Enter fills; the erase stays pending for the next Enter
//   Box (and Erase) pending     Enter draws the box, then offers to erase the same rectangle
//   Erase alone                 Enter offers the erase
// The UsedArea grows over every cell a box or a fill stores; an erase leaves it as it is.
// Esc at the fill question drops the fill and changes nothing.
#include <cstdint>

#include "editor/editor.h"

namespace velm {

void HandleBoxKey(Editor& ed);        // B
void HandleFillKey(Editor& ed);       // F
void HandleAreaEraseKey(Editor& ed);  // D
void HandleEnterKey(Editor& ed);      // Enter: completes what is pending
void HandleEraseAllKey(Editor& ed);   // E: EraseAll

// A box, fill or area erase waits for Enter at its second corner.
bool WaitsForCorner(const EditorState& state);

// Draws a box outline from (c1, r1) to (c2, r2), c1 <= c2 and r1 <= r2, in CurFore on the
// background in force. style (either case): 'C' the draw character all round, 'D' double
// line, 'S' single line. With store the cells also go into the design (character, CurFore,
// CurBack). Order: horizontal edges, corners, vertical edges, so on a one-row or one-column
// box the later characters win. Cells off the grid are skipped.
void DrawBox(Editor& ed, int c1, int r1, int c2, int r2, std::uint8_t style, bool store);

// Columns c1..c2 and rows r1..r2 become blanks with ForeGrid := CurBack; BackGrid is kept.
// The screen shows blanks in CurFore on CurBack. Cells off the grid are skipped. An input
// field whose first cell is erased is removed (RemoveInputFields).
void EraseArea(Editor& ed, int c1, int c2, int r1, int r2);

// Asks "Are you sure you want to erase the screen and start over? (Y/N)"; on Yes the design is
// reset, the cursor goes to 40, 12 in Cursor mode and the UsedArea becomes that one cell.
// The StatusLine is redrawn either way.
void EraseAll(Editor& ed);

// Brings the anchor to the upper-left corner; the cursor itself ends on the lower-right.
void NormaliseCorners(EditorState& state);

// Writes ch at a screen cell in the colours in force. A cell off the screen is skipped, and
// the last cell of the screen is written without the scroll the console would do there.
void WriteCell(Editor& ed, int col, int row, std::uint8_t ch);

}  // namespace velm
