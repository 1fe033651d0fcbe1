#include "writers/pascal_writer.h"

#include <algorithm>
#include <array>

#include "editor/editor.h"
#include "platform/dos_files.h"
#include "writers/output_text.h"
#include "writers/routine_texts.h"

namespace velm {

namespace {

constexpr std::uint8_t kApostrophe = 39;
constexpr std::size_t kNumberWidth = 5;  // the most a teletype number is written with
// Turbo Pascal refuses a longer source line ("Error 11: Line too long").
constexpr std::size_t kMaxSourceLine = 127;
constexpr std::string_view kOpenWrite = "write('";
constexpr std::string_view kCloseWrite = "');";

// Words a program name must not be: the reserved words of Turbo Pascal (and of Free Pascal
// in its Turbo Pascal mode), and the identifiers the generated program declares or uses (its
// units, types, variables, routines and the standard routines it calls), which the program
// name would hide. Upper case.
constexpr std::string_view kTakenIdentifiers[] = {
    // Reserved words.
    "AND", "ARRAY", "ASM", "BEGIN", "CASE", "CONST", "CONSTRUCTOR", "DESTRUCTOR", "DIV", "DO",
    "DOWNTO", "ELSE", "END", "EXPORTS", "FILE", "FOR", "FUNCTION", "GOTO", "IF",
    "IMPLEMENTATION", "IN", "INHERITED", "INLINE", "INTERFACE", "LABEL", "LIBRARY", "MOD", "NIL",
    "NOT", "OBJECT", "OF", "OR", "PACKED", "PROCEDURE", "PROGRAM", "RECORD", "REPEAT", "SET",
    "SHL", "SHR", "STRING", "THEN", "TO", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "WHILE",
    "WITH", "XOR",
    // Words Free Pascal reserves in its Turbo Pascal mode as well.
    "BITPACKED", "OTHERWISE", "RESOURCESTRING", "THREADVAR",
    // What the program declares.
    "DOS", "CRT", "STRING80", "SMALLSTRING", "INTEGERVAR", "STRINGVAR", "REALVAR", "QUOTE", "CH",
    "ERASE_TOP_LINE", "BEEP", "LEFTSTRING", "FIELD_ROOM", "READ_FIELD", "GET_STRING", "GETINTVAL",
    "GETREALVAL", "TELETYPE",
    // What it uses from the System, Crt and Dos units.
    "SYSTEM", "INTEGER", "REAL", "CHAR", "TRUE", "FALSE", "WRITE", "READLN", "CONCAT", "LENGTH",
    "SUCC", "PRED", "VAL", "GOTOXY", "CLREOL", "CLRSCR", "READKEY", "TEXTCOLOR",
    "TEXTBACKGROUND", "DIRECTVIDEO", "SOUND", "DELAY", "NOSOUND",
};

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

// Bytes CRT's Write acts on instead of showing (bell, backspace, line feed, carriage return):
// on a screen row they would beep or move the cursor and shift the rest of the row, so the
// row writes a blank in their place.
bool MovesTheCursor(std::uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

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
    else if (BreaksTextLine(ch))
      PutSplicedControl(out, ch);
    else
      out.PutChar(ch);
  }
  out.PutChar(kApostrophe);
  return out.Bytes();
}

std::string ShortNumber(long number) { return DecimalText(number).substr(0, kNumberWidth); }

void OpenWrite(OutputText& out) { out.Put(kOpenWrite); }
void CloseWrite(OutputText& out) { out.Put(kCloseWrite).EndLine(); }

void PutGotoXY(OutputText& out, int col, int row) {
  out.Put("gotoxy(").PutNumber(col).Put(",").PutNumber(row).Put(");").EndLine();
}

// What a character of a screen row puts into the open write.
std::string PascalCellText(std::uint8_t ch) {
  OutputText out;
  if (ch == kApostrophe) {
    out.PutChar(kApostrophe).Put(",quote,").PutChar(kApostrophe);
  } else if (MovesTheCursor(ch)) {
    out.PutChar(' ');
  } else if (BreaksTextLine(ch)) {
    PutSplicedControl(out, ch);
  } else {
    out.PutChar(ch);
  }
  return out.Bytes();
}

// The screen rows: a gotoxy and a write per row, split at every colour change.
class PascalRows : public RowWriter {
 public:
  PascalRows(OutputText& out, bool colour, RunningColours& running)
      : out_(out), colour_(colour), running_(running) {}

  void BeginRow(const WrittenRow& row) override {
    PutGotoXY(out_, row.first_col, row.row);
    Open();
  }

  void PutCell(const WrittenRow& row, const RowCell& cell) override {
    // Black text starts a change like any other colour; a blank in 0 does not, so empty
    // stretches add no statements.
    if (StartsForegroundChange(cell, running_, row.PassesSpanTest(cell.col))) {
      TakeForeground(running_, cell);
      CloseWrite(out_);
      PutGotoXY(out_, cell.col, cell.row);
      if (colour_) out_.Put("textcolor(").PutNumber(running_.shown.text).Put(");").EndLine();
      Open();
    }
    if (colour_ && BackgroundDiffers(cell, running_)) {
      TakeBackground(running_, cell);
      CloseWrite(out_);
      out_.Put("TextBackground(").PutNumber(running_.shown.back).Put(");").EndLine();
      Open();
    }
    const std::string text = PascalCellText(cell.ch);
    // A write that would grow past the longest source line goes on in a new write; the
    // cursor is where the last one stopped, so no gotoxy is needed.
    if (open_length_ + text.size() + kCloseWrite.size() > kMaxSourceLine) {
      CloseWrite(out_);
      Open();
    }
    out_.Put(text);
    open_length_ += text.size();
  }

  void EndRow(const WrittenRow&) override { CloseWrite(out_); }

 private:
  void Open() {
    OpenWrite(out_);
    open_length_ = kOpenWrite.size();
  }

  OutputText& out_;
  bool colour_;
  RunningColours& running_;
  std::size_t open_length_ = 0;  // of the line the open write stands on
};

bool IsIdentifierCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The teletype statement's string broken into constants joined by "+" at the ends of lines,
// when the statement would be longer than a source line may be.
std::string SplitTeletypeStatement(const std::string& head, std::string_view text) {
  constexpr std::string_view kJoin = "+";
  constexpr std::string_view kEnd = ");";
  std::string statement = head;
  std::size_t line_length = head.size();
  std::string chunk;
  const auto flush = [&](std::string_view after) {
    const std::string constant = PascalStringConstant(chunk);
    statement += constant;
    statement += after;
    line_length += constant.size() + after.size();
    chunk.clear();
  };
  for (const char c : text) {
    // Room for this chunk with one more character, and the "+" (or the ");" at the very end).
    const std::size_t grown = PascalStringConstant(chunk + c).size() + kEnd.size();
    if (!chunk.empty() && line_length + grown > kMaxSourceLine) {
      flush(kJoin);
      statement += "\r\n";
      line_length = 0;
    }
    chunk.push_back(c);
  }
  flush(kEnd);
  return statement;
}

// The teletype lines, each typed in its own text colour (0 too) on black, as the editor plays
// them when it loads the design. The text colour is written before the first line and
// wherever it changes, the background once where it is not black already.
void PutTeletypeLines(OutputText& out, const Design& design, ProgramColours& in_force) {
  for (int slot = 1; slot <= TeletypesInUse(design); ++slot) {
    const TeletypeLine line = design.Teletypes.Get(slot);
    const ProgramColours wanted = ProgramColoursOf(line.Fore, kTeletypeBackground);
    if (slot == 1 || wanted.text != in_force.text)
      out.Put("TextColor(").PutNumber(wanted.text).Put(");").EndLine();
    if (wanted.back != in_force.back)
      out.Put("TextBackground(").PutNumber(wanted.back).Put(");").EndLine();
    in_force = wanted;
    out.Line(TeletypeStatement(line));
  }
}

// Before an input field's statement: the colours of the field's first cell, where they are
// not in force already, so what the user types shows in them.
void PutFieldColours(OutputText& out, const std::optional<ProgramColours>& wanted,
                     ProgramColours& in_force) {
  if (!wanted) return;
  if (wanted->text != in_force.text) out.Put("TextColor(").PutNumber(wanted->text).Put(");").EndLine();
  if (wanted->back != in_force.back)
    out.Put("TextBackground(").PutNumber(wanted->back).Put(");").EndLine();
  in_force = *wanted;
}

}  // namespace

std::string TeletypeStatement(const TeletypeLine& line) {
  const std::string head = "TeleType(" + ShortNumber(line.Col) + "," + ShortNumber(line.Row) +
                           "," + ShortNumber(line.Frequency) + "," +
                           ShortNumber(line.DelayFactor) + ",";
  const std::string statement = head + PascalStringConstant(line.Text) + ");";
  if (statement.size() <= kMaxSourceLine) return statement;
  return SplitTeletypeStatement(head, line.Text);
}

std::string PascalProgramIdentifier(std::string_view name) {
  std::string identifier;
  for (const char c : name) identifier.push_back(IsIdentifierCharacter(c) ? c : '_');
  if (identifier.empty() || (identifier.front() >= '0' && identifier.front() <= '9'))
    identifier.insert(identifier.begin(), '_');
  const std::string upper = UpperStr(identifier);
  for (const std::string_view taken : kTakenIdentifiers) {
    if (upper == taken) {
      identifier.push_back('_');
      break;
    }
  }
  return identifier;
}

PascalProgram BuildPascalProgram(const Design& design, std::string_view program_name,
                                 PascalAnswers answers) {
  OutputText out;
  out.Put("program ").Put(PascalProgramIdentifier(program_name)).Put(";").EndLine();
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
    out.Put("   TextColor(").PutNumber(running.shown.text).Put(");").EndLine();
    out.Put("   TextBackground(").PutNumber(running.shown.back).Put(");").EndLine();
  }

  PascalRows rows(out, answers.colour, running);
  WalkWrittenRows(design, ClampedBounds(design.Used), rows);

  // The colours the statements so far leave in force; without colour none were set, and the
  // screen is on black as clrscr left it.
  ProgramColours in_force = running.shown;
  if (!answers.colour) in_force.back = 0;
  PutTeletypeLines(out, design, in_force);

  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    if (answers.colour) PutFieldColours(out, InputFieldColours(design, slot), in_force);
    out.Line(design.InputFields.Get(slot).PascalSnippet);
  }

  out.Line("end.");
  return FinishedFile(out.Bytes(), running);
}

std::string FreePascalUnitNote(std::string_view file_name) {
  // What fpc 3.2's Crt and Dos units use, found with ppudump and tried with fpc -Mtp.
  constexpr std::array<std::string_view, 12> kUnitNames = {
      "SYSTEM", "CRT",     "DOS",    "STRINGS", "UNIX",     "BASEUNIX",
      "UNIXTYPE", "UNIXUTIL", "TERMIO", "SYSCALL", "FPINTRES", "SI_PRC"};
  constexpr std::array<std::string_view, 3> kSourceExtensions = {".PAS", ".PP", ".P"};
  const std::string_view own_name = DosBaseName(file_name);
  const std::size_t dot = own_name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string stem = UpperStr(own_name.substr(0, dot));
  const std::string extension = UpperStr(own_name.substr(dot));
  const auto listed = [](const auto& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
  };
  if (!listed(kUnitNames, stem) || !listed(kSourceExtensions, extension)) return {};
  return "Free Pascal takes " + std::string(own_name) + " for its own unit: compile it under another name";
}

}  // namespace velm
