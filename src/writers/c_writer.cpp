#include "writers/c_writer.h"

#include <algorithm>

#include "writers/save_menu.h"

namespace velm {

namespace {

// The text that stands for one screen byte inside the printf format string.
void PutFormatChar(OutputText& out, std::uint8_t ch) {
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

std::string BuildCProgram(const Design& design) {
  OutputText out;
  out.Line("#include <stdio.h>");
  out.Line("int main()");
  out.Line("{");
  const UsedArea& used = design.Used;
  const int last_col = std::min<int>(used.LastCol, kGridColumns);
  const int first_row = std::max<int>(used.FirstRow, 1);
  const int last_row = std::min<int>(used.LastRow, kGridRows);
  for (int row = first_row; row <= last_row; ++row) {
    out.Put("printf(\"");
    if (RowIsEmpty(design, row, used.FirstCol, used.LastCol)) {
      out.PutChar(' ');
    } else {
      for (int col = 1; col <= last_col; ++col) PutFormatChar(out, design.CharGrid.Get(col, row));
    }
    out.Put("\\n\");").EndLine();
  }
  out.Line("}");
  return out.Bytes();
}

bool WriteCProgram(Editor& ed) {
  EditorState& st = ed.state;
  const std::string file_name = FileNameWithDefault(st, ".C");
  ShowCreatingMessage(ed, file_name);
  const bool written = WriteOutputFile(ed, file_name, BuildCProgram(ed.design));
  if (written) {
    ScanStartColours(ed.design, st.CurFore, st.CurBack);
    ClearMessageLine(ed);
  }
  ShowStatusLine(ed);
  return written;
}

}  // namespace velm
