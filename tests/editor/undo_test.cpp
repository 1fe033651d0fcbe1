#include "editor/undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "files/design_file.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;
using test::Path;
using test::Repeat;

// Everything a design file can hold, whatever the UsedArea: the file's bytes and the whole
// grids and tables behind them.
struct DesignPicture {
  std::string file;
  CellGrid chars, fores, backs;
  InputFieldTable fields;
  TeletypeTable teletypes;
  bool operator==(const DesignPicture&) const = default;
};

// Failures show the design file's header and where the grids differ from a blank design.
void PrintTo(const DesignPicture& p, std::ostream* os) {
  std::string header = p.file.substr(0, 60);
  for (char& c : header)
    if (c == '\r' || c == '\n') c = ' ';
  *os << "file of " << p.file.size() << " bytes: " << header << "...; cells:";
  for (int row = 1; row <= kGridRows; ++row)
    for (int col = 1; col <= kGridColumns; ++col)
      if (p.chars.Get(col, row) != 32 || p.fores.Get(col, row) != 0 || p.backs.Get(col, row) != 0)
        *os << " " << col << "," << row << "=" << int{p.chars.Get(col, row)} << "/"
            << int{p.fores.Get(col, row)} << "/" << int{p.backs.Get(col, row)};
}

DesignPicture PictureOf(const HeadlessSession& s) {
  const Design& d = s.ed.design;
  return {DesignFileBytes(d), d.CharGrid, d.ForeGrid, d.BackGrid, d.InputFields,
          d.Teletypes};
}

// Every cell of rows 2..24 inside the UsedArea shows what the grids hold, but the cursor's.
bool ScreenShowsDesign(const HeadlessSession& s) {
  const Design& d = s.ed.design;
  for (int row = std::max<int>(2, d.Used.FirstRow); row <= std::min<int>(24, d.Used.LastRow); ++row)
    for (int col = std::max<int>(1, d.Used.FirstCol); col <= std::min<int>(80, d.Used.LastCol); ++col) {
      if (col == s.ed.state.CursorCol && row == s.ed.state.CursorRow) continue;
      if (s.Cell(col, row).ch != d.CharGrid.Get(col, row)) return false;
    }
  return true;
}

// Each test runs in a folder of its own, for the files that loads and saves use.
struct Undo : test::InTempFolder {
  HeadlessSession s;
};

// Something to undo over: a double box at 40..43 x 12..14 in colour 12 on 1, cells painted
// beside it, and an A stored at 40, 12 with R, the cursor there in Cursor mode. It ends with a
// change: a step takes back the cursor's trail since the change before it, so the UsedArea
// comes back as it stood then.
const std::string kStartDesign = "ct12{Enter}cb1{Enter}bd" + Path(40, 12, 43, 14) + "{Enter}" +
                                 "{F10}{Right}{Right}{F10}" + Path(45, 14, 40, 12) +
                                 "r65{Enter}{F10}";

struct StepCase {
  const char* kind;
  std::string setup;    // after kStartDesign
  std::string command;  // the keys of the one step
};

TEST_F(Undo, EachKindOfStepIsUndoneAndRedoneExactly) {
  const StepCase cases[] = {
      {"box", "", "bs" + Path(40, 12, 50, 20) + "{Enter}"},
      {"fill", "", "f" + Path(40, 12, 44, 16) + "{Enter}f"},
      {"background fill", "", "f" + Path(40, 12, 44, 16) + "{Enter}b"},
      {"area erase", "", "d" + Path(40, 12, 42, 13) + "{Enter}y"},
      {"erase of the whole screen", "", "ey"},
      {"text", "", "THELLO{Enter}"},
      {"centred text", "", "{Ctrl-T}MIDDLE{Enter}"},
      {"integer field", "", "IIAGE{Enter}"},
      {"string field", "", "ISNAME{Enter}8{Enter}"},
      {"teletype line", "", "Y1000{Enter}20{Enter}HELLO{Enter}"},
      {"load", "Sdemo{Enter}Fey" + Path(40, 12, 30, 5) + "THERE{Enter}", "Ldemo{Enter}"},
      {"draw character by number", "", "r66{Enter}"},
      {"draw character from the table", "", "g200{Enter}"},
      {"a run of Draw-mode painting", "", "{F10}{Right}{Right}{Down}{Ctrl-B}{Ctrl-L}{Left}{F10}"},
      {"block copy", "",
       "{Ctrl-K}B" + Path(40, 12, 43, 14) + "{Ctrl-K}K" + Path(43, 14, 50, 5) + "{Ctrl-K}CCY"},
      {"block move", "",
       "{Ctrl-K}B" + Path(40, 12, 43, 14) + "{Ctrl-K}K" + Path(43, 14, 41, 13) + "{Ctrl-K}CMY"},
      {"ASCII import merged", "", "Apic{Enter}Y"},
      {"ASCII import over an erased screen", "", "Apic{Enter}NY"},
      {"ANSI import", "", "Lpic.ans{Enter}"},
  };
  std::ofstream("PIC.ANS", std::ios::binary) << "\x1b[1;31mHello\r\n\x1b[0;5;44mWorld\x1b[25;80HZ";
  std::ofstream("PIC.ASC", std::ios::binary) << "HELLO WORLD\r\n\r\n  and a third line\n";
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.kind);
    HeadlessSession t;  // a fresh editor for every row
    t.Run(kStartDesign + c.setup);
    const DesignPicture before = PictureOf(t);
    const std::size_t steps = t.ed.history.UndoSteps();
    t.Loop(c.command);
    const DesignPicture after = PictureOf(t);
    ASSERT_NE(before, after) << "the command changed nothing";
    EXPECT_EQ(t.ed.history.UndoSteps(), steps + 1) << "one step";

    t.Loop("{Ctrl-Z}");
    EXPECT_EQ(PictureOf(t), before);
    EXPECT_TRUE(ScreenShowsDesign(t));
    t.Loop("{Ctrl-Y}");
    EXPECT_EQ(PictureOf(t), after);
    EXPECT_TRUE(ScreenShowsDesign(t));
    t.Loop("{Ctrl-Z}{Ctrl-Z}");  // and on back, over the steps of the start design
    EXPECT_NE(PictureOf(t), before);
    EXPECT_EQ(t.monitor.Bells(), 0);
  }
}

// The area the cursor has marked out since the last change (or a save's narrowing of it) is
// part of the design as it stood when the next command began: undoing that command gives it
// back with the design, so the file saved just before it comes back byte for byte.
TEST_F(Undo, TheAreaMarkedOutBeforeACommandComesBackWithItsUndo) {
  const StepCase cases[] = {
      {"moves, then E", "THELLO{Enter}" + Path(40, 12, 10, 20), "ey"},
      {"moves, then a text", "THELLO{Enter}" + Path(40, 12, 70, 3), "TX{Enter}"},
      {"a program's save narrows the rows, then a box",
       "THELLO{Enter}" + Path(40, 12, 60, 20) + Path(60, 20, 60, 12) + "Sdemo{Enter}Pnn",
       "bd" + Path(60, 12, 62, 13) + "{Enter}"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.kind);
    HeadlessSession t;
    t.Run(c.setup);
    const DesignPicture before = PictureOf(t);
    t.Loop(c.command);
    const DesignPicture after = PictureOf(t);
    ASSERT_NE(before, after);
    t.Loop("{Ctrl-Z}");
    EXPECT_EQ(PictureOf(t), before);
    t.Loop("{Ctrl-Y}");
    EXPECT_EQ(PictureOf(t), after);
  }
}

// The current colours are part of the design (a design file's header holds them): a C alone is
// a step, undone before the change made ahead of it.
TEST_F(Undo, AColourChangeAloneIsAStepOfItsOwn) {
  struct ColourCase {
    const char* kind;
    std::string setup;   // ends with a change of the cells
    std::string colour;  // C and its answers
    std::int16_t fore, back;
  } cases[] = {
      {"text colour after text", "Tabc{Enter}", "ct4{Enter}", 4, 1},
      {"background after text", "Tabc{Enter}", "cb2{Enter}", 12, 2},
      {"text colour after a load", "Sdemo{Enter}FeyTHERE{Enter}Ldemo{Enter}", "ct4{Enter}", 4, 1},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.kind);
    HeadlessSession t;
    t.Run(kStartDesign + c.setup);
    const DesignPicture cells = PictureOf(t);
    const std::int16_t fore = t.ed.design.CurFore;
    const std::int16_t back = t.ed.design.CurBack;
    t.Loop(c.colour);
    ASSERT_EQ(t.ed.design.CurFore, c.fore);
    ASSERT_EQ(t.ed.design.CurBack, c.back);
    t.Loop("{Ctrl-Z}");
    EXPECT_EQ(t.ed.design.CurFore, fore);
    EXPECT_EQ(t.ed.design.CurBack, back);
    EXPECT_EQ(PictureOf(t), cells) << "the change before the colour stays";
    t.Loop("{Ctrl-Y}");
    EXPECT_EQ(t.ed.design.CurFore, c.fore);
    EXPECT_EQ(t.ed.design.CurBack, c.back);
    EXPECT_EQ(t.monitor.Bells(), 0);
  }
}

// Two colour changes after a load are two steps; neither takes the load back with it.
TEST_F(Undo, EachColourChangeAfterALoadIsUndoneAlone) {
  s.Run(kStartDesign + "Sdemo{Enter}FeyTHERE{Enter}Ldemo{Enter}");
  const DesignPicture loaded = PictureOf(s);
  s.Loop("ct4{Enter}cb2{Enter}{Ctrl-Z}");
  EXPECT_EQ(s.ed.design.CurFore, 4);
  EXPECT_EQ(s.ed.design.CurBack, 1);  // as the file had it
  EXPECT_EQ(s.ed.design.CharGrid.Get(41, 12), 0xCD) << "the loaded box is still there";
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(PictureOf(s), loaded);
  EXPECT_TRUE(ScreenShowsDesign(s));
  EXPECT_EQ(s.monitor.Bells(), 0);
}

// The draw character goes back with the step that chose it.
TEST_F(Undo, TheDrawCharacterComesBackWithItsStep) {
  s.Run(kStartDesign + "r66{Enter}");
  ASSERT_EQ(s.ed.design.DrawChar, 'B');
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(s.ed.design.DrawChar, 'A');
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'A');
  s.Loop("{Ctrl-Y}");
  EXPECT_EQ(s.ed.design.DrawChar, 'B');
}

TEST_F(Undo, TheCursorGoesBackWhereTheChangeWasMade) {
  s.Run("{Ctrl-L}THELLO{Enter}" + Path(1, 12, 10, 20));
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(s.ed.state.CursorCol, 1);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.Cell(1, 12), (ScreenCell{219, 0x0E}));  // the cursor block is shown there
  EXPECT_EQ(s.Cell(10, 20).ch, 32);                   // and nowhere else
  EXPECT_EQ(s.TextAt(1, 25, 8), "F1:Help ");
  // A run of painting goes back to where it started, and redo to where it ended.
  s.Loop("{F10}{Right}{Right}{Right}{F10}{Ctrl-Z}");
  EXPECT_EQ(s.ed.state.CursorCol, 1);
  s.Loop("{Ctrl-Y}");
  EXPECT_EQ(s.ed.state.CursorCol, 4);
}

TEST_F(Undo, InDrawModeTheCursorCellIsNotPaintedAgain) {
  // C in Draw mode paints the cursor cell in the new colour: a step between two painting
  // runs, which stay two steps.
  s.Run("{F10}{Right}{Right}ct4{Enter}{Right}{Ctrl-Z}");
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_EQ(s.ed.state.CursorCol, 42);
  EXPECT_EQ(s.ed.design.CharGrid.Get(43, 12), 32);
  EXPECT_EQ(s.ed.design.ForeGrid.Get(42, 12), 4);
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(s.ed.state.CursorCol, 42);
  EXPECT_EQ(s.ed.design.ForeGrid.Get(42, 12), 14);  // not painted again in colour 4
  EXPECT_EQ(s.Cell(42, 12), (ScreenCell{219, 0x0E}));
  s.Loop("{Ctrl-Z}");
  for (int col = 40; col <= 43; ++col) EXPECT_EQ(s.ed.design.CharGrid.Get(col, 12), 32) << col;
}

TEST_F(Undo, ANewChangeAfterAnUndoDropsTheRedoSteps) {
  s.Run("THELLO{Enter}{Ctrl-Z}TBYE{Enter}");
  const DesignPicture bye = PictureOf(s);
  s.Loop("{Ctrl-Y}");
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(PictureOf(s), bye);
  EXPECT_EQ(s.ed.design.CharGrid.Get(42, 12), 'E');
  EXPECT_EQ(s.ed.design.CharGrid.Get(43, 12), 32);
  // Cursor moves are no change: redo survives them.
  s.Loop("{Ctrl-Z}{Right}{Down}{Ctrl-Y}");
  EXPECT_EQ(PictureOf(s), bye);
}

TEST_F(Undo, NothingToUndoOrRedoBeepsAndChangesNothing) {
  s.Run("{Right}");
  const DesignPicture start = PictureOf(s);
  s.Loop("{Ctrl-Z}{Ctrl-Y}");
  EXPECT_EQ(s.monitor.Bells(), 2);
  EXPECT_EQ(PictureOf(s), start);
  EXPECT_EQ(s.ed.state.CursorCol, 41);
}

TEST_F(Undo, SavingKeepsTheHistory) {
  s.Run("{Down}THELLO{Enter}{Down}Sdemo{Enter}FSdemo{Enter}Pnn");
  ASSERT_TRUE(fs::exists("DEMO.PAS"));
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 13), 32);
  EXPECT_EQ(s.monitor.Bells(), 0);
}

TEST_F(Undo, AThousandStepsAreKeptAndTheOldestDropped) {
  // R stores the draw character in the cursor cell: 1001 changes of one cell.
  std::string keys;
  for (int i = 0; i <= 1000; ++i) keys += i % 2 == 0 ? "r65{Enter}" : "r66{Enter}";
  s.Run(keys);
  ASSERT_EQ(s.ed.design.CharGrid.Get(40, 12), 'A');
  EXPECT_EQ(s.ed.history.UndoSteps(), UndoHistory::kMaxSteps);
  s.Loop(Repeat("{Ctrl-Z}", 1000));
  EXPECT_EQ(s.monitor.Bells(), 0);
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'A');  // the first step is gone
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(s.monitor.Bells(), 1);
  s.Loop(Repeat("{Ctrl-Y}", 1000));
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'A');
  EXPECT_EQ(s.ed.history.RedoSteps(), 0u);
}

// The figure for the issue note: 1000 steps that each change every cell of the screen.
TEST(UndoMemory, AThousandFullScreenStepsStayBounded) {
  Design d;
  ResetDesign(d);
  EditorState st;
  UndoHistory history;
  history.Reset(d);
  for (int step = 1; step <= 1000; ++step) {
    for (int col = 1; col <= kGridColumns; ++col)
      for (int row = 1; row <= kGridRows; ++row) {
        d.CharGrid.Set(col, row, static_cast<std::uint8_t>(step + col));
        d.ForeGrid.Set(col, row, static_cast<std::uint8_t>(step + row));
        d.BackGrid.Set(col, row, static_cast<std::uint8_t>(step * 3 + col + row));
      }
    history.Record(d, st, UndoHistory::StartOfPass(st));
  }
  ASSERT_EQ(history.UndoSteps(), 1000u);
  const std::size_t bytes = history.MemoryBytes();
  std::cout << "1000 full-screen steps: " << bytes << " bytes\n";
  EXPECT_LT(bytes, 7'000'000u);
  // Undone all the way, the design is the blank one again.
  while (history.Undo(d, st)) {
  }
  EXPECT_EQ(d.CharGrid.Get(1, 1), 32);
  EXPECT_EQ(d.ForeGrid.Get(80, 25), 0);
}

}  // namespace
}  // namespace velm
