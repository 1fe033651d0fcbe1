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
  EXPECT_EQ(s.ed.state.CursorCol, 16);
  EXPECT_EQ(s.ed.state.CursorRow, 5);
  EXPECT_EQ(s.ed.state.TeletypeFrequency, 1000);
  EXPECT_EQ(s.ed.state.TeletypeDelay, 20);
  // Echoed on the screen in CurFore on CurBack, but not in the grids.
  EXPECT_EQ(s.TextAt(10, 5, 5), "HELLO");
  EXPECT_EQ(s.Cell(10, 5).attr, 0x1D);
  for (int col = 10; col <= 14; ++col) EXPECT_EQ(d.CharGrid.Get(col, 5), 32);
  EXPECT_EQ(s.monitor.Sounds().size(), 0u);
}

TEST(TeletypeKey, PromptsAndNumbersOnTheStatusRowScrollTheScreen) {
  HeadlessSession s;
  s.Run("Y1000");
  EXPECT_EQ(s.TextAt(1, 1, 20), "Sound frequency --> ");
  EXPECT_EQ(s.TextAt(20, 25, 4), "1000");
  EXPECT_EQ(s.monitor.LastCursor().row, 25);

  HeadlessSession t;
  t.Run("{F10}{Ctrl-L}Y1000{Enter}20");  // a painted block at 1, 12
  EXPECT_EQ(t.TextAt(1, 1, 17), "Delay factor --> ");
  EXPECT_EQ(t.TextAt(1, 24, 7), "F1:Help");  // one row up after the first number
  EXPECT_EQ(t.TextAt(20, 25, 2), "20");

  HeadlessSession u;
  u.Run("{F10}{Ctrl-L}Y1000{Enter}20{Enter}");
  EXPECT_EQ(u.TextAt(1, 1, 50), "Key in Teletype text at current cursor position...");
  EXPECT_EQ(u.Cell(1, 10).ch, 219);  // the design stands two rows higher
  EXPECT_EQ(u.Cell(1, 12).ch, 32);
  EXPECT_EQ(u.ed.design.CharGrid.Get(1, 12), 219);
  EXPECT_EQ(u.TextAt(1, 23, 7), "F1:Help");
}

TEST(TeletypeKey, BadOrEmptyNumbersAreAskedAgainAtTheSamePlace) {
  for (const char* bad : {"abc", "", "12x"}) {
    HeadlessSession s;
    s.Run(std::string("Y") + bad + "{Enter}");
    EXPECT_EQ(s.monitor.Bells(), 1) << bad;
    EXPECT_EQ(s.TextAt(1, 1, 28), "Integer number expected --> ") << bad;
    EXPECT_EQ(s.monitor.LastCursor().col, 20) << bad;
    EXPECT_EQ(s.monitor.LastCursor().row, 25) << bad;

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
  s.ed.design.Used = UsedArea{1, 79, 1, 24};
  RedrawDesign(s.ed);
  EXPECT_EQ(s.TextAt(40, 12, 5), "     ");
}

TEST(PlayTeletypeLine, TypesWithAToneAndPausesOnTheVirtualClock) {
  HeadlessSession s;
  s.Start();
  s.console.TextColor(12);
  const long long start = s.monitor.Now();
  PlayTeletypeLine(s.ed, 10, 5, 1000, 20, "HELLO");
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
  s.monitor.AddKeys("{after 100}x");  // typed while the second character pauses
  PlayTeletypeLine(s.ed, 10, 5, 1000, 20, "HELLO");
  EXPECT_EQ(s.TextAt(10, 5, 5), "HE   ");
  EXPECT_EQ(s.monitor.Sounds().size(), 2u);
  EXPECT_EQ(s.monitor.Now(), 100);  // the pause ends when the key comes
  EXPECT_EQ(s.console.ReadKey(), 'x');

  HeadlessSession t;
  t.Start();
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
  EXPECT_EQ(s.monitor.Now(), now + 2000);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
}

}  // namespace
}  // namespace velm
