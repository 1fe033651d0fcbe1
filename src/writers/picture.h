#pragma once
// The design as a picture (PNG), for documentation and reviews: its cells drawn as a PC text
// screen shows them, in the 8 x 16 font of code page 437 and the 16 VGA colours, through
// libansilove. 80 columns of 8 pixels, 16 pixels a row.
#include <string>
#include <string_view>

#include "editor/design.h"

namespace velm {

inline constexpr int kPictureColumns = 80;

// The rows first_row..last_row (1-based, inside 1..25) as character/attribute pairs, 80 a
// row: the form of a binary screen file (ansilove -t bin). The attribute is the one the
// editor's screen shows for the cell (CellAttribute), with the blink bit cleared: a picture
// cannot blink, so a blinking cell is drawn steady in its colours.
std::string PictureCells(const Design& design, int first_row, int last_row);

struct Picture {
  bool ok = false;
  std::string png;    // the PNG file's bytes
  std::string error;  // why it could not be drawn
};

// Draws character/attribute pairs, 80 cells a row, as a PNG.
Picture RenderPicture(std::string_view cells);

}  // namespace velm
