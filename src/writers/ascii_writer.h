#pragma once
// The ASCII file writer: the characters of the design's used area as a plain text file, one
// line per screen row, with leading blank lines and blanks that put every character at its
// design row and column. Colours, input fields and teletype lines are left out. The ASCII
// import reads such files back.
#include <string>
#include <string_view>

#include "editor/design.h"

namespace velm {

// n blanks: none for n of 0 or less, never more than 80.
std::string Blanks(int n);

struct AsciiFile {
  std::string bytes;
  std::string last_row_text;  // the last row's characters, what LineBuffer keeps
};

// Builds the file from design.Used as it stands: FirstRow - 1 lines of one blank, then for
// every row FirstRow..LastRow the line Blanks(FirstCol - 1) and the row's characters
// FirstCol..LastCol. Bytes 10, 13 and 26 are written as blanks so that the file keeps one
// line per row and reads back whole, and the tab (9) so that what follows it keeps its
// column (a text tool, and the ASCII import, move on to the next tab stop at a tab).
AsciiFile BuildAsciiFile(const Design& design);

}  // namespace velm
