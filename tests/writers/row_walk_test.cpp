#include "writers/row_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::PutText;

TEST(ClampedBounds, KeepsTheWalkOnTheGrid) {
  struct Case {
    UsedArea used;
    WriterBounds want;
  };
  // A last column of 300 drops to 80, but a last column of 0 is not raised to 1, so 80 to 0 stays
  // a reversed span.
  const Case cases[] = {
      {{5, 60, 3, 7}, {5, 60, 3, 7}},
      {{-3, 300, -1, 40}, {1, 80, 1, 25}},
      {{80, 0, 24, 0}, {80, 0, 24, 0}},  // a fresh start stays empty
  };
  for (const Case& c : cases) {
    const WriterBounds got = ClampedBounds(c.used);
    EXPECT_EQ(got.first_col, c.want.first_col);
    EXPECT_EQ(got.last_col, c.want.last_col);
    EXPECT_EQ(got.first_row, c.want.first_row);
    EXPECT_EQ(got.last_row, c.want.last_row);
  }
}

// Records what the walk hands a writer, one text per row: "row:first_col>cells<first and last
// text columns".
class RecordingRows : public RowWriter {
 public:
  std::vector<std::string> rows;
  void BeginRow(const WrittenRow& row) override {
    rows.push_back(std::to_string(row.row) + ":" + std::to_string(row.first_col) + ">");
  }
  void PutCell(const WrittenRow&, const RowCell& cell) override {
    rows.back().push_back(static_cast<char>(cell.ch));
  }
  void EndRow(const WrittenRow& row) override {
    rows.back() += "<" + std::to_string(row.first_text_col) + "," + std::to_string(row.last_text_col);
  }
};

TEST(WalkWrittenRows, SkipsEmptyRowsAndWalksEveryCellOfTheOthers) {
  Design d = BlankDesign({3, 6, 2, 6});
  PutText(d, 3, 2, "ab", 7);
  PutText(d, 5, 4, "  ", 0, 1);  // blanks on a background are content
  PutText(d, 6, 5, "z", 7);
  PutText(d, 9, 3, "x", 7);  // outside the columns: row 3 is empty
  RecordingRows rows;
  WalkWrittenRows(d, ClampedBounds(d.Used), rows);
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"2:3>ab  <3,4", "4:3>    <0,0", "5:3>   z<6,6"}));
}

TEST(WalkWrittenRows, OneColumnIsWrittenAndOffGridBoundsWriteNothingOutsideTheGrid) {
  Design d = BlankDesign({7, 7, 1, 25});
  PutText(d, 7, 3, "x", 7);
  RecordingRows one_column;
  WalkWrittenRows(d, ClampedBounds(d.Used), one_column);
  EXPECT_EQ(one_column.rows, (std::vector<std::string>{"3:7>x<7,7"}));

  d.Used = {-20, 200, -5, 90};
  RecordingRows wide;
  WalkWrittenRows(d, ClampedBounds(d.Used), wide);
  ASSERT_EQ(wide.rows.size(), 1u);
  EXPECT_EQ(wide.rows[0], "3:1>" + std::string(6, ' ') + "x" + std::string(73, ' ') + "<7,7");
}

// The span tests look at the column being written: used columns 5..60, the row's only
// non-blank characters in columns 10..20 (coloured blanks are not text).
TEST(WrittenRow, TextSpanTestsLookAtTheColumnBeingWritten) {
  struct Case {
    int col;
    bool up_to, from;
  };
  Design d = BlankDesign({5, 60, 12, 12});
  PutText(d, 10, 12, "abcdefghijk", 7);
  PutText(d, 30, 12, "   ", 7, 3);
  PutText(d, 4, 12, "x", 7);  // left of the used columns: not written, not counted
  class SpanRows : public RowWriter {
   public:
    void BeginRow(const WrittenRow& row) override { seen = row; }
    void PutCell(const WrittenRow&, const RowCell&) override {}
    void EndRow(const WrittenRow&) override {}
    WrittenRow seen{};
  } rows;
  WalkWrittenRows(d, ClampedBounds(d.Used), rows);
  const Case cases[] = {
      {5, false, true}, {9, false, true}, {10, true, true},  {15, true, true},
      {20, true, true}, {21, true, false}, {40, true, false}, {60, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows.seen.TextUpTo(c.col), c.up_to) << c.col;
    EXPECT_EQ(rows.seen.TextFrom(c.col), c.from) << c.col;
    EXPECT_EQ(rows.seen.PassesSpanTest(c.col), c.up_to && c.from) << c.col;
  }
}

// The colours a program sets for a cell: text colour & 15, plus 16 when the cell blinks (a
// text colour from 16 up or a background from 8 up, of the low byte), background & 7.
TEST(ProgramColoursOf, FollowTheOneAttributeRule) {
  struct Case {
    int fore, back;
    ProgramColours want;
  };
  const Case cases[] = {
      {7, 0, {7, 0}},    {14, 1, {14, 1}},   {0, 7, {0, 7}},     {20, 0, {20, 0}},
      {7, 8, {23, 0}},   {7, 9, {23, 1}},    {15, 15, {31, 7}},  {31, 7, {31, 7}},
      {129, 0, {17, 0}}, {47, 2, {31, 2}},   {7, 17, {23, 1}},   {0, 255, {16, 7}},
      {256, 256, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramColoursOf(c.fore, c.back), c.want) << c.fore << " on " << c.back;
}

TEST(StartsForegroundChange, TextOrAForegroundOfItsOwnWhenTheSpanPasses) {
  struct Case {
    const char* what;
    std::uint8_t ch;
    std::int16_t fore;
    std::int16_t back;
    bool span;
    bool starts;
  };
  const Case cases[] = {
      {"text in a new colour", 'A', 12, 1, true, true},
      {"black text", 'A', 0, 1, true, true},
      {"a blank with a foreground", ' ', 12, 1, true, true},
      {"a blank in 0", ' ', 0, 1, true, false},
      {"the colour in force", 'A', 14, 1, true, false},
      {"the colour in force, another background", 'A', 14, 3, true, false},
      {"the colour in force, blinking on background 9", 'A', 14, 9, true, true},
      {"span test fails", 'A', 12, 1, false, false},
  };
  RunningColours running;
  running.fore = 14;
  running.back = 1;
  running.shown = ProgramColoursOf(14, 1);
  for (const Case& c : cases)
    EXPECT_EQ(StartsForegroundChange({1, 1, c.ch, c.fore, c.back}, running, c.span), c.starts) << c.what;
}

}  // namespace
}  // namespace velm
