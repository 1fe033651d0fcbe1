#pragma once
// Ctrl-K: cut and paste of a rectangle of cells.
//   Ctrl-K B   the cursor is the block's upper-left corner (and Cursor mode is set)
//   Ctrl-K K   the cursor is its lower-right corner; the block is marked
//   Ctrl-K C   at the destination: "Do you want to (C)Copy or (M)Move? " (anything but C
//              moves), then the confirmation; the block's upper-left cell goes to the cursor
// The marks stay until a new Ctrl-K B or Ctrl-K K; a Ctrl-K C, answered Yes or No, uses the
// mark up, so the next one does nothing until Ctrl-K K is given again. Before the first
// Ctrl-K B of the run there is no corner to copy from: Ctrl-K K then says so and marks nothing.
#include "editor/editor.h"

namespace velm {

// Ctrl-K. Reads the second key itself ("^K-" and the letter on row 1) and returns with a
// blank in LastKey, so the loop does nothing more for it.
void HandleBlockKey(Editor& ed);

// A marked block waits for Ctrl-K C at its destination.
bool WaitsForDestination(const EditorState& state);

// Copies (or moves, with MoveBlock) the marked block so that its upper-left cell lands on
// (DestCol, DestRow). The block goes through a copy of its cells first, so an overlapping
// destination receives the cells as they were; a move clears the source (blank, colour 14
// on 0) before the paste. Target cells past column 79 or row 24 are dropped; the others land
// in place and widen the UsedArea. A move takes along every input field whose first cell lies
// in the block (MoveInputFields); a copy leaves the fields as they are.
void CopyBlock(Design& design, const EditorState& state);

}  // namespace velm
