// The real program in a tmux pane: an ANSI screen drawn the way ANSI art is drawn is imported
// with L, shows its picture, and saved with S and F gives exactly its cells.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/editor_pane.h"
#include "support/pascal_program.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

// PC colour numbers as the terminal numbers them (red and blue the other way round).
constexpr std::array<int, 16> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7,
                                                 8, 12, 10, 14, 9, 13, 11, 15};

struct PictureCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
};
using Picture = std::array<std::array<PictureCell, 81>, 26>;  // [row][col], 1-based

// The picture the file below draws, built cell by cell.
Picture ExpectedPicture() {
  Picture p{};
  auto put = [&p](int col, int row, std::string_view text, std::uint8_t attr) {
    for (const char c : text) p[row][col++] = {static_cast<std::uint8_t>(c), attr};
  };
  put(1, 1, std::string(80, '\xDB'), 0x1E);  // bright yellow blocks on blue, the whole row
  put(3, 2, "\xC9" + std::string(10, '\xCD') + "\xBB", 0x03);
  put(3, 3, "\xBA", 0x03);
  put(4, 3, " Blink", 0x84);
  put(14, 3, "\xBA", 0x03);
  put(3, 4, "\xC8" + std::string(10, '\xCD') + "\xBC", 0x03);
  put(1, 5, "Bright", 0xF0);  // black on a blinking (bright) white background
  put(20, 5, "red", 0x0C);
  return p;
}

// Drawn as ANSI art is: no clear, an 80-character row relying on the eager wrap, short rows
// ended by CR LF, blanks as cursor-forward runs, bold and blink, a SAUCE record after 26.
std::string PictureFile() {
  std::string f;
  auto esc = [&f](std::string_view seq) { f += '\x1b'; f += '['; f += seq; };
  esc("0;1;33;44m");
  f += std::string(80, '\xDB');
  esc("0;36m");
  esc("2C");
  f += "\xC9" + std::string(10, '\xCD') + "\xBB\r\n";
  esc("2C");
  f += "\xBA";
  esc("5;31m");
  f += " Blink";
  esc("0;36m");
  esc("4C");
  f += "\xBA\r\n";
  esc("2C");
  f += "\xC8" + std::string(10, '\xCD') + "\xBC\r\n";
  esc("0;5;30;47m");
  f += "Bright";
  esc("0m");
  esc("13C");
  esc("1;31m");
  f += "red";
  esc("0m");
  f += "\r\n\x1aSAUCE00" + std::string(40, ' ');
  return f;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnsiImportBinary : public testing::TmuxTest {
 protected:
  test::TempFolder folder_{"velm-ans-binary"};
};

TEST_F(AnsiImportBinary, ImportShowsThePictureAndSavesExactlyItsCells) {
  std::ofstream(fs::path(folder_.path()) / "art.ans", std::ios::binary) << PictureFile();
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder_.path()));
  ASSERT_FALSE(HasFailure());
  pane->SendText("L");
  ASSERT_TRUE(pane->WaitFor("File Name to load -->")) << pane->Capture();
  pane->SendText("art.ans");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor("Blink")) << pane->Capture();

  // Rows 2 to 5 as drawn (row 1 is the MessageLine again by now).
  const Picture want = ExpectedPicture();
  for (int row = 2; row <= 5; ++row)
    for (int col = 1; col <= 24; ++col) {
      const testing::StyledCell shown = pane->StyledCellAt(col, row);
      const PictureCell cell = want[row][col];
      if (cell.ch == ' ' && cell.attr == 0x07) continue;
      const int fore = cell.attr & 0x0F, back = (cell.attr >> 4) & 0x07;
      if (cell.ch != ' ') {
        EXPECT_EQ(shown.fore, kTerminalColour[fore]) << col << "," << row;
      }
      EXPECT_EQ(shown.back < 0 ? 0 : shown.back, kTerminalColour[back]) << col << "," << row;
      EXPECT_EQ(shown.blink, (cell.attr & 0x80) != 0) << col << "," << row;
    }
  EXPECT_EQ(pane->Row(2).substr(0, 8), "  \u2554\u2550");
  EXPECT_NE(pane->Row(3).find("\u2551 Blink    \u2551"), std::string::npos) << pane->Row(3);
  EXPECT_EQ(pane->Row(5).substr(0, 22), "Bright             red");

  pane->SendText("S");
  ASSERT_TRUE(pane->WaitFor("Program name -->")) << pane->Capture();
  pane->SendText("art");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor("(P/B/D/E/I/L/M/C/A)?")) << pane->Capture();
  pane->SendText("F");
  const fs::path saved = fs::path(folder_.path()) / "ART.VSD";
  ASSERT_TRUE(test::WaitForFile(saved)) << pane->Capture();

  // The design file: ten header lines, then foreground, background and character for every
  // cell, column by column.
  const std::string bytes = ReadFile(saved);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 10u);
  const int first_col = std::stoi(lines[0]), last_col = std::stoi(lines[1]);
  const int first_row = std::stoi(lines[2]), last_row = std::stoi(lines[3]);
  EXPECT_EQ(first_col, 1);
  EXPECT_EQ(last_col, 80);
  EXPECT_EQ(first_row, 1);
  EXPECT_EQ(last_row, 24);  // the captured blanks are light grey: content, for the save
  std::size_t next = 10;
  for (int col = first_col; col <= last_col; ++col)
    for (int row = first_row; row <= last_row; ++row) {
      ASSERT_LT(next + 2, lines.size());
      const PictureCell cell = want[row][col];
      EXPECT_EQ(std::stoi(lines[next]), cell.attr & 0x0F) << col << "," << row;
      EXPECT_EQ(std::stoi(lines[next + 1]), cell.attr >> 4) << col << "," << row;
      EXPECT_EQ(lines[next + 2], std::string(1, static_cast<char>(cell.ch))) << col << "," << row;
      next += 3;
    }
}

// A picture made on Linux in UTF-8, control-code glyphs and a character code page 437 lacks
// among its characters: the editor shows each as its glyph, the arrows in place, and counts
// the one it cannot show.
TEST_F(AnsiImportBinary, AUtf8PictureShowsItsGlyphsInPlace) {
  std::ofstream(fs::path(folder_.path()) / "linux.ans", std::ios::binary)
      << "\x1b[2J\x1b[2;3H\x1b[1;37;44m\u2190 Back  Next \u2192\x1b[0m"
         "\x1b[4;3H\u2022\u25D8\u25CB\u25D9\u266A\u2192\u2190 Caf\u00E9 \u2554\u2550\u2557 \u20AC";
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder_.path()));
  ASSERT_FALSE(HasFailure());
  pane->SendText("L");
  ASSERT_TRUE(pane->WaitFor("File Name to load -->")) << pane->Capture();
  pane->SendText("linux.ans");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor("1 character not in code page 437 shown as ?")) << pane->Capture();
  EXPECT_EQ(pane->Row(2).substr(0, 2 + 3 + 12 + 3), "  \u2190 Back  Next \u2192");
  EXPECT_EQ(pane->Row(4), "  \u2022\u25D8\u25CB\u25D9\u266A\u2192\u2190 Caf\u00E9 \u2554\u2550\u2557 ?");
}

}  // namespace
}  // namespace velm
