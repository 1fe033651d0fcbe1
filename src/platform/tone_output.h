#pragma once
// The PC speaker on today's sound system: Sound(hz) starts a square wave of that frequency,
// NoSound stops it. The wave is made on the sound library's own thread (SDL2's audio), so
// neither call ever waits for the sound system; the caller keeps its timing with Delay.
#include <atomic>
#include <memory>

namespace velm {

class ToneOutput {
 public:
  // Opens the default sound output, or the one SDL_AUDIODRIVER names. Nothing when there is
  // none, and over ssh (SSH_CONNECTION or SSH_TTY set) unless SDL_AUDIODRIVER is set: the
  // sound would play on the far machine. Whatever the sound system prints while it is
  // tried is kept off the terminal.
  static std::unique_ptr<ToneOutput> Open();
  ~ToneOutput();

  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  // A frequency outside what can be heard and played (below kLowestHz or above kHighestHz)
  // sounds as silence, as the speaker gave nothing audible there.
  static constexpr int kLowestHz = 20;
  static constexpr int kHighestHz = 20000;
  void Sound(int hz) { hz_.store(hz, std::memory_order_relaxed); }
  void NoSound() { hz_.store(0, std::memory_order_relaxed); }

  // The samples per second the output runs at.
  int SampleRate() const { return rate_; }

  struct Callback;  // the sound thread's side

 private:
  ToneOutput() = default;
  std::atomic<int> hz_{0};
  unsigned device_ = 0;
  int rate_ = 0;
  double phase_ = 0;  // where in the period the wave stands, 0..1; the sound thread's
};

}  // namespace velm
