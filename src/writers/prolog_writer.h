#pragma once
// The Prolog program writer: the design as a Turbo Prolog program whose clause screen(1)
// sets the text attribute, moves the cursor and writes each row with the built-ins
// attribute, cursor and write, reads the input fields, and whose goal shows the screen and
// waits for a key.
//
// Where the plain rules would give a program that Turbo Prolog refuses or that draws the
// screen wrongly, it is written so that it does not:
// - positions count from 0, as cursor(Row,Col) does (design row 1, column 1 is cursor(0,0));
// - a double quote or backslash in the text is escaped (\" and \\), a byte that would end
//   the line or the file (26) goes in as a further write argument ("ab","\26","cd"), and a
//   byte the screen would act on (0, 7 to 13) is a blank;
// - a background change is written wherever the background differs, and the attribute then
//   carries the cell's background;
// - the test clause calls screen(1), the predicate the program declares.
// The attribute number is the cell's colours by the one attribute rule (CellAttribute): text
// colour & 15, background & 7 x 16, and 128 for a blinking cell (a text colour from 16 up or
// a background from 8 up), so it is always 0 to 255.
#include <cstdint>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

// Builds the program from the design; the rows are design.Used as the Save menu left them.
GeneratedFile BuildPrologProgram(const Design& design);

}  // namespace velm
