#pragma once
// Turns the bytes a terminal sends for typed keys into PC keys, as a pure function: the same
// bytes always give the same keys, whatever terminal is attached, so it can be fed raw bytes
// in a test.
//
// - Characters come in UTF-8 and arrive as their code page 437 codes, or are dropped where
//   code page 437 lacks them; a byte that is not valid UTF-8 is read as Latin-1. 127 arrives
//   as Backspace (8), and 0 (Ctrl-@) as the extended key with scan code 3.
// - The sequences the terminal's own description declares (given to the constructor) are
//   tried first. Then the usual forms of the cursor and editing keys, whichever the terminal
//   sends: CSI (ESC [) and SS3 (ESC O) arrows and Home/End (A B C D H F), ESC [ n ~ for Home
//   (1, 7), Ins (2), Del (3), End (4, 8), PgUp (5), PgDn (6), F1-F12 (11-15, 17-21, 23, 24),
//   ESC O P..S and ESC [ P..S for F1-F4, the Linux console's ESC [ [ A..E for F1-F5, and the
//   numeric keypad's SS3 keys as their characters. Modifier parameters (ESC [ 1 ; 5 A) are
//   ignored: the plain key arrives.
// - Esc followed at once by a digit (how terminals send Alt and the digit) arrives as F1..F9
//   for 1..9 and F10 for 0. Esc followed by anything else is the Esc key, and what follows is
//   a key of its own.
// - Mouse reports arrive as mouse events (KeyEvent::mouse) for the first button: pressed,
//   moved with it held, let go. Both the SGR form (ESC [ < b ; col ; row M or m) and the
//   older one (ESC [ M and three bytes) are read; other buttons, the wheel and a report that
//   is cut short or malformed are dropped whole.
// - Bracketed paste: what comes between ESC [ 200 ~ and ESC [ 201 ~ arrives as one piece of
//   pasted text (KeyEvent::paste), never as keys. Without the end marker the paste ends
//   before the first byte that cannot be typed text (Esc, a control character other than tab
//   and line ends), which is then a key of its own, or when nothing more comes in time.
// - Any other escape sequence is dropped whole, never delivered as stray letters.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitor.h"

namespace velm {

// A sequence a terminal sends for one key.
struct KeySequence {
  std::string bytes;
  KeyEvent key;
};

class KeyDecoder {
 public:
  // `declared`: the terminal's own key sequences; those that do not start with Esc are
  // ignored, so no description can turn a plain character into another key.
  explicit KeyDecoder(std::vector<KeySequence> declared = {});

  // Decodes whole keys from the front of `bytes` and appends them to `keys`; returns how many
  // bytes were used. With `at_end` false, an unfinished key at the end (a lone Esc, "ESC [ 1",
  // half a UTF-8 character) is left unused for the caller to complete with what arrives next.
  // With `at_end` true (nothing more came in time) everything is used: a lone Esc is the Esc
  // key, an unfinished sequence or character is dropped.
  std::size_t Decode(std::string_view bytes, bool at_end, std::vector<KeyEvent>& keys) const;

  // How long the unfinished key at the front of `unfinished` (what Decode left unused) may
  // wait for the rest of it after its last byte came: a key's sequence comes at once, so
  // 25 ms, short enough for a lone Esc; a paste may come in pieces, so 1 s.
  static std::chrono::milliseconds Patience(std::string_view unfinished);
  static constexpr std::chrono::milliseconds kSequenceWait{25};
  static constexpr std::chrono::milliseconds kPasteWait{1000};

 private:
  std::vector<KeySequence> declared_;
};

}  // namespace velm
