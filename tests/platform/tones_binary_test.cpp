// The real program's tones: a design with a teletype line loaded in a tmux pane, its sound
// recorded through SDL's "disk" audio driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/editor_pane.h"
#include "support/wave.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::TmuxPane;

constexpr int kRate = 44100;  // what the program asks the driver for

class TonesBinaryTest : public testing::TmuxTest {
 protected:
  fs::path dir;
  std::string sound_file;
  void SetUp() override {
    TmuxTest::SetUp();
    dir = folder_.path();
    sound_file = (dir / "sound.raw").string();
    // An empty screen and one teletype line: HELLO at 10, 5, 880 Hz, 60 ms a letter.
    std::ofstream(dir / "TT.VSD", std::ios::binary)
        << "80\r\n0\r\n24\r\n0\r\n14\r\n0\r\n0\r\n1\r\n0\r\n1\r\n"
        << "10\r\n5\r\n880\r\n60\r\nHELLO\r\n14\r\n";
  }
  test::TempFolder folder_{"velm-tones-bin"};

  // Starts the editor in `dir` with the disk driver, loads TT and leaves once it has played.
  void LoadAndLeave(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"env", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound_file,
                                     "sh", "-c", "cd \"$1\" && shift && exec \"$0\" \"$@\"",
                                     VELM_BINARY, dir.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    auto pane = testing::StartEditorPane(argv);
    pane->SendText("l");
    ASSERT_TRUE(pane->WaitFor("File Name to load")) << pane->Capture();
    pane->SendText("tt");
    pane->SendKeys({"Enter"});
    ASSERT_TRUE(pane->WaitUntil([&](const std::string&) {
      return pane->Row(5).find("HELLO") != std::string::npos;
    })) << pane->Capture();
    std::this_thread::sleep_for(testing::milliseconds(300));  // the last letter's pause
    pane->SendKeys({"Escape"});
    ASSERT_TRUE(pane->WaitFor("Are you sure you want to exit?")) << pane->Capture();
    pane->SendText("y");
    ASSERT_EQ(pane->WaitForExit(), 0);
  }
};

TEST_F(TonesBinaryTest, ATeletypeLinePlayedAfterALoadSoundsEachLetter) {
  LoadAndLeave({});
  const auto tones = test::TonesIn(test::ReadSamples(sound_file), kRate);
  ASSERT_EQ(tones.size(), 5u) << "one tone a letter";
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(tones[i].hz, 880, 15);
    // 60 ms of tone, then 120 ms without: the editor's timing, to an audio buffer or two.
    EXPECT_NEAR(tones[i].length_ms, 60, 25);
    if (i > 0) {
      const double gap = tones[i].start_ms - (tones[i - 1].start_ms + tones[i - 1].length_ms);
      EXPECT_NEAR(gap, 120, 30);
    }
  }
}

TEST_F(TonesBinaryTest, NoSoundLeavesTheSoundSystemAlone) {
  LoadAndLeave({"--no-sound"});
  EXPECT_FALSE(fs::exists(sound_file));
}

}  // namespace
}  // namespace velm
