#include "writers/ascii_writer.h"

#include <gtest/gtest.h>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;

TEST(AsciiGolden, WorkedExample) {
  Design d = BlankDesign({5, 6, 2, 3});
  PutText(d, 5, 2, "Hi", 7);
  PutText(d, 5, 3, "OK", 7);
  const AsciiFile file = BuildAsciiFile(d);
  ExpectSameBytes(file.bytes, ReadFixture("ascii_worked_example.ASC"));
  EXPECT_EQ(file.last_row_text, "OK");
}

TEST(AsciiGolden, EmptyUsedAreaGives23LinesOfOneBlank) {
  ExpectSameBytes(BuildAsciiFile(BlankDesign({})).bytes, ReadFixture("ascii_empty.ASC"));
}

TEST(AsciiWriter, ShapesOfTheUsedArea) {
  struct Case {
    UsedArea used;
    std::string expected;
  };
  const Case cases[] = {
      // FirstCol beyond LastCol: each row line is FirstCol - 1 blanks.
      {{5, 3, 2, 3}, " \r\n    \r\n    \r\n"},
      // From column 1 and row 1: no leading blanks or lines; trailing blanks kept.
      {{1, 4, 1, 2}, "ab  \r\n    \r\n"},
      // Only the used area's columns, blanks in front of it.
      {{2, 2, 1, 1}, " b\r\n"},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign(c.used);
    PutText(d, 1, 1, "ab", 7);
    EXPECT_EQ(BuildAsciiFile(d).bytes, c.expected);
  }
}

TEST(AsciiWriter, LineBreakingBytesBecomeBlanksOthersStayRaw) {
  Design d = BlankDesign({1, 8, 1, 1});
  PutText(d, 1, 1, "\n\r\x1a\xFE\xDB\x01\tX", 7);
  EXPECT_EQ(BuildAsciiFile(d).bytes, "   \xFE\xDB\x01 X\r\n");
}

TEST(AsciiWriter, BlanksIsClampedToZeroAnd80) {
  EXPECT_EQ(Blanks(-3), "");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(4), "    ");
  EXPECT_EQ(Blanks(200), std::string(80, ' '));
}

}  // namespace
}  // namespace velm
