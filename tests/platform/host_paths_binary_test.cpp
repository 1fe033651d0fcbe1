// The real program started away from its own folder saves into a folder with small letters and
// loads back from it, as a Linux user types the name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dos_files.h"
#include "support/editor_pane.h"
#include "support/pascal_program.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::string_view kMenuLine =
    "Pascal Basic File EANSI DdB LProlog Masm CLanguage Ascii (P/B/D/E/I/L/M/C/A)?";

class HostPathsBinary : public testing::TmuxTest {};

TEST_F(HostPathsBinary, SavesIntoAndLoadsFromASmallLetterFolder) {
  test::TempFolder folder("velm-host-paths");
  const fs::path sub = fs::path(folder.path()) / "sub";
  fs::create_directories(sub);
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder.path()));
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;

  // Four blocks on row 12, columns 40 to 43, in Draw mode.
  editor.SendKeys({"F10", "Right", "Right", "Right", "F10"});
  ASSERT_TRUE(editor.WaitFor("Cursor mode")) << editor.Capture();

  const auto save = [&](std::string_view key) {
    editor.SendText("S");
    ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
    editor.SendText("sub/demo");
    editor.SendKeys({"Enter"});
    ASSERT_TRUE(editor.WaitForRow(1, kMenuLine)) << editor.Capture();
    editor.SendText(key);
  };
  save("P");
  ASSERT_TRUE(editor.WaitForRow(1, "Do you want color? (Y/N)")) << editor.Capture();
  editor.SendText("n");
  ASSERT_TRUE(editor.WaitForRow(1, "Do you want fast screens? (Y/N):")) << editor.Capture();
  editor.SendText("n");
  ASSERT_TRUE(test::WaitForFile(sub / "DEMO.PAS")) << editor.Capture();
  // The report names the file as it stands on disk, in the folder's own letter case.
  ASSERT_TRUE(editor.WaitForRow(1, "Saved sub/DEMO.PAS")) << editor.Capture();
  FileError error;
  const std::string pascal = ReadWholeFile((sub / "DEMO.PAS").string(), &error).value_or("");
  EXPECT_EQ(pascal.find("program SUB/DEMO;"), std::string::npos);
  EXPECT_NE(pascal.find("program DEMO;\r\n"), std::string::npos) << pascal.substr(0, 200);

  save("F");
  ASSERT_TRUE(test::WaitForFile(sub / "DEMO.VSD")) << editor.Capture();
  ASSERT_TRUE(editor.WaitForRow(1, "Saved sub/DEMO.VSD")) << editor.Capture();

  editor.SendText("E");
  ASSERT_TRUE(editor.WaitFor("erase the screen and start over")) << editor.Capture();
  editor.SendText("Y");
  ASSERT_TRUE(editor.WaitUntil([](const std::string& screen) {
    return screen.find("\u2588\u2588\u2588") == std::string::npos;
  })) << editor.Capture();
  editor.SendText("L");
  ASSERT_TRUE(editor.WaitForRow(1, "File Name to load -->")) << editor.Capture();
  editor.SendText("sub/demo");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitUntil([](const std::string& screen) {
    return screen.find("\u2588\u2588\u2588\u2588") != std::string::npos;
  })) << editor.Capture();
  EXPECT_EQ(editor.Row(12).find("\u2588\u2588\u2588\u2588"), editor.Row(12).find("\u2588"));
  EXPECT_EQ(editor.Capture().find("File not found"), std::string::npos);
}

// Names with accented letters, typed at a UTF-8 terminal: the file on disk has the UTF-8 name
// any Linux tool gives it, and a file such a tool made is found in either letter case.
TEST_F(HostPathsBinary, NamesWithAccentedLettersAreTheNamesLinuxToolsUse) {
  test::TempFolder folder("velm-host-paths");
  const fs::path dir = folder.path();
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", dir / "résumé.vsd");
  const auto pane = testing::StartEditorPane(testing::EditorCommand(folder.path()));
  ASSERT_FALSE(HasFailure());
  testing::TmuxPane& editor = *pane;

  editor.SendText("L");
  ASSERT_TRUE(editor.WaitForRow(1, "File Name to load -->")) << editor.Capture();
  editor.SendText("RÉSUMÉ");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitFor("16 text colours, 8 backgrounds")) << editor.Capture();  // the design
  EXPECT_EQ(editor.Capture().find("File not found"), std::string::npos);

  editor.SendText("S");
  ASSERT_TRUE(editor.WaitForRow(1, "Program name -->")) << editor.Capture();
  editor.SendText("café");
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(1, kMenuLine)) << editor.Capture();
  editor.SendText("F");
  ASSERT_TRUE(test::WaitForFile(dir / "CAFé.VSD")) << editor.Capture();
  FileError error;
  EXPECT_EQ(ReadWholeFile((dir / "CAFé.VSD").string(), &error), std::nullopt);  // a host name
  EXPECT_TRUE(fs::file_size(dir / "CAFé.VSD") > 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace velm
