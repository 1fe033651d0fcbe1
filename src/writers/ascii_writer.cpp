#include "writers/ascii_writer.h"

#include <algorithm>

#include "writers/output_text.h"
#include "writers/row_walk.h"

namespace velm {

namespace {
constexpr std::uint8_t kTab = 9;
}  // namespace

std::string Blanks(int n) {
  // The clamp comes before the cast, since a negative n would turn into a huge size_t; -1 gives no
  // blanks.
  return std::string(static_cast<std::size_t>(std::clamp(n, 0, kGridColumns)), ' ');
}

AsciiFile BuildAsciiFile(const Design& design) {
  const auto [first_col, last_col, first_row, last_row] = ClampedBounds(design.Used);

  OutputText out;
  for (int row = 1; row < first_row; ++row) out.Line(" ");
  AsciiFile file;
  for (int row = first_row; row <= last_row; ++row) {
    std::string text;
    for (int col = first_col; col <= last_col; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      // A tab would move what follows it to the next tab stop, in the ASCII import and in
      // every text tool alike.
      text.push_back(static_cast<char>(BreaksTextLine(ch) || ch == kTab ? ' ' : ch));
    }
    out.Put(Blanks(first_col - 1)).Put(text).EndLine();
    file.last_row_text = text;
  }
  file.bytes = out.Bytes();
  return file;
}

}  // namespace velm
