// The cells and teletype lines the curses writers draw, and the name their C program takes.
#include "writers/screen_runs.h"

#include <gtest/gtest.h>

#include "writers/writer_test_support.h"

namespace velm {
namespace {

TEST(ScreenRuns, ProgramNamesBecomeLowerCaseIdentifiers) {
  const std::pair<const char*, const char*> cases[] = {
      {"DEMO", "demo"}, {"MY-DEMO", "my_demo"}, {"9LIVES", "_9lives"}, {"", "_"}, {"A.B C", "a_b_c"}};
  for (const auto& [name, identifier] : cases) EXPECT_EQ(CursesProgramIdentifier(name), identifier) << name;
}

// Rows 1 to LastRow, columns FirstCol to LastCol, a run at each change of the shown colours
// (text 17 is 1 blinking; background 9 is 1 blinking, the same as 17 on 1 shows).
TEST(ScreenRuns, RunsCoverTheShownCellsAndSplitWhereTheColoursShowDifferently) {
  Design d = test::BlankDesign({3, 6, 2, 2});
  test::PutText(d, 3, 1, "ab", 17, 1);
  test::PutText(d, 5, 1, "\xC9", 1, 9);
  test::PutText(d, 6, 1, "c", 2, 0);
  const std::vector<ScreenRun> runs = DesignRuns(d);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].row, 1);
  EXPECT_EQ(runs[0].col, 3);
  EXPECT_EQ(runs[0].attribute, 0x91);
  EXPECT_EQ(runs[0].glyphs, "ab\xE2\x95\x94");
  EXPECT_EQ(runs[1].attribute, 0x02);
  EXPECT_EQ(runs[2].row, 2);
  EXPECT_EQ(runs[2].glyphs, "    ");
}

TEST(ScreenRuns, TeletypeLinesOffTheGridAreLeftOutAndLongOnesCutAtColumn80) {
  Design d = test::BlankDesign({1, 80, 1, 24});
  d.TeletypeCount = 3;
  d.Teletypes.Set(1, {0, 5, 440, 10, 14, "column 0"});
  d.Teletypes.Set(2, {78, 5, -3, -1, 28, "abcdef\x01"});
  d.Teletypes.Set(3, {5, 26, 440, 10, 14, "row 26"});
  const std::vector<TeletypeRun> lines = DesignTeletypeRuns(d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].glyphs, "abc");
  EXPECT_EQ(lines[0].attribute, 0x8C);
  EXPECT_EQ(lines[0].frequency, 0);
  EXPECT_EQ(lines[0].delay_ms, 0);
}

}  // namespace
}  // namespace velm
