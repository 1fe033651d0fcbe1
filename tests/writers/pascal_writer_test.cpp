#include "writers/pascal_writer.h"

#include <gtest/gtest.h>

#include "writers/routine_texts.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::SplitCrLf;

// The first answer switches the colour lines of the rows on, the second sets DirectVideo to True,
// so this pair means colour Yes and fast screens No.
constexpr PascalAnswers kColourNoFast{true, false};
constexpr PascalAnswers kNoColourNoFast{false, false};

// The rows a program body writes, between "   clrscr;" (and the colour lines) and "end.".
std::vector<std::string> BodyLines(const PascalProgram& program) {
  const std::vector<std::string> lines = SplitCrLf(program.bytes);
  std::vector<std::string> body;
  bool in_body = false;
  for (const std::string& line : lines) {
    if (line == "end.") break;
    // Row and teletype statements start in the first column; the start colour lines after clrscr
    // are indented by three blanks and are dropped here.
    if (in_body && line.rfind("   ", 0) != 0) body.push_back(line);
    if (line == "   clrscr;") in_body = true;
  }
  return body;
}

TEST(PascalGolden, WorkedExampleByteForByte) {
  Design d = BlankDesign({10, 11, 12, 12});
  PutText(d, 10, 12, "A", 14, 0);
  PutText(d, 11, 12, "B", 14, 1);
  const PascalProgram program = BuildPascalProgram(d, "DEMO", kColourNoFast);
  ExpectSameBytes(program.bytes, ReadFixture("worked_example.PAS"));
  EXPECT_EQ(program.CurFore, 14);
  EXPECT_EQ(program.CurBack, 1);
}

// A in 14 at column 10 and B in 12 at column 11, nothing else from column 5 to 60: the row
// splits at B, as it does wherever the cursor stands (the Save menu tests save it at several
// cursor columns).
TEST(PascalGolden, EachCharacterInItsOwnColour) {
  Design d = BlankDesign({5, 60, 12, 12});
  PutText(d, 10, 12, "A", 14);
  PutText(d, 11, 12, "B", 12);
  const PascalProgram program = BuildPascalProgram(d, "DEMO", kColourNoFast);
  ExpectSameBytes(program.bytes, ReadFixture("text_span_split.PAS"));
  EXPECT_EQ(program.CurFore, 12);
}

TEST(PascalGolden, TeletypeColourLinesOnlyWhereTheColourChanges) {
  Design d = BlankDesign({80, 0, 12, 12});
  d.HasTeletype = true;
  d.TeletypeCount = 3;
  d.Teletypes.Set(1, {10, 5, 500, 20, 14, "Hello"});
  d.Teletypes.Set(2, {10, 6, 500, 20, 14, "World"});
  d.Teletypes.Set(3, {12, 8, 1000, 5, 12, "Bye"});
  ExpectSameBytes(BuildPascalProgram(d, "TTY", {false, true}).bytes,
                  ReadFixture("teletype_colours.PAS"));
}

TEST(PascalGolden, ApostrophesOnScreenGoThroughQuote) {
  Design d = BlankDesign({5, 8, 3, 4});
  PutText(d, 5, 3, "It's", 7);
  PutText(d, 5, 4, "''", 7);
  ExpectSameBytes(BuildPascalProgram(d, "ITS", kNoColourNoFast).bytes,
                  ReadFixture("its_row.PAS"));
}

TEST(PascalGolden, BlackTextOnBarsLongRowsAndAProgramNameThatIsNoIdentifier) {
  // A grey menu bar with black text, black text inside a cyan bar, and a row of apostrophes
  // too long for one source line: its write goes on in six more, each at most 127 long.
  Design d = BlankDesign({1, 79, 1, 4});
  PutText(d, 1, 1, " File  Edit  Search ", 0, 7);
  PutText(d, 21, 1, std::string(20, ' '), 0, 7);
  PutText(d, 1, 2, " Ready ", 15, 3);
  PutText(d, 8, 2, "OK", 0, 3);
  PutText(d, 1, 4, std::string(79, '\''), 14, 0);
  const PascalProgram program = BuildPascalProgram(d, "MY-DEMO", kColourNoFast);
  ExpectSameBytes(program.bytes, ReadFixture("black_bar_long_row.PAS"));
  for (const std::string& line : SplitCrLf(program.bytes)) EXPECT_LE(line.size(), 127u) << line;
}

TEST(PascalGolden, EmptyDesignHasNoRows) {
  const Design d = BlankDesign({80, 0, 12, 12});
  const PascalProgram program = BuildPascalProgram(d, "EMPTY", kColourNoFast);
  ExpectSameBytes(program.bytes, ReadFixture("empty_design.PAS"));
  EXPECT_EQ(program.CurFore, 0);
  EXPECT_EQ(program.CurBack, 0);
}

TEST(PascalGolden, InputFieldsAndTeletypeCarryAllRoutineLines) {
  Design d = BlankDesign({3, 20, 2, 4});
  PutText(d, 3, 2, "Name:", 11);
  PutText(d, 10, 2, std::string(8, '\xFE'), 14, 1);
  PutText(d, 3, 4, "Age:", 11);
  d.HasInputFields = true;
  d.InputFieldCount = 2;
  d.InputFields.SetPascalSnippet(1, "Get_String(Stringvar,8,10,2);");
  d.InputFields.SetPascalSnippet(2, "GetIntVal(integervar,10,4);");
  d.HasTeletype = true;
  d.TeletypeCount = 1;
  d.Teletypes.Set(1, {3, 6, 440, 10, 14, "Don't panic"});
  const PascalProgram program = BuildPascalProgram(d, "FORM", kColourNoFast);
  ExpectSameBytes(program.bytes, ReadFixture("fields_and_teletype.PAS"));
  EXPECT_EQ(program.CurFore, 11);  // "Age:", the last change written
  EXPECT_EQ(program.CurBack, 0);
  // The two routine texts stand between the blank line that ends the head and "begin".
  constexpr std::size_t kInput = kPascalInputSupportText.size();
  constexpr std::size_t kBoth = kInput + kPascalTeletypeText.size();
  const std::vector<std::string> lines = SplitCrLf(program.bytes);
  ASSERT_GT(lines.size(), 14 + kBoth);
  EXPECT_EQ(lines[13], " ");
  EXPECT_EQ(lines[14], kPascalInputSupportText.front());
  EXPECT_EQ(lines[14 + kInput], kPascalTeletypeText.front());
  EXPECT_EQ(lines[14 + kBoth], "begin");
}

TEST(PascalRoutines, EachTextOnlyWithItsFlag) {
  struct Case {
    bool fields, teletype;
    std::size_t routine_lines;
  };
  constexpr std::size_t kInput = kPascalInputSupportText.size();
  constexpr std::size_t kTeletype = kPascalTeletypeText.size();
  for (const Case c : {Case{false, false, 0}, {true, false, kInput}, {false, true, kTeletype},
                       {true, true, kInput + kTeletype}}) {
    Design d = BlankDesign({80, 0, 12, 12});
    d.HasInputFields = c.fields;
    d.HasTeletype = c.teletype;  // set although the table is empty, as after an erase
    const std::vector<std::string> lines =
        SplitCrLf(BuildPascalProgram(d, "X", kNoColourNoFast).bytes);
    EXPECT_EQ(lines.size(), 14 + c.routine_lines + 5) << c.fields << c.teletype;
    EXPECT_EQ(lines[14 + c.routine_lines], "begin");
  }
}

TEST(PascalRows, ColourChangesTable) {
  struct Case {
    const char* what;
    PascalAnswers answers;
    std::vector<std::string> body;
  };
  // Row 3, columns 2..5: X in 14 on 0, Y in black (0) on 0, Z in 12 on 2, blank in 0 on 0
  // (a blank in 0 never starts a change). Row 4 holds "..." in 14 so that there are two rows.
  // Start colours 14/2.
  Design d = BlankDesign({2, 5, 3, 4});
  PutText(d, 2, 3, "X", 14);
  PutText(d, 3, 3, "Y", 0);
  PutText(d, 4, 3, "Z", 12, 2);
  PutText(d, 2, 4, "....", 14);
  const Case cases[] = {
      {"colour yes",
       {true, false},
       {"gotoxy(2,3);", "write('');", "TextBackground(0);", "write('X');", "gotoxy(3,3);",
        "textcolor(0);", "write('Y');", "gotoxy(4,3);", "textcolor(12);", "write('');",
        "TextBackground(2);", "write('Z');", "TextBackground(0);", "write(' ');", "gotoxy(2,4);",
        "write('');", "gotoxy(2,4);", "textcolor(14);", "write('....');"}},
      // Without colour the foreground change still splits the write; backgrounds are ignored.
      {"colour no",
       {false, false},
       {"gotoxy(2,3);", "write('X');", "gotoxy(3,3);", "write('Y');", "gotoxy(4,3);",
        "write('Z ');", "gotoxy(2,4);", "write('');", "gotoxy(2,4);", "write('....');"}},
  };
  for (const Case& c : cases) {
    const PascalProgram program = BuildPascalProgram(d, "ROWS", c.answers);
    EXPECT_EQ(BodyLines(program), c.body) << c.what;
    EXPECT_EQ(program.CurFore, 14) << c.what;
    EXPECT_EQ(program.CurBack, c.answers.colour ? 0 : 2) << c.what;
  }
}

TEST(PascalRows, WhichRowsAreWritten) {
  struct Case {
    const char* what;
    UsedArea used;
    std::vector<std::string> body;
  };
  Design d = BlankDesign({});
  PutText(d, 1, 2, "  ", 0, 1);  // blanks on blue count as content
  PutText(d, 1, 4, "ab", 7);
  // The scan starts at foreground 7 and background 1.
  const std::vector<std::string> kRows2And4 = {"gotoxy(1,2);", "write('  ');", "gotoxy(1,4);",
                                               "write('');", "TextBackground(0);", "write('ab');"};
  const Case cases[] = {
      {"empty row 3 skipped", {1, 2, 2, 4}, kRows2And4},
      {"one column is written",
       {1, 1, 2, 4},
       {"gotoxy(1,2);", "write(' ');", "gotoxy(1,4);", "write('');", "TextBackground(0);",
        "write('a');"}},
      {"FirstCol beyond LastCol writes nothing", {2, 1, 2, 4}, {}},
      // Bounds off the grid (a loaded design can bring them) only reach the cells on it.
      {"bounds off the grid", {-3, 2, 0, 4}, kRows2And4},
  };
  for (const Case& c : cases) {
    d.Used = c.used;
    EXPECT_EQ(BodyLines(BuildPascalProgram(d, "R", kColourNoFast)), c.body) << c.what;
  }
}

TEST(PascalRows, ForegroundChangeAtTheFirstColumnGivesAnEmptyWrite) {
  Design d = BlankDesign({5, 6, 3, 4});
  PutText(d, 5, 3, "ab", 9);  // the scan starts at 9
  PutText(d, 5, 4, "cd", 10);
  EXPECT_EQ(BodyLines(BuildPascalProgram(d, "F", kColourNoFast)),
            (std::vector<std::string>{"gotoxy(5,3);", "write('ab');", "gotoxy(5,4);", "write('');",
                                      "gotoxy(5,4);", "textcolor(10);", "write('cd');"}));
}

TEST(PascalRows, CharactersGoInAsSingleBytesCursorMoversAsBlanksAndCtrlZSpliced) {
  Design d = BlankDesign({1, 11, 1, 2});
  const std::string cells = {'\xC9', '\xCD', '\x01', '\x07', '\x08', '\x0A', '\x0D',
                             '\x1A', '\x1B', '\xDB', '\xFF'};
  PutText(d, 1, 1, cells, 7);
  PutText(d, 1, 2, "        ", 7);
  const std::vector<std::string> body = BodyLines(BuildPascalProgram(d, "B", kNoColourNoFast));
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(body[1], std::string("write('\xC9\xCD\x01    '#26'\x1B\xDB\xFF');"));
}

TEST(PascalRows, NoWriteLineIsLongerThan127Characters) {
  struct Case {
    const char* what;
    std::string row;  // from column 1
  };
  const Case cases[] = {
      {"79 apostrophes", std::string(79, '\'')},
      {"79 Ctrl-Z", std::string(79, '\x1A')},
      {"text with five apostrophes", "It's Bob's, Ann's, Joe's and Sue's: " + std::string(43, '=')},
      {"80 plain characters", std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({1, static_cast<std::int16_t>(c.row.size()), 1, 1});
    PutText(d, 1, 1, c.row, 7);
    std::string shown;  // what the writes print, with quote as an apostrophe
    for (const std::string& line : BodyLines(BuildPascalProgram(d, "L", kNoColourNoFast))) {
      EXPECT_LE(line.size(), 127u) << c.what << ": " << line;
      if (line.rfind("write('", 0) != 0) continue;
      std::string text = line.substr(7, line.size() - 10);
      for (std::size_t at; (at = text.find("',quote,'")) != std::string::npos;) text.replace(at, 9, "'");
      for (std::size_t at; (at = text.find("'#26'")) != std::string::npos;) text.replace(at, 5, "\x1A");
      shown += text;
    }
    EXPECT_EQ(shown, c.row) << c.what;
  }
  // A row that fits stays one write.
  Design d = BlankDesign({1, 79, 1, 1});
  PutText(d, 1, 1, std::string(79, 'x'), 7);
  EXPECT_EQ(BodyLines(BuildPascalProgram(d, "L", kNoColourNoFast)).size(), 2u);
}

TEST(PascalTeletype, StatementTable) {
  struct Case {
    TeletypeLine line;
    std::string statement;
  };
  // The colour, fifth in TeletypeLine, is no argument of TeleType; it goes into a TextColor line
  // of its own. The text is a single argument, so apostrophes are doubled inside the string here,
  // where ',quote,' would split it into several arguments.
  const Case cases[] = {
      {{10, 5, 500, 20, 14, "Hello"}, "TeleType(10,5,500,20,'Hello');"},
      {{1, 1, 0, 0, 0, ""}, "TeleType(1,1,0,0,'');"},
      // A number longer than 5 characters keeps its first 5.
      {{-12345, 2, -3000, 32767, 0, "x"}, "TeleType(-1234,2,-3000,32767,'x');"},
      // An apostrophe is doubled so the string does not end early.
      {{1, 2, 3, 4, 5, "It's 'ok'"}, "TeleType(1,2,3,4,'It''s ''ok''');"},
      {{1, 2, 3, 4, 5, "a\nb"}, "TeleType(1,2,3,4,'a'#10'b');"},
  };
  for (const Case& c : cases) EXPECT_EQ(TeletypeStatement(c.line), c.statement);
}

TEST(PascalTeletype, LongStatementGoesOnOverLinesOfAt127) {
  const std::string text(80, '\'');
  const std::string statement = TeletypeStatement({-1000, -2000, -3000, -4000, 0, text});
  const std::vector<std::string> lines = SplitCrLf(statement);
  ASSERT_EQ(lines.size(), 2u);
  // The head up to the opening apostrophe is 34 characters and the closing '+ is 2, so 45 doubled
  // apostrophes give 34 + 90 + 2 = 126. One more pair would make 128, and a pair is not split
  // between lines. The other 35 follow as 70 characters.
  EXPECT_EQ(lines[0], "TeleType(-1000,-2000,-3000,-4000,'" + std::string(90, '\'') + "'+");
  EXPECT_EQ(lines[1], "'" + std::string(70, '\'') + "');");
  const std::string controls(80, '\x1A');
  for (const std::string& line : SplitCrLf(TeletypeStatement({1, 1, 1, 1, 0, controls})))
    EXPECT_LE(line.size(), 127u) << line;
}

// Each line in its own text colour, 0 too, written before the first line and wherever it
// changes; a blinking one (16 and up, or a number beyond a byte by its low byte) as 16 + its
// colour mod 16.
TEST(PascalTeletype, ColourLinesFollowForeWhateverTheColourAnswer) {
  struct Case {
    std::vector<int> fores;
    std::vector<std::string> colour_lines;
  };
  const Case cases[] = {
      {{14, 14, 12}, {"TextColor(14);", "TextColor(12);"}},
      {{0, 3}, {"TextColor(0);", "TextColor(3);"}},
      {{0}, {"TextColor(0);"}},
      {{5, 0}, {"TextColor(5);", "TextColor(0);"}},
      {{20, 129, 17}, {"TextColor(20);", "TextColor(17);"}},
      {{-12345}, {"TextColor(23);"}},
  };
  for (const Case& c : cases) {
    Design d = BlankDesign({80, 0, 12, 12});
    d.TeletypeCount = static_cast<std::int16_t>(c.fores.size());
    for (std::size_t i = 0; i < c.fores.size(); ++i)
      d.Teletypes.Set(static_cast<int>(i) + 1,
                      {1, 1, 1, 1, static_cast<std::int16_t>(c.fores[i]), "t"});
    std::vector<std::string> colour_lines;
    for (const std::string& line : BodyLines(BuildPascalProgram(d, "T", kNoColourNoFast)))
      if (line.rfind("TextColor(", 0) == 0) colour_lines.push_back(line);
    EXPECT_EQ(colour_lines, c.colour_lines) << c.fores.front();
  }
}

// The lines are typed on black, as the editor plays them: after rows that leave another
// background in force, one TextBackground(0) comes before the first line.
TEST(PascalTeletype, LinesAreTypedOnBlack) {
  Design d = BlankDesign({1, 5, 3, 3});
  PutText(d, 1, 3, "Menu ", 14, 1);
  d.HasTeletype = true;
  d.TeletypeCount = 2;
  d.Teletypes.Set(1, {1, 5, 440, 1, 14, "a"});
  d.Teletypes.Set(2, {1, 6, 440, 1, 0, "b"});
  const std::vector<std::string> body = BodyLines(BuildPascalProgram(d, "T", kColourNoFast));
  EXPECT_EQ(std::vector<std::string>(body.end() - 5, body.end()),
            (std::vector<std::string>{"TextColor(14);", "TextBackground(0);", "TeleType(1,5,440,1,'a');",
                                      "TextColor(0);", "TeleType(1,6,440,1,'b');"}));
  // Without colour no background was set: none is written.
  const std::vector<std::string> plain = BodyLines(BuildPascalProgram(d, "T", kNoColourNoFast));
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "TextBackground(0);"), 0);
}

TEST(PascalHead, ProgramNamesBecomeIdentifiers) {
  // A character other than a letter, digit or underscore becomes an underscore, a leading digit
  // gets one in front, and an empty name becomes a single one. A Pascal word or a name the program
  // already uses gets one at the end, whatever its case, because it would clash as the program's
  // own name. CRT1 merely begins like CRT and stays.
  const struct {
    const char* name;
    const char* identifier;
  } cases[] = {
      {"MY-DEMO", "MY_DEMO"}, {"1ST", "_1ST"},        {"MENU.PAS", "MENU_PAS"},
      {"CRT", "CRT_"},        {"Quote", "Quote_"},    {"TELETYPE", "TELETYPE_"},
      {"STRING80", "STRING80_"}, {"BEGIN", "BEGIN_"}, {"WRITE", "WRITE_"},
      {"\\WORK\\DEMO", "_WORK_DEMO"}, {"---", "___"}, {"", "_"},
      {"DEMO_2", "DEMO_2"},    {"CRT1", "CRT1"},      {"\xC9T\xC9", "_T_"},
  };
  for (const auto& c : cases) EXPECT_EQ(PascalProgramIdentifier(c.name), c.identifier) << c.name;
}

TEST(PascalHead, NameAndDirectVideoLines) {
  const Design d = BlankDesign({80, 0, 12, 12});
  const std::vector<std::string> fast =
      SplitCrLf(BuildPascalProgram(d, "MENU.PAS", {false, true}).bytes);
  EXPECT_EQ(fast[0], "program MENU_PAS;");
  EXPECT_EQ(fast[15], "   DirectVideo := True;");
  EXPECT_EQ(fast[16], "   quote := (#39);");
  EXPECT_EQ(SplitCrLf(BuildPascalProgram(d, "M", {false, false}).bytes)[15],
            "   DirectVideo := False;");
}

}  // namespace
}  // namespace velm
