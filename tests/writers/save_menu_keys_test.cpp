// The Save menu and the Pascal writer driven through the command loop by key scripts. Each
// test runs in a fresh temporary folder, which is the current folder while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/save_session.h"
#include "writers/pascal_writer.h"
#include "writers/save_menu.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;
using test::InTempFolder;
using test::RecordingSession;
using test::PutText;
using test::ReadFixture;

// The worked example: A in 14 on 0 at column 10 and B in 14 on 1 at column 11 of row 12.
void PutWorkedExample(Design& d) {
  PutText(d, 10, 12, "A", 14, 0);
  // The foreground stays 14 while the background goes from 0 to 1, so the two cells differ in
  // background alone and the last colours written are 14 on 1.
  PutText(d, 11, 12, "B", 14, 1);
  d.Used = {10, 11, 5, 20};  // the cursor went through rows 5 to 20
}

const char kMenuLine[] =
    "Pascal Basic File EANSI DdB LProlog Masm CLanguage Ascii (P/B/D/E/I/L/M/C/A)?";

using SaveMenuKeys = InTempFolder;

TEST_F(SaveMenuKeys, AsksForTheNameThenShowsTheMenuLineInWhiteAndYellow) {
  HeadlessSession s;
  s.Run("S");
  EXPECT_EQ(s.TextAt(1, 1, 17), "Program name --> ");
  EXPECT_EQ(s.Cell(1, 1).attr, 0x0E);
  s.Loop("S" "demo{Enter}");
  // sizeof counts the closing zero byte, hence the minus 1. The 77 characters leave three blanks
  // to fill the row of 80.
  ASSERT_EQ(sizeof kMenuLine - 1, 77u);
  EXPECT_EQ(s.TextAt(1, 1, 80), std::string(kMenuLine) + "   ");
  std::string colours;
  for (int col = 1; col <= 77; ++col) colours += s.Cell(col, 1).attr == 0x0F ? 'W' : s.Cell(col, 1).attr == 0x0E ? 'y' : '?';
  // Each word has a W for its first letter and y for the rest and the blank after it, 57 in all;
  // the key list in brackets adds 20 W, which makes 77.
  EXPECT_EQ(colours, "WyyyyyyWyyyyyWyyyyWyyyyyWyyyWyyyyyyyWyyyyWyyyyyyyyyWyyyyyWWWWWWWWWWWWWWWWWWWW");
  EXPECT_EQ(s.ed.state.ProgramName, "DEMO");
}

TEST_F(SaveMenuKeys, PWritesTheProgramInTheCurrentFolder) {
  RecordingSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("S" "demo{Enter}" "P" "y" "n");
  // Rows as shown, trailing blanks dropped.
  EXPECT_TRUE(s.monitor.ShownInOrder({"Program name -->", "Program name --> demo", kMenuLine,
                                      "Do you want color? (Y/N)",
                                      "Do you want fast screens? (Y/N):", "Saved DEMO.PAS"}));
  EXPECT_EQ(Files(), std::vector<std::string>{"DEMO.PAS"});
  test::ExpectSameBytes(Read("DEMO.PAS"), ReadFixture("worked_example.PAS"));
  const EditorState& st = s.ed.state;
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.ed.design.CurBack, 1);
  EXPECT_EQ(st.ProgramName, "DEMO");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 12, 12}));
  EXPECT_EQ(st.LastKey, 'P');
  // The MessageLine is cleared and the StatusLine drawn again.
  EXPECT_EQ(s.screen.At(67, 25).ch, 'C');
  EXPECT_EQ(s.monitor.Bells(), 0);
}

// Free Pascal would take the file for one of the units its Crt and Dos use: the file is
// written all the same, and the MessageLine says why fpc will refuse it.
TEST_F(SaveMenuKeys, APascalFileNamedLikeAFreePascalUnitIsWrittenWithANote) {
  const std::string note = "Free Pascal takes BASEUNIX.PAS for its own unit: compile it under another name";
  RecordingSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("S" "baseunix{Enter}" "P" "y" "n");
  EXPECT_EQ(Files(), std::vector<std::string>{"BASEUNIX.PAS"});
  EXPECT_TRUE(s.monitor.ShownInOrder({"Do you want fast screens? (Y/N):", note, "Saved BASEUNIX.PAS"}));
  EXPECT_EQ(s.monitor.Bells(), 0);
  s.Loop("S" "unixbase{Enter}" "P" "y" "n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"BASEUNIX.PAS", "UNIXBASE.PAS"}));
  EXPECT_EQ(std::count(s.monitor.shown.begin(), s.monitor.shown.end(), note), 1);
}

TEST_F(SaveMenuKeys, NoOutputButFReplacesADesignFile) {
  RecordingSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("S" "mine.vsd{Enter}" "F");
  // The bytes F wrote are the reference: each refused save below must leave them exactly as they
  // are.
  const std::string saved = Read("MINE.VSD");
  ASSERT_FALSE(saved.empty());
  // Every output but F, by the menu's common path; a name in any case, with a drive.
  const struct {
    const char* name;
    const char* key;
  } cases[] = {{"mine.vsd", "P"}, {"b:Mine.Vsd", "p"}, {"mine.vsd", "C"},
               {"mine.vsd", "M"}, {"mine.vsd", "E"},   {"mine.vsd", "A"}};
  for (const auto& [name, key] : cases) {
    // Without this, the refusal shown in an earlier pass would satisfy the check in a later one.
    s.monitor.shown.clear();
    s.Loop(std::string("S") + name + "{Enter}" + key);
    EXPECT_EQ(Read("MINE.VSD"), saved) << name << " " << key;
    EXPECT_EQ(Files(), std::vector<std::string>{"MINE.VSD"}) << name << " " << key;
    // The message repeats the typed name in capitals with its drive, so b:Mine.Vsd appears as
    // B:MINE.VSD, although the file it protects is MINE.VSD in the current folder.
    EXPECT_TRUE(s.monitor.ShownInOrder(
        {"Not written: " + UpperStr(name) + " is a design file (F saves designs)"}))
        << name << " " << key;
    // Nothing is asked, and the rows are not trimmed.
    EXPECT_FALSE(s.monitor.ShownInOrder({"Do you want color? (Y/N)"})) << name << " " << key;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 5, 20})) << name << " " << key;
  }
  // One bell for each of the six refusals, and none from the save with F that came first.
  EXPECT_EQ(s.monitor.Bells(), 6);
  // F itself still replaces it, and another name still gets its program.
  s.Loop("S" "mine.vsd{Enter}" "F" "S" "mine{Enter}" "P" "n" "n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"MINE.PAS", "MINE.VSD"}));
}

// After a save the MessageLine says what was written, by its name on disk, while the editor
// waits for the next key; that key clears it and acts as ever. A save that wrote nothing
// says nothing of the kind.
TEST_F(SaveMenuKeys, ASaveSaysWhatItWroteUntilTheNextKey) {
  {
    FileError error;
    ASSERT_TRUE(WriteWholeFile("demo.pas", "old program", &error));
  }
  struct Case {
    std::string keys;
    std::string shown;
  };
  const Case cases[] = {
      {"Sdemo{Enter}F", "Saved DEMO.VSD"},
      {"Sa:demo{Enter}Pnn", "Saved demo.pas"},  // the existing file, in its own letter case
      {"Sdemo{Enter}C", "Saved DEMO.C"},
      {"Sdemo{Enter}M", "Saved DEMO.ASM"},
      {"Sdemo.txt{Enter}A", "Saved DEMO.TXT"},
      // A name with an accent is UTF-8 on disk and shown in the editor's own characters.
      {"Scaf{#130}{Enter}F", "Saved CAF\x82.VSD"},
      {"Snodir/demo{Enter}B", ""},  // its error was held for two seconds, then cleared
      {"Sdemo.vsd{Enter}E", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession s;
    s.Start();
    PutWorkedExample(s.ed.design);
    s.Loop(c.keys);
    EXPECT_EQ(s.TextAt(1, 1, 80), c.shown + std::string(80 - c.shown.size(), ' '));
    if (!c.shown.empty()) {
      EXPECT_EQ(s.Cell(1, 1).attr & 0x0F, 0x0E);  // yellow, as every message
    }
    EXPECT_EQ(s.screen.At(67, 25).ch, 'C');  // the StatusLine is back
    const int col = s.ed.state.CursorCol;
    s.Loop("{Right}");
    EXPECT_EQ(s.TextAt(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(s.ed.state.CursorCol, col + 1);
  }
}

// L imports a name holding ".ANS" as an ANSI screen, so F writes no design file under such a
// name: the picture loaded from art1.ans stays as it was, and another name saves the design.
TEST_F(SaveMenuKeys, FWritesNoDesignFileThatLWouldImportAsAPicture) {
  const std::string picture = "\x1b[2;1H\x1b[1;33mAB";
  {
    FileError error;
    ASSERT_TRUE(WriteWholeFile("art1.ans", picture, &error));
  }
  RecordingSession s;
  s.Start();
  s.Loop("Lart1.ans{Enter}");
  EXPECT_EQ(s.ed.design.CharGrid.Get(1, 2), 'A');
  s.Loop("Tx{Enter}" "Sart1.ans{Enter}F" "Sart1.ans.vsd{Enter}F");
  EXPECT_TRUE(s.monitor.ShownInOrder({"Cannot write ART1.ANS: art1.ans is an ANSI screen name",
                                      "Cannot write ART1.ANS.VSD: ART1.ANS.VSD is an ANSI screen name"}))
      << ::testing::PrintToString(s.monitor.shown);
  EXPECT_EQ(s.monitor.Bells(), 2);
  EXPECT_EQ(Files(), std::vector<std::string>{"art1.ans"});
  EXPECT_EQ(Read("art1.ans"), picture);
  s.Loop("Sart1{Enter}F");
  EXPECT_EQ(Files(), (std::vector<std::string>{"ART1.VSD", "art1.ans"}));
}

TEST_F(SaveMenuKeys, TheCreatingMessageNamesTheFile) {
  HeadlessSession s;
  s.Start();
  s.ed.console.TextColor(14);
  ShowCreatingMessage(s.ed, "DEMO.PAS");
  // The 17 characters of the message and 63 blanks fill all 80 columns, so nothing of a longer
  // earlier message remains on the row.
  EXPECT_EQ(s.TextAt(1, 1, 80), "Creating DEMO.PAS" + std::string(63, ' '));
  EXPECT_EQ(s.Cell(1, 1).attr, 0x0E);
}

TEST_F(SaveMenuKeys, FileNamesAndProgramNames) {
  struct Case {
    const char* typed;
    const char* file_on_disk;
    const char* program_line;
    const char* program_name;
  };
  // A drive is dropped, and .PAS is added when the name has no extension. For demo.txt the file
  // stays DEMO.TXT, while the program line turns the dot into an underscore, as it does the hyphen
  // of my-demo.
  const Case cases[] = {
      {"demo", "DEMO.PAS", "program DEMO;", "DEMO"},
      {"a:demo", "DEMO.PAS", "program DEMO;", "DEMO"},
      // The program line holds an identifier; the file and ProgramName keep the name.
      {"demo.txt", "DEMO.TXT", "program DEMO_TXT;", "DEMO.TXT"},
      {"b:menu.pas", "MENU.PAS", "program MENU_PAS;", "MENU.PAS"},
      {"my-demo", "MY-DEMO.PAS", "program MY_DEMO;", "MY-DEMO"},
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Start();
    PutWorkedExample(s.ed.design);
    s.Loop(std::string("S") + c.typed + "{Enter}pnn");
    EXPECT_EQ(Files(), std::vector<std::string>{c.file_on_disk}) << c.typed;
    EXPECT_EQ(test::SplitCrLf(Read(c.file_on_disk)).front(), c.program_line) << c.typed;
    EXPECT_EQ(s.ed.state.ProgramName, c.program_name) << c.typed;
    // The next case expects its own file to be alone in the folder.
    fs::remove(c.file_on_disk);
  }
}

TEST_F(SaveMenuKeys, OtherKeysWriteNothingAndLeaveTheUsedArea) {
  for (const char* key : {"I", "i", "x", "Q", "1", "{Enter}", "{Space}"}) {
    HeadlessSession s;
    s.Start();
    PutWorkedExample(s.ed.design);
    s.Loop(std::string("Sdemo{Enter}") + key);
    EXPECT_TRUE(Files().empty()) << key;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 5, 20})) << key;
    EXPECT_EQ(s.ed.design.CurFore, 14) << key;
    EXPECT_EQ(s.ed.state.ProgramName, "DEMO") << key;
  }
}

TEST_F(SaveMenuKeys, EscAtTheMenuLeadsToTheExitQuestion) {
  HeadlessSession s;
  s.Run("Sdemo{Enter}{Esc}");
  EXPECT_EQ(s.TextAt(1, 1, 37), "Are you sure you want to exit? (Y/N) ");
  // The first script stops at the question; this one goes through the menu again and answers y,
  // which ends the loop without a file.
  s.Loop("Sdemo{Enter}{Esc}y");
  EXPECT_TRUE(s.exited);
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveMenuKeys, KeysTheLoopKnowsTakeEffectAfterTheMenu) {
  HeadlessSession s;
  // The menu does not swallow a key it has no use for: the loop carries it out as a command, and
  // Ctrl-B puts the cursor on row 24.
  s.Run("Sdemo{Enter}{Ctrl-B}");
  EXPECT_EQ(s.ed.state.CursorRow, 24);
  s.Loop("Sdemo{Enter}{F10}");  // an extended key: its scan code is read by the loop
  EXPECT_FALSE(s.ed.state.CursorMode);
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveMenuKeys, AFailedWriteIsReportedAndChangesNothing) {
  RecordingSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.ed.design.CurFore = 3;
  s.ed.design.CurBack = 2;
  const Design before = s.ed.design;
  s.Loop("Snodir/demo{Enter}Pyn");
  EXPECT_TRUE(s.monitor.ShownInOrder({"Cannot write NODIR/DEMO.PAS: No such file or directory"}));
  EXPECT_GE(s.monitor.Bells(), 1);
  EXPECT_GE(s.monitor.Now(), 2000);
  EXPECT_TRUE(Files().empty());
  const Design& after = s.ed.design;
  EXPECT_EQ(after.Used, before.Used);
  EXPECT_EQ(after.CharGrid, before.CharGrid);
  EXPECT_EQ(after.ForeGrid, before.ForeGrid);
  EXPECT_EQ(after.BackGrid, before.BackGrid);
  EXPECT_EQ(s.ed.design.CurFore, 3);
  EXPECT_EQ(s.ed.design.CurBack, 2);
  // The loop goes on: a second save into the current folder works.
  s.Loop("Sdemo{Enter}Pyn");
  EXPECT_EQ(Files(), std::vector<std::string>{"DEMO.PAS"});
}

TEST_F(SaveMenuKeys, AnEmptyNameWritesNoHiddenFile) {
  // The first entry spells out std::pair so that the element type of the list can be deduced; the
  // braced entries after it convert to that type.
  for (const auto& [typed, file] :
       {std::pair{"", ".PAS"}, {"a:", "A:.PAS"}, {"sub/", "SUB/.PAS"}, {"c:\\sub\\", "C:\\SUB\\.PAS"}}) {
    RecordingSession s;
    s.Start();
    PutWorkedExample(s.ed.design);
    s.Loop(std::string("S") + typed + "{Enter}Pyn");
    // The extension is added even to an empty name and the path is kept, so a: is reported as
    // A:.PAS.
    EXPECT_TRUE(s.monitor.ShownInOrder({std::string("Cannot write ") + file + ": No file name"}))
        << typed;
    EXPECT_TRUE(Files().empty()) << typed;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 5, 20})) << typed;
  }
}

TEST_F(SaveMenuKeys, ASaveReplacesAnEarlierFile) {
  {
    FileError error;
    ASSERT_TRUE(WriteWholeFile("DEMO.PAS", "old program", &error));
  }
  HeadlessSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("Sdemo{Enter}Pyn");
  // The result equals that of a first save, so the earlier content is neither kept nor appended
  // to.
  test::ExpectSameBytes(Read("DEMO.PAS"), ReadFixture("worked_example.PAS"));
}

TEST_F(SaveMenuKeys, TheColourAnswerNoLeavesCurBackFromTheScan) {
  HeadlessSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("Sdemo{Enter}Pny");
  const std::vector<std::string> lines = test::SplitCrLf(Read("DEMO.PAS"));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[15], "   DirectVideo := True;");
  EXPECT_EQ(lines[18], "gotoxy(10,12);");
  EXPECT_EQ(lines[19], "write('AB');");
  EXPECT_EQ(s.ed.design.CurFore, 14);
  EXPECT_EQ(s.ed.design.CurBack, 1);
}

TEST_F(SaveMenuKeys, FSavesTheDesignAndLeavesTheUsedArea) {
  HeadlessSession s;
  s.Start();
  PutWorkedExample(s.ed.design);
  s.Loop("Sdemo{Enter}F");
  // Unlike a program writer, F does not trim the rows to 12.
  EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 11, 5, 20}));
  EXPECT_EQ(s.ed.state.LastKey, 'F');
}

}  // namespace
}  // namespace velm
