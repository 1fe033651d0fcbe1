/*
 * Checks the editor's small building blocks: number and yes/no prompts, cell painting, the cursor
 * cell, error messages, file names and the status line. Tests that touch the screen build a fresh
 * HeadlessSession, call a function on its editor or console, then read back screen cells, bells
 * and design grids. Prompts take their keys from the monitor's queue, so the keys must be added
 * before the call that reads them. Screen and grid positions count from 1, column first, but
 * VideoWrite counts from 0.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <array>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;

// Numbers too large for 16 bits wrap instead of being refused: 40000 - 65536 = -25536, and 99999 -
// 2 * 65536 = -31073. A blank is accepted before the number but not after it, and a sign or $ with
// no digit behind it is no number.
TEST(ParseNumber, Syntax) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  };
  const Case cases[] = {
      {"12", 12},    {" 12", 12},      {"12x", std::nullopt}, {"1 2", std::nullopt},
      {"", std::nullopt}, {" ", std::nullopt}, {"12 ", std::nullopt}, {"$1F", 31},
      {"$1f", 31},   {"-5", -5},       {"+7", 7},            {"-", std::nullopt},
      {"$", std::nullopt}, {"40000", -25536}, {"$FFFF", -1},  {"99999", -31073},
      {"--1", std::nullopt}, {"1.5", std::nullopt}, {"$G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadValue, KeepsFiveCharactersAndAsksAgainAfterABadEntry) {
  HeadlessSession s;
  // The sixth key is dropped, which leaves 12345.
  s.monitor.AddKeys("123456{Enter}");
  std::int16_t v = 0;
  EXPECT_TRUE(ReadValue(s.ed, v));
  EXPECT_EQ(v, 12345);
  // One call reads both entries: 12x costs a bell, then 9 is accepted. Both must be queued up
  // front.
  s.monitor.AddKeys("12x{Enter}9{Enter}");
  EXPECT_TRUE(ReadValue(s.ed, v));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(s.monitor.Bells(), 1);
}

TEST(ReadValue, EmptyLineSetsCursorModeAndKeepsTheValue) {
  HeadlessSession s;
  s.ed.state.CursorMode = false;
  s.monitor.AddKeys("{Enter}");
  // An arbitrary earlier value, there to show that an empty line returns false without touching
  // it.
  std::int16_t v = 77;
  EXPECT_FALSE(ReadValue(s.ed, v));
  EXPECT_EQ(v, 77);
  EXPECT_TRUE(s.ed.state.CursorMode);
  s.monitor.AddKeys("bad{Enter}{Enter}");  // a bad entry first leaves 0
  EXPECT_FALSE(ReadValue(s.ed, v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s.TextAt(1, 1, 38), "Bad value. Number expected. Value --> ");
}

TEST(ReadIntegerAt, EmptyLineIsNotANumber) {
  HeadlessSession s;
  // Unlike ReadValue, an empty line does not end this prompt: it beeps and asks again until a
  // number comes.
  s.monitor.AddKeys("{Enter}42{Enter}");
  std::int16_t v = 5;
  ReadIntegerAt(s.ed, v, 20, 10);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(s.TextAt(1, 1, 28), "Integer number expected --> ");
  EXPECT_EQ(s.TextAt(20, 10, 2), "42");  // typed again at the same place
}

TEST(AskYesNo, AcceptsSmallLettersAndBeepsAtOtherKeys) {
  HeadlessSession s;
  s.console.GotoXY(1, 1);
  // Enter and Esc are refused like x, one bell each, so neither can stand for an answer.
  s.monitor.AddKeys("x{Enter}{Esc}y");
  EXPECT_TRUE(AskYesNo(s.ed));
  EXPECT_EQ(s.monitor.Bells(), 3);
  EXPECT_EQ(s.TextAt(1, 1, 4), "Yes ");  // the other keys are not echoed
  s.monitor.AddKeys("n");
  EXPECT_FALSE(AskYesNo(s.ed));
}

// Both screen paths show a cell by the one rule the programs and files follow: text colour
// fore & 15, blinking from 16 up or on a background of 8 and up, background back & 7.
TEST(Attributes, ConsoleAndDirectPathAgree) {
  HeadlessSession s;
  // The order is first column, last column, first row, last row: here columns 1 to 2 of row 1.
  s.ed.design.Used = UsedArea{1, 2, 1, 1};
  s.ed.design.CharGrid.Set(1, 1, 'A');
  // 20 & 15 = 4 gives red, and 20 is at least 16, so the blink bit is added: 0x80 + 4 = 0x84.
  s.ed.design.ForeGrid.Set(1, 1, 20);
  s.ed.design.BackGrid.Set(1, 1, 0);
  s.ed.design.CharGrid.Set(2, 1, 'B');
  s.ed.design.ForeGrid.Set(2, 1, 7);
  s.ed.design.BackGrid.Set(2, 1, 8);
  s.ed.state.DirectWrite = true;
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(1, 1).attr, 0x84);  // blinking red on black, not red on blue
  EXPECT_EQ(s.Cell(2, 1).attr, 0x87);  // background 8: blinking grey on black
  s.ed.state.DirectWrite = false;
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(1, 1).attr, 0x84);
  EXPECT_EQ(s.Cell(2, 1).attr, 0x87);
}

TEST(RedrawDesign, EmptyAreaLeavesABlankScreenAndRowsStartAtOne) {
  HeadlessSession s;
  s.ed.design.CharGrid.Set(5, 5, 'X');
  // First column 80 beyond last column 0, and first row 24 beyond last row 0, mark an area that
  // holds no cell, so the X stored at 5, 5 is not drawn.
  s.ed.design.Used = UsedArea{80, 0, 24, 0};
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(5, 5).ch, 32);
  s.ed.design.CharGrid.Set(5, 1, 'T');
  s.ed.design.Used = UsedArea{5, 5, 5, 5};  // FirstRow is not where drawing starts
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(5, 1).ch, 'T');
  EXPECT_EQ(s.Cell(5, 5).ch, 'X');
}

TEST(VideoWrite, RunsOnIntoTheNextRowAndStopsAtTheEndOfTheScreen) {
  HeadlessSession s;
  // Column 78, row 0 counted from 0 is column 79, row 1 for TextAt. Two characters fit there and
  // the other two go to the start of row 2.
  VideoWrite(s.console, 78, 0, 0x1E, "abcd");
  EXPECT_EQ(s.TextAt(79, 1, 2), "ab");
  EXPECT_EQ(s.TextAt(1, 2, 2), "cd");
  EXPECT_EQ(s.Cell(1, 2).attr, 0x1E);
  // Cell 24 * 80 + 78 = 1998 of 2000: x and y take the last two cells and z is dropped.
  VideoWrite(s.console, 78, 24, 0x1E, "xyz");  // the rest falls off the screen
  EXPECT_EQ(s.TextAt(79, 25, 2), "xy");
}

TEST(CursorCell, CursorModeShowsAYellowBlockOnTheCellsBackground) {
  HeadlessSession s;
  s.ed.state.CursorCol = 10;
  s.ed.state.CursorRow = 5;
  s.ed.design.BackGrid.Set(10, 5, 1);
  s.ed.design.CharGrid.Set(10, 5, 'q');
  // In Cursor mode the block is only shown, never stored. Its attribute joins the cell's
  // background 1 with colour 14: 0x1E.
  ShowCursorCell(s.ed, 219, 14);
  EXPECT_EQ(s.Cell(10, 5), (ScreenCell{219, 0x1E}));
  EXPECT_EQ(s.ed.design.CharGrid.Get(10, 5), 'q');
  RestoreCursorCell(s.ed);
  EXPECT_EQ(s.Cell(10, 5).ch, 'q');
  // Draw mode stores what it shows, with CurBack as the background. The grids keep the raw 20 and
  // 2, while the screen gets 0x80 (blink) + 0x20 + 4 = 0xA4.
  s.ed.state.CursorMode = false;
  s.ed.design.CurBack = 2;
  ShowCursorCell(s.ed, 'Z', 20);
  EXPECT_EQ(s.Cell(10, 5), (ScreenCell{'Z', 0xA4}));
  EXPECT_EQ(s.ed.design.ForeGrid.Get(10, 5), 20);
  EXPECT_EQ(s.ed.design.BackGrid.Get(10, 5), 2);
  s.ed.state.CursorCol = 95;  // beyond the grid: nothing is shown or stored
  ShowCursorCell(s.ed, 'Z', 20);
  RestoreCursorCell(s.ed);
}

// Cells holding bytes the console acts on (bell, backspace, line feed, return) show their
// glyphs wherever a design cell is shown: the cursor block leaves them, Draw mode paints them
// and the console-path redraw keeps the rest of their row in its columns, without a beep.
TEST(CursorCell, ControlBytesShowTheirGlyphs) {
  for (const std::uint8_t ch : std::array<std::uint8_t, 4>{7, 8, 10, 13}) {
    HeadlessSession s;
    s.ed.state.CursorCol = 10;
    s.ed.state.CursorRow = 5;
    s.ed.design.CharGrid.Set(10, 5, ch);
    s.ed.design.ForeGrid.Set(10, 5, 7);
    ShowCursorCell(s.ed, 219, 14);
    RestoreCursorCell(s.ed);
    EXPECT_EQ(s.Cell(10, 5), (ScreenCell{ch, 0x07})) << int(ch);

    s.ed.state.CursorMode = false;
    s.ed.state.CursorCol = 12;
    ShowCursorCell(s.ed, ch, 14);
    EXPECT_EQ(s.Cell(12, 5), (ScreenCell{ch, 0x0E})) << int(ch);

    s.ed.state.DirectWrite = false;
    // Columns 10 to 13 now hold the byte, a cell never set, the byte stored by Draw mode, and an
    // x. The x would land in another column if the console acted on either byte.
    s.ed.design.Used = {10, 13, 5, 5};
    s.ed.design.CharGrid.Set(13, 5, 'x');
    s.ed.design.ForeGrid.Set(13, 5, 7);
    RedrawDesign(s.ed);
    const std::string row = {static_cast<char>(ch), '\0', static_cast<char>(ch), 'x'};
    EXPECT_EQ(s.TextAt(10, 5, 4), row) << int(ch);
    EXPECT_EQ(s.monitor.Bells(), 0) << int(ch);
  }
}

TEST(FileErrorMessage, ALongNameGivesWaySoTheReasonIsSeenWhole) {
  const std::string folder(70, 'D');
  const struct {
    std::string what, reason, message;
  } cases[] = {
      {"Cannot write DEMO.PAS", "Permission denied", "Cannot write DEMO.PAS: Permission denied"},
      {"Cannot write " + folder + "/DEMO.PAS", "No space left on device",
       "Cannot write ..." + std::string(29, 'D') + "/DEMO.PAS: No space left on device"},
      {"Cannot load " + folder + ".VSD", "line 7 is a number outside -32768 to 32767",
       "Cannot load ..." + std::string(16, 'D') + ".VSD: line 7 is a number outside -32768 to 32767"},
  };
  // A message has at most 79 characters. The second case fills it exactly: 13 for "Cannot write ",
  // 3 dots, 29 D's, 9 for "/DEMO.PAS", 2 for the colon and blank, 23 for the reason. The cut falls
  // at the front of the path, so the file's own name stays readable.
  for (const auto& c : cases) {
    const std::string message = FileErrorMessage(c.what, c.reason);
    EXPECT_EQ(message, c.message);
    EXPECT_LE(message.size(), 79u);
  }
  HeadlessSession s;
  ReportFileError(s.ed, "Cannot write " + folder + "/DEMO.PAS", "No space left on device");
  EXPECT_EQ(s.TextAt(1, 1, 79), cases[1].message);
}

TEST(SmallHelpers, UpperStrCursorSizeAndDot) {
  // Bytes above ASCII pass through unchanged, and the result is cut to 80 characters.
  EXPECT_EQ(UpperStr("a:demo\x82z"), "A:DEMO\x82Z");
  EXPECT_EQ(UpperStr(std::string(90, 'x')).size(), 80u);
  HeadlessSession s;
  for (auto [lines, block] : {std::pair{7, true}, {1, false}, {0, false}, {9, false}}) {
    SetCursorSize(s.ed, lines);
    // The cursor shape reaches the monitor with Present, so LastCursor is read after it.
    s.console.Present();
    EXPECT_EQ(s.monitor.LastCursor().block, block) << lines;
  }
  // Only the file's own name decides whether the extension is added.
  for (auto [typed, built] : {std::pair{"DEMO", "DEMO.PAS"}, {"DEMO.SCR", "DEMO.SCR"},
                              {"../MENU", "../MENU.PAS"}, {"MY.DESIGNS/MENU", "MY.DESIGNS/MENU.PAS"},
                              {"C:\\WORK.1\\MENU", "C:\\WORK.1\\MENU.PAS"},
                              {"SUB/MENU.X", "SUB/MENU.X"}}) {
    s.ed.state.ProgramName = typed;
    EXPECT_EQ(FileNameWithDefault(s.ed.state, ".PAS"), built) << typed;
  }
}

TEST(ShowStatusLine, LayoutAndColours) {
  HeadlessSession s;
  ShowStatusLine(s.ed);
  EXPECT_EQ(s.TextAt(1, 25, 60), "F1:Help ESC Exit Load Save Box Input Color Text Get graphic ");
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
  struct Case {
    int col;
    std::uint8_t attr;
  };
  // Each command's key letter is white (0x0F) and the rest yellow (0x0E): L of Load at column 18,
  // its o at 19.
  for (const Case c : {Case{1, 0x0F}, {4, 0x0E}, {9, 0x0F}, {13, 0x0E}, {18, 0x0F}, {19, 0x0E},
                       {49, 0x0F}, {50, 0x0E}, {67, 0x0F}})
    EXPECT_EQ(s.Cell(c.col, 25).attr, c.attr) << c.col;
  s.ed.state.CursorMode = false;
  ShowStatusLine(s.ed);
  // The trailing blanks wipe the end of the longer "Cursor mode" shown before.
  EXPECT_EQ(s.TextAt(67, 25, 14), "Draw mode     ");
}

}  // namespace
}  // namespace velm
