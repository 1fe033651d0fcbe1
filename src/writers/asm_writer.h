#pragma once
// The assembler program writer: the design's rows as the source of a small 8086 program for
// MS-DOS in MASM syntax. The rows are one message in the data segment, each row followed by
// CR and LF, ended by a dollar sign; MAIN prints it with the DOS print-string function
// (interrupt 21h, function 09h) and returns to DOS.
#include <cstdint>
#include <string>

#include "editor/design.h"

namespace velm {

struct AsmProgram {
  std::string bytes;  // the whole .ASM file
  // Where the row and column counters stop: LastRow when any row is written, LastCol when in
  // addition the columns are not empty. The editor's cursor is left there.
  bool rows_written = false;
  bool cols_written = false;
  std::int16_t last_row = 0;
  std::int16_t last_col = 0;
};

// Builds the program for design.Used (rows already trimmed). Leading "DB CR,LF" lines stand
// for the empty rows counted from row 1; then every row FirstRow..LastRow is written as
// FirstCol - 1 blanks and the row's bytes FirstCol..LastCol on one DB line, continued on
// further DB lines where it would pass 128 characters (the assemblers of the DOS era take no
// longer lines; the label's line counts its label).
//
// So that the source assembles and the program prints the whole screen:
// - an apostrophe is doubled inside the DB string, and 0 and 26 are written as numbers
//   between the strings ('AB',26,'C'), so each line stays one source line;
// - the bytes DOS acts on instead of showing them (7, 8, 9, 10, 13 and 27: a bell, a cursor
//   move, the start of an escape sequence) are written as blanks, so each row keeps its
//   columns;
// - a row that reaches column 80 gets no CR,LF, since printing the 80th character already
//   takes the cursor to the next line;
// - when the message holds a dollar sign, which would end the print-string function's
//   output there, the program writes the message with DOS function 40h to standard output
//   instead, its length taken from MSGLEN EQU $-MSG; the closing DB '$' stays. Without a
//   dollar sign the code is the plain function 09h one.
AsmProgram BuildAsmProgram(const Design& design);

}  // namespace velm
