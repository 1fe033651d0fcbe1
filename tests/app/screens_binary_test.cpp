// The real program in a tmux pane: the title screen, the command list, an ASCII import saved
// into a design file, and a block copied with Ctrl-K.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/editor_pane.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::TmuxPane;

// Each test drives the program from outside: it sends keys, waits for text that proves the step
// was taken, then checks rows, glyphs or saved bytes. The waits set the pace, since the program
// runs in its own process and a capture taken too early would show the screen before the key. Pane
// rows and columns count from 1, while string positions count from 0. The fixture hands each test
// a folder of its own, and the editor command is built with its path.
constexpr std::string_view kStatusKeys = testing::kStatusLineKeys;

class ScreensBinaryTest : public testing::TmuxTest {
 protected:
  fs::path dir;

  void SetUp() override {
    testing::TmuxTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked about here; dir then stays empty.
    if (IsSkipped() || HasFatalFailure()) return;
    dir = folder_.path();
  }
  test::TempFolder folder_{"velm-screens"};

};

TEST_F(ScreensBinaryTest, TitleAtStartThenAnyKeyReachesTheEditor) {
  TmuxPane pane(testing::EditorCommand(dir.string()));
  ASSERT_TRUE(pane.Started()) << pane.Error();
  ASSERT_TRUE(pane.WaitFor("Press any key...")) << pane.Capture();
  // rfind with position 0 is a prefix test: five spaces, the frame's side in column 6 and 18 more
  // spaces put the V in column 25.
  EXPECT_EQ(pane.Row(4).rfind("     \u2551" + std::string(18, ' ') + "V E L M    S C R E E N  Ver 3.0", 0), 0u)
      << pane.Capture();
  EXPECT_NE(pane.Capture().find("TURBO PASCAL"), std::string::npos);
  EXPECT_EQ(pane.Row(3).rfind("     \u2554", 0), 0u) << pane.Row(3);  // the frame at column 6
  EXPECT_EQ(pane.Capture().find(kStatusKeys), std::string::npos);
  pane.SendText("q");
  ASSERT_TRUE(pane.WaitFor(kStatusKeys)) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("Press any key..."), std::string::npos);
  EXPECT_EQ(pane.StyledCellAt(40, 12).glyph, "\u2588");
}

TEST_F(ScreensBinaryTest, F1ShowsTheCommandListAndEscThereAsksToExit) {
  auto pane = testing::StartEditorPane(testing::EditorCommand(dir.string()));
  // Stops here if the start reported a failure, before the pane is used.
  ASSERT_FALSE(HasFailure());
  pane->SendKeys({"F1"});
  ASSERT_TRUE(pane->WaitFor("VELM SCREEN command list...")) << pane->Capture();
  EXPECT_NE(pane->Row(4).find("A - Import ASCII file."), std::string::npos) << pane->Capture();
  EXPECT_NE(pane->Row(21).find("ESC-Press the Escape key to exit to DOS."), std::string::npos);
  EXPECT_NE(pane->Row(23).find("Press any key for command mode..."), std::string::npos);
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit? (Y/N)")) << pane->Capture();
  EXPECT_EQ(pane->Capture().find("command list"), std::string::npos);
  pane->SendText("y");
  EXPECT_EQ(pane->WaitForExit(), 0);
}

TEST_F(ScreensBinaryTest, AnImportedFileShowsAndIsSavedIntoTheDesignFile) {
  // The stream is a temporary, so the file is flushed and closed before the editor starts. The
  // leading newline leaves row 1 empty and puts the text on rows 2 and 3, clear of the prompts on
  // row 1.
  std::ofstream(dir / "notes.asc", std::ios::binary) << "\nHello from a file\nline three\n";
  auto pane = testing::StartEditorPane(testing::EditorCommand(dir.string()));
  ASSERT_FALSE(HasFailure());
  pane->SendText("a");
  ASSERT_TRUE(pane->WaitForRow(1, "Filename to import -->")) << pane->Capture();
  pane->SendText("notes");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor("Do you want to Merge new file in with this screen? (Y/N)"))
      << pane->Capture();
  pane->SendText("y");
  ASSERT_TRUE(pane->WaitForRow(2, "Hello from a file")) << pane->Capture();
  EXPECT_TRUE(pane->WaitForRow(3, "line three")) << pane->Capture();

  // Ctrl-K: "Hello" copied to row 10, column 30.
  pane->SendKeys({"C-l"});
  // Ctrl-L went to column 1 of row 12; ten rows up is row 2, on the H.
  for (int i = 0; i < 10; ++i) pane->SendKeys({"Up"});
  pane->SendKeys({"C-k"});
  ASSERT_TRUE(pane->WaitForRow(1, "^K")) << pane->Capture();
  pane->SendText("b");
  ASSERT_TRUE(pane->WaitFor("press CTRL-K-K.")) << pane->Capture();
  // From column 1 to column 5, the last letter of "Hello".
  for (int i = 0; i < 4; ++i) pane->SendKeys({"Right"});
  pane->SendKeys({"C-k"});
  pane->SendText("k");
  ASSERT_TRUE(pane->WaitFor("press CTRL-K-C.")) << pane->Capture();
  // From 5,2 the steps lead to column 5 + 25 = 30 and row 2 + 8 = 10.
  for (int i = 0; i < 8; ++i) pane->SendKeys({"Down"});
  for (int i = 0; i < 25; ++i) pane->SendKeys({"Right"});
  pane->SendKeys({"C-k"});
  pane->SendText("c");
  ASSERT_TRUE(pane->WaitFor("Do you want to (C)Copy or (M)Move?")) << pane->Capture();
  pane->SendText("c");
  ASSERT_TRUE(pane->WaitFor("copy this portion of the screen? (Y/N)")) << pane->Capture();
  pane->SendText("y");
  pane->SendKeys({"Down"});  // the cursor block off the pasted cell
  ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
    // Position 29 counted from 0 is column 30.
    return pane->Row(10).find("Hello") == 29;
  })) << pane->Capture();

  pane->SendText("S");
  ASSERT_TRUE(pane->WaitForRow(1, "Program name -->")) << pane->Capture();
  pane->SendText("notes");
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitFor("(P/B/D/E/I/L/M/C/A)?")) << pane->Capture();
  pane->SendText("F");
  ASSERT_TRUE(test::WaitForFile(dir / "NOTES.VSD")) << pane->Capture();
  // The file can exist before its last byte is written, so the message is awaited before reading.
  ASSERT_TRUE(pane->WaitForRow(1, "Saved NOTES.VSD")) << pane->Capture();
  std::ifstream in(dir / "NOTES.VSD", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The used area spans the design's columns, and the cells are saved column by column, so
  // "H" of row 2 and "l" of row 3 follow one another in yellow on black.
  EXPECT_EQ(bytes.str().substr(0, 7), "1\r\n79\r\n") << bytes.str().substr(0, 40);
  // A cell is three lines: foreground 14, background 0, then the character.
  EXPECT_NE(bytes.str().find("14\r\n0\r\nH\r\n14\r\n0\r\nl\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velm
