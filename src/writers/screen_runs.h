#pragma once
// A design as the writers for today's terminal libraries (C with ncurses, Python curses) draw
// it: runs of cells in one set of colours, as UTF-8 glyphs, and the teletype lines to type.
// The cells are those the editor shows (columns FirstCol..LastCol of rows 1..LastRow), every
// one of them, blanks too, so each keeps its background.
#include <string>
#include <string_view>
#include <vector>

#include "editor/design.h"

namespace velm {

// The attribute (CellAttribute, the one rule for colours) of the design's cell at (col, row).
std::uint8_t DesignCellAttribute(const Design& design, int col, int row);

// An attribute as C and Python write it: 0x1F.
std::string AttributeLiteral(std::uint8_t attribute);

// Cells side by side on one row in one attribute.
struct ScreenRun {
  int row = 1, col = 1;   // the first cell, 1-based
  std::uint8_t attribute = 7;
  std::string glyphs;     // UTF-8, one character a cell
  std::string bytes;      // the same cells as code page 437 bytes
};

std::vector<ScreenRun> DesignRuns(const Design& design);

// A teletype line the program types out, one letter at a time.
struct TeletypeRun {
  int row = 1, col = 1;
  int frequency = 0;      // a tone (the terminal's bell) before each letter when above 0
  int delay_ms = 0;       // the tone's length; the pause after a letter is twice as long
  std::uint8_t attribute = 7;  // its Fore on background 0, as the editor plays it
  std::string glyphs;     // UTF-8, cut to the letters its row holds from its column
};

// The lines the editor plays back (Col and Row above 0, on the grid), in slot order.
std::vector<TeletypeRun> DesignTeletypeRuns(const Design& design);

// The program name made a C or Python name: lower case, every character that cannot stand in
// one made "_", a "_" before a leading digit or for an empty name. "MY-DEMO" gives my_demo.
std::string CursesProgramIdentifier(std::string_view program_name);

}  // namespace velm
