// The dBASE and Prolog programs replayed statement by statement, as dBASE III Plus and Turbo
// Prolog would carry them out on a PC text screen (SET COLOR TO and @ row,col SAY; attribute,
// cursor and write): every non-blank cell of the design must come out in its own colours.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/input_fields.h"
#include "writers/dbase_writer.h"
#include "writers/prolog_writer.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::PutText;
using test::SplitCrLf;

// A PC text screen: a character and an attribute per cell (bits 0-3 text, 4-6 background,
// 7 blink), rows and columns from 0 as both languages count them.
class ReplayScreen {
 public:
  struct Cell {
    std::uint8_t ch = 32;
    std::uint8_t attr = 0x07;
  };
  void Put(int row0, int col0, std::string_view text, std::uint8_t attr) {
    for (const char c : text) {
      if (row0 >= 0 && row0 < kGridRows && col0 >= 0 && col0 < kGridColumns)
        cells_[static_cast<std::size_t>(row0 * kGridColumns + col0)] = {static_cast<std::uint8_t>(c), attr};
      ++col0;
    }
  }
  Cell At(int col, int row) const {  // 1-based, as the design counts
    return cells_[static_cast<std::size_t>((row - 1) * kGridColumns + (col - 1))];
  }
  // Where each input field reads (1-based) and the attribute the user's typing shows in.
  struct Field {
    int col, row;
    int attr;
    bool operator==(const Field&) const = default;
  };
  std::vector<Field> fields;

 private:
  std::array<Cell, kGridColumns * kGridRows> cells_{};
};

// One line per non-blank cell of the used area whose character or attribute differs from the
// design's: text colour fore & 15, background back & 7, blinking when fore >= 16 or back >= 8.
std::vector<std::string> Differences(const ReplayScreen& screen, const Design& d) {
  std::vector<std::string> differences;
  for (int row = d.Used.FirstRow; row <= d.Used.LastRow; ++row) {
    for (int col = d.Used.FirstCol; col <= d.Used.LastCol; ++col) {
      const std::uint8_t ch = d.CharGrid.Get(col, row);
      if (ch == 32) continue;
      const int fore = d.ForeGrid.Get(col, row), back = d.BackGrid.Get(col, row);
      const bool blink = (fore & 0xFF) >= 16 || (back & 0xFF) >= 8;
      const int want = (fore & 15) | (back & 7) << 4 | (blink ? 0x80 : 0);
      const ReplayScreen::Cell got = screen.At(col, row);
      if (got.ch != ch || got.attr != want)
        differences.push_back("col " + std::to_string(col) + " row " + std::to_string(row) + ": got '" +
                              std::string(1, static_cast<char>(got.ch)) + "' " + std::to_string(got.attr) +
                              ", want " + std::to_string(want));
    }
  }
  return differences;
}

// dBASE III Plus colour letters: N B G BG R RB GR W, + bright, * blinking.
std::optional<int> DbaseColour(std::string_view letters) {
  int value = 0;
  bool blink = false;
  while (!letters.empty() && (letters.back() == '+' || letters.back() == '*')) {
    if (letters.back() == '+') value |= 8;
    if (letters.back() == '*') blink = true;
    letters.remove_suffix(1);
  }
  static constexpr std::array<std::string_view, 8> kLetters = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  for (std::size_t i = 0; i < kLetters.size(); ++i)
    if (letters == kLetters[i]) return value | static_cast<int>(i) | (blink ? 16 : 0);
  return std::nullopt;
}

// Runs the program's SET COLOR TO and @ SAY lines; fails the test on a line it cannot read.
ReplayScreen ReplayDbase(const std::string& program) {
  ReplayScreen screen;
  std::uint8_t attr = 0x07, enhanced = 0x70;  // dBASE's own: GETs in reverse
  const auto colour_pair = [](std::string_view pair) -> std::optional<std::uint8_t> {
    const std::size_t slash = pair.find('/');
    const auto text = DbaseColour(pair.substr(0, slash));
    const auto back = slash == std::string_view::npos ? std::nullopt : DbaseColour(pair.substr(slash + 1));
    if (!text || !back || *back >= 8) return std::nullopt;
    return static_cast<std::uint8_t>((*text & 15) | (*back & 7) << 4 | (*text & 16 ? 0x80 : 0));
  };
  for (const std::string& line : SplitCrLf(program)) {
    constexpr std::string_view kSetColour = "   SET COLOR TO ";
    if (line.starts_with(kSetColour)) {
      const std::string pairs = line.substr(kSetColour.size());
      const std::size_t comma = pairs.find(',');
      const auto standard = colour_pair(std::string_view(pairs).substr(0, comma));
      EXPECT_TRUE(standard.has_value()) << line;
      if (standard) attr = *standard;
      if (comma != std::string::npos) {
        const auto get = colour_pair(std::string_view(pairs).substr(comma + 1));
        EXPECT_TRUE(get.has_value()) << line;
        if (get) enhanced = *get;
      }
      continue;
    }
    int get_row = 0, get_col = 0;
    const std::size_t get = line.find("@ ");
    if (get != std::string::npos && line.find(" GET ") != std::string::npos &&
        std::sscanf(line.c_str() + get, "@ %d,%d GET", &get_row, &get_col) == 2) {
      screen.fields.push_back({get_col + 1, get_row + 1, enhanced});
      continue;
    }
    int row = 0, col = 0, used = 0;
    if (std::sscanf(line.c_str(), "   @ %d,%d SAY '%n", &row, &col, &used) != 2 || used == 0) continue;
    // The SAY's expression: strings in apostrophes joined by +, "'" for an apostrophe and
    // CHR(n) for a byte.
    std::string text;
    std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(used) - 1);
    while (!rest.empty()) {
      if (rest.front() == '\'' || rest.front() == '"') {
        const std::size_t end = rest.find(rest.front(), 1);
        EXPECT_NE(end, std::string_view::npos) << line;
        if (end == std::string_view::npos) break;
        text += rest.substr(1, end - 1);
        rest.remove_prefix(end + 1);
      } else if (rest.starts_with("CHR(")) {
        const std::size_t end = rest.find(')');
        text.push_back(static_cast<char>(std::stoi(std::string(rest.substr(4, end - 4)))));
        rest.remove_prefix(end + 1);
      } else {
        EXPECT_EQ(rest.front(), '+') << line;
        rest.remove_prefix(1);
      }
    }
    screen.Put(row, col, text, attr);
  }
  return screen;
}

// Runs the program's attribute, cursor and write calls (a write of several strings writes
// them one after the other at the cursor).
ReplayScreen ReplayProlog(const std::string& program) {
  ReplayScreen screen;
  std::uint8_t attr = 0x07;
  int row = 0, col = 0;
  for (const std::string& line : SplitCrLf(program)) {
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "attribute(%d),", &a) == 1) {
      EXPECT_TRUE(a >= 0 && a <= 255) << line;
      attr = static_cast<std::uint8_t>(a);
    } else if (std::sscanf(line.c_str(), "cursor(%d,%d),", &a, &b) == 2) {
      row = a;
      col = b;
      if (line.find("read") != std::string::npos) screen.fields.push_back({col + 1, row + 1, attr});
    } else if (line.starts_with("write(")) {
      std::string text;
      for (std::size_t i = 6; i < line.size(); ++i) {
        if (line[i] != '"') continue;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
          if (line[i] != '\\') {
            text.push_back(line[i]);
          } else if (line[i + 1] >= '0' && line[i + 1] <= '9') {
            std::size_t digits = 0;
            text.push_back(static_cast<char>(std::stoi(line.substr(i + 1), &digits)));
            i += digits;
          } else {
            text.push_back(line[++i]);
          }
        }
      }
      screen.Put(row, col, text, attr);
      col += static_cast<int>(text.size());
    }
  }
  return screen;
}

TEST(ProgramReplay, DbaseAndPrologShowWordsOnEitherSideOfColumn40InTheirOwnColours) {
  Design d = BlankDesign({1, 80, 1, 24});
  test::PutWordsAroundColumn40(d);
  EXPECT_EQ(Differences(ReplayDbase(BuildDbaseProgram(d, true).bytes), d), std::vector<std::string>{});
  EXPECT_EQ(Differences(ReplayProlog(BuildPrologProgram(d).bytes), d), std::vector<std::string>{});
}

// What the user types into a field shows in the colours of the field's first cell: the
// marks' yellow on black after a black-on-grey bar, blinking cyan on blue, and light grey on
// black for a number field, whose cell is empty.
TEST(ProgramReplay, FieldsAreTypedInTheColoursOfTheirFirstCell) {
  const Design d = test::FieldsInTheirOwnColours();
  const std::vector<ReplayScreen::Field> want = {{8, 3, 0x0E}, {8, 5, 0x9B}, {8, 6, 0x07}};
  EXPECT_EQ(ReplayDbase(BuildDbaseProgram(d, true).bytes).fields, want);
  EXPECT_EQ(ReplayProlog(BuildPrologProgram(d).bytes).fields, want);
}

// Colours a hand-written design file can hold beyond 31 and 15 are shown by the rule on their
// low byte, and every statement stays one the target takes (the replays fail on letters or
// attributes out of range).
TEST(ProgramReplay, ColoursBeyondTheirRangeFollowTheRuleOnTheirLowByte) {
  Design d = BlankDesign({1, 8, 2, 2});
  const int colours[][2] = {{33, 0}, {200, 1}, {255, 255}, {64, 17}, {7, 200}, {47, 15}, {129, 8}, {0, 250}};
  for (int i = 0; i < 8; ++i) PutText(d, 1 + i, 2, "x", colours[i][0], colours[i][1]);
  EXPECT_EQ(Differences(ReplayDbase(BuildDbaseProgram(d, true).bytes), d), std::vector<std::string>{});
  EXPECT_EQ(Differences(ReplayProlog(BuildPrologProgram(d).bytes), d), std::vector<std::string>{});
}

TEST(ProgramReplay, QuotesAndAwkwardBytesKeepTheirColumns) {
  Design d = BlankDesign({1, 20, 2, 2});
  PutText(d, 1, 2, "It's \"so\" \\ ok", 14, 1);
  PutText(d, 16, 2, std::string("x\x1Ay"), 12, 3);
  EXPECT_EQ(Differences(ReplayDbase(BuildDbaseProgram(d, true).bytes), d), std::vector<std::string>{});
  EXPECT_EQ(Differences(ReplayProlog(BuildPrologProgram(d).bytes), d), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm
