/*
 * Replays a scripted keyboard against a virtual clock. Script text becomes a queue of keys with
 * arrival conditions, and WaitKey and PollKey consume that queue from the front through one shared
 * index. Both take a key through Take, which notes the moment from which the next key's delay is
 * measured. Delay moves the clock, as does WaitKey when a key is still to come, and sounds get
 * their start and length from the same clock.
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
  // Without a blank, substr above took the whole name, so even a bare "Press" is rejected here.
  if (blank == std::string_view::npos || action == kActions.end()) return std::nullopt;
  int col = 0, row = 0;
  const char* const end = name.data() + name.size();
  // from_chars skips no blanks, so exactly one must separate the numbers: "Press 10 5" gives
  // column 10, row 5. The range is not checked.
  auto [after_col, ec1] = std::from_chars(name.data() + blank + 1, end, col);
  if (ec1 != std::errc() || after_col == end || *after_col != ' ') return std::nullopt;
  auto [after_row, ec2] = std::from_chars(after_col + 1, end, row);
  if (ec2 != std::errc() || after_row != end) return std::nullopt;
  KeyEvent key;
  key.mouse = MouseEvent{action->second, col, row};
  return key;
}

std::optional<KeyEvent> NamedKey(std::string_view name) {
  static const std::map<std::string_view, KeyEvent> kNames = {
      {"Enter", {13, false}}, {"Esc", {27, false}},   {"Tab", {9, false}},
      {"BS", {8, false}},     {"Space", {32, false}}, {"LBrace", {123, false}},
      {"Up", {72, true}},     {"Down", {80, true}},   {"Left", {75, true}},
      {"Right", {77, true}},  {"Home", {71, true}},   {"End", {79, true}},
      {"PgUp", {73, true}},   {"PgDn", {81, true}},   {"Ins", {82, true}},
      {"Del", {83, true}},    {"F11", {133, true}},   {"F12", {134, true}},
  };
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be a number that fits a byte: "12x" and "256" both fail.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 255)
      return std::nullopt;
    return value;
  };
  // Ctrl-A gives 1 and Ctrl-Z gives 26; lower-case letters do not match.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
    return KeyEvent{static_cast<std::uint8_t>(name[5] - 'A' + 1), false};
  if (name.size() >= 2 && name[0] == 'F') {
    // F1 gives 59 and F10 gives 68. F11 and F12 do not follow on from these, so the table above
    // has already answered them.
    if (auto n = number(name.substr(1)); n && *n >= 1 && *n <= 10)
      return KeyEvent{static_cast<std::uint8_t>(58 + *n), true};
  }
  if (name.size() >= 2 && name[0] == '#') {
    if (auto n = number(name.substr(1))) return KeyEvent{static_cast<std::uint8_t>(*n), false};
  }
  if (name.substr(0, 5) == "Scan-") {
    if (auto n = number(name.substr(5))) return KeyEvent{static_cast<std::uint8_t>(*n), true};
  }
  return MouseReport(name);
}

}  // namespace

std::vector<ScriptedKey> ParseKeyScript(std::string_view script) {
  std::vector<ScriptedKey> keys;
  // Timing words fill this in and the next key carries it off; it is then reset, so a timing
  // applies to one key only.
  ScriptedKey next;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      next.key = KeyEvent{static_cast<std::uint8_t>(script[i]), false};
      keys.push_back(next);
      next = ScriptedKey{};
      continue;
    }
    const std::size_t close = script.find('}', i);
    if (close == std::string_view::npos)
      throw std::invalid_argument("key script: unclosed brace");
    const std::string_view name = script.substr(i + 1, close - i - 1);
    // The loop's own increment then steps past the closing brace.
    i = close;
    if (name == "ahead") {
      next.arrival = ScriptedKey::Arrival::Ahead;
    } else if (name.substr(0, 6) == "after ") {
      long long ms = 0;
      const std::string_view digits = name.substr(6);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
      if (ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("key script: bad time in {" + std::string(name) + "}");
      next.arrival = ScriptedKey::Arrival::After;
      next.after_ms = ms;
    } else if (auto key = NamedKey(name)) {
      next.key = *key;
      keys.push_back(next);
      next = ScriptedKey{};
    } else {
      throw std::invalid_argument("key script: unknown key {" + std::string(name) + "}");
    }
  }
  return keys;
}

HeadlessMonitor::HeadlessMonitor(std::string_view script) { AddKeys(script); }

void HeadlessMonitor::AddKeys(std::string_view script) {
  // The script is parsed in full before the first key is added, so one that throws leaves the
  // queue as it was.
  for (const ScriptedKey& key : ParseKeyScript(script)) keys_.push_back(key);
}

void HeadlessMonitor::Present(const ScreenMemory&, const CursorView& cursor) {
  cursor_ = cursor;
  ++presents_;
}

// Callers must first check that a key is left, and must move the clock before calling, since its
// value is recorded here.
KeyEvent HeadlessMonitor::Take() {
  last_taken_ms_ = now_ms_;
  return keys_[next_++].key;
}

KeyEvent HeadlessMonitor::WaitKey() {
  if (next_ >= keys_.size()) throw KeyScriptExhausted();
  const ScriptedKey& key = keys_[next_];
  // With the last key taken at 100 and a delay of 50, a clock at 120 jumps to 150, while one at
  // 200 stays.
  if (key.arrival == ScriptedKey::Arrival::After && now_ms_ < last_taken_ms_ + key.after_ms)
    now_ms_ = last_taken_ms_ + key.after_ms;  // the program waits until the key is typed
  return Take();
}

// Looks only at the front key, so one that arrives on waiting also holds back those behind it
// until WaitKey takes it.
std::optional<KeyEvent> HeadlessMonitor::PollKey() {
  if (next_ >= keys_.size()) return std::nullopt;
  const ScriptedKey& key = keys_[next_];
  const bool typed =
      key.arrival == ScriptedKey::Arrival::Ahead ||
      (key.arrival == ScriptedKey::Arrival::After && now_ms_ >= last_taken_ms_ + key.after_ms);
  if (!typed) return std::nullopt;
  return Take();
}

void HeadlessMonitor::Delay(int ms) {
  // Zero or negative times are ignored, so the clock cannot run backwards.
  if (ms > 0) now_ms_ += ms;
}

void HeadlessMonitor::Sound(int hz) {
  // Ends a tone still sounding, so that its length is set before the new one becomes the last
  // entry.
  NoSound();
  sounds_.push_back(SoundEvent{hz, now_ms_, 0});
  sounding_ = true;
}

void HeadlessMonitor::NoSound() {
  // Keeps back() off an empty list and a finished tone's length from being overwritten.
  if (!sounding_) return;
  sounds_.back().duration_ms = now_ms_ - sounds_.back().start_ms;
  sounding_ = false;
}

}  // namespace velm
