#include "writers/row_walk.h"

#include <algorithm>
#include <utility>

#include "writers/output_text.h"

namespace velm {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr int kTrimTopRow = 1, kTrimBottomRow = 24;  // row 25 is never looked at
constexpr std::int16_t kSingleRowTrim = 12;

}  // namespace

bool RowIsEmpty(const Design& design, int row, int first_col, int last_col) {
  if (row < 1 || row > kGridRows) return true;
  const CellRange span = OnGrid(first_col, last_col, row, row);
  for (int col = span.first_col; col <= span.last_col; ++col) {
    if (design.CharGrid.Get(col, row) != kBlank || design.ForeGrid.Get(col, row) != 0 ||
        design.BackGrid.Get(col, row) != 0)
      return false;
  }
  return true;
}

void TrimUsedRows(Design& design) {
  UsedArea& used = design.Used;
  auto holds_content = [&](int row) {
    return !RowIsEmpty(design, row, used.FirstCol, used.LastCol);
  };
  for (int row = kTrimTopRow; row <= kTrimBottomRow; ++row) {
    if (holds_content(row)) {
      used.FirstRow = static_cast<std::int16_t>(row);
      break;
    }
  }
  for (int row = kTrimBottomRow; row >= kTrimTopRow; --row) {
    if (holds_content(row)) {
      used.LastRow = static_cast<std::int16_t>(row);
      break;
    }
  }
  if (used.FirstRow > used.LastRow) {
    used.FirstRow = kSingleRowTrim;
    used.LastRow = kSingleRowTrim;
  }
}

void ScanStartColours(const Design& design, std::int16_t& fore, std::int16_t& back) {
  fore = 0;
  back = 0;
  for (int col = 1; col <= kGridColumns; ++col) {
    for (int row = 1; row <= kGridRows; ++row) {
      if (fore == 0) fore = design.ForeGrid.Get(col, row);
      if (back == 0) back = design.BackGrid.Get(col, row);
    }
  }
}

ProgramColours ProgramColoursOf(int fore, int back) {
  const ShownColours shown = ShowColours(fore, back);
  return {shown.fore + (shown.blink ? 16 : 0), shown.back};
}

RunningColours ScannedStartColours(const Design& design) {
  RunningColours colours;
  ScanStartColours(design, colours.fore, colours.back);
  colours.shown = ProgramColoursOf(colours.fore, colours.back);
  return colours;
}

void TakeForeground(RunningColours& running, const RowCell& cell) {
  running.fore = cell.fore;
  running.shown.text = ProgramColoursOf(cell.fore, cell.back).text;
}

void TakeBackground(RunningColours& running, const RowCell& cell) {
  running.back = cell.back;
  running.shown.back = ProgramColoursOf(cell.fore, cell.back).back;
}

bool ActedOnByConsole(std::uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 27;
}

bool ActedOnByScreenOutput(std::uint8_t ch) { return ch == 0 || (ch >= 7 && ch <= 13); }

bool ForegroundDiffers(const RowCell& cell, const RunningColours& running) {
  return ProgramColoursOf(cell.fore, cell.back).text != running.shown.text;
}

bool BackgroundDiffers(const RowCell& cell, const RunningColours& running) {
  return ProgramColoursOf(cell.fore, cell.back).back != running.shown.back;
}

bool StartsForegroundChange(const RowCell& cell, const RunningColours& running,
                            bool span_passes) {
  return ForegroundDiffers(cell, running) && span_passes && (cell.fore != 0 || !cell.IsBlank());
}

bool IsWrittenRow(const Design& design, const WriterBounds& bounds, int row) {
  return row >= bounds.first_row && row <= bounds.last_row &&
         bounds.first_col <= bounds.last_col &&
         !RowIsEmpty(design, row, bounds.first_col, bounds.last_col);
}

namespace {

RowCell CellAt(const Design& design, int col, int row) {
  return RowCell{col, row, design.CharGrid.Get(col, row), design.ForeGrid.Get(col, row),
                 design.BackGrid.Get(col, row)};
}

// One written row: where its text lies, then its cells from FirstCol to LastCol.
void WalkRow(const Design& design, const WriterBounds& bounds, int row, RowWriter& writer) {
  WrittenRow written{row, bounds.first_col, bounds.last_col, 0, 0};
  for (int col = bounds.first_col; col <= bounds.last_col; ++col) {
    if (CellAt(design, col, row).IsBlank()) continue;
    if (written.first_text_col == 0) written.first_text_col = col;
    written.last_text_col = col;
  }
  writer.BeginRow(written);
  for (int col = bounds.first_col; col <= bounds.last_col; ++col)
    writer.PutCell(written, CellAt(design, col, row));
  writer.EndRow(written);
}

}  // namespace

void WalkWrittenRows(const Design& design, const WriterBounds& bounds, RowWriter& writer) {
  for (int row = bounds.first_row; row <= bounds.last_row; ++row) {
    if (IsWrittenRow(design, bounds, row)) WalkRow(design, bounds, row, writer);
    writer.AfterEveryRow(row);
  }
}

namespace {

constexpr int kPlainText = 7;  // light grey, as a cleared screen writes

// The number that ends just before `end` in `text` (digits only), moving `end` to its first
// digit; empty when no digit stands there.
std::optional<int> NumberBefore(std::string_view text, std::size_t& end) {
  std::size_t start = end;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == end || end - start > 4) return std::nullopt;
  int value = 0;
  for (std::size_t i = start; i < end; ++i) value = value * 10 + (text[i] - '0');
  end = start;
  return value;
}

}  // namespace

std::optional<ProgramColours> InputFieldColours(const Design& design, int slot) {
  const std::string statement = design.InputFields.Get(slot).PascalSnippet;
  constexpr std::string_view kEnd = ");";
  if (!statement.ends_with(kEnd)) return std::nullopt;
  std::size_t at = statement.size() - kEnd.size();
  const std::optional<int> row = NumberBefore(statement, at);
  if (!row || at == 0 || statement[at - 1] != ',') return std::nullopt;
  --at;
  const std::optional<int> col = NumberBefore(statement, at);
  if (!col || at == 0 || statement[at - 1] != ',' || !CellGrid::Contains(*col, *row)) return std::nullopt;
  if (RowIsEmpty(design, *row, *col, *col)) return ProgramColoursOf(kPlainText, 0);
  return ProgramColoursOf(design.ForeGrid.Get(*col, *row), design.BackGrid.Get(*col, *row));
}

GeneratedFile FinishedFile(std::string bytes, const RunningColours& running) {
  GeneratedFile file;
  file.bytes = std::move(bytes);
  file.CurFore = running.fore;
  file.CurBack = running.back;
  return file;
}

}  // namespace velm
