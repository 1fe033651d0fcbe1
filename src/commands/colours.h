#pragma once
// Choosing what the editor draws with: the colours (C) and the draw character (G with its
// table, R by number).
#include "editor/editor.h"

namespace velm {

// C: "<T> Text color     <B> Background color --> ", one key read into LastKey (the loop
// tests it again afterwards, so Ctrl-B there still moves the cursor to row 24). T (either
// case) asks for a text colour with the choices 1..15, any other key for a background colour
// with the choices 1..8; the number is read into ColourNumber until its low 8 bits lie in
// 0..255 or 0..8. An empty entry keeps ColourNumber. T sets CurFore, B sets CurBack, any
// other key neither; the whole number is kept, only its low 8 bits reach screen and grids.
void HandleColourKey(Editor& ed);
// G: ShowCharTable, then ReadDrawChar with the table still shown, then the design redrawn and
// the cursor cell coloured as for R.
void HandleCharTableKey(Editor& ed);
// R: ReadDrawChar, then the cursor cell takes CurFore and CurBack in the design and shows
// DrawChar. A cancelled entry changes no cell: the cursor block is shown instead.
void HandleCharNumberKey(Editor& ed);

// The MessageLine cleared and the numbers 1..min(limit, 15) written in their own colours,
// each right-aligned in 3 characters, then " Color --> " in the last of them.
void ShowColourChoices(Editor& ed, int limit);

// Leaves Cursor mode, cancels a pending box and asks "Character number --> ". The number 72
// or an empty entry cancels: Cursor mode is set and DrawChar and the cell stay. Any other
// number makes its low 8 bits DrawChar and puts it into CharGrid and onto the screen at the
// cursor in the colours in force, leaving the editor in Draw mode. False when cancelled.
bool ReadDrawChar(Editor& ed);

// Clears the screen and shows the characters 123..255 with their numbers in seven columns of
// 19 entries inside a double frame from 2, 2 to 75, 23. Screen only: the design is never
// written, also while a box is pending. The caller restores the screen.
void ShowCharTable(Editor& ed);

}  // namespace velm
