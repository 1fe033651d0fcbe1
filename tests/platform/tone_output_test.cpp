#include "platform/tone_output.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "support/wave.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// SDL's "disk" driver writes what would be played to a file, at the pace of a real device.
struct DiskAudio : ::testing::Test {
  std::string file = (fs::temp_directory_path() /
                      ("velm_tones_" + std::to_string(::getpid()) + ".raw")).string();
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    fs::remove(file);
  }
};

TEST_F(DiskAudio, SoundPlaysASquareWaveOfItsFrequencyUntilNoSound) {
  auto tones = ToneOutput::Open();
  ASSERT_TRUE(tones);
  const int rate = tones->SampleRate();
  long long longest_call_us = 0;
  auto timed = [&](auto call) {
    const auto start = Clock::now();
    call();
    longest_call_us = std::max<long long>(
        longest_call_us,
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  };
  std::this_thread::sleep_for(milliseconds(100));
  timed([&] { tones->Sound(1000); });
  std::this_thread::sleep_for(milliseconds(300));
  timed([&] { tones->NoSound(); });
  std::this_thread::sleep_for(milliseconds(200));
  timed([&] { tones->Sound(440); });
  std::this_thread::sleep_for(milliseconds(300));
  timed([&] { tones->Sound(30000); });  // past hearing: silence
  std::this_thread::sleep_for(milliseconds(100));
  timed([&] { tones->NoSound(); });
  tones.reset();  // the file is complete once the device is closed

  EXPECT_LT(longest_call_us, 1000) << "Sound and NoSound never wait for the sound system";
  const auto heard = test::TonesIn(test::ReadSamples(file), rate);
  for (const auto& tone : heard)
    std::cout << tone.hz << " Hz, " << tone.length_ms << " ms from " << tone.start_ms << " ms\n";
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[0].hz, 1000, 15);
  EXPECT_NEAR(heard[1].hz, 440, 8);
  // The driver keeps a real device's pace, give or take a buffer or two on a busy machine.
  EXPECT_NEAR(heard[0].length_ms, 300, 60);
  EXPECT_NEAR(heard[1].length_ms, 300, 60);
  EXPECT_NEAR(heard[1].start_ms - (heard[0].start_ms + heard[0].length_ms), 200, 60);
}

TEST(ToneOutput, NoSoundOutputOverSshUnlessADriverIsNamed) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const std::string driver = named ? named : "";
  const char* ssh_tty = std::getenv("SSH_TTY");
  const std::string tty = ssh_tty ? ssh_tty : "";
  ::unsetenv("SSH_TTY");
  ::unsetenv("SDL_AUDIODRIVER");
  ::setenv("SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22", 1);
  // A device that would open (the disk driver, chosen by SDL's own setting rather than the
  // variable the user names a driver with), so only the ssh test can keep it shut.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  EXPECT_FALSE(ToneOutput::Open());
  ::unsetenv("SSH_CONNECTION");
  EXPECT_TRUE(ToneOutput::Open()) << "the disk driver opens without ssh";
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  ::unsetenv("SDL_DISKAUDIOFILE");
  if (named) ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  if (ssh_tty) ::setenv("SSH_TTY", tty.c_str(), 1);
}

}  // namespace
}  // namespace velm
