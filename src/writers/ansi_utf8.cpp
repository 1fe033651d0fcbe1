#include "writers/ansi_utf8.h"

#include <cstdint>

#include "platform/cp437.h"

namespace velm {

namespace {

constexpr char kEsc = 27;

// The length of the control sequence at the start of `text`, or 0 when none starts there.
std::size_t SequenceLength(std::string_view text) {
  if (text.size() < 3 || text[0] != kEsc || text[1] != '[') return 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '@' && c <= '~') return i + 1;           // the final byte
    if (c < 0x20 || c > 0x3f) return 0;               // not a parameter or intermediate
  }
  return 0;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() * 2);
  while (!ansi.empty()) {
    if (const std::size_t length = SequenceLength(ansi)) {
      out.append(ansi.substr(0, length));
      ansi.remove_prefix(length);
      continue;
    }
    AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(ansi.front())));
    ansi.remove_prefix(1);
  }
  return out;
}

}  // namespace velm
