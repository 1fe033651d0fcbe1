// One design of all 32 text colours on all 16 backgrounds, shown by the real editor in a tmux
// pane (the direct path and, with /M, the console path), exported as a PNG and compiled as a
// Pascal program: every cell must show the same colours everywhere, by the one attribute rule
// (text colour mod 16, background mod 8, blinking for a text colour from 16 up or a
// background from 8 up; a picture cannot blink).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "files/design_file.h"
#include "support/editor_pane.h"
#include "support/missing_tool.h"
#include "support/pascal_program.h"
#include "support/png_pixels.h"
#include "writers/pascal_writer.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kLeftHalfBlock = 0xDD;  // left half in the text colour, right half background
constexpr int kFirstRow = 2;

// Row 2 + b holds background b, columns 1 to 64 the text colours 0 to 31 twice, each cell a
// left half block so that a picture shows both colours.
Design EveryColourOnEveryBackground() {
  Design d = test::BlankDesign({1, 64, kFirstRow, kFirstRow + 15});
  for (int back = 0; back < 16; ++back)
    for (int col = 1; col <= 64; ++col)
      test::PutText(d, col, kFirstRow + back, std::string(1, static_cast<char>(kLeftHalfBlock)),
                    (col - 1) % 32, back);
  return d;
}

// The design file of the chart in `folder`, as ALL.VSD.
std::string WriteChart(const std::string& folder) {
  const std::string path = (fs::path(folder) / "ALL.VSD").string();
  std::ofstream(path, std::ios::binary) << DesignFileBytes(EveryColourOnEveryBackground());
  return path;
}

// The chart as the editor shows it after the load: the cursor's yellow block at column 40,
// row 12, on the cell's background.
test::ExpectedScreen ExpectedEditorScreen() {
  const Design d = EveryColourOnEveryBackground();
  test::ExpectedScreen expected = test::ExpectedScreen::DrawnFrom(d);
  expected.Put(40, 12, test::ExpectedCell{219, 14, d.BackGrid.Get(40, 12) % 8, false});
  return expected;
}

// The editor started in `folder` (with /M when asked), the chart loaded, its screen read back.
test::PaneScreen EditorScreen(const std::string& folder, bool console_path) {
  std::vector<std::string> argv = {"sh", "-c",
                                   "cd " + testing::ShellQuote(folder) + " && exec \"$0\"" +
                                       (console_path ? " /M" : ""),
                                   VELM_BINARY};
  const auto pane = testing::StartEditorPane(argv);
  if (::testing::Test::HasFailure()) return {};
  pane->SendText("L");
  EXPECT_TRUE(pane->WaitFor("File Name to load")) << pane->Capture();
  pane->SendText("all");
  pane->SendKeys({"Enter"});
  const test::ExpectedScreen expected = ExpectedEditorScreen();
  pane->WaitUntil([&](const std::string&) {
    return expected.Differences(test::ParseCapturedPane(pane->CaptureWithColours()), false).empty();
  });
  return test::ParseCapturedPane(pane->CaptureWithColours());
}

class AttributeRule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) return test::SkipOrFailWithout("tmux is missing");
    WriteChart(folder_.path());
  }
  test::TempFolder folder_{"velm-attributes"};
};

TEST_F(AttributeRule, TheEditorsTwoScreenPathsShowEveryCellByTheRule) {
  const test::ExpectedScreen expected = ExpectedEditorScreen();
  for (const bool console_path : {false, true}) {
    const test::PaneScreen shown = EditorScreen(folder_.path(), console_path);
    EXPECT_EQ(expected.Differences(shown, false), std::vector<std::string>{})
        << (console_path ? "with /M" : "direct writes");
  }
}

TEST_F(AttributeRule, ThePictureShowsEveryCellByTheRuleWithoutBlink) {
  static constexpr std::array<std::uint32_t, 16> kVga = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const std::string png = (fs::path(folder_.path()) / "ALL.PNG").string();
  const testing::CommandResult run =
      testing::RunCommand({VELM_BINARY, "--export", "png", "-o", png, (fs::path(folder_.path()) / "ALL.VSD").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const test::Pixels picture = test::DecodePng(bytes);
  ASSERT_TRUE(picture.ok);
  const auto rgb = [&](int x, int y) {
    const std::array<int, 3> p = picture.At(x, y);
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  const Design d = EveryColourOnEveryBackground();
  std::vector<std::string> differences;
  for (int row = kFirstRow; row < kFirstRow + 16; ++row) {
    for (int col = 1; col <= 64; ++col) {
      const int fore = d.ForeGrid.Get(col, row), back = d.BackGrid.Get(col, row);
      const int x = (col - 1) * 8, y = (row - 1) * 16 + 8;
      if (rgb(x + 1, y) != kVga[fore % 16] || rgb(x + 6, y) != kVga[back % 8])
        differences.push_back(std::to_string(fore) + " on " + std::to_string(back));
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
}

TEST_F(AttributeRule, ThePascalProgramShowsEveryCellByTheRule) {
  const test::PascalTools& tools = test::FindPascalTools();
  if (!tools.available) return test::SkipOrFailWithout(tools.missing);
  const Design d = EveryColourOnEveryBackground();
  const test::CompileResult built = test::CompilePascalProgram(
      tools, folder_.path(), "ALL.PAS", BuildPascalProgram(d, "ALL", PascalAnswers{true, false}).bytes);
  ASSERT_TRUE(built.ok) << built.log;
  test::PascalProgramPane pane(tools);
  std::string error;
  ASSERT_TRUE(pane.Start(folder_.path(), built.executable, &error)) << error;
  test::PaneScreen shown;
  ASSERT_TRUE(pane.WaitForExit(10000, &shown));
  EXPECT_EQ(test::ExpectedScreen::DrawnFrom(d).Differences(shown), std::vector<std::string>{});
}

}  // namespace
}  // namespace velm
