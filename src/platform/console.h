#pragma once
// The text console the editor writes through: the stand-in for the PC's CRT unit. It keeps a
// window, a cursor and the current attribute over the screen memory, and takes keys, time
// and sound from a monitor. Positions are 1-based and relative to the window.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/monitor.h"
#include "platform/screen_memory.h"

namespace velm {

class Console {
 public:
  Console(ScreenMemory& screen, Monitor& monitor);

  // Cursor and window. A GotoXY outside the window is ignored.
  void GotoXY(int col, int row);
  int WhereX() const { return cursor_col_ - left_ + 1; }
  int WhereY() const { return cursor_row_ - top_ + 1; }
  void Window(int left, int top, int right, int bottom);

  // Attribute. TextColor takes the low 8 bits: 0..15 set the foreground without blink, 16 and
  // up the value mod 16 with blink. TextBackground sets the background to n mod 8.
  void TextColor(int n);
  void TextBackground(int n);
  void HighVideo();
  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }

  void ClrScr();
  void ClrEol();

  // Writes at the cursor in the current attribute and advances, wrapping at the window's right
  // edge and scrolling the window on a line feed in its last row. 7 rings the bell, 8 moves
  // back one column, 13 goes to the window's first column, 10 goes down one row; every other
  // byte is shown as its glyph.
  void WriteChar(std::uint8_t ch);
  // Shows the byte's glyph at the cursor in the current attribute, whatever the byte (7, 8, 10
  // and 13 too: no bell, no cursor jump), and moves one column right, staying in the row at
  // the window's right edge. For showing a design cell as the design holds it.
  void PutGlyph(std::uint8_t ch);
  void Write(std::string_view text);
  void Writeln(std::string_view text = {});

  // Line input with echo: keys from 32 up are stored and echoed, Backspace removes the last,
  // Esc clears the line, Enter ends it and echoes CR LF. Keys without a character are no part
  // of a line; text pasted is typed as far as its first line goes. At most `keep` characters
  // are taken: a character key past them is not taken nor echoed, so the line shows what is
  // read. With `echo_columns`, only that many characters are echoed, and the echo of the last
  // one leaves the cursor on it rather than wrapping: a line typed against the right edge
  // stays on its row (the characters past it are still part of the line). With `line_end`
  // Kept, Enter echoes nothing, so a line typed on the last row does not scroll the screen.
  enum class LineEnd { Echoed, Kept };
  std::string Readln(std::size_t keep, std::size_t echo_columns = kEchoAll,
                     LineEnd line_end = LineEnd::Echoed);
  static constexpr std::size_t kEchoAll = static_cast<std::size_t>(-1);

  // What a piece of pasted text does where a key is read: nothing at a question that takes one
  // key (it is dropped there); at a prompt that takes text, its first line is typed and the
  // rest dropped.
  enum class Pasted { Dropped, Typed };

  // The next key the PC way: its character, or 0 and then (at the next ReadKey) the scan code
  // for a key without one. Mouse reports before it are dropped: inside a prompt or a question
  // the mouse does nothing.
  std::uint8_t ReadKey(Pasted pasted = Pasted::Dropped);
  // The next key whole, for a question or prompt that takes a key as a key: a key without a
  // character comes with its scan code, so no half of it is left waiting. A scan code that a
  // ReadKey left waiting comes as the character of that code, as it would on the PC.
  Key NextKey(Pasted pasted = Pasted::Dropped);
  // True when a key (or pasted text) is waiting; it is not taken. Mouse reports do not count,
  // and stay waiting for the command level.
  bool KeyPressed();
  // Blocks until a key, a mouse report or pasted text is waiting, without taking it: a prompt
  // held for reading gives way to a click as to a key.
  void WaitForKeyPress();

  // For the command loop: the next key as ReadKey gives it, or a mouse report or pasted text
  // that came first (then `key` is 0 and means nothing).
  struct CommandInput {
    std::uint8_t key = 0;
    std::optional<MouseEvent> mouse;
    std::optional<PastedText> paste;
  };
  CommandInput ReadCommandInput();

  void Delay(int ms);
  void Sound(int hz);
  void NoSound();

  // A full-block hardware cursor, or the underline.
  void SetCursorBlock(bool block) { cursor_block_ = block; }
  // The console's switch for writing straight into video memory. Every write lands in the
  // same screen memory here, so it changes nothing visible; it is kept for the record.
  void SetDirectVideo(bool on) { direct_video_ = on; }
  bool DirectVideo() const { return direct_video_; }

  // Hands the monitor's terminal to shell commands until TakeTerminalBack; false (and nothing
  // changes) when the monitor has none, as the headless one.
  bool LendTerminal() { return terminal_lent_ = monitor_.LendTerminal(); }
  void TakeTerminalBack();
  bool TerminalLent() const { return terminal_lent_; }

  ScreenMemory& Screen() { return screen_; }
  const ScreenMemory& Screen() const { return screen_; }
  Monitor& Device() { return monitor_; }

  // Shows the screen on the monitor now (done before every wait anyway).
  void Present();

 private:
  void LineFeed();
  void ScrollWindowUp();
  void TakeMonitorKey(const KeyEvent& key);
  // A key is first in line, once the mouse reports (and pasted text, as `pasted` says) before
  // it are gone; waits for one when none is.
  void AwaitKey(Pasted pasted);

  ScreenMemory& screen_;
  Monitor& monitor_;
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int cursor_col_ = 1, cursor_row_ = 1;  // absolute screen position
  std::uint8_t attr_ = kDefaultAttribute;
  bool cursor_block_ = false;
  bool direct_video_ = true;
  bool terminal_lent_ = false;
  // Keys, mouse reports and pasted text taken from the monitor, not yet read. A key without a
  // character whose 0 ReadKey gave stays here as the character of its scan code.
  std::deque<KeyEvent> pending_;
};

}  // namespace velm
