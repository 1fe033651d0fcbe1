#include "writers/pascal_writer.h"

#include <algorithm>
#include <array>

#include "platform/dos_files.h"
#include "writers/routine_texts.h"
#include "writers/save_menu.h"

namespace velm {

namespace {

constexpr std::uint8_t kApostrophe = 39;
constexpr std::size_t kNumberWidth = 5;  // the most a teletype number is written with

constexpr std::array<std::string_view, 13> kHeadAfterName = {
    "Uses",
    "   DOS,",
    "   CRT;",
    "",
    "Type",
    "   String80 = String[80];",
    "   smallString = String[5];",
    "var",
    "   integervar : integer;",
    "   Stringvar  : String80;",
    "   realvar    : real;",
    "   quote,ch   : char;",
    " ",
};

// Bytes that would end the Pascal source line (LF, CR) or the source file (Ctrl-Z) inside a
// string constant; they are spliced in as control-character constants instead.
bool BreaksPascalString(std::uint8_t ch) { return ch == 10 || ch == 13 || ch == 26; }

void PutSplicedControl(OutputText& out, std::uint8_t ch) {
  out.Put("'#").PutNumber(ch).PutChar(kApostrophe);
}

// A Pascal string constant holding the text: apostrophes doubled, line-breaking bytes spliced.
std::string PascalStringConstant(std::string_view text) {
  OutputText out;
  out.PutChar(kApostrophe);
  for (const char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch == kApostrophe)
      out.PutChar(kApostrophe).PutChar(kApostrophe);
    else if (BreaksPascalString(ch))
      PutSplicedControl(out, ch);
    else
      out.PutChar(ch);
  }
  out.PutChar(kApostrophe);
  return out.Bytes();
}

std::string ShortNumber(long number) { return DecimalText(number).substr(0, kNumberWidth); }

void OpenWrite(OutputText& out) { out.Put("write(").PutChar(kApostrophe); }
void CloseWrite(OutputText& out) { out.PutChar(kApostrophe).Put(");").EndLine(); }

void PutGotoXY(OutputText& out, int col, int row) {
  out.Put("gotoxy(").PutNumber(col).Put(",").PutNumber(row).Put(");").EndLine();
}

struct RunningColours {
  std::int16_t fore;
  std::int16_t back;
};

void WriteRow(OutputText& out, const Design& design, int row, int first_col, int last_col,
              bool span_test, bool colour, RunningColours& running) {
  PutGotoXY(out, first_col, row);
  OpenWrite(out);
  for (int col = first_col; col <= last_col; ++col) {
    const std::int16_t fore = design.ForeGrid.Get(col, row);
    if (fore != running.fore && span_test && fore != 0) {
      running.fore = fore;
      CloseWrite(out);
      PutGotoXY(out, col, row);
      if (colour) out.Put("textcolor(").PutNumber(running.fore).Put(");").EndLine();
      OpenWrite(out);
    }
    const std::int16_t back = design.BackGrid.Get(col, row);
    if (colour && back != running.back) {
      running.back = back;
      CloseWrite(out);
      out.Put("TextBackground(").PutNumber(running.back).Put(");").EndLine();
      OpenWrite(out);
    }
    const std::uint8_t ch = design.CharGrid.Get(col, row);
    if (ch == kApostrophe) {
      out.PutChar(kApostrophe).Put(",quote,").PutChar(kApostrophe);
    } else if (BreaksPascalString(ch)) {
      PutSplicedControl(out, ch);
    } else {
      out.PutChar(ch);
    }
  }
  CloseWrite(out);
}

}  // namespace

std::string TeletypeStatement(const TeletypeLine& line) {
  return "TeleType(" + ShortNumber(line.Col) + "," + ShortNumber(line.Row) + "," +
         ShortNumber(line.Frequency) + "," + ShortNumber(line.DelayFactor) + "," +
         PascalStringConstant(line.Text) + ");";
}

PascalProgram BuildPascalProgram(const Design& design, std::string_view program_name,
                                 std::int16_t cursor_col, PascalAnswers answers) {
  OutputText out;
  out.Put("program ").Put(program_name).Put(";").EndLine();
  for (const std::string_view line : kHeadAfterName) out.Line(line);

  RunningColours running{};
  ScanStartColours(design, running.fore, running.back);

  if (design.HasInputFields)
    for (const std::string_view line : kPascalInputSupportText) out.Line(line);
  if (design.HasTeletype)
    for (const std::string_view line : kPascalTeletypeText) out.Line(line);
  out.Line("begin");
  out.Line(answers.fast_screens ? "   DirectVideo := True;" : "   DirectVideo := False;");
  out.Line("   quote := (#39);");
  out.Line("   clrscr;");
  if (answers.colour) {
    out.Put("   TextColor(").PutNumber(running.fore).Put(");").EndLine();
    out.Put("   TextBackground(").PutNumber(running.back).Put(");").EndLine();
  }

  // Only cells on the grid are written, whatever bounds a loaded design brought.
  const UsedArea& used = design.Used;
  const int first_col = std::max<int>(used.FirstCol, 1);
  const int last_col = std::min<int>(used.LastCol, kGridColumns);
  const int first_row = std::max<int>(used.FirstRow, 1);
  const int last_row = std::min<int>(used.LastRow, kGridRows);
  for (int row = first_row; row <= last_row; ++row) {
    if (RowIsEmpty(design, row, first_col, last_col) || first_col >= last_col) continue;
    const bool span_test =
        TextUpToCursor(design, cursor_col, row) && TextFromCursor(design, cursor_col, row);
    WriteRow(out, design, row, first_col, last_col, span_test, answers.colour, running);
  }

  const int teletype_count = std::clamp<int>(design.TeletypeCount, 0, kTableSlots);
  std::int16_t previous_fore = 0;
  for (int slot = 1; slot <= teletype_count; ++slot) {
    const TeletypeLine line = design.Teletypes.Get(slot);
    if (line.Fore != previous_fore) out.Put("TextColor(").Put(ShortNumber(line.Fore)).Put(");").EndLine();
    previous_fore = line.Fore;
    out.Line(TeletypeStatement(line));
  }

  const int field_count = std::clamp<int>(design.InputFieldCount, 0, kTableSlots);
  for (int slot = 1; slot <= field_count; ++slot) out.Line(design.InputFields.Get(slot).PascalSnippet);

  out.Line("end.");
  return PascalProgram{out.Bytes(), running.fore, running.back};
}

bool WritePascalProgram(Editor& ed) {
  Console& con = ed.console;
  EditorState& st = ed.state;

  ClearMessageLine(ed);
  con.Write("Do you want color? (Y/N) ");
  PascalAnswers answers;
  answers.colour = AskYesNo(ed);

  const std::string file_name = FileNameWithDefault(st, ".PAS");
  ShowCreatingMessage(ed, file_name);
  std::string program_name = st.ProgramName;
  StripColon(program_name);

  ClearMessageLine(ed);
  con.Write("Do you want fast screens? (Y/N): ");
  answers.fast_screens = AskYesNo(ed);

  // The program line takes the file's own name: a folder in it would not compile.
  const PascalProgram program =
      BuildPascalProgram(ed.design, DosBaseName(program_name), st.CursorCol, answers);
  const bool written = WriteOutputFile(ed, file_name, program.bytes);
  if (written) {
    st.ProgramName = program_name;
    st.CurFore = program.CurFore;
    st.CurBack = program.CurBack;
    ClearMessageLine(ed);
  }
  ShowStatusLine(ed);
  return written;
}

}  // namespace velm
