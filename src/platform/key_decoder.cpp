#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace velm {

namespace {

constexpr char kEscape = keys::kEsc;
constexpr std::uint8_t kDelete = 127;
// Longer than any key's sequence; an unfinished one this long is dropped rather than waited on.
constexpr std::size_t kLongestSequence = 64;

KeyEvent Extended(scan::Code code) { return KeyEvent{Key::Extended(code)}; }
KeyEvent Function(int n) { return KeyEvent{FunctionKey(n)}; }
KeyEvent Character(std::uint8_t code) { return KeyEvent{Key::Character(code)}; }

// What one step of decoding found at the front of the bytes.
struct Piece {
  enum class Kind { Key, Dropped, NeedMore } kind = Kind::Dropped;
  std::size_t length = 0;
  KeyEvent key{};
};
Piece KeyPiece(std::size_t length, KeyEvent key) { return {Piece::Kind::Key, length, key}; }
Piece Dropped(std::size_t length) { return {Piece::Kind::Dropped, length, {}}; }
Piece NeedMore() { return {Piece::Kind::NeedMore, 0, {}}; }
Piece FromOptional(std::size_t length, std::optional<KeyEvent> key) {
  return key ? KeyPiece(length, *key) : Dropped(length);
}

std::optional<KeyEvent> FromCharacter(char32_t ch) {
  if (ch == kDelete) return Character(keys::kBackspace);
  // Ctrl-@ (Ctrl-Space): the PC keyboard gives it as 0 and the scan code 3, so it cannot be
  // taken for the first half of another key.
  if (ch == 0) return Extended(scan::kCtrlAt);
  if (const auto code = UnicodeToCp437(ch)) return Character(*code);
  return std::nullopt;
}

// The final letters that mean the same key after CSI and after SS3.
std::optional<KeyEvent> FromCursorLetter(char final) {
  switch (final) {
    case 'A': return Extended(scan::kUp);
    case 'B': return Extended(scan::kDown);
    case 'C': return Extended(scan::kRight);
    case 'D': return Extended(scan::kLeft);
    case 'H': return Extended(scan::kHome);
    case 'F': return Extended(scan::kEnd);
    case 'P': return Function(1);
    case 'Q': return Function(2);
    case 'R': return Function(3);
    case 'S': return Function(4);
    default: return std::nullopt;
  }
}

// ESC [ n ~ (the VT220 editing and function keys).
std::optional<KeyEvent> FromTildeNumber(int n) {
  switch (n) {
    case 1:
    case 7: return Extended(scan::kHome);
    case 2: return Extended(scan::kIns);
    case 3: return Extended(scan::kDel);
    case 4:
    case 8: return Extended(scan::kEnd);
    case 5: return Extended(scan::kPgUp);
    case 6: return Extended(scan::kPgDn);
    case 11: case 12: case 13: case 14: case 15: return Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return Function(n - 11);
    case 23: case 24: return Function(n - 12);
    default: return std::nullopt;
  }
}

// The numeric keypad in application mode sends ESC O and a letter for each key; they arrive
// as the characters on the keys.
std::optional<KeyEvent> FromKeypadLetter(char final) {
  constexpr std::string_view kLetters = "Mpqrstuvwxyjklmno";
  constexpr std::string_view kCharacters = "\r0123456789*+,-./";
  const std::size_t at = kLetters.find(final);
  if (at == std::string_view::npos) return std::nullopt;
  return FromCharacter(static_cast<unsigned char>(kCharacters[at]));
}

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The first number of a parameter string ("1;5" gives 1); 0 when there is none or it is huge.
int FirstParameter(std::string_view params) {
  int n = 0;
  for (const char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000) return 0;
  }
  return n;
}

// The first button's report from its button byte: 0 pressed, 32 moved while held, with
// 4, 8 and 16 for Shift, Alt and Ctrl; `release` for the SGR form's final m (the older form
// says 3 for a release of any button).
Piece MousePiece(std::size_t length, int button, int col, int row, bool release) {
  constexpr int kModifiers = 4 | 8 | 16, kMotion = 32, kWheel = 64, kExtraButtons = 128;
  button &= ~kModifiers;
  MouseEvent event{MouseEvent::Action::Press, col, row};
  if (button & (kWheel | kExtraButtons)) return Dropped(length);
  if (release) {
    if ((button & 3) != 0) return Dropped(length);  // another button let go
    event.action = MouseEvent::Action::Release;
  } else if (button == 3) {
    event.action = MouseEvent::Action::Release;
  } else if (button == kMotion) {
    event.action = MouseEvent::Action::Drag;
  } else if (button != 0) {
    return Dropped(length);  // the middle or right button, or moving with none held
  }
  KeyEvent key;
  key.mouse = event;
  return KeyPiece(length, key);
}

// ESC [ < b ; col ; row, then M (pressed or moved) or m (let go). `bytes` starts with ESC [ <.
Piece DecodeSgrMouse(std::string_view bytes) {
  constexpr int kLargest = 100000;
  std::array<int, 3> numbers{};
  std::size_t count = 0;
  bool digits = false;
  bool sound = true;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (count < numbers.size() && numbers[count] <= kLargest) {
        numbers[count] = numbers[count] * 10 + (c - '0');
        if (numbers[count] > kLargest) sound = false;  // and it grows no further
      }
      digits = true;
    } else if (c == ';') {
      if (!digits) sound = false;
      ++count;
      digits = false;
    } else if (c == 'M' || c == 'm') {
      if (!digits || count != 2 || !sound) return Dropped(i + 1);
      return MousePiece(i + 1, numbers[0], numbers[1], numbers[2], c == 'm');
    } else {
      return Dropped(i);  // not a report after all: that byte is read as what it is
    }
    if (i >= kLongestSequence) return Dropped(i + 1);
  }
  return NeedMore();
}

// ESC [ or ESC O, parameters, intermediates, a final byte. `bytes` starts with the two-byte
// introducer.
Piece DecodeControlSequence(std::string_view bytes) {
  const bool ss3 = bytes[1] == 'O';
  if (!ss3 && bytes.size() > 2 && bytes[2] == '<') return DecodeSgrMouse(bytes);
  if (!ss3 && bytes.size() > 2 && bytes[2] == 'M') {
    // The older mouse report: ESC [ M and three bytes, each the value plus 32.
    if (bytes.size() < 6) return NeedMore();
    const auto value = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]) - 32; };
    return MousePiece(6, value(3), value(4), value(5), false);
  }
  std::size_t i = 2;
  if (!ss3 && i < bytes.size() && bytes[i] == '[') {
    // The Linux console's F1 .. F5: ESC [ [ A .. E.
    if (i + 1 >= bytes.size()) return NeedMore();
    const auto final = static_cast<unsigned char>(bytes[i + 1]);
    if (!IsFinal(final)) return Dropped(i + 1);
    if (final >= 'A' && final <= 'E') return KeyPiece(i + 2, Function(final - 'A' + 1));
    return Dropped(i + 2);
  }
  // A sequence is never looked at past kLongestSequence bytes, so it is cut at the same byte
  // however its bytes arrive.
  const std::size_t end = std::min(bytes.size(), kLongestSequence);
  const std::size_t params_start = i;
  while (i < end && IsParameter(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::size_t params_end = i;
  while (i < end && IsIntermediate(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i >= end) return i >= kLongestSequence ? Dropped(i) : NeedMore();
  const auto final = static_cast<unsigned char>(bytes[i]);
  // A control character or a byte that cannot end a sequence cuts it short: what came before
  // is dropped and that byte is read as what it is.
  if (!IsFinal(final)) return Dropped(i);
  const std::size_t length = i + 1;
  const std::string_view params = bytes.substr(params_start, params_end - params_start);
  const bool plain = params_end == i && (params.empty() || (params[0] >= '0' && params[0] <= ';'));
  if (!plain) return Dropped(length);  // private markers or intermediates: no key of ours
  const char letter = static_cast<char>(final);
  if (ss3) {
    if (const auto key = FromCursorLetter(letter)) return KeyPiece(length, *key);
    return FromOptional(length, FromKeypadLetter(letter));
  }
  if (letter == '~') return FromOptional(length, FromTildeNumber(FirstParameter(params)));
  return FromOptional(length, FromCursorLetter(letter));
}

// One UTF-8 character; a byte that does not start a valid one is taken as Latin-1.
Piece DecodeCharacter(std::string_view bytes, bool at_end) {
  const auto single = [&] { return FromOptional(1, FromCharacter(static_cast<unsigned char>(bytes[0]))); };
  const Utf8Char read = ReadUtf8Char(bytes);
  switch (read.kind) {
    case Utf8Char::Kind::kCharacter: return FromOptional(read.length, FromCharacter(read.ch));
    // Cut short at the end of what came: a lone high byte from a Latin-1 terminal.
    case Utf8Char::Kind::kCutShort: return at_end ? single() : NeedMore();
    case Utf8Char::Kind::kInvalid: break;
  }
  return single();
}

// Bracketed paste: the terminal sends pasted text between these two markers.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kTabStop = 8;

// True for the bytes pasted text is made of: characters, tabs and line ends.
bool IsTextByte(unsigned char b) { return b >= 32 ? b != kDelete : b == '\t' || b == '\r' || b == '\n'; }

// The pasted bytes as lines of code page 437 text: UTF-8 read as typed characters are, a
// character code page 437 lacks left out, CR, LF and CR LF ending a line, a tab spread to the
// next multiple of 8 columns.
PastedText PastedLines(std::string_view bytes) {
  PastedText text{{std::string()}};
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      i += c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
      text.lines.emplace_back();
      continue;
    }
    std::string& line = text.lines.back();
    if (c == '\t') {
      do line.push_back(' '); while (line.size() % kTabStop != 0);
      ++i;
      continue;
    }
    const Piece piece = DecodeCharacter(bytes.substr(i), true);
    if (piece.kind == Piece::Kind::Key && piece.key.key.code >= 32)
      line.push_back(static_cast<char>(piece.key.key.code));
    i += std::max<std::size_t>(piece.length, 1);
  }
  return text;
}

// ESC [ 200 ~, the pasted bytes, ESC [ 201 ~. `bytes` starts with the first marker. Without
// the end marker the paste ends before the first byte that is no text (another key), or at
// the end when nothing more comes; its bytes are never keys.
Piece DecodePaste(std::string_view bytes, bool at_end) {
  const std::size_t body = kPasteStart.size();
  std::size_t i = body;
  while (i < bytes.size() && IsTextByte(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::string_view rest = bytes.substr(i);
  const auto paste = [&](std::size_t length) {
    KeyEvent pasted;
    pasted.paste = PastedLines(bytes.substr(body, i - body));
    return KeyPiece(length, pasted);
  };
  if (rest.starts_with(kPasteEnd)) return paste(i + kPasteEnd.size());
  // All text so far, or perhaps the start of the end marker: the rest may still come.
  if (!at_end && (rest.empty() || kPasteEnd.starts_with(rest))) return NeedMore();
  return paste(i);
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> declared) {
  for (KeySequence& sequence : declared)
    if (sequence.bytes.size() >= 2 && sequence.bytes[0] == kEscape &&
        sequence.bytes.size() <= kLongestSequence)
      declared_.push_back(std::move(sequence));
}

std::size_t KeyDecoder::Decode(std::string_view bytes, bool at_end,
                               std::vector<KeyEvent>& keys) const {
  std::size_t used = 0;
  while (used < bytes.size()) {
    const std::string_view rest = bytes.substr(used);
    Piece piece;
    if (rest[0] != kEscape) {
      piece = DecodeCharacter(rest, at_end);
    } else if (rest.starts_with(kPasteStart)) {
      piece = DecodePaste(rest, at_end);
    } else {
      // The terminal's own sequences first, the longest that matches.
      const KeySequence* best = nullptr;
      bool prefix_of_declared = false;
      for (const KeySequence& sequence : declared_) {
        if (rest.starts_with(sequence.bytes)) {
          if (best == nullptr || sequence.bytes.size() > best->bytes.size()) best = &sequence;
        } else if (std::string_view(sequence.bytes).starts_with(rest)) {
          prefix_of_declared = true;
        }
      }
      if (best != nullptr) {
        piece = KeyPiece(best->bytes.size(), best->key);
      } else if (rest.size() == 1 || (prefix_of_declared && !at_end)) {
        piece = NeedMore();
      } else if (rest[1] == '[' || rest[1] == 'O') {
        piece = DecodeControlSequence(rest);
      } else if (rest[1] >= '0' && rest[1] <= '9') {
        piece = KeyPiece(2, rest[1] == '0' ? Extended(scan::kF10) : Function(rest[1] - '0'));
      } else {
        piece = KeyPiece(1, Character(keys::kEsc));
      }
      if (piece.kind == Piece::Kind::NeedMore && at_end) {
        piece = rest.size() == 1 ? KeyPiece(1, Character(keys::kEsc))
                                 : Dropped(rest.size());
      }
    }
    if (piece.kind == Piece::Kind::NeedMore) break;
    if (piece.kind == Piece::Kind::Key) keys.push_back(piece.key);
    used += piece.length;
  }
  return used;
}

std::chrono::milliseconds KeyDecoder::Patience(std::string_view unfinished) {
  return unfinished.starts_with(kPasteStart) ? kPasteWait : kSequenceWait;
}

}  // namespace velm
