#pragma once
// The parts of a terminal's description (terminfo) that the screen renderer and the terminal
// monitor use, read from one table of capability names. The strings are kept as the
// description gives them, without padding marks; parameterised ones are filled with
// FilledCap when used. A test can read a real description by name and change any field.
#include <optional>
#include <string>
#include <string_view>

namespace velm {

struct TerminalCaps {
  // Screen and modes.
  std::string clear, smcup, rmcup, smkx, rmkx, cnorm, civis, bel;
  // Cursor movement.
  std::string cup, hpa, vpa, home, cr, cuf1, cub1, cuu1, cud1, cuf, cub, cuu, cud;
  // Erasing: to the end of the line, and a count of characters from the cursor.
  std::string el, ech;
  // Attributes and colours.
  std::string sgr0, bold, blink, rev, rmul, setaf, setab;
  // Automatic margins off and on again, for the bottom-right cell.
  std::string rmam, smam;
  // The cursor's shape (tmux's and xterm's extensions): set with a DECSCUSR number, reset.
  std::string set_shape, reset_shape;
  // Bracketed paste on and off (BE, BD): pasted text then comes between two markers.
  std::string paste_on, paste_off;
  bool auto_margins = false;       // am: writing the last column moves to the next line
  bool eat_newline = false;        // xenl: ... but only with the next character
  bool back_colour_erase = false;  // bce: erasing fills with the current background
  int colours = -1, width = -1, height = -1;  // the size the description gives
};

// The capabilities of the description set up by setupterm (cur_term).
TerminalCaps CapsOfCurrentTerminal();
// The capabilities of the terminal type `term` from the terminfo database, or nothing when it
// is not known there. The description set up before (if any) stays the current one.
std::optional<TerminalCaps> CapsOfTerminal(const std::string& term);

// A terminfo string without its padding marks ("$<5>"), which only tputs understands.
std::string WithoutPadding(std::string_view cap);
// A parameterised capability with its arguments filled in; empty without the capability.
std::string FilledCap(const std::string& cap, long a);
std::string FilledCap(const std::string& cap, long a, long b);

}  // namespace velm
