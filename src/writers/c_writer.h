#pragma once
// The C program writer: the design's rows as a small C program whose main prints them with
// one printf call per row, from column 1, so each row keeps its distance from the left edge.
// It sets no colours and positions no cursor. The program compiles with today's compilers
// (it includes stdio.h and declares int main()) as well as with those of the DOS era.
#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

// Builds the whole .C file for rows design.Used.FirstRow..LastRow (already trimmed), each
// written from column 1 to Used.LastCol; a row that is empty within FirstCol..LastCol is
// written as a call that prints one blank. Characters C reads specially in a printf format
// are escaped so the program prints them: the double quote as \", the backslash as \\ and
// the percent sign as %%, a question mark after another as \? (no trigraph can form). Bytes
// from 128 up and 26 go in as three-digit octal escapes (\311), which every compiler reads
// the same whatever its source encoding; a cell holding 0, or a byte a terminal acts on
// (ActedOnByConsole), prints a blank, so each row keeps its columns. main ends with
// return 0, so the program exits 0 also when built as C89. The program writes no colours;
// the running colours are the colour scan's.
GeneratedFile BuildCProgram(const Design& design);

}  // namespace velm
