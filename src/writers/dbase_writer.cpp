#include "writers/dbase_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "writers/output_text.h"

namespace velm {

namespace {

constexpr char kApostrophe = '\'';
constexpr std::uint8_t kFieldMark = 254;
constexpr std::size_t kMaxLineLength = 254;  // the longest command line dBASE III Plus takes

constexpr std::array<std::string_view, 8> kColourLetters = {"N",  "B",  "G",  "BG",
                                                            "R",  "RB", "GR", "W"};

// A cell's byte as the text that goes inside a SAY's apostrophes.
std::string DbaseCellText(std::uint8_t ch) {
  if (ch == kApostrophe) return "'+\"'\"+'";
  if (ch == 26) return "'+CHR(26)+'";  // would end the file
  if (ch == kFieldMark || ActedOnByScreenOutput(ch)) return " ";
  return std::string(1, static_cast<char>(ch));
}

// The colours in force as SET COLOR TO takes them: blink as "*" on the text colour.
std::string SetColourLine(const RunningColours& running) {
  return "   SET COLOR TO " + DbaseColourLetters(running.shown.text) + "/" +
         DbaseColourLetters(running.shown.back);
}

// Before an input field's GET: SET COLOR TO with the colours in force and, after the comma,
// the enhanced colours a GET shows and is typed in: those of the field's first cell. Written
// where they differ from the last field's.
void PutFieldColours(OutputText& out, const RunningColours& running,
                     const std::optional<ProgramColours>& wanted, std::optional<ProgramColours>& enhanced) {
  if (!wanted || wanted == enhanced) return;
  enhanced = wanted;
  out.Put(SetColourLine(running)).Put(",").Put(DbaseColourLetters(wanted->text)).Put("/");
  out.Put(DbaseColourLetters(wanted->back)).EndLine();
}

class DbaseRows : public RowWriter {
 public:
  DbaseRows(OutputText& out, const Design& design, bool colour, RunningColours& running)
      : out_(out), design_(design), colour_(colour), running_(running) {}

  void BeginRow(const WrittenRow& row) override { OpenSay(row.row, row.first_col); }

  void PutCell(const WrittenRow& row, const RowCell& cell) override {
    const bool fore_change = StartsForegroundChange(cell, running_, row.PassesSpanTest(cell.col));
    if (colour_ && (fore_change || BackgroundDiffers(cell, running_))) {
      if (fore_change) TakeForeground(running_, cell);
      TakeBackground(running_, cell);
      CloseSay();
      out_.Line(SetColourLine(running_));
      OpenSay(cell.row, cell.col);
    }
    const std::string text = DbaseCellText(cell.ch);
    // Room for the text and the closing apostrophe.
    if (say_.size() + text.size() + 1 > kMaxLineLength) {
      CloseSay();
      OpenSay(cell.row, cell.col);
    }
    say_ += text;
  }

  void EndRow(const WrittenRow&) override { CloseSay(); }

  void AfterEveryRow(int) override {
    // A colour line wherever the teletype colour changes, carrying the running colours.
    std::int16_t previous = 0;
    for (int slot = 1; slot <= TeletypesInUse(design_); ++slot) {
      const std::int16_t fore = design_.Teletypes.Get(slot).Fore;
      if (fore != previous) out_.Line(SetColourLine(running_));
      previous = fore;
    }
  }

 private:
  // dBASE counts rows and columns from 0.
  void OpenSay(int row, int col) {
    say_ = "   @ " + DecimalText(row - 1) + "," + DecimalText(col - 1) + " SAY '";
  }
  void CloseSay() {
    out_.Put(say_).PutChar(kApostrophe).EndLine();
    say_.clear();
  }

  OutputText& out_;
  const Design& design_;
  bool colour_;
  RunningColours& running_;
  std::string say_;
};

}  // namespace

std::string DbaseColourLetters(int colour) {
  const int shown = colour & 15;
  std::string letters(kColourLetters[static_cast<std::size_t>(shown & 7)]);
  if (shown >= 8) letters += "+";
  if (colour >= 16) letters += "*";
  return letters;
}

GeneratedFile BuildDbaseProgram(const Design& design, bool colour) {
  OutputText out;
  out.Line("SET TALK OFF");
  RunningColours running = ScannedStartColours(design);
  if (colour) {
    out.Line("   SET COLOR ON");
    out.Line(SetColourLine(running));
  } else {
    out.Line(" SET COLOR OFF");
  }
  out.Line("CLEAR");

  DbaseRows rows(out, design, colour, running);
  WalkWrittenRows(design, ClampedBounds(design.Used), rows);

  // Each snippet as it stands, its LF CR break between the two commands included.
  std::optional<ProgramColours> enhanced;
  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    if (colour) PutFieldColours(out, running, InputFieldColours(design, slot), enhanced);
    out.Line(design.InputFields.Get(slot).DbaseSnippet);
  }
  out.Line("READ");
  return FinishedFile(out.Bytes(), running);
}

}  // namespace velm
