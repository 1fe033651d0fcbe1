// Undo in the real program: a colour change alone is taken back, and what was typed before it
// stays.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/editor_pane.h"

namespace velm {
namespace {

class UndoBinary : public testing::TmuxTest {};

TEST_F(UndoBinary, CtrlZAfterAColourChangeGivesTheColourBackAndKeepsTheText) {
  const auto pane = testing::StartEditorPane();
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;
  const auto row_12_holds = [&](std::string_view text) {
    return [&editor, text](const std::string&) {
      return editor.Row(12).find(text) != std::string::npos;
    };
  };
  editor.SendText("Tabc");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitUntil(row_12_holds("abc"))) << editor.Capture();
  editor.SendText("ct4");
  editor.SendKeys({"Enter", "C-z"});
  // Typed over the a: in the colour abc was typed in, not in colour 4.
  editor.SendText("Tx");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitUntil(row_12_holds("xbc"))) << editor.Capture();
  const testing::StyledCell x = editor.StyledCellAt(40, 12);
  const testing::StyledCell b = editor.StyledCellAt(41, 12);
  EXPECT_EQ(x.fore, b.fore);
  EXPECT_EQ(x.bold, b.bold);
  // A second Ctrl-Z takes the x back, a third the abc.
  editor.SendKeys({"C-z", "C-z"});
  ASSERT_TRUE(editor.WaitUntil([&](const std::string&) {
    return editor.Row(12).find("bc") == std::string::npos;
  })) << editor.Capture();
}

}  // namespace
}  // namespace velm
