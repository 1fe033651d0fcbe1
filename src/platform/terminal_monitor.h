#pragma once
// The monitor for a real terminal, on ncursesw: shows the 80 x 25 cells at the top left of the
// terminal with their CP437 glyphs and PC colours, and turns typed keys into PC keys. It puts
// the terminal in raw mode while it is open and restores it on every way out, fatal signals
// included.
#include <memory>
#include <string>

#include "platform/monitor.h"

namespace velm {

class TerminalMonitor : public Monitor {
 public:
  // Takes over the terminal on standard input and output. Fails, with the reason in `error`,
  // when either is not a terminal or the terminal cannot be set up.
  static std::unique_ptr<TerminalMonitor> Open(std::string* error);
  ~TerminalMonitor() override;

  TerminalMonitor(const TerminalMonitor&) = delete;
  TerminalMonitor& operator=(const TerminalMonitor&) = delete;

  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyEvent WaitKey() override;
  std::optional<KeyEvent> PollKey() override;
  void Delay(int ms) override;
  void Sound(int hz) override;
  void NoSound() override;
  void Bell() override;
  bool HasColour() const override;

  // Hands the terminal back for a while (a shell command) and takes it again.
  void Suspend();
  void Resume();

  struct State;  // what the ncurses side keeps

 private:
  TerminalMonitor();
  std::unique_ptr<State> state_;
};

}  // namespace velm
