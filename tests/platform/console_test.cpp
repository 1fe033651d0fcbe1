#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless_monitor.h"

namespace velm {
namespace {

// The console works on the two members declared above it, so they must be constructed first and
// destroyed last.
struct ConsoleFixture : ::testing::Test {
  HeadlessMonitor monitor;
  ScreenMemory screen;
  Console con{screen, monitor};
  // Takes the row first, while At takes the column first; positions are those of the whole screen,
  // even when a window is set.
  std::string RowText(int row, int from, int length) {
    std::string text;
    for (int col = from; col < from + length; ++col)
      text.push_back(static_cast<char>(screen.At(col, row).ch));
    return text;
  }
};

TEST_F(ConsoleFixture, WriteWrapsAtTheRightEdgeAndScrollsOnTheLastRow) {
  con.GotoXY(79, 1);
  con.Write("abc");
  EXPECT_EQ(RowText(1, 79, 2), "ab");
  EXPECT_EQ(RowText(2, 1, 1), "c");
  EXPECT_EQ(con.WhereX(), 2);
  con.GotoXY(1, 24);
  con.Write("top");
  con.GotoXY(80, 25);
  con.Write("z");  // the last cell: the eager wrap scrolls the screen
  EXPECT_EQ(RowText(23, 1, 3), "top");
  EXPECT_EQ(RowText(24, 80, 1), "z");
  EXPECT_EQ(con.WhereY(), 25);
  EXPECT_EQ(con.WhereX(), 1);
}

TEST_F(ConsoleFixture, ControlCharacters) {
  con.GotoXY(10, 5);
  // The backspace only moves the cursor from 12 to 11, and X then overwrites the b there.
  con.Write("ab\bX");
  EXPECT_EQ(RowText(5, 10, 2), "aX");
  con.Write("\rQ");
  EXPECT_EQ(RowText(5, 1, 1), "Q");
  con.Write("\nR");  // line feed keeps the column
  EXPECT_EQ(RowText(6, 2, 1), "R");
  con.Write("\x07");
  EXPECT_EQ(monitor.Bells(), 1);
  con.GotoXY(1, 7);
  con.Write("\b\x1b");  // backspace stops at column 1; ESC shows as its glyph
  EXPECT_EQ(screen.At(1, 7).ch, 27);
}

TEST_F(ConsoleFixture, GotoOutsideTheWindowIsIgnoredAndWindowPositionsAreRelative) {
  con.GotoXY(5, 5);
  con.GotoXY(81, 3);
  con.GotoXY(3, 26);
  EXPECT_EQ(con.WhereX(), 5);
  EXPECT_EQ(con.WhereY(), 5);
  // The window is 71 columns wide (3 to 73), so its column 2 is screen column 4 and column 72 is
  // refused.
  con.Window(3, 3, 73, 22);
  con.GotoXY(2, 1);
  con.Write("W");
  EXPECT_EQ(screen.At(4, 3).ch, 'W');
  con.GotoXY(72, 1);  // outside the window
  con.Write("V");
  EXPECT_EQ(screen.At(5, 3).ch, 'V');
}

TEST_F(ConsoleFixture, AttributeRules) {
  struct Case {
    int fore, back;
    std::uint8_t attr;
  };
  // A foreground above 15 sets the blink bit: 20 is 16 + 4, giving 0x84. The background keeps
  // three bits, so 9 becomes 1 and gives 0x17.
  const Case cases[] = {
      {14, 0, 0x0E}, {20, 0, 0x84}, {129, 1, 0x91}, {7, 8, 0x07}, {7, 9, 0x17}, {256, 0, 0x00},
  };
  for (const Case& c : cases) {
    con.TextColor(c.fore);
    con.TextBackground(c.back);
    EXPECT_EQ(con.TextAttr(), c.attr) << c.fore << " on " << c.back;
  }
  con.TextColor(4);
  con.HighVideo();
  EXPECT_EQ(con.TextAttr() & 0x0F, 12);
}

TEST_F(ConsoleFixture, ClearingUsesTheCurrentAttribute) {
  con.TextBackground(1);
  con.ClrScr();
  EXPECT_EQ(screen.At(80, 25), (ScreenCell{32, 0x17}));
  EXPECT_EQ(con.WhereX(), 1);
  con.GotoXY(70, 3);
  con.TextBackground(2);
  con.ClrEol();
  EXPECT_EQ(screen.At(69, 3).attr, 0x17);
  EXPECT_EQ(screen.At(70, 3).attr, 0x27);
  EXPECT_EQ(screen.At(80, 3).attr, 0x27);
  EXPECT_EQ(con.WhereX(), 70);
}

TEST_F(ConsoleFixture, ReadlnEditsAndEchoes) {
  // Esc discards the line typed so far, on screen too, so only xyz is left.
  monitor.AddKeys("ab{BS}c{Up}d{Esc}xyz{Enter}");
  con.GotoXY(5, 3);
  EXPECT_EQ(con.Readln(80), "xyz");
  EXPECT_EQ(RowText(3, 5, 4), "xyz ");
  EXPECT_EQ(con.WhereX(), 1);  // the echo of Enter is CR LF
  EXPECT_EQ(con.WhereY(), 4);
  monitor.AddKeys("123456{Enter}");
  EXPECT_EQ(con.Readln(5), "12345");
}

TEST_F(ConsoleFixture, ReadlnOnTheLastRowScrollsTheScreen) {
  con.GotoXY(1, 2);
  con.Write("row two");
  monitor.AddKeys("7{Enter}");
  con.GotoXY(20, 25);
  EXPECT_EQ(con.Readln(5), "7");
  EXPECT_EQ(RowText(1, 1, 7), "row two");
  EXPECT_EQ(RowText(24, 20, 1), "7");
}

TEST_F(ConsoleFixture, KeysWithoutACharacterComeAsZeroAndScanCode) {
  monitor.AddKeys("{F10}q");
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_EQ(con.ReadKey(), 68);
  EXPECT_FALSE(con.KeyPressed());  // typed only when the program waits for it
  EXPECT_EQ(con.ReadKey(), 'q');
  monitor.AddKeys("a{ahead}b");
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_TRUE(con.KeyPressed());  // still waiting, not taken
  EXPECT_EQ(con.ReadKey(), 'b');
  EXPECT_THROW(con.ReadKey(), KeyScriptExhausted);
}

TEST_F(ConsoleFixture, AKeyIsTakenWholeOrAsThePcPair) {
  monitor.AddKeys("{F9}{Up}x");
  EXPECT_EQ(con.NextKey(), Key::Extended(static_cast<scan::Code>(67)));
  // Half taken the PC way, the rest of the pair is the character of the scan code.
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_EQ(con.NextKey(), Key::Character(scan::kUp));
  EXPECT_EQ(con.NextKey(), Key::Character('x'));
}

TEST_F(ConsoleFixture, ReadlnTakesNoMoreThanItKeepsAndNoHalfKeys) {
  // Keys without a character are no part of the line, and leave nothing behind.
  monitor.AddKeys("1{F9}234567{Enter}z");
  con.GotoXY(1, 3);
  EXPECT_EQ(con.Readln(5), "12345");
  EXPECT_EQ(RowText(3, 1, 7), "12345  ");  // the echo shows what was read
  EXPECT_EQ(con.ReadKey(), 'z');
  // Taken again once there is room.
  monitor.AddKeys("12345{BS}{BS}89{Enter}");
  EXPECT_EQ(con.Readln(5), "12389");
}

TEST_F(ConsoleFixture, ReadlnCanKeepItsRow) {
  monitor.AddKeys("7{Enter}");
  con.GotoXY(1, 2);
  con.Write("row two");
  con.GotoXY(20, 25);
  EXPECT_EQ(con.Readln(5, Console::kEchoAll, Console::LineEnd::Kept), "7");
  EXPECT_EQ(RowText(2, 1, 7), "row two");  // nothing scrolled
  EXPECT_EQ(RowText(25, 20, 1), "7");
  EXPECT_EQ(con.WhereY(), 25);
}

TEST_F(ConsoleFixture, PastedTextIsTypedAtALinePromptAndDroppedAtAKeyQuestion) {
  monitor.AddKeys("{Paste}abc{Enter}second{EndPaste}!{Enter}");
  EXPECT_EQ(con.Readln(80), "abc!");  // the first line typed, the rest dropped, no Enter
  monitor.AddKeys("{Paste}y{EndPaste}n");
  EXPECT_EQ(con.ReadKey(), 'n');
  monitor.AddKeys("{ahead}{Paste}y{EndPaste}");
  EXPECT_TRUE(con.KeyPressed());  // it counts as typed, as a key would
  EXPECT_EQ(con.NextKey(Console::Pasted::Typed), Key::Character('y'));
  monitor.AddKeys("{Paste}{Enter}text{EndPaste}{Enter}");
  EXPECT_EQ(con.Readln(80), "");  // an empty first line types nothing
  EXPECT_THROW(ParseKeyScript("{Paste}a"), std::invalid_argument);
  EXPECT_THROW(ParseKeyScript("{Paste}{Up}{EndPaste}"), std::invalid_argument);
}

TEST_F(ConsoleFixture, DelayAndSoundUseTheVirtualClock) {
  con.Sound(440);
  con.Delay(20);
  con.NoSound();
  con.Delay(40);
  EXPECT_EQ(monitor.Now(), 60);
  ASSERT_EQ(monitor.Sounds().size(), 1u);
  EXPECT_EQ(monitor.Sounds()[0].hz, 440);
  EXPECT_EQ(monitor.Sounds()[0].duration_ms, 20);
  // Due at 100: the clock stands at 60, so 90 is too early and exactly 100 is enough.
  monitor.AddKeys("{after 100}k");  // 100 ms after the last key taken, at 0
  con.Delay(30);
  EXPECT_FALSE(con.KeyPressed());
  con.Delay(10);
  EXPECT_TRUE(con.KeyPressed());
}

}  // namespace
}  // namespace velm
