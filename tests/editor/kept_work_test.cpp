// Key scripts through the whole editor: what the user draws is saved, and no cancelled or
// finished command changes a cell it should not. Each test runs in a fresh temporary folder.
#include <gtest/gtest.h>

#include "files/design_file.h"
#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::Repeat;

class KeptWork : public test::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    s.Start();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    FileError error;
    ASSERT_TRUE(WriteWholeFile(name, bytes, &error)) << error.reason;
  }
  // The design a saved file holds, as the loader reads it.
  static Design Saved(const std::string& name) {
    const DesignFileRead read = ReadDesignFile(Read(name));
    EXPECT_TRUE(read.ok) << read.reason;
    return read.loaded.design;
  }
  static std::string CharsAt(const Design& d, int col, int row, int length) {
    std::string text;
    for (int c = col; c < col + length; ++c) text.push_back(static_cast<char>(d.CharGrid.Get(c, row)));
    return text;
  }

  HeadlessSession s;
};

TEST_F(KeptWork, TextTypedBeforeAnyMoveIsSaved) {
  s.Loop("THELLO{Enter}" "Sdemo{Enter}F");
  const Design saved = Saved("DEMO.VSD");
  EXPECT_EQ(saved.Used, (UsedArea{40, 44, 12, 12}));
  EXPECT_EQ(CharsAt(saved, 40, 12, 5), "HELLO");
  // Ctrl-T text to the left of where the cursor ever was is kept too.
  s.Loop("{Down}{Ctrl-T}abcdef{Enter}" "Sdemo{Enter}F");
  EXPECT_EQ(CharsAt(Saved("DEMO.VSD"), 37, 13, 6), "abcdef");
}

TEST_F(KeptWork, BoxAndFillFromTheStartCellKeepTheirEdges) {
  // The cursor never stands on column 40 after a move, yet the box's right edge lies there.
  s.Loop("bs" + Repeat("{Left}", 5) + Repeat("{Down}", 3) + "{Enter}" "Sdemo{Enter}F");
  Design saved = Saved("DEMO.VSD");
  EXPECT_EQ(saved.Used, (UsedArea{35, 40, 12, 15}));
  EXPECT_EQ(saved.CharGrid.Get(40, 12), 191);  // upper right
  EXPECT_EQ(saved.CharGrid.Get(40, 15), 217);  // lower right
  // A fill's far corner on a row the cursor never reached.
  s.Loop("{Ctrl-L}f{Up}{Up}{Right}{Enter}f" "Sdemo{Enter}F");
  saved = Saved("DEMO.VSD");
  EXPECT_EQ(saved.Used.FirstCol, 1);
  EXPECT_EQ(saved.Used.LastRow, 15);
  EXPECT_EQ(saved.CharGrid.Get(1, 15), 219);
}

TEST_F(KeptWork, DrawModeWithFiveRightsSavesSixCells) {
  s.Loop("{F10}" + Repeat("{Right}", 5) + "Sdemo{Enter}F");
  const Design saved = Saved("DEMO.VSD");
  EXPECT_EQ(saved.Used, (UsedArea{40, 45, 12, 12}));
  EXPECT_EQ(CharsAt(saved, 40, 12, 6), std::string(6, '\xDB'));
}

TEST_F(KeptWork, ASingleRowOffRow12SurvivesAProgramSave) {
  s.Loop(Repeat("{Up}", 7) + "TABC{Enter}" "Sdemo{Enter}Pnn" "Sdemo{Enter}F");
  const std::string pascal = Read("DEMO.PAS");
  EXPECT_NE(pascal.find("gotoxy(40,5);\r\nwrite('ABC');\r\n"), std::string::npos) << pascal;
  const Design saved = Saved("DEMO.VSD");
  EXPECT_EQ(saved.Used, (UsedArea{40, 42, 5, 5}));
  EXPECT_EQ(CharsAt(saved, 40, 5, 3), "ABC");
}

TEST_F(KeptWork, LoadingInDrawModePaintsNothing) {
  Design design;
  ResetDesign(design);
  design.Used = {39, 41, 12, 12};
  for (int col = 39; col <= 41; ++col) {
    design.CharGrid.Set(col, 12, static_cast<std::uint8_t>('a' + col - 39));
    design.ForeGrid.Set(col, 12, 3);
  }
  Write("PIC.VSD", DesignFileBytes(design));
  s.Loop("{F10}{Right}" "Lpic{Enter}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'b');
  EXPECT_EQ(s.ed.design.ForeGrid.Get(40, 12), 3);
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));  // the cursor block shows where it is
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");

  // A missing file, and a name prompt left with Esc, in Draw mode.
  for (const char* keys : {"Lnothere{Enter}", "Lxy{Esc}{Enter}"}) {
    s.Loop("{F10}{Right}");
    s.ed.design.CharGrid.Set(40, 12, 'Q');
    s.Loop(keys);
    EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'Q') << keys;
    EXPECT_TRUE(s.ed.state.CursorMode) << keys;
  }
}

TEST_F(KeptWork, ALoadedAreaStaysAsTheFileSaysUntilTheUserStoresACell) {
  Design design;
  ResetDesign(design);
  design.Used = {10, 11, 5, 5};
  design.CharGrid.Set(10, 5, 'o');
  Write("PIC.VSD", DesignFileBytes(design));
  s.Loop("Lpic{Enter}");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 5, 5}));  // the cursor at 40, 12 adds nothing
  s.Loop("THI{Enter}");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 41, 5, 12}));
}

TEST_F(KeptWork, EnterEndsAnEraseWithTheDrawCharacterAsADrawModeMoveWould) {
  s.ed.design.CurFore = 10;
  s.ed.design.DrawChar = 'x';
  s.Loop("{F10}d{Right}{Right}{Enter}n");
  const Design& d = s.ed.design;
  EXPECT_EQ(CharsAt(d, 40, 12, 3), "xxx");
  EXPECT_EQ(d.ForeGrid.Get(42, 12), 10);
  EXPECT_EQ(s.Cell(42, 12), (ScreenCell{'x', 0x0A}));
}

TEST_F(KeptWork, EscAtTheFillQuestionFillsNothingAndAsksNothingMore) {
  s.Loop("f{Right}{Right}{Enter}{Esc}");
  const Design& d = s.ed.design;
  EXPECT_EQ(CharsAt(d, 40, 12, 3), "   ");
  EXPECT_EQ(d.ForeGrid.Get(41, 12), 0);
  EXPECT_FALSE(s.ed.state.FillPending);
  EXPECT_EQ(s.TextAt(1, 1, 20), std::string(20, ' '));  // no exit question
  EXPECT_EQ(s.Cell(42, 12), (ScreenCell{219, 0x0E}));   // the cursor block where it was
  s.Loop("{Enter}b");  // nothing pending any more: Enter asks nothing, b is a command again
  EXPECT_EQ(CharsAt(d, 40, 12, 3), "   ");
  EXPECT_TRUE(s.ed.state.BoxPending);
}

TEST_F(KeptWork, ADeclinedExitDropsAPendingFill) {
  s.Loop("f{Right}{Right}{Esc}n{Enter}");
  EXPECT_FALSE(s.exited);
  EXPECT_FALSE(s.ed.state.FillPending);
  EXPECT_EQ(CharsAt(s.ed.design, 40, 12, 3), "   ");
  EXPECT_EQ(s.TextAt(1, 1, 20), std::string(20, ' '));  // no fill question
}

TEST_F(KeptWork, Backgrounds8To15SaveAndLoadAsTheyAre) {
  s.Loop("CB8{Enter}" "{F10}{Right}");  // the colour command stores background 8
  for (int back = 9; back <= 15; ++back) {  // an ANSI screen stores 8 to 15, blink bit and all
    s.ed.design.CharGrid.Set(40 + back - 7, 12, 'A');
    s.ed.design.BackGrid.Set(40 + back - 7, 12, static_cast<std::uint8_t>(back));
  }
  s.ed.design.Used.LastCol = 48;
  s.Loop("Sdemo{Enter}F");
  const std::string first = Read("DEMO.VSD");
  s.Loop("Ldemo{Enter}" "Sdemo{Enter}F");
  EXPECT_EQ(Read("DEMO.VSD"), first);
  for (int col = 41; col <= 48; ++col) EXPECT_EQ(s.ed.design.BackGrid.Get(col, 12), col - 33) << col;
}

}  // namespace
}  // namespace velm
