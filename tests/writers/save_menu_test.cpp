/*
 * Checks the steps that prepare a design for a writer, and the text buffer that gathers output
 * bytes, by direct calls with no key script or file. The grid tests build a new blank design for
 * each case and set single cells on it, so nothing carries over from one case to the next.
 * Emptiness, row trimming and the colour scan are tested apart, since they look at different parts
 * of the grid: trimming keeps to the used columns and leaves out row 25, while the scan covers row
 * 25 and column 80 as well.
 */
#include <gtest/gtest.h>

#include "writers/output_text.h"
#include "writers/row_walk.h"
#include "writers/writer_table.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::PutText;

// A cell counts as empty only when it holds character 32 with both colours 0. A coloured blank is
// content, and so is character 0.
TEST(RowIsEmpty, Table) {
  struct Case {
    const char* what;
    std::uint8_t ch, fore, back;
    int first_col, last_col;
    bool empty;
  };
  const Case cases[] = {
      {"blank in 0 on 0", 32, 0, 0, 1, 80, true},
      {"a character", 'x', 0, 0, 1, 80, false},
      {"a blank with a foreground", 32, 3, 0, 1, 80, false},
      {"a blank on a background", 32, 0, 1, 1, 80, false},
      {"character 0 is not a blank", 0, 0, 0, 1, 80, false},
      {"content outside the span", 'x', 7, 0, 11, 80, true},
      {"span of the one cell", 'x', 7, 0, 10, 10, false},
      {"empty span", 'x', 7, 0, 11, 10, true},
      {"span reaching off the grid", 'x', 7, 0, -5, 200, false},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({});
    // The one cell that varies is column 10 of row 4, so a span starting at column 11 misses it
    // and the span 10 to 10 holds nothing else.
    d.CharGrid.Set(10, 4, c.ch);
    d.ForeGrid.Set(10, 4, c.fore);
    d.BackGrid.Set(10, 4, c.back);
    EXPECT_EQ(RowIsEmpty(d, 4, c.first_col, c.last_col), c.empty) << c.what;
  }
  const Design d = BlankDesign({});
  // Rows just outside the 25 screen rows count as empty, so a caller may ask about them.
  EXPECT_TRUE(RowIsEmpty(d, 0, 1, 80));
  EXPECT_TRUE(RowIsEmpty(d, 26, 1, 80));
}

// Rows shrink to the first and last that hold content within the used columns. With columns 1 to
// 10 used, content at column 70 on rows 2 and 20 does not count, so rows 5 to 15 stay. If the rows
// are reversed and nothing is found, both become 12.
TEST(TrimUsedRows, Table) {
  struct Content {
    int col, row;
    std::uint8_t ch, fore, back;
  };
  struct Case {
    const char* what;
    std::vector<Content> content;
    UsedArea used;
    std::int16_t first_row, last_row;
  };
  // First above last marks an area nothing has widened yet.
  const UsedArea fresh{};  // 80, 0, 24, 0
  const UsedArea wide{1, 79, 1, 24};
  const Case cases[] = {
      {"no content, fresh start", {}, fresh, 12, 12},
      {"content on rows 3 and 7", {{5, 3, 'a', 7, 0}, {6, 7, 'b', 7, 0}}, wide, 3, 7},
      {"content on row 5 only keeps row 5", {{5, 5, 'a', 7, 0}}, wide, 5, 5},
      {"content on row 12 only", {{5, 12, 'a', 7, 0}}, wide, 12, 12},
      {"no content on the one used row 7", {}, {1, 79, 7, 7}, 7, 7},
      {"content on two neighbouring rows", {{5, 10, 'a', 7, 0}, {5, 11, 'a', 7, 0}}, wide, 10, 11},
      {"row 25 is never looked at", {{5, 3, 'a', 7, 0}, {5, 25, 'z', 7, 0}}, wide, 3, 3},
      {"only row 25 holds content", {{5, 25, 'z', 7, 0}}, fresh, 12, 12},
      {"row 25 and two rows", {{5, 3, 'a', 7, 0}, {5, 8, 'a', 7, 0}, {5, 25, 'z', 7, 0}}, wide, 3, 8},
      {"no content, rows the cursor went through", {}, {1, 79, 5, 15}, 5, 15},
      {"blanks on a background", {{5, 2, ' ', 0, 1}, {5, 9, ' ', 0, 1}}, wide, 2, 9},
      {"blanks with a foreground", {{5, 4, ' ', 3, 0}, {5, 6, ' ', 3, 0}}, wide, 4, 6},
      {"content outside the used columns", {{70, 2, 'a', 7, 0}, {70, 20, 'a', 7, 0}}, {1, 10, 5, 15}, 5, 15},
      {"rows that were already reversed", {}, {1, 79, 15, 5}, 12, 12},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign(c.used);
    for (const Content& cell : c.content) {
      d.CharGrid.Set(cell.col, cell.row, cell.ch);
      d.ForeGrid.Set(cell.col, cell.row, cell.fore);
      d.BackGrid.Set(cell.col, cell.row, cell.back);
    }
    TrimUsedRows(d);
    EXPECT_EQ(d.Used.FirstRow, c.first_row) << c.what;
    EXPECT_EQ(d.Used.LastRow, c.last_row) << c.what;
    EXPECT_EQ(d.Used.FirstCol, c.used.FirstCol) << c.what << ": columns are not narrowed";
    EXPECT_EQ(d.Used.LastCol, c.used.LastCol) << c.what;
  }
}

// The scan goes down each column before moving right and takes the first nonzero value, separately
// for each colour. With background 4 at column 2 and foreground 11 at column 3, the result is 11
// on 4, a pair no single cell holds.
TEST(ScanStartColours, Table) {
  struct Cell {
    int col, row;
    std::uint8_t fore, back;
  };
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    std::int16_t fore, back;
  };
  const Case cases[] = {
      {"only zeros", {}, 0, 0},
      {"column before row", {{5, 1, 10, 0}, {3, 20, 12, 0}}, 12, 0},
      {"within a column, the upper row", {{3, 20, 12, 0}, {3, 2, 9, 0}}, 9, 0},
      {"background from another cell", {{2, 5, 0, 4}, {3, 1, 11, 0}}, 11, 4},
      {"row 25 and column 80 count", {{80, 25, 13, 6}}, 13, 6},
      {"values above 15 as stored", {{40, 12, 20, 8}}, 20, 8},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({40, 40, 12, 12});  // the scan ignores the used area
    for (const Cell& cell : c.cells) {
      d.ForeGrid.Set(cell.col, cell.row, cell.fore);
      d.BackGrid.Set(cell.col, cell.row, cell.back);
    }
    // 99 is in no case, so a result left unset would show, even where 0 is expected.
    std::int16_t fore = 99, back = 99;
    ScanStartColours(d, fore, back);
    EXPECT_EQ(fore, c.fore) << c.what;
    EXPECT_EQ(back, c.back) << c.what;
  }
}

// Everything up to the last colon goes, so A:B:C leaves C, while a backslash after the drive
// stays.
TEST(StripColon, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"A:DEMO", "DEMO"},         {"A:B:C", "C"}, {"C:\\WORK\\DEMO", "\\WORK\\DEMO"},
      {"DEMO.", "DEMO."},         {"DEMO", "DEMO"}, {"", ""},
      {"DEMO:", ""},              {":X", "X"},
  };
  for (const auto& [given, kept] : cases) {
    std::string text = given;
    StripColon(text);
    EXPECT_EQ(text, kept) << given;
  }
}

TEST(OutputText, LinesEndInCrLfAndNumbersArePlainDecimal) {
  OutputText out;
  out.Put("a").PutNumber(0).Put(",").PutNumber(-42).Put(",").PutNumber(32767).EndLine();
  out.PutChar(0xDB).PutChar(0).Line("");
  // The length is given because the bytes include a zero, which would otherwise end the literal
  // early: 12 characters, CR LF, two raw bytes, CR LF make 18.
  EXPECT_EQ(out.Bytes(), std::string("a0,-42,32767\r\n\xDB\0\r\n", 18));
}

}  // namespace
}  // namespace velm
