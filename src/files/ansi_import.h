#pragma once
// The ANSI screen import: an ANSI screen file shown through the ANSI interpreter and every cell
// of the screen then captured into the design, ready to edit and to save in any format.
#include <string_view>

#include "editor/editor.h"

namespace velm {

// Imports the ANSI screen file `name` (as typed at the load prompt, upper-cased; no extension
// is added). Its caller has made sure the file exists. The UsedArea becomes columns 1..80,
// rows 1..24, VideoSegment follows the display, the design is reset, the screen is cleared in
// light grey on black with the cursor at column 1, row 1, the file is drawn there (wrap on,
// attribute 07 at first) and then all 80 x 25 cells go into the grids: the character into
// CharGrid, the attribute's low 4 bits into ForeGrid and its high 4 bits into BackGrid (so a
// blinking cell has a background of 8 to 15). Row 25 is captured too but lies outside the
// UsedArea. A file that cannot be read is reported and changes nothing.
void ImportAnsiScreen(Editor& ed, std::string_view name);

// What that import gives for these bytes on a fresh editor, shown nowhere (the export of an
// ANSI file).
Design AnsiScreenDesign(std::string_view bytes);

}  // namespace velm
