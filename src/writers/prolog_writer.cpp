#include "writers/prolog_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "writers/output_text.h"

namespace velm {

namespace {

// Ends inside the open clause screen(1), so whatever is put out before kTail is part of its body
// and each goal there must end in a comma. The first line of kTail closes the clause.
constexpr std::array<std::string_view, 9> kHead = {
    "        /*  CREATED by VELM SCREEN - TORVEK ENTERPRISES  */",
    "predicates",
    "        screen(integer)",
    "        test",
    "goal",
    "        test.",
    "clauses",
    "        screen(1):-",
    " ",
};

constexpr std::array<std::string_view, 9> kTail = {
    "                !.",
    "        screen(2):-",
    "                !.",
    "        /*  Test view predicate  */",
    "        test:-",
    "                screen(1),",
    "                readchar(_),",
    "                !.",
    "        /*  END OF VELM SCREEN GENERATED CODE  */",
};

// A cell's byte as the text that goes inside a write's double quotes.
std::string PrologCellText(std::uint8_t ch) {
  if (ch == '"') return "\\\"";
  if (ch == '\\') return "\\\\";
  if (ch == 26) return "\",\"\\26\",\"";  // would end the file: a write argument of its own
  if (ActedOnByScreenOutput(ch)) return " ";
  return std::string(1, static_cast<char>(ch));
}

// The colours as an attribute byte: blink as bit 7.
void PutAttribute(OutputText& out, const ProgramColours& colours) {
  out.Put("attribute(").PutNumber(CellAttribute(colours.text, colours.back)).Put("),").EndLine();
}
void PutAttribute(OutputText& out, const RunningColours& running) { PutAttribute(out, running.shown); }

// Turbo Prolog counts rows and columns from 0.
void PutCursor(OutputText& out, int row, int col) {
  out.Put("cursor(").PutNumber(row - 1).Put(",").PutNumber(col - 1).Put("),").EndLine();
}

void OpenWrite(OutputText& out) { out.Put("write(\""); }
void CloseWrite(OutputText& out) { out.Put("\"),").EndLine(); }

// Before an input field's statements: the attribute of the field's first cell, where it is
// not in force already, so what the user types shows in it.
void PutFieldColours(OutputText& out, const std::optional<ProgramColours>& wanted,
                     ProgramColours& in_force) {
  if (!wanted || *wanted == in_force) return;
  in_force = *wanted;
  PutAttribute(out, in_force);
}

class PrologRows : public RowWriter {
 public:
  PrologRows(OutputText& out, RunningColours& running) : out_(out), running_(running) {}

  void BeginRow(const WrittenRow& row) override {
    PutCursor(out_, row.row, row.first_col);
    OpenWrite(out_);
  }

  void PutCell(const WrittenRow& row, const RowCell& cell) override {
    const bool fore_change =
        ForegroundDiffers(cell, running_) && !cell.IsBlank() && row.PassesSpanTest(cell.col);
    if (fore_change || BackgroundDiffers(cell, running_)) {
      if (fore_change) TakeForeground(running_, cell);
      TakeBackground(running_, cell);
      CloseWrite(out_);
      PutCursor(out_, cell.row, cell.col);
      PutAttribute(out_, running_);
      OpenWrite(out_);
    }
    out_.Put(PrologCellText(cell.ch));
  }

  void EndRow(const WrittenRow&) override { CloseWrite(out_); }

 private:
  OutputText& out_;
  RunningColours& running_;
};

}  // namespace

GeneratedFile BuildPrologProgram(const Design& design) {
  OutputText out;
  for (const std::string_view line : kHead) out.Line(line);
  RunningColours running = ScannedStartColours(design);
  PutAttribute(out, running);

  PrologRows rows(out, running);
  WalkWrittenRows(design, ClampedBounds(design.Used), rows);

  ProgramColours in_force = running.shown;
  for (int slot = 1; slot <= InputFieldsInUse(design); ++slot) {
    PutFieldColours(out, InputFieldColours(design, slot), in_force);
    out.Line(design.InputFields.Get(slot).PrologSnippet);
  }
  for (const std::string_view line : kTail) out.Line(line);
  return FinishedFile(out.Bytes(), running);
}

}  // namespace velm
