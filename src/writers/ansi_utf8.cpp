/*
 * Runs BuildAnsiFile with a character mapping that appends UTF-8, leaving layout and colours to
 * it.
 */
#include "writers/ansi_utf8.h"

#include <cstdint>

#include "platform/cp437.h"

namespace velm {

namespace {

void AppendGlyph(std::string& out, std::uint8_t ch) { AppendUtf8(out, Cp437ToUnicode(ch)); }

// With false, byte 7 is not turned into a blank, so its text colour is corrected too.
constexpr AnsiCharacters kUtf8Glyphs{AppendGlyph, false};

}  // namespace

GeneratedFile BuildAnsiUtf8File(const Design& design, bool clear_screen) {
  return BuildAnsiFile(design, clear_screen, kUtf8Glyphs);
}

}  // namespace velm
