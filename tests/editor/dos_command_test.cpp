#include "editor/dos_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;

constexpr std::string_view kPrompt = "Enter DOS command --> ";
constexpr std::string_view kBarePrompt = "Enter DOS command -->";  // as a row without its blank

// The > command on the headless monitor, in a folder of its own: commands' output is written
// into the screen memory, so the screen can be read.
struct DosCommands : test::InTempFolder {
  HeadlessSession s;

  void SetUp() override {
    InTempFolder::SetUp();
    s.Start();
  }
  std::string Row(int row) const {
    std::string text = s.Row(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // The first row reading exactly `text`, or 0.
  int RowOf(std::string_view text) const {
    for (int row = 1; row <= kScreenRows; ++row)
      if (Row(row) == text) return row;
    return 0;
  }
  bool InDesign() const { return s.TextAt(1, 25, 8) == "F1:Help "; }
};

TEST_F(DosCommands, OutputShowsBelowThePromptAndThePromptComesAgain) {
  s.Loop(">echo hello{Enter}printf 'a\\tb\\nc'{Enter}");
  EXPECT_EQ(Row(1), "Enter EXIT to exit DOS.");
  EXPECT_EQ(Row(2), std::string(kPrompt) + "echo hello");
  EXPECT_EQ(Row(3), "hello");
  EXPECT_EQ(Row(4), std::string(kPrompt) + "printf 'a\\tb\\nc'");
  EXPECT_EQ(Row(5), "a       b");  // LF ends a line, a tab goes to the next multiple of 8
  EXPECT_EQ(Row(6), "c" + std::string(kBarePrompt));
  EXPECT_FALSE(InDesign());
}

TEST_F(DosCommands, OnlyExitInAnyCaseEndsIt) {
  for (const char* ending : {"EXIT", "exit", "Exit"}) {
    HeadlessSession t;
    t.Start();
    t.Loop(std::string(">") + ending + "{Enter}");
    EXPECT_EQ(t.TextAt(1, 25, 8), "F1:Help ") << ending;
  }
  s.Loop(">{Space}EXIT{Enter}EXIT{Space}{Enter}{Enter}");
  EXPECT_FALSE(InDesign());
  EXPECT_EQ(Row(kScreenRows), "");
  EXPECT_NE(RowOf(kBarePrompt), 0);  // the prompt after the empty line is waiting
}

TEST_F(DosCommands, EveryLineRunsOnceTheClosingExitIncluded) {
  // EXIT is made a program that notes each run, so the last line can be seen to run too.
  fs::create_directories("bin");
  std::ofstream("bin/EXIT") << "#!/bin/sh\necho EXIT >> runs.txt\n";
  fs::permissions("bin/EXIT", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", (fs::current_path() / "bin").string().append(":").append(old_path).c_str(), 1);
  s.Loop(">echo one >> runs.txt{Enter}{Enter}EXIT{Enter}");
  ::setenv("PATH", old_path.c_str(), 1);
  std::ifstream runs("runs.txt");
  std::string all((std::istreambuf_iterator<char>(runs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "one\nEXIT\n");
  EXPECT_TRUE(InDesign());
}

TEST_F(DosCommands, OnlyTheFirst80CharactersOfALineCount) {
  const std::string name(74, 'a');
  s.Loop(">touch " + name + "bcd{Enter}");
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists(name + "bcd"));
}

TEST_F(DosCommands, FailingKilledAndStoppedCommandsGiveThePromptAgain) {
  s.Loop(">no_such_command_here{Enter}kill -9 $${Enter}kill -STOP $$; echo on{Enter}");
  const int failed = RowOf(std::string(kPrompt) + "no_such_command_here");
  ASSERT_NE(failed, 0);
  EXPECT_NE(Row(failed + 1).find("not found"), std::string::npos) << Row(failed + 1);
  EXPECT_EQ(Row(failed + 2), std::string(kPrompt) + "kill -9 $$");
  // A command that stops itself is continued rather than waited for without end.
  EXPECT_EQ(Row(failed + 3), std::string(kPrompt) + "kill -STOP $$; echo on");
  EXPECT_EQ(Row(failed + 4), "on");
  EXPECT_EQ(Row(failed + 5), kBarePrompt);
}

TEST_F(DosCommands, ACommandLeftRunningInTheBackgroundDoesNotKeepThePromptWaiting) {
  const auto start = std::chrono::steady_clock::now();
  s.Loop(">sleep 20 & echo now{Enter}");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(Row(3), "now");
  EXPECT_EQ(Row(4), kBarePrompt);
}

TEST_F(DosCommands, EndlessOutputIsCutOffAndThePromptComesAgain) {
  s.Loop(">yes{Enter}");
  EXPECT_EQ(Row(kScreenRows - 1), "y");
  EXPECT_EQ(Row(kScreenRows), kBarePrompt);
}

TEST_F(DosCommands, ExitBringsTheDesignBackAndInDrawModePaintsTheCursorCell) {
  s.ed.design.Used = {1, 79, 1, 24};
  s.ed.design.CharGrid.Set(5, 5, 'Q');
  s.ed.design.ForeGrid.Set(5, 5, 12);
  s.ed.design.BackGrid.Set(5, 5, 1);
  s.Loop("{F10}>ls{Enter}exit{Enter}");
  EXPECT_TRUE(InDesign());
  EXPECT_EQ(s.TextAt(67, 25, 9), "Draw mode");
  EXPECT_EQ(s.Cell(5, 5), (ScreenCell{'Q', 0x1C}));
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, 0x0E}));
  EXPECT_EQ(s.ed.state.CommandLine, "exit");
}

}  // namespace
}  // namespace velm
