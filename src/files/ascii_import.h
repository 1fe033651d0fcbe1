#pragma once
// A: lays a plain text file over the design. The first 24 lines of the file become rows 1 to
// 24 from column 1, in the current text colour; blanks leave the design's cells as they are.
//
// The file is read as a text file: a line ends at CR, at CR LF or at a lone LF (the way Linux
// text files end their lines), a character 26 ends the file, a tab moves on to the next
// multiple of 8 columns (the blanks it passes leave the cells as they are), and a line keeps
// its first 80 characters. Every other byte, control characters included, is placed
// unchanged. A file that is valid UTF-8 and holds a multi-byte character (IsUtf8Text) is
// decoded, each character placed as its code page 437 glyph (U+2192 as the code 26, placed,
// not ending the file) or as `?` where code page 437 has none. Lines past the 24th are read
// only for their length (they still widen the used area, up to column 80), so a file of any
// size is read in bounded memory.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace velm {

inline constexpr std::string_view kAsciiExtension = ".ASC";
inline constexpr int kImportRows = 24;

// What a text file lays over the design.
struct AsciiText {
  std::array<std::string, kImportRows> rows;  // lines 1..24, each at most 80 characters
  int longest = 0;                            // the longest line of the whole file, at most 80
  std::size_t missing = 0;                    // characters placed as ? for want of a glyph
  bool operator==(const AsciiText&) const = default;
};

// The lines of a text file, given a character at a time.
class AsciiLines {
 public:
  void Put(TextChar c);
  // A 26 ended the file.
  bool Ended() const { return ended_; }
  // Nothing later can change the text: it ended, or 24 lines are in and one line has
  // reached 80 characters.
  bool Complete() const;
  const AsciiText& Text() const { return text_; }

 private:
  void Place(std::uint8_t code, bool missing);
  void EndLine();

  AsciiText text_;
  std::size_t line_ = 0;         // index of the line being read; past 23 it is not kept
  std::size_t line_length_ = 0;  // characters of that line, counted up to 80
  bool after_cr_ = false;        // the byte before was a CR, so an LF now belongs to it
  bool ended_ = false;           // a 26 was read
};

// Reads a text file piece by piece, so a file need not be held whole. Lines may be split
// anywhere between pieces, a CR LF pair and a UTF-8 character too. The file is read both as
// code page 437 bytes and as UTF-8 until it is plain which it is.
class AsciiTextReader {
 public:
  void Feed(std::string_view bytes);
  // True once nothing later in the file can change the result: a 26 ended it, or it is not
  // UTF-8 and the code page 437 reading is complete.
  bool Complete() const;
  // The text as the whole file (up to a 26) gives it.
  const AsciiText& Result() const;

 private:
  AsciiLines cp437_, utf8_;
  Utf8Decoder decoder_;
  bool first_char_ = true;  // for the byte order mark
};

// The whole file at once: what the import lays over the design for these bytes.
AsciiText ReadAsciiText(std::string_view bytes);

// A text file at a host path read as the import reads it: a piece at a time until nothing
// later can change the text, so a file of any size is read in bounded memory. Nothing, with
// `error` set, when it cannot be read.
std::optional<AsciiText> ReadAsciiFile(const std::string& path, FileError& error);

// Key A. Sets Cursor mode and the used area to columns 1..79 (80 stays 80) and rows 1..24,
// asks "Filename to import --> " (".ASC" added to a name without a dot) and, once the file
// is found and read, "Do you want to Merge new file in with this screen? (Y/N) "; No offers
// the erase of the whole screen first. The text is then laid over the design and the cursor
// put back where it stood; the text shows on each cell's own background, as a redraw shows
// it. A missing file says "File NAME not found." for 2 seconds (a name too long for row 1
// shortened from its front) and an unreadable one why it cannot be read; either way the
// design is left as it was.
void ImportAscii(Editor& ed);

// What A lays over a fresh design for a text file (ReadAsciiText), shown nowhere (the export
// of a text file): the used area columns 1 to 79 (80 when a line reaches it) and rows 1 to
// 24, the text in the start's text colour, 14, on black.
Design AsciiTextDesign(const AsciiText& text);

}  // namespace velm
