/*
 * Keeps the screen's cells in one row-major array, bounds-checking single-cell access and counting
 * writes.
 */
#include "platform/screen_memory.h"

namespace velm {

ScreenCell ScreenMemory::At(int col, int row) const {
  if (!Contains(col, row)) return ScreenCell{};
  // Column 80, row 25 gives 24 * 80 + 79 = 1999, the last cell.
  return cells_[(row - 1) * kScreenColumns + (col - 1)];
}

void ScreenMemory::Put(int col, int row, ScreenCell cell) {
  if (!Contains(col, row)) return;
  cells_[(row - 1) * kScreenColumns + (col - 1)] = cell;
  // Counts even when the cell is unchanged.
  ++generation_;
}

void ScreenMemory::PutAtOffset(int offset, ScreenCell cell) {
  if (offset < 0 || offset >= kScreenColumns * kScreenRows) return;
  cells_[offset] = cell;
  ++generation_;
}

void ScreenMemory::Fill(ScreenCell cell) {
  cells_.fill(cell);
  ++generation_;
}

}  // namespace velm
