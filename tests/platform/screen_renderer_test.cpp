// The screen renderer from cells to bytes, on the descriptions of real terminals (read from
// the terminfo database by name, some with a capability changed): no terminal is needed.
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/terminal_model.h"

namespace velm {
namespace {

TerminalCaps Caps(const std::string& term) {
  const std::optional<TerminalCaps> caps = CapsOfTerminal(term);
  EXPECT_TRUE(caps) << term << " is not in the terminfo database";
  return caps.value_or(TerminalCaps{});
}

Glyphs Utf8Glyphs() {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code)
    AppendUtf8(glyphs[static_cast<std::size_t>(code)], Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  glyphs[0] = " ";
  return glyphs;
}

// A renderer that has shown a blank screen (light grey on black) on a cleared terminal, with
// the cursor at the top left; each Draw then gives the bytes of what changed since.
struct Shown {
  explicit Shown(const TerminalCaps& caps, int width = kScreenColumns, int height = kScreenRows)
      : renderer(caps, Utf8Glyphs()) {
    renderer.SetSize(width, height);
    std::string out;
    renderer.Clear(out);
    renderer.Draw(screen, cursor, out);
  }
  std::string Draw() {
    std::string out;
    renderer.Draw(screen, cursor, out);
    return out;
  }
  ScreenRenderer renderer;
  ScreenMemory screen;
  CursorView cursor{1, 1, false};
};

// One cell in colour at column 10, row 5, as each kind of terminal is told: 16 colours
// (bright ones by number), 8 colours (bright ones bold), no colours (bright as bold, a
// background as reverse).
TEST(ScreenRenderer, ColoursAsEachTerminalHasThem) {
  const struct {
    const char* term;
    std::uint8_t attr;
    std::string style;
  } cases[] = {
      {"xterm-256color", 0x1E, "\x1b[93;44m"},  // yellow on blue
      {"xterm-256color", 0x8C, "\x1b[5;91m"},   // blinking light red on black
      {"xterm-256color", 0x07, ""},
      {"xterm", 0x1E, "\x1b[1;33;44m"},
      {"screen", 0x1E, "\x1b[1;33;44m"},
      {"ansi", 0x1E, "\x1b[1;33;44m"},
      {"linux", 0x43, "\x1b[36;41m"},  // cyan on red
      {"vt100", 0x1E, "\x1b[1m\x1b[7m"},
      {"vt100", 0x43, "\x1b[7m"},
      {"vt100", 0x0A, "\x1b[1m"},
  };
  for (const auto& c : cases) {
    Shown shown(Caps(c.term));
    shown.screen.Put(10, 5, {'A', c.attr});
    EXPECT_EQ(shown.Draw(), "\x1b[5;10H" + c.style + "A\x1b[H") << c.term << " " << int{c.attr};
  }
}

// Bold and blink going off: one at a time where the description ends them one at a time
// (ECMA-48's 22 and 25), from 0 again where it ends them only all at once (TERM=ansi), with
// the all-off string where it has no ANSI attribute strings (vt100).
TEST(ScreenRenderer, AttributesEndAsTheTerminalAllows) {
  const struct {
    const char* term;
    std::string on, off;
  } cases[] = {
      {"xterm-256color", "\x1b[5;93m", "\x1b[25;33m"},
      {"xterm", "\x1b[1;5;33m", "\x1b[22;25m"},
      {"ansi", "\x1b[1;5;33m", "\x1b[0;33;40m"},
      {"vt100", "\x1b[1m\x1b[5m", "\x1b[m\x0f"},
  };
  for (const auto& c : cases) {
    Shown shown(Caps(c.term));
    shown.screen.Put(10, 5, {'A', 0x8E});  // blinking yellow
    shown.screen.Put(11, 5, {'B', 0x06});  // brown
    EXPECT_EQ(shown.Draw(), "\x1b[5;10H" + c.on + "A" + c.off + "B\x1b[H") << c.term;
  }
}

// The bottom-right cell: written plainly where writing it cannot scroll (no automatic
// margins, or the margin's line feed waits for the next character), with the margins turned
// off around it where it would scroll, and not at all where they cannot be turned off.
TEST(ScreenRenderer, TheBottomRightCellNeverScrolls) {
  TerminalCaps no_margins = Caps("xterm-256color");
  no_margins.auto_margins = false;
  TerminalCaps eager_wrap = Caps("xterm-256color");  // am without xenl, as a VT52 or ANSI.SYS
  eager_wrap.eat_newline = false;
  const struct {
    const char* what;
    TerminalCaps caps;
    int width, height;
    std::string bytes;
  } cases[] = {
      {"xterm-256color", Caps("xterm-256color"), 80, 25, "\x1b[25;80HZ\x1b[H"},
      {"no automatic margins", no_margins, 80, 25, "\x1b[25;80HZ\x1b[H"},
      {"margins that wrap at once", eager_wrap, 80, 25, "\x1b[25;80H\x1b[?7lZ\x1b[?7h\x1b[H"},
      {"ansi: margins that cannot be turned off", Caps("ansi"), 80, 25, ""},
      {"ansi on a larger terminal", Caps("ansi"), 100, 30, "\x1b[25;80HZ\x1b[H"},
  };
  for (const auto& c : cases) {
    Shown shown(c.caps, c.width, c.height);
    shown.screen.Put(80, 25, {'Z', 0x07});
    EXPECT_EQ(shown.Draw(), c.bytes) << c.what;
    EXPECT_EQ(shown.Draw(), "") << c.what << ": nothing is sent twice";
  }
}

TEST(ScreenRenderer, WhatDidNotChangeCostsNothing) {
  Shown shown(Caps("xterm-256color"));
  EXPECT_EQ(shown.Draw(), "");
  shown.cursor = {40, 12, true};
  EXPECT_EQ(shown.Draw(), "\x1b[12;40H");  // the cursor alone
  shown.screen.Put(41, 12, {'x', 0x07});
  EXPECT_EQ(shown.Draw(), " x\b\b");  // the blank in between written again: shorter than a move
  EXPECT_EQ(shown.Draw(), "");
}

TEST(ScreenRenderer, ATerminalTooSmallIsAskedToGrow) {
  const TerminalCaps caps = Caps("xterm-256color");
  ScreenRenderer renderer(caps, Utf8Glyphs());
  renderer.SetSize(60, 20);
  ASSERT_TRUE(renderer.TooSmall());
  std::string out;
  renderer.Clear(out);
  renderer.ShowTooSmall(out);
  EXPECT_NE(out.find("The terminal is too small (60 x 20)."), std::string::npos) << out;
  EXPECT_NE(out.find("Please make it at least 80 x 25."), std::string::npos) << out;
  EXPECT_NE(out.find(caps.civis), std::string::npos);
  out.clear();
  const ScreenMemory screen;
  renderer.Draw(screen, {1, 1, false}, out);
  EXPECT_EQ(out, "");  // no room for the screen
  renderer.SetSize(80, 25);
  renderer.Clear(out);
  renderer.Draw(screen, {1, 1, false}, out);
  EXPECT_NE(out.find(caps.cnorm), std::string::npos) << "the cursor is shown again";
}

// The cell put back under the old cursor is a blank: it goes out in the colours in force when
// its background is theirs, since a blank's text colour (and bold) is never seen.
TEST(ScreenRenderer, ABlankTakesTheTextColourInForce) {
  for (const char* term : {"screen", "linux", "xterm-256color", "vt100"}) {
    Shown shown(Caps(term));
    shown.screen.Put(40, 12, {219, 0x0E});  // the yellow cursor block
    shown.Draw();
    shown.screen.Put(40, 12, {' ', 0x00});  // a design cell, black on black
    shown.screen.Put(41, 12, {219, 0x0E});
    EXPECT_EQ(shown.Draw(), "\x1b[12;40H \xe2\x96\x88\x1b[H") << term;
    // A blank whose text colour alone changes looks the same: nothing to send.
    shown.screen.Put(40, 12, {' ', 0x0C});
    shown.screen.Put(42, 12, {0, 0x07});
    EXPECT_EQ(shown.Draw(), "") << term;
  }
  // Blink is kept, as reverse is: the terminal may show either on a blank.
  Shown shown(Caps("xterm"));
  shown.screen.Put(5, 3, {' ', 0x87});
  EXPECT_EQ(shown.Draw(), "\x1b[3;5H\x1b[5m \x1b[H");
}

// A run of blanks in one background (the MessageLine cleared in the colour in force) is
// erased where the terminal erases in the current background (bce) and that is shorter:
// to the end of the line where the line ends with the screen, by a count otherwise. Where
// erasing would show the terminal's own background, the blanks are written.
TEST(ScreenRenderer, BlanksInOneBackgroundAreErasedWhereThatShowsThem) {
  const struct {
    const char* what;
    const char* term;
    int width;
    int from, to;  // the columns of row 1 that become blue blanks
    std::string bytes;
  } cases[] = {
      {"bce, to the end of the line", "xterm-256color", 80, 1, 80, "\x1b[44m\x1b[K"},
      {"bce, a wider terminal", "xterm-256color", 100, 1, 80, "\x1b[44m\x1b[80X"},
      {"bce, part of a line", "linux", 80, 10, 20, "\x1b[9C\x1b[44m\x1b[11X\r"},
      {"bce, too few to gain", "xterm-256color", 80, 10, 13, "\x1b[9C\x1b[44m    \r"},
      {"no bce", "screen", 80, 1, 80, "\x1b[44m" + std::string(80, ' ') + "\x1b[H"},
      {"no colours: reverse", "vt100", 80, 1, 80, "\x1b[7m" + std::string(80, ' ') + "\x1b[H"},
  };
  for (const auto& c : cases) {
    Shown shown(Caps(c.term), c.width);
    for (int col = c.from; col <= c.to; ++col) shown.screen.Put(col, 1, {' ', 0x1E});
    EXPECT_EQ(shown.Draw(), c.bytes) << c.what;
  }
  // Without colours a plain blank is what an erase leaves.
  Shown shown(Caps("vt100"));
  for (int col = 1; col <= 80; ++col) shown.screen.Put(col, 1, {' ', 0x1E});
  shown.Draw();
  for (int col = 1; col <= 80; ++col) shown.screen.Put(col, 1, {' ', 0x0E});
  EXPECT_EQ(shown.Draw(), "\x1b[m\x0f\x1b[K");
}

// Whatever changes, a terminal fed the bytes shows the screen: random screens drawn one after
// another (a new picture, a few cells, whole rows of blanks in a colour, as the MessageLine
// is cleared) on a model of each kind of terminal, compared cell by cell after each.
TEST(ScreenRenderer, EveryTerminalShowsTheScreenAfterEachChange) {
  TerminalCaps eager_wrap = Caps("xterm-256color");
  eager_wrap.eat_newline = false;
  const struct {
    const char* what;
    TerminalCaps caps;
    int width = kScreenColumns, height = kScreenRows;
  } cases[] = {
      {"xterm-256color", Caps("xterm-256color")},
      {"xterm", Caps("xterm")},
      {"screen", Caps("screen")},
      {"linux", Caps("linux")},
      {"vt100", Caps("vt100")},
      {"ansi", Caps("ansi")},
      {"margins that wrap at once", eager_wrap},
      {"xterm-256color, larger", Caps("xterm-256color"), 100, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(20);
    ScreenRenderer renderer(c.caps, Utf8Glyphs());
    renderer.SetSize(c.width, c.height);
    testing::TerminalModel terminal(c.caps, c.width, c.height);
    const std::string untouched = terminal.Describe(c.width, c.height);
    ScreenMemory screen;
    std::string out;
    renderer.Clear(out);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint8_t chars[] = {' ', ' ', 0, 'A', 'b', 219, 176, 205, 1};
    for (int step = 0; step < 60; ++step) {
      const int kind = step == 0 ? 0 : pick(3);
      if (kind == 0) {
        for (int i = 0; i < kScreenColumns * kScreenRows; ++i)
          screen.PutAtOffset(i, {chars[pick(9)], static_cast<std::uint8_t>(pick(256))});
      } else if (kind == 1) {
        for (int n = pick(6) + 1; n > 0; --n)
          screen.Put(pick(80) + 1, pick(25) + 1, {chars[pick(9)], static_cast<std::uint8_t>(pick(256))});
      } else {
        const int row = pick(25) + 1, from = pick(80) + 1;
        const auto attr = static_cast<std::uint8_t>(pick(128));
        for (int col = from; col <= kScreenColumns; ++col) screen.Put(col, row, {' ', attr});
      }
      const CursorView cursor{pick(80) + 1, pick(25) + 1, false};
      renderer.Draw(screen, cursor, out);
      terminal.Feed(out);
      out.clear();
      ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
      ASSERT_EQ(terminal.Scrolls(), 0) << "step " << step;
      for (int row = 1; row <= kScreenRows; ++row)
        for (int col = 1; col <= kScreenColumns; ++col) {
          // The bottom-right cell cannot be drawn where the margins cannot be turned off.
          const bool corner = col == c.width && row == c.height;
          if (corner && !terminal.CanWriteBottomRight()) continue;
          ASSERT_TRUE(terminal.Shows(col, row, screen.At(col, row)))
              << "step " << step << " at " << col << "," << row << ": " << terminal.Describe(col, row)
              << " for " << int{screen.At(col, row).ch} << "/" << int{screen.At(col, row).attr};
        }
      // Beyond the screen the terminal keeps its own cleared cells.
      for (int row = 1; row <= c.height; ++row)
        for (int col = row > kScreenRows ? 1 : kScreenColumns + 1; col <= c.width; ++col)
          ASSERT_EQ(terminal.Describe(col, row), untouched) << col << "," << row;
      ASSERT_EQ(terminal.CursorCol(), cursor.col) << "step " << step;
      ASSERT_EQ(terminal.CursorRow(), cursor.row) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace velm
