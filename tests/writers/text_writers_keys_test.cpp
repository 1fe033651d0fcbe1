// The C, assembler, ANSI and ASCII writers reached through the Save menu by key scripts, in
// a fresh temporary folder: files, messages, and the editor state each save leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/save_session.h"
#include "writers/save_menu.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::ExpectSameBytes;
using test::PutText;
using test::ReadFixture;
using test::RecordingSession;
using test::SplitCrLf;

using TextWritersKeys = test::InTempFolder;

// Opens the Save menu on the keys and returns when it closes, before the command loop would
// clear the MessageLine again: row 1 as the writer left it, trailing blanks dropped.
std::string Save(RecordingSession& s, std::string_view keys) {
  s.monitor.AddKeys(keys);
  SaveMenu(s.ed);
  std::string row;
  for (int col = 1; col <= kScreenColumns; ++col) row.push_back(static_cast<char>(s.screen.At(col, 1).ch));
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(TextWritersKeys, CWritesTheTrimmedRowsAndTakesTheScannedColours) {
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 10, 12, "A", 14, 0);
  PutText(s.ed.design, 11, 12, "B", 12, 1);
  s.ed.design.Used = {10, 11, 5, 20};
  EXPECT_EQ(Save(s, "demo{Enter}C"), "");  // cleared after the file is written
  EXPECT_EQ(Files(), std::vector<std::string>{"DEMO.C"});
  ExpectSameBytes(Read("DEMO.C"), ReadFixture("c_worked_example.C"));
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 12, 12}));
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.ed.design.CurBack, 1);
}

TEST_F(TextWritersKeys, MWritesTheProgramAndLeavesTheCursorAtTheLastCell) {
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 5, 2, "Hi", 7);
  PutText(s.ed.design, 5, 3, "OK", 7);
  s.ed.design.Used = {5, 6, 2, 9};
  s.ed.design.CurFore = 3;
  EXPECT_EQ(Save(s, "demo{Enter}m"), "Creating DEMO.ASM");
  ExpectSameBytes(Read("DEMO.ASM"), ReadFixture("asm_worked_example.ASM"));
  EXPECT_EQ(s.ed.state.CursorCol, 6);
  EXPECT_EQ(s.ed.state.CursorRow, 3);
  EXPECT_EQ(s.ed.design.CurFore, 3);
  // The cell the cursor left shows the design again, not the cursor block, and the block
  // marks the cell the cursor now stands on.
  EXPECT_EQ(s.screen.At(40, 12), (ScreenCell{' ', 0x00}));
  EXPECT_EQ(s.screen.At(6, 3), (ScreenCell{219, 0x0E}));
}

TEST_F(TextWritersKeys, MInDrawModeLeavesTheCursorAndTheDesign) {
  RecordingSession s;
  s.Start();
  s.Loop("{F10}");  // Draw mode: the cursor paints the cell it lands on
  PutText(s.ed.design, 5, 2, "Hi", 7);
  PutText(s.ed.design, 5, 3, "OK", 7);
  s.ed.design.Used = {5, 6, 2, 9};
  const CellGrid before = s.ed.design.CharGrid;
  s.Loop("Sdemo{Enter}M");
  EXPECT_EQ(Files(), std::vector<std::string>{"DEMO.ASM"});
  EXPECT_EQ(s.ed.state.CursorCol, 40);
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.ed.design.CharGrid, before);
}

TEST_F(TextWritersKeys, EAsksForTheClearScreenAndStripsTheDrive) {
  for (const bool clear : {false, true}) {
    RecordingSession s;
    s.Start();
    PutText(s.ed.design, 1, 1, "A", 14, 1);
    s.ed.design.Used = {1, 1, 5, 20};
    EXPECT_EQ(Save(s, std::string("a:demo{Enter}E") + (clear ? "y" : "n")), "Creating A:DEMO.ANS");
    EXPECT_EQ(s.monitor.shown.back(), "Do you want a Clear Screen at the beginning? (Y/N)");
    EXPECT_EQ(Files(), std::vector<std::string>{"DEMO.ANS"});
    std::string expected = ReadFixture("ansi_worked_example.ANS");
    if (clear) expected.insert(expected.find("\x1b[1;1H"), "\x1b[2J");
    ExpectSameBytes(Read("DEMO.ANS"), expected);
    EXPECT_EQ(s.ed.state.ProgramName, "DEMO");
    EXPECT_EQ(s.ed.design.CurFore, 0);
    EXPECT_EQ(s.ed.design.CurBack, 0);
    EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 1, 1, 1}));
    std::filesystem::remove("DEMO.ANS");
  }
}

TEST_F(TextWritersKeys, AWritesTheUsedAreaAsItStands) {
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 5, 2, "Hi", 7);
  PutText(s.ed.design, 5, 3, "OK", 7);
  s.ed.design.Used = {5, 6, 2, 3};
  EXPECT_EQ(Save(s, "demo{Enter}a"), "Creating DEMO.ASC");
  ExpectSameBytes(Read("DEMO.ASC"), ReadFixture("ascii_worked_example.ASC"));
  EXPECT_EQ(s.ed.design.Used, (UsedArea{5, 6, 2, 3}));
  EXPECT_EQ(s.ed.state.LineBuffer, "OK");
  s.Loop("Snotes.txt{Enter}A");
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEMO.ASC", "NOTES.TXT"}));
}

TEST_F(TextWritersKeys, AFailedWriteIsReportedAndChangesNothing) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"C", "Cannot write A:NODIR/DEMO.C: No such file or directory"},
      {"M", "Cannot write A:NODIR/DEMO.ASM: No such file or directory"},
      {"Ey", "Cannot write A:NODIR/DEMO.ANS: No such file or directory"},
      {"A", "Cannot write A:NODIR/DEMO.ASC: No such file or directory"},
  };
  for (const Case& c : cases) {
    RecordingSession s;
    s.Start();
    PutText(s.ed.design, 5, 2, "Hi", 12, 1);
    s.ed.design.Used = {5, 6, 2, 9};
    s.ed.design.CurFore = 3;
    s.ed.design.CurBack = 2;
    s.Loop(std::string("Sa:nodir/demo{Enter}") + c.keys);
    EXPECT_TRUE(s.monitor.ShownInOrder({c.message})) << c.keys;
    EXPECT_TRUE(Files().empty()) << c.keys;
    const EditorState& st = s.ed.state;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{5, 6, 2, 9})) << c.keys;
    EXPECT_EQ(s.ed.design.CurFore, 3) << c.keys;
    EXPECT_EQ(s.ed.design.CurBack, 2) << c.keys;
    EXPECT_EQ(st.ProgramName, "A:NODIR/DEMO") << c.keys;
    EXPECT_EQ(st.CursorCol, 40) << c.keys;
    EXPECT_EQ(st.CursorRow, 12) << c.keys;
    EXPECT_EQ(st.LineBuffer, "") << c.keys;
  }
}

}  // namespace
}  // namespace velm
