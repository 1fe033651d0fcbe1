#include "commands/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;

TEST(ColourCommand, NumbersAcceptedRefusedAndKept) {
  struct Case {
    const char* keys;
    int fore, back;
    int bells;
  };
  const Case cases[] = {
      {"ct12{Enter}", 12, 0, 0},
      {"cT12{Enter}", 12, 0, 0},
      {"cb8{Enter}", 14, 8, 0},
      {"cB264{Enter}8{Enter}", 14, 8, 1},         // more than a colour byte: refused, a beep
      {"cb9{Enter}8{Enter}", 14, 8, 0},           // 9 refused by asking again, silently
      {"ct129{Enter}", 129, 0, 0},
      {"ct-1{Enter}5{Enter}", 5, 0, 1},           // below 0: refused
      {"ct255{Enter}", 255, 0, 0},
      {"ct99999999999999999999{Enter}7{Enter}", 7, 0, 1},  // 99999 taken, which is -31073
      {"cb3{Enter}ct300{Enter}{Enter}", 3, 3, 1},  // a refused number is not kept either
      {"cx9{Enter}5{Enter}", 14, 0, 0},           // another key: the limit 8, no colour set
      {"cbz{Enter}2{Enter}", 14, 2, 1},           // a bad entry beeps and asks again
      {"ct{Enter}", 0, 0, 0},                     // an empty first entry finds the start value
      {"cb3{Enter}ct{Enter}", 3, 3, 0},           // an empty entry keeps the number typed last
      {"ct12{Enter}cb{Enter}4{Enter}", 12, 4, 0}, // ... which 12 is not, for a background
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Run(c.keys);
    EXPECT_EQ(s.ed.design.CurFore, c.fore) << c.keys;
    EXPECT_EQ(s.ed.design.CurBack, c.back) << c.keys;
    EXPECT_EQ(s.monitor.Bells(), c.bells) << c.keys;
    EXPECT_EQ(s.TextAt(1, 1, 10), std::string(10, ' ')) << c.keys;  // no question left open
  }
}

TEST(ColourCommand, ChoicesAreShownInTheirOwnColours) {
  HeadlessSession s;
  s.Run("cT");
  EXPECT_EQ(s.TextAt(1, 1, 56),
            "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 Color --> ");
  EXPECT_EQ(s.Cell(3, 1).attr & 0x0F, 1);
  EXPECT_EQ(s.Cell(12, 1).attr & 0x0F, 4);
  EXPECT_EQ(s.Cell(45, 1).attr & 0x0F, 15);
  EXPECT_EQ(s.Cell(47, 1).attr & 0x0F, 15);  // " Color --> " in the last colour
  // C, B, 9: the choices 1..8 again, without a sound, and CurBack unchanged.
  HeadlessSession t;
  t.Run("cb9{Enter}");
  EXPECT_EQ(t.TextAt(1, 1, 35), "  1  2  3  4  5  6  7  8 Color --> ");
  EXPECT_EQ(t.Cell(26, 1).attr & 0x0F, 8);
  EXPECT_EQ(t.ed.design.CurBack, 0);
  EXPECT_EQ(t.monitor.Bells(), 0);
}

TEST(ColourCommand, Text129ShowsBlinkingBlueAndIsStoredAs129) {
  HeadlessSession s;
  s.Run("{F10}ct129{Enter}{Right}");
  const Design& d = s.ed.design;
  EXPECT_EQ(d.ForeGrid.Get(40, 12), 129);  // painted by the colour command in Draw mode
  EXPECT_EQ(d.ForeGrid.Get(41, 12), 129);
  EXPECT_EQ(s.Cell(41, 12), (ScreenCell{219, 0x81}));
  EXPECT_EQ(s.TextAt(67, 25, 9), "Draw mode");
}

TEST(ColourCommand, Background8ShowsBlinkingOnBlackOnBothPaths) {
  HeadlessSession s;
  s.Run("cb8{Enter}{F10}");
  EXPECT_EQ(s.ed.design.CurBack, 8);
  EXPECT_EQ(s.ed.design.BackGrid.Get(40, 12), 8);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x8E}));
  s.Loop("{Right}");  // the UsedArea takes in 40, 12
  s.ed.design.Used = UsedArea{40, 41, 12, 12};
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(40, 12).attr, 0x8E);  // the redraw shows it as the drawing did
}

TEST(ColourCommand, ANumberPastWhatTheScreenCanShowIsRefused) {
  // Every digit the prompt takes is echoed, the rest not taken; the number is refused with a
  // beep and the choices asked again, the colour and the number kept as they were.
  HeadlessSession t;
  t.Run("ct123456789");
  EXPECT_EQ(t.TextAt(57, 1, 6), "12345 ");
  HeadlessSession s;
  s.Run("ct12{Enter}ct123456789{Enter}");
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(s.ed.design.CurFore, 12);
  EXPECT_EQ(s.ed.state.ColourNumber, 12);
  EXPECT_EQ(s.TextAt(1, 1, 56),
            "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 Color --> ");
}

TEST(ColourCommand, TheKeyOfTheQuestionTakesPartInTheLoopsLaterStages) {
  HeadlessSession s;
  s.Run("c{Ctrl-B}3{Enter}");
  EXPECT_EQ(s.ed.state.CursorRow, 24);
  EXPECT_EQ(s.ed.design.CurFore, 14);  // neither T nor B
  EXPECT_EQ(s.ed.design.CurBack, 0);
  HeadlessSession t;
  t.Run("c{Ctrl-T}3{Enter}");
  EXPECT_EQ(t.ed.state.CursorRow, 2);
  HeadlessSession u;
  u.Run("c{Esc}1{Enter}y");  // Esc: the exit question follows the command
  EXPECT_TRUE(u.exited);
}

TEST(CharNumber, EntriesAtTheCharacterNumberPrompt) {
  struct Case {
    const char* keys;
    std::uint8_t draw_char;
    std::uint8_t cell;  // CharGrid at the cursor afterwards
    bool cursor_mode;
    int bells;
  };
  const Case cases[] = {
      {"r65{Enter}", 'A', 'A', false, 0},
      {"r72{Enter}", 219, 'X', true, 0},  // 72 cancels
      {"r321{Enter}", 'A', 'A', false, 0},  // the low 8 bits
      {"r328{Enter}", 'H', 'H', false, 0},  // only the number 72 itself cancels
      {"r{Enter}", 219, 'X', true, 0},      // an empty entry cancels as 72 does
      {"g{Enter}", 219, 'X', true, 0},      // and so at the table
      {"g72{Enter}", 219, 'X', true, 0},
      {"r$41{Enter}", 'A', 'A', false, 0},
      {"rq{Enter}66{Enter}", 'B', 'B', false, 1},
      {"r1234567890{Enter}", '9', '9', false, 0},  // 12345 taken, whose low 8 bits are 57
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Start();
    s.ed.design.CharGrid.Set(40, 12, 'X');
    s.ed.design.ForeGrid.Set(40, 12, 3);
    s.ed.design.BackGrid.Set(40, 12, 5);
    s.ed.design.CurFore = 12;
    s.ed.design.CurBack = 1;
    s.Loop(c.keys);
    const Design& d = s.ed.design;
    EXPECT_EQ(s.ed.design.DrawChar, c.draw_char) << c.keys;
    EXPECT_EQ(d.CharGrid.Get(40, 12), c.cell) << c.keys;
    if (c.cursor_mode) {
      // Cancelled: the cell keeps its colours and the cursor block marks it.
      EXPECT_EQ(d.ForeGrid.Get(40, 12), 3) << c.keys;
      EXPECT_EQ(d.BackGrid.Get(40, 12), 5) << c.keys;
      EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x5E})) << c.keys;
    } else {
      // Chosen: the cell takes the current colours and shows DrawChar.
      EXPECT_EQ(d.ForeGrid.Get(40, 12), 12) << c.keys;
      EXPECT_EQ(d.BackGrid.Get(40, 12), 1) << c.keys;
      EXPECT_EQ(s.Cell(40, 12), (ScreenCell{c.draw_char, 0x1C})) << c.keys;
    }
    EXPECT_EQ(s.ed.state.CursorMode, c.cursor_mode) << c.keys;
    EXPECT_EQ(s.TextAt(67, 25, 11), c.cursor_mode ? "Cursor mode" : "Draw mode  ") << c.keys;
    EXPECT_EQ(s.monitor.Bells(), c.bells) << c.keys;
  }
}

TEST(CharNumber, RCancelsAPendingBoxAndDrawModePaintsTheNewCharacter) {
  HeadlessSession s;
  s.Run("bd{Right}r65{Enter}");
  EXPECT_FALSE(s.ed.state.BoxPending);
  s.Loop("{Right}{Enter}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 32);  // no box
  EXPECT_EQ(s.ed.design.CharGrid.Get(41, 12), 'A');
  EXPECT_EQ(s.ed.design.CharGrid.Get(42, 12), 'A');  // Enter, nothing pending: no 219 either
}

TEST(CharTable, GWhileABoxIsPendingShowsTheTableOnTheScreenOnly) {
  HeadlessSession s;
  s.Run("bd{Right}{Down}g");  // the script runs out at the number prompt
  const Design& d = s.ed.design;
  EXPECT_FALSE(s.ed.state.BoxPending);
  for (int col = 1; col <= 80; ++col)
    for (int row = 1; row <= 25; ++row) ASSERT_EQ(d.CharGrid.Get(col, row), 32);
  EXPECT_EQ(s.TextAt(1, 1, 21), "Character number --> ");
  // The double frame from 2,2 to 75,23.
  EXPECT_EQ(s.Cell(2, 2).ch, 201);
  EXPECT_EQ(s.Cell(75, 2).ch, 187);
  EXPECT_EQ(s.Cell(2, 23).ch, 200);
  EXPECT_EQ(s.Cell(75, 23).ch, 188);
  EXPECT_EQ(s.Cell(40, 23).ch, 205);
  EXPECT_EQ(s.Cell(75, 12).ch, 186);
  // Seven columns of 19 entries at screen columns 4, 14, ... 64 and rows 3 to 21.
  EXPECT_EQ(s.TextAt(4, 3, 5), "123 {");
  EXPECT_EQ(s.TextAt(4, 21, 3), "141");
  EXPECT_EQ(s.TextAt(14, 3, 3), "142");
  EXPECT_EQ(s.TextAt(64, 3, 3), "237");
  EXPECT_EQ(s.TextAt(64, 21, 5), "255 \xFF");
  EXPECT_EQ(s.TextAt(4, 22, 3), "   ");
  // Numbers in yellow on CurFore taken as a background (14 mod 8 = brown), the character in
  // yellow on CurBack.
  EXPECT_EQ(s.Cell(4, 3).attr, 0x6E);
  EXPECT_EQ(s.Cell(8, 3).attr, 0x0E);
}

TEST(CharTable, GSetsTheCharacterAndRestoresTheDesign) {
  HeadlessSession s;
  s.Start();
  s.ed.design.CharGrid.Set(4, 3, 'Q');
  s.ed.design.ForeGrid.Set(4, 3, 7);
  s.ed.design.Used = UsedArea{1, 79, 1, 24};
  s.Loop("g177{Enter}");
  EXPECT_EQ(s.ed.design.DrawChar, 177);
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 177);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{177, 0x0E}));
  EXPECT_EQ(s.Cell(4, 3), (ScreenCell{'Q', 0x07}));
  EXPECT_EQ(s.Cell(2, 2).ch, 32);  // the frame is gone
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
  HeadlessSession t;
  t.Run("{F10}g{Enter}");
  EXPECT_TRUE(t.ed.state.CursorMode);
  EXPECT_EQ(t.ed.design.DrawChar, 219);
  EXPECT_EQ(t.TextAt(67, 25, 11), "Cursor mode");
}

}  // namespace
}  // namespace velm
