#pragma once
// The monitor for a real terminal, on ncursesw: shows the 80 x 25 cells at the top left of the
// terminal with their CP437 glyphs and PC colours, and turns typed keys into PC keys. It puts
// the terminal in raw mode while it is open and restores it on every way out, fatal signals
// included.
//
// Keys: a typed character arrives as its CP437 code when CP437 has it and is dropped
// otherwise; control keys arrive as their codes (Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z included:
// no signals, no flow control), Backspace as 8 whichever code the terminal sends, Enter as 13,
// Esc as 27. Cursor, editing and function keys arrive as their PC scan codes with `extended`
// set; Alt-1 .. Alt-9 and Alt-0 (Esc followed at once by the digit) arrive as F1 .. F10, for
// terminals that keep function keys for themselves. Other terminal keys are dropped. PollKey
// does not see a key that came at once after an Esc (WaitKey takes it), so Esc and a letter
// typed together are Esc and then the letter, not Esc with a key already waiting. Where the terminal has
// bracketed paste it is turned on (and off wherever the terminal is given back): a paste
// arrives as one piece of pasted text.
//
// Waiting blocks in the kernel; a terminal resize redraws everything while the program waits
// (a key read, a Delay). A terminal smaller than 80 x 25 shows a short request for a larger
// one until it is resized, and keys typed meanwhile are dropped. Only one terminal monitor
// can be open at a time.
//
// Its parts: terminal_caps (the description), screen_renderer (cells to bytes),
// terminal_input (waiting for and decoding keys), terminal_signals (giving the terminal back).
#include <memory>
#include <string>

#include "platform/monitor.h"
#include "platform/tone_output.h"

namespace velm {

class TerminalMonitor : public Monitor {
 public:
  // Takes over the terminal on standard input and output. Fails, with the reason in `error`,
  // when either is not a terminal, the terminal type is unknown, or a monitor is already open.
  static std::unique_ptr<TerminalMonitor> Open(std::string* error);
  ~TerminalMonitor() override;

  TerminalMonitor(const TerminalMonitor&) = delete;
  TerminalMonitor& operator=(const TerminalMonitor&) = delete;

  // Draws what changed since the last call; does nothing when neither the screen's
  // generation nor the cursor changed.
  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  // Should the terminal go away (end of input, a hang-up that is ignored), WaitKey restores
  // what it can and ends the program with a failure status rather than spin.
  KeyEvent WaitKey() override;
  std::optional<KeyEvent> PollKey() override;
  // Sleeps; keys typed meanwhile are kept for the next WaitKey or PollKey.
  void Delay(int ms) override;
  // The tones play through the sound output given with SetTones; without one there is no
  // sound. The timing is kept by Delay alone either way.
  void Sound(int hz) override;
  void NoSound() override;
  void SetTones(std::unique_ptr<ToneOutput> tones);

  // Asks the terminal to report the mouse's first button (presses, moves while held,
  // releases), which then arrive as mouse events. Not while a shell command has the
  // terminal, and never after the program ends, on any way out.
  void EnableMouse();
  void Bell() override;
  bool HasColour() const override;

  // Hands the terminal back for a while (a shell command: the shell's modes, the normal
  // screen) and takes it again with a full redraw. While suspended, Ctrl-C and Ctrl-\ typed
  // for the command do not end the program. A tone sounding stops.
  void Suspend();
  void Resume();
  bool LendTerminal() override {
    Suspend();
    return true;
  }
  void TakeTerminalBack() override { Resume(); }

  struct State;  // what the open monitor keeps

 private:
  TerminalMonitor();
  std::unique_ptr<State> state_;
  std::unique_ptr<ToneOutput> tones_;
};

}  // namespace velm
