#include <gtest/gtest.h>

#include "commands/input_fields.h"
#include "writers/dbase_writer.h"
#include "writers/prolog_writer.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::SplitCrLf;

// The worked example of both writers: It's on row 2 and OK on row 3, columns 5 to 8.
Design WorkedExample() {
  Design d = BlankDesign({5, 8, 2, 3});
  PutText(d, 5, 2, "It's", 14);
  PutText(d, 5, 3, "OK", 14);
  return d;
}

TEST(DbaseGolden, WorkedExampleWithoutColour) {
  ExpectSameBytes(BuildDbaseProgram(WorkedExample(), false).bytes,
                  ReadFixture("worked_example_no_colour.PRG"));
}

TEST(DbaseGolden, WorkedExampleWithColourAndAMidRowChange) {
  Design d = WorkedExample();
  PutText(d, 6, 3, "K", 12, 1);
  // Scanned colours 14 on 1: the first cell's background 0 differs, so an empty SAY comes
  // first; K changes both colours, the blanks after it the background alone.
  const GeneratedFile program = BuildDbaseProgram(d, true);
  ExpectSameBytes(program.bytes, ReadFixture("worked_example_colour.PRG"));
  EXPECT_EQ(program.CurFore, 12);
  EXPECT_EQ(program.CurBack, 0);
}

TEST(DbaseGolden, TeletypeColourLinesFollowEveryRow) {
  Design d = BlankDesign({5, 5, 4, 6});  // one column: no SAY lines
  d.TeletypeCount = 3;
  d.Teletypes.Set(1, {1, 1, 500, 10, 14, "a"});
  d.Teletypes.Set(2, {1, 2, 500, 10, 14, "b"});
  d.Teletypes.Set(3, {1, 3, 500, 10, 12, "c"});
  ExpectSameBytes(BuildDbaseProgram(d, false).bytes, ReadFixture("teletype_colours.PRG"));
}

TEST(DbaseGolden, FieldMarksAreBlanksInTheFileOnly) {
  Design d = BlankDesign({3, 13, 5, 5});
  PutText(d, 3, 5, "Name:", 7);
  PutText(d, 9, 5, std::string(5, '\xFE'), 7);
  d.HasInputFields = true;
  d.InputFieldCount = 1;
  d.InputFields.Set(1, BuildInputField(FieldType::String, 9, 5, "who", 5));
  const Design before = d;
  ExpectSameBytes(BuildDbaseProgram(d, false).bytes, ReadFixture("field_marks.PRG"));
  EXPECT_EQ(d.CharGrid, before.CharGrid);
}

TEST(DbaseRows, CellsBecomeOneValidStringExpression) {
  struct Case {
    const char* what;
    std::string cells;
    std::string say;
  };
  const Case cases[] = {
      {"an apostrophe spliced in", "'a'", "   @ 0,0 SAY ''+\"'\"+'a'+\"'\"+''"},
      {"26 through CHR", "a\x1a" "b", "   @ 0,0 SAY 'a'+CHR(26)+'b'"},
      {"bytes the screen acts on are blanks", std::string("\0\x07\x08\x09\x0a\x0b\x0c\x0dx", 9),
       "   @ 0,0 SAY '        x'"},
      {"graphics stay raw", "\xC9\xCD\xBB\"", "   @ 0,0 SAY '\xC9\xCD\xBB\"'"},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({1, static_cast<std::int16_t>(c.cells.size()), 1, 1});
    PutText(d, 1, 1, c.cells, 7);
    EXPECT_EQ(SplitCrLf(BuildDbaseProgram(d, false).bytes)[3], c.say) << c.what;
  }
}

TEST(DbaseRows, ALongSayIsSplitWhereItStopped) {
  Design d = BlankDesign({1, 80, 1, 1});
  PutText(d, 1, 1, std::string(80, '\''), 7);
  const std::vector<std::string> lines = SplitCrLf(BuildDbaseProgram(d, false).bytes);
  // Each apostrophe is 7 characters ('+"'"+'): 35 fit in the first SAY line.
  ASSERT_EQ(lines.size(), 3u + 3u + 1u);
  std::size_t cells = 0;
  for (std::size_t i = 3; i < 6; ++i) {
    EXPECT_LE(lines[i].size(), 254u);
    EXPECT_EQ(lines[i].rfind("   @ 0," + std::to_string(cells) + " SAY '", 0), 0u) << lines[i];
    std::size_t pos = 0;
    std::size_t here = 0;
    while ((pos = lines[i].find("\"'\"", pos)) != std::string::npos) ++here, pos += 3;
    cells += here;
  }
  EXPECT_EQ(cells, 80u);
}

TEST(DbaseColours, Letters) {
  struct Case {
    int colour;
    const char* letters;
  };
  const Case cases[] = {{0, "N"}, {1, "B"}, {3, "BG"}, {6, "GR"}, {7, "W"}, {8, "N+"},
                        {14, "GR+"}, {15, "W+"}, {17, "B*"}, {30, "GR+*"}, {129, "B*"}};
  for (const Case& c : cases) EXPECT_EQ(DbaseColourLetters(c.colour), c.letters) << c.colour;
  // A background of 8 to 15 shows as its colour mod 8, blinking: 8 is blinking on black.
  Design d = BlankDesign({1, 2, 1, 1});
  PutText(d, 1, 1, "ab", 15, 8);
  EXPECT_EQ(SplitCrLf(BuildDbaseProgram(d, true).bytes)[2], "   SET COLOR TO W+*/N");
  PutText(d, 1, 1, "ab", 14, 201);  // out of range: its low byte, blinking on blue
  EXPECT_EQ(SplitCrLf(BuildDbaseProgram(d, true).bytes)[2], "   SET COLOR TO GR+*/B");
}

TEST(PrologGolden, WorkedExample) {
  const GeneratedFile program = BuildPrologProgram(WorkedExample());
  ExpectSameBytes(program.bytes, ReadFixture("worked_example.PRO"));
  EXPECT_EQ(program.CurFore, 14);
}

TEST(PrologGolden, ColourChangesQuotesAndTheTestClause) {
  Design d = BlankDesign({1, 10, 3, 3});
  PutText(d, 1, 1, "x", 12, 1);  // outside the rows, but first for the colour scan: 12 on 1
  PutText(d, 1, 3, "A ", 14);    // a change at the first cell; a blank on 0 changes nothing
  PutText(d, 3, 3, "  ", 0, 1);  // blanks on another background do
  PutText(d, 5, 3, "b", 0, 7);   // black text on grey starts a change
  PutText(d, 6, 3, "q\"\\\x1az", 12);
  d.HasInputFields = true;
  d.InputFieldCount = 1;
  d.InputFields.Set(1, BuildInputField(FieldType::Integer, 10, 5, "n", 0));
  const GeneratedFile program = BuildPrologProgram(d);
  ExpectSameBytes(program.bytes, ReadFixture("colour_changes.PRO"));
  EXPECT_EQ(program.CurFore, 12);
  EXPECT_EQ(program.CurBack, 0);
}

TEST(PrologRows, EachCharacterTakesItsOwnColours) {
  Design d = BlankDesign({1, 4, 2, 2});
  PutText(d, 1, 2, "a", 14);
  PutText(d, 2, 2, "b", 12, 3);
  // Nothing lies right of b, and b still gets its own colours (12 on 3), wherever the cursor.
  const std::vector<std::string> lines = SplitCrLf(BuildPrologProgram(d).bytes);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.begin() + 15),
            (std::vector<std::string>{"attribute(62),", "cursor(1,0),", "write(\"\"),",
                                      "cursor(1,0),", "attribute(14),", "write(\"a\"),"}));
  EXPECT_EQ(lines[15], "cursor(1,1),");
  EXPECT_EQ(lines[16], "attribute(60),");
}

}  // namespace
}  // namespace velm
