#include "commands/text_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::Repeat;

// The grid characters of row `row` from `col` on.
std::string GridText(const Design& d, int col, int row, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text.push_back(static_cast<char>(d.CharGrid.Get(c, row)));
  return text;
}

TEST(TextKey, EmptyLinePlacesNothingAndSetsCursorMode) {
  HeadlessSession s;
  s.Run("{F10}T{Enter}");  // from Draw mode
  const EditorState& st = s.ed.state;
  EXPECT_TRUE(st.CursorMode);
  EXPECT_EQ(st.CursorCol, 40);
  EXPECT_EQ(st.CursorRow, 12);
  EXPECT_EQ(s.ed.design.CharGrid.Get(41, 12), 32);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
}

// A session started with CurFore 12 on CurBack 1 and background 3 under the cursor.
void StartColoured(HeadlessSession& s) {
  s.Start();
  s.ed.design.CurFore = 12;
  s.ed.design.CurBack = 1;
  s.ed.design.BackGrid.Set(40, 12, 3);
}

TEST(TextKey, TypesOnTheCellsBackgroundUnderABlockCursor) {
  HeadlessSession s;
  StartColoured(s);
  s.Loop("tHi");  // small t acts as T; the script stops while the line is typed
  EXPECT_EQ(s.TextAt(1, 1, 41), "Key in text at current cursor position...");
  EXPECT_EQ(s.Cell(1, 1).attr & 0x0F, 14);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{'H', 0x3C}));
  EXPECT_EQ(s.monitor.LastCursor().col, 42);
  EXPECT_TRUE(s.monitor.LastCursor().block);
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");  // the StatusLine is not redrawn meanwhile
}

TEST(TextKey, PlacesInCurForeOnCurBackAndReturnsToTheFirstCharacter) {
  HeadlessSession s;
  StartColoured(s);
  s.Loop("tHi{Enter}");
  const Design& d = s.ed.design;
  const EditorState& st = s.ed.state;
  EXPECT_EQ(GridText(d, 40, 12, 2), "Hi");
  for (int col : {40, 41}) {
    EXPECT_EQ(d.ForeGrid.Get(col, 12), 12);
    EXPECT_EQ(d.BackGrid.Get(col, 12), 1);
    EXPECT_EQ(s.Cell(col, 12).attr, 0x1C);
  }
  EXPECT_EQ(st.CursorCol, 40);
  EXPECT_EQ(st.CursorRow, 12);
  EXPECT_TRUE(st.CursorMode);
  EXPECT_FALSE(s.monitor.LastCursor().block);
  EXPECT_EQ(d.Used, (UsedArea{40, 41, 12, 12}));  // placed text is used area at once
  EXPECT_EQ(s.TextAt(1, 1, 10), "          ");
}

TEST(TextKey, TextPastColumn80IsDropped) {
  HeadlessSession s;
  s.Run("{Ctrl-R}TABCDE{Enter}");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridText(d, 78, 12, 3), " AB");
  EXPECT_EQ(GridText(d, 1, 13, 5), "     ");  // nothing wraps into the next row of the grids
  EXPECT_EQ(s.ed.state.CursorCol, 79);
  EXPECT_EQ(d.Used.LastCol, 80);  // the text's last cell is used area, though no cursor gets there
}

// The echo keeps to the row: nothing wraps onto the next one, and Enter on row 24 does not
// scroll the screen with the StatusLine.
TEST(TextKey, TheEchoStopsAtColumn80) {
  {
    HeadlessSession s;  // the script runs out while the line is still being typed
    s.Run("{Ctrl-B}{Ctrl-R}TABCDE");
    EXPECT_EQ(s.TextAt(79, 24, 2), "AB");
    EXPECT_EQ(s.TextAt(1, 25, 8), "F1:Help ");  // the StatusLine, not the echo
  }
  {
    // Backspace takes the unseen E, D and C first, then the B shown at column 80.
    HeadlessSession s;
    s.Run("{Ctrl-B}{Ctrl-R}TABCDE{BS}{BS}{BS}{BS}X{Enter}");
    EXPECT_EQ(s.TextAt(79, 24, 2), "AX");
    EXPECT_EQ(s.ed.design.CharGrid.Get(80, 24), 'X');
    EXPECT_EQ(s.TextAt(1, 25, 8), "F1:Help ");
    EXPECT_EQ(s.TextAt(79, 23, 2), "  ");
  }
  {
    HeadlessSession s;  // Esc clears the line and its echo
    s.Run("{Ctrl-B}{Ctrl-R}T123{Esc}YZ{Enter}");
    EXPECT_EQ(s.TextAt(79, 24, 2), "YZ");
    EXPECT_EQ(s.TextAt(1, 25, 8), "F1:Help ");
  }
}

TEST(CentredTextKey, TypesOnTheCellsBackground) {
  HeadlessSession s;
  StartColoured(s);
  s.Loop("{Ctrl-T}abc");
  EXPECT_EQ(s.TextAt(39, 12, 3), "abc");
  EXPECT_EQ(s.Cell(39, 12).attr, 0x3C);  // the background of the start cell
  EXPECT_FALSE(s.ed.state.CursorMode);
}

TEST(CentredTextKey, PlacesCentredAndReturnsWithEnterInLastKey) {
  HeadlessSession s;
  StartColoured(s);
  s.Loop("{Ctrl-T}abc{Enter}");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridText(d, 39, 12, 3), "abc");
  EXPECT_EQ(d.ForeGrid.Get(39, 12), 12);
  EXPECT_EQ(d.BackGrid.Get(41, 12), 1);
  EXPECT_EQ(s.Cell(41, 12).attr, 0x1C);
  EXPECT_EQ(s.ed.state.LastKey, 13);
  EXPECT_EQ(s.ed.state.CursorCol, 39);
  EXPECT_EQ(s.ed.state.CursorRow, 12);  // Enter in LastKey: no Ctrl-T jump to row 2
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(d.Used, (UsedArea{39, 41, 12, 12}));
}

TEST(CentredTextKey, GrowsLeftOneColumnForEveryTwoCharacters) {
  const int expected[] = {40, 39, 39, 38, 38};
  for (int length = 1; length <= 5; ++length) {
    HeadlessSession s;
    s.Run("{Ctrl-T}" + Repeat("x", length));
    EXPECT_EQ(s.ed.state.CursorCol, expected[length - 1]) << length;
    EXPECT_EQ(s.TextAt(expected[length - 1], 12, length), Repeat("x", length));
  }
}

TEST(CentredTextKey, OnceAtColumnOneItStaysThere) {
  const std::string start = "{Ctrl-L}{Right}{Right}{Ctrl-T}";  // StartCol 3
  struct Step {
    const char* keys;
    int col;
  };
  for (const Step& step : {Step{"a", 3}, {"ab", 2}, {"abc", 2}, {"abcd", 1}, {"abcd{BS}", 1},
                           {"abcd{BS}{BS}{BS}", 1}}) {
    HeadlessSession s;
    s.Run(start + step.keys);
    EXPECT_EQ(s.ed.state.CursorCol, step.col) << step.keys;
  }
  HeadlessSession s;
  s.Run(start + "abcd{BS}{BS}{BS}{Enter}");
  EXPECT_EQ(GridText(s.ed.design, 1, 12, 4), "a   ");
  EXPECT_EQ(s.ed.state.CursorCol, 1);
  // Leftovers of the longer text stay on the screen, outside the design.
  EXPECT_EQ(s.TextAt(2, 12, 3), "bcd");
}

TEST(CentredTextKey, ColumnRule) {
  struct Case {
    int start, current, length, expected;
  };
  for (const Case& c : {Case{40, 40, 0, 40}, {40, 40, 1, 40}, {40, 39, 2, 39}, {3, 2, 4, 1},
                        {3, 1, 1, 1}, {1, 1, 0, 1}, {10, 10, 80, 1}, {80, 80, 1, 80}})
    EXPECT_EQ(CentredTextColumn(c.start, c.current, c.length), c.expected)
        << c.start << " " << c.current << " " << c.length;
}

TEST(CentredTextKey, BackspaceNeedsTwoCharacters) {
  struct Case {
    const char* keys;
    const char* placed;  // grid from the column the text ends up at
    int col;
  };
  for (const Case& c : {Case{"{Ctrl-T}a{BS}{Enter}", "a", 40},
                        {"{Ctrl-T}ab{BS}{Enter}", "a", 40},
                        {"{Ctrl-T}abc{BS}{BS}{BS}{Enter}", "a", 40},
                        {"{Ctrl-T}{BS}{Enter}", "", 40},
                        {"{Ctrl-T}{Enter}", "", 40}}) {
    HeadlessSession s;
    s.Run(c.keys);
    EXPECT_EQ(s.ed.state.LineBuffer, c.placed) << c.keys;
    EXPECT_EQ(s.ed.state.CursorCol, c.col) << c.keys;
    EXPECT_EQ(GridText(s.ed.design, 39, 12, 3), " " + std::string(c.placed) +
                                                    std::string(2 - std::string(c.placed).size(), ' '))
        << c.keys;
  }
}

TEST(CentredTextKey, EscTabAndExtendedKeysAreCharacters) {
  HeadlessSession s;
  s.Run("{Ctrl-T}{Esc}{Tab}x{Up}{Enter}");
  // Five characters: 27, 9, x, 0, 72 from column 38.
  const Design& d = s.ed.design;
  EXPECT_EQ(s.ed.state.LineBuffer, std::string("\x1b\tx\0H", 5));
  for (auto [col, ch] : {std::pair{38, 27}, {39, 9}, {40, 'x'}, {41, 0}, {42, 72}})
    EXPECT_EQ(d.CharGrid.Get(col, 12), ch) << col;
  EXPECT_FALSE(s.exited);  // the Esc was text, not the exit key
  EXPECT_NE(s.TextAt(1, 1, 12), "Are you sure");
}

TEST(CentredTextKey, TextPastColumn80IsDroppedAndNotShownOnTheNextRow) {
  HeadlessSession s;
  s.Run("{Ctrl-R}{Ctrl-T}ABCDEFGHIJ{Enter}");  // starts at 74, would run to 83
  EXPECT_EQ(s.TextAt(74, 12, 7), "ABCDEFG");
  EXPECT_EQ(s.TextAt(1, 13, 3), "   ");
  EXPECT_EQ(GridText(s.ed.design, 74, 12, 7), "ABCDEFG");
  EXPECT_EQ(GridText(s.ed.design, 1, 13, 3), "   ");
  EXPECT_EQ(s.ed.state.CursorCol, 74);
}

TEST(CentredTextKey, AtMost80Characters) {
  HeadlessSession s;
  s.Run("{Ctrl-L}{Ctrl-T}" + Repeat("y", 85) + "{Enter}");
  EXPECT_EQ(s.ed.state.LineBuffer.size(), 80u);
  EXPECT_EQ(GridText(s.ed.design, 1, 12, 80), Repeat("y", 80));
  EXPECT_EQ(s.ed.state.CursorCol, 1);
}

TEST(PastedText, IsPlacedAsTextAndRunsNoCommand) {
  // Lines that read as commands (E would erase, L load, Y record a teletype line).
  HeadlessSession s;
  s.Start();
  s.ed.design.CurFore = 12;
  s.ed.design.CurBack = 1;
  s.Loop("{Paste}abc{Enter}Line two{Enter}Eyes{EndPaste}");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridText(d, 40, 12, 3), "abc");
  EXPECT_EQ(GridText(d, 40, 13, 8), "Line two");
  EXPECT_EQ(GridText(d, 40, 14, 4), "Eyes");
  EXPECT_EQ(d.ForeGrid.Get(40, 13), 12);
  EXPECT_EQ(d.BackGrid.Get(40, 13), 1);
  EXPECT_EQ(s.Cell(40, 14), (ScreenCell{'E', 0x1C}));
  EXPECT_EQ(d.TeletypeCount, 0);
  EXPECT_EQ(s.TextAt(1, 1, 20), std::string(20, ' '));  // no question asked
  // Where T leaves the cursor: on the first character, in Cursor mode.
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
}

TEST(PastedText, IsClippedAtColumn80AndRow24) {
  HeadlessSession s;
  s.Run("{Ctrl-R}{Ctrl-B}{Up}{Left}{Paste}abcd{Enter}efgh{Enter}ijkl{EndPaste}");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridText(d, 78, 23, 3), "abc");
  EXPECT_EQ(GridText(d, 78, 24, 3), "efg");
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");  // no third line on the StatusLine
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
  EXPECT_EQ(s.Cell(1, 24).ch, 32);  // nothing wrapped onto the next row
  EXPECT_EQ(s.ed.state.CursorCol, 78);
  EXPECT_EQ(s.ed.state.CursorRow, 23);
}

TEST(PastedText, IsOneUndoStep) {
  HeadlessSession s;
  s.Run("Tkeep{Enter}{Down}{Paste}one{Enter}two{EndPaste}{Ctrl-Z}");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridText(d, 40, 12, 4), "keep");
  EXPECT_EQ(GridText(d, 40, 13, 3), "   ");
  EXPECT_EQ(GridText(d, 40, 14, 3), "   ");
  s.Loop("{Ctrl-Y}");
  EXPECT_EQ(GridText(s.ed.design, 40, 13, 3), "one");
  EXPECT_EQ(GridText(s.ed.design, 40, 14, 3), "two");
}

TEST(PastedText, AtAPromptTypesItsFirstLineOnly) {
  HeadlessSession s;
  s.Run("T{Paste}first{Enter}Ey{EndPaste}!{Enter}");
  EXPECT_EQ(GridText(s.ed.design, 40, 12, 7), "first! ");
  EXPECT_EQ(GridText(s.ed.design, 40, 13, 2), "  ");
  // At a one-key question it is no answer.
  HeadlessSession t;
  t.Run("Tabc{Enter}E{Paste}yes{EndPaste}n");
  EXPECT_EQ(GridText(t.ed.design, 40, 12, 3), "abc");  // not erased
  HeadlessSession u;
  u.Run("{Esc}{Paste}y{EndPaste}n");
  EXPECT_FALSE(u.exited);
}

}  // namespace
}  // namespace velm
