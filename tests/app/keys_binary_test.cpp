// The real program in a tmux pane: pasted text, Esc typed quickly before a letter, and keys
// typed while the terminal is too small.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "files/design_file.h"
#include "support/editor_pane.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;
using testing::TmuxPane;

constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";

class KeysBinaryTest : public testing::TmuxTest {
 protected:
  std::unique_ptr<TmuxPane> Start() {
    auto pane = testing::StartEditorPane(testing::EditorCommand(folder_.path()));
    EXPECT_FALSE(HasFailure());
    return pane;
  }
  test::TempFolder folder_{"velm-keys"};
};

// Text at (col, row) of the pane, `length` characters.
std::string TextAt(const TmuxPane& pane, int col, int row, std::size_t length) {
  std::string text = pane.Row(row);
  text.resize(80, ' ');
  return text.substr(static_cast<std::size_t>(col - 1), length);
}

TEST_F(KeysBinaryTest, ThreePastedLinesAreTextAtTheCursorNotCommands) {
  auto pane = Start();
  if (HasFailure()) return;
  // Each line would be a command if typed: L loads, E erases, Y records a teletype line.
  pane->SendText(std::string(kPasteStart) + "abc\rLine two\rEyes" + std::string(kPasteEnd));
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 14, 4) == "Eyes";
  })) << pane->Capture();
  EXPECT_EQ(TextAt(*pane, 40, 12, 3), "abc");
  EXPECT_EQ(TextAt(*pane, 40, 13, 8), "Line two");
  EXPECT_EQ(pane->Row(1), "") << pane->Capture();  // no prompt, no question
  // The terminal was asked for bracketed paste: tmux's own paste brackets the text.
  pane->SendKeys({"Down", "Down", "Down", "Down"});
  pane->Paste("one\ntwo\nEy");
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 18, 2) == "Ey";
  })) << pane->Capture();
  EXPECT_EQ(TextAt(*pane, 40, 16, 3), "one");
  EXPECT_EQ(TextAt(*pane, 40, 17, 3), "two");
  EXPECT_EQ(pane->Row(1), "");
  // One step: Ctrl-Z takes the whole second paste back, and only it.
  pane->SendKeys({"C-z"});
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 17, 3) == "   ";
  })) << pane->Capture();
  EXPECT_EQ(TextAt(*pane, 40, 13, 8), "Line two");
}

TEST_F(KeysBinaryTest, APasteAtAPromptTypesItsFirstLine) {
  auto pane = Start();
  if (HasFailure()) return;
  pane->SendText("T");
  ASSERT_TRUE(pane->WaitFor("Key in text at current cursor position...")) << pane->Capture();
  pane->SendText(std::string(kPasteStart) + "first\rsecond\rEy" + std::string(kPasteEnd));
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 12, 5) == "first";
  })) << pane->Capture();
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitUntil([&](const std::string& screen) {
    return screen.find("Key in text") == std::string::npos;
  })) << pane->Capture();
  EXPECT_EQ(TextAt(*pane, 40, 12, 6), "first ");
  EXPECT_EQ(TextAt(*pane, 40, 13, 6), "      ") << pane->Capture();
  EXPECT_EQ(pane->Row(1), "");
}

TEST_F(KeysBinaryTest, AnUnterminatedPasteEndsAfterASecondAndRunsNothing) {
  auto pane = Start();
  if (HasFailure()) return;
  pane->SendText(std::string(kPasteStart) + "Eyes");
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 12, 4) == "Eyes";
  }, std::chrono::milliseconds(5000))) << pane->Capture();
  EXPECT_EQ(pane->Row(1), "");  // E's question never came
  // Keys are commands again afterwards.
  pane->SendText("E");
  EXPECT_TRUE(pane->WaitFor("Are you sure")) << pane->Capture();
}

TEST_F(KeysBinaryTest, EscThenALetterTypedAtOnceAnswersTheExitQuestion) {
  auto pane = Start();
  if (HasFailure()) return;
  // One burst, within the 25 ms that tell Esc from a key's sequence: not the Esc with a key
  // waiting and then the Y command, but Esc and then Yes to its question.
  pane->SendKeys({"Escape", "y"});
  EXPECT_EQ(pane->WaitForExit(), 0) << pane->Capture();
}

TEST_F(KeysBinaryTest, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
  auto pane = Start();
  if (HasFailure()) return;
  pane->Resize(60, 20);
  ASSERT_TRUE(pane->WaitFor("at least 80 x 25")) << pane->Capture();
  pane->SendText("E");  // would ask to erase everything, unseen
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // read while it is small
  pane->Resize(80, 25);
  ASSERT_TRUE(pane->WaitFor(testing::kStatusLineKeys)) << pane->Capture();
  pane->SendText("Tok");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return TextAt(*pane, 40, 12, 2) == "ok";
  })) << pane->Capture();
  EXPECT_EQ(pane->Capture().find("Are you sure"), std::string::npos);
}

TEST_F(KeysBinaryTest, StartedWithADesignFileItShowsThatDesign) {
  HeadlessSession made;
  made.Run("{F10}" + test::Repeat("{Right}", 5) + "{Down}");
  made.ed.state.ProgramName = (fs::path(folder_.path()) / "MENU").string();
  SaveDesign(made.ed);
  ASSERT_TRUE(fs::exists(fs::path(folder_.path()) / "MENU.VSD"));
  const std::vector<std::string> argv = {
      "sh", "-c", "cd " + testing::ShellQuote(folder_.path()) + " && exec \"$0\" MENU.VSD",
      VELM_BINARY};
  auto pane = testing::StartEditorPane(argv);
  ASSERT_FALSE(HasFailure());
  // The painted cells, as the design holds them; 40, 12 is under the cursor block anyway.
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    return pane->StyledCellAt(45, 13).glyph == "\u2588";
  })) << pane->Capture();
  for (int col = 41; col <= 45; ++col) EXPECT_EQ(pane->StyledCellAt(col, 12).glyph, "\u2588") << col;
  EXPECT_EQ(pane->StyledCellAt(44, 13).glyph, " ");
  EXPECT_EQ(pane->Row(1), "");
}

}  // namespace
}  // namespace velm
