/*
 * Decides for the program writers which rows and colours of a design reach the generated file. A
 * writer starts from ScannedStartColours, hands its RowWriter to WalkWrittenRows, which calls it
 * back row by row and cell by cell, and closes with FinishedFile. RunningColours carries the state
 * between these steps: the Differs tests compare a cell with it and the Take functions update it.
 * A writer has to take a colour when it writes the statement for it, or later cells are compared
 * with stale colours.
 */
#include "writers/row_walk.h"

#include <algorithm>
#include <utility>

#include "editor/placed_field.h"
#include "writers/output_text.h"

namespace velm {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr int kTrimTopRow = 1, kTrimBottomRow = 24;  // row 25 is never looked at
constexpr std::int16_t kSingleRowTrim = 12;

}  // namespace

bool RowIsEmpty(const Design& design, int row, int first_col, int last_col) {
  // The grids are read with row itself, not with the clamped span, so a row off the grid has to
  // leave here.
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
  // If the first loop found a row, this one stops at that row or below it, so FirstRow cannot end
  // past LastRow; the 12 further down is for an area without content.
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
      // A value is kept once it is non-zero, so the two may come from different cells: foreground
      // 14 in column 1 and a background 1 first met in column 3 give 14 and 1.
      if (fore == 0) fore = design.ForeGrid.Get(col, row);
      if (back == 0) back = design.BackGrid.Get(col, row);
    }
  }
}

ProgramColours ProgramColoursOf(int fore, int back) {
  const ShownColours shown = ShowColours(fore, back);
  // Foreground 7 on background 12 blinks because 12 is over 7: the text is 7 + 16 = 23, the
  // background 12 & 7 = 4.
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
  // The cell's background counts here too, since 8 and up adds the blink to the text colour: 14 on
  // 9 gives 30.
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
  // Backgrounds 1 and 9 are equal here, as both show as 1; the blink of the 9 turns up in
  // ForegroundDiffers instead.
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
  // The text span must be complete before the first PutCell, hence two passes over the row. Text
  // in columns 5 and 9 makes PassesSpanTest true from 5 to 9; a row of coloured blanks keeps 0 and
  // 0, and the test fails throughout.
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
    // Stands outside the if, so a writer that counts rows here stays in step over the skipped
    // ones.
    writer.AfterEveryRow(row);
  }
}

namespace {

constexpr int kPlainText = 7;  // light grey, as a cleared screen writes

}  // namespace

std::optional<ProgramColours> InputFieldColours(const Design& design, int slot) {
  const std::optional<PlacedField> field = ReadPlacedField(design.InputFields.Get(slot));
  if (!field) return std::nullopt;
  // A coloured blank is not empty and keeps its own colours; only a blank of 0 on 0, where typing
  // would be black on black, gets the default.
  if (RowIsEmpty(design, field->row, field->col, field->col)) return ProgramColoursOf(kPlainText, 0);
  return ProgramColoursOf(design.ForeGrid.Get(field->col, field->row),
                          design.BackGrid.Get(field->col, field->row));
}

GeneratedFile FinishedFile(std::string bytes, const RunningColours& running) {
  GeneratedFile file;
  file.bytes = std::move(bytes);
  // These are the design's own numbers, not running.shown: a background of 9 stays 9 here, where
  // shown holds 1.
  file.CurFore = running.fore;
  file.CurBack = running.back;
  return file;
}

}  // namespace velm
