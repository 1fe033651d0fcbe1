// Generated BASIC programs run in PC-BASIC: the screen they leave, read from video memory,
// must be the design, and typed keys must reach the input fields' variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/input_fields.h"
#include "support/basic_program.h"
#include "support/pascal_program.h"
#include "writers/basic_memory.h"
#include "writers/basic_writer.h"
#include "writers/row_walk.h"
#include "writers/writer_test_support.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

using test::BasicRun;
using test::BlankDesign;
using test::PutText;
using namespace std::literals;

std::string Cell(std::uint8_t ch, int attr) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%02X", ch, attr);
  return text;
}

// One line per cell of rows 1..24 that differs. Written cells must show the design's
// character (the bytes PRINT acts on too: the program pokes them) and background; text (any
// character but a blank) its own foreground and blink too. Every other cell must be a blank.
std::vector<std::string> ScreenDifferences(const BasicRun& run, const Design& d) {
  std::vector<std::string> differences;
  const UsedArea& u = d.Used;
  for (int row = 1; row <= 24; ++row) {
    const bool written = row >= u.FirstRow && row <= u.LastRow && u.FirstCol <= u.LastCol &&
                         !RowIsEmpty(d, row, u.FirstCol, u.LastCol);
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t got_ch = run.Char(col, row);
      const int got_attr = run.Attr(col, row);
      bool same = true;
      std::string want;
      if (written && col >= u.FirstCol && col <= u.LastCol) {
        const std::uint8_t ch = d.CharGrid.Get(col, row);
        const int fore = d.ForeGrid.Get(col, row), back = d.BackGrid.Get(col, row) & 7;
        if (got_ch != ch) same = false;
        if (((got_attr >> 4) & 7) != back) same = false;
        // Blinking for a text colour from 16 up or a background from 8 up.
        const int want_fore = (fore & 15) | (fore >= 16 || d.BackGrid.Get(col, row) >= 8 ? 0x80 : 0);
        if (ch != 32 && (got_attr & 0x8F) != want_fore) same = false;
        want = Cell(ch, want_fore | back << 4);
      } else {
        same = got_ch == 32;
        want = "a blank";
      }
      if (!same && differences.size() < 12)
        differences.push_back("col " + std::to_string(col) + " row " + std::to_string(row) +
                              ": got " + Cell(got_ch, got_attr) + ", want " + want);
    }
  }
  return differences;
}

void ExpectRanCleanly(const BasicRun& run) {
  ASSERT_TRUE(run.ran) << run.log;
  EXPECT_TRUE(run.error == 0 && run.error_line == 0)
      << "BASIC error " << run.error << " in " << run.error_line;
}

class BasicRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& missing = test::PcBasicMissing();
    if (!missing.empty()) {
      return test::SkipOrFailWithout(missing);
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  // Writes the design's program and runs it with the keys queued.
  BasicRun RunProgram(const Design& d, std::string_view keys = {},
                      const std::vector<std::string>& variables = {}) {
    const GeneratedFile program = BuildBasicProgram(d);
    EXPECT_TRUE(program.refusal.empty()) << program.refusal;
    return test::RunBasicProgram(folder_.path(), "DEMO.BAS", program.bytes, keys, variables);
  }

  test::TempFolder folder_{"velm-bas"};
};

TEST_F(BasicRunTest, ColoursCharactersAndQuotesComeOutAsDesigned) {
  Design d = BlankDesign({1, 80, 1, 24});
  for (int i = 0; i < 80; ++i) PutText(d, 1 + i, 1, std::string(1, static_cast<char>(128 + i)), 15, 1);
  for (int i = 0; i < 48; ++i) PutText(d, 1 + i, 2, std::string(1, static_cast<char>(208 + i)), 7);
  for (int fore = 0; fore < 16; ++fore)  // all 16 text colours, black on grey
    PutText(d, 1 + 3 * fore, 3, "ab", fore, fore == 0 ? 7 : 0);
  for (int fore = 16; fore < 32; ++fore) PutText(d, 1 + 3 * (fore - 16), 4, "bl", fore);
  PutText(d, 60, 4, "x", 129);  // blinking blue
  PutText(d, 62, 4, "y", 47);
  for (int back = 0; back <= 15; ++back) PutText(d, 1 + 4 * back, 5, " x ", 15, back);
  PutText(d, 1, 6, "She said \"Hi\" and left", 14);
  PutText(d, 10, 6, "\"Hi\"", 12, 2);  // a colour change mid-row, on the quotes
  PutText(d, 1, 7, std::string(79, '"') + "!", 11);  // 79 quotes: a line past 255 characters
  PutText(d, 1, 8, std::string("a\x07" "b\x09" "c\x0a" "d\x0b" "e\x0c" "f\x0d" "g\x1c" "h\x1d" "i\x1e" "j\x1f" "k", 21), 10);
  PutText(d, 30, 8, std::string("n\x00o\x1ap", 5), 13);
  // A blue box on a black screen, blanks of colour 0 inside it.
  PutText(d, 30, 10, "\xC9\xCD\xCD\xCD\xBB", 14, 1);
  for (int row = 11; row <= 12; ++row) {
    PutText(d, 30, row, "\xBA", 14, 1);
    PutText(d, 31, row, "   ", 0, 1);
    PutText(d, 34, row, "\xBA", 14, 1);
  }
  PutText(d, 30, 13, "\xC8\xCD\xCD\xCD\xBC", 14, 1);
  PutText(d, 1, 16, std::string(80, ' '), 0, 7);  // a grey bar with black text
  PutText(d, 2, 16, "File  Edit", 0, 7);
  for (int i = 0; i < 80; ++i) PutText(d, 1 + i, 23, std::string(1, static_cast<char>('A' + i % 26)), 1 + i % 15);
  PutText(d, 1, 24, std::string(80, '-'), 7);
  PutText(d, 70, 24, "the end.", 12, 4);
  const BasicRun run = RunProgram(d);
  ExpectRanCleanly(run);
  EXPECT_EQ(ScreenDifferences(run, d), std::vector<std::string>{});
}

TEST_F(BasicRunTest, AColourChangeAtTheFirstCellAndEmptyRows) {
  Design d = BlankDesign({10, 11, 11, 13});
  PutText(d, 10, 11, "A", 14, 0);
  PutText(d, 11, 11, "B", 14, 1);
  PutText(d, 10, 13, "CD", 12, 3);
  const BasicRun run = RunProgram(d);
  ExpectRanCleanly(run);
  EXPECT_EQ(ScreenDifferences(run, d), std::vector<std::string>{});
}

TEST_F(BasicRunTest, WordsOnEitherSideOfColumn40ShowInTheirOwnColours) {
  Design d = BlankDesign({1, 80, 1, 24});
  test::PutWordsAroundColumn40(d);
  const BasicRun run = RunProgram(d);
  ExpectRanCleanly(run);
  EXPECT_EQ(ScreenDifferences(run, d), std::vector<std::string>{});
}

// The fields the I command makes, in a design with text around them.
Design FieldDesign(const std::vector<InputField>& fields) {
  Design d = BlankDesign({1, 40, 1, 24});
  PutText(d, 1, 1, "Top row stays on top", 15);
  d.HasInputFields = true;
  for (const InputField& field : fields) d.InputFields.Set(++d.InputFieldCount, field);
  return d;
}

TEST_F(BasicRunTest, TypedKeysReachTheFieldsVariables) {
  const Design d = FieldDesign({
      BuildInputField(FieldType::String, 5, 10, "PERSON", 6),
      BuildInputField(FieldType::Integer, 5, 11, "COUNT", 0),
      BuildInputField(FieldType::Real, 5, 12, "RATE", 0),
      BuildInputField(FieldType::String, 5, 13, "CITY", 4),
  });
  // Backspace in the empty field, a correction, Enter; numbers; a text longer than the field.
  const BasicRun run = RunProgram(d, "\bBox\bb\r" "42\r" "3.5\r" "Springfield\r",
                           {"PERSON$", "COUNT%", "RATE!", "CITY$"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("PERSON$"), "Bob");
  EXPECT_EQ(run.variables.at("COUNT%"), "42");
  EXPECT_EQ(run.variables.at("RATE!"), "3.5");
  EXPECT_EQ(run.variables.at("CITY$"), "Spri");
  EXPECT_EQ(run.Char(1, 1), 'T');
}

// What the user types shows in the colours of the field's first cell, not in the last colours
// the rows set (black on grey here): yellow on black over yellow marks, blinking cyan on blue,
// and, back in the first field with the up arrow, yellow again.
TEST_F(BasicRunTest, TypedEntriesShowInTheirFieldsColours) {
  const Design d = test::FieldsInTheirOwnColours();
  const BasicRun run =
      RunProgram(d, "ann\r" "\0H" "bob\r" "xy\r" "42\r"sv, {"PERSON$", "ZIP$", "AGE%"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("PERSON$"), "bob");
  for (int col = 8; col <= 10; ++col) {
    EXPECT_EQ(run.Char(col, 3), "bob"[col - 8]) << col;
    EXPECT_EQ(run.Attr(col, 3), 0x0E) << col;
  }
  EXPECT_EQ(run.Char(8, 5), 'x');
  EXPECT_EQ(run.Attr(8, 5), 0x9B);
  EXPECT_EQ(run.Attr(9, 5), 0x9B);
  EXPECT_EQ(run.variables.at("AGE%"), "42");
  EXPECT_EQ(run.Char(8, 6), '4');
  EXPECT_EQ(run.Attr(8, 6), 0x07);  // the empty cell: light grey on black
}

TEST_F(BasicRunTest, TheUpArrowGoesBackOneField) {
  const Design d = FieldDesign({
      BuildInputField(FieldType::String, 5, 10, "FIRST", 5),
      BuildInputField(FieldType::Integer, 5, 11, "AGE", 0),
      BuildInputField(FieldType::String, 5, 12, "LAST", 5),
  });
  // Up in the third field goes back to the second, and only there.
  const BasicRun run = RunProgram(d, "ann\r" "7\r" "\0H" "8\r" "lee\r"sv, {"FIRST$", "AGE%", "LAST$"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("FIRST$"), "ann");
  EXPECT_EQ(run.variables.at("AGE%"), "8");
  EXPECT_EQ(run.variables.at("LAST$"), "lee");
}

TEST_F(BasicRunTest, FieldsOnRow24DoNotScrollTheScreenAndANegativeLengthTakesNothing) {
  const Design d = FieldDesign({
      BuildInputField(FieldType::Integer, 1, 24, "N", 0),
      BuildInputField(FieldType::String, 20, 24, "S", 5),
      BuildInputField(FieldType::String, 20, 20, "T", -3),  // no room: takes nothing
  });
  const BasicRun run = RunProgram(d, "5\r" "hi\r" "x\r", {"N%", "S$", "T$"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("N%"), "5");
  EXPECT_EQ(run.variables.at("S$"), "hi");
  EXPECT_EQ(run.variables.at("T$"), "");
  EXPECT_EQ(run.Char(1, 1), 'T');
}

TEST_F(BasicRunTest, AFieldReachingColumn80TakesKeysUpToItsEnd) {
  const Design d = FieldDesign({
      BuildInputField(FieldType::String, 71, 10, "EDGE", 10),  // marks up to column 80
      BuildInputField(FieldType::String, 75, 24, "LONG", 20),  // longer than the row has room
  });
  // A full field, one key too many, a backspace and a key again; then more than fits.
  const BasicRun run = RunProgram(d, "abcdefghijk\bJ\r" "uvwxyzXY\r", {"EDGE$", "LONG$"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("EDGE$"), "abcdefghiJ");
  EXPECT_EQ(run.variables.at("LONG$"), "uvwxyz");
  EXPECT_EQ(run.Char(80, 10), 'J');
  EXPECT_EQ(run.Char(80, 24), 'z');
  EXPECT_EQ(run.Char(1, 1), 'T');
}

// A number field's entry that is not a number of its type is asked for again in place, with
// no "?Redo from start" and no scrolling (row 23 too); the variable takes the good number.
TEST_F(BasicRunTest, AMistypedNumberIsAskedForAgainInPlace) {
  Design d = BlankDesign({1, 40, 1, 24});
  PutText(d, 1, 1, "Top row stays on top", 14);
  PutText(d, 1, 8, "Price:", 14);
  PutText(d, 1, 23, "Count:", 14);
  PutText(d, 1, 24, "Last row", 14);
  d.HasInputFields = true;
  for (const InputField& field : {BuildInputField(FieldType::Integer, 8, 8, "PRICE", 0),
                                  BuildInputField(FieldType::Integer, 8, 23, "COUNT", 0)})
    d.InputFields.Set(++d.InputFieldCount, field);
  const BasicRun run = RunProgram(d, "abc\r" "5\r" "abc\r" "12\r", {"PRICE%", "COUNT%"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("PRICE%"), "5");
  EXPECT_EQ(run.variables.at("COUNT%"), "12");
  // Typed in the colours of each field's first cell: light grey on black for an empty one.
  Design shown = d;
  PutText(shown, 8, 8, "5", 7);
  PutText(shown, 8, 23, "12", 7);
  EXPECT_EQ(ScreenDifferences(run, shown), std::vector<std::string>{});
}

// What the number input takes: each field gets its refused entries, then one it takes. A
// refused entry taken by mistake would show in the field's variable or shift the keys onto
// the next field.
TEST_F(BasicRunTest, NumberFieldsTakeOnlyNumbersOfTheirType) {
  struct Case {
    FieldType type;
    std::string name;
    std::vector<std::string> refused;
    std::string taken;
    double value;
  };
  const std::vector<Case> cases = {
      {FieldType::Integer, "A%", {"", "abc", "12x", "1.5", "+", "- 1", "40000", "-32769", "1E3"},
       "-32768", -32768},
      {FieldType::Integer, "B%", {}, "+32767", 32767},
      {FieldType::Integer, "C%", {}, "123456789", 12345},  // the field's 8 columns stop at 80
      {FieldType::Real, "D!", {"x", "1.2.3", "1e", "e5", ".", "-", "1e99", "9E38", "1E+", "1,5"},
       "-1.5E-3", -0.0015},
      {FieldType::Real, "E!", {}, "1.5e3", 1500},
      {FieldType::Real, "F!", {}, "1234567890", 12345678},
  };
  Design d = BlankDesign({1, 40, 1, 24});
  PutText(d, 1, 1, "Top row stays on top", 14);
  d.HasInputFields = true;
  std::string keys;
  std::vector<std::string> variables;
  int row = 4;
  for (const Case& c : cases) {
    const int col = c.name == "C%" ? 76 : 10;
    d.InputFields.Set(++d.InputFieldCount, BuildInputField(c.type, col, row++, c.name, 0));
    for (const std::string& entry : c.refused) keys += entry + "\r";
    keys += c.taken + "\r";
    variables.push_back(c.name);
  }
  const BasicRun run = RunProgram(d, keys, variables);
  ExpectRanCleanly(run);
  for (const Case& c : cases) {
    ASSERT_EQ(run.variables.count(c.name), 1u) << c.name;
    EXPECT_NEAR(std::stod(run.variables.at(c.name)), c.value, std::abs(c.value) * 1e-6) << c.name;
  }
  EXPECT_EQ(run.Char(1, 1), 'T');
}

// Content in column 80 alone on rows 23 and 24: a design one column wide, both rows kept.
TEST_F(BasicRunTest, ColumnEightyAloneOnRows23And24StaysInPlace) {
  Design d = BlankDesign({80, 80, 23, 24});
  PutText(d, 80, 23, "A", 14);
  PutText(d, 80, 24, "B", 12, 1);
  const BasicRun run = RunProgram(d);
  ExpectRanCleanly(run);
  EXPECT_EQ(ScreenDifferences(run, d), std::vector<std::string>{});
}

// String fields in column 80 after a print that filled column 80 (row 24, and the field
// before): each field's cursor block and entry stay in its cell, the screen does not scroll.
TEST_F(BasicRunTest, StringFieldsInColumn80AfterAFullRowStayInTheirCells) {
  Design d = BlankDesign({1, 80, 1, 24});
  PutText(d, 1, 1, "Top row stays on top", 14);
  PutText(d, 1, 24, std::string(80, '-'), 14);
  PutText(d, 80, 10, "\xFE", 14);  // the fields' marks, as I leaves them
  PutText(d, 80, 23, "\xFE", 14);
  d.HasInputFields = true;
  d.InputFields.Set(++d.InputFieldCount, BuildInputField(FieldType::String, 80, 10, "A", 1));
  d.InputFields.Set(++d.InputFieldCount, BuildInputField(FieldType::String, 80, 23, "B", 1));
  const BasicRun run = RunProgram(d, "x\r" "y\r", {"A$", "B$"});
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("A$"), "x");
  EXPECT_EQ(run.variables.at("B$"), "y");
  Design shown = d;
  PutText(shown, 80, 10, "x", 14);
  PutText(shown, 80, 23, "y", 14);
  EXPECT_EQ(ScreenDifferences(run, shown), std::vector<std::string>{});
}

// The largest program the writer accepts runs: every cell of the screen in its own colours
// (two lines each), an 80-character string field, a real field and as many integer fields as
// the writer takes, each filled to its end. One field more is refused.
TEST_F(BasicRunTest, TheLargestProgramTheWriterAcceptsRuns) {
  Design d = BlankDesign({1, 80, 1, 24});
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col)
      PutText(d, col, row, std::string(1, static_cast<char>('a' + (col + row) % 26)),
              1 + (col + row) % 15, (col + 2 * row) % 8);
  d.HasInputFields = true;
  // All on the cells of row 24 from column 73, where the typed entries are then expected.
  d.InputFields.Set(++d.InputFieldCount, BuildInputField(FieldType::String, 1, 24, "S", 80));
  d.InputFields.Set(++d.InputFieldCount, BuildInputField(FieldType::Real, 73, 24, "R", 0));
  std::string keys = std::string(80, 'x') + "\r" + "abc\r" + "-1.5E-38\r";
  GeneratedFile program = BuildBasicProgram(d);
  GeneratedFile one_more;
  while (d.InputFieldCount < kTableSlots) {
    Design more = d;
    const int slot = ++more.InputFieldCount;
    more.InputFields.Set(slot, BuildInputField(FieldType::Integer, 73, 24,
                                               "N" + std::to_string(slot) + "%", 0));
    one_more = BuildBasicProgram(more);
    if (!one_more.refusal.empty()) break;
    d = more;
    program = one_more;
    keys += "-32768\r";
  }
  ASSERT_TRUE(program.refusal.empty()) << program.refusal;
  ASSERT_FALSE(one_more.refusal.empty()) << "every field fits: the limit is not reached";
  EXPECT_TRUE(one_more.bytes.empty());
  EXPECT_NE(one_more.refusal.find("BASICA"), std::string::npos) << one_more.refusal;
  const std::string last = "N" + std::to_string(d.InputFieldCount) + "%";
  const BasicRun run =
      test::RunBasicProgram(folder_.path(), "DEMO.BAS", program.bytes, keys, {"S$", "R!", last}, 60);
  ExpectRanCleanly(run);
  EXPECT_EQ(run.variables.at("S$"), std::string(80, 'x'));
  EXPECT_NEAR(std::stod(run.variables.at("R!")), -1.5e-38, 1e-43);
  EXPECT_EQ(run.variables.at(last), "-32768");
  // Each entry in the colours of its field's first cell.
  Design shown = d;
  PutText(shown, 1, 24, std::string(72, 'x'), d.ForeGrid.Get(1, 24), d.BackGrid.Get(1, 24));
  PutText(shown, 73, 24, "-32768  ", d.ForeGrid.Get(73, 24), d.BackGrid.Get(73, 24));
  EXPECT_EQ(ScreenDifferences(run, shown), std::vector<std::string>{});
}

// The writer's count of the memory a loaded program takes is what PC-BASIC takes, for
// programs with every kind of line the writer writes.
TEST_F(BasicRunTest, TheWritersCountOfTheLoadedProgramIsWhatBasicTakes) {
  Design colours = BlankDesign({1, 80, 1, 24});
  for (int row = 1; row <= 24; row += 3)
    for (int col = 1; col <= 80; ++col)
      PutText(colours, col, row, std::string(1, static_cast<char>(33 + (col * row) % 200)),
              1 + (col + row) % 31, (col / 7) % 9);
  PutText(colours, 1, 5, std::string("a\x07" "b\x00" "c\x1a\x0d\"", 8), 10);
  PutText(colours, 1, 6, std::string(80, '"'), 12);
  Design fields = BlankDesign({1, 40, 1, 24});
  PutText(fields, 1, 1, "Top row stays on top", 14);
  fields.HasInputFields = true;
  int row = 1;
  for (const FieldType type : {FieldType::Integer, FieldType::Real, FieldType::String})
    for (const char* name : {"", "A", "COUNT", "VERYLONGNAMEFORAVARIABLE123456789012345678901234"})
      fields.InputFields.Set(++fields.InputFieldCount,
                             BuildInputField(type, 3 * row, row, name, 5 * row));
  fields.InputFields.Set(++fields.InputFieldCount, {"", "LOCATE 8,2:UPKEY%=0:INPUT; A%", "", ""});
  std::string keys;
  for (int field = 0; field < fields.InputFieldCount; ++field) keys += "1\r";
  for (const Design& d : {BlankDesign({80, 0, 12, 12}), colours, fields}) {
    const GeneratedFile program = BuildBasicProgram(d);
    const BasicRun run = test::RunBasicProgram(folder_.path(), "DEMO.BAS", program.bytes, keys);
    ASSERT_TRUE(run.ran) << run.log;
    const long taken = static_cast<long>(kBasicaMemory) - run.free_after_load;
    const long counted = static_cast<long>(BasicLoadedBytes(program.bytes));
    EXPECT_EQ(counted, taken);
  }
}

}  // namespace
}  // namespace velm
