#include "app/command_loop.h"

#include <gtest/gtest.h>

#include <set>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;

TEST(StartUp, CursorBlockStatusLineAndDefaults) {
  HeadlessSession s;
  s.Start();
  const EditorState& st = s.ed.state;
  EXPECT_EQ(st.CursorCol, 40);
  EXPECT_EQ(st.CursorRow, 12);
  EXPECT_TRUE(st.CursorMode);
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.ed.design.DrawChar, 219);
  EXPECT_TRUE(st.DirectWrite);
  EXPECT_TRUE(s.ed.design.Used.Empty());
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
}

TEST(StartUp, SlashMInAnyCaseAnywhereTurnsDirectWriteOff) {
  for (auto [argument, direct] :
       {std::pair{"", true}, {"/M", false}, {"/m", false}, {"x/mono", false}, {"M", true}}) {
    HeadlessSession s;
    s.Start(argument);
    EXPECT_EQ(s.ed.state.DirectWrite, direct) << argument;
    EXPECT_EQ(s.console.DirectVideo(), direct);
  }
}

TEST(CursorMoves, ClampAtTheEdgesAndGrowTheUsedArea) {
  HeadlessSession s;
  s.Run("{Ctrl-L}{Left}C{Ctrl-T}0{Enter}{Up}{Up}");  // Ctrl-T at C's question: row 2
  EXPECT_EQ(s.ed.state.CursorCol, 1);
  EXPECT_EQ(s.ed.state.CursorRow, 1);
  s.Loop("{Ctrl-R}{Right}{Ctrl-B}{Down}");
  EXPECT_EQ(s.ed.state.CursorCol, 79);
  EXPECT_EQ(s.ed.state.CursorRow, 24);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 79, 1, 24}));
  // Nothing was drawn in Cursor mode, and the cell left behind shows the design again.
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 32);
  EXPECT_EQ(s.Cell(40, 12).ch, 32);
  EXPECT_EQ(s.Cell(79, 24).ch, 219);
}

TEST(CursorMoves, UsedAreaGrowsFromTheFirstMove) {
  HeadlessSession s;
  s.Run("{Right}{Right}{Down}");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{41, 42, 12, 13}));
}

TEST(DrawMode, PaintsEveryCellLandedOnIncludingAtTheEdgeAndOnOtherKeys) {
  HeadlessSession s;
  s.Run("{F10}{Right}C{Ctrl-T}0{Enter}{Up}");
  const Design& d = s.ed.design;
  EXPECT_EQ(s.TextAt(67, 25, 9), "Draw mode");
  for (auto [col, row] : {std::pair{40, 12}, {41, 12}, {41, 2}, {41, 1}})
    EXPECT_EQ(d.CharGrid.Get(col, row), 219) << col << "," << row;
  EXPECT_EQ(d.ForeGrid.Get(41, 12), 14);
  EXPECT_EQ(d.CharGrid.Get(41, 3), 32);  // the jump paints only where it lands
  // Home, PgUp and F2 paint the cell under the cursor and do nothing else.
  HeadlessSession t;
  t.Run("{F10}");  // switching to Draw mode paints the cell at once
  EXPECT_EQ(t.ed.design.CharGrid.Get(40, 12), 219);
  for (const char* key : {"{Home}", "{PgUp}", "{F2}"}) {
    t.ed.design.CharGrid.Set(40, 12, 32);
    t.Loop(key);
    EXPECT_EQ(t.ed.design.CharGrid.Get(40, 12), 219) << key;
    EXPECT_EQ(t.ed.state.CursorCol, 40);
    EXPECT_EQ(t.ed.state.CursorRow, 12);
  }
}

// The readout must still be there while the loop waits for the next key, not only at the end
// of its own pass.
TEST(PositionReadout, ShownWhileTheNextKeyIsAwaitedAndGoneAfterIt) {
  struct Case {
    const char* keys;
    const char* readout;
  };
  for (const Case c : {Case{"{Ctrl-L}", "  1 12"}, Case{"{Ctrl-B}", " 40 24"},
                       Case{"{Ctrl-R}", " 79 12"}, Case{"{Ctrl-D}", " 40 12"},
                       Case{"C{Ctrl-T}0{Enter}", " 40  2"}}) {
    HeadlessSession s;
    s.Run(c.keys);  // runs until the script is out, in the wait for the next key
    EXPECT_EQ(s.TextAt(1, 1, 6), c.readout) << c.keys;
    s.Loop("x");
    EXPECT_EQ(s.TextAt(1, 1, 6), "      ") << c.keys;
  }
}

TEST(NamedVariables, CtrlDTogglesAndReports) {
  HeadlessSession s;
  s.Start();
  s.monitor.AddKeys("{Ctrl-D}");
  RunCommandPass(s.ed);
  EXPECT_FALSE(s.ed.state.NamedVariables);
  EXPECT_GE(s.monitor.Now(), 1000);
  // The readout follows the message.
  EXPECT_EQ(s.TextAt(1, 1, 20), " 40 12variables off.");
  s.monitor.AddKeys("{Ctrl-D}");
  RunCommandPass(s.ed);
  EXPECT_TRUE(s.ed.state.NamedVariables);
  EXPECT_EQ(s.TextAt(7, 1, 13), "variables on.");
}

TEST(Exit, EscAndYesEndsWithCodeZeroAndAGreyScreen) {
  HeadlessSession s;
  s.Run("{Esc}y");
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{32, 0x07}));
  EXPECT_EQ(s.Cell(1, 25), (ScreenCell{32, 0x07}));
}

TEST(Exit, NoReturnsToEditingWithTheStatusLineRedrawn) {
  HeadlessSession s;
  s.Run("{Esc}x");  // x beeps at the question
  EXPECT_EQ(s.TextAt(1, 1, 37), "Are you sure you want to exit? (Y/N) ");
  EXPECT_EQ(s.monitor.Bells(), 1);
  s.Loop("n");
  EXPECT_FALSE(s.exited);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
  s.Loop("{Right}{Esc}Y");
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.ed.state.CursorCol, 41);
}

TEST(Exit, EscWithAKeyWaitingDoesNotAsk) {
  HeadlessSession s;
  s.Run("{Esc}{ahead}{Right}");
  EXPECT_FALSE(s.exited);
  EXPECT_EQ(s.ed.state.CursorCol, 41);
  EXPECT_NE(s.TextAt(1, 1, 12), "Are you sure");
}

TEST(Keys, WithoutMeaningAreIgnoredWithoutASound) {
  HeadlessSession s;
  s.Run("qz9{Ctrl-A}{Tab}{F2}{End}{Ins}{Del}{F11}");
  EXPECT_EQ(s.monitor.Bells(), 0);
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_TRUE(s.ed.design.Used.Empty());
  EXPECT_EQ(s.Cell(40, 12).ch, 219);
}

TEST(CommandTable, EveryKeyHasOneEntry) {
  // Read from the table itself: a key listed twice would hide its second handler, and
  // FindCommand, which returns the first, cannot show that.
  std::set<int> keys;
  for (const Command& c : CommandTable()) {
    EXPECT_TRUE(keys.insert(c.key).second) << "key " << int{c.key} << " is listed twice";
    EXPECT_FALSE(c.key >= 'a' && c.key <= 'z') << "small letters are upper-cased first";
    EXPECT_NE(c.handler, nullptr) << "key " << int{c.key};
    EXPECT_EQ(FindCommand(c.key), &c);
  }
  EXPECT_GE(keys.size(), 14u);
}

}  // namespace
}  // namespace velm
