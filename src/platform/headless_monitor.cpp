/*
 * Parses a key script into a queue of timed keys and plays it back on a virtual clock, which moves
 * on only in Delay and when WaitKey meets a key typed later. ParseKeyScript does the reading and
 * AddKeys appends its result. WaitKey and PollKey look at the front key and hand it out through
 * Take, which notes the time the next {after N} counts from. Sound and NoSound measure their notes
 * on the same clock.
 */
#include "platform/headless_monitor.h"

#include <charconv>
#include <map>

namespace velm {

namespace {

// "Press C R", "Drag C R", "Release C R": the mouse's first button at column C, row R.
std::optional<KeyEvent> MouseReport(std::string_view name) {
  static const std::map<std::string_view, MouseEvent::Action> kActions = {
      {"Press", MouseEvent::Action::Press},
      {"Drag", MouseEvent::Action::Drag},
      {"Release", MouseEvent::Action::Release}};
  const std::size_t blank = name.find(' ');
  const auto action = kActions.find(name.substr(0, blank));
  if (blank == std::string_view::npos || action == kActions.end()) return std::nullopt;
  int col = 0, row = 0;
  const char* const end = name.data() + name.size();
  // from_chars skips no blanks, so exactly one must stand between the parts: "Press 10 5" gives
  // column 10, row 5, while a doubled blank is refused.
  auto [after_col, ec1] = std::from_chars(name.data() + blank + 1, end, col);
  if (ec1 != std::errc() || after_col == end || *after_col != ' ') return std::nullopt;
  auto [after_row, ec2] = std::from_chars(after_col + 1, end, row);
  if (ec2 != std::errc() || after_row != end) return std::nullopt;
  KeyEvent key;
  key.mouse = MouseEvent{action->second, col, row};
  return key;
}

std::optional<KeyEvent> ScriptKey(std::string_view name) {
  if (const std::optional<Key> key = KeyByName(name)) return KeyEvent{*key};
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be a number that fits a byte. {#256} and {#12x} fail here, match nothing
    // further down and end as an unknown key.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 255)
      return std::nullopt;
    return value;
  };
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
    return KeyEvent{Key::Character(keys::Ctrl(name[5]))};
  if (name.size() >= 2 && name[0] == '#') {
    if (auto n = number(name.substr(1)))
      return KeyEvent{Key::Character(static_cast<std::uint8_t>(*n))};
  }
  if (name.substr(0, 5) == "Scan-") {
    if (auto n = number(name.substr(5))) return KeyEvent{Key{static_cast<std::uint8_t>(*n), true}};
  }
  return MouseReport(name);
}

}  // namespace

std::vector<ScriptedKey> ParseKeyScript(std::string_view script) {
  std::vector<ScriptedKey> keys;
  ScriptedKey next;
  std::optional<PastedText> paste;  // between {Paste} and {EndPaste}
  const auto add = [&](const KeyEvent& key) {
    // Inside a paste, keys become text and `next` is left alone, so an {ahead} or {after N} read
    // before or within the paste applies to the pasted piece as a whole.
    if (paste) {
      if (key.key == Key::Character(keys::kEnter))
        paste->lines.emplace_back();
      else if (!key.key.extended && !key.mouse)
        paste->lines.back().push_back(static_cast<char>(key.key.code));
      else
        throw std::invalid_argument("key script: only characters and {Enter} can be pasted");
      return;
    }
    next.key = key;
    keys.push_back(next);
    next = ScriptedKey{};
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      add(KeyEvent{Key::Character(static_cast<std::uint8_t>(script[i]))});
      continue;
    }
    const std::size_t close = script.find('}', i);
    if (close == std::string_view::npos)
      throw std::invalid_argument("key script: unclosed brace");
    const std::string_view name = script.substr(i + 1, close - i - 1);
    i = close;
    if (name == "Paste" && !paste) {
      // Starts with one empty line, so add can always append to the last: ab{Enter}c gives the
      // lines "ab" and "c".
      paste = PastedText{{std::string()}};
    } else if (name == "EndPaste" && paste) {
      KeyEvent pasted;
      pasted.paste = std::move(*paste);
      // Must come before add, which would otherwise take the finished event for one more character
      // of the paste.
      paste.reset();
      add(pasted);
    } else if (name == "ahead") {
      next.arrival = ScriptedKey::Arrival::Ahead;
    } else if (name.substr(0, 6) == "after ") {
      long long ms = 0;
      const std::string_view digits = name.substr(6);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
      if (ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("key script: bad time in {" + std::string(name) + "}");
      next.arrival = ScriptedKey::Arrival::After;
      next.after_ms = ms;
    } else if (auto key = ScriptKey(name)) {
      add(*key);
    } else {
      throw std::invalid_argument("key script: unknown key {" + std::string(name) + "}");
    }
  }
  if (paste) throw std::invalid_argument("key script: {Paste} without {EndPaste}");
  return keys;
}

HeadlessMonitor::HeadlessMonitor(std::string_view script) { AddKeys(script); }

void HeadlessMonitor::AddKeys(std::string_view script) {
  // The whole script is parsed before the first key is appended, so one that throws leaves the
  // queue as it was.
  for (const ScriptedKey& key : ParseKeyScript(script)) keys_.push_back(key);
}

void HeadlessMonitor::Present(const ScreenMemory&, const CursorView& cursor) {
  cursor_ = cursor;
  ++presents_;
}

KeyEvent HeadlessMonitor::Take() {
  last_taken_ms_ = now_ms_;
  return keys_[next_++].key;
}

KeyEvent HeadlessMonitor::WaitKey() {
  if (next_ >= keys_.size()) throw KeyScriptExhausted();
  const ScriptedKey& key = keys_[next_];
  // With the last key taken at 100 and {after 50}, a wait at 120 moves the clock to 150; at 170
  // the key is already due and the clock stays.
  if (key.arrival == ScriptedKey::Arrival::After && now_ms_ < last_taken_ms_ + key.after_ms)
    now_ms_ = last_taken_ms_ + key.after_ms;  // the program waits until the key is typed
  return Take();
}

std::optional<KeyEvent> HeadlessMonitor::PollKey() {
  if (next_ >= keys_.size()) return std::nullopt;
  const ScriptedKey& key = keys_[next_];
  // Only the front key is looked at: one typed on wait hides those behind it, even {ahead} ones,
  // until WaitKey takes it.
  const bool typed =
      key.arrival == ScriptedKey::Arrival::Ahead ||
      (key.arrival == ScriptedKey::Arrival::After && now_ms_ >= last_taken_ms_ + key.after_ms);
  if (!typed) return std::nullopt;
  return Take();
}

void HeadlessMonitor::Delay(int ms) {
  if (ms > 0) now_ms_ += ms;
}

void HeadlessMonitor::Sound(int hz) {
  // Ends the running note first, since NoSound fills in only the last entry. Sound(440),
  // Delay(100), Sound(880) records 100 ms for the first.
  NoSound();
  sounds_.push_back(SoundEvent{hz, now_ms_, 0});
  sounding_ = true;
}

void HeadlessMonitor::NoSound() {
  if (!sounding_) return;
  sounds_.back().duration_ms = now_ms_ - sounds_.back().start_ms;
  sounding_ = false;
}

}  // namespace velm
