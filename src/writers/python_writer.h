#pragma once
// The Python 3 module for the standard curses module (no other package): the design drawn
// cell for cell as the ncurses program draws it (ncurses_writer.h: the same glyphs, colour
// pairs, bold and blink), its teletype lines typed out, and its input fields read by a small
// line editor of its own, which takes the keys the ncurses program's form takes and checks
// numbers alike (an Integer from -32768 to 32767, a Real with an optional sign and a decimal
// point). The module holds draw(win), read(win) -> dict (each field's identifier: its text,
// int or float) and, run as a program, draws, reads and prints the values as JSON once the
// screen is closed.
#include <string>
#include <string_view>

#include "editor/design.h"

namespace velm {

std::string BuildPythonModule(const Design& design, std::string_view program_name);

}  // namespace velm
