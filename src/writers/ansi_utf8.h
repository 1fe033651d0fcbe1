#pragma once
// The ANSI file for a modern terminal: the same escape sequences, each screen character
// written as its Unicode glyph in UTF-8 instead of its code page 437 byte, so that `cat`
// shows the design on any UTF-8 terminal.
#include <string>
#include <string_view>

namespace velm {

// Converts an ANSI stream of code page 437 bytes. A control sequence (ESC [ parameters and
// one final byte from @ to ~) is copied as it stands; every other byte, an ESC that starts
// no sequence included, becomes its glyph (character 0 a blank, the control codes the
// smiley, heart, arrows ... that a PC screen shows).
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace velm
