#pragma once
// The PC speaker on today's sound system: Sound(hz) starts a square wave of that frequency,
// NoSound stops it. The wave is made on the sound library's own thread (SDL2's audio), so
// neither call ever waits for the sound system; the caller keeps its timing with Delay.
// The sound library is loaded and the device opened only when the first tone is due, on a
// thread of their own: a start, or a session without tones, never waits for them. That first
// tone waits for the device (a few milliseconds, at most kFirstToneWait), so that it sounds
// whole; every later call returns at once.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace velm {

class ToneOutput {
 public:
  // The default sound output, or the one SDL_AUDIODRIVER names, opened with the first tone.
  // Nothing over ssh (SSH_CONNECTION or SSH_TTY set) unless SDL_AUDIODRIVER is set: the
  // sound would play on the far machine. Without a device the tones are silent. Whatever the
  // sound system prints while it is tried is kept off the terminal.
  static std::unique_ptr<ToneOutput> Open();
  ~ToneOutput();

  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  // A frequency outside what can be heard and played (below kLowestHz or above kHighestHz)
  // sounds as silence, as the speaker gave nothing audible there.
  static constexpr int kLowestHz = 20;
  static constexpr int kHighestHz = 20000;
  static constexpr std::chrono::milliseconds kFirstToneWait{300};
  void Sound(int hz) {
    hz_.store(hz, std::memory_order_relaxed);
    if (hz != 0 && StartOpening()) opened_.wait_for(kFirstToneWait);
  }
  void NoSound() { hz_.store(0, std::memory_order_relaxed); }

  // Opens the device now and waits until it is open: the samples per second it runs at, 0
  // when no device could be opened.
  int SampleRate();

  struct Callback;  // the sound thread's side

 private:
  ToneOutput() = default;
  bool StartOpening();  // true when this call started the opening
  void OpenDevice();  // on opener_
  std::atomic<int> hz_{0};
  std::atomic<bool> opening_{false};
  std::promise<void> open_done_;
  std::shared_future<void> opened_ = open_done_.get_future().share();
  std::thread opener_;
  unsigned device_ = 0;  // set by opener_, read once it is joined
  std::atomic<int> rate_{0};
  double phase_ = 0;  // where in the period the wave stands, 0..1; the sound thread's
};

}  // namespace velm
