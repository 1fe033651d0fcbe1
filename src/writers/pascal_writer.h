#pragma once
// The Pascal program writer: the design as a Turbo Pascal program that clears the screen,
// draws every written row with its colours, types the teletype lines and reads the input
// fields. The program compiles with Free Pascal in Turbo Pascal mode (fpc -Mtp).
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

struct PascalAnswers {
  bool colour = false;        // "Do you want color? (Y/N) "
  bool fast_screens = false;  // "Do you want fast screens? (Y/N): "
};

// The whole .PAS file and the running colours after it.
using PascalProgram = GeneratedFile;

// Builds the program from the design. The rows written are design.Used as the Save menu
// left it (rows already trimmed); program_name goes into the "program" line made a Pascal
// identifier (PascalProgramIdentifier; the caller strips the drive part).
//
// What differs from the plain rule so that every program compiles in Turbo Pascal and shows
// the design:
// - no source line is longer than 127 characters: a row's write that would be is split into
//   several writes, and a long teletype statement's string into constants joined with "+";
// - character 26, which would end the source file, is spliced into the string as #26
//   ('ab'#26'cd'); the characters 7, 8, 10 and 13, which CRT's Write acts on (a beep, the
//   cursor moved) instead of showing, are written as blanks so the rest of the row keeps
//   its columns;
// - a cell of black text (foreground 0, not a blank) starts a colour change like any other;
// - TextColor and TextBackground take the colours the cell shows by the one attribute rule: a
//   blinking cell (text colour from 16 up or background from 8 up) as text colour + 16, the
//   background as 0 to 7;
// - a teletype text goes in as a Pascal string with each apostrophe doubled, whole however
//   long it is.
PascalProgram BuildPascalProgram(const Design& design, std::string_view program_name,
                                 PascalAnswers answers);

// The teletype statement for one line: "TeleType(" col "," row "," frequency "," delay ","
// text as a Pascal string ");", each number cut to its first 5 characters. Longer than 127
// characters, it goes on over several lines (CR LF between them), the string broken into
// constants joined with "+".
std::string TeletypeStatement(const TeletypeLine& line);

// The name as a Pascal identifier for the "program" line: each character that cannot stand in
// an identifier becomes "_", a leading digit (or an empty name) gets a "_" in front, and a
// reserved word or an identifier the program declares or uses gets a "_" after it:
// MY-DEMO gives MY_DEMO, 1ST _1ST, MENU.PAS MENU_PAS, CRT CRT_.
std::string PascalProgramIdentifier(std::string_view name);

// Free Pascal on Linux looks in the program's folder for the units the program uses, and for
// the units those use, before its own library: a program file named like one of them
// (SYSTEM, CRT, DOS, STRINGS, UNIX, BASEUNIX, UNIXTYPE, UNIXUTIL, TERMIO, SYSCALL, FPINTRES,
// SI_PRC with fpc 3.2), as a .PAS, .PP or .P file, is taken for that unit and fpc refuses it
// ("UNIT" expected), and any other program compiled in that folder too. For such a file name
// the note the Save menu shows once it is written; empty for any other name.
std::string FreePascalUnitNote(std::string_view file_name);

}  // namespace velm
