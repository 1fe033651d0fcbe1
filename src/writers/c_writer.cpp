#include "writers/c_writer.h"

#include "writers/save_menu.h"

namespace velm {

namespace {

// The text that stands for one screen byte inside the printf format string. A question mark
// after another is written \? so that no "??" pair reaches the compiler: a strict ANSI
// compiler, as the DOS compilers were, reads ??= ??/ ??! and the like as trigraphs.
void PutFormatChar(OutputText& out, std::uint8_t ch, std::uint8_t before) {
  if (ch == '?' && before == '?') {
    out.Put("\\?");
    return;
  }
  switch (ch) {
    case '"': out.Put("\\\""); break;
    case '\\': out.Put("\\\\"); break;
    case '%': out.Put("%%"); break;
    case 10: out.Put("\\n"); break;
    case 13: out.Put("\\r"); break;
    case 26: out.Put("\\032"); break;  // three octal digits, so a digit after it stays a digit
    case 0: out.PutChar(' '); break;   // the screen shows 0 as a blank; C would end the string
    default: out.PutChar(ch);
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
  out.Line("}");
  return FinishedFile(out.Bytes(), ScannedStartColours(design));
}

}  // namespace velm
