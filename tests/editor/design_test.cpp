/*
 * Checks the data behind a design: the 80 by 25 cell grids, the used area, and the tables of input
 * fields and teletype lines. Positions and slots count from 1, and anything outside the range is
 * ignored instead of failing. The used area grows in two ways, from cursor positions that are
 * clamped first and from stored cells that are taken as they are.
 */
#include "editor/design.h"

#include <gtest/gtest.h>

namespace velm {
namespace {

TEST(CellGrid, PositionsOffTheGridReadZeroAndWriteNowhere) {
  CellGrid grid;
  // Filling with 7 tells a read off the grid, which gives 0, from a read of a real cell. Comparing
  // with an untouched grid then shows that no 99 landed in some other cell.
  grid.Fill(7);
  for (auto [col, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 300}}) {
    grid.Set(col, row, 99);
    EXPECT_EQ(grid.Get(col, row), 0) << col << "," << row;
  }
  CellGrid untouched;
  untouched.Fill(7);
  EXPECT_EQ(grid, untouched);
  grid.Set(80, 25, 1);
  EXPECT_EQ(grid.Get(80, 25), 1);
}

TEST(ClampAndGrow, ClampsFirstThenGrows) {
  struct Case {
    int col, row;
    int want_col, want_row;
    UsedArea want_area;
  };
  const Case cases[] = {
      {40, 12, 40, 12, {40, 40, 12, 12}},  // the first move makes the empty area one cell
      {0, 12, 1, 12, {1, 1, 12, 12}},
      {80, 12, 79, 12, {79, 79, 12, 12}},
      {40, 0, 40, 1, {40, 40, 1, 1}},
      {40, 25, 40, 24, {40, 40, 24, 24}},
      {-300, 999, 1, 24, {1, 1, 24, 24}},
  };
  for (const Case& c : cases) {
    UsedArea area;  // empty, as at start
    auto col = static_cast<std::int16_t>(c.col), row = static_cast<std::int16_t>(c.row);
    // The position is clamped in place to columns 1 to 79 and rows 1 to 24, and the area grows
    // from the result: -300, 999 becomes 1, 24.
    ClampAndGrow(col, row, area.FirstCol, area.LastCol, area.FirstRow, area.LastRow);
    EXPECT_EQ(col, c.want_col);
    EXPECT_EQ(row, c.want_row);
    EXPECT_EQ(area, c.want_area) << c.col << "," << c.row;
  }
}

TEST(GrowUsedArea, TakesInAStoredCellWithoutClampingAndSkipsCellsOffTheGrid) {
  UsedArea used;  // the empty area of a fresh start
  GrowUsedArea(used, 40, 12);
  EXPECT_EQ(used, (UsedArea{40, 40, 12, 12}));
  GrowUsedArea(used, 80, 3);  // column 80 holds a cell, though the cursor never gets there
  // 80, 3 moves only LastCol and FirstRow; the other two limits already enclose it.
  EXPECT_EQ(used, (UsedArea{40, 80, 3, 12}));
  for (auto [col, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) GrowUsedArea(used, col, row);
  EXPECT_EQ(used, (UsedArea{40, 80, 3, 12}));
  GrowUsedArea(used, 1, 25);
  EXPECT_EQ(used, (UsedArea{1, 80, 3, 25}));
}

TEST(ResetDesign, EmptiesGridsAndTablesButKeepsAreaAndTeletypeFlag) {
  Design d;
  d.CharGrid.Set(3, 3, 'x');
  d.ForeGrid.Set(3, 3, 12);
  d.BackGrid.Set(3, 3, 4);
  d.CurFore = 12;
  d.CurBack = 3;
  d.DrawChar = 'c';
  d.HasInputFields = true;
  d.HasTeletype = true;
  d.InputFieldCount = 3;
  d.TeletypeCount = 2;
  d.Teletypes.Set(1, TeletypeLine{5, 6, 500, 20, 14, "Hi"});
  d.Used = UsedArea{2, 9, 3, 8};
  ResetDesign(d);
  EXPECT_EQ(d.CharGrid.Get(3, 3), 32);
  EXPECT_EQ(d.ForeGrid.Get(3, 3), 0);
  EXPECT_EQ(d.BackGrid.Get(3, 3), 0);
  EXPECT_EQ(d.CurFore, 12);
  EXPECT_EQ(d.CurBack, 3);
  EXPECT_EQ(d.DrawChar, 'c');
  EXPECT_FALSE(d.HasInputFields);
  // HasTeletype stays true even though the count goes to 0, unlike HasInputFields.
  EXPECT_TRUE(d.HasTeletype);
  EXPECT_EQ(d.InputFieldCount, 0);
  EXPECT_EQ(d.TeletypeCount, 0);
  EXPECT_EQ(d.InputFields.Get(1).PascalSnippet, " ");
  const TeletypeLine line = d.Teletypes.Get(1);
  EXPECT_EQ(line.Col, 0);
  EXPECT_EQ(line.Row, 0);
  EXPECT_EQ(line.DelayFactor, 0);
  // A cleared slot holds a single space as its text, not an empty string.
  EXPECT_EQ(line.Text, " ");
  EXPECT_EQ(d.Used, (UsedArea{2, 9, 3, 8}));
}

TEST(Tables, SlotsOutsideOneToHundredAreIgnoredAndTextsCutAt80) {
  Design d;
  d.InputFields.Set(101, InputField{"x", "x", "x", "x"});
  d.InputFields.Set(0, InputField{"x", "x", "x", "x"});
  EXPECT_EQ(d.InputFields.Get(101), InputField{});
  d.Teletypes.Set(1, TeletypeLine{1, 1, 1, 1, 1, std::string(90, 'a')});
  EXPECT_EQ(d.Teletypes.Get(1).Text, std::string(80, 'a'));
  // Slot 100 is the last valid one, and 81 characters are just one over the limit.
  d.InputFields.Set(100, InputField{std::string(81, 'p'), "b", "d", "q"});
  EXPECT_EQ(d.InputFields.Get(100).PascalSnippet.size(), 80u);
}

}  // namespace
}  // namespace velm
