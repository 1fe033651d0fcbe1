#pragma once
// The PC's keys by name: the codes of the character keys the editor reacts to, the scan codes
// of the keys without a character, and one key as the keyboard gives it. The key decoder, both
// monitors, the console and every command speak of keys through these names.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velm {

// Character keys.
namespace keys {
inline constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
// Ctrl and a capital letter: 1 for Ctrl-A .. 26 for Ctrl-Z.
constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }
}  // namespace keys

// The PC's scan codes of the keys without a character.
namespace scan {
enum Code : std::uint8_t {
  kCtrlAt = 3,  // Ctrl-@ (Ctrl-Space), which the PC gives as 0 and this scan code
  kF1 = 59,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kF11 = 133,
  kF12 = 134,
};
}  // namespace scan

// One key as the PC keyboard gives it: a character code, or for a key without a character its
// scan code with `extended` set. A program reading keys the PC way (ReadKey) gets such a key
// as 0 and then the scan code; the console makes that pair (Console::ReadKey).
struct Key {
  std::uint8_t code = 0;
  bool extended = false;

  static constexpr Key Character(std::uint8_t code) { return Key{code, false}; }
  static constexpr Key Extended(scan::Code code) { return Key{code, true}; }
  constexpr bool Is(scan::Code scan_code) const { return extended && code == scan_code; }
  // The character; 0 for a key without one.
  constexpr std::uint8_t Char() const { return extended ? 0 : code; }
  bool operator==(const Key&) const = default;
};

// F1 .. F12 (n from 1 to 12).
constexpr Key FunctionKey(int n) {
  if (n == 11) return Key::Extended(scan::kF11);
  if (n == 12) return Key::Extended(scan::kF12);
  return Key::Extended(static_cast<scan::Code>(scan::kF1 + n - 1));
}

// The small letters a..z made capitals; every other code, 128 and up included, as it is. The
// one upper-casing of keys and of names.
constexpr std::uint8_t Upcase(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

// The keys by the names the key scripts and the README give them: Enter, Esc, Tab, BS, Space,
// LBrace ({), the cursor and editing keys and F1 .. F12.
struct NamedKey {
  std::string_view name;
  Key key;
};
std::span<const NamedKey> KeyNames();
std::optional<Key> KeyByName(std::string_view name);

}  // namespace velm
