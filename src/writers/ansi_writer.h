#pragma once
// The ANSI file writer: the whole text screen, rows 1 to 24 and columns 1 to 80, as
// characters and ANSI escape sequences (cursor position, optional clear screen, select
// graphic rendition) that redraw the design in its colours on a terminal or an ANSI viewer.
// The file holds no line ends: each row starts with its own cursor-position sequence.
#include <cstdint>
#include <string>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

// Replace the sequence text (the part after ESC) with the one for the background or text
// colour, or, for a text colour without a sequence of its own (0, 16, 24 and up), keep it.
// Background: 0 "[0m", 1..7 "[44m" "[42m" "[46m" "[41m" "[45m" "[43m" "[47m", 8..15 the
// colours of 0..7 blinking, "[5;40m" "[5;44m" ... "[5;47m", 16 and up "[0m". Text colour: 1..7
// "[34m" ... "[37m", 8..15 "[1;30m" ... "[1;37m", 17..23 "[5;34m" ... "[5;37m".
void AnsiBackgroundSequence(int back, std::string& sequence);
void AnsiForegroundSequence(int fore, std::string& sequence);

// How the screen bytes go into the file. The plain file holds the code page 437 byte itself,
// with the bytes an ANSI reader acts on instead of showing (7, 8, 9, 10, 13, 26 and 27) as
// blanks, so the rest of the picture stays whole. Another mapping (each character as its
// Unicode glyph, say) gives the same file in another character set, where nothing conflicts
// with those glyphs and every cell can keep its own.
using AnsiCharacterText = void (*)(std::string& out, std::uint8_t ch);
struct AnsiCharacters {
  AnsiCharacterText append;
  bool blanks_acted_on;
};
void AppendCp437Byte(std::string& out, std::uint8_t ch);
inline constexpr AnsiCharacters kCp437Characters{AppendCp437Byte, true};

// Builds the file from the design; the used area plays no part. The running colours it
// leaves are the last cell's (column 80, row 24). It opens with the sequence
// of the colour scan's background and then that of its text colour, then ESC[2J when
// clear_screen, then each row's cursor position and 80 cells, with a background sequence
// where the background changes and a text-colour sequence where the text colour changes.
//
// Those sequences alone would show some cells wrongly: "[0m" for background 0 also resets
// the text colour, bold and blink stay on after a bright or blinking colour, and text colour
// 0 and 24 and up have no sequence. Where the state they leave differs from the cell's own
// colours (by the one attribute rule, ShowColours), one more select-graphic-rendition
// sequence (from "[0;" when bold or blink must go) sets what differs, just before the character: the text colour and bold only where the
// character shows them (not for a blank, 0 or 255), blink (a bright background in iCE colour
// viewers) and the background always.
//
// The characters go in by `characters` (the code page 437 bytes, acted-on bytes blank).
GeneratedFile BuildAnsiFile(const Design& design, bool clear_screen,
                            const AnsiCharacters& characters = kCp437Characters);

}  // namespace velm
