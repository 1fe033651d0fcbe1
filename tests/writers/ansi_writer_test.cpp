#include "writers/ansi_writer.h"

#include <gtest/gtest.h>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;

TEST(AnsiGolden, WorkedExample) {
  Design d = BlankDesign({1, 1, 12, 12});
  PutText(d, 1, 1, "A", 14, 1);
  const GeneratedFile file = BuildAnsiFile(d, false);
  ExpectSameBytes(file.bytes, ReadFixture("ansi_worked_example.ANS"));
  EXPECT_EQ(file.CurFore, 0);
  EXPECT_EQ(file.CurBack, 0);
}

TEST(AnsiGolden, EmptyDesignWithAndWithoutClearScreen) {
  // The bounds play no part: a few trimmed rows still give all 24.
  const Design d = BlankDesign({5, 9, 12, 12});
  ExpectSameBytes(BuildAnsiFile(d, false).bytes, ReadFixture("ansi_empty_design.ANS"));
  ExpectSameBytes(BuildAnsiFile(d, true).bytes, ReadFixture("ansi_empty_clear.ANS"));
}

TEST(AnsiGolden, Backgrounds15And8And0) {
  Design d = BlankDesign({1, 3, 1, 1});
  PutText(d, 1, 1, "X", 7, 15);
  PutText(d, 2, 1, "Y", 7, 8);
  PutText(d, 3, 1, "Z", 7, 0);
  ExpectSameBytes(BuildAnsiFile(d, false).bytes, ReadFixture("ansi_backgrounds.ANS"));
}

// Each cell here needs one sequence more than the change tests give: the text colour lost
// after "[0m" (B), bold left on (C), text colour 0 (D), a blinking dark grey (E), blink left
// on (F and the blank after the blinking one on row 2).
TEST(AnsiGolden, CorrectionsWhereTheChangeSequencesShowTheCellWrongly) {
  Design d = BlankDesign({1, 6, 1, 2});
  PutText(d, 1, 1, "A", 12, 1);
  PutText(d, 2, 1, "B", 12, 0);
  PutText(d, 3, 1, "C", 4, 0);
  PutText(d, 4, 1, "D", 0, 7);
  PutText(d, 5, 1, "E", 24, 0);
  PutText(d, 6, 1, "F", 1, 0);
  PutText(d, 1, 2, " ", 17, 1);
  PutText(d, 2, 2, " ", 1, 1);
  ExpectSameBytes(BuildAnsiFile(d, false).bytes, ReadFixture("ansi_corrections.ANS"));
}

TEST(AnsiWriter, SequenceTables) {
  struct Case {
    int colour;
    const char* back;
    const char* fore;  // nullptr: the text stays as it was
  };
  const Case cases[] = {
      {0, "[0m", nullptr},      {1, "[44m", "[34m"},       {4, "[41m", "[31m"},
      {7, "[47m", "[37m"},      {8, "[5;40m", "[1;30m"},   {9, "[5;44m", "[1;34m"},
      {14, "[5;43m", "[1;33m"}, {15, "[5;47m", "[1;37m"},  {16, "[0m", nullptr},
      {17, "[0m", "[5;34m"},    {23, "[0m", "[5;37m"},     {24, "[0m", nullptr},
      {255, "[0m", nullptr},
  };
  for (const Case& c : cases) {
    std::string text = "before";
    AnsiBackgroundSequence(c.colour, text);
    EXPECT_EQ(text, c.back) << c.colour;
    text = "before";
    AnsiForegroundSequence(c.colour, text);
    EXPECT_EQ(text, c.fore ? c.fore : "before") << c.colour;
  }
}

TEST(AnsiWriter, BytesReadersActOnBecomeBlanksOthersStayRaw) {
  Design d = BlankDesign({1, 1, 1, 1});
  PutText(d, 1, 1, std::string("\x07\x08\x09\x0a\x0d\x1a\x1b" "\x01\xDB\x7f", 10), 7);
  const std::string bytes = BuildAnsiFile(d, false).bytes;
  const std::string row1 = "\x1b[1;1H";
  const std::size_t at = bytes.find(row1) + row1.size();
  EXPECT_EQ(bytes.substr(at, 10), std::string("       \x01\xDB\x7f"));
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
}

void AppendHex(std::string& out, std::uint8_t ch) {
  static const char digits[] = "0123456789ABCDEF";
  out += '<';
  out += digits[ch >> 4];
  out += digits[ch & 15];
  out += '>';
}

TEST(AnsiWriter, CharactersGoThroughTheGivenMapping) {
  Design d = BlankDesign({1, 1, 1, 1});
  PutText(d, 1, 1, "\xC9\x1B", 7);
  const std::string bytes = BuildAnsiFile(d, false, {AppendHex, true}).bytes;
  EXPECT_NE(bytes.find("\x1b[1;1H<C9><20>\x1b[37m<20><20>"), std::string::npos);
  EXPECT_EQ(bytes.find('\xC9'), std::string::npos);
  // A mapping that can show the bytes ANSI readers act on gets them as they are.
  EXPECT_NE(BuildAnsiFile(d, false, {AppendHex, false}).bytes.find("\x1b[1;1H<C9><1B>\x1b[37m<20>"),
            std::string::npos);
}

}  // namespace
}  // namespace velm
