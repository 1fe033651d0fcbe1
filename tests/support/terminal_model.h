#pragma once
// A small model of a character terminal for tests: it is fed the bytes a program writes (the
// cursor moves, erases and select-graphic-rendition changes of ANSI terminals, and UTF-8
// text) and keeps what each cell then shows, with the automatic margins, the delayed wrap
// and the background-colour erase that the terminal's description declares. A sequence it
// does not know fails the test.
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_memory.h"
#include "platform/terminal_caps.h"

namespace velm::testing {

class TerminalModel {
 public:
  TerminalModel(const TerminalCaps& caps, int width, int height);

  void Feed(std::string_view bytes);

  // Whether the cell (1-based) shows `cell` as a PC screen would on this kind of terminal:
  // the glyph, and the colours mapped as the terminal has them (16 colours; 8 with bright
  // text as bold; none, with bright text bold and any background reverse). A blank shows
  // only its background, blink and reverse.
  bool Shows(int col, int row, ScreenCell cell) const;
  std::string Describe(int col, int row) const;
  // False where writing the bottom-right cell would scroll and the margins cannot be turned
  // off.
  bool CanWriteBottomRight() const;
  // 1-based.
  int CursorCol() const { return col_ + 1; }
  int CursorRow() const { return row_ + 1; }
  // How many times the screen scrolled (a write past the bottom-right corner).
  int Scrolls() const { return scrolls_; }

 private:
  struct Attributes {
    int fore = -1, back = -1;  // -1: the terminal's default
    bool bold = false, blink = false, reverse = false;
  };
  struct Cell {
    std::string glyph = " ";
    Attributes attrs;
  };

  void Control(std::string_view params, char final_byte);
  void Graphics(std::string_view params);
  void Write(std::string glyph);
  void LineFeed();
  void Erase(int row, int from, int to);
  Cell& At(int col, int row) { return cells_[static_cast<std::size_t>(row * width_ + col)]; }
  const Cell& At(int col, int row) const { return cells_[static_cast<std::size_t>(row * width_ + col)]; }

  TerminalCaps caps_;
  int width_, height_;
  int depth_;  // 16, 8 or 0 colours
  std::vector<Cell> cells_;
  int col_ = 0, row_ = 0;
  bool wrap_pending_ = false;
  bool auto_wrap_;
  Attributes attrs_;
  int scrolls_ = 0;
};

}  // namespace velm::testing
