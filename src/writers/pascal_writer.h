#pragma once
// The Pascal program writer: the design as a Turbo Pascal program that clears the screen,
// draws every written row with its colours, types the teletype lines and reads the input
// fields. The program compiles with Free Pascal in Turbo Pascal mode (fpc -Mtp).
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/console.h"
#include "writers/row_walk.h"

namespace velm {

struct PascalAnswers {
  bool colour = false;        // "Do you want color? (Y/N) "
  bool fast_screens = false;  // "Do you want fast screens? (Y/N): "
};

// The whole .PAS file and the running colours after it.
using PascalProgram = GeneratedFile;

// Builds the program from the design. The rows written are design.Used as the Save menu
// left it (rows already trimmed); program_name goes into the "program" line as given (the
// caller strips the drive part); cursor_col is the column of the text-span test.
//
// Two lines differ from the plain rule so that every program compiles: characters 10, 13
// and 26, which would end a Pascal line or the source file, are written as #10, #13 and #26
// spliced into the string ('ab'#13'cd'); and a teletype text goes in as a Pascal string with
// each apostrophe doubled, the statement kept whole however long it grows.
PascalProgram BuildPascalProgram(const Design& design, std::string_view program_name,
                                 std::int16_t cursor_col, PascalAnswers answers);

// The teletype statement for one line: "TeleType(" col "," row "," frequency "," delay ","
// text as a Pascal string ");", each number cut to its first 5 characters.
std::string TeletypeStatement(const TeletypeLine& line);

// Save menu, key P. Asks the two questions, shows "Creating NAME.PAS" and writes the file.
// On success ProgramName keeps what follows its last colon and CurFore/CurBack take the
// program's running colours; true. A file that cannot be written is reported and leaves the
// editor state as it was; false.
bool WritePascalProgram(Editor& ed);

}  // namespace velm
