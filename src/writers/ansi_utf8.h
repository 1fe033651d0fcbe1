#pragma once
// The ANSI file for a modern terminal: the same escape sequences, each screen character
// written as its Unicode glyph in UTF-8 instead of its code page 437 byte, so that `cat`
// shows the design on any UTF-8 terminal. No glyph is a byte a terminal acts on, so every
// cell is written as its own glyph, the ones the code page 437 file must blank (7 to 10, 13,
// 26 and 27: the bullet, the arrows, the musical note ...) included.
#include "writers/ansi_writer.h"

namespace velm {

// The ANSI file of the design (as BuildAnsiFile) with every cell's own glyph in UTF-8.
GeneratedFile BuildAnsiUtf8File(const Design& design, bool clear_screen);

}  // namespace velm
