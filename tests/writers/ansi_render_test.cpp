// ANSI files rendered by ansilove must give the same picture, pixel for pixel, as the design's
// own cells rendered by ansilove from an 80 x 25 character/attribute dump (its BIN reader).
// Both are rendered with iCE colours (-i), where a blinking cell shows as a bright background,
// and without, where blink shows as nothing: the two readers agree in both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/ansi_interpreter.h"
#include "support/headless_session.h"
#include "support/pascal_program.h"
#include "support/png_image.h"
#include "support/tmux_pane.h"
#include "writers/ansi_writer.h"
#include "writers/writer_test_support.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::BlankDesign;
using test::PutText;
using testing::RunCommand;

constexpr int kCellWidth = 8, kCellHeight = 16, kAnsiRows = 24;

// The attribute a cell of these colours shows on a PC: text colour mod 16, background mod 8,
// blinking for text colours from 16 up and backgrounds from 8 up.
int PcAttribute(int fore, int back) {
  return (fore & 15) | ((back & 7) << 4) | (fore >= 16 || back >= 8 ? 0x80 : 0);
}

// The cells as character/attribute pairs. ansilove always draws the blink bit of a binary
// screen as the bright background, so for a picture without iCE colours, where blink shows
// as nothing, the bit is left out.
std::string CellDump(const Design& d, bool ice) {
  std::string dump;
  for (int row = 1; row <= kGridRows; ++row) {
    for (int col = 1; col <= kGridColumns; ++col) {
      const int attr = PcAttribute(d.ForeGrid.Get(col, row), d.BackGrid.Get(col, row));
      dump.push_back(static_cast<char>(d.CharGrid.Get(col, row)));
      dump.push_back(static_cast<char>(ice ? attr : attr & 0x7F));
    }
  }
  return dump;
}

class AnsiRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand({"ansilove", "-v"}).status != 0 && RunCommand({"ansilove", "-h"}).output.find("ansilove") == std::string::npos) {
      return test::SkipOrFailWithout("ansilove is missing (Debian package ansilove)");
    }
  }

  std::optional<test::RgbImage> Render(const std::string& name, const std::string& bytes,
                                       const std::vector<std::string>& options) {
    const std::string input = (fs::path(folder_.path()) / name).string();
    std::ofstream(input, std::ios::binary) << bytes;
    std::vector<std::string> argv = {"ansilove"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {input, "-o", input + ".png"});
    const testing::CommandResult run = RunCommand(argv, testing::milliseconds{30000});
    EXPECT_EQ(run.status, 0) << run.output;
    std::string error;
    std::optional<test::RgbImage> image = test::ReadPng(input + ".png", &error);
    EXPECT_TRUE(image.has_value()) << error;
    return image;
  }

  // The cells (column, row) whose pixels differ between the ANSI file's picture and the
  // dump's, over rows 1 to 24, with iCE colours (-i) or without; at most 20 are named.
  std::vector<std::string> Differences(const Design& d, bool clear_screen, bool ice = true) {
    const std::vector<std::string> colours = ice ? std::vector<std::string>{"-i"} : std::vector<std::string>{};
    std::vector<std::string> bin_options = {"-t", "bin", "-c", "80"};
    bin_options.insert(bin_options.end(), colours.begin(), colours.end());
    const auto ansi = Render("DEMO.ANS", BuildAnsiFile(d, clear_screen).bytes, colours);
    const auto bin = Render("DEMO.BIN", CellDump(d, ice), bin_options);
    if (!ansi || !bin) return {"<not rendered>"};
    EXPECT_EQ(ansi->width, kGridColumns * kCellWidth);
    EXPECT_GE(ansi->height, kAnsiRows * kCellHeight);
    EXPECT_EQ(bin->width, ansi->width);
    EXPECT_GE(bin->height, kAnsiRows * kCellHeight);
    std::vector<std::string> cells;
    for (int row = 1; row <= kAnsiRows && cells.size() < 20; ++row) {
      for (int col = 1; col <= kGridColumns && cells.size() < 20; ++col) {
        bool same = true;
        for (int y = (row - 1) * kCellHeight; same && y < row * kCellHeight; ++y)
          for (int x = (col - 1) * kCellWidth; same && x < col * kCellWidth; ++x)
            same = ansi->At(x, y) == bin->At(x, y);
        if (!same)
          cells.push_back("(" + std::to_string(col) + "," + std::to_string(row) + ") char " +
                          std::to_string(d.CharGrid.Get(col, row)) + " fore " +
                          std::to_string(d.ForeGrid.Get(col, row)) + " back " +
                          std::to_string(d.BackGrid.Get(col, row)));
      }
    }
    return cells;
  }

  test::TempFolder folder_{"velm-ansi-render"};
};

// Every text colour 0 to 31, in turn on each background 0 to 15 (8 to 15 blinking, as the
// ANSI import keeps them), as a full block, a box corner and a letter, and a box in bright
// and blinking colours: every colour change the writer can meet from one cell to the next.
Design ColourChart() {
  Design d = BlankDesign({1, 79, 1, 24});
  for (int back = 0; back <= 15; ++back) {
    const int row = 2 + back;
    for (int fore = 0; fore < 32; ++fore) {
      const std::string glyphs[] = {"\xDB", "\xC9", "W"};
      PutText(d, 1 + fore * 2, row, glyphs[fore % 3], fore, back);
      PutText(d, 2 + fore * 2, row, fore % 2 ? " " : "x", (fore * 7) % 32, back);
    }
  }
  PutText(d, 5, 19, "\xC9\xCD\xCD\xCD\xCD\xBB", 14, 1);
  PutText(d, 5, 20, "\xBA", 14, 1);
  PutText(d, 6, 20, "Blink", 28, 4);
  PutText(d, 11, 20, "\xBA", 14, 1);
  PutText(d, 5, 21, "\xC8\xCD\xCD\xCD\xCD\xBC", 30, 8);
  return d;
}

TEST_F(AnsiRender, EveryColourOnEveryBackgroundLooksAsDesigned) {
  EXPECT_EQ(Differences(ColourChart(), false), std::vector<std::string>{});
  EXPECT_EQ(Differences(ColourChart(), false, false), std::vector<std::string>{});
}

// Cells of random glyphs and blanks in random colours (text colours up to 63, backgrounds
// 0 to 15).
Design RandomCells() {
  Design d = BlankDesign({1, 79, 1, 24});
  const std::string glyphs = "  \xDB\xB0\xB1\xB2\xC4\xCD\xBA\xFE\x01\x03" "Aa#'$%";
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col)
      PutText(d, col, row, std::string(1, glyphs[next(static_cast<std::uint32_t>(glyphs.size()))]),
              static_cast<int>(next(64)), static_cast<int>(next(16)));
  return d;
}

TEST_F(AnsiRender, RandomCellsLookAsDesigned) {
  EXPECT_EQ(Differences(RandomCells(), true), std::vector<std::string>{});
  EXPECT_EQ(Differences(RandomCells(), true, false), std::vector<std::string>{});
}

// The same files typed on the PC through its ANSI console driver (the system's own
// interpreter of it): every cell of rows 1 to 24 gets the design's character and attribute.
// A blank shows no text colour, so there only the background and blink count.
std::vector<std::string> DriverDifferences(const Design& d) {
  test::HeadlessSession s;
  s.console.SetTextAttr(0x07);
  s.console.ClrScr();
  InterpretAnsi(s.console, BuildAnsiFile(d, true).bytes);
  std::vector<std::string> cells;
  for (int row = 1; row <= kAnsiRows && cells.size() < 20; ++row) {
    for (int col = 1; col <= kGridColumns && cells.size() < 20; ++col) {
      const std::uint8_t ch = d.CharGrid.Get(col, row);
      const int fore = d.ForeGrid.Get(col, row), back = d.BackGrid.Get(col, row);
      const int attr = PcAttribute(fore, back);
      const bool blank = ch == ' ' || ch == 0 || ch == 255;
      const int mask = blank ? 0xF0 : 0xFF;
      const ScreenCell shown = s.screen.At(col, row);
      if (shown.ch != ch || (shown.attr & mask) != (attr & mask))
        cells.push_back("(" + std::to_string(col) + "," + std::to_string(row) + ") shows " +
                        std::to_string(shown.ch) + "/" + std::to_string(shown.attr) +
                        ", designed " + std::to_string(ch) + "/" + std::to_string(attr));
    }
  }
  return cells;
}

TEST(AnsiDriver, TypedOnThePcTheFileShowsTheDesign) {
  EXPECT_EQ(DriverDifferences(ColourChart()), std::vector<std::string>{});
  EXPECT_EQ(DriverDifferences(RandomCells()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm
