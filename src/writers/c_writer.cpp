#include "writers/c_writer.h"

#include <array>
#include <string>

#include "writers/output_text.h"

namespace velm {

namespace {

// The octal escape of a byte, three digits always, so a digit after it stays a digit.
std::string OctalEscape(std::uint8_t ch) {
  const std::array<char, 4> text = {'\\', static_cast<char>('0' + (ch >> 6)),
                                    static_cast<char>('0' + ((ch >> 3) & 7)),
                                    static_cast<char>('0' + (ch & 7))};
  return std::string(text.begin(), text.end());
}

// The text that stands for one screen byte inside the printf format string. A question mark
// after another is written \? so that no "??" pair reaches the compiler: a strict ANSI
// compiler, as the DOS compilers were, reads ??= ??/ ??! and the like as trigraphs. Bytes from
// 128 up go in as octal escapes: raw, they are not valid in the source character set, which
// today's compilers refuse or read in an encoding of their own.
void PutFormatChar(OutputText& out, std::uint8_t ch, std::uint8_t before) {
  if (ch == '?' && before == '?') {
    out.Put("\\?");
    return;
  }
  if (ch == 0 || ActedOnByConsole(ch)) {  // the screen shows 0 as a blank; C would end the string
    out.PutChar(' ');
    return;
  }
  switch (ch) {
    case '"': out.Put("\\\""); break;
    case '\\': out.Put("\\\\"); break;
    case '%': out.Put("%%"); break;
    default:
      if (ch == 26 || ch >= 128) out.Put(OctalEscape(ch));
      else out.PutChar(ch);
  }
}

}  // namespace

GeneratedFile BuildCProgram(const Design& design) {
  OutputText out;
  out.Line("#include <stdio.h>");
  out.Line("int main()");
  out.Line("{");
  const WriterBounds bounds = ClampedBounds(design.Used);
  for (int row = bounds.first_row; row <= bounds.last_row; ++row) {
    out.Put("printf(\"");
    if (RowIsEmpty(design, row, bounds.first_col, bounds.last_col)) {
      out.PutChar(' ');
    } else {
      for (int col = 1; col <= bounds.last_col; ++col)
        PutFormatChar(out, design.CharGrid.Get(col, row),
                      col > 1 ? design.CharGrid.Get(col - 1, row) : 0);
    }
    out.Put("\\n\");").EndLine();
  }
  // Without it a C89 program's exit status is whatever the last printf left.
  out.Line("return 0;");
  out.Line("}");
  return FinishedFile(out.Bytes(), ScannedStartColours(design));
}

}  // namespace velm
