#include "commands/rectangles.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::Repeat;
using test::Path;

// CharGrid along a row, columns c1..c2.
std::string GridRow(const CellGrid& grid, int row, int c1, int c2) {
  std::string text;
  for (int col = c1; col <= c2; ++col) text.push_back(static_cast<char>(grid.Get(col, row)));
  return text;
}
std::string GridColumn(const CellGrid& grid, int col, int r1, int r2) {
  std::string text;
  for (int row = r1; row <= r2; ++row) text.push_back(static_cast<char>(grid.Get(col, row)));
  return text;
}

constexpr char kDoubleTop[] = "\xC9\xCD\xCD\xCD\xCD\xBB";     // 201 205 205 205 205 187
constexpr char kDoubleBottom[] = "\xC8\xCD\xCD\xCD\xCD\xBC";  // 200 205 205 205 205 188

TEST(Box, DoubleBoxFromEveryCornerOrderIsTheSameBox) {
  // The box from 40,12 to 45,15; the key script starts it at one corner and ends it at the
  // opposite one. The cursor always ends on the lower-right corner.
  struct Corners {
    int from_col, from_row, to_col, to_row;
  };
  HeadlessSession forward;
  forward.Run("bd" + Path(40, 12, 45, 15) + "{Enter}");
  const Design& f = forward.ed.design;
  EXPECT_EQ(GridRow(f.CharGrid, 12, 40, 45), kDoubleTop);
  EXPECT_EQ(GridRow(f.CharGrid, 15, 40, 45), kDoubleBottom);
  EXPECT_EQ(GridColumn(f.CharGrid, 40, 13, 14), "\xBA\xBA");
  EXPECT_EQ(GridColumn(f.CharGrid, 45, 13, 14), "\xBA\xBA");
  EXPECT_EQ(f.CharGrid.Get(42, 13), 32);  // the inside stays as it was
  EXPECT_EQ(f.ForeGrid.Get(41, 12), 14);
  EXPECT_EQ(forward.Cell(41, 12), (ScreenCell{205, 0x0E}));
  EXPECT_EQ(forward.Cell(40, 15), (ScreenCell{200, 0x0E}));

  for (const Corners c : {Corners{45, 15, 40, 12}, {45, 12, 40, 15}, {40, 15, 45, 12}}) {
    HeadlessSession s;
    s.Run(Path(40, 12, c.from_col, c.from_row) + "bd" +
          Path(c.from_col, c.from_row, c.to_col, c.to_row) + "{Enter}");
    SCOPED_TRACE(testing::Message() << "from " << c.from_col << "," << c.from_row);
    EXPECT_EQ(s.ed.design.CharGrid, f.CharGrid);
    EXPECT_EQ(s.ed.design.ForeGrid, f.ForeGrid);
    EXPECT_EQ(s.ed.design.BackGrid, f.BackGrid);
    EXPECT_EQ(s.ed.state.CursorCol, 45);
    EXPECT_EQ(s.ed.state.CursorRow, 15);
    EXPECT_EQ(s.ed.state.AnchorCol, 40);
    EXPECT_EQ(s.ed.state.AnchorRow, 12);
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.Row(row), forward.Row(row)) << row;
  }
}

TEST(Box, DegenerateBoxesShowTheCharactersDrawnLast) {
  struct Case {
    const char* name;
    const char* moves;
    bool along_row;  // read the result along row 12, else along column 40
    const char* expected;
  };
  const Case cases[] = {
      {"one cell", "", true, "\xD9"},                                     // lower right only
      {"one row", "{Right}{Right}{Right}", true, "\xC0\xC4\xC4\xD9"},      // 192 196 196 217
      {"one column", "{Down}{Down}{Down}", false, "\xBF\xB3\xB3\xD9"},    // 191 179 179 217
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Run(std::string("bs") + c.moves + "{Enter}");
    const std::string expected = c.expected;
    const int last = 40 + static_cast<int>(expected.size()) - 1;
    const int last_row = 12 + static_cast<int>(expected.size()) - 1;
    const CellGrid& grid = s.ed.design.CharGrid;
    EXPECT_EQ(c.along_row ? GridRow(grid, 12, 40, last) : GridColumn(grid, 40, 12, last_row),
              expected)
        << c.name;
    // Nothing beside the line.
    EXPECT_EQ(grid.Get(40, 11), 32) << c.name;
    EXPECT_EQ(c.along_row ? grid.Get(40, 13) : grid.Get(41, 12), 32) << c.name;
  }
}

TEST(Box, StyleCInLowerCaseUsesTheDrawCharacterAndOtherKeysAreIgnored) {
  HeadlessSession s;
  s.Start();
  s.ed.design.DrawChar = 'A';
  // x, Ctrl-B and F9 are ignored at the style question without a sound: Ctrl-B does not
  // move the cursor, since the loop still sees the B that started the command. F9 is taken
  // whole, so its scan code 67 is not read as the letter C.
  s.Loop("bx{Ctrl-B}{F9}d{Right}{Right}{Down}{Down}{Enter}");
  EXPECT_EQ(s.ed.state.BoxStyle, 'd');
  EXPECT_EQ(s.monitor.Bells(), 0);
  HeadlessSession t;
  t.Start();
  t.ed.design.DrawChar = 'A';
  t.Loop("bq{Ctrl-B}c{Right}{Right}{Down}{Down}{Enter}");
  EXPECT_EQ(t.ed.state.BoxStyle, 'c');
  EXPECT_EQ(t.monitor.Bells(), 0);
  const CellGrid& grid = t.ed.design.CharGrid;
  EXPECT_EQ(GridRow(grid, 12, 40, 42), "AAA");
  EXPECT_EQ(GridRow(grid, 13, 40, 42), "A A");
  EXPECT_EQ(GridRow(grid, 14, 40, 42), "AAA");
  EXPECT_EQ(t.ed.state.CursorRow, 14);
}

TEST(Box, BSwitchesToCursorModeAndTheTableFrameIsNotStored) {
  HeadlessSession s;
  s.Run("{F10}bd{Right}{Right}{Down}{Enter}");
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.ed.design.CharGrid.Get(42, 13), 188);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");  // Enter redraws the StatusLine
  // store = false writes the screen only.
  HeadlessSession t;
  t.Start();
  DrawBox(t.ed, 1, 1, 80, 25, 'S', false);
  EXPECT_EQ(t.Cell(1, 1).ch, 218);
  EXPECT_EQ(t.Cell(80, 25).ch, 217);
  EXPECT_EQ(t.Cell(80, 24).ch, 179);
  EXPECT_EQ(t.Cell(1, 2).ch, 179);  // the last cell was written without scrolling the screen
  EXPECT_EQ(t.ed.design.CharGrid.Get(1, 1), 32);
}

TEST(Box, CornersOffTheGridWriteNothingOutsideIt) {
  // A cursor left beyond column 80 (after a teletype line) can be a corner.
  HeadlessSession s;
  s.Start();
  const ScreenCell status = s.Cell(1, 25);
  DrawBox(s.ed, 78, 3, 90, 5, 'D', true);
  EXPECT_EQ(GridRow(s.ed.design.CharGrid, 3, 78, 80), "\xC9\xCD\xCD");
  EXPECT_EQ(GridRow(s.ed.design.CharGrid, 4, 78, 80), "\xBA  ");
  EXPECT_EQ(s.Cell(1, 25), status);
  EraseArea(s.ed, 79, 200, 3, 40);
  EXPECT_EQ(GridRow(s.ed.design.CharGrid, 3, 78, 80), "\xC9  ");
}

TEST(Fill, BackgroundFillKeepsTheCharactersAndRecolours) {
  HeadlessSession s;
  s.Start();
  for (int col = 40; col <= 42; ++col) s.ed.design.CharGrid.Set(col, 12, 'A');
  s.ed.design.CurBack = 1;
  // At the fill question other keys are ignored: Ctrl-B does not move the cursor to row 24.
  s.Loop("f{Right}{Right}{Enter}x{Ctrl-B}b");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridRow(d.CharGrid, 12, 40, 42), "AAA");
  for (int col = 40; col <= 42; ++col) {
    EXPECT_EQ(d.ForeGrid.Get(col, 12), 14);
    EXPECT_EQ(d.BackGrid.Get(col, 12), 1);
  }
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{32, 0x1E}));  // blanks on the new background
  EXPECT_EQ(s.Cell(41, 12), (ScreenCell{32, 0x1E}));
  EXPECT_EQ(s.Cell(42, 12), (ScreenCell{219, 0x1E}));  // the cursor block on its cell
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.ed.state.LastKey, 'b');
  EXPECT_FALSE(s.ed.state.FillPending);
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(41, 12), (ScreenCell{'A', 0x1E}));
}

TEST(Fill, ForegroundFillStoresTheDrawCharacterAndSetsCursorMode) {
  HeadlessSession s;
  s.Start();
  s.ed.design.DrawChar = 177;
  s.Loop("{F10}f{Left}{Up}{Enter}F");
  EXPECT_TRUE(s.ed.state.CursorMode);
  const Design& d = s.ed.design;
  EXPECT_EQ(GridRow(d.CharGrid, 11, 39, 40), "\xB1\xB1");
  EXPECT_EQ(GridRow(d.CharGrid, 12, 39, 40), "\xB1\xB1");
  EXPECT_EQ(s.Cell(39, 12), (ScreenCell{177, 0x0E}));
  EXPECT_EQ(s.ed.state.CursorCol, 40);  // the lower-right corner
  EXPECT_EQ(s.ed.state.CursorRow, 12);
}

TEST(AreaErase, KeepsBackgroundsAndSetsTheForegroundToCurBack) {
  HeadlessSession s;
  s.Start();
  for (int col = 40; col <= 42; ++col) {
    s.ed.design.CharGrid.Set(col, 12, 'A');
    s.ed.design.ForeGrid.Set(col, 12, 12);
    s.ed.design.BackGrid.Set(col, 12, 1);
  }
  s.ed.design.CurBack = 2;
  s.Loop("d{Right}{Right}{Enter}y");
  const Design& d = s.ed.design;
  EXPECT_EQ(GridRow(d.CharGrid, 12, 40, 42), "   ");
  for (int col = 40; col <= 42; ++col) {
    EXPECT_EQ(d.ForeGrid.Get(col, 12), 2) << col;
    EXPECT_EQ(d.BackGrid.Get(col, 12), 1) << col;
  }
  EXPECT_EQ(s.Cell(41, 12), (ScreenCell{32, 0x2E}));  // CurFore on CurBack
  RedrawDesign(s.ed);
  EXPECT_EQ(s.Cell(41, 12), (ScreenCell{32, 0x12}));  // blank on the old background
}

TEST(AreaErase, DInDrawModePaintsTheWayAndEndsWithTheDrawCharacterInTheCurrentColours) {
  HeadlessSession s;
  s.Start();
  s.ed.design.CurFore = 10;
  s.ed.design.DrawChar = 177;
  s.Loop("{F10}d{Right}{Right}{Enter}y");
  const Design& d = s.ed.design;
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_EQ(GridRow(d.CharGrid, 12, 40, 42), "  \xB1");
  EXPECT_EQ(d.ForeGrid.Get(41, 12), 0);
  EXPECT_EQ(d.ForeGrid.Get(42, 12), 10);
  EXPECT_EQ(s.Cell(42, 12), (ScreenCell{177, 0x0A}));
}

TEST(AreaErase, AnsweredNoChangesNothingAndLeavesNoSecondCursorBlock) {
  HeadlessSession s;
  s.Start();
  s.ed.design.CharGrid.Set(39, 11, 'A');
  s.ed.design.ForeGrid.Set(39, 11, 3);
  // Started at the lower-right, so the corners are exchanged and the cursor jumps to 40,12.
  s.Loop("d{Left}{Up}{Enter}n");
  EXPECT_EQ(s.ed.design.CharGrid.Get(39, 11), 'A');
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_FALSE(s.ed.state.ErasePending);
  EXPECT_EQ(s.Cell(39, 11), (ScreenCell{'A', 0x03}));
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));
}

TEST(PendingFlags, CombinationsOfBFDAndEnter) {
  // The cell 41,12 holds an X; the rectangle is 40,12 to 42,13, so 41,12 lies on the box
  // outline, in the fill and in the erase: 205 drawn, 219 filled, 32 erased, X untouched.
  struct Case {
    const char* name;
    const char* commands;  // typed at 40,12
    const char* after;     // typed after the moves and Enter
    std::uint8_t cell;
    bool box, fill, erase;  // flags afterwards
  };
  const Case cases[] = {
      {"B alone draws", "bd", "", 205, false, false, false},
      {"F alone fills", "f", "f", 219, false, false, false},
      {"D alone erases on Yes", "d", "y", 32, false, false, false},
      {"D alone, No", "d", "n", 'X', false, false, false},
      {"B then F: nothing", "bdf", "", 'X', false, false, false},
      {"F then B: nothing", "fbd", "", 'X', false, false, false},
      {"D then B: draws, then offers the erase", "dbd", "n", 205, false, false, false},
      {"D then B, erase Yes", "dbd", "y", 32, false, false, false},
      {"B then D: D cancels the box", "bdd", "n", 'X', false, false, false},
      {"F then D: fills, erase stays pending", "fd", "f", 219, false, false, true},
      {"D then F: the same", "df", "f", 219, false, false, true},
      {"F then D, second Enter erases", "fd", "f{Enter}y", 32, false, false, false},
      {"all three: nothing, erase stays", "dbdf", "", 'X', false, false, true},
      {"nothing pending", "", "", 'X', false, false, false},
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Start();
    s.ed.design.CharGrid.Set(41, 12, 'X');
    s.Loop(std::string(c.commands) + "{Right}{Right}{Down}{Enter}" + c.after);
    const EditorState& st = s.ed.state;
    EXPECT_EQ(s.ed.design.CharGrid.Get(41, 12), c.cell) << c.name;
    EXPECT_EQ(st.BoxPending, c.box) << c.name;
    EXPECT_EQ(st.FillPending, c.fill) << c.name;
    EXPECT_EQ(st.ErasePending, c.erase) << c.name;
    // Every question was answered and the loop waits for a command again.
    EXPECT_EQ(s.TextAt(1, 1, 40), std::string(40, ' ')) << c.name;
    EXPECT_EQ(s.monitor.Bells(), 0) << c.name;
  }
}

TEST(PendingFlags, EnterWithNothingPendingDoesNotRedrawTheStatusLine) {
  HeadlessSession s;
  s.Start();
  s.screen.Put(1, 25, {'?', 0x07});
  s.monitor.AddKeys("{Enter}");
  RunCommandPass(s.ed);
  EXPECT_EQ(s.Cell(1, 25).ch, '?');
  s.monitor.AddKeys("b");
  s.monitor.AddKeys("d{ahead}{Enter}");  // Enter already waiting when the box prompt holds
  RunCommandPass(s.ed);
  RunCommandPass(s.ed);
  EXPECT_EQ(s.Cell(1, 25).ch, 'F');
}

TEST(Prompts, CornerPromptsEndWithTheEnterSymbolAndStayUntilAKey) {
  struct Case {
    const char* keys;
    const char* text;
  };
  const Case cases[] = {
      {"bd", "Move cursor to opposite diagonal corner of box and press \x11\xC4\xD9"},
      {"f", "Move cursor to opposite diagonal of area to fill and press \x11\xC4\xD9"},
      {"d", "Move cursor to opposite diagonal corner to delete and press \x11\xC4\xD9"},
      {"f{Enter}", "<B>ackground fill, or <F>oreground fill"},
      {"d{Enter}", "Are you sure you want to erase this portion of the screen? (Y/N)? "},
      {"e", "Are you sure you want to erase the screen and start over? (Y/N)"},
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Run(c.keys);  // the script runs out while the prompt waits
    const std::string text = c.text;
    EXPECT_EQ(s.TextAt(1, 1, static_cast<int>(text.size())), text) << c.keys;
  }
  HeadlessSession s;
  s.Run("b");
  const std::string style = "Current draw char  Double line  Single line  (C/D/S)? ";
  EXPECT_EQ(s.TextAt(1, 1, static_cast<int>(style.size())), style);
  EXPECT_EQ(s.Cell(1, 1).attr, 0x0F);   // C
  EXPECT_EQ(s.Cell(2, 1).attr, 0x0E);   // urrent
  EXPECT_EQ(s.Cell(20, 1).attr, 0x0F);  // D
  EXPECT_EQ(s.Cell(33, 1).attr, 0x0F);  // S
  EXPECT_EQ(s.Cell(45, 1).attr, 0x0E);
  EXPECT_EQ(s.Cell(46, 1).attr, 0x0F);  // (C/D/S)?
}

TEST(EraseAll, NoChangesNothingYesStartsOverAtTheCentre) {
  HeadlessSession s;
  s.Start();
  s.Loop("bd{Right}{Down}{Enter}{F10}{Up}");
  s.ed.design.InputFieldCount = 3;
  s.ed.design.HasInputFields = true;
  s.ed.design.HasTeletype = true;
  const Design before = s.ed.design;
  s.Loop("en");
  EXPECT_EQ(s.ed.design.CharGrid, before.CharGrid);
  EXPECT_EQ(s.ed.design.Used, before.Used);
  EXPECT_EQ(s.ed.design.InputFieldCount, 3);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_EQ(s.Cell(40, 12).ch, 201);

  s.ed.design.CurBack = 1;
  s.Loop("eY");
  const Design& d = s.ed.design;
  EXPECT_EQ(d.Used, (UsedArea{40, 40, 12, 12}));
  EXPECT_EQ(d.InputFieldCount, 0);
  EXPECT_FALSE(d.HasInputFields);
  EXPECT_TRUE(d.HasTeletype);  // kept, as a reset always does
  for (int col = 1; col <= 80; ++col)
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(d.CharGrid.Get(col, row), 32);
      ASSERT_EQ(d.ForeGrid.Get(col, row), 0);
    }
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));
  EXPECT_EQ(s.Cell(40, 11).ch, 32);
  EXPECT_EQ(s.Cell(40, 11).attr & 0x70, 0x10);  // cleared in the colours in force
  EXPECT_EQ(s.Cell(41, 13).ch, 32);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
}

}  // namespace
}  // namespace velm
