#pragma once
// The PC speaker on today's sound system: Sound(hz) starts a square wave of that frequency,
// NoSound stops it. The wave is made on the sound library's own thread (SDL2's audio), so
// neither call ever waits for the sound system; the caller keeps its timing with Delay.
// The sound library is loaded and the device opened only when the first tone is due, on a
// thread of their own: a start, or a session without tones, never waits for them.
#include <atomic>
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
  void Sound(int hz) {
    hz_.store(hz, std::memory_order_relaxed);
    if (hz != 0) StartOpening();
  }
  void NoSound() { hz_.store(0, std::memory_order_relaxed); }

  // Opens the device now and waits until it is open: the samples per second it runs at, 0
  // when no device could be opened.
  int SampleRate();

  struct Callback;  // the sound thread's side

 private:
  ToneOutput() = default;
  void StartOpening();
  void OpenDevice();  // on opener_
  std::atomic<int> hz_{0};
  std::atomic<bool> opening_{false};
  std::thread opener_;
  unsigned device_ = 0;  // set by opener_, read once it is joined
  std::atomic<int> rate_{0};
  double phase_ = 0;  // where in the period the wave stands, 0..1; the sound thread's
};

}  // namespace velm
