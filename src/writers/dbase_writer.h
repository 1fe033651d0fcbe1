#pragma once
// The dBASE III Plus program writer: the design as a command file of SET COLOR lines, one
// @ ... SAY per stretch of a row in one colour, the input fields' STORE and @ ... GET lines
// and a closing READ.
//
// Where the plain rules would give a program that dBASE refuses or that draws the screen
// wrongly, it is written so that it does not:
// - positions count from 0, as @ row,col does (design row 1, column 1 is @ 0,0);
// - SET COLOR TO takes foreground/background (a comma would set the enhanced colours and
//   lose every background), and black is N (0 written W+ painted black backgrounds white);
// - an apostrophe in the text is spliced in as "'" ('It'+"'"+'s'), a byte that would end the
//   line or the file (26) as CHR(26), and a byte the screen would act on (0, 7 to 13) is a
//   blank, so each SAY is one valid string expression;
// - no line is longer than dBASE's 254 characters: a longer SAY is split, the next one
//   starting at the column where the one before stopped;
// - a background change is written wherever the background differs, and text of any colour
//   (black too) starts a foreground change;
// - the input-field marks (254) are blanks in the file only; the design keeps them;
// - a blinking cell (a text colour from 16 up or a background from 8 up) gets "*" on its text
//   colour (GR+*/B), its background the colour 0 to 7 it shows.
#include <cstdint>
#include <string>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

// The letters SET COLOR TO takes for a text colour: N B G BG R RB GR W for 0 to 7, the same
// with + for 8 to 15, and with * added (blinking) for 16 and above (the colour mod 16).
// A background takes the letters of its colour mod 8, as the screen shows it.
std::string DbaseColourLetters(int colour);

// Builds the command file from the design; the rows are design.Used as the Save menu left
// them.
GeneratedFile BuildDbaseProgram(const Design& design, bool colour);

}  // namespace velm
