#pragma once
// Teletype lines: texts the generated program types out letter by letter with a tone.
#include <string_view>

#include "editor/console.h"

namespace velm {

void HandleTeletypeKey(Editor& ed);  // Y

// Types the text out at (col, row) in the colour in force, a tone of `frequency` Hz for
// `delay` ms and a pause of 2 x `delay` ms with each character; a key typed meanwhile stops
// it before the next character and stays waiting.
void PlayTeletypeLine(Editor& ed, int col, int row, int frequency, int delay,
                      std::string_view text);

}  // namespace velm
