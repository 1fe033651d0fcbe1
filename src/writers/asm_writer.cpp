#include "writers/asm_writer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "writers/output_text.h"
#include "writers/row_walk.h"

namespace velm {

namespace {

constexpr std::uint8_t kApostrophe = 39;
constexpr std::uint8_t kDollar = '$';
constexpr int kLeadingRowLimit = 25;  // the leading CR,LF lines test rows 1..24

constexpr std::string_view kLabel = "MSG      ";
constexpr std::string_view kDataLine = "      DB ";
// Assemblers of the DOS era refuse longer source lines.
constexpr std::size_t kMaxSourceLine = 128;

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
    kLabel,  // no line end: the first data line carries the label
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

// Bytes that would end the source line (NUL for an assembler that reads its lines as C
// strings) or the source file (Ctrl-Z) inside a string. LF and CR never reach a string: the
// console acts on them, so they are written as blanks.
bool BreaksAsmString(std::uint8_t ch) { return ch == 0 || ch == 26; }

// The operands of a row's DB lines: apostrophe strings (an apostrophe inside doubled) and
// plain numbers for the bytes a string cannot hold, joined by commas. A line that would pass
// kMaxSourceLine is continued on another DB line: the lines follow each other in memory, so
// the message is the same. No empty string is written, since MASM refuses one.
class DbOperands {
 public:
  // `room`: the characters the first line's operands may take.
  explicit DbOperands(std::size_t room) : room_(room) {}

  void Add(std::uint8_t ch) {
    if (ActedOnByConsole(ch)) ch = ' ';
    if (BreaksAsmString(ch)) {
      AddWord(DecimalText(ch));
      return;
    }
    const std::size_t text = ch == kApostrophe ? 2 : 1;
    // The character, the string's opening (with a comma before it) and its closing apostrophe.
    const std::size_t opening = in_string_ ? 0 : (line_.empty() ? 1 : 2);
    if (line_.size() + opening + text + 1 > room_) NextLine();
    if (!in_string_) {
      Separate();
      line_.push_back(static_cast<char>(kApostrophe));
      in_string_ = true;
    }
    line_.push_back(static_cast<char>(ch));
    if (ch == kApostrophe) line_.push_back(static_cast<char>(kApostrophe));
  }
  void AddSymbols(std::string_view symbols) { AddWord(symbols); }
  // The operand list of each line.
  std::vector<std::string> Finish() {
    CloseString();
    lines_.push_back(line_);
    return lines_;
  }

 private:
  void AddWord(std::string_view word) {
    CloseString();
    if (line_.size() + (line_.empty() ? 0 : 1) + word.size() > room_) NextLine();
    Separate();
    line_.append(word);
  }
  void NextLine() {
    CloseString();
    lines_.push_back(line_);
    line_.clear();
    room_ = kMaxSourceLine - kDataLine.size();
  }
  void CloseString() {
    if (in_string_) line_.push_back(static_cast<char>(kApostrophe));
    in_string_ = false;
  }
  void Separate() {
    if (!line_.empty()) line_.push_back(',');
  }
  std::vector<std::string> lines_;
  std::string line_;
  std::size_t room_;
  bool in_string_ = false;
};

}  // namespace

AsmProgram BuildAsmProgram(const Design& design) {
  const WriterBounds bounds = ClampedBounds(design.Used);
  const auto [first_col, last_col, first_row, last_row] = bounds;

  OutputText out;
  for (std::size_t i = 0; i + 1 < kHead.size(); ++i) out.Line(kHead[i]);
  out.Put(kHead.back());

  // The label stands on the first data line, so that line has the less room.
  bool labelled = false;
  for (int row = 1; row < kLeadingRowLimit && RowIsEmpty(design, row, first_col, last_col);
       ++row) {
    out.Line("      DB        CR,LF");
    labelled = true;
  }

  bool has_dollar = false;
  for (int row = first_row; row <= last_row; ++row) {
    DbOperands operands(kMaxSourceLine - kDataLine.size() - (labelled ? 0 : kLabel.size()));
    labelled = true;
    for (int col = 1; col < first_col; ++col) operands.Add(' ');
    for (int col = first_col; col <= last_col; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      has_dollar = has_dollar || ch == kDollar;
      operands.Add(ch);
    }
    const bool reaches_last_column = first_col <= last_col && last_col == kGridColumns;
    if (!reaches_last_column) operands.AddSymbols("CR,LF");
    for (const std::string& line : operands.Finish()) out.Put(kDataLine).Put(line).EndLine();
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
