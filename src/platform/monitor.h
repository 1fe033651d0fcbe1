#pragma once
// A monitor shows the screen memory and supplies keys, sound and time. The console is its
// only user; editor code never talks to a monitor directly.
#include <cstdint>
#include <optional>

#include "platform/screen_memory.h"

namespace velm {

// What the mouse's first button did, at a cell of the terminal (1-based; it may lie beyond
// the 80 x 25 screen on a larger terminal).
struct MouseEvent {
  enum class Action : std::uint8_t { Press, Drag, Release };  // Drag: moved with it held
  Action action = Action::Press;
  int col = 0;
  int row = 0;
  bool operator==(const MouseEvent&) const = default;
};

// One key as the PC keyboard gives it: a character code, or for a key without a character
// (arrows, function keys) its scan code with `extended` set. Or, with `mouse` set, no key but
// a report of the mouse, which the console gives only to the command loop.
struct KeyEvent {
  std::uint8_t code = 0;
  bool extended = false;
  std::optional<MouseEvent> mouse{};
  bool operator==(const KeyEvent&) const = default;
};

// Where the hardware cursor stands (1-based) and its shape.
struct CursorView {
  int col = 1;
  int row = 1;
  bool block = false;  // a full block; otherwise an underline
};

class Monitor {
 public:
  virtual ~Monitor() = default;

  // Shows the screen; the console calls it whenever the program is about to wait.
  virtual void Present(const ScreenMemory& screen, const CursorView& cursor) = 0;
  // Blocks until a key is typed.
  virtual KeyEvent WaitKey() = 0;
  // A key that is already waiting, taken; nothing when none waits. Never blocks.
  virtual std::optional<KeyEvent> PollKey() = 0;
  // Waits the given milliseconds (keys typed meanwhile stay waiting).
  virtual void Delay(int ms) = 0;
  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
  virtual void Bell() = 0;
  // False on a terminal without colours.
  virtual bool HasColour() const { return true; }
  // A monitor on a real terminal lends it to shell commands (the shell's modes, the normal
  // screen; Ctrl-C then reaches the command) and takes it back with a full redraw. False when
  // there is no terminal to lend: commands' output is then written through the console.
  virtual bool LendTerminal() { return false; }
  virtual void TakeTerminalBack() {}
};

}  // namespace velm
