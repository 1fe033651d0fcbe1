/*
 * Tests the design file format at three levels. The first group passes strings straight to
 * ReadDesignFile and DesignFileBytes and needs no editor; the second runs SaveDesign, LoadDesign
 * or typed keys in a headless session; the last drives the real program in a tmux pane. Small
 * builders make designs to save, fixtures supply prepared bytes, and ExpectSameDesign judges what
 * came back. Headless tests use bare file names, because each one runs in a temporary folder of
 * its own where typed names are looked up.
 */
#include "files/design_file.h"

#include "commands/input_fields.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/headless_session.h"
#include "support/editor_pane.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;

// In file order: first and last column, first and last row, text colour, background, input field
// count, teletype count, input field flag, teletype flag. Column 80..0 and row 24..0 make the area
// empty, so no cell records follow.
const std::string kEmptyDesignFile = "80\r\n0\r\n24\r\n0\r\n14\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

// Binary mode matters, since the tests compare CR, LF and 26 byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so a load on the next line already sees
// all the bytes. An earlier file of that name is replaced.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Fixture(const std::string& name) {
  return ReadFile(fs::path(VELM_FIXTURES) / "design_file" / name);
}

// The snippets the I command builds (LF CR inside the dBASE one).
InputField IntegerField(int col, int row, const std::string& name) {
  // The coordinate order differs between the snippets: the first takes column then row, the other
  // three row then column. A field at column 12, row 5 gives "GetIntVal(integervar,12,5);" but
  // "LOCATE 5,12:INPUT".
  const std::string c = std::to_string(col), r = std::to_string(row);
  return {"GetIntVal(integervar," + c + "," + r + ");", "LOCATE " + r + "," + c + ":INPUT " + name,
          " STORE 0 TO " + name + "\n\r@ " + r + "," + c + " GET " + name,
          "cursor(" + r + "," + c + "), readint(_),"};
}
InputField RealField(int col, int row, const std::string& name) {
  const std::string c = std::to_string(col), r = std::to_string(row);
  return {"GetRealVal(realvar," + c + "," + r + ");", "LOCATE " + r + "," + c + ":INPUT " + name,
          " STORE 0.00 TO " + name + "\n\r@ " + r + "," + c + " GET " + name,
          "cursor(" + r + "," + c + "), readreal(_),"};
}
InputField StringField(int col, int row, int length, const std::string& name) {
  // Unlike the two numeric builders this one also writes the length, into the first three
  // snippets, and its dBASE text has no leading blank. That shifts the point where a long name is
  // cut.
  const std::string c = std::to_string(col), r = std::to_string(row), n = std::to_string(length);
  return {"Get_String(Stringvar," + n + "," + c + "," + r + ");",
          "X= " + r + ":Y=" + c + ":STRING.LENGTH%=" + n + ":GOSUB 50000: " + name + "=USER.STRING$",
          "STORE SPACE(" + n + ") TO " + name + "\n\r@ " + r + "," + c + " GET " + name,
          "cursor(" + r + "," + c + "), Readln(_),"};
}

// The state a reset leaves, whose file is exactly kEmptyDesignFile: empty used area, text colour
// 14, background 0, no fields and no teletype lines.
Design FreshDesign() {
  Design d;
  ResetDesign(d);
  return d;
}

// The design golden.VSD holds.
Design GoldenDesign() {
  Design d = FreshDesign();
  // The order is first column, last column, first row, last row: columns 3 to 4 and rows 5 to 6,
  // so four cells.
  d.Used = {3, 4, 5, 6};
  // The characters are CR, LF, 26 and 0, the bytes that a reader working by lines or by
  // end-of-file marks could take for something else. The cells stand in the order of the file,
  // column by column.
  const struct {
    int col, row, fore, back, ch;
  } cells[] = {{3, 5, 14, 1, 13}, {3, 6, 20, 0, 10}, {4, 5, 255, 7, 26}, {4, 6, 0, 0, 0}};
  for (const auto& c : cells) {
    d.ForeGrid.Set(c.col, c.row, static_cast<std::uint8_t>(c.fore));
    d.BackGrid.Set(c.col, c.row, static_cast<std::uint8_t>(c.back));
    d.CharGrid.Set(c.col, c.row, static_cast<std::uint8_t>(c.ch));
  }
  // Slots count from 1. The table, its count and its flag are separate values, so each must be set
  // here; the file stores the count and the flag on lines of their own.
  d.InputFields.Set(1, IntegerField(12, 5, "integervar"));
  d.InputFieldCount = 1;
  d.HasInputFields = true;
  d.Teletypes.Set(1, TeletypeLine{10, 5, 1000, 20, 12, "HELLO"});
  d.TeletypeCount = 1;
  d.HasTeletype = true;
  return d;
}

// Every kind of content: all 256 characters, foregrounds 0..255, backgrounds 0..7 over the
// whole screen; fields of the three types, with dBASE snippets cut before, inside and after
// their break by a long name; teletype lines, one of them not to be played.
Design RichDesign() {
  Design d = FreshDesign();
  d.Used = {1, 80, 1, 25};
  for (int col = 1; col <= 80; ++col) {
    for (int row = 1; row <= 25; ++row) {
      // i runs from 0 to 1999 column by column. 7 has no factor in common with 256, so i * 7 also
      // passes through all 256 foregrounds. Cell (2, 1) has i = 25: character 25, foreground 175,
      // background 1.
      const int i = (col - 1) * 25 + (row - 1);
      d.CharGrid.Set(col, row, static_cast<std::uint8_t>(i % 256));
      d.ForeGrid.Set(col, row, static_cast<std::uint8_t>((i * 7) % 256));
      d.BackGrid.Set(col, row, static_cast<std::uint8_t>(i % 8));
    }
  }
  // The name lengths are worked out from the snippet text. " STORE 0 TO " is 12 characters, so a
  // name of 67 puts the LF at position 80 and cuts the CR, 66 fits both into 79 and 80, and 68
  // fills all 80 before the break. Changing the wording of a snippet moves these points.
  const InputField fields[] = {
      IntegerField(12, 5, "integervar"),
      RealField(1, 24, "PRICE"),
      StringField(30, 10, 8, "NAME"),
      StringField(30, 10, 8, ""),
      StringField(79, 24, 80, std::string(70, 'N')),  // cut long before the break
      IntegerField(7, 3, std::string(67, 'I')),        // the break cut after its LF
      IntegerField(7, 3, std::string(66, 'I')),        // the break kept, the second command cut
      IntegerField(7, 3, std::string(68, 'I')),        // the cut exactly before the break
  };
  for (const InputField& field : fields) d.InputFields.Set(++d.InputFieldCount, field);
  d.HasInputFields = true;
  // Each line is column, row, tone in Hz, delay in ms, colour and text. The values reach both ends
  // of the 16-bit range, the colour limit 255, a text of the full 80 characters and an empty text.
  const TeletypeLine lines[] = {
      {10, 5, 1000, 20, 12, "HELLO"},
      {0, 7, 440, 5, 30, "Column 0"},
      {80, 25, -1, -32768, 255, std::string(80, 'x')},
      {1, 1, 32767, 0, 0, ""},
  };
  for (const TeletypeLine& line : lines) d.Teletypes.Set(++d.TeletypeCount, line);
  d.HasTeletype = true;
  return d;
}

// CurFore, CurBack and DrawChar are left out on purpose of the comparison: a load in the editor
// does not restore the text colour, so tests that care check those values themselves. Slots beyond
// the expected counts are not looked at either.
void ExpectSameDesign(const Design& got, const Design& want) {
  EXPECT_EQ(got.Used, want.Used);
  EXPECT_TRUE(got.CharGrid == want.CharGrid);
  EXPECT_TRUE(got.ForeGrid == want.ForeGrid);
  EXPECT_TRUE(got.BackGrid == want.BackGrid);
  EXPECT_EQ(got.InputFieldCount, want.InputFieldCount);
  EXPECT_EQ(got.HasInputFields, want.HasInputFields);
  EXPECT_EQ(got.TeletypeCount, want.TeletypeCount);
  EXPECT_EQ(got.HasTeletype, want.HasTeletype);
  for (int slot = 1; slot <= want.InputFieldCount; ++slot)
    EXPECT_EQ(got.InputFields.Get(slot), want.InputFields.Get(slot)) << "field " << slot;
  for (int slot = 1; slot <= want.TeletypeCount; ++slot)
    EXPECT_EQ(got.Teletypes.Get(slot), want.Teletypes.Get(slot)) << "teletype " << slot;
}

// A refused file is recorded as a failure with the reader's reason, but the result is still
// returned, because the ASSERT macros cannot be used in a function that returns a value.
DesignFileRead MustRead(std::string_view bytes) {
  DesignFileRead read = ReadDesignFile(bytes);
  EXPECT_TRUE(read.ok) << read.reason;
  return read;
}

// ---- The file format, without the editor -------------------------------------------------

TEST(DesignFileFormat, GoldenFileIsWrittenAndReadByteForByte) {
  Design design = GoldenDesign();
  design.CurFore = 12;
  design.CurBack = 1;
  const std::string golden = Fixture("golden.VSD");
  EXPECT_EQ(DesignFileBytes(design), golden);
  const DesignFileRead read = MustRead(golden);
  ExpectSameDesign(read.loaded.design, GoldenDesign());
  EXPECT_EQ(read.loaded.design.CurFore, 12);
  EXPECT_EQ(read.loaded.design.CurBack, 1);
}

// The design goes to bytes, back to a design and to bytes again, and the two byte strings must be
// equal, so saving a loaded file changes nothing. 200 and -3 show that the header colours are kept
// as plain signed numbers and not reduced to a colour range.
TEST(DesignFileFormat, EveryKindOfContentSurvivesTwoRoundTrips) {
  Design want = RichDesign();  // the table has cut the long snippets to 80
  want.CurFore = 200;
  want.CurBack = -3;
  const std::string first = DesignFileBytes(want);
  const DesignFileRead once = MustRead(first);
  ExpectSameDesign(once.loaded.design, want);
  EXPECT_EQ(once.loaded.design.CurFore, 200);
  EXPECT_EQ(once.loaded.design.CurBack, -3);
  const std::string second = DesignFileBytes(once.loaded.design);
  EXPECT_EQ(second, first);
  ExpectSameDesign(MustRead(second).loaded.design, want);
}

// The CR in the LF CR break ends a line for the reader, so a dBASE snippet takes two lines and a
// field record five. If a snippet whose break was cut took only one line, the Prolog snippet and
// all records after it would be read one line off.
TEST(DesignFileFormat, CutDbaseSnippetsKeepTheFieldRecordFiveLinesLong) {
  // Each cut snippet, then a Prolog snippet and a teletype line that must still be read in step.
  const std::string snippets[] = {
      std::string(80, 'A'),                // no break at all
      std::string(79, 'A') + "\n",         // cut between LF and CR
      std::string(78, 'A') + "\n\r",       // nothing after the break
      "short without a break",             // not made by I, but must not lose step either
  };
  for (const std::string& dbase : snippets) {
    Design d = FreshDesign();
    d.InputFields.Set(1, InputField{"P", "B", dbase, "PROLOG"});
    d.InputFieldCount = 1;
    d.Teletypes.Set(1, TeletypeLine{3, 4, 500, 10, 9, "AFTER"});
    d.TeletypeCount = 1;
    const std::string bytes = DesignFileBytes(d);
    const Design got = MustRead(bytes).loaded.design;
    EXPECT_EQ(got.InputFields.Get(1).PrologSnippet, "PROLOG") << dbase;
    EXPECT_EQ(got.Teletypes.Get(1), (TeletypeLine{3, 4, 500, 10, 9, "AFTER"})) << dbase;
    // The first three snippets are exactly 80 characters long and must come back unchanged. The
    // short one has 21 and need not; for it only the records after it and the rewritten bytes
    // count.
    if (dbase.size() >= 78) {
      EXPECT_EQ(got.InputFields.Get(1).DbaseSnippet, dbase);
    }
    // Whatever came back is written the same way again.
    EXPECT_EQ(DesignFileBytes(got), bytes) << dbase;
  }
}

// An area is empty when a first value lies past its last one. The 0 is accepted here as a last
// column or row, whereas a first column of 0, as in 0..80, makes the reader refuse the file.
TEST(DesignFileFormat, EmptyDesignIsTheTenHeaderLines) {
  EXPECT_EQ(DesignFileBytes(FreshDesign()), kEmptyDesignFile);
  const DesignFileRead read = MustRead(kEmptyDesignFile);
  EXPECT_EQ(read.loaded.design.Used, (UsedArea{80, 0, 24, 0}));
  EXPECT_TRUE(read.loaded.design.Used.Empty());
  // An area empty only in its rows holds no cell records either.
  Design rows_empty = FreshDesign();
  // Columns 1 to 80 are a valid range here, so only the row range 24..0 keeps the writer from
  // putting out cells.
  rows_empty.Used = {1, 80, 24, 0};
  EXPECT_EQ(DesignFileBytes(rows_empty),
            "1\r\n80\r\n24\r\n0\r\n14\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(DesignFileFormat, Backgrounds8To15AndForegroundsLoadAsTheyStandFrom16BackgroundIs0) {
  const Design d = MustRead(Fixture("backgrounds_8_to_15.VSD")).loaded.design;
  // All of these are above 15. They must arrive unchanged, with no wrap to the 16 basic colours,
  // since the part above 15 is what makes a cell blink.
  const int fores[] = {16, 50, 100, 128, 200, 255, 31, 17};
  for (int col = 1; col <= 8; ++col) {
    EXPECT_EQ(d.BackGrid.Get(col, 3), col + 7) << col;
    EXPECT_EQ(d.ForeGrid.Get(col, 3), fores[col - 1]) << col;
    EXPECT_EQ(d.CharGrid.Get(col, 3), 'A' + col - 1) << col;
  }
  // The low 8 bits count: 264 is 8, 263 is 7, -1 is 255 (so 0), 272 is 16 (so 0), 271 is 15.
  const std::string header = "1\r\n5\r\n1\r\n1\r\n14\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  const Design low = MustRead(header +
                              "300\r\n264\r\nA\r\n-1\r\n263\r\nB\r\n5\r\n-1\r\nC\r\n"
                              "1\r\n272\r\nD\r\n1\r\n271\r\nE\r\n")
                         .loaded.design;
  // A foreground keeps its whole low byte, so 300 becomes 44 and -1 becomes 255. Only backgrounds
  // have the further rule that a byte of 16 or more turns into 0.
  EXPECT_EQ(low.ForeGrid.Get(1, 1), 300 % 256);
  EXPECT_EQ(low.BackGrid.Get(1, 1), 8);
  EXPECT_EQ(low.ForeGrid.Get(2, 1), 255);
  EXPECT_EQ(low.BackGrid.Get(2, 1), 7);
  EXPECT_EQ(low.BackGrid.Get(3, 1), 0);
  EXPECT_EQ(low.BackGrid.Get(4, 1), 0);
  EXPECT_EQ(low.BackGrid.Get(5, 1), 15);
}

// The value is compared as a signed number, so -1 leaves a flag off although it is not zero. The
// eight lines of head have both counts at 0, which shows that a flag is taken from its own line
// and not worked out from the count.
TEST(DesignFileFormat, FlagLinesAreSetFrom1Up) {
  const struct {
    const char* value;
    bool set;
  } cases[] = {{"2", true}, {"1", true}, {"0", false}, {"-1", false}, {"32767", true}};
  for (const auto& c : cases) {
    const std::string head = "80\r\n0\r\n24\r\n0\r\n14\r\n0\r\n0\r\n0\r\n";
    const std::string v = std::string(c.value) + "\r\n";
    EXPECT_EQ(MustRead(head + v + "0\r\n").loaded.design.HasInputFields, c.set) << c.value;
    EXPECT_EQ(MustRead(head + "0\r\n" + v).loaded.design.HasTeletype, c.set) << c.value;
  }
}

// A file that stops early is still a design: numbers that are not there read as 0, texts as empty
// and a cell's character as 26. The counts in the header stand, so the one field and the one
// teletype line exist even without their data.
TEST(DesignFileFormat, ShortFileReadsZeroEmptyAnd26) {
  const DesignFileRead read = MustRead(Fixture("truncated.VSD"));
  const Design& d = read.loaded.design;
  EXPECT_EQ(d.Used, (UsedArea{1, 2, 1, 2}));
  EXPECT_EQ(read.loaded.design.CurBack, 3);
  EXPECT_EQ(d.CharGrid.Get(1, 1), 'A');
  EXPECT_EQ(d.CharGrid.Get(1, 2), 'B');
  // Third cell: its foreground was there, the rest missing.
  EXPECT_EQ(d.ForeGrid.Get(2, 1), 7);
  EXPECT_EQ(d.BackGrid.Get(2, 1), 0);
  EXPECT_EQ(d.CharGrid.Get(2, 1), 26);
  EXPECT_EQ(d.ForeGrid.Get(2, 2), 0);
  EXPECT_EQ(d.CharGrid.Get(2, 2), 26);
  EXPECT_EQ(d.InputFieldCount, 1);
  // The dBASE text is not empty because the reader joins its two lines with LF CR, even when both
  // lines are empty.
  EXPECT_EQ(d.InputFields.Get(1), (InputField{"", "", "\n\r", ""}));
  EXPECT_EQ(d.TeletypeCount, 1);
  EXPECT_EQ(d.Teletypes.Get(1), (TeletypeLine{0, 0, 0, 0, 0, ""}));
  EXPECT_FALSE(PlaysBack(d.Teletypes.Get(1)));
  // A file with nothing in it is no design.
  EXPECT_EQ(ReadDesignFile("").reason, "the file is empty");
}

// Number lines and text lines follow different rules. A number may have blanks, control characters
// and empty lines before it, ends at the next blank or control character, and the rest of its line
// is dropped. A text runs to the CR, so a lone LF belongs to it, and it is cut at 80 characters.
TEST(DesignFileFormat, ReadingRulesForNumbersAndTexts) {
  const std::string bytes = std::string("  1 trailing words\r\n") +  // blanks before, words after
                            "\t2\r\n" +                           // a control character before
                            "\r\n3\r\n" +                         // an empty line before
                            "3\x01\r\n" +                          // a control character ends it
                            "14\r\n0\r\n1\r\n2\r\n0\r\n1\r\n" +
                            "4\r\n1\r\n\x1a\r\n" +               // a cell holding 26
                            "5\r\n2\r\na\nb\r\n" +                // the rest of a character line
                            "P\nQ\r\n" +                          // an LF not after a CR
                            std::string(90, 'B') + "\r\n" +        // cut at 80
                            "X\n\rY\r\n" +                         // the dBASE snippet's two lines
                            "Z\r\n" +
                            "+5\r\n6\r\n7\r\n8\r\nTEXT\r\n9\r\n" +
                            "2\r\n2\r\n3\r\n4\r\nCUT\x1aIGNORED\r\n9\r\n";  // 26 ends the file
  const Design d = MustRead(bytes).loaded.design;
  // The header gives columns 1 to 2 and row 3 only, one field and two teletype lines. So exactly
  // two cell records follow, for (1, 3) and (2, 3), before the field's five lines.
  EXPECT_EQ(d.Used, (UsedArea{1, 2, 3, 3}));
  EXPECT_EQ(d.ForeGrid.Get(1, 3), 4);
  EXPECT_EQ(d.BackGrid.Get(1, 3), 1);
  // As a cell's character 26 is plain data. In a text line the same byte ends the file, as the
  // second teletype line shows.
  EXPECT_EQ(d.CharGrid.Get(1, 3), 26);
  EXPECT_EQ(d.ForeGrid.Get(2, 3), 5);
  EXPECT_EQ(d.CharGrid.Get(2, 3), 'a');
  EXPECT_EQ(d.InputFields.Get(1), (InputField{"P\nQ", std::string(80, 'B'), "X\n\rY", "Z"}));
  EXPECT_EQ(d.Teletypes.Get(1), (TeletypeLine{5, 6, 7, 8, 9, "TEXT"}));
  // The 26 after CUT hides the rest, so the colour 9 that stands behind it is never read and
  // becomes 0.
  EXPECT_EQ(d.Teletypes.Get(2), (TeletypeLine{2, 2, 3, 4, 0, "CUT"}));
}

TEST(DesignFileFormat, DamagedFilesAreRefusedWithAReason) {
  const std::string head = "80\r\n0\r\n24\r\n0\r\n14\r\n0\r\n";
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {Fixture("not_a_number.VSD"), "line 14 is not a number"},
      {Fixture("count_500.VSD"), "input field count 500 is not 0 to 100"},
      {Fixture("column_300.VSD"), "used area 1..300 x 1..25 lies outside the screen"},
      {"1\r\n80\r\nx\r\n", "line 3 is not a number"},
      {"12x\r\n", "line 1 is not a number"},
      {"1 2\r\n", "used area 1..0 x 0..0 lies outside the screen"},  // "2" is not read: one per line
      {"40000\r\n", "line 1 is a number outside -32768 to 32767"},
      {"-32769\r\n", "line 1 is a number outside -32768 to 32767"},
      {head + "100000\r\n", "line 7 is a number outside -32768 to 32767"},
      {"80\n0\n24\n0\n14\n0\n0\n0\n0\n0\n", "lines must end in CR LF, not LF alone"},
      {"+\r\n", "line 1 is not a number"},
      {"0\r\n80\r\n1\r\n25\r\n", "used area 0..80 x 1..25 lies outside the screen"},
      {"1\r\n80\r\n1\r\n26\r\n", "used area 1..80 x 1..26 lies outside the screen"},
      {"81\r\n0\r\n24\r\n0\r\n", "used area 81..0 x 24..0 lies outside the screen"},
      {"80\r\n-1\r\n24\r\n0\r\n", "used area 80..-1 x 24..0 lies outside the screen"},
      {head + "-1\r\n0\r\n0\r\n0\r\n", "input field count -1 is not 0 to 100"},
      {head + "101\r\n0\r\n0\r\n0\r\n", "input field count 101 is not 0 to 100"},
      {head + "0\r\n500\r\n0\r\n0\r\n", "teletype count 500 is not 0 to 100"},
      {head + "0\r\n1\r\n0\r\n1\r\n1\r\n2\r\n3\r\n4\r\nTEXT\r\nred\r\n", "line 16 is not a number"},
  };
  for (const auto& c : cases) {
    const DesignFileRead read = ReadDesignFile(c.bytes);
    EXPECT_FALSE(read.ok) << c.reason;
    EXPECT_EQ(read.reason, c.reason);
  }
  // The largest area and full tables are fine.
  EXPECT_TRUE(ReadDesignFile("1\r\n80\r\n1\r\n25\r\n14\r\n0\r\n100\r\n100\r\n").ok);
}

// Tone, delay and colour are the same in each case, so the position alone decides. Both numbers
// must be at least 1, and a negative column counts like 0.
TEST(DesignFileFormat, OnlyLinesWithColumnAndRowPastZeroPlayBack) {
  const struct {
    int col, row;
    bool plays;
  } cases[] = {{10, 5, true}, {0, 5, false}, {10, 0, false}, {-1, 5, false}, {1, 1, true}};
  for (const auto& c : cases)
    EXPECT_EQ(PlaysBack(TeletypeLine{static_cast<std::int16_t>(c.col),
                                     static_cast<std::int16_t>(c.row), 1000, 20, 14, "X"}),
              c.plays)
        << c.col << "," << c.row;
}

// ---- Saving and loading in the editor ------------------------------------------------------

// Each test runs in a folder of its own.
struct DesignFiles : test::InTempFolder {
  fs::path dir;
  HeadlessSession s;

  // The base class must make the folder first, since folder_ is copied from it and the session is
  // to start inside it.
  void SetUp() override {
    InTempFolder::SetUp();
    dir = folder_;
    s.Start();
  }

  // Goes round the S prompt, so the name is used exactly as given, without the change to capitals
  // that typed names get. TheSaveMenuFKeySavesTheDesignAsTyped covers the way through the keys.
  void Save(const std::string& program_name) {
    s.ed.state.ProgramName = program_name;
    SaveDesign(s.ed);
  }
  // LoadDesign with the name typed at its prompt.
  void Load(const std::string& typed) {
    // The keys must be queued before the call, because LoadDesign asks for them at once and throws
    // KeyScriptExhausted when none is left. With nothing behind the Enter, no key cuts a teletype
    // playback short.
    s.monitor.AddKeys(typed + "{Enter}");
    LoadDesign(s.ed);
  }
  // Typed names are looked up in the current folder and turned into capitals, so the copy is given
  // a capital name there.
  void UseFixture(const std::string& fixture, const std::string& as) {
    WriteFile(as, Fixture(fixture));
  }
  ::testing::AssertionResult RowStartsWith(int row, std::string_view text) const {
    const std::string shown = s.Row(row);
    if (shown.compare(0, text.size(), text) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " is \"" << shown << "\"";
  }
  // Two bytes per cell, character then attribute, so a row takes 160 bytes and row n starts at (n
  // - 1) * 160. The substr(160, 23 * 160) in the tests below therefore covers rows 2 to 24,
  // without the message line and the status line.
  std::string Screen() const {
    std::string all;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        all.push_back(static_cast<char>(s.Cell(col, row).ch));
        all.push_back(static_cast<char>(s.Cell(col, row).attr));
      }
    }
    return all;
  }
};

TEST_F(DesignFiles, SaveAndLoadTwiceGiveTheSameDesignAndTheSameBytes) {
  s.ed.design = RichDesign();
  s.ed.design.CurFore = 9;
  s.ed.design.CurBack = 4;
  const Design want = s.ed.design;
  Save("DEMO");
  EXPECT_TRUE(RowStartsWith(1, "Saving DEMO.VSD "));
  const std::string first = ReadFile("DEMO.VSD");
  ASSERT_FALSE(first.empty());

  // Emptying the design before the load makes sure that what is compared afterwards came from the
  // file.
  s.ed.design = FreshDesign();
  Load("demo");
  ExpectSameDesign(s.ed.design, want);
  EXPECT_EQ(s.ed.design.CurFore, 14);  // line 5 only coloured the load
  EXPECT_EQ(s.ed.design.CurBack, 4);
  EXPECT_EQ(s.ed.state.ProgramName, "DEMO");

  Save("DEMO");
  Design after_load = want;
  after_load.CurFore = 14;
  after_load.CurBack = 4;
  EXPECT_EQ(ReadFile("DEMO.VSD"), DesignFileBytes(after_load));
  Load("DEMO");
  ExpectSameDesign(s.ed.design, want);
  Save("AGAIN");
  EXPECT_EQ(ReadFile("AGAIN.VSD"), ReadFile("DEMO.VSD"));
}

// What a design file does not hold stays as it was: the marked block and the draw character.
TEST_F(DesignFiles, TheMarkedBlockAndTheDrawCharacterSurviveALoad) {
  s.ed.state.BlockMarked = true;
  s.ed.design.DrawChar = 'K';
  WriteFile("E.VSD", kEmptyDesignFile);
  Load("E");
  EXPECT_TRUE(s.ed.state.BlockMarked);
  EXPECT_EQ(s.ed.design.DrawChar, 'K');
}

TEST_F(DesignFiles, EmptyDesignSavesTheHeaderAndLoadsBackEmpty) {
  Save("EMPTY");
  EXPECT_EQ(ReadFile("EMPTY.VSD"), kEmptyDesignFile);
  // Leftovers that the load has to clear. An empty design file has no cell records that could
  // overwrite the X at 6, 6, so only a reset turns it back into a blank.
  s.ed.design.Used = {5, 10, 5, 10};
  s.ed.design.CharGrid.Set(6, 6, 'X');
  Load("EMPTY");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{80, 0, 24, 0}));
  EXPECT_EQ(s.ed.design.CharGrid.Get(6, 6), 32);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
}

// A dot anywhere keeps the name as it is, even a dot at the end, as in "DEMO.". A backslash
// separates folders, so SUB\PIC becomes SUB/PIC.VSD.
TEST_F(DesignFiles, NamesGetVsdUnlessTheyHoldADot) {
  const struct {
    std::string saved_as, file, typed_at_load;
  } cases[] = {
      {"DEMO", "DEMO.VSD", "demo"},
      {"DEMO.SCR", "DEMO.SCR", "demo.scr"},
      {"DEMO.", "DEMO.", "Demo."},
      {"SUB\\PIC", "SUB/PIC.VSD", "sub\\pic"},
  };
  // Saving does not create folders, so SUB has to exist beforehand.
  fs::create_directories("SUB");
  for (const auto& c : cases) {
    s.ed.design = GoldenDesign();
    Save(c.saved_as);
    EXPECT_TRUE(fs::is_regular_file(c.file)) << c.file;
    s.ed.design = FreshDesign();
    Load(c.typed_at_load);
    ExpectSameDesign(s.ed.design, GoldenDesign());
  }
  EXPECT_FALSE(fs::exists("DEMO.SCR.VSD"));
}

TEST_F(DesignFiles, AnsNamesAreImportedAsAnsiScreensAsTyped) {
  WriteFile("PIC.ANS", "ANS\r\n");
  WriteFile("PIC.ANSI", "ANSI\r\n");
  // A decoy: if .VSD were added to "pic.ans", this empty design would be loaded and row 1 would be
  // blank.
  WriteFile("PIC.ANS.VSD", kEmptyDesignFile);
  for (const auto& [typed, first_row] :
       {std::pair{"pic.ans", "ANS"}, {"PIC.ANSI", "ANSI"}, {"Pic.Ans", "ANS"}}) {
    s.ed.design = GoldenDesign();
    s.ed.design.CurFore = 3;
    const int bells = s.monitor.Bells();
    Load(typed);
    EXPECT_EQ(s.monitor.Bells(), bells) << typed;
    EXPECT_EQ(s.ed.design.CurFore, 14);
    EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 80, 1, 24})) << typed;
    EXPECT_EQ(s.ed.design.InputFieldCount, 0);
    // Four columns tell the two pictures apart: the added blank makes "ANS " differ from "ANSI" in
    // column 4.
    for (int col = 1; col <= 4; ++col)
      EXPECT_EQ(s.ed.design.CharGrid.Get(col, 1), (std::string(first_row) + " ")[col - 1]) << typed;
  }
}

TEST_F(DesignFiles, ThePromptIsWhiteOnTheMessageLine) {
  EXPECT_THROW(LoadDesign(s.ed), KeyScriptExhausted);  // stops while the name is typed
  EXPECT_TRUE(RowStartsWith(1, "File Name to load --> "));
  EXPECT_EQ(s.Cell(1, 1).attr & 0x0F, 15);
  // The prompt is 22 characters long with its last blank, so typing starts in column 23.
  EXPECT_EQ(s.console.WhereX(), 23);
}

TEST_F(DesignFiles, MissingFileSaysSoAndChangesNothing) {
  s.ed.design = GoldenDesign();
  s.ed.design.CurFore = 5;
  const std::string screen = Screen();
  const long long before = s.monitor.Now();
  Load("nothing");
  EXPECT_TRUE(RowStartsWith(1, "File not found "));
  EXPECT_EQ(s.monitor.Bells(), 1);
  // The message is held for one second on the monitor's own clock, half as long as the reason
  // given for a damaged file.
  EXPECT_EQ(s.monitor.Now() - before, 1000);
  // The text colour goes to 14 although nothing was loaded. Everything else in the design must
  // stay.
  EXPECT_EQ(s.ed.design.CurFore, 14);
  ExpectSameDesign(s.ed.design, GoldenDesign());
  EXPECT_EQ(Screen().substr(160, 23 * 160), screen.substr(160, 23 * 160));  // rows 2..24
}

TEST_F(DesignFiles, DamagedFileIsRefusedAndTheDesignAndScreenStay) {
  const struct {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"not_a_number.VSD", "Cannot load BAD.VSD: line 14 is not a number"},
      {"count_500.VSD", "Cannot load BAD.VSD: input field count 500 is not 0 to 100"},
      {"column_300.VSD", "Cannot load BAD.VSD: used area 1..300 x 1..25 lies outside the screen"},
  };
  // The design and the screen must both hold something before the refusals; on a blank screen the
  // last check could not notice an unwanted clear or redraw.
  s.ed.design = GoldenDesign();
  s.ed.design.CurBack = 2;
  RedrawDesign(s.ed);
  for (const auto& c : cases) {
    UseFixture(c.fixture, "BAD.VSD");
    const std::string screen = Screen();
    const int bells = s.monitor.Bells();
    const long long before = s.monitor.Now();
    Load("bad");
    EXPECT_TRUE(RowStartsWith(1, c.message));
    EXPECT_EQ(s.monitor.Bells(), bells + 1);
    EXPECT_EQ(s.monitor.Now() - before, 2000);
    ExpectSameDesign(s.ed.design, GoldenDesign());
    EXPECT_EQ(s.ed.design.CurBack, 2);
    EXPECT_EQ(s.ed.design.CurFore, 14);
    EXPECT_EQ(Screen().substr(160, 23 * 160), screen.substr(160, 23 * 160)) << c.fixture;
  }
}

TEST_F(DesignFiles, HugeFileIsRefusedUnread) {
  {
    std::ofstream out("HUGE.VSD", std::ios::binary);
    out << kEmptyDesignFile;
    // Seeking past the end leaves a gap, so the file reaches 16,777,218 bytes, two more than 16
    // MB, with very little written. Its start is a valid empty design, so only the size can be the
    // cause of the refusal.
    out.seekp((16 << 20) + 1);
    out << ' ';
  }
  s.ed.design = GoldenDesign();
  Load("huge");
  EXPECT_TRUE(RowStartsWith(1, "Cannot load HUGE.VSD: too large for a design file"));
  ExpectSameDesign(s.ed.design, GoldenDesign());
}

TEST_F(DesignFiles, LoadingShowsTheDesignInItsColours) {
  UseFixture("golden.VSD", "GOLDEN.VSD");
  Load("golden");
  // Redrawn straight into screen memory by the one attribute rule.
  EXPECT_EQ(s.Cell(3, 5), (ScreenCell{13, 14 + 16}));
  // The attribute is the low four bits of the text colour, plus the background times 16, plus 0x80
  // when the text colour is above 15. 20 is 16 + 4, which gives 0x80 + 4; 255 on 7 gives 0x80 +
  // 0x70 + 15.
  EXPECT_EQ(s.Cell(3, 6), (ScreenCell{10, 0x84}));  // text colour 20: blinking red on black
  EXPECT_EQ(s.Cell(4, 5), (ScreenCell{26, 0xFF}));  // 255 on 7: blinking white on grey
  EXPECT_EQ(s.Cell(4, 6), (ScreenCell{0, 0}));
  EXPECT_EQ(s.TextAt(1, 25, 3), "F1:");
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.ed.design.CurBack, 1);
  EXPECT_EQ(s.console.TextAttr() & 0x0F, 14);
}

// Teletype lines play in their own text colour on black, on both screen paths, whatever
// background the redraw ended on: the generated Pascal program types them so too.
TEST_F(DesignFiles, TeletypeLinesPlayInTheirOwnColourOnBlack) {
  for (const bool direct : {true, false}) {
    Design d;
    ResetDesign(d);
    // One row of yellow on blue is drawn before the playback. If its background carried over into
    // the teletype text, the black letters would have attribute 0x10 and not 0x00.
    d.Used = {1, 5, 2, 2};
    for (int col = 1; col <= 5; ++col) {
      d.CharGrid.Set(col, 2, 'M');
      d.ForeGrid.Set(col, 2, 14);
      d.BackGrid.Set(col, 2, 1);
    }
    d.Teletypes.Set(1, TeletypeLine{3, 5, 0, 0, 0, "ab"});
    d.Teletypes.Set(2, TeletypeLine{3, 6, 0, 0, 20, "cd"});
    d.TeletypeCount = 2;
    d.HasTeletype = true;
    WriteFile("TTY.VSD", DesignFileBytes(d));
    // Chosen before the load, because both the redraw and the playback take place inside it.
    s.ed.state.DirectWrite = direct;
    Load("tty");
    EXPECT_EQ(s.Cell(3, 5), (ScreenCell{'a', 0x00})) << direct;  // black on black
    EXPECT_EQ(s.Cell(4, 5), (ScreenCell{'b', 0x00})) << direct;
    EXPECT_EQ(s.Cell(3, 6), (ScreenCell{'c', 0x84})) << direct;  // blinking red on black
  }
}

TEST_F(DesignFiles, BackgroundsAndFlagsFromFixturesThroughTheLoader) {
  UseFixture("backgrounds_8_to_15.VSD", "BG.VSD");
  Load("bg");
  for (int col = 1; col <= 8; ++col) EXPECT_EQ(s.ed.design.BackGrid.Get(col, 3), col + 7) << col;
  EXPECT_EQ(s.ed.design.ForeGrid.Get(6, 3), 255);
  UseFixture("flags_2_and_minus_1.VSD", "FLAGS.VSD");
  // Set beforehand so that the false below must come from the -1 in the file and not from the
  // state the session started in.
  s.ed.design.HasTeletype = true;
  Load("flags");
  EXPECT_TRUE(s.ed.design.HasInputFields);
  EXPECT_FALSE(s.ed.design.HasTeletype);
}

TEST_F(DesignFiles, TeletypeLinesWithColumnOrRowZeroAreLoadedButNotPlayed) {
  UseFixture("teletype_col_0.VSD", "TT.VSD");
  Load("tt");
  const Design& d = s.ed.design;
  // Stops the test on a wrong count, since the lines below read slots 1 to 3.
  ASSERT_EQ(d.TeletypeCount, 3);
  EXPECT_EQ(d.Teletypes.Get(1), (TeletypeLine{0, 5, 1000, 20, 12, "NOT PLAYED"}));
  EXPECT_EQ(d.Teletypes.Get(2), (TeletypeLine{10, 0, 1000, 20, 12, "NOR THIS"}));
  EXPECT_EQ(d.Teletypes.Get(3), (TeletypeLine{10, 5, 1000, 20, 12, "HELLO"}));
  EXPECT_FALSE(PlaysBack(d.Teletypes.Get(1)));
  EXPECT_FALSE(PlaysBack(d.Teletypes.Get(2)));
  EXPECT_TRUE(PlaysBack(d.Teletypes.Get(3)));
  EXPECT_TRUE(d.HasTeletype);
  // Only the third is typed out: five tones of 20 ms, each followed by a 40 ms pause.
  EXPECT_EQ(s.TextAt(10, 5, 5), "HELLO");
  EXPECT_EQ(s.Cell(10, 5).attr & 0x0F, 12);
  EXPECT_EQ(s.Row(5).find("NOT PLAYED"), std::string::npos);
  ASSERT_EQ(s.monitor.Sounds().size(), 5u);
  // Tone and length are the third and fourth values of the line. The two lines that are not played
  // must not be heard either, which the count of five already shows.
  for (const SoundEvent& tone : s.monitor.Sounds()) {
    EXPECT_EQ(tone.hz, 1000);
    EXPECT_EQ(tone.duration_ms, 20);
  }
  EXPECT_EQ(s.monitor.Now(), 5 * (20 + 40));
  // Shown on the screen only, not stored in the grids.
  EXPECT_EQ(d.CharGrid.Get(10, 5), 32);
}

TEST_F(DesignFiles, AKeyTypedDuringPlaybackSkipsTheRestAndThenActs) {
  UseFixture("teletype_two_lines.VSD", "TT.VSD");
  // The Right key is typed 100 ms into the playback: after two characters of HELLO.
  s.Loop("Ltt{Enter}{after 100}{Right}");
  // A character takes 20 ms of tone and 40 ms of pause. The E starts at 60 and its pause lasts
  // until 120, so the key at 100 comes before the first L.
  EXPECT_EQ(s.TextAt(10, 5, 5), "HE   ");
  EXPECT_EQ(s.TextAt(10, 6, 5), "     ");  // WORLD is not played at all
  EXPECT_EQ(s.monitor.Sounds().size(), 2u);
  // Skipping affects the playback only: both lines stay in the design and would be saved again.
  EXPECT_EQ(s.ed.design.TeletypeCount, 2);
  EXPECT_EQ(s.ed.design.Teletypes.Get(2).Text, "WORLD");
  // The key then reached the command loop: the cursor moved on from 40, 12.
  EXPECT_EQ(s.ed.state.CursorCol, 41);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.ed.design.CurFore, 14);
}

// A script may write the longest delay there is: a key still stops the playback at once.
TEST_F(DesignFiles, AKeyStopsEvenTheLongestDelayWithin50Ms) {
  std::string file = Fixture("teletype_two_lines.VSD");
  // In the file the delay stands right before the text and the colour after it, so this piece
  // finds the delay of the HELLO line alone. 32767 is the largest number a line may hold.
  const std::string slow = "\r\n1000\r\n20\r\nHELLO";
  // Without a match, find gives npos and the replace below would throw instead of reporting a
  // plain failure.
  ASSERT_NE(file.find(slow), std::string::npos);
  file.replace(file.find(slow), slow.size(), "\r\n1000\r\n32767\r\nHELLO");
  WriteFile("SLOW.VSD", file);
  // Right is typed 1000 ms into the first letter's tone.
  s.Loop("Lslow{Enter}{after 1000}{Right}");
  // The key comes at 1000, so the playback must notice it in the middle of a tone and not only
  // between characters. The next check makes sure that the interrupted tone is also switched off.
  EXPECT_LE(s.monitor.Now(), 1050);
  EXPECT_EQ(s.TextAt(10, 5, 5), "H    ");
  EXPECT_FALSE(s.monitor.Sounding());
  EXPECT_EQ(s.ed.state.CursorCol, 41);  // and the key then acts
}

TEST_F(DesignFiles, EveryLinePlaysInItsOwnColourWithoutAKey) {
  UseFixture("teletype_two_lines.VSD", "TT.VSD");
  Load("tt");
  EXPECT_EQ(s.TextAt(10, 5, 5), "HELLO");
  EXPECT_EQ(s.TextAt(10, 6, 5), "WORLD");
  EXPECT_EQ(s.Cell(10, 5).attr & 0x0F, 12);
  EXPECT_EQ(s.Cell(10, 6).attr & 0x0F, 10);
  EXPECT_EQ(s.monitor.Sounds().size(), 10u);
  EXPECT_EQ(s.monitor.Sounds().back().hz, 500);
  // Ten letters of 60 ms each make 600 ms, so there is no extra pause between the two lines.
  EXPECT_EQ(s.monitor.Now(), 10 * (20 + 40));
  EXPECT_EQ(s.console.TextAttr() & 0x0F, 14);  // yellow again afterwards
}

TEST_F(DesignFiles, FailedSaveSaysWhyAndKeepsTheDesign) {
  // A folder with something in it under the file's own name makes the save fail for every user,
  // root included, which file permissions would not.
  fs::create_directories("DEMO.VSD/inside");
  s.ed.design = GoldenDesign();
  Save("DEMO");
  EXPECT_TRUE(RowStartsWith(1, "Cannot write DEMO.VSD: Is a directory"));
  EXPECT_EQ(s.monitor.Bells(), 1);
  ExpectSameDesign(s.ed.design, GoldenDesign());
  // With an empty name the result would be ".VSD", a valid file name on Linux, so the save has to
  // refuse the name itself.
  Save("");
  EXPECT_TRUE(RowStartsWith(1, "Cannot write .VSD: No file name"));
  EXPECT_FALSE(fs::exists(".VSD"));
  Save("NOWHERE\\DEMO");
  // The message shows the name with the backslash as typed, and the folder is not created.
  EXPECT_TRUE(RowStartsWith(1, "Cannot write NOWHERE\\DEMO.VSD: No such file or directory"));
}

TEST_F(DesignFiles, FailedSaveLeavesTheEarlierFileIntact) {
  s.ed.design = GoldenDesign();
  Save("DEMO");
  const std::string earlier = ReadFile("DEMO.VSD");
  // A file size limit stops the write half-way, even for root.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the test may raise it again without special rights.
  small.rlim_cur = 1000;
  // Going over the limit sends SIGXFSZ, which by default ends the process. When it is ignored, the
  // write fails with "File too large" instead, and the editor can report that.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The 2000 cells of this design take far more than 1000 bytes, so the limit is hit during the
  // write.
  s.ed.design = RichDesign();
  Save("DEMO");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // Limit and handler are put back before the checks, so nothing that is written later in this
  // process is affected.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(RowStartsWith(1, "Cannot write DEMO.VSD: File too large"));
  EXPECT_EQ(ReadFile("DEMO.VSD"), earlier);
  // DEMO.VSD must be the only entry in the folder, so a failed save may not leave a partly written
  // helper file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(DesignFiles, TheSaveMenuFKeySavesTheDesignAsTyped) {
  s.ed.design = GoldenDesign();
  s.ed.design.CurFore = 12;
  s.ed.design.CurBack = 1;
  // The name is typed in small letters and the file is DEMO.VSD; the menu takes f as well as F.
  s.Loop("Sdemo{Enter}f");
  EXPECT_EQ(ReadFile("DEMO.VSD"), Fixture("golden.VSD"));
  EXPECT_EQ(s.ed.design.Used, GoldenDesign().Used);  // F does not trim the rows
  s.Loop("Sdemo.scr{Enter}F");
  EXPECT_EQ(ReadFile("DEMO.SCR"), Fixture("golden.VSD"));
}

TEST_F(DesignFiles, FieldsAndTeletypeLinesMadeWithIAndYComeBack) {
  // The keys put an Integer field AGE at 40, 12, a String field NAME of length 8 at 41, 12, a Real
  // field with an empty name at 41, 13 and a teletype line at 41, 14.
  s.Loop("IIAGE{Enter}" "{Right}ISNAME{Enter}8{Enter}" "{Down}IR{Enter}"
         "{Down}Y1000{Enter}20{Enter}HELLO{Enter}" "Sdemo{Enter}F");
  const Design made = s.ed.design;
  ASSERT_EQ(made.InputFieldCount, 3);
  ASSERT_EQ(made.TeletypeCount, 1);
  EXPECT_EQ(made.InputFields.Get(1), BuildInputField(FieldType::Integer, 40, 12, "AGE", 0));
  s.ed.design = FreshDesign();
  s.Loop("Ldemo{Enter}");
  const Design& got = s.ed.design;
  // 40, 12 was never moved to; the String field's marks reach column 48.
  EXPECT_EQ(got.Used, (UsedArea{41, 48, 12, 14}));
  EXPECT_TRUE(got.InputFields == made.InputFields);
  EXPECT_TRUE(got.Teletypes == made.Teletypes);
  EXPECT_TRUE(got.HasInputFields && got.HasTeletype);
  // Every mark of the String field is used area, also where the cursor never went.
  for (int col = 41; col <= 48; ++col) EXPECT_EQ(got.CharGrid.Get(col, 12), 254) << col;
  EXPECT_EQ(s.TextAt(41, 14, 5), "HELLO");  // played back where Y was typed
}

TEST_F(DesignFiles, TheLKeyLoadsAndCentresTheCursor) {
  UseFixture("golden.VSD", "GOLDEN.VSD");
  // Away from the centre, so that 40, 12 afterwards can only be the work of the load.
  s.ed.state.CursorCol = 5;
  s.ed.state.CursorRow = 20;
  s.Loop("lgolden{Enter}");
  ExpectSameDesign(s.ed.design, GoldenDesign());
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));  // the cursor block
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
  EXPECT_EQ(s.ed.design.CurFore, 14);
}

// ---- The real program in a terminal -------------------------------------------------------

constexpr std::string_view kStatusKeys = velm::testing::kStatusLineKeys;
// Red and blue trade places between the two numberings, and 8 is added for a bright colour in
// both. So PC 1 is 4, PC 14 is 11, and PC 12, light red, is the 9 expected further down.
constexpr int kTerminalYellow = 11;  // PC 14 as the terminal numbers it
constexpr int kTerminalBlue = 4;     // PC 1

class DesignFileBinaryTest : public velm::testing::TmuxTest {
 protected:
  fs::path dir;

  void SetUp() override {
    velm::testing::TmuxTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // looked for here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    dir = folder_.path();
  }
  velm::test::TempFolder folder_{"velm-vsd-tmux"};

  // The program started in the test's folder, past its title screen.
  std::unique_ptr<velm::testing::TmuxPane> StartEditor() {
    return velm::testing::StartEditorPane(velm::testing::EditorCommand(dir.string()));
  }

  static velm::testing::StyledCell Cell(const velm::testing::TmuxPane& pane, int col, int row) {
    return pane.StyledCellAt(col, row);
  }
};

// What a cell shows, for comparing two screens: a blank shows only its background, and the
// terminal's default background is black. (The load clears the screen in the file's text
// colour, so blanks can carry another, invisible, foreground.)
std::string Look(const velm::testing::StyledCell& cell) {
  const int back = cell.back < 0 ? 0 : cell.back;
  // A blank in reverse video shows its foreground colour as a filled cell, so it is not treated as
  // blank.
  const bool blank = (cell.glyph.empty() || cell.glyph == " ") && !cell.reverse;
  if (blank) return "_/" + std::to_string(back);
  return cell.glyph + "/" + std::to_string(cell.fore) + "/" + std::to_string(back) +
         (cell.bold ? "b" : "") + (cell.blink ? "k" : "") + (cell.reverse ? "r" : "");
}

std::vector<std::string> DesignRows(const velm::testing::TmuxPane& pane) {
  std::vector<std::string> rows;
  // Row 1 carries messages and row 25 the status line, which may differ between two moments that
  // show the same design.
  for (int row = 2; row <= 24; ++row) {
    auto cells = pane.StyledRow(row);
    cells.resize(kScreenColumns);  // the capture leaves out trailing default blanks
    std::string looks;
    for (const auto& cell : cells) looks += Look(cell) + " ";
    rows.push_back(looks);
  }
  return rows;
}

TEST_F(DesignFileBinaryTest, DrawSaveQuitStartAgainLoadShowsTheSameScreen) {
  // Kept outside the block below, which ends the first editor. The second one starts as a new
  // process and can know the picture only from the file.
  std::vector<std::string> saved_rows;
  {
    auto pane = StartEditor();
    // Yellow blocks on row 12, light red on blue ones on row 13, then back in Cursor mode
    // with the cursor where the load will put it.
    pane->SendKeys({"F10"});
    ASSERT_TRUE(pane->WaitFor("Draw mode")) << pane->Capture();
    pane->SendKeys({"Right", "Right"});
    pane->SendText("CT12");
    pane->SendKeys({"Enter"});
    pane->SendText("CB1");
    // The drawing stands at 42, 12. Down and two Rights take it to 44, 13, F10 leaves Draw mode so
    // that nothing more is drawn, and four Lefts and an Up reach 40, 12, the place where a load
    // puts the cursor. The cursor block is then the same in both captures.
    pane->SendKeys({"Enter", "Down", "Right", "Right", "F10", "Left", "Left", "Left", "Left", "Up"});
    ASSERT_TRUE(pane->WaitFor("Cursor mode")) << pane->Capture();
    pane->SendText("S");
    ASSERT_TRUE(pane->WaitForRow(1, "Program name -->")) << pane->Capture();
    pane->SendText("demo");
    pane->SendKeys({"Enter"});
    ASSERT_TRUE(pane->WaitFor("(P/B/D/E/I/L/M/C/A)?")) << pane->Capture();
    pane->SendText("F");
    const auto deadline = std::chrono::steady_clock::now() + velm::testing::kPaneWait;
    // The file is waited for first and the message after it, so the screen is captured only once
    // the save has been reported.
    while (!fs::exists(dir / "DEMO.VSD") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(dir / "DEMO.VSD")) << pane->Capture();
    ASSERT_TRUE(pane->WaitForRow(1, "Saved DEMO.VSD")) << pane->Capture();
    saved_rows = DesignRows(*pane);
    EXPECT_EQ(Look(Cell(*pane, 41, 12)), "\u2588/" + std::to_string(kTerminalYellow) + "/0");
    EXPECT_EQ(Look(Cell(*pane, 43, 13)), "\u2588/9/" + std::to_string(kTerminalBlue));
    pane->SendKeys({"Escape"});
    ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit? (Y/N)")) << pane->Capture();
    pane->SendText("y");
    EXPECT_EQ(pane->WaitForExit(), 0);
  }
  const std::string file = ReadFile(dir / "DEMO.VSD");
  EXPECT_EQ(file.substr(0, 12), "40\r\n44\r\n12\r\n");  // FirstCol, LastCol, FirstRow

  auto pane = StartEditor();
  // The screen must differ before the load, otherwise the wait below would succeed at once and
  // prove nothing.
  EXPECT_NE(DesignRows(*pane), saved_rows);
  pane->SendText("L");
  ASSERT_TRUE(pane->WaitFor("File Name to load -->")) << pane->Capture();
  pane->SendText("demo");
  pane->SendKeys({"Enter"});
  EXPECT_TRUE(pane->WaitUntil([&](const std::string&) { return DesignRows(*pane) == saved_rows; }))
      << pane->Capture();
  // Captured once more and compared row by row, so a failure names the row. Entry 0 is screen row
  // 2.
  const auto loaded_rows = DesignRows(*pane);
  for (std::size_t i = 0; i < saved_rows.size(); ++i)
    EXPECT_EQ(loaded_rows[i], saved_rows[i]) << "row " << i + 2;
  EXPECT_EQ(pane->Row(25).rfind(kStatusKeys, 0), 0u) << pane->Capture();
}

TEST_F(DesignFileBinaryTest, LoadShowsTheFileInItsColours) {
  // Columns 10 to 11 of row 5, text colour 14, background 0, no fields and no teletype lines, then
  // H and I, each 14 on 1.
  WriteFile(dir / "HI.VSD",
            "10\r\n11\r\n5\r\n5\r\n14\r\n0\r\n0\r\n0\r\n0\r\n0\r\n14\r\n1\r\nH\r\n14\r\n1\r\nI\r\n");
  auto pane = StartEditor();
  pane->SendText("l");
  ASSERT_TRUE(pane->WaitFor("File Name to load -->")) << pane->Capture();
  pane->SendText("hi");
  pane->SendKeys({"Enter"});
  // find counts from 0, so column 10 is position 9. The status line is waited for as well, so that
  // the next key is sent after the load has finished drawing.
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->Row(5).find("HI") == 9 && pane->Row(25).rfind(kStatusKeys, 0) == 0;
  })) << pane->Capture();
  for (const int col : {10, 11}) {
    const auto cell = Cell(*pane, col, 5);
    EXPECT_EQ(cell.fore, kTerminalYellow) << col;
    EXPECT_EQ(cell.back, kTerminalBlue) << col;
  }
  // A second load, of a name that does not exist, shows that the program still takes commands
  // after the first and reports the failure in a real terminal too.
  pane->SendText("l");
  ASSERT_TRUE(pane->WaitFor("File Name to load -->")) << pane->Capture();
  pane->SendText("nothing");
  pane->SendKeys({"Enter"});
  EXPECT_TRUE(pane->WaitFor("File not found")) << pane->Capture();
}

}  // namespace
}  // namespace velm
