#pragma once
// A monitor shows the screen memory and supplies keys, sound and time. The console is its
// only user; editor code never talks to a monitor directly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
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

// Text pasted into the terminal in one piece, in code page 437, one entry a line (tabs
// already spread to the next multiple of 8 columns, other control characters left out).
struct PastedText {
  std::vector<std::string> lines;
  bool operator==(const PastedText&) const = default;
};

// What a monitor delivers: one key; or, with `mouse` set, no key but a report of the mouse;
// or, with `paste` set, no key but pasted text. The console gives mouse reports only to the
// command loop, and pasted text to the command loop and the typed-line prompts.
struct KeyEvent {
  Key key{};
  std::optional<MouseEvent> mouse{};
  std::optional<PastedText> paste{};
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
