// velmscreen FILE: the editor starts with the file loaded, as L would load it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "files/design_file.h"
#include "support/headless_session.h"
#include "support/save_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

using test::HeadlessSession;

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

TEST(StartFile, TheFirstArgumentThatIsNotTheSwitch) {
  struct Case {
    std::vector<std::string> args;
    std::string first_argument, file;
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"menu.vsd"}, "menu.vsd", "menu.vsd"},
      {{"/m", "menu.vsd"}, "/m", "menu.vsd"},
      {{"/M"}, "/M", ""},
      {{"--no-sound", "pic.ans"}, "pic.ans", "pic.ans"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::StartEditor);
    EXPECT_EQ(line.first_argument, c.first_argument);
    EXPECT_EQ(line.file, c.file);
  }
}

struct StartFileLoad : test::InTempFolder {};

// The argument comes as the shell gives it, in UTF-8: résumé.vsd is the file of that name.
TEST_F(StartFileLoad, ANameWithAccentedLettersIsTheFileOfThatName) {
  HeadlessSession saved;
  saved.Run("{F10}{Right}{Down}");
  saved.ed.state.ProgramName = "R\x82SUM\x82";
  SaveDesign(saved.ed);
  ASSERT_TRUE(std::filesystem::exists("RéSUMé.VSD"));
  std::filesystem::rename("RéSUMé.VSD", "résumé.vsd");
  HeadlessSession s;
  s.Start();
  LoadStartFile(s.ed, "résumé.vsd");
  EXPECT_EQ(s.ed.design.CharGrid, saved.ed.design.CharGrid);
  EXPECT_EQ(s.ed.state.ProgramName, "R\x82SUM\x82.VSD");
}

// A name with a character code page 437 lacks is no name the editor can use: it says so
// rather than "File not found", and starts with the empty design.
TEST_F(StartFileLoad, ANameTheEditorCannotTakeIsSaidSo) {
  HeadlessSession saved;
  saved.Run("{F10}{Right}{Down}");
  saved.ed.state.ProgramName = "CHECK";
  SaveDesign(saved.ed);
  std::filesystem::rename("CHECK.VSD", "\u2713.vsd");
  test::RecordingSession s;
  s.Start();
  LoadStartFile(s.ed, "\u2713.vsd");
  EXPECT_TRUE(s.monitor.ShownInOrder({"The file's name holds a character the editor cannot take: rename it"}));
  HeadlessSession fresh;
  fresh.Start();
  EXPECT_EQ(s.ed.design.CharGrid, fresh.ed.design.CharGrid);
}

TEST_F(StartFileLoad, ADesignFileIsLoadedAsLWouldAndIsWhereUndoStarts) {
  HeadlessSession saved;
  saved.Run("{F10}{Right}{Right}{Down}");  // a few painted cells
  saved.ed.state.ProgramName = "MENU";
  SaveDesign(saved.ed);

  HeadlessSession s;
  s.Start();
  LoadStartFile(s.ed, "menu.vsd");  // named in any case, as L finds it
  EXPECT_EQ(s.ed.design.CharGrid, saved.ed.design.CharGrid);
  EXPECT_EQ(s.ed.design.Used, saved.ed.design.Used);
  EXPECT_EQ(s.Cell(41, 12).ch, 219);
  EXPECT_EQ(s.ed.state.ProgramName, "MENU.VSD");
  EXPECT_EQ(s.ed.state.CursorCol, 40);  // where L leaves the cursor
  EXPECT_EQ(s.ed.state.CursorRow, 12);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
  s.Loop("{Ctrl-Z}");  // nothing before the load to go back to
  EXPECT_EQ(s.ed.design.CharGrid, saved.ed.design.CharGrid);
}

TEST_F(StartFileLoad, AnAnsiScreenIsImported) {
  WriteFile("PIC.ANS", "\x1b[2;3H\x1b[1;31mHi");
  HeadlessSession s;
  s.Start();
  LoadStartFile(s.ed, "pic.ans");
  EXPECT_EQ(s.ed.design.CharGrid.Get(3, 2), 'H');
  EXPECT_EQ(s.ed.design.ForeGrid.Get(4, 2), 12);
  EXPECT_EQ(s.Cell(3, 2).ch, 'H');
}

TEST_F(StartFileLoad, AMissingFileSaysSoAndTheDesignStaysEmpty) {
  HeadlessSession s;
  s.Start();
  LoadStartFile(s.ed, "new.vsd");
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{80, 0, 24, 0}));
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
  s.Loop("Tok{Enter}");  // the editor goes on
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 12), 'o');
}

}  // namespace
}  // namespace velm
