/*
 * Reads a design's grids and teletype slots into plain data without changing the design. Grid
 * cells become runs through DesignCellAttribute, and teletype letters take the same route from
 * code page 437 to UTF-8 through GlyphOf. Positions stay 1-based throughout.
 */
#include "writers/screen_runs.h"

#include <algorithm>

#include "editor/placed_field.h"
#include "platform/cp437.h"
#include "platform/screen_memory.h"

namespace velm {

std::uint8_t DesignCellAttribute(const Design& design, int col, int row) {
  return CellAttribute(design.ForeGrid.Get(col, row), design.BackGrid.Get(col, row));
}

std::string AttributeLiteral(std::uint8_t attribute) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[attribute >> 4] + kDigits[attribute & 15];
}

namespace {

std::string GlyphOf(std::uint8_t byte) {
  std::string glyph;
  AppendUtf8(glyph, Cp437ToUnicode(byte));
  return glyph;
}

}  // namespace

std::vector<ScreenRun> DesignRuns(const Design& design) {
  std::vector<ScreenRun> runs;
  const CellRange area = OnGrid(design.Used.FirstCol, design.Used.LastCol, 1, design.Used.LastRow);
  for (int row = area.first_row; row <= area.last_row; ++row) {
    for (int col = area.first_col; col <= area.last_col; ++col) {
      const std::uint8_t attribute = DesignCellAttribute(design, col, row);
      // A row's first cell opens a run whatever its colours, so no run crosses rows. That test
      // also comes first because runs.back() is undefined while the vector is empty. Attributes 1F
      // 1F 07 from column 1 give runs at columns 1 and 3.
      if (col == area.first_col || runs.back().attribute != attribute)
        runs.push_back({row, col, attribute, {}, {}});
      const std::uint8_t byte = design.CharGrid.Get(col, row);
      // The two strings differ in length: byte 219 adds three UTF-8 bytes to glyphs but one to
      // bytes, so bytes.size() is the run's width in cells.
      runs.back().glyphs += GlyphOf(byte);
      runs.back().bytes.push_back(static_cast<char>(byte));
    }
  }
  return runs;
}

std::vector<TeletypeRun> DesignTeletypeRuns(const Design& design) {
  std::vector<TeletypeRun> runs;
  const int count = std::clamp<int>(design.TeletypeCount, 0, kTableSlots);
  for (int slot = 1; slot <= count; ++slot) {
    const TeletypeLine line = design.Teletypes.Get(slot);
    if (!CellGrid::Contains(line.Col, line.Row)) continue;
    TeletypeRun run;
    run.row = line.Row;
    run.col = line.Col;
    run.frequency = std::max<int>(line.Frequency, 0);
    run.delay_ms = std::max<int>(line.DelayFactor, 0);
    run.attribute = CellAttribute(line.Fore, 0);
    // The grid test above keeps this from going negative and wrapping; a line in the last column
    // has room for one letter.
    const std::size_t room = static_cast<std::size_t>(kGridColumns - line.Col + 1);
    for (const char c : std::string_view(line.Text).substr(0, std::min(room, line.Text.size())))
      run.glyphs += GlyphOf(static_cast<std::uint8_t>(c));
    runs.push_back(std::move(run));
  }
  return runs;
}

std::string CursesProgramIdentifier(std::string_view program_name) {
  std::string identifier = IdentifierFrom(program_name);
  for (char& c : identifier)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return identifier;
}

}  // namespace velm
