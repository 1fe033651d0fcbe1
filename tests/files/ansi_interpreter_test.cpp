#include "files/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/headless_monitor.h"

namespace velm {
namespace {

// The bytes with each '~' standing for ESC, so sequences read as they are written.
std::string Ansi(std::string_view text) {
  std::string bytes(text);
  for (char& c : bytes)
    if (c == '~') c = 27;
  return bytes;
}

struct Screen {
  HeadlessMonitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};

  explicit Screen(std::string_view bytes) {
    console.ClrScr();
    InterpretAnsi(console, bytes);
  }
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col)
      text.push_back(static_cast<char>(screen.At(col, row).ch));
    return text;
  }
};

struct Cell {
  int col, row;
  std::uint8_t ch;
  int attr = 0x07;
};

struct Case {
  std::string what;
  std::string bytes;
  int col, row;          // where the cursor ends
  int attr = 0x07;       // the attribute in force at the end
  std::vector<Cell> cells = {};
  int bells = 0;
};

std::string Copies(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Cursor position: missing, zero and oversized parameters.
      {"row and column", Ansi("~[5;10H"), 10, 5},
      {"f as H", Ansi("~[7;3f"), 3, 7},
      {"no parameters home", Ansi("~[5;5H~[H"), 1, 1},
      {"missing row", Ansi("~[5;5H~[;7H"), 7, 1},
      {"missing column", Ansi("~[9;9H~[3H"), 1, 3},
      {"zeros mean 1", Ansi("~[9;9H~[0;0f"), 1, 1},
      {"column past 80 is 80", Ansi("~[3;200H"), 80, 3},
      {"row past 25 ignored", Ansi("~[2;2H~[26;5H"), 2, 2},
      {"last cell", Ansi("~[25;80H"), 80, 25},
      // Moves, with missing and zero counts, stopping at the edges.
      {"up one", Ansi("~[5;5H~[A"), 5, 4},
      {"up zero is one", Ansi("~[5;5H~[0A"), 5, 4},
      {"up two", Ansi("~[5;5H~[2A"), 5, 3},
      {"up past the top", Ansi("~[5;5H~[99A"), 5, 1},
      {"down past the bottom", Ansi("~[5;5H~[99B"), 5, 25},
      {"forward three", Ansi("~[5;5H~[3C"), 8, 5},
      {"forward past 80", Ansi("~[5;5H~[99C"), 80, 5},
      {"back past 1", Ansi("~[5;5H~[99D"), 1, 5},
      {"back one", Ansi("~[5;5H~[D"), 4, 5},
      // Graphic rendition, each parameter in turn.
      {"bold", Ansi("~[1m"), 1, 1, 0x0F},
      {"bold black is dark grey", Ansi("~[1;30m"), 1, 1, 0x08},
      {"blink on blue", Ansi("~[5;44m"), 1, 1, 0x97},
      {"red and blue swap", Ansi("~[31m"), 1, 1, 0x04},
      {"blue", Ansi("~[34m"), 1, 1, 0x01},
      {"yellow on green", Ansi("~[33;42m"), 1, 1, 0x26},
      {"cyan on magenta", Ansi("~[36;45m"), 1, 1, 0x53},
      {"0 resets", Ansi("~[1;5;37;41m~[0m"), 1, 1, 0x07},
      {"no parameter resets", Ansi("~[31;44m~[m"), 1, 1, 0x07},
      {"empty first parameter resets", Ansi("~[31;44m~[;1m"), 1, 1, 0x0F},
      {"underline is blue", Ansi("~[4m"), 1, 1, 0x01},
      {"underline keeps bold", Ansi("~[1;4m"), 1, 1, 0x09},
      {"reverse", Ansi("~[7m"), 1, 1, 0x70},
      {"reverse keeps bold and blink", Ansi("~[1;5;7m"), 1, 1, 0xF8},
      {"hidden", Ansi("~[44;8m"), 1, 1, 0x11},
      {"hidden drops bold", Ansi("~[1;44;8m"), 1, 1, 0x11},
      {"colour keeps bold", Ansi("~[1;32m~[36m"), 1, 1, 0x0B},
      {"background keeps blink", Ansi("~[5m~[47m"), 1, 1, 0xF7},
      {"other numbers ignored", Ansi("~[39;49;22;38;2m"), 1, 1, 0x07},
      // Colours of today's terminals, in pictures made on Linux: the nearest PC colour.
      {"256 colours, the 16 basic ones", Ansi("~[38;5;9;48;5;2m"), 1, 1, 0x2C},
      {"256 colours, the cube is no blink", Ansi("~[38;5;196m"), 1, 1, 0x04},
      {"256 colours, a grey", Ansi("~[38;5;240m"), 1, 1, 0x08},
      {"red, green and blue", Ansi("~[38;2;255;255;85m"), 1, 1, 0x0E},
      {"a bright background is no blink", Ansi("~[48;5;12m"), 1, 1, 0x17},
      {"a background keeps the text colour", Ansi("~[1;31;48;2;0;170;0m"), 1, 1, 0x2C},
      {"a colour out of range is skipped whole", Ansi("~[38;5;300;1m"), 1, 1, 0x0F},
      {"an unfinished colour takes the rest", Ansi("~[38;5m~[31;38;2;9;9m"), 1, 1, 0x04},
      {"bright text colours", Ansi("~[91m"), 1, 1, 0x0C},
      {"bright backgrounds as the plain ones", Ansi("~[5;93;104m"), 1, 1, 0x9E},
      {"characters take the attribute", Ansi("~[1;31mX~[0mY"), 3, 1, 0x07,
       {{1, 1, 'X', 0x0C}, {2, 1, 'Y', 0x07}}},
      // J and K.
      {"J clears and homes", Ansi("ABC~[5;5H~[2J"), 1, 1, 0x07, {{1, 1, ' '}, {3, 1, ' '}}},
      {"J clears in the current attribute", Ansi("AB~[44m~[J"), 1, 1, 0x17,
       {{1, 1, ' ', 0x17}, {80, 25, ' ', 0x17}}},
      {"K clears to the end of the line", Ansi("ABCDEF~[1;3H~[41m~[K"), 3, 1, 0x47,
       {{2, 1, 'B'}, {3, 1, ' ', 0x47}, {80, 1, ' ', 0x47}, {1, 2, ' '}}},
      // s and u.
      {"u goes back to s", Ansi("~[5;6H~[s~[10;20HX~[uY"), 7, 5, 0x07, {{6, 5, 'Y'}, {20, 10, 'X'}}},
      {"u without s homes", Ansi("~[5;5H~[u"), 1, 1},
      // Wrap.
      {"eager wrap after column 80", Copies("A", 80), 1, 2, 0x07, {{80, 1, 'A'}, {1, 2, ' '}}},
      {"next row after the wrap", Copies("A", 80) + "B", 2, 2, 0x07, {{1, 2, 'B'}}},
      {"wrap off overwrites column 80", Ansi("~[?7l") + Copies("A", 79) + "BC", 80, 1, 0x07,
       {{79, 1, 'A'}, {80, 1, 'C'}, {1, 2, ' '}}},
      {"wrap off with =", Ansi("~[=7l~[1;80HXY"), 80, 1, 0x07, {{80, 1, 'Y'}}},
      {"wrap on again", Ansi("~[=7l~[1;80HX~[=7hY"), 1, 2, 0x07, {{80, 1, 'Y'}}},
      {"wrap off keeps CR LF", Ansi("~[?7l~[1;80HX\r\nY"), 2, 2, 0x07, {{80, 1, 'X'}, {1, 2, 'Y'}}},
      {"other modes ignored", Ansi("~[?25l~[=3h") + Copies("A", 81), 2, 2},
      // Scrolling at the bottom.
      {"LF on the last row scrolls", Ansi("TOP~[25;1HX\n"), 2, 25, 0x07,
       {{1, 1, ' '}, {1, 24, 'X'}, {1, 25, ' '}}},
      {"wrap on the last cell scrolls", Ansi("T~[25;80H~[44mZ"), 1, 25, 0x17,
       {{1, 1, ' '}, {80, 24, 'Z', 0x17}, {1, 25, ' ', 0x17}, {80, 25, ' ', 0x17}}},
      // Control characters.
      {"BS moves back without erasing", "AB\bC", 3, 1, 0x07, {{1, 1, 'A'}, {2, 1, 'C'}}},
      {"BS stops at column 1", "\b\bA", 2, 1, 0x07, {{1, 1, 'A'}}},
      {"CR", "ABC\rX", 2, 1, 0x07, {{1, 1, 'X'}, {2, 1, 'B'}}},
      {"LF keeps the column", "AB\nC", 4, 2, 0x07, {{3, 2, 'C'}, {1, 2, ' '}}},
      {"BEL rings and is not shown", "A\aB", 3, 1, 0x07, {{2, 1, 'B'}}, 1},
      {"other controls are glyphs", Ansi("\x01\t~X"), 5, 1, 0x07,
       {{1, 1, 1}, {2, 1, 9}, {3, 1, 27}, {4, 1, 'X'}}},
      {"ESC at the very end is a glyph", Ansi("A~"), 3, 1, 0x07, {{2, 1, 27}}},
      // Character 26 ends the file.
      {"26 ends the file", Ansi("AB\x1a" "SAUCE00~[2J~[5;5HXYZ"), 3, 1, 0x07,
       {{1, 1, 'A'}, {3, 1, ' '}, {5, 5, ' '}}},
      // Sequences that are skipped.
      {"unknown final byte", Ansi("~[5;5H~[12zA"), 6, 5, 0x07, {{5, 5, 'A'}}},
      {"too many parameters", Ansi("~[" + Copies("2;", 16) + "2HA"), 2, 1, 0x07, {{1, 1, 'A'}}},
      {"sixteen parameters are fine", Ansi("~[" + Copies("0;", 15) + "1m"), 1, 1, 0x0F},
      {"parameter too large", Ansi("~[99999CA"), 2, 1, 0x07, {{1, 1, 'A'}}},
      {"overlong digits", Ansi("~[" + Copies("9", 5000) + "mA"), 2, 1, 0x07, {{1, 1, 'A'}}},
      {"9999 is still a count", Ansi("~[9999C"), 80, 1},
      {"intermediate byte", Ansi("~[2 qA"), 2, 1, 0x07, {{1, 1, 'A'}}},
      {"private marker on m", Ansi("~[?1mA"), 2, 1, 0x07, {{1, 1, 'A'}}},
      {"unterminated at the end", Ansi("AB~[12;3"), 3, 1},
      {"broken off by a control", Ansi("~[5;5H~[3\nA"), 6, 6, 0x07, {{5, 6, 'A'}, {1, 1, ' '}}},
      {"broken off by a high byte", Ansi("~[3\xDB"), 2, 1, 0x07, {{1, 1, 0xDB}}},
  };
  return cases;
}

TEST(AnsiInterpreter, EachSequenceActsAsTheDosDriver) {
  for (const Case& c : Cases()) {
    Screen s(c.bytes);
    EXPECT_EQ(s.console.WhereX(), c.col) << c.what;
    EXPECT_EQ(s.console.WhereY(), c.row) << c.what;
    EXPECT_EQ(s.console.TextAttr(), c.attr) << c.what;
    for (const Cell& cell : c.cells) {
      EXPECT_EQ(s.screen.At(cell.col, cell.row).ch, cell.ch)
          << c.what << " at " << cell.col << "," << cell.row;
      EXPECT_EQ(s.screen.At(cell.col, cell.row).attr, cell.attr)
          << c.what << " at " << cell.col << "," << cell.row;
    }
    EXPECT_EQ(s.monitor.Bells(), c.bells) << c.what;
  }
}

// Art as it is really drawn: no clear of its own, rows of exactly 80 characters that rely on
// the eager wrap, short rows ended by CR LF, blanks as cursor-forward runs, bright colours
// through bold and bright backgrounds through blink, and a SAUCE record after character 26.
TEST(AnsiInterpreter, ArtAsPeopleDrawIt) {
  const std::string art = Ansi("~[0;1;33;44m") + Copies("\xDB", 80) +     // row 1, wrapped
                          Ansi("~[0m~[5;41mX~[0m~[10CY\r\n") +              // row 2
                          Ansi("~[1;30mshort\r\n") +                         // row 3
                          "\x1a" "SAUCE00Title of the piece            ";
  Screen s(art);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.screen.At(col, 1), (ScreenCell{0xDB, 0x1E}));
  EXPECT_EQ(s.screen.At(1, 2), (ScreenCell{'X', 0xC7}));
  for (int col = 2; col <= 11; ++col) EXPECT_EQ(s.screen.At(col, 2), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(s.screen.At(12, 2), (ScreenCell{'Y', 0x07}));
  EXPECT_EQ(s.Row(3).substr(0, 6), "short ");
  EXPECT_EQ(s.screen.At(1, 3).attr, 0x08);
  EXPECT_EQ(s.Row(4), std::string(80, ' '));
  EXPECT_EQ(s.console.WhereY(), 4);
}

// A picture taller than the screen scrolls as the PC's would: the last 25 rows stay, and the
// row the final line end opened is blank.
TEST(AnsiInterpreter, TallPicturesScroll) {
  std::string art;
  for (int line = 1; line <= 30; ++line) art += "line " + std::to_string(line) + "\r\n";
  Screen s(art);
  EXPECT_EQ(s.Row(1).substr(0, 8), "line 7  ");
  EXPECT_EQ(s.Row(24).substr(0, 8), "line 30 ");
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
}

// Files of nothing but what costs the most (line ends that scroll, clears, bells) are drawn in
// moments: a scroll or a clear does not copy the screen cell by cell, and bells that come
// together ring once rather than a few million times on the terminal.
TEST(AnsiInterpreter, CostlyBytesInBulkAreDrawnQuickly) {
  constexpr std::size_t kBytes = 4u << 20;
  const struct {
    std::string piece;
    int col, row;
    std::string row_1, row_24;
  } cases[] = {
      {"\n", 1, 25, "", ""},
      {"x\r\n", 1, 25, "x", "x"},
      {Ansi("~[2J"), 1, 1, "", ""},
      {"\a", 1, 1, "", ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = Copies(c.piece, static_cast<int>(kBytes / c.piece.size()));
    const auto start = std::chrono::steady_clock::now();
    Screen s(bytes);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10)) << Ansi(c.piece);
    EXPECT_EQ(s.console.WhereX(), c.col) << c.piece;
    EXPECT_EQ(s.console.WhereY(), c.row) << c.piece;
    EXPECT_EQ(s.Row(1), c.row_1 + std::string(80 - c.row_1.size(), ' ')) << c.piece;
    EXPECT_EQ(s.Row(24), c.row_24 + std::string(80 - c.row_24.size(), ' ')) << c.piece;
    EXPECT_EQ(s.Row(25), std::string(80, ' ')) << c.piece;
    EXPECT_EQ(s.monitor.Bells(), c.piece == "\a" ? 1 : 0) << c.piece;
  }
}

// Whatever the bytes, the interpreter ends, with the cursor on the screen.
TEST(AnsiInterpreter, RandomAndTruncatedBytesAreSafe) {
  std::mt19937 random(11);
  const std::string alphabet = Ansi("~~~[[[;;;0123456789HfABCDsuJKmhl=?\r\n\b\a\x1a xX\xDB\x7F");
  for (int round = 0; round < 300; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 3000), ' ');
    for (char& c : bytes)
      c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                            : alphabet[random() % alphabet.size()];
    Screen s(bytes);
    EXPECT_TRUE(ScreenMemory::Contains(s.console.WhereX(), s.console.WhereY())) << round;
  }
  const std::string art = Ansi("~[2J~[1;44;33m\xC9\xCD\xBB~[0m~[5;10H~[5;46mHello~[s~[u");
  for (std::size_t cut = 0; cut <= art.size(); ++cut) {
    Screen s(art.substr(0, cut));
    EXPECT_TRUE(ScreenMemory::Contains(s.console.WhereX(), s.console.WhereY())) << cut;
  }
}

}  // namespace
}  // namespace velm
