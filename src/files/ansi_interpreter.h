#pragma once
// The ANSI console driver of the PC, as a function of the bytes it is given: it shows an ANSI
// screen file on a console exactly as DOS's ANSI driver shows a file typed to it. Usable
// without the editor (tests, a fuzzer, the ANSI screen import).
//
// What the bytes do:
//   characters     go to the cursor in the current attribute; after column 80 the cursor
//                  goes at once to column 1 of the next row (eager wrap), scrolling the
//                  screen up on the last row. With wrap off the cursor stays in column 80
//                  and the next character overwrites that cell.
//   CR LF BS BEL   column 1; one row down in the same column (scrolling at the bottom); one
//                  column left without erasing; the bell (rung once however many come:
//                  together they sound as one). Every other control character is shown as
//                  its glyph.
//   26             ends the file: what follows (a SAUCE record, say) is not shown.
//   ESC [ ... X    r;cH and r;cf place the cursor (missing or 0 means 1; a row past 25 is
//                  ignored, a column past 80 is 80); nA nB nC nD move up, down, forward, back
//                  (missing or 0 means 1), stopping at the edge; s saves and u restores the
//                  cursor (one slot, column 1, row 1 at first); J (any parameter) clears the
//                  screen in the current attribute and homes the cursor; K clears to the end
//                  of the line; m sets the attribute; =7h / ?7h turn wrap on, =7l / ?7l off.
//   m parameters   0 attribute 07, 1 bright, 5 blink (both kept until a 0), 4 blue
//                  foreground (the colour screen's underline), 7 black on white, 8 the
//                  foreground made equal to the background, 30-37 foreground and 40-47
//                  background colour in ANSI order (red and blue the other way round from the
//                  PC's); no parameter means 0, other numbers are ignored.
// A sequence with an unknown final byte, a parameter above 9999 or more than 16 parameters is
// skipped whole; one broken off by a byte that cannot belong to a sequence is dropped and that
// byte is shown as usual. Nothing in the bytes can make it fail, hang, or write anywhere but
// the console's screen, and it takes a few operations a byte whatever they are (a scroll
// moves no cells), so even the largest file is drawn in moments.
#include <cstddef>
#include <string_view>

#include "platform/console.h"

namespace velm {

// How the bytes of the file stand for the screen's characters.
enum class AnsiText {
  kCp437,  // each byte a code page 437 code
  // UTF-8 (valid throughout): the escape sequences and ASCII as above, every other character
  // shown as the code page 437 glyph that stands for it (U+2192 as 26, and so on), never acted
  // on, or as `?` where code page 437 has none; a byte order mark at the start is skipped.
  kUtf8,
};

// What an LF does.
enum class AnsiLineFeed {
  kKeepsColumn,  // down a row, in the same column, as on the PC
  kNewLine,      // down a row and back to column 1, as a Linux terminal shows a file's LF
};

// Shows `bytes` from the console's cursor in its current attribute, with wrap on. The
// console's window is taken to be the whole screen. Leaves the cursor and the attribute where
// the bytes left them. Returns how many characters were shown as `?` for want of a glyph.
std::size_t InterpretAnsi(Console& console, std::string_view bytes, AnsiText text = AnsiText::kCp437,
                          AnsiLineFeed line_feed = AnsiLineFeed::kKeepsColumn);

}  // namespace velm
