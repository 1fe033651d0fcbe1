#include "writers/basic_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/input_fields.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::SplitCrLf;

// The program's lines between the "60 COLOR" line and "40000 END".
std::vector<std::string> BodyLines(const GeneratedFile& program) {
  std::vector<std::string> body;
  bool in_body = false;
  for (const std::string& line : SplitCrLf(program.bytes)) {
    if (line == "40000 END") break;
    if (in_body) body.push_back(line);
    // The flag is set after the append, so the COLOR line itself stays out of the body.
    if (line.rfind("60 COLOR ", 0) == 0) in_body = true;
  }
  return body;
}

TEST(BasicGolden, WorkedExampleByteForByte) {
  Design d = BlankDesign({10, 11, 12, 12});
  PutText(d, 10, 12, "A", 14, 0);
  PutText(d, 11, 12, "B", 14, 1);
  const GeneratedFile program = BuildBasicProgram(d);
  ExpectSameBytes(program.bytes, ReadFixture("worked_example.BAS"));
  EXPECT_EQ(program.CurFore, 14);
  EXPECT_EQ(program.CurBack, 1);
}

TEST(BasicGolden, EmptyDesignKeepsHeadEndAndSubroutine) {
  ExpectSameBytes(BuildBasicProgram(BlankDesign({80, 0, 12, 12})).bytes,
                  ReadFixture("empty_design.BAS"));
}

TEST(BasicGolden, TwoRowsAndThreeFieldsNumberTheirLines) {
  Design d = BlankDesign({2, 5, 3, 5});
  PutText(d, 2, 3, "ab", 7);
  PutText(d, 2, 5, "cd", 7);
  d.HasInputFields = true;
  d.InputFieldCount = 3;
  d.InputFields.Set(1, {"", "LOCATE 8,2:INPUT; A%", "", ""});
  d.InputFields.Set(2, {"", "X= 9:Y=2:STRING.LENGTH%=4:GOSUB 50000: NAME$=USER.STRING$", "", ""});
  d.InputFields.Set(3, {"", "LOCATE 10,2:INPUT; P!", "", ""});
  ExpectSameBytes(BuildBasicProgram(d).bytes, ReadFixture("two_rows_three_fields.BAS"));
}

// The number input (lines 56000 on) comes after the string subroutine only in a program
// whose fields call it; every other program ends at line 55040 as before.
TEST(BasicGolden, TheNumberInputOnlyWhereAFieldCallsIt) {
  struct Case {
    InputField field;
    bool number_input;
  };
  const Case cases[] = {
      {{"", "X= 9:Y=2:STRING.LENGTH%=4:GOSUB 50000: NAME$=USER.STRING$", "", ""}, false},
      {{"", "LOCATE 8,2:UPKEY%=0:INPUT; A%", "", ""}, false},  // a field placed before
      {{"", "X= 8:Y=2:GOSUB 56000: A%=VAL(USER.STRING$)", "", ""}, true},
      {{"", "X= 8:Y=2:GOSUB 56010: P!=VAL(USER.STRING$)", "", ""}, true},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({2, 5, 3, 3});
    PutText(d, 2, 3, "ab", 7);
    d.HasInputFields = true;
    d.InputFieldCount = 1;
    d.InputFields.Set(1, c.field);
    const std::vector<std::string> lines = SplitCrLf(BuildBasicProgram(d).bytes);
    const auto end = std::find(lines.begin(), lines.end(), "55040 LOCATE X,1:RETURN");
    ASSERT_NE(end, lines.end()) << c.field.BasicSnippet;
    if (c.number_input) {
      ASSERT_EQ(lines.end() - end, 23) << c.field.BasicSnippet;
      EXPECT_EQ(end[1].substr(0, 6), "56000 ");
      EXPECT_EQ(end[3], "56010 NUMBER.REAL%=1");
      EXPECT_EQ(lines.back(), "56270 GOTO 56220");
    } else {
      EXPECT_EQ(end + 1, lines.end()) << c.field.BasicSnippet;
    }
  }
}

// Only a program with a string field in column 80 enters the string subroutine by way of
// column 1 (a LOCATE into column 80 would keep a wrap pending from the print before).
TEST(BasicGolden, TheStringSubroutineStartsInColumn1OnlyForAFieldInColumn80) {
  for (const int col : {79, 80}) {
    Design d = BlankDesign({2, 5, 3, 3});
    PutText(d, 2, 3, "ab", 7);
    d.HasInputFields = true;
    d.InputFieldCount = 2;
    d.InputFields.Set(1, BuildInputField(FieldType::String, col, 5, "S", 1));
    d.InputFields.Set(2, BuildInputField(FieldType::Integer, 80, 6, "N", 0));
    const std::vector<std::string> lines = SplitCrLf(BuildBasicProgram(d).bytes);
    const auto entry = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("50120 ", 0) == 0;
    });
    ASSERT_NE(entry, lines.end());
    EXPECT_EQ(*entry, col == 80 ? "50120 LOCATE X,1:USER.STRING$ = \"\":TEMP$=\"\" ' NULL STRING"
                                : "50120 USER.STRING$ = \"\":TEMP$=\"\" ' NULL STRING");
  }
}

TEST(BasicRows, CellsBecomeTheirBasicText) {
  struct Case {
    const char* what;
    std::string cells;
    std::string print;
  };
  const Case cases[] = {
      {"double quote through QUOTE", "He\"y", "140 PRINT\"He\";QUOTE;\"y\""},
      {"0 and 26 through CHR$", std::string("a\0b\x1a", 4), "140 PRINT\"a\";CHR$(0);\"b\";CHR$(26);\"\""},
      {"graphics and 127 stay raw", "\x08\x7f\xdb\xfe", "140 PRINT\"\x08\x7f\xdb\xfe\""},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({1, static_cast<std::int16_t>(c.cells.size()), 4, 4});
    PutText(d, 1, 4, c.cells, 7);
    const std::vector<std::string> body = BodyLines(BuildBasicProgram(d));
    ASSERT_EQ(body.size(), 2u) << c.what;
    EXPECT_EQ(body[0], "130 LOCATE 4,1") << c.what;
    EXPECT_EQ(body[1], c.print) << c.what;
  }
}

TEST(BasicRows, BytesPrintActsOnArePrintedAsBlanksThenPoked) {
  Design d = BlankDesign({1, 11, 4, 5});
  PutText(d, 1, 4, "\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1fz", 7);
  PutText(d, 3, 5, "\x0c", 7);
  const std::vector<std::string> body = BodyLines(BuildBasicProgram(d));
  const std::vector<std::string> want = {
      "130 LOCATE 4,1",
      "140 PRINT\"          z\"",
      // The segment is found once, for the whole program.
      "150 DEF SEG=0:VIDEO.SEG=&HB800:IF PEEK(&H449)=7 THEN VIDEO.SEG=&HB000",
      "160 DEF SEG=VIDEO.SEG:POKE 480,7:POKE 482,9:POKE 484,10:POKE 486,11:POKE 488,12"
      ":POKE 490,13:POKE 492,28:POKE 494,29:POKE 496,30:POKE 498,31:DEF SEG",
      "170 LOCATE 5,1",
      "180 PRINT\"  \x20        \"",
      "190 DEF SEG=VIDEO.SEG:POKE 644,12:DEF SEG",
  };
  EXPECT_EQ(body, want);
  // A row full of them takes several POKE lines, none past 255 characters.
  Design full = BlankDesign({1, 80, 24, 24});
  PutText(full, 1, 24, std::string(80, '\x1d'), 7);
  const std::vector<std::string> lines = BodyLines(BuildBasicProgram(full));
  ASSERT_GE(lines.size(), 5u);
  int pokes = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 255u);
    for (std::size_t at = 0; (at = line.find(":POKE ", at)) != std::string::npos; ++at) ++pokes;
  }
  EXPECT_EQ(pokes, 80);
}

TEST(BasicRows, PrintsThatWouldScrollTheScreenEndWithASemicolon) {
  Design d = BlankDesign({1, 80, 22, 24});
  PutText(d, 1, 22, std::string(80, 'a'), 7);  // row 22 may wrap: the next LOCATE moves on
  PutText(d, 1, 23, std::string(80, 'b'), 7);
  PutText(d, 1, 24, "c", 7);
  PutText(d, 2, 24, "d", 12);
  const std::vector<std::string> body = BodyLines(BuildBasicProgram(d));
  const std::vector<std::string> want = {
      "130 LOCATE 22,1",       "140 PRINT\"" + std::string(80, 'a') + "\"",
      "150 LOCATE 23,1",       "160 PRINT\"" + std::string(80, 'b') + "\";",
      "170 LOCATE 24,1",       "180 PRINT\"c\";",
      "190 LOCATE 24,2:COLOR 12,0", "200 PRINT\"d" + std::string(78, ' ') + "\";",
  };
  EXPECT_EQ(body, want);
}

TEST(BasicRows, ALongPrintIsSplitWithinTheLineLimit) {
  Design d = BlankDesign({1, 80, 5, 5});
  PutText(d, 1, 5, std::string(79, '"') + "x", 7);
  const std::vector<std::string> body = BodyLines(BuildBasicProgram(d));
  ASSERT_GE(body.size(), 3u);
  std::string joined;
  for (std::size_t i = 1; i < body.size(); ++i) {
    const std::string& line = body[i];
    EXPECT_LE(line.size(), 255u) << line;
    const std::size_t open = line.find(" PRINT\"");
    ASSERT_NE(open, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, open), std::to_string(140 + 10 * (i - 1)));
    const bool last = i + 1 == body.size();
    const std::string close = last ? "\"" : "\";";
    ASSERT_EQ(line.substr(line.size() - close.size()), close) << line;
    joined += line.substr(open + 7, line.size() - open - 7 - close.size()) + (last ? "" : "|");
  }
  // Split only between whole pieces: a QUOTE is never cut in two.
  std::string want;
  for (int i = 0; i < 79; ++i) want += "\";QUOTE;\"";
  want += "x";
  std::string unsplit = joined;
  std::erase(unsplit, '|');
  EXPECT_EQ(unsplit, want);
  EXPECT_EQ(joined.find("|;"), std::string::npos);
}

TEST(BasicColours, ChangesFollowTheMendedRules) {
  // Row 6, columns 1..6: "ab" in 14 on 0, two blanks in 0 on 1 (a box), "cd" in 0 on 7. The
  // scan starts on background 1, so the first print is closed empty.
  Design d = BlankDesign({1, 6, 6, 6});
  PutText(d, 1, 6, "ab", 14, 0);
  PutText(d, 3, 6, "  ", 0, 1);
  PutText(d, 5, 6, "cd", 0, 7);
  const GeneratedFile program = BuildBasicProgram(d);
  EXPECT_EQ(BodyLines(program),
            (std::vector<std::string>{"130 LOCATE 6,1", "140 PRINT\"\"", "150 LOCATE 6,1:COLOR 14,0",
                                      "160 PRINT\"ab\"", "170 LOCATE 6,3:COLOR 14,1", "180 PRINT\"  \"",
                                      "190 LOCATE 6,5:COLOR 0,7", "200 PRINT\"cd\""}));
  EXPECT_EQ(program.CurBack, 7);
}

TEST(BasicColours, BlanksBeforeARowsTextStartNoForegroundChange) {
  // Row 5 sets the scan's colours, 14 on 1. Row 6 starts with two blanks in 5 on 0: only the
  // background is written there; "ab" then needs no change, and the row's own colours follow.
  Design d = BlankDesign({1, 6, 5, 6});
  PutText(d, 1, 5, "zzzzzz", 14, 1);
  PutText(d, 1, 6, "  ", 5, 0);
  PutText(d, 3, 6, "ab", 14, 0);
  PutText(d, 5, 6, "c", 12, 0);
  PutText(d, 6, 6, " ", 9, 0);  // a trailing blank of its own colour is a change (BASIC)
  EXPECT_EQ(BodyLines(BuildBasicProgram(d)),
            (std::vector<std::string>{"130 LOCATE 5,1", "140 PRINT\"zzzzzz\"", "150 LOCATE 6,1",
                                      "160 PRINT\"\"", "170 LOCATE 6,1:COLOR 14,0", "180 PRINT\"  ab\"",
                                      "190 LOCATE 6,5:COLOR 12,0", "200 PRINT\"c\"",
                                      "210 LOCATE 6,6:COLOR 9,0", "220 PRINT\" \""}));
}

TEST(BasicColours, ColoursAreWrittenAsTheCellShowsThem) {
  // 129: blinking blue; grey on background 9: blinking grey on blue, then plain grey on blue.
  Design d = BlankDesign({1, 4, 2, 2});
  PutText(d, 1, 2, "x", 129);
  PutText(d, 2, 2, "y", 7, 9);
  PutText(d, 3, 2, "z", 7, 1);
  PutText(d, 4, 2, "w", 7, 17);  // out of range: blinking grey on blue
  const GeneratedFile program = BuildBasicProgram(d);
  EXPECT_EQ(SplitCrLf(program.bytes)[11], "60 COLOR 17,1");
  EXPECT_EQ(BodyLines(program),
            (std::vector<std::string>{"130 LOCATE 2,1", "140 PRINT\"\"", "150 LOCATE 2,1:COLOR 17,0",
                                      "160 PRINT\"x\"", "170 LOCATE 2,2:COLOR 23,1", "180 PRINT\"y\"",
                                      "190 LOCATE 2,3:COLOR 7,1", "200 PRINT\"z\"",
                                      "210 LOCATE 2,4:COLOR 23,1", "220 PRINT\"w\""}));
  EXPECT_EQ(program.CurFore, 7);
}

TEST(BasicLines, AProgramThatWouldReachLine40000OrOverfillBasicasMemoryIsRefused) {
  // Every cell of 24 rows but the first a new colour (two line numbers each) and 100 fields:
  // the last field takes line 39990 and its UPKEY line 39995. The lines stay below 40000, but
  // BASICA could not hold the program (it stopped with "Out of memory" at the fields).
  Design d = BlankDesign({1, 80, 1, 24});
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) PutText(d, col, row, "x", 1 + (col + row) % 15);
  d.InputFieldCount = 100;
  for (int slot = 1; slot <= 100; ++slot)
    d.InputFields.Set(slot, {"", "LOCATE 1,1:INPUT; A%", "", ""});
  const GeneratedFile too_big = BuildBasicProgram(d);
  EXPECT_TRUE(too_big.bytes.empty());
  EXPECT_EQ(too_big.refusal.substr(0, 39), "Too much for BASICA: the program needs ");
  EXPECT_NE(too_big.refusal.find(" of 60300 bytes. Nothing written."), std::string::npos);
  EXPECT_LT(too_big.refusal.size(), 80u);  // it fits on the MessageLine
  // Black text in the first cell is one change more: the last field would be line 40010.
  d.ForeGrid.Set(1, 1, 0);
  const GeneratedFile refused = BuildBasicProgram(d);
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_NE(refused.refusal.find("40000"), std::string::npos);
  // The same screen with three fields fits.
  d.InputFieldCount = 3;
  const GeneratedFile fits = BuildBasicProgram(d);
  EXPECT_TRUE(fits.refusal.empty()) << fits.refusal;
  EXPECT_NE(fits.bytes.find("\r\n40000 END\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velm
