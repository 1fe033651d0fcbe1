#pragma once
// A: lays a plain text file over the design. The first 24 lines of the file become rows 1 to
// 24 from column 1, in the current text colour; blanks leave the design's cells as they are.
//
// The file is read as a text file: a line ends at CR, at CR LF or at a lone LF (the way Linux
// text files end their lines), a character 26 ends the file, and a line keeps its first 80
// characters. Every other byte, tabs and control characters included, is placed unchanged.
// Lines past the 24th are read only for their length (they still widen the used area, up to
// column 80), so a file of any size is read in bounded memory.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/console.h"

namespace velm {

inline constexpr std::string_view kAsciiExtension = ".ASC";
inline constexpr int kImportRows = 24;

// What a text file lays over the design.
struct AsciiText {
  std::array<std::string, kImportRows> rows;  // lines 1..24, each at most 80 characters
  int longest = 0;                            // the longest line of the whole file, at most 80
  bool operator==(const AsciiText&) const = default;
};

// Reads a text file piece by piece, so a file need not be held whole. Lines may be split
// anywhere between pieces, a CR LF pair too.
class AsciiTextReader {
 public:
  void Feed(std::string_view bytes);
  // True once nothing later in the file can change the result: a 26 ended it, or 24 lines
  // are in and one line has reached 80 characters.
  bool Complete() const;
  const AsciiText& Result() const { return text_; }

 private:
  void EndLine();

  AsciiText text_;
  std::size_t line_ = 0;         // index of the line being read; past 23 it is not kept
  std::size_t line_length_ = 0;  // characters of that line, counted up to 80
  bool after_cr_ = false;        // the byte before was a CR, so an LF now belongs to it
  bool ended_ = false;           // a 26 was read
};

// The whole file at once: what the import lays over the design for these bytes.
AsciiText ReadAsciiText(std::string_view bytes);

// Key A. Sets Cursor mode and the used area to columns 1..79 (80 stays 80) and rows 1..24,
// asks "Filename to import --> " (".ASC" added to a name without a dot) and, once the file
// is found and read, "Do you want to Merge new file in with this screen? (Y/N) "; No offers
// the erase of the whole screen first. The text is then laid over the design and the cursor
// put back where it stood; the text shows on each cell's own background, as a redraw shows
// it. A missing file says "File NAME not found." for 2 seconds (a name too long for row 1
// shortened from its front) and an unreadable one why it cannot be read; either way the
// design is left as it was.
void ImportAscii(Editor& ed);

}  // namespace velm
