#pragma once
// Code page 437 as a PC text screen shows it: the Unicode glyph of each of the 256 codes
// (0 as a blank, the control codes as the smiley, heart, arrows ...), and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

char32_t Cp437ToUnicode(std::uint8_t code);
// Appends the character's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t ch);
// The characters of a UTF-8 text; nothing when it is not valid UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, a code past U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// The code page 437 code of a typed character, when code page 437 has it. Control
// characters (below 32, and 127) come back as themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

}  // namespace velm
