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

// Puts a character of a screen row into the open write.
void PutPascalCell(OutputText& out, std::uint8_t ch) {
  if (ch == kApostrophe) {
    out.PutChar(kApostrophe).Put(",quote,").PutChar(kApostrophe);
  } else if (BreaksPascalString(ch)) {
    PutSplicedControl(out, ch);
  } else {
    out.PutChar(ch);
  }
}

// The screen rows: a gotoxy and a write per row, split at every colour change.
class PascalRows : public RowWriter {
 public:
  PascalRows(OutputText& out, bool colour, RunningColours& running)
      : out_(out), colour_(colour), running_(running) {}

  void BeginRow(const WrittenRow& row) override {
    PutGotoXY(out_, row.first_col, row.row);
    OpenWrite(out_);
  }

  void PutCell(const WrittenRow& row, const RowCell& cell) override {
    // A cell in foreground 0 never starts a foreground change here.
    if (ForegroundDiffers(cell, running_) && row.PassesSpanTest() && cell.fore != 0) {
      running_.fore = cell.fore;
      CloseWrite(out_);
      PutGotoXY(out_, cell.col, cell.row);
      if (colour_) out_.Put("textcolor(").PutNumber(running_.fore).Put(");").EndLine();
      OpenWrite(out_);
    }
    if (colour_ && BackgroundDiffers(cell, running_)) {
      running_.back = cell.back;
      CloseWrite(out_);
      out_.Put("TextBackground(").PutNumber(running_.back).Put(");").EndLine();
      OpenWrite(out_);
    }
    PutPascalCell(out_, cell.ch);
  }

  void EndRow(const WrittenRow&) override { CloseWrite(out_); }

 private:
  OutputText& out_;
  bool colour_;
  RunningColours& running_;
};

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

  RunningColours running = ScannedStartColours(design);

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

  PascalRows rows(out, answers.colour, running);
  WalkWrittenRows(design, ClampedBounds(design.Used), cursor_col, rows);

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
  return FinishedFile(out.Bytes(), running);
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
  PascalProgram program =
      BuildPascalProgram(ed.design, DosBaseName(program_name), st.CursorCol, answers);
  program.ProgramName = program_name;
  const bool written = SaveGeneratedFile(ed, file_name, program);
  if (written) ClearMessageLine(ed);
  ShowStatusLine(ed);
  return written;
}

}  // namespace velm
