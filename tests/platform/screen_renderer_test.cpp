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

// Whatever changes, a terminal fed the bytes shows the screen: random screens drawn one after
// another (a new picture, a few cells, whole rows of blanks in a colour, as the MessageLine
// is cleared) on a model of each kind of terminal, compared cell by cell after each.
TEST(ScreenRenderer, EveryTerminalShowsTheScreenAfterEachChange) {
  TerminalCaps eager_wrap = Caps("xterm-256color");
  eager_wrap.eat_newline = false;
  const struct {
    const char* what;
    TerminalCaps caps;
  } cases[] = {
      {"xterm-256color", Caps("xterm-256color")}, {"xterm", Caps("xterm")},
      {"screen", Caps("screen")},                 {"linux", Caps("linux")},
      {"vt100", Caps("vt100")},                   {"ansi", Caps("ansi")},
      {"margins that wrap at once", eager_wrap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(20);
    ScreenRenderer renderer(c.caps, Utf8Glyphs());
    testing::TerminalModel terminal(c.caps, kScreenColumns, kScreenRows);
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
      for (int row = 1; row <= kScreenRows; ++row)
        for (int col = 1; col <= kScreenColumns; ++col) {
          // The bottom-right cell cannot be drawn where the margins cannot be turned off.
          if (col == 80 && row == 25 && !terminal.CanWriteBottomRight()) continue;
          ASSERT_TRUE(terminal.Shows(col, row, screen.At(col, row)))
              << "step " << step << " at " << col << "," << row << ": " << terminal.Describe(col, row)
              << " for " << int{screen.At(col, row).ch} << "/" << int{screen.At(col, row).attr};
        }
      ASSERT_EQ(terminal.CursorCol(), cursor.col) << "step " << step;
      ASSERT_EQ(terminal.CursorRow(), cursor.row) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace velm
