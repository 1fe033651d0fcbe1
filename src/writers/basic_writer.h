#pragma once
// The BASIC program writer: the design as a line-numbered BASICA program that clears the
// screen, draws every written row with LOCATE, COLOR and PRINT, reads the input fields (the
// string fields through its own input subroutine at lines 50000 to 55040) and ends.
//
// Where the plain rules would give a program that loses part of the screen or stops with an
// error on a real BASICA, the program is written so that it does not:
// - a print that ends on row 24, or that fills row 23 up to column 80, ends with a
//   semicolon, so the screen does not scroll up; the cursor then waits to wrap, and a row
//   that starts in column 80 after it is located to column 1 first, so its print does not
//   start on the row below; for the same reason a program with a string field in column 80
//   enters its string subroutine by way of column 1 (line 50120);
// - no program line is longer than BASICA's 255 characters: a longer print is split into
//   several prints joined by a trailing semicolon;
// - a background change is written wherever the background differs, and text of any colour
//   (black too) starts a foreground change;
// - COLOR takes the colours the cell shows by the one attribute rule: the text colour's low 4
//   bits plus 16 when the cell blinks (a text colour from 16 up or a background from 8 up),
//   the background's low 3 bits;
// - bytes that would break the file (0 and 26) are printed as CHR$(n); bytes that PRINT acts
//   on instead of showing them (7, 9 to 13, 28 to 31: bell, tab, line feed, home, clear
//   screen, carriage return, cursor moves) are printed as blanks, so the rest of the row stays
//   in its columns, and their glyphs are then POKEd into screen memory (B800h, or B000h in
//   video mode 7) by a line after the row;
// - a program whose line numbers would reach 40000 (the END line) is refused, and so is one
//   that would not run in BASICA's memory: its loaded lines (BasicLoadedBytes) and room for
//   its variables and strings (the fields' among them) must fit in kBasicaMemory.
#include <cstdint>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

inline constexpr int kBasicEndLine = 40000;

// Builds the program from the design; the rows are design.Used as the Save menu left them.
// A program too long for its line numbers or for BASICA's memory comes back with `refusal`
// set and no bytes.
GeneratedFile BuildBasicProgram(const Design& design);

}  // namespace velm
