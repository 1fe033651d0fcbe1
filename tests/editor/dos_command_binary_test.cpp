// The > command in the real program: the terminal is handed over to each command line, so
// output, interactive input and Ctrl-C work as at a shell prompt, and EXIT brings the design
// back.
#include <gtest/gtest.h>

#include "support/editor_pane.h"

namespace velm {
namespace {

class DosCommandsBinary : public testing::TmuxTest {};

TEST_F(DosCommandsBinary, CommandsUseTheTerminalAndExitBringsTheDesignBack) {
  const auto pane = testing::StartEditorPane();
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;
  // Something of the design to come back: a single-line box, every corner of it passed by the
  // cursor so that it lies in the used area.
  editor.SendKeys({"Left"});
  editor.SendText("B");
  ASSERT_TRUE(editor.WaitFor("(C/D/S)?")) << editor.Capture();
  editor.SendText("S");
  editor.SendKeys({"Right", "Right", "Down", "Enter"});
  ASSERT_TRUE(editor.WaitUntil([](const std::string& screen) {
    return screen.find("\u2514") != std::string::npos;
  })) << editor.Capture();
  const std::string design_row_12 = editor.Row(12);

  editor.SendText(">");
  ASSERT_TRUE(editor.WaitForRow(1, "Enter EXIT to exit DOS.")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(2, "Enter DOS command -->")) << editor.Capture();
  editor.SendText("echo hello");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(3, "hello")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(4, "Enter DOS command -->")) << editor.Capture();

  editor.SendText("read x; echo got $x");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(4, "Enter DOS command --> read x; echo got $x"))
      << editor.Capture();
  editor.SendText("typed");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(6, "got typed")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(7, "Enter DOS command -->")) << editor.Capture();

  // Ctrl-C ends the command, not the editor; the prompt comes on a line of its own.
  editor.SendText("sleep 30");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(7, "Enter DOS command --> sleep 30")) << editor.Capture();
  ASSERT_TRUE(testing::FindChild(editor.PanePid())) << "the command did not start";
  editor.SendKeys({"C-c"});
  ASSERT_TRUE(editor.WaitUntil([&](const std::string&) {
    return editor.Row(9) == "Enter DOS command -->";
  })) << editor.Capture();

  // Ctrl-C at the prompt throws the line away and gives a fresh prompt.
  editor.SendText("echo never");
  ASSERT_TRUE(editor.WaitForRow(9, "Enter DOS command --> echo never")) << editor.Capture();
  editor.SendKeys({"C-c"});
  ASSERT_TRUE(editor.WaitForRow(10, "Enter DOS command -->")) << editor.Capture();

  // A command that fails: the shell's own words, and the prompt again.
  editor.SendText("no_such_command_here");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor("not found")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(12, "Enter DOS command -->")) << editor.Capture();
  EXPECT_EQ(editor.Capture().find("\nnever"), std::string::npos) << editor.Capture();

  // A resize while commands run; EXIT then rebuilds the editor's screen.
  editor.Resize(90, 30);
  editor.SendText("EXIT");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor(testing::kStatusLineKeys)) << editor.Capture();
  EXPECT_TRUE(editor.WaitUntil([&](const std::string&) { return editor.Row(12) == design_row_12; }))
      << editor.Capture();
  EXPECT_EQ(editor.Capture().find("Enter DOS command"), std::string::npos) << editor.Capture();

  // Still working: Esc and Y end it normally.
  editor.SendKeys({"Escape"});
  ASSERT_TRUE(editor.WaitFor("Are you sure you want to exit? (Y/N)")) << editor.Capture();
  editor.SendText("y");
  EXPECT_EQ(editor.WaitForExit(), 0);
}

// A command that leaves the terminal in raw mode without echo (a full-screen program that
// crashed, or `stty raw -echo` itself) must not leave the prompt unable to read a line: Enter,
// echo and Ctrl-C work at the next prompt as before.
TEST_F(DosCommandsBinary, APromptAfterACommandThatLeftRawModeStillReadsLines) {
  const auto pane = testing::StartEditorPane();
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;
  editor.SendText(">");
  ASSERT_TRUE(editor.WaitForRow(2, "Enter DOS command -->")) << editor.Capture();
  editor.SendText("stty raw -echo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(3, "Enter DOS command -->")) << editor.Capture();
  editor.SendText("echo seen");
  ASSERT_TRUE(editor.WaitForRow(3, "Enter DOS command --> echo seen")) << editor.Capture();
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(4, "seen")) << editor.Capture();
  editor.SendText("exit");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor(testing::kStatusLineKeys)) << editor.Capture();
  editor.SendKeys({"Escape"});
  ASSERT_TRUE(editor.WaitFor("Are you sure you want to exit? (Y/N)")) << editor.Capture();
  editor.SendText("y");
  EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(DosCommandsBinary, EndOfInputAtThePromptEndsItAsExitDoes) {
  const auto pane = testing::StartEditorPane();
  ASSERT_FALSE(HasFailure());
  pane->SendText(">");
  ASSERT_TRUE(pane->WaitForRow(2, "Enter DOS command -->")) << pane->Capture();
  pane->SendKeys({"C-d"});
  ASSERT_TRUE(pane->WaitFor(testing::kStatusLineKeys)) << pane->Capture();
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit? (Y/N)")) << pane->Capture();
  pane->SendText("y");
  EXPECT_EQ(pane->WaitForExit(), 0);
}

}  // namespace
}  // namespace velm
