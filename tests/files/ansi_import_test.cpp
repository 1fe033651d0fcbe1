#include "files/ansi_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/design_file.h"
#include "platform/cp437.h"
#include "writers/ansi_utf8.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;

std::string Ansi(std::string_view text) {
  std::string bytes(text);
  for (char& c : bytes)
    if (c == '~') c = 27;
  return bytes;
}

// Each test runs in a folder of its own, the editor started on the headless monitor with a
// design of 'Q' on blue all over the screen.
struct AnsiImport : test::InTempFolder {
  HeadlessSession s;

  void SetUp() override {
    InTempFolder::SetUp();
    s.Start();
    s.ed.design.Used = {1, 80, 1, 24};
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        s.ed.design.CharGrid.Set(col, row, 'Q');
        s.ed.design.ForeGrid.Set(col, row, 14);
        s.ed.design.BackGrid.Set(col, row, 1);
      }
    RedrawDesign(s.ed);
    ShowStatusLine(s.ed);
  }
  static void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // L with the name typed at its prompt, through the command loop.
  void Load(const std::string& typed) { s.Loop("L" + typed + "{Enter}"); }

  std::string GridRow(int row) const {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col)
      text.push_back(static_cast<char>(s.ed.design.CharGrid.Get(col, row)));
    return text;
  }
};

TEST_F(AnsiImport, AFewLinesStartAtTheTopLeftOfABlankScreen) {
  WriteFile("HI.ANS", Ansi("~[1;31mHello\r\n~[0mWorld"));
  Load("hi.ans");
  const Design& d = s.ed.design;
  EXPECT_EQ(d.Used, (UsedArea{1, 80, 1, 24}));
  EXPECT_EQ(GridRow(1), "Hello" + std::string(75, ' '));  // no prompt text left
  EXPECT_EQ(GridRow(2), "World" + std::string(75, ' '));
  EXPECT_EQ(d.ForeGrid.Get(1, 1), 12);
  EXPECT_EQ(d.ForeGrid.Get(1, 2), 7);
  for (int row = 3; row <= kScreenRows; ++row)
    EXPECT_EQ(GridRow(row), std::string(80, ' ')) << row;  // nothing of the old design
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 6; col <= kScreenColumns; ++col) {
      ASSERT_EQ(d.ForeGrid.Get(col, row), 7) << col << "," << row;
      ASSERT_EQ(d.BackGrid.Get(col, row), 0) << col << "," << row;
    }
  // The screen shows the picture; the loop has put the cursor at 40, 12 and the StatusLine back.
  EXPECT_EQ(s.TextAt(1, 2, 6), "World ");
  EXPECT_EQ(s.TextAt(1, 25, 8), "F1:Help ");
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.monitor.Bells(), 0);
}

TEST_F(AnsiImport, AttributesSplitIntoForegroundAndBackground) {
  s.monitor.SetHasColour(false);
  WriteFile("ATTR.ANS", Ansi("~[2;1H~[5;1;37mA~[0;5;44mB~[0;1;33;46mC~[25;80HZ"));
  Load("ATTR.ANS");
  const Design& d = s.ed.design;
  const struct {
    int col, row, ch, fore, back;
  } cells[] = {{1, 1, 'A', 15, 8}, {2, 1, 'B', 7, 9}, {3, 1, 'C', 14, 3}};
  for (const auto& c : cells) {
    EXPECT_EQ(d.CharGrid.Get(c.col, c.row), c.ch);
    EXPECT_EQ(d.ForeGrid.Get(c.col, c.row), c.fore) << static_cast<char>(c.ch);
    EXPECT_EQ(d.BackGrid.Get(c.col, c.row), c.back) << static_cast<char>(c.ch);
  }
  // The Z in the last cell scrolled the screen: what is on it at the end is what is kept.
  EXPECT_EQ(d.CharGrid.Get(80, 24), 'Z');
  EXPECT_EQ(d.CharGrid.Get(1, 2), ' ');
  EXPECT_EQ(s.ed.state.VideoSegment, 0xB000);
}

// A blinking screen saved as an ANSI file (E) and imported again is the same design: the
// blink bit is written as blink (SGR 5), not as bold.
TEST_F(AnsiImport, ABlinkingScreenRoundTripsThroughTheAnsiWriter) {
  WriteFile("BLINK.ANS", Ansi("~[0m~[2J~[3;5H~[5;37;44mBlink~[0;5;1;33;40m on~[0;37;45mplain"));
  Load("blink.ans");
  const Design imported = s.ed.design;
  ASSERT_EQ(imported.BackGrid.Get(5, 3), 9);   // blue, blinking
  ASSERT_EQ(imported.ForeGrid.Get(5, 3), 7);
  ASSERT_EQ(imported.BackGrid.Get(10, 3), 8);  // black, blinking
  ASSERT_EQ(imported.ForeGrid.Get(10, 3), 14);
  s.Loop("Sagain{Enter}EN");
  Load("again.ans");
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= kScreenColumns; ++col) {
      ASSERT_EQ(s.ed.design.CharGrid.Get(col, row), imported.CharGrid.Get(col, row)) << col << "," << row;
      ASSERT_EQ(s.ed.design.ForeGrid.Get(col, row), imported.ForeGrid.Get(col, row)) << col << "," << row;
      ASSERT_EQ(s.ed.design.BackGrid.Get(col, row), imported.BackGrid.Get(col, row)) << col << "," << row;
    }
}

TEST_F(AnsiImport, RowTwentyFiveIsCapturedOutsideTheUsedArea) {
  WriteFile("LOW.ANS", Ansi("~[25;1HBOTTOM"));
  Load("LOW.ANS");
  EXPECT_EQ(GridRow(25).substr(0, 7), "BOTTOM ");
  EXPECT_EQ(s.ed.design.Used.LastRow, 24);
  EXPECT_EQ(s.ed.state.VideoSegment, 0xB800);
}

TEST_F(AnsiImport, LowerCaseNamesOnDiskAreFound) {
  WriteFile("pic.ans", "lower");
  Load("PIC.ANS");
  EXPECT_EQ(GridRow(1).substr(0, 6), "lower ");
}

TEST_F(AnsiImport, AMissingFileKeepsTheDesignAndTheScreen) {
  const Design before = s.ed.design;
  std::vector<std::string> rows;
  for (int row = 2; row <= kScreenRows; ++row) rows.push_back(s.Row(row));
  s.monitor.AddKeys("GONE.ANS{Enter}");
  LoadDesign(s.ed);  // as the L key runs it, the message still showing
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(s.TextAt(1, 1, 14), "File not found");
  EXPECT_EQ(s.ed.design.Used, before.Used);
  EXPECT_TRUE(s.ed.design.CharGrid == before.CharGrid);
  EXPECT_TRUE(s.ed.design.BackGrid == before.BackGrid);
  for (int row = 2; row <= kScreenRows; ++row) {
    EXPECT_EQ(s.Row(row), rows[static_cast<std::size_t>(row - 2)]) << row;
  }
  EXPECT_EQ(s.ed.design.CurFore, 14);
}

// A picture a Linux tool wrote in UTF-8 is decoded, each character drawn as its code page 437
// glyph (never acted on: U+2190 is the arrow of 27, not an escape); any other file is code
// page 437 bytes as a whole.
TEST_F(AnsiImport, Utf8PicturesAreDecodedAndAnythingElseIsCodePage437) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string row1, row2;  // from column 1
  };
  const std::vector<Case> cases = {
      {"UTF-8 with colours, letters and arrows",
       Ansi("~[1;31mCaf\xC3\xA9 \xE2\x86\x90 Back \xE2\x86\x92~[0m\r\n\xE2\x95\x9A\xE2\x95\x90\xE2\x97\x99\xE2\x99\xAA!"),
       "Caf\x82 \x1B Back \x1A", "\xC8\xCD\x0A\x0D!"},
      {"code page 437 bytes", Ansi("\xC9\xCD\xBB\r\n\x82\xDB"), "\xC9\xCD\xBB", "\x82\xDB"},
      {"a few invalid bytes make it all code page 437", Ansi("\xC3\xA9 \xE9\r\nx"), "\xC3\xA9 \xE9", "x"},
      {"a byte order mark is no character", Ansi("\xEF\xBB\xBF~[32mHi \xE2\x95\x90"), "Hi \xCD", ""},
      {"a character code page 437 lacks shows as ?", Ansi("\xE2\x82\xAC" "5 \xC3\xA9"), "?5 \x82", ""},
      {"what follows a 26 does not count", Ansi("\xC3\xA9\x1A\xFF"), "\x82", ""},
      // A Linux picture ends its lines in LF alone, which a Linux terminal shows as a new line.
      {"UTF-8 lines ended by LF alone", Ansi("~[33mCaf\xC3\xA9\n\xE2\x95\x90x\n"), "Caf\x82", "\xCDx"},
      {"ASCII lines ended by LF alone", Ansi("~[31mAB\nC"), "AB", "C"},
      {"with a CR in the file LF keeps the column", Ansi("\xC3\xA9\rX\nY"), "X", " Y"},
      {"code page 437 with a CR, too", Ansi("AB\rX\nC"), "XB", " C"},
  };
  for (const Case& c : cases) {
    WriteFile("CASE.ANS", c.bytes);
    Load("CASE.ANS");
    EXPECT_EQ(GridRow(1).substr(0, c.row1.size() + 1), c.row1 + " ") << c.what;
    EXPECT_EQ(GridRow(2).substr(0, c.row2.size() + 1), c.row2 + " ") << c.what;
  }
  EXPECT_EQ(s.ed.design.ForeGrid.Get(1, 1), 7);
}

TEST_F(AnsiImport, CharactersWithoutAGlyphAreCountedOnTheMessageLine) {
  WriteFile("EURO.ANS", "\xE2\x82\xAC 5, \xE2\x82\xAC 6 \xE2\x9C\x93 \xC3\xA9");
  s.monitor.AddKeys("EURO.ANS{Enter}");
  LoadDesign(s.ed);  // as the L key runs it, the message still showing
  EXPECT_EQ(s.Row(1).substr(0, 42), "3 characters not in code page 437 shown as");
  EXPECT_EQ(GridRow(1).substr(0, 12), "? 5, ? 6 ? \x82");
  EXPECT_EQ(s.monitor.Bells(), 0);
}

// The editor loads back its own UTF-8 ANSI file: the same characters, the glyphs of the
// control codes among them, and the same colours wherever a cell shows them.
TEST_F(AnsiImport, AnAnsiUtf8FileLoadsBackCellForCell) {
  Design design;
  ResetDesign(design);
  test::PutText(design, 1, 1, "\xC9" + std::string(78, '\xCD') + "\xBB", 14, 1);
  for (int row = 2; row <= 23; ++row) {
    test::PutText(design, 1, row, "\xBA", 14, 1);
    test::PutText(design, 80, row, "\xBA", 14, 1);
  }
  test::PutText(design, 1, 24, "\xC8" + std::string(78, '\xCD') + "\xBC", 14, 1);
  test::PutText(design, 3, 3, "\x1B Back  Next \x1A", 15, 4);
  test::PutText(design, 3, 5, "\x07\x08\x09\x0A\x0D\x1A\x1B \x01\x0C\x7F \xB0\xB1\xB2\xDB \x82t\x82", 10, 0);
  for (int code = 1; code < 256; ++code)
    test::PutText(design, 2 + (code - 1) % 78, 8 + (code - 1) / 78, std::string(1, static_cast<char>(code)), 7, 0);
  WriteFile("ROUND.ANS", BuildAnsiUtf8File(design, true).bytes);
  Load("ROUND.ANS");
  int differences = 0;
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= kScreenColumns; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      const bool shows_fore = ch != ' ' && ch != 255;
      const bool same = s.ed.design.CharGrid.Get(col, row) == ch &&
                        s.ed.design.BackGrid.Get(col, row) == design.BackGrid.Get(col, row) &&
                        (!shows_fore || s.ed.design.ForeGrid.Get(col, row) == design.ForeGrid.Get(col, row));
      if (!same && ++differences <= 10)
        ADD_FAILURE() << "column " << col << ", row " << row << ": designed " << int(ch) << ", loaded "
                      << int(s.ed.design.CharGrid.Get(col, row));
    }
  EXPECT_EQ(differences, 0);
}

// Runs as root too (CI does), where an unreadable file cannot be made: the refusal path of a
// file that exists but is not taken.
TEST_F(AnsiImport, AFileTooLargeForAScreenIsRefusedAndChangesNothing) {
  WriteFile("BIG.ANS", "");
  fs::resize_file("BIG.ANS", 17u << 20);  // sparse: no disk used
  const Design before = s.ed.design;
  s.monitor.AddKeys("BIG.ANS{Enter}");
  LoadDesign(s.ed);
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(s.TextAt(1, 1, 49), "Cannot load BIG.ANS: too large for an ANSI screen");
  EXPECT_EQ(s.ed.design.Used, before.Used);
  EXPECT_TRUE(s.ed.design.CharGrid == before.CharGrid);
  EXPECT_EQ(s.Row(2), std::string(80, 'Q'));
}

TEST_F(AnsiImport, AFileThatCannotBeReadChangesNothing) {
  WriteFile("LOCKED.ANS", "secret");
  fs::permissions("LOCKED.ANS", fs::perms::none);
  const Design before = s.ed.design;
  // Root reads every file: the load runs as an ordinary user.
  test::AsUnprivilegedUser(folder_, [&] {
    Load("LOCKED.ANS");
    EXPECT_EQ(s.monitor.Bells(), 1);
    EXPECT_TRUE(s.ed.design.CharGrid == before.CharGrid);
    EXPECT_EQ(s.ed.design.Used, before.Used);
  });
}

}  // namespace
}  // namespace velm
