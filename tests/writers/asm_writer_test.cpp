/*
 * Checks the text of the assembler program built from a design. Golden tests compare every byte
 * with a fixture, while the others split the program at CR,LF and pick lines by index. Those
 * indexes count the head lines and then one line per screen row, so row r is at lines[r + 9] as
 * long as no earlier row needs a second DB line; a longer head would shift them all.
 */
#include "writers/asm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::SplitCrLf;

TEST(AsmGolden, WorkedExample) {
  Design d = BlankDesign({5, 6, 2, 3});
  PutText(d, 5, 2, "Hi", 7);
  PutText(d, 5, 3, "OK", 7);
  const AsmProgram program = BuildAsmProgram(d);
  ExpectSameBytes(program.bytes, ReadFixture("asm_worked_example.ASM"));
  EXPECT_TRUE(program.rows_written && program.cols_written);
  EXPECT_EQ(program.last_col, 6);
  EXPECT_EQ(program.last_row, 3);
}

TEST(AsmGolden, AllRowsEmptyGive24LineFeedsFirst) {
  // FirstCol 80 lies beyond LastCol 0, so the area has a row but no columns, and the two flags
  // below differ.
  const AsmProgram program = BuildAsmProgram(BlankDesign({80, 0, 12, 12}));
  ExpectSameBytes(program.bytes, ReadFixture("asm_empty_design.ASM"));
  EXPECT_TRUE(program.rows_written);
  EXPECT_FALSE(program.cols_written);
}

TEST(AsmGolden, ContentOnRowOneCarriesTheLabel) {
  Design d = BlankDesign({1, 3, 1, 2});
  PutText(d, 1, 1, "Top", 7);
  PutText(d, 1, 2, "End", 7);
  ExpectSameBytes(BuildAsmProgram(d).bytes, ReadFixture("asm_row_one.ASM"));
}

// The DB line written for row 5 holding `cells` from column 1.
std::string RowLine(std::string_view cells) {
  // LastCol equals the text length, so no padding blanks follow the cells. Keep `cells` under 80
  // bytes, since a row reaching column 80 has no CR,LF.
  Design d = BlankDesign({1, static_cast<std::int16_t>(cells.size()), 5, 5});
  PutText(d, 1, 5, cells, 7);
  // Ten head lines and the CR,LF lines of rows 1 to 4 come first.
  const std::vector<std::string> lines = SplitCrLf(BuildAsmProgram(d).bytes);
  return lines.size() > 14 ? lines[14] : "<no row line>";
}

TEST(AsmWriter, ApostrophesDoubledLineBreakingBytesAsNumbersAndActedOnBytesBlank) {
  EXPECT_EQ(RowLine("It's"), "      DB 'It''s',CR,LF");
  // The literal is split because \x1aC would be read as one longer hex escape.
  EXPECT_EQ(RowLine("AB\x1a" "C"), "      DB 'AB',26,'C',CR,LF");
  EXPECT_EQ(RowLine("\x1aX\x1a"), "      DB 26,'X',26,CR,LF");
  // What DOS acts on (a bell, a cursor move, an escape) is written as a blank.
  EXPECT_EQ(RowLine("AB\rC\n\a\b\tD\x1b"), "      DB 'AB C    D ',CR,LF");
  // Two apostrophes double to four, and the enclosing pair makes six.
  EXPECT_EQ(RowLine("''"), "      DB '''''',CR,LF");
  // A NUL byte would end the source line for an assembler that reads it as a C string.
  EXPECT_EQ(RowLine(std::string("A\0B", 3)), "      DB 'A',0,'B',CR,LF");
}

TEST(AsmWriter, ALongRowGoesOnFurtherDbLinesOfAtMost128Characters) {
  Design d = BlankDesign({1, 79, 5, 5});
  PutText(d, 1, 5, std::string(79, '\''), 7);
  const std::vector<std::string> lines = SplitCrLf(BuildAsmProgram(d).bytes);
  ASSERT_GT(lines.size(), 16u);
  // 79 doubled apostrophes: 58 on the first line (127 characters), the other 21 and the
  // line end on the next.
  EXPECT_EQ(lines[14], "      DB '" + std::string(116, '\'') + "'");
  EXPECT_EQ(lines[15], "      DB '" + std::string(42, '\'') + "',CR,LF");
  EXPECT_EQ(lines[16], "DB '$'");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 128u) << line;
}

// The cursor wraps by itself after column 80, so a CR,LF there would leave an empty row.
TEST(AsmWriter, RowReachingColumn80HasNoLineEnd) {
  Design d = BlankDesign({1, 80, 3, 4});
  PutText(d, 1, 3, std::string(80, '\xDB'), 7);
  PutText(d, 1, 4, "x", 7);
  const std::vector<std::string> lines = SplitCrLf(BuildAsmProgram(d).bytes);
  EXPECT_EQ(lines[12], "      DB '" + std::string(80, '\xDB') + "'");
  EXPECT_EQ(lines[13], "      DB 'x" + std::string(79, ' ') + "'");
}

// Function 09h stops at the first '$', so a price in the text would cut the message short.
TEST(AsmWriter, DollarSignPrintsByLengthAndChangesOnlyThePrintCall) {
  Design d = BlankDesign({5, 10, 2, 3});
  PutText(d, 5, 2, "Hi", 7);
  PutText(d, 5, 3, "OK", 7);
  const std::vector<std::string> plain = SplitCrLf(BuildAsmProgram(d).bytes);
  PutText(d, 5, 3, "$5.00", 7);
  const std::vector<std::string> priced = SplitCrLf(BuildAsmProgram(d).bytes);

  std::vector<std::string> expected = plain;
  expected[12] = "      DB '    $5.00 ',CR,LF";
  const auto at = [&](std::string_view line) {
    return std::find(expected.begin(), expected.end(), line) - expected.begin();
  };
  // Standing before the closing '$', MSGLEN leaves that byte out of the count.
  expected.insert(expected.begin() + at("DB '$'"), "MSGLEN   EQU       $-MSG");
  const auto print = expected.begin() + at("         MOV       AH,09H              ; PRINT String FUNCTION");
  *print = "         MOV       AH,40H              ; WRITE TO HANDLE FUNCTION";
  // The insert invalidates `print`, so the line it points to is replaced first.
  expected.insert(print, {"         MOV       CX,MSGLEN           ; MESSAGE LENGTH",
                          "         MOV       BX,1                ; STANDARD OUTPUT"});
  EXPECT_EQ(priced, expected);
}

}  // namespace
}  // namespace velm
