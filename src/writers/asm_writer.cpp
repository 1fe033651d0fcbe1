#include "writers/asm_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "writers/row_walk.h"
#include "writers/save_menu.h"

namespace velm {

namespace {

constexpr std::uint8_t kApostrophe = 39;
constexpr std::uint8_t kDollar = '$';
constexpr int kLeadingRowLimit = 25;  // the leading CR,LF lines test rows 1..24

constexpr std::array<std::string_view, 11> kHead = {
    "TITLE    WRITTEN BY VELM SCREEN",
    "",
    "CR       EQU       0DH",
    "LF       EQU       0AH",
    "; -----------------------------------------------",
    "STACK    SEGMENT   PARA STACK",
    "         DB        64 DUP (?)",
    "STACK    ENDS",
    "; -----------------------------------------------",
    "DSEG     SEGMENT   PARA PUBLIC",
    "MSG      ",  // no line end: the first data line carries the label
};

constexpr std::array<std::string_view, 14> kCodeBeforePrint = {
    "DSEG     ENDS",
    "; -----------------------------------------------",
    "CSEG     SEGMENT   PARA PUBLIC",
    "         ASSUME SS:STACK,DS:DSEG,CS:CSEG,ES:NOTHING",
    " ",
    "MAIN     PROC      FAR",
    "         PUSH      DS",
    "         SUB       AX,AX",
    "         PUSH      AX",
    " ",
    "         MOV       AX,DSEG",
    "         MOV       DS,AX",
    " ",
    "         MOV       DX,OFFSET MSG       ; POINT TO MESSAGE",
};

constexpr std::string_view kPrintStringCall =
    "         MOV       AH,09H              ; PRINT String FUNCTION";

// A message holding a dollar sign is written to standard output by length instead.
constexpr std::array<std::string_view, 3> kWriteHandleCall = {
    "         MOV       CX,MSGLEN           ; MESSAGE LENGTH",
    "         MOV       BX,1                ; STANDARD OUTPUT",
    "         MOV       AH,40H              ; WRITE TO HANDLE FUNCTION",
};
constexpr std::string_view kMessageLength = "MSGLEN   EQU       $-MSG";

constexpr std::array<std::string_view, 7> kCodeAfterPrint = {
    "         INT       21H                 ; PRINT IT",
    " ",
    "         RET                           ; RETURN TO DOS",
    " ",
    "MAIN     ENDP",
    "CSEG     ENDS",
    "         END       MAIN                ; PROGRAM BEGINS AT MAIN",
};

// Bytes that would end the source line (LF, CR, and NUL for an assembler that reads its
// lines as C strings) or the source file (Ctrl-Z) inside a string.
bool BreaksAsmString(std::uint8_t ch) { return ch == 0 || ch == 10 || ch == 13 || ch == 26; }

// The operand list of one DB line: apostrophe strings (an apostrophe inside doubled) and
// plain numbers for the bytes a string cannot hold, joined by commas. No empty string is
// written, since MASM refuses one.
class DbOperands {
 public:
  void Add(std::uint8_t ch) {
    if (BreaksAsmString(ch)) {
      CloseString();
      Separate();
      text_.Put(DecimalText(ch));
      return;
    }
    if (!in_string_) {
      Separate();
      text_.PutChar(kApostrophe);
      in_string_ = true;
    }
    text_.PutChar(ch);
    if (ch == kApostrophe) text_.PutChar(kApostrophe);
  }
  void AddSymbols(std::string_view symbols) {
    CloseString();
    Separate();
    text_.Put(symbols);
  }
  std::string Finish() {
    CloseString();
    return text_.Bytes();
  }

 private:
  void CloseString() {
    if (in_string_) text_.PutChar(kApostrophe);
    in_string_ = false;
  }
  void Separate() {
    if (!text_.Bytes().empty()) text_.Put(",");
  }
  OutputText text_;
  bool in_string_ = false;
};

}  // namespace

AsmProgram BuildAsmProgram(const Design& design) {
  const WriterBounds bounds = ClampedBounds(design.Used);
  const auto [first_col, last_col, first_row, last_row] = bounds;

  OutputText out;
  for (std::size_t i = 0; i + 1 < kHead.size(); ++i) out.Line(kHead[i]);
  out.Put(kHead.back());

  for (int row = 1; row < kLeadingRowLimit && RowIsEmpty(design, row, first_col, last_col);
       ++row)
    out.Line("      DB        CR,LF");

  bool has_dollar = false;
  for (int row = first_row; row <= last_row; ++row) {
    DbOperands operands;
    for (int col = 1; col < first_col; ++col) operands.Add(' ');
    for (int col = first_col; col <= last_col; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      has_dollar = has_dollar || ch == kDollar;
      operands.Add(ch);
    }
    const bool reaches_last_column = first_col <= last_col && last_col == kGridColumns;
    if (!reaches_last_column) operands.AddSymbols("CR,LF");
    out.Put("      DB ").Put(operands.Finish()).EndLine();
  }
  if (has_dollar) out.Line(kMessageLength);
  out.Line("DB '$'");

  for (const std::string_view line : kCodeBeforePrint) out.Line(line);
  if (has_dollar) {
    for (const std::string_view line : kWriteHandleCall) out.Line(line);
  } else {
    out.Line(kPrintStringCall);
  }
  for (const std::string_view line : kCodeAfterPrint) out.Line(line);

  AsmProgram program;
  program.bytes = out.Bytes();
  program.rows_written = first_row <= last_row;
  program.cols_written = program.rows_written && first_col <= last_col;
  program.last_row = static_cast<std::int16_t>(last_row);
  program.last_col = static_cast<std::int16_t>(last_col);
  return program;
}

}  // namespace velm
