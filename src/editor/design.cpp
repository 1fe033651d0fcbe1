/*
 * Holds the design's stored state: cell grids, the used rectangle and the two slot tables. Edits
 * arrive through StoreCell or StoreColours, which write the grids and then widen the used area.
 * The tables keep each property in its own array under a shared slot number, and note every write
 * in changed_. ResetDesign walks the fields through ForEachField and picks the emptying step by
 * type.
 */
#include "editor/design.h"

#include <algorithm>
#include <utility>

namespace velm {

std::string CutText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// Slots count from 1 and the arrays from 0. A slot outside the table reads as a default record,
// and Set ignores it without a report.
InputField InputFieldTable::Get(int slot) const {
  if (!Contains(slot)) return InputField{};
  const auto i = static_cast<std::size_t>(slot - 1);
  return InputField{pascal_[i], basic_[i], dbase_[i], prolog_[i]};
}

void InputFieldTable::Set(int slot, const InputField& field) {
  if (!Contains(slot)) return;
  const auto i = static_cast<std::size_t>(slot - 1);
  changed_.Mark(i);
  pascal_[i] = CutText(field.PascalSnippet);
  basic_[i] = CutText(field.BasicSnippet);
  dbase_[i] = CutText(field.DbaseSnippet);
  prolog_[i] = CutText(field.PrologSnippet);
}

void InputFieldTable::SetPascalSnippet(int slot, const std::string& text) {
  if (!Contains(slot)) return;
  const auto i = static_cast<std::size_t>(slot - 1);
  changed_.Mark(i);
  pascal_[i] = CutText(text);
}

TeletypeLine TeletypeTable::Get(int slot) const {
  if (!Contains(slot)) return TeletypeLine{};
  const auto i = static_cast<std::size_t>(slot - 1);
  // Filled by position, so this order must match the member order of TeletypeLine.
  return TeletypeLine{col_[i], row_[i], frequency_[i], delay_[i], fore_[i], text_[i]};
}

void TeletypeTable::Set(int slot, const TeletypeLine& line) {
  if (!Contains(slot)) return;
  const auto i = static_cast<std::size_t>(slot - 1);
  changed_.Mark(i);
  col_[i] = line.Col;
  row_[i] = line.Row;
  frequency_[i] = line.Frequency;
  delay_[i] = line.DelayFactor;
  fore_[i] = line.Fore;
  text_[i] = CutText(line.Text);
}

void InputFieldTable::Empty() {
  // Only the Pascal texts are blanked; the other three snippets stay in their slots until Set
  // overwrites them.
  pascal_.fill(" ");
  changed_.MarkAll();
}

void TeletypeTable::Empty() {
  col_.fill(0);
  row_.fill(0);
  delay_.fill(0);
  text_.fill(" ");
  changed_.MarkAll();
}

namespace {

// The overloads take non-const references, so nothing converts. The Kept test runs at run time, so
// even a kept field needs an overload for its type.
void Empty(CellGrid& grid, OnReset how) { grid.Fill(how == OnReset::Blanks ? 32 : 0); }
void Empty(std::int16_t& number, OnReset) { number = 0; }
void Empty(std::uint8_t& number, OnReset) { number = 0; }
void Empty(bool& flag, OnReset) { flag = false; }
void Empty(UsedArea& used, OnReset) { used = UsedArea{}; }
void Empty(InputFieldTable& table, OnReset) { table.Empty(); }
void Empty(TeletypeTable& table, OnReset) { table.Empty(); }

}  // namespace

void ResetDesign(Design& design) {
  ForEachField(design, [](auto& field, OnReset how) {
    if (how != OnReset::Kept) Empty(field, how);
  });
}

// Changes the caller's position too: column 80 comes back as 79, and the area grows to the
// corrected cell. GrowUsedArea instead ignores a cell off the grid.
void ClampAndGrow(std::int16_t& col, std::int16_t& row, std::int16_t& first_col,
                  std::int16_t& last_col, std::int16_t& first_row, std::int16_t& last_row) {
  if (col < 1) col = 1;
  if (col > 79) col = 79;
  if (row < 1) row = 1;
  if (row > 24) row = 24;
  if (row > last_row) last_row = row;
  if (row < first_row) first_row = row;
  if (col > last_col) last_col = col;
  if (col < first_col) first_col = col;
}

void GrowUsedArea(UsedArea& used, int col, int row) {
  if (!CellGrid::Contains(col, row)) return;
  const auto c = static_cast<std::int16_t>(col);
  const auto r = static_cast<std::int16_t>(row);
  if (r > used.LastRow) used.LastRow = r;
  if (r < used.FirstRow) used.FirstRow = r;
  if (c > used.LastCol) used.LastCol = c;
  if (c < used.FirstCol) used.FirstCol = c;
}

// Each bound is limited on one side only, so a range wholly outside turns out reversed (columns 85
// to 90 give 85 to 80) and a loop over it runs zero times.
CellRange OnGrid(int first_col, int last_col, int first_row, int last_row) {
  return {std::max(first_col, 1), std::min(last_col, kGridColumns), std::max(first_row, 1),
          std::min(last_row, kGridRows)};
}

CellRange OnGrid(const UsedArea& used) {
  return OnGrid(used.FirstCol, used.LastCol, used.FirstRow, used.LastRow);
}

// Limits the stored count to the table, so a loop over slots cannot run past it.
int InputFieldsInUse(const Design& design) {
  return std::clamp<int>(design.InputFieldCount, 0, kTableSlots);
}

int TeletypesInUse(const Design& design) {
  return std::clamp<int>(design.TeletypeCount, 0, kTableSlots);
}

// Leaves CharGrid alone, which lets a background fill recolour a cell and keep its character.
void StoreColours(Design& design, int col, int row, int fore, int back) {
  design.ForeGrid.Set(col, row, LowByte(fore));
  design.BackGrid.Set(col, row, LowByte(back));
  GrowUsedArea(design.Used, col, row);
}

void StoreCell(Design& design, int col, int row, std::uint8_t ch, int fore, int back) {
  design.CharGrid.Set(col, row, ch);
  StoreColours(design, col, row, fore, back);
}

void SwapInts(std::int16_t& a, std::int16_t& b) { std::swap(a, b); }

}  // namespace velm
