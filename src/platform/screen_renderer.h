#pragma once
// Turns what the screen memory holds into the bytes that show it on one terminal, described by
// its capabilities (terminal_caps.h). It keeps what the terminal shows (the cells, the colours
// in force, where the cursor stands) and writes only the cells that would look different,
// with the cheapest cursor moves, one combined colour change where the terminal speaks ANSI,
// and an erase for a run of blanks where the terminal erases in the current background and
// that is shorter. The bytes go into a string that the caller sends: nothing here touches a
// terminal.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/monitor.h"
#include "platform/screen_memory.h"
#include "platform/terminal_caps.h"

namespace velm {

// Each code page 437 code as the bytes that show its glyph.
using Glyphs = std::array<std::string, 256>;
// The glyphs in the encoding of the current locale (LC_CTYPE); a code the locale cannot show
// is '?', and 0 a blank.
Glyphs LocaleGlyphs();

class ScreenRenderer {
 public:
  ScreenRenderer(const TerminalCaps& caps, const Glyphs& glyphs);

  bool HasColour() const { return depth_ != Depth::None; }

  // The terminal's size. Until it is told otherwise the renderer takes it for 80 x 25.
  void SetSize(int width, int height);
  // Smaller than the screen: only ShowTooSmall has room.
  bool TooSmall() const;

  // Clears the terminal in its own colours and forgets what it showed: the next Draw writes
  // every cell.
  void Clear(std::string& out);
  // Writes what looks different between `screen` and what the terminal shows, then places
  // the cursor. Does nothing on a terminal that is too small.
  void Draw(const ScreenMemory& screen, const CursorView& cursor, std::string& out);
  // A short request for a larger terminal, with the cursor hidden until the next Draw.
  void ShowTooSmall(std::string& out);

 private:
  enum class Depth { None, Eight, Sixteen };
  // How a cell looks on this terminal.
  struct Style {
    int fore = -1, back = -1;  // terminal colour numbers; -1: no colour
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Style&) const = default;
  };
  static constexpr int kCellCount = kScreenColumns * kScreenRows;

  Style StyleOf(std::uint8_t attr) const;
  static bool SameBlankLook(const Style& a, const Style& b);
  bool LooksAlike(const ScreenCell& a, const ScreenCell& b) const;
  bool CanErase(const Style& blank) const;
  int EraseRun(const ScreenMemory& screen, int index, std::string& out);
  void MoveTo(int col, int row, std::string& out);
  std::string StyleChange(const std::optional<Style>& from, const Style& want) const;
  void SetStyle(const Style& want, std::string& out);
  void SetBlankStyle(const Style& want, std::string& out);
  void PutCell(int index, ScreenCell cell, std::string& out);

  TerminalCaps caps_;
  Glyphs glyphs_;
  Depth depth_ = Depth::None;
  // Where every attribute is an ANSI SGR string, changes are joined into one.
  bool ansi_sgr_ = false;
  // The description ends attributes one at a time with the ECMA-48 codes (underline off is
  // 24), so bold, blink and reverse can be turned off alone (22, 25, 27).
  bool off_codes_ = false;
  std::array<std::string, 16> fore_sgr_, back_sgr_;  // SGR parameters, or the whole strings
  int width_ = kScreenColumns, height_ = kScreenRows;

  // What the terminal shows: the cells (nothing where it is not known), the cursor and the
  // current style (nothing when not known, as after a clear).
  std::array<std::optional<ScreenCell>, kCellCount> shown_{};
  std::optional<Style> style_;
  std::optional<int> at_col_, at_row_;  // 0-based
  bool cursor_hidden_ = false;
};

}  // namespace velm
