// What the real program loads: the sound and picture libraries (and the image codecs behind
// the picture library) only once a tone or a picture is needed, so a start is quick and small.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/editor_pane.h"
#include "support/missing_tool.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

std::string Maps(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StartUpBinary : public testing::TmuxTest {};

TEST_F(StartUpBinary, SoundAndPictureLibrariesAreLoadedOnlyWhenNeeded) {
  test::TempFolder folder("velm-startup");
  const fs::path dir = folder.path();
  const std::string sound_file = (dir / "sound.raw").string();
  // One teletype line, HELLO at 10, 5, 880 Hz, 60 ms a letter: it plays when loaded.
  std::ofstream(dir / "TT.VSD", std::ios::binary)
      << "80\r\n0\r\n24\r\n0\r\n14\r\n0\r\n0\r\n1\r\n0\r\n1\r\n"
      << "10\r\n5\r\n880\r\n60\r\nHELLO\r\n14\r\n";
  auto pane = testing::StartEditorPane(
      {"sh", "-c", "cd " + testing::ShellQuote(dir.string()) + " && exec env SDL_AUDIODRIVER=disk "
                   "SDL_DISKAUDIOFILE=" + testing::ShellQuote(sound_file) + " \"$0\"",
       VELM_BINARY});
  const int pid = pane->PanePid();
  const std::string at_start = Maps(pid);
  ASSERT_FALSE(at_start.empty());
  EXPECT_EQ(at_start.find("libSDL2"), std::string::npos) << "the sound library at start";
  EXPECT_EQ(at_start.find("libansilove"), std::string::npos) << "the picture library at start";
  EXPECT_EQ(at_start.find("libgd"), std::string::npos) << "the image codecs at start";

  pane->SendText("L");
  pane->SendText("TT\r");
  ASSERT_TRUE(pane->WaitFor("HELLO")) << pane->Capture();
  EXPECT_NE(Maps(pid).find("libSDL2"), std::string::npos) << "no sound library for the tone";
  std::error_code ignored;
  EXPECT_GT(fs::file_size(sound_file, ignored), 0u) << "the first tone played nothing";
}

// Without the picture library the PNG export says which library it could not load and exits
// 1; the editor itself does not need it. The library is hidden in a mount namespace of the
// test's own (root only).
TEST(StartUpWithoutLibraries, APngExportSaysWhichLibraryIsMissing) {
  if (::geteuid() != 0) GTEST_SKIP() << "hiding a system library needs root";
  const std::string library = "/usr/lib/x86_64-linux-gnu/libansilove.so.1";
  if (!fs::exists(library)) return test::SkipOrFailWithout(library + " is missing");
  test::TempFolder folder("velm-no-png");
  const std::string design = std::string(VELM_FIXTURES) + "/app/PALETTE.VSD";
  const std::string out = folder.path() + "/P.PNG";
  const auto run = testing::RunCommand(
      {"unshare", "-m", "sh", "-c",
       "mount --bind /dev/null " + library + " && exec \"$0\" --export png \"$1\" -o \"$2\"",
       VELM_BINARY, design, out});
  if (run.output.find("unshare failed") != std::string::npos ||
      run.output.find("mount:") != std::string::npos)
    GTEST_SKIP() << "no mount namespace here: " << run.output;
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("libansilove.so.1"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(out));
  const auto version = testing::RunCommand(
      {"unshare", "-m", "sh", "-c", "mount --bind /dev/null " + library + " && exec \"$0\" --version",
       VELM_BINARY});
  EXPECT_EQ(version.status, 0) << version.output;
}

}  // namespace
}  // namespace velm
