/*
 * Drives the block commands by keystrokes: Ctrl-K B and Ctrl-K K mark two corners, and Ctrl-K C
 * copies or moves the block to the cursor after two questions. The main test runs a table of cases
 * and compares the whole design, cell by cell, with a copy taken before the keys. The others cover
 * the used area, the wording of the questions, the life of the mark and the reading of the second
 * key. The steps share the session's state, so their order matters: without a begin mark the later
 * commands do nothing to the design.
 */
#include "commands/block_copy.h"

#include <gtest/gtest.h>

#include <map>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::KeysTo;
using test::Path;

// A text shorter than start is no error: compare stops at its end and the result is false.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

struct Cell {
  std::uint8_t ch, fore, back;
  bool operator==(const Cell&) const = default;
};
// What a move leaves behind in a source cell: a blank in yellow on black. It differs from kEmpty,
// a cell never written to, in its foreground colour alone.
const Cell kCleared{32, 14, 0};
const Cell kEmpty{32, 0, 0};

// The pattern the tests copy: a different character and colours in every cell of 10..14 x
// 5..7.
Cell Source(int col, int row) {
  // Cell 10, 5 gives 'A' with colours 1 and 1; cell 14, 7 gives 'A' + 4 + 10 = 'O' with colours 5
  // and 3. The 15 letters all differ, so a cell copied from the wrong place shows up.
  return {static_cast<std::uint8_t>('A' + (col - 10) + 5 * (row - 5)),
          static_cast<std::uint8_t>(col - 9), static_cast<std::uint8_t>(row - 4)};
}

// Writes straight into the three grids without going through the editor's commands. The tests call
// it after Start and before the block keys.
void DrawPattern(Design& d) {
  for (int col = 10; col <= 14; ++col)
    for (int row = 5; row <= 7; ++row) {
      const Cell c = Source(col, row);
      d.CharGrid.Set(col, row, c.ch);
      d.ForeGrid.Set(col, row, c.fore);
      d.BackGrid.Set(col, row, c.back);
    }
}

Cell At(const Design& d, int col, int row) {
  return {d.CharGrid.Get(col, row), d.ForeGrid.Get(col, row), d.BackGrid.Get(col, row)};
}

struct Pos {
  int col, row;
  // std::map needs this order for its keys; it goes by column first, then by row.
  bool operator<(const Pos& o) const { return col != o.col ? col < o.col : row < o.row; }
};

// Ctrl-K B at one corner, Ctrl-K K at the other, Ctrl-K C at the destination, the choice and
// the answer.
std::string BlockKeys(Pos begin, Pos end, Pos dest, std::string_view choice, char answer) {
  // Each Path starts where the one before ended, so the corners and the destination must be passed
  // on in this order.
  return KeysTo(begin.col, begin.row) + "{Ctrl-K}B" + Path(begin.col, begin.row, end.col, end.row) +
         "{Ctrl-K}K" + Path(end.col, end.row, dest.col, dest.row) + "{Ctrl-K}C" +
         std::string(choice) + answer;
}

struct BlockCase {
  const char* what;
  Pos begin, end, dest;
  const char* choice;
  std::map<Pos, Cell> expected;  // every other cell of the screen keeps what it held
};

// In the first case source and destination overlap: column 12 must get the old column 11, which a
// direct copy from left to right would already have overwritten with column 10. In the second, row
// 6 is both source and destination; it ends with the moved cells, so the clearing must not come
// after the paste. An empty map means that the design stays as it was. At 78, 24 a block of 4 by 2
// has room for two cells, and a move to the edge clears all eight source cells although four
// arrive.
const std::vector<BlockCase> kBlockCases = {
    {"three columns copied one to the right",
     {10, 5}, {12, 5}, {11, 5}, "C",
     {{{10, 5}, Source(10, 5)}, {{11, 5}, Source(10, 5)}, {{12, 5}, Source(11, 5)},
      {{13, 5}, Source(12, 5)}}},
    {"a move one row down",
     {10, 5}, {12, 6}, {10, 6}, "M",
     {{{10, 5}, kCleared}, {{11, 5}, kCleared}, {{12, 5}, kCleared},
      {{10, 6}, Source(10, 5)}, {{11, 6}, Source(11, 5)}, {{12, 6}, Source(12, 5)},
      {{10, 7}, Source(10, 6)}, {{11, 7}, Source(11, 6)}, {{12, 7}, Source(12, 6)}}},
    {"any other answer moves", {14, 7}, {14, 7}, {20, 20}, "x",
     {{{14, 7}, kCleared}, {{20, 20}, Source(14, 7)}}},
    {"a small c copies", {14, 7}, {14, 7}, {20, 20}, "c", {{{20, 20}, Source(14, 7)}}},
    {"reversed marks copy nothing", {12, 6}, {10, 5}, {20, 20}, "C", {}},
    {"past column 79 and row 24 the cells are dropped, none folds",
     {10, 5}, {13, 6}, {78, 24}, "C",
     {{{78, 24}, Source(10, 5)}, {{79, 24}, Source(11, 5)}}},
    {"a move to the edge keeps the cells that fit in place",
     {10, 5}, {13, 6}, {78, 23}, "M",
     {{{10, 5}, kCleared}, {{11, 5}, kCleared}, {{12, 5}, kCleared}, {{13, 5}, kCleared},
      {{10, 6}, kCleared}, {{11, 6}, kCleared}, {{12, 6}, kCleared}, {{13, 6}, kCleared},
      {{78, 23}, Source(10, 5)}, {{79, 23}, Source(11, 5)},
      {{78, 24}, Source(10, 6)}, {{79, 24}, Source(11, 6)}}},
};

TEST(BlockCopy, CopiesAndMovesThroughTheClipGrids) {
  for (const BlockCase& c : kBlockCases) {
    HeadlessSession s;
    s.Start();
    DrawPattern(s.ed.design);
    // Taken after the pattern is drawn, so cells missing from the map are compared with the
    // pattern and not with an empty design.
    const Design before = s.ed.design;
    s.Loop(BlockKeys(c.begin, c.end, c.dest, c.choice, 'Y'));
    EXPECT_FALSE(s.ed.state.BlockMarked) << c.what;
    EXPECT_EQ(s.ed.state.LastKey, 32) << c.what;
    // Goes on to column 80 and row 25, beyond the 79 x 24 that a paste may fill, so a cell written
    // past the edge or folded onto another row is noticed.
    for (int col = 1; col <= 80; ++col)
      for (int row = 1; row <= 25; ++row) {
        const auto expected = c.expected.find({col, row});
        const Cell want = expected != c.expected.end() ? expected->second : At(before, col, row);
        ASSERT_EQ(At(s.ed.design, col, row), want) << c.what << " at " << col << "," << row;
      }
    // The screen shows the design again, with the cursor block at the destination.
    for (const auto& [pos, cell] : c.expected)
      if (pos.row > 1 && (pos.col != c.dest.col || pos.row != c.dest.row)) {
        EXPECT_EQ(s.Cell(pos.col, pos.row).ch, cell.ch) << c.what << " at " << pos.col;
      }
    // The yellow block on the cell's own background.
    EXPECT_EQ(s.Cell(c.dest.col, c.dest.row).ch, 219) << c.what;
    // The low four bits are yellow, the high four the background. In the first case the
    // destination holds Source(10, 5) with background 1, which gives 0x1E.
    EXPECT_EQ(s.Cell(c.dest.col, c.dest.row).attr,
              0x0E | (s.ed.design.BackGrid.Get(c.dest.col, c.dest.row) << 4))
        << c.what;
    EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help") << c.what;
  }
}

TEST(BlockCopy, ThePasteWidensTheUsedArea) {
  HeadlessSession s;
  s.Start();
  DrawPattern(s.ed.design);
  s.Loop(BlockKeys({10, 5}, {14, 7}, {70, 20}, "C", 'Y'));
  // The cursor gets no further than 70, 20. The right and bottom bounds come from the pasted block
  // of 5 by 3: 70 + 4 = 74 and 20 + 2 = 22.
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 74, 5, 22}));
  EXPECT_EQ(s.Cell(74, 22).ch, Source(14, 7).ch);  // redrawn, so it shows
}

TEST(BlockCopy, TheQuestionsAndTheirWording) {
  // Both corners are marked on the same cell, a block of one. The keys run out at a question, so
  // its text is still on row 1 to be read.
  const std::string keys = KeysTo(12, 6) + "{Ctrl-K}B{Ctrl-K}K{Ctrl-K}C";
  HeadlessSession s;
  s.Run(keys);
  EXPECT_TRUE(StartsWith(s.Row(1), "Do you want to (C)Copy or (M)Move? ")) << s.Row(1);
  EXPECT_EQ(s.Cell(1, 1).attr, 0x0E);
  for (auto [choice, word] : {std::pair{"m", "move"}, {"C", "copy"}}) {
    HeadlessSession t;
    t.Run(keys + choice + "q");  // q is no answer: a beep, and the question stays
    EXPECT_TRUE(StartsWith(t.Row(1), std::string("Are you sure you want to ") + word +
                                         " this portion of the screen? (Y/N) "))
        << t.Row(1);
    EXPECT_EQ(t.monitor.Bells(), 1);
  }
}

TEST(BlockCopy, NoStillUsesTheMarkUp) {
  HeadlessSession s;
  s.Start();
  DrawPattern(s.ed.design);
  const Design before = s.ed.design;
  s.Loop(BlockKeys({10, 5}, {12, 5}, {20, 20}, "C", 'N'));
  EXPECT_FALSE(s.ed.state.BlockMarked);
  EXPECT_EQ(s.ed.design.CharGrid, before.CharGrid);
  // A second Ctrl-K C asks nothing.
  s.Loop("{Ctrl-K}C");
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  // Ctrl-K K marks again; the upper-left corner is the one marked last.
  s.Loop(Path(20, 20, 12, 5) + "{Ctrl-K}K" + Path(12, 5, 30, 20) + "{Ctrl-K}CCY");
  // The begin mark at 10, 5 survived the refusal, and the new end is 12, 5. Columns 10 to 12
  // therefore land on 30 to 32, and column 33 stays empty.
  for (int col = 10; col <= 12; ++col)
    EXPECT_EQ(At(s.ed.design, col + 20, 20), Source(col, 5)) << col;
  EXPECT_EQ(At(s.ed.design, 33, 20), kEmpty);
}

TEST(BlockCopy, CtrlKKWithoutABeginMarksNothing) {
  HeadlessSession s;
  s.Start();
  DrawPattern(s.ed.design);
  const Design before = s.ed.design;
  s.Loop("{Ctrl-K}K");
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_TRUE(StartsWith(s.Row(1), "Move cursor to upper left of area to copy and press CTRL-K-B. "));
  s.Loop("{Ctrl-K}CC");  // nothing marked: C asks nothing, and the next C is the colour command
  EXPECT_FALSE(s.ed.state.BlockMarked);
  EXPECT_EQ(s.ed.design.CharGrid, before.CharGrid);
  // The text on row 1 belongs to the colour command, which shows that the second C was not taken
  // as an answer to a block question.
  EXPECT_EQ(s.Row(1).substr(0, 10), "<T> Text c");
}

TEST(BlockCopy, BeginSetsCursorModeAndTheMessagesWaitForAKey) {
  HeadlessSession s;
  s.Start();
  s.Loop("{F10}{Ctrl-K}b");
  // Draw mode has to end here, or the way to the second corner would paint over the cells to be
  // copied.
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");  // the StatusLine says so at once
  EXPECT_TRUE(StartsWith(s.Row(1), "Move cursor to lower right of area to copy and press CTRL-K-K. "));
  s.Loop("{Right}{Ctrl-K}k");
  EXPECT_TRUE(s.ed.state.BlockMarked);
  EXPECT_TRUE(StartsWith(s.Row(1), "Move the cursor to the upper left destination and press CTRL-K-C. "));
  // The cursor started in column 40 and went one step right, so the marks are 40 and 41.
  EXPECT_EQ(s.ed.state.BlockLeftCol, 40);
  EXPECT_EQ(s.ed.state.BlockRightCol, 41);
}

TEST(BlockCopy, TheSecondKeyIsEchoedAndNothingElseActsOnIt) {
  HeadlessSession s;
  s.Start();
  s.monitor.AddKeys("q");
  // Called directly, as if Ctrl-K had just been read: the handler itself takes the q from the
  // waiting keys and echoes it as a capital.
  HandleBlockKey(s.ed);
  EXPECT_EQ(s.TextAt(1, 1, 5), "^K-Q ");
  // LastKey ends as a blank and not as q, so the second key is not left there for another command
  // to act on.
  EXPECT_EQ(s.ed.state.LastKey, 32);
  // Esc leads to no exit question, and Del (scan code 83, an S) opens no Save menu.
  s.Loop("{Ctrl-K}{Esc}{Ctrl-K}{Del}");
  EXPECT_FALSE(s.exited);
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  EXPECT_EQ(s.monitor.KeysLeft(), 0u);
}

}  // namespace
}  // namespace velm
