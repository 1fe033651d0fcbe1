#pragma once
// Code page 437 as a PC text screen shows it: the Unicode glyph of each of the 256 codes
// (0 as a blank, the control codes as the smiley, heart, arrows ...), and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

char32_t Cp437ToUnicode(std::uint8_t code);
// Appends the character's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t ch);

// The code page 437 code of a typed character, when code page 437 has it. Control
// characters (below 32, and 127) come back as themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// ---- UTF-8 text ------------------------------------------------------------------------------

// One UTF-8 character at the front of `bytes`, read strictly: the shortest form only, no
// surrogates, nothing past U+10FFFF. kCutShort: the bytes end inside a character whose bytes
// so far are valid.
struct Utf8Char {
  enum class Kind { kCharacter, kInvalid, kCutShort };
  Kind kind = Kind::kInvalid;
  char32_t ch = 0;
  std::size_t length = 0;  // the bytes the character takes (kCharacter)
};
Utf8Char ReadUtf8Char(std::string_view bytes);
// The characters of a whole UTF-8 text, read as ReadUtf8Char reads them; nothing when any
// part of it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// UTF-8 given a byte at a time (a file read in pieces). Once a byte breaks the rules the
// text is not UTF-8: Broken() holds and nothing more comes.
class Utf8Decoder {
 public:
  // The character this byte completes, if it completes one.
  std::optional<char32_t> Take(std::uint8_t byte);
  bool Broken() const { return broken_; }
  // Valid so far, no character left unfinished, and at least one multi-byte character.
  bool IsUtf8Text() const { return !broken_ && pending_.empty() && multi_byte_; }

 private:
  std::string pending_;  // the bytes of the character begun
  bool broken_ = false;
  bool multi_byte_ = false;
};

// How the editor reads a text file written elsewhere (A, and L of an ANSI screen): a file
// that is valid UTF-8 throughout and holds at least one multi-byte character is UTF-8, as a
// Linux tool writes it; any other file (plain ASCII, or code page 437 bytes, even where a
// few of them happen to form UTF-8) is code page 437 bytes, as a DOS tool writes it.
bool IsUtf8Text(std::string_view bytes);

// U+FEFF, which some tools put at the start of a UTF-8 file; it is no character of the text.
inline constexpr char32_t kByteOrderMark = 0xFEFF;

// One character of a text file as the screen takes it: its code page 437 code; whether it
// came as a glyph (a UTF-8 character from U+0080 up, such as U+2192 for the code 26), which
// is shown and never acted on as a control code; and whether code page 437 lacks it, so that
// it shows as `?`.
struct TextChar {
  std::uint8_t code = ' ';
  bool glyph = false;
  bool missing = false;
};
// A code page 437 byte: a control code is a control code.
constexpr TextChar Cp437TextChar(std::uint8_t byte) { return {byte, byte >= 0x80, false}; }
// A character of UTF-8 text: ASCII as itself (its control codes acting), every other
// character as the glyph that shows it, or `?`.
TextChar Utf8TextChar(char32_t ch);

}  // namespace velm
