/*
 * Checks the C source generated from small designs, by two routes: whole programs are matched byte
 * for byte against stored fixtures, while row and escaping rules are checked on single printf
 * lines picked by index after splitting at CR LF.
 */
#include "writers/c_writer.h"

#include <gtest/gtest.h>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::SplitCrLf;

TEST(CGolden, WorkedExampleAndTheEmptyRowBetween) {
  Design d = BlankDesign({10, 11, 12, 12});
  PutText(d, 10, 12, "AB", 7);
  ExpectSameBytes(BuildCProgram(d).bytes, ReadFixture("c_worked_example.C"));
  PutText(d, 10, 14, "C", 7);
  // The used range now spans rows 12 to 14, so untouched row 13 lies inside it and must still
  // produce output.
  d.Used.LastRow = 14;
  ExpectSameBytes(BuildCProgram(d).bytes, ReadFixture("c_empty_row.C"));
}

TEST(CGolden, EmptyDesignPrintsOneBlankLine) {
  ExpectSameBytes(BuildCProgram(BlankDesign({80, 0, 12, 12})).bytes, ReadFixture("c_empty_design.C"));
}

TEST(CWriter, RowsFromColumnOneEvenForOneColumnAndColouredBlanks) {
  // The used columns start and end at 3, yet the expected text has two leading blanks, because
  // rows print from column 1.
  Design d = BlankDesign({3, 3, 2, 3});
  PutText(d, 3, 2, "X", 7);
  PutText(d, 3, 3, " ", 0, 1);  // a blank on a blue background is content
  const std::vector<std::string> lines = SplitCrLf(BuildCProgram(d).bytes);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "printf(\"  X\\n\");");
  EXPECT_EQ(lines[4], "printf(\"   \\n\");");
}

TEST(CWriter, EscapesWhatCReadsSpeciallyAndBlanksWhatATerminalActsOn) {
  struct Case {
    std::string cells;
    std::string written;
  };
  // Octal escapes need all three digits: byte 26 before a "1" becomes \0321, which C reads as \032
  // and then "1".
  const Case cases[] = {
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\DOS", "C:\\\\DOS"},
      {"100%d", "100%%d"},
      {"Really?\?! ?\?/", "Really?\\?! ?\\?/"},
      // What a terminal acts on prints a blank, so the row keeps its columns.
      {std::string("a\nb\rc\x1a" "1\a\b\t\x1b" "e"), "a b c\\0321    e"},
      {std::string("a\0b", 3), "a b"},
      {"\xC9\xCD\xBB\xFE" "7\x80\xFF", "\\311\\315\\273\\3767\\200\\377"},
  };
  for (const Case& c : cases) {
    // The width comes from the string's size, so an embedded zero byte still counts as a column.
    Design d = BlankDesign({1, static_cast<std::int16_t>(c.cells.size()), 5, 5});
    PutText(d, 1, 5, c.cells, 7);
    d.Used.LastRow = 6;
    PutText(d, 1, 6, "x", 7);
    const std::vector<std::string> lines = SplitCrLf(BuildCProgram(d).bytes);
    ASSERT_EQ(lines.size(), 7u) << c.written;
    EXPECT_EQ(lines[3], "printf(\"" + c.written + "\\n\");");
  }
}

}  // namespace
}  // namespace velm
