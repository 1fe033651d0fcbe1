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
// the percent sign as %%, a question mark after another as \? (no trigraph can form); 10,
// 13 and 26 go in as \n, \r and \032 so the source keeps one line per row; a cell holding 0
// prints a blank. Other bytes go in raw. The program writes
// no colours; the running colours are the colour scan's.
GeneratedFile BuildCProgram(const Design& design);

}  // namespace velm
