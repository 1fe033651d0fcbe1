/*
 * Drives the Y command and PlayTeletypeLine in headless sessions whose keys come from a script and
 * whose clock is virtual. Y asks for a frequency, a delay and a text, stores them with the cursor
 * position and CurFore as a TeletypeLine, and echoes the text without touching the grids. The
 * tests read the outcome from the design, the editor state, the screen memory and the monitor's
 * record of bells and sounds. Playback is tested apart from recording, by calling PlayTeletypeLine
 * directly after Start.
 */
#include "commands/teletype.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::Repeat;
using test::KeysTo;

TEST(TeletypeKey, RecordsTheLineAndMovesPastIt) {
  HeadlessSession s;
  s.Start();
  s.ed.design.CurFore = 13;
  s.ed.design.CurBack = 1;
  s.Loop(KeysTo(10, 5) + "Y1000{Enter}20{Enter}HELLO{Enter}");
  const Design& d = s.ed.design;
  ASSERT_EQ(d.TeletypeCount, 1);
  EXPECT_TRUE(d.HasTeletype);
  EXPECT_EQ(d.Teletypes.Get(1), (TeletypeLine{10, 5, 1000, 20, 13, "HELLO"}));
  // Start column 10 plus 5 characters plus 1: the cursor leaves one blank column after the text.
  EXPECT_EQ(s.ed.state.CursorCol, 16);
  EXPECT_EQ(s.ed.state.CursorRow, 5);
  EXPECT_EQ(s.ed.state.TeletypeFrequency, 1000);
  EXPECT_EQ(s.ed.state.TeletypeDelay, 20);
  // Echoed on the screen in CurFore on CurBack, but not in the grids.
  EXPECT_EQ(s.TextAt(10, 5, 5), "HELLO");
  // Background 1 in the high four bits and foreground 13 in the low four give 0x1D.
  EXPECT_EQ(s.Cell(10, 5).attr, 0x1D);
  for (int col = 10; col <= 14; ++col) EXPECT_EQ(d.CharGrid.Get(col, 5), 32);
  EXPECT_EQ(s.monitor.Sounds().size(), 0u);
}

// The screen a full redraw gives for the session's design: the design, the StatusLine, the
// cursor, and the MessageLine blank as the loop leaves it while it waits.
ScreenMemory FullRedraw(const HeadlessSession& s) {
  // The second session gets only the design and the state, not the screen, so leftovers of a
  // prompt on the first screen cannot show up here.
  HeadlessSession r;
  r.ed.design = s.ed.design;
  r.ed.state = s.ed.state;
  RedrawDesign(r.ed);
  ShowStatusLine(r.ed);
  ShowCursorWithoutPainting(r.ed);
  ClearMessageLine(r.ed);
  return r.screen;
}

// A cell as it looks: a blank shows its background only.
ScreenCell AsSeen(ScreenCell cell) {
  // The low four bits are the foreground, which a blank does not show: a space with 0x1D compares
  // as 0x10.
  if (cell.ch == ' ') cell.attr &= 0xF0;
  return cell;
}

TEST(TeletypeKey, ThePromptsLeaveTheScreenAsItWas) {
  HeadlessSession s;
  // The script ends before Enter, which leaves the prompt open: the question in row 1, the entry
  // in row 25 from column 20.
  s.Run("Y1000");
  EXPECT_EQ(s.TextAt(1, 1, 20), "Sound frequency --> ");
  EXPECT_EQ(s.TextAt(20, 25, 4), "1000");
  EXPECT_EQ(s.monitor.LastCursor().row, 25);

  // Draw mode, a painted cell at 1, 12; a bad entry, a refused one and two good ones; a text.
  const std::string keys =
      "{F10}{Ctrl-L}{Up}{Up}{Right}{F10}Y1x{Enter}-5{Enter}1000{Enter}20{Enter}HEY{Enter}";
  for (const bool then_a_key : {false, true}) {
    HeadlessSession t;
    t.Run(keys + (then_a_key ? "{ahead}q" : ""));
    ASSERT_EQ(t.ed.design.TeletypeCount, 1);
    EXPECT_EQ(t.ed.design.Teletypes.Get(1).Frequency, 1000);
    const ScreenMemory redrawn = FullRedraw(t);
    for (int row = 2; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        // Ctrl-L goes to column 1, two Ups to row 10 and Right to column 2, so HEY covers columns
        // 2 to 4.
        if (row == 10 && col >= 2 && col <= 4) continue;  // the text as echoed, not in the grids
        EXPECT_EQ(AsSeen(t.Cell(col, row)), AsSeen(redrawn.At(col, row))) << col << ", " << row;
      }
    }
    EXPECT_EQ(t.TextAt(2, 10, 3), "HEY");
    EXPECT_EQ(t.ed.design.CharGrid.Get(1, 12), 219);
    EXPECT_EQ(t.Cell(1, 12).ch, 219);
  }

  // In Cursor mode the block moves past the text; an empty text leaves no block behind.
  HeadlessSession u;
  u.Run("Y1000{Enter}20{Enter}{Enter}");
  EXPECT_EQ(u.Cell(40, 12).ch, 32);
  EXPECT_EQ(u.Cell(41, 12), (ScreenCell{219, 0x0E}));
  EXPECT_EQ(u.TextAt(1, 25, 7), "F1:Help");
}

TEST(TeletypeKey, NumbersOutsideWhatATeletypeCanPlayAreRefused) {
  // 40000 is -25536 in 16 bits; the sixth digit typed is not taken.
  for (const char* refused : {"-1", "40000", "999999"}) {
    HeadlessSession s;
    s.Run(std::string("Y") + refused + "{Enter}");
    EXPECT_EQ(s.monitor.Bells(), 1) << refused;
    EXPECT_EQ(s.TextAt(1, 1, 36), "Number from 0 to 32767 expected --> ") << refused;
    EXPECT_EQ(s.TextAt(20, 25, 5), "ad Sa") << refused;  // the entry is gone again
    EXPECT_EQ(s.monitor.LastCursor().col, 20) << refused;
    HeadlessSession t;
    // The preset 77 would be overwritten if a refused number reached the state.
    t.ed.state.TeletypeFrequency = 77;
    t.Run(std::string("Y") + refused + "{Enter}");
    EXPECT_EQ(t.ed.state.TeletypeFrequency, 77) << refused;
  }
  HeadlessSession s;
  // Both ends of the range are accepted without a bell, 32767 as the frequency and 0 as the delay.
  s.Run("Y32767{Enter}0{Enter}A{Enter}");
  EXPECT_EQ(s.ed.design.Teletypes.Get(1).Frequency, 32767);
  EXPECT_EQ(s.ed.design.Teletypes.Get(1).DelayFactor, 0);
  EXPECT_EQ(s.monitor.Bells(), 0);
}

TEST(TeletypeKey, BadOrEmptyNumbersAreAskedAgainAtTheSamePlace) {
  // An entry with trailing letters is refused whole: 12x does not count as 12.
  for (const char* bad : {"abc", "", "12x"}) {
    HeadlessSession s;
    s.Run(std::string("Y") + bad + "{Enter}");
    EXPECT_EQ(s.monitor.Bells(), 1) << bad;
    EXPECT_EQ(s.TextAt(1, 1, 28), "Integer number expected --> ") << bad;
    EXPECT_EQ(s.monitor.LastCursor().col, 20) << bad;
    EXPECT_EQ(s.monitor.LastCursor().row, 25) << bad;

    // Here the script goes on after the refusal. 500 must land in the frequency and 30 in the
    // delay, which shows that a bad entry does not use up its prompt.
    HeadlessSession t;
    t.Run(std::string("Y") + bad + "{Enter}500{Enter}30{Enter}Hi{Enter}");
    ASSERT_EQ(t.ed.design.TeletypeCount, 1) << bad;
    EXPECT_EQ(t.ed.design.Teletypes.Get(1).Frequency, 500) << bad;
    EXPECT_EQ(t.ed.design.Teletypes.Get(1).DelayFactor, 30) << bad;
  }
}

TEST(TeletypeKey, EmptyTextStillAddsALine) {
  HeadlessSession s;
  s.Run("Y1000{Enter}20{Enter}{Enter}");
  ASSERT_EQ(s.ed.design.TeletypeCount, 1);
  EXPECT_EQ(s.ed.design.Teletypes.Get(1).Text, "");
  EXPECT_EQ(s.ed.state.CursorCol, 41);
}

TEST(TeletypeKey, TheCursorStopsAtColumn80AndTheNextMoveClampsIt) {
  HeadlessSession s;
  s.Run("{Ctrl-R}Y440{Enter}10{Enter}ABCDEFGHIJ{Enter}");
  // 79 plus 10 characters plus 1 would be 90, so the cursor is held at 80, one past the last
  // column that ordinary moves allow. The stored text keeps all ten characters although only two
  // columns were left for the echo.
  EXPECT_EQ(s.ed.state.CursorCol, 80);
  EXPECT_EQ(s.ed.design.Teletypes.Get(1).Col, 79);
  EXPECT_EQ(s.ed.design.Teletypes.Get(1).Text, "ABCDEFGHIJ");
  s.Loop("{Down}");
  EXPECT_EQ(s.ed.state.CursorCol, 79);
  EXPECT_EQ(s.ed.state.CursorRow, 13);
  EXPECT_EQ(s.ed.design.Used.LastCol, 79);
}

TEST(TeletypeKey, AFullRedrawShowsTheGridsWithoutTheText) {
  HeadlessSession s;
  s.Run("Y1000{Enter}20{Enter}HELLO{Enter}");
  // The used area is widened to take in columns 40 to 44, where HELLO was echoed.
  s.ed.design.Used = UsedArea{1, 79, 1, 24};
  RedrawDesign(s.ed);
  EXPECT_EQ(s.TextAt(40, 12, 5), "     ");
}

TEST(PlayTeletypeLine, TypesWithAToneAndPausesOnTheVirtualClock) {
  HeadlessSession s;
  s.Start();
  // PlayTeletypeLine has no colour argument; it types in the console's current text colour.
  s.console.TextColor(12);
  const long long start = s.monitor.Now();
  PlayTeletypeLine(s.ed, 10, 5, 1000, 20, "HELLO");
  // Each character takes three times the delay, a 20 ms tone and 40 ms of silence, so five take 5
  // * 60 = 300 ms.
  EXPECT_EQ(s.monitor.Now() - start, 300);
  EXPECT_EQ(s.TextAt(10, 5, 5), "HELLO");
  EXPECT_EQ(s.Cell(10, 5).attr & 0x0F, 12);
  ASSERT_EQ(s.monitor.Sounds().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const SoundEvent& e = s.monitor.Sounds()[i];
    EXPECT_EQ(e.hz, 1000);
    EXPECT_EQ(e.start_ms, start + 60 * static_cast<long long>(i));
    EXPECT_EQ(e.duration_ms, 20);
  }
  EXPECT_FALSE(s.monitor.Sounding());
}

TEST(PlayTeletypeLine, AWaitingKeyStopsItAndStaysUnread) {
  HeadlessSession s;
  s.Start();
  // H fills 0 to 60 ms. E starts at 60, its tone ends at 80 and its pause would last until 120, so
  // the key at 100 cuts that pause short and the first L is not typed.
  s.monitor.AddKeys("{after 100}x");  // typed while the second character pauses
  PlayTeletypeLine(s.ed, 10, 5, 1000, 20, "HELLO");
  EXPECT_EQ(s.TextAt(10, 5, 5), "HE   ");
  EXPECT_EQ(s.monitor.Sounds().size(), 2u);
  EXPECT_EQ(s.monitor.Now(), 100);  // the pause ends when the key comes
  EXPECT_EQ(s.console.ReadKey(), 'x');

  HeadlessSession t;
  t.Start();
  // A key that is already waiting stops the playback before its first character.
  t.monitor.AddKeys("{ahead}y");
  PlayTeletypeLine(t.ed, 10, 5, 1000, 20, "HELLO");
  EXPECT_EQ(t.TextAt(10, 5, 5), "     ");
  EXPECT_TRUE(t.console.KeyPressed());
}

TEST(PlayTeletypeLine, EmptyTextAndOddNumbers) {
  HeadlessSession s;
  s.Start();
  PlayTeletypeLine(s.ed, 10, 5, 1000, 20, "");
  EXPECT_EQ(s.monitor.Now(), 0);
  EXPECT_TRUE(s.monitor.Sounds().empty());

  PlayTeletypeLine(s.ed, 10, 5, 0, 10, "ab");  // no tone, the timing kept
  EXPECT_TRUE(s.monitor.Sounds().empty());
  // Two characters at 3 * 10 ms each.
  EXPECT_EQ(s.monitor.Now(), 60);
  PlayTeletypeLine(s.ed, 10, 6, 500, -7, "cd");  // a negative delay waits not at all
  EXPECT_EQ(s.monitor.Now(), 60);
  EXPECT_EQ(s.TextAt(10, 6, 2), "cd");
}

TEST(TeletypeKey, A101stLineIsRefusedWithoutAQuestion) {
  HeadlessSession s;
  s.Start();
  s.monitor.AddKeys(Repeat("Y1{Enter}1{Enter}t{Enter}", 100));
  for (int pass = 0; pass < 100; ++pass) RunCommandPass(s.ed);
  Design& d = s.ed.design;
  ASSERT_EQ(d.TeletypeCount, 100);
  // d refers to the live design, so the table has to be copied to compare it after the refused
  // command.
  const TeletypeTable before = d.Teletypes;
  const EditorState state = s.ed.state;
  const int bells = s.monitor.Bells();
  const long long now = s.monitor.Now();

  s.monitor.AddKeys("Y5");
  RunCommandPass(s.ed);
  EXPECT_EQ(d.TeletypeCount, 100);
  EXPECT_EQ(d.Teletypes, before);
  EXPECT_EQ(s.ed.state.CursorCol, state.CursorCol);
  EXPECT_EQ(s.monitor.KeysLeft(), 1u);  // nothing was asked
  const std::string message = "No room for another teletype line (100 at most).";
  EXPECT_EQ(s.Row(1), message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(s.monitor.Bells(), bells + 1);
  // The message holds for 2000 ms of virtual time, even though the 5 is already waiting.
  EXPECT_EQ(s.monitor.Now(), now + 2000);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
}

}  // namespace
}  // namespace velm
