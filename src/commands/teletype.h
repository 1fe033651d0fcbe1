#pragma once
// Teletype lines: texts the generated program types out letter by letter with a tone. The Y
// command records one in the TeletypeTable; the text is echoed on the screen but never enters
// the grids.
#include <string_view>

#include "editor/editor.h"

namespace velm {

// Y: "Sound frequency --> " and "Delay factor --> " (typed at column 20 of row 25, where the
// console's line input scrolls the whole screen up a row with each entry), then the text typed
// at the cursor in CurFore on CurBack. Appends the line and moves the cursor length + 1
// columns right, at most to column 80 so that no grid cell past it is ever touched. With 100
// lines held it asks nothing and changes nothing: a beep and "No room for another teletype
// line (100 at most)." held for 2000 ms.
void HandleTeletypeKey(Editor& ed);

// Types the text out at (col, row) in the colour in force, a tone of `frequency` Hz for
// `delay` ms and a pause of 2 x `delay` ms with each character; a key typed meanwhile stops
// it before the next character and stays waiting. A frequency of 0 or less sounds no tone and
// a negative delay counts as 0; the timing is kept otherwise.
void PlayTeletypeLine(Editor& ed, int col, int row, int frequency, int delay,
                      std::string_view text);

}  // namespace velm
