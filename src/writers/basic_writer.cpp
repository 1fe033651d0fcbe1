#include "writers/basic_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/placed_field.h"
#include "writers/basic_memory.h"
#include "writers/output_text.h"

namespace velm {

namespace {

constexpr std::uint8_t kDoubleQuote = 34;
constexpr std::uint8_t kBlank = 32;
constexpr int kFirstRowLine = 130;
constexpr int kLineStep = 10;
constexpr std::size_t kMaxLineLength = 255;  // BASICA refuses longer lines ("Line buffer overflow")
constexpr std::int16_t kHighestBackground = 30;

constexpr std::array<std::string_view, 11> kHead = {
    "10 REM    Created by VELM SCREEN",
    "20 CLS",
    "30 DEFINT I",
    "40 DEFSTR Q-S:UPKEY%=0",
    "50 QUOTE = CHR$(34)",
    "60 X = 10:UPKEY$=CHR$(72):DOWNKEY$=CHR$(80)",
    "70 RESTORE 70:FOR I=1 TO 3:READ TEMP",
    "80    CTRL.CHAR$=CTRL.CHAR$+CHR$(TEMP)",
    "90 NEXT",
    "100 ARROW$=\"\":FOR I = 1 TO 4:READ TEMP:ARROW$=ARROW$+CHR$(TEMP):NEXT",
    "110 DATA 8,13,27,72,80,72,80",
};

// The string-input subroutine. These lines differ from the first version of this program:
// - 50140 takes a negative field length as 0 (SPACE$ in 50245 stopped the program);
// - 50145 cuts a field to the columns its row has left, and 55010 and 55020 keep the cursor
//   block in column 80 once such a field is full (LOCATE to column 81 stopped the program);
// - 55010 and 55040 move the cursor off the field after each print: a print into column 80
//   leaves the cursor waiting to wrap, and the next print into the same cell went to the next
//   row instead (on row 24 scrolling the screen);
// - 50200 lets a backspace in an empty field go by (LEFT$ with -1 stopped the program);
// - 50245 ends with a semicolon so that a field on row 24 does not scroll the screen.
// In a program with a string field in column 80, 50120 is kStringEntryFromColumn1 instead.
constexpr std::string_view kStringEntry = "50120 USER.STRING$ = \"\":TEMP$=\"\" ' NULL STRING";
// The cursor may still wait to wrap after a print into column 80 (the last row, a field
// before): a LOCATE into column 80 keeps it waiting, and the field's first cursor block would
// go to the next row, on row 24 scrolling the screen. A LOCATE into column 1 ends the wait.
constexpr std::string_view kStringEntryFromColumn1 =
    "50120 LOCATE X,1:USER.STRING$ = \"\":TEMP$=\"\" ' NULL STRING";
constexpr std::array<std::string_view, 29> kStringSubroutine = {
    "50000 '",
    "50080  '****************************************************",
    "50090  '* SUBROUTINE FOR STRING INPUT WITH LENGTH CHECKING *",
    "50100  '****************************************************",
    "50110 '",
    kStringEntry,
    "50140 I = 0:IF STRING.LENGTH% < 0 THEN STRING.LENGTH% = 0",
    "50145 IF STRING.LENGTH% > 81-Y THEN STRING.LENGTH% = 81-Y",
    "50150 WHILE I <= STRING.LENGTH%+1 AND TEMP$ <> CHR$(13)",
    "50155    UPKEY%=0",
    "50160    GOSUB 55000:IF INSTR(CTRL.CHAR$,TEMP$) = 0 THEN I=I+1",
    "50170    ' CHECK FOR ESCAPE CODES (ARROW KEYS).",
    "50180    IF LEN(TEMP$)>1 THEN TEMP$ = RIGHT$(TEMP$,1):IF INSTR(TEMP$,CHR$(72)) > 0 THEN "
    "UPKEY%=1:RETURN ELSE 50250",
    "50190    ' CHECK FOR BACKSPACE KEY",
    "50200    IF TEMP$ <> CHR$(8) OR LEN(USER.STRING$) = 0 THEN 50220",
    "50202       USER.STRING$=LEFT$(USER.STRING$,LEN(USER.STRING$)-1)",
    "50203       LOCATE X,Y:PRINT USER.STRING$;",
    "50204       LOCATE X,Y+LEN(USER.STRING$)",
    "50205       I=I-1:GOTO 50160",
    "50220    IF I > STRING.LENGTH% AND TEMP$ <> CHR$(13) THEN SOUND 200,3::I=STRING.LENGTH%:GOTO "
    "50160",
    "50230    IF INSTR(CTRL.CHAR$,TEMP$) = 0 THEN USER.STRING$ = USER.STRING$ + TEMP$:GOTO 50240",
    "50240 WEND",
    "50245 LOCATE X,Y:PRINT USER.STRING$;SPACE$(STRING.LENGTH%-LEN(USER.STRING$));",
    "50250 RETURN",
    "55000 ' GET CHAR",
    "55010 LOCATE X,Y+I+(Y+I>80):PRINT CHR$(219);:LOCATE X,1:TEMP$=INKEY$:IF TEMP$=\"\" THEN "
    "55010",
    "55020 LOCATE X,Y+I+(Y+I>80)",
    "55030 IF INSTR(CTRL.CHAR$,TEMP$) = 0 AND LEN(TEMP$) = 1 THEN PRINT TEMP$; ELSE PRINT "
    "CHR$(254);",
    "55040 LOCATE X,1:RETURN",
};

// The number input that Integer and Real fields call: the entry is read through the string
// subroutine in the field's 8 columns (fewer where its row ends), so it stays in its cells,
// and is asked for again in place, with a beep and the field blanked, until it is a number
// of the field's type: an Integer is a sign and digits from -32768 to 32767, a Real a sign,
// digits with one point and an exponent (E) small enough for BASIC's range (VAL would show
// "Overflow"). The up arrow returns at once, an entry that is no number as "". The field's
// snippet takes the value with VAL(USER.STRING$).
// Line 56020 first moves the cursor off column 80: after a print into column 80 the cursor
// waits to wrap, and a LOCATE into column 80 keeps it waiting, so the field's first cursor
// block would go to the next row.
constexpr std::array<std::string_view, 22> kNumberSubroutine = {
    "56000 ' NUMBER INPUT: AN INTEGER FROM 56000, A REAL FROM 56010",
    "56005 NUMBER.REAL%=0:GOTO 56020",
    "56010 NUMBER.REAL%=1",
    "56020 STRING.LENGTH%=8:LOCATE X,1:GOSUB 50000:GOSUB 56100:IF NUMBER.OK% THEN RETURN",
    "56030 IF UPKEY% THEN USER.STRING$=\"\":RETURN",
    "56040 SOUND 200,3:LOCATE X,Y:PRINT SPACE$(STRING.LENGTH%);:GOTO 56020",
    "56100 ' NUMBER.OK% IS -1 WHEN USER.STRING$ IS A NUMBER OF THE FIELD'S TYPE",
    "56110 NUMBER.OK%=0:NUMBER.TEXT$=USER.STRING$:NUMBER.POWER!=0:NUMBER.AT%=0",
    "56120 IF NUMBER.REAL% THEN NUMBER.AT%=INSTR(NUMBER.TEXT$,\"E\"):IF NUMBER.AT%=0 THEN "
    "NUMBER.AT%=INSTR(NUMBER.TEXT$,\"e\")",
    "56130 IF NUMBER.AT% THEN NUMBER.PART$=MID$(NUMBER.TEXT$,NUMBER.AT%+1):"
    "NUMBER.TEXT$=LEFT$(NUMBER.TEXT$,NUMBER.AT%-1):GOSUB 56200:"
    "IF NUMBER.DIGITS%=0 OR NUMBER.POINTS% THEN RETURN ELSE NUMBER.POWER!=VAL(NUMBER.PART$)",
    "56140 NUMBER.PART$=NUMBER.TEXT$:GOSUB 56200:IF NUMBER.DIGITS%=0 OR "
    "NUMBER.POINTS%>NUMBER.REAL% THEN RETURN",
    "56150 IF NUMBER.REAL% THEN NUMBER.OK%=(NUMBER.LEAD%+NUMBER.POWER!<=38):RETURN",
    "56160 NUMBER.OK%=(VAL(NUMBER.TEXT$)>=-32768! AND VAL(NUMBER.TEXT$)<=32767):RETURN",
    "56200 ' NUMBER.PART$ IS A SIGN, DIGITS AND POINTS: HOW MANY DIGITS AND POINTS, AND HOW",
    "56205 '   MANY DIGITS BEFORE THE POINT FROM THE FIRST THAT IS NOT 0 (NUMBER.LEAD%)",
    "56210 NUMBER.DIGITS%=0:NUMBER.POINTS%=0:NUMBER.LEAD%=0:NUMBER.AT%=1:"
    "IF LEFT$(NUMBER.PART$,1)=\"+\" OR LEFT$(NUMBER.PART$,1)=\"-\" THEN NUMBER.AT%=2",
    "56220 IF NUMBER.AT%>LEN(NUMBER.PART$) THEN RETURN",
    "56230 NUMBER.CH$=MID$(NUMBER.PART$,NUMBER.AT%,1):NUMBER.AT%=NUMBER.AT%+1",
    "56240 IF NUMBER.CH$=\".\" THEN NUMBER.POINTS%=NUMBER.POINTS%+1:GOTO 56220",
    "56250 IF INSTR(\"0123456789\",NUMBER.CH$)=0 THEN NUMBER.DIGITS%=0:RETURN",
    "56260 NUMBER.DIGITS%=NUMBER.DIGITS%+1:IF NUMBER.POINTS%=0 AND "
    "(NUMBER.LEAD%>0 OR NUMBER.CH$<>\"0\") THEN NUMBER.LEAD%=NUMBER.LEAD%+1",
    "56270 GOTO 56220",
};

// What a running program needs of BASICA's memory beside its lines: the variables of the head,
// the subroutines and the number input, and the strings the string subroutine builds while a
// key is typed (311 bytes measured in PC-BASIC with an 80-character entry; rounded up). Then
// room for each field's variable: a name of up to 40 significant characters and a real value
// for a number field; the same name and an 80-character string for a string field, or for a
// field with another statement.
constexpr std::size_t kRunningReserve = 512;
constexpr std::size_t kNumberFieldReserve = 50;
constexpr std::size_t kStringFieldReserve = 125;

// Whether a field's BASIC snippet calls the number input.
bool CallsNumberInput(const InputField& field) {
  return field.BasicSnippet.find(kBasicIntegerInputCall) != std::string::npos ||
         field.BasicSnippet.find(kBasicRealInputCall) != std::string::npos;
}

// Bytes that cannot stand raw in the program file: 0 is lost when BASICA reads the line and
// 26 ends the file. PRINT shows both as their glyphs when they come from CHR$.
bool BreaksBasicFile(std::uint8_t ch) { return ch == 0 || ch == 26; }

// Bytes that PRINT acts on instead of showing: bell, tab, line feed, home, form feed
// (clears the screen), carriage return and the four cursor moves. They are printed as blanks
// and their glyphs poked into screen memory after the row.
bool ActedOnByPrint(std::uint8_t ch) {
  return ch == 7 || (ch >= 9 && ch <= 13) || (ch >= 28 && ch <= 31);
}

// A cell's byte as the text that goes between a print's double quotes.
std::string BasicCellText(std::uint8_t ch) {
  if (ch == kDoubleQuote) return "\";QUOTE;\"";
  if (BreaksBasicFile(ch)) return "\";CHR$(" + DecimalText(ch) + ");\"";
  if (ActedOnByPrint(ch)) return std::string(1, static_cast<char>(kBlank));
  return std::string(1, static_cast<char>(ch));
}

std::int16_t BasicBackground(std::int16_t back) { return back > kHighestBackground ? 0 : back; }

// "COLOR " and the running colours, as COLOR takes them (blink as text colour + 16); ends
// the line.
void PutColours(OutputText& out, const RunningColours& running) {
  out.Put("COLOR ").PutNumber(running.shown.text).Put(",").PutNumber(running.shown.back);
  out.EndLine();
}

// Whether some input field is typed in colours other than those in force when its line is
// reached. Then every field line sets its field's colours, since the up arrow goes back to
// the line of the field before.
bool FieldsNeedColours(const Design& design, ProgramColours in_force) {
  bool differ = false;
  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    const std::optional<ProgramColours> wanted = InputFieldColours(design, slot);
    if (!wanted) continue;
    differ = differ || *wanted != in_force;
    in_force = *wanted;
  }
  return differ;
}

// At the start of an input field's line: "COLOR " and the colours of the field's first cell,
// then ":" before the field's own statements.
void PutFieldColours(OutputText& out, const std::optional<ProgramColours>& wanted) {
  if (wanted) out.Put("COLOR ").PutNumber(wanted->text).Put(",").PutNumber(wanted->back).Put(":");
}

// The screen rows. Each print is built as one program line so its length can be kept within
// BASICA's limit.
class BasicRows : public RowWriter {
 public:
  BasicRows(OutputText& out, int& line, RunningColours& running)
      : out_(out), line_(line), running_(running) {}

  void BeginRow(const WrittenRow& row) override {
    out_.PutNumber(line_).Put(" LOCATE ").PutNumber(row.row).Put(",");
    // A LOCATE into column 80 keeps the cursor waiting to wrap after a print that filled
    // column 80 of the row before (23, kept on its line): the print would then start on the
    // next row, scrolling the screen. A LOCATE into column 1 first ends the wait.
    if (wrap_waits_ && row.first_col == kGridColumns)
      out_.Put("1:LOCATE ").PutNumber(row.row).Put(",");
    out_.PutNumber(row.first_col);
    out_.EndLine();
    Advance();
    OpenPrint();
  }

  void PutCell(const WrittenRow& row, const RowCell& cell) override {
    const bool fore_change = StartsForegroundChange(cell, running_, row.TextUpTo(cell.col));
    if (fore_change || BackgroundDiffers(cell, running_)) {
      if (fore_change) TakeForeground(running_, cell);
      TakeBackground(running_, cell);
      running_.back = BasicBackground(running_.back);
      ClosePrint(row.row >= 24);
      Advance();
      out_.PutNumber(line_).Put(" LOCATE ").PutNumber(cell.row).Put(",").PutNumber(cell.col);
      out_.Put(":");
      PutColours(out_, running_);
      Advance();
      OpenPrint();
    }
    if (ActedOnByPrint(cell.ch)) glyphs_.push_back({ScreenOffset(cell.col, cell.row), cell.ch});
    const std::string text = BasicCellText(cell.ch);
    // Room for the text and the closing double quote and semicolon.
    if (print_.size() + text.size() + 2 > kMaxLineLength) {
      ClosePrint(true);
      Advance();
      OpenPrint();
    }
    print_ += text;
  }

  void EndRow(const WrittenRow& row) override {
    // A print ending on row 24, or filling row 23 to its last column, would scroll the screen.
    const bool keep_line = row.row >= 24 || (row.row == 23 && row.last_col == kGridColumns);
    ClosePrint(keep_line);
    wrap_waits_ = keep_line && row.last_col == kGridColumns;
    Advance();
    PokeGlyphs();
  }

 private:
  struct Glyph {
    int offset;  // of the character byte in screen memory
    std::uint8_t ch;
  };
  static int ScreenOffset(int col, int row) { return 2 * (kGridColumns * (row - 1) + (col - 1)); }

  // The glyphs PRINT would have acted on go straight into screen memory over the blanks
  // printed in their place (which gave the cells their colours). The segment is the colour
  // adapter's, or the monochrome one's in video mode 7.
  void PokeGlyphs() {
    if (glyphs_.empty()) return;
    if (!segment_found_) {
      out_.PutNumber(line_).Put(" DEF SEG=0:VIDEO.SEG=&HB800:IF PEEK(&H449)=7 THEN ");
      out_.Put("VIDEO.SEG=&HB000").EndLine();
      Advance();
      segment_found_ = true;
    }
    constexpr std::string_view kClose = ":DEF SEG";
    std::string poke;
    for (const Glyph& glyph : glyphs_) {
      const std::string one = ":POKE " + DecimalText(glyph.offset) + "," + DecimalText(glyph.ch);
      if (!poke.empty() && poke.size() + one.size() + kClose.size() > kMaxLineLength) {
        out_.Put(poke).Put(kClose).EndLine();
        Advance();
        poke.clear();
      }
      if (poke.empty()) poke = DecimalText(line_) + " DEF SEG=VIDEO.SEG";
      poke += one;
    }
    out_.Put(poke).Put(kClose).EndLine();
    Advance();
    glyphs_.clear();
  }

  void Advance() { line_ += kLineStep; }
  void OpenPrint() { print_ = DecimalText(line_) + " PRINT\""; }
  void ClosePrint(bool keep_line) {
    out_.Put(print_).Put(keep_line ? "\";" : "\"").EndLine();
    print_.clear();
  }

  OutputText& out_;
  int& line_;
  RunningColours& running_;
  std::string print_;
  std::vector<Glyph> glyphs_;   // of the row being written
  bool segment_found_ = false;  // VIDEO.SEG has been set
  bool wrap_waits_ = false;     // the last print filled column 80 and kept the cursor there
};

}  // namespace



GeneratedFile BuildBasicProgram(const Design& design) {
  OutputText out;
  RunningColours running = ScannedStartColours(design);
  for (const std::string_view line : kHead) out.Line(line);
  running.back = BasicBackground(running.back);
  out.Put("60 ");
  PutColours(out, running);

  int line = kFirstRowLine;
  BasicRows rows(out, line, running);
  WalkWrittenRows(design, ClampedBounds(design.Used), rows);

  int last_line = line - kLineStep;
  const bool fields_set_colours = FieldsNeedColours(design, running.shown);
  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    line += kLineStep;
    out.PutNumber(line).Put(" ");
    if (fields_set_colours) PutFieldColours(out, InputFieldColours(design, slot));
    out.Put(design.InputFields.Get(slot).BasicSnippet).EndLine();
    last_line = line;
    if (slot >= 2) {
      out.PutNumber(line + 5).Put(" IF UPKEY% THEN GOTO ").PutNumber(line - kLineStep).EndLine();
      last_line = line + 5;
    }
  }
  if (last_line >= kBasicEndLine) {
    GeneratedFile refused;
    refused.refusal =
        "Too much for one BASIC program: its lines would reach 40000. Nothing written.";
    return refused;
  }

  bool number_input = false, string_in_column_80 = false;
  std::size_t variables = kRunningReserve;
  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    const InputField field = design.InputFields.Get(slot);
    const bool number = CallsNumberInput(field);
    number_input = number_input || number;
    variables += number ? kNumberFieldReserve : kStringFieldReserve;
    const std::optional<PlacedField> placed = ReadPlacedField(field);
    string_in_column_80 = string_in_column_80 || (placed && placed->type == FieldType::String &&
                                                  placed->col == kGridColumns);
  }
  out.Line("40000 END");
  for (const std::string_view text : kStringSubroutine)
    out.Line(text == kStringEntry && string_in_column_80 ? kStringEntryFromColumn1 : text);
  if (number_input)
    for (const std::string_view text : kNumberSubroutine) out.Line(text);

  const std::size_t needed = BasicLoadedBytes(out.Bytes()) + variables;
  if (needed > kBasicaMemory) {
    GeneratedFile refused;
    refused.refusal = "Too much for BASICA: the program needs " + DecimalText(static_cast<long>(needed)) +
                      " of " + DecimalText(static_cast<long>(kBasicaMemory)) +
                      " bytes. Nothing written.";
    return refused;
  }
  return FinishedFile(out.Bytes(), running);
}

}  // namespace velm
