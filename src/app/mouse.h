#pragma once
// The mouse at the command level, for terminals that report it: a press of the first button
// on a design cell moves the cursor there as a cursor move does (clamped to 1..79 x 1..24,
// the UsedArea grown, the cell painted in Draw mode); moving with the button held moves the
// cursor on, cell by cell as the arrow keys would, through every cell between the reports,
// so a fast drag paints without holes. A pending box, fill, erase or block mark simply gets
// its opposite corner, ready for Enter. A press on row 25 (the StatusLine) or outside the
// 80 x 25 screen does nothing, and neither does a drag that did not start with such a press.
#include "editor/editor.h"

namespace velm {

void HandleMouse(Editor& ed, const MouseEvent& event);

}  // namespace velm
