#include "platform/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace velm {

namespace {

constexpr auto kEscDelay = std::chrono::milliseconds(25);  // a key's sequence, not a lone Esc

// Milliseconds until `until`, rounded up, never below zero.
int MillisecondsUntil(TerminalInput::Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - TerminalInput::Clock::now());
  return static_cast<int>(std::max<long>(left.count(), 0));
}

}  // namespace

TerminalInput::TerminalInput(int fd, int wake_fd, KeyDecoder decoder)
    : fd_(fd), wake_fd_(wake_fd), decoder_(std::move(decoder)) {}

TerminalInput::Outcome TerminalInput::WaitFor(std::optional<Clock::time_point> deadline) {
  for (;;) {
    int wait = deadline ? MillisecondsUntil(*deadline) : -1;
    if (!pending_.empty()) {
      // An unfinished sequence: the rest of it comes at once or not at all.
      const int left = MillisecondsUntil(pending_since_ + kEscDelay);
      wait = wait < 0 ? left : std::min(wait, left);
    }
    std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
    const int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) return Outcome::Gone;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      std::array<char, 64> drain{};
      while (read(wake_fd_, drain.data(), drain.size()) > 0) {
      }
      return Outcome::Woken;
    }
    const std::size_t before = keys_.size();
    if (ready > 0 && fds[0].revents != 0) {
      std::array<char, 512> buffer{};
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return Outcome::Gone;
      if (n > 0) {
        if (pending_.empty()) pending_since_ = Clock::now();
        pending_.append(buffer.data(), static_cast<std::size_t>(n));
        std::vector<KeyEvent> decoded;
        pending_.erase(0, decoder_.Decode(pending_, false, decoded));
        Queue(decoded);
        if (!pending_.empty() && !decoded.empty()) pending_since_ = Clock::now();
      }
    }
    if (!pending_.empty() && Clock::now() >= pending_since_ + kEscDelay) {
      std::vector<KeyEvent> decoded;
      decoder_.Decode(pending_, true, decoded);
      pending_.clear();
      Queue(decoded);
    }
    if (keys_.size() > before) return Outcome::Keys;
    // An unfinished sequence is completed by a later wait, so a poll never spins on it.
    if (deadline && Clock::now() >= *deadline) return Outcome::TimedOut;
  }
}

std::optional<KeyEvent> TerminalInput::Take() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalInput::Queue(const std::vector<KeyEvent>& decoded) {
  for (const KeyEvent& key : decoded)
    if (mouse_ || !key.mouse) keys_.push_back(key);
}

std::vector<KeySequence> DeclaredKeys() {
  struct Named {
    const char* cap;
    KeyEvent key;
  };
  const Named names[] = {
      {"kcuu1", {72, true}}, {"kcud1", {80, true}}, {"kcub1", {75, true}}, {"kcuf1", {77, true}},
      {"khome", {71, true}}, {"kend", {79, true}},  {"kpp", {73, true}},   {"knp", {81, true}},
      {"kich1", {82, true}}, {"kdch1", {83, true}}, {"ka1", {71, true}},   {"kc1", {79, true}},
      {"ka3", {73, true}},   {"kc3", {81, true}},   {"kf1", {59, true}},   {"kf2", {60, true}},
      {"kf3", {61, true}},   {"kf4", {62, true}},   {"kf5", {63, true}},   {"kf6", {64, true}},
      {"kf7", {65, true}},   {"kf8", {66, true}},   {"kf9", {67, true}},   {"kf10", {68, true}},
      {"kf11", {133, true}}, {"kf12", {134, true}}, {"kent", {13, false}}, {"kbs", {8, false}},
  };
  std::vector<KeySequence> keys;
  for (const Named& n : names) {
    const char* value = tigetstr(n.cap);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
    keys.push_back({value, n.key});
  }
  return keys;
}

}  // namespace velm
