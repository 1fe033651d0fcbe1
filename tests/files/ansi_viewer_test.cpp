// ANSI art as people really draw it comes out as an ANSI art viewer shows it: each picture is
// drawn by the interpreter, its cells written as a binary screen file, and both the original
// file and the cells are drawn by the ansilove command (iCE colours: blink as bright
// backgrounds) and compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "files/ansi_interpreter.h"
#include "platform/headless_monitor.h"
#include "support/pascal_program.h"
#include "support/png_pixels.h"
#include "support/tmux_pane.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

std::string Esc(std::string_view sequence) { return "\x1b[" + std::string(sequence); }

// The hand-made picture: an 80-character row relying on the eager wrap, a box in cyan, blink,
// a bright background, cursor-forward gaps, short rows ended by CR LF, a SAUCE record.
std::string BoxPicture() {
  return Esc("0;1;33;44m") + std::string(80, '\xDB') + Esc("0;36m") + Esc("2C") + "\xC9" +
         std::string(10, '\xCD') + "\xBB\r\n" + Esc("2C") + "\xBA" + Esc("5;31m") + " Blink" +
         Esc("0;36m") + Esc("4C") + "\xBA\r\n" + Esc("2C") + "\xC8" + std::string(10, '\xCD') +
         "\xBC\r\n" + Esc("0;5;30;47m") + "Bright" + Esc("0m") + Esc("13C") + Esc("1;31m") +
         "red" + Esc("0m") + "\r\n\x1aSAUCE00" + std::string(40, ' ');
}

// Rows made the way drawing programs write them: colour changes, runs of characters, runs of
// blanks as cursor-forward, each row either exactly 80 characters (no line end) or shorter
// and ended by CR LF; some rows placed with a cursor position instead.
std::string GeneratedPicture(unsigned seed, int rows) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string art = pick(2) ? Esc("2J") : "";
  for (int row = 1; row <= rows; ++row) {
    if (pick(6) == 0) art += Esc(std::to_string(row) + ";1H");
    const bool full = pick(3) == 0;
    const int length = full ? 80 : 1 + pick(79);
    for (int col = 1; col <= length;) {
      switch (pick(4)) {
        case 0: {  // a colour change
          std::string params = pick(3) == 0 ? "0;" : "";
          if (pick(2)) params += pick(2) ? "1;" : "5;";
          params += std::to_string(30 + pick(8)) + ";" + std::to_string(40 + pick(8));
          art += Esc(params + "m");
          break;
        }
        case 1: {  // blanks as cursor-forward
          const int n = std::min(1 + pick(12), length - col + (full ? 0 : 1));
          if (n <= 0 || col + n > 80) break;
          art += Esc(std::to_string(n) + "C");
          col += n;
          break;
        }
        default: {  // characters: ASCII, blocks, box lines, anything from 128 up
          const int n = std::min(1 + pick(10), length - col + 1);
          for (int i = 0; i < n; ++i) {
            const int kind = pick(3);
            art.push_back(static_cast<char>(kind == 0 ? 32 + pick(95) : kind == 1 ? 176 + pick(48) : 128 + pick(128)));
          }
          col += n;
        }
      }
    }
    if (!full) art += "\r\n";
  }
  return art + Esc("0m") + "\x1a" + "SAUCE00";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnsiLikeAViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::RunCommand({"ansilove", "-v"}).status == 0) return;
    return test::SkipOrFailWithout("ansilove is missing");
  }

  // ansilove's picture of a file.
  test::Pixels Draw(const std::string& name, std::string_view bytes, bool cells) const {
    const fs::path in = fs::path(folder_.path()) / name;
    const fs::path out = fs::path(folder_.path()) / (name + ".png");
    std::ofstream(in, std::ios::binary) << bytes;
    std::vector<std::string> argv = {"ansilove", "-q", "-i", "-c", "80"};
    if (cells) argv.insert(argv.end(), {"-t", "bin"});
    argv.insert(argv.end(), {"-o", out.string(), in.string()});
    const testing::CommandResult run = testing::RunCommand(argv);
    EXPECT_EQ(run.status, 0) << run.output;
    return test::DecodePng(ReadFile(out));
  }

  // The art drawn by the interpreter and by ansilove: the same pixels, row by row.
  void ExpectSamePicture(const std::string& what, const std::string& art) const {
    HeadlessMonitor monitor;
    ScreenMemory screen;
    Console console(screen, monitor);
    console.ClrScr();
    InterpretAnsi(console, art);
    const test::Pixels theirs = Draw("art.ans", art, false);
    ASSERT_TRUE(theirs.ok) << what;
    const int rows = theirs.height / 16;
    ASSERT_GE(rows, 1) << what;
    ASSERT_LE(rows, kScreenRows) << what;
    std::string cells;
    for (int row = 1; row <= rows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        cells.push_back(static_cast<char>(screen.At(col, row).ch));
        cells.push_back(static_cast<char>(screen.At(col, row).attr));
      }
    const test::Pixels ours = Draw("cells.bin", cells, true);
    ASSERT_TRUE(ours.ok) << what;
    ASSERT_EQ(ours.width, theirs.width) << what;
    ASSERT_EQ(ours.height, theirs.height) << what;
    int differing = 0;
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x)
        if (ours.At(x, y) != theirs.At(x, y) && differing++ == 0)
          ADD_FAILURE() << what << ": first difference in column " << x / 8 + 1 << ", row "
                        << y / 16 + 1;
    EXPECT_EQ(differing, 0) << what;
  }

  test::TempFolder folder_{"velm-ans-viewer"};
};

TEST_F(AnsiLikeAViewer, AHandMadePicture) { ExpectSamePicture("box", BoxPicture()); }

TEST_F(AnsiLikeAViewer, PicturesDrawnTheWayDrawingProgramsWriteThem) {
  for (unsigned seed = 1; seed <= 12; ++seed)
    ExpectSamePicture("seed " + std::to_string(seed), GeneratedPicture(seed, 24));
}

}  // namespace
}  // namespace velm
