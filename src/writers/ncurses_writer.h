#pragma once
// The C program for ncursesw: the design drawn cell for cell (UTF-8 glyphs, a colour pair for
// each pair of colours used; bright text colours as 16-colour pairs where the terminal has
// 16 colours and more pairs than the design needs, else as A_BOLD; blinking cells A_BLINK),
// its teletype lines typed out with napms (beep() for a line with a tone) and its input
// fields read with a libform form: a String field of its length, an Integer field
// TYPE_INTEGER from -32768 to 32767, a Real one TYPE_NUMERIC. Tab and Down go to the next
// field, Up and Shift-Tab to the one before, Enter to the next or, on the last, ends the
// form; a field whose number does not pass beeps and keeps the cursor.
//
// For a program named DEMO the file holds draw_demo(WINDOW *), read_demo(struct demo_fields *)
// (one member a field, named by its identifier; a String's member holds its text) and a
// main, left out with -DDEMO_NO_MAIN, that draws, reads and prints each field as
// identifier=value, one a line, once the screen is closed. It builds with
//   cc -std=c99 -Wall -Wextra -Werror DEMO.c -lformw -lncursesw
#include <string_view>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

std::string BuildNcursesProgram(const Design& design, std::string_view program_name);

}  // namespace velm
