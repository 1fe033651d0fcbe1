/*
 * Turns bytes from the terminal into a queue of key events. WaitFor polls the terminal and the
 * wake-up pipe together, gathers bytes in pending_, has the decoder split off whole keys and
 * passes them to Queue; Take then hands them out one at a time. Bytes of an unfinished key wait in
 * pending_ until more arrive or the decoder's patience runs out. DeclaredKeys reads key strings
 * from terminfo and so needs setupterm first.
 */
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

// Milliseconds until `until`, rounded up, never below zero.
int MillisecondsUntil(TerminalInput::Clock::time_point until) {
  // Rounding up keeps poll from returning just short of the time and spinning: 0.4 ms left gives
  // 1, not 0.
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
      const int left = MillisecondsUntil(pending_since_ + KeyDecoder::Patience(pending_));
      // A negative wait means no limit, so min alone would pick -1 and the unfinished key would
      // never time out.
      wait = wait < 0 ? left : std::min(wait, left);
    }
    std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
    const int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) return Outcome::Gone;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      std::array<char, 64> drain{};
      // Relies on a non-blocking pipe, as Open makes it: on a blocking one the read after the last
      // byte would hang.
      while (read(wake_fd_, drain.data(), drain.size()) > 0) {
      }
      return Outcome::Woken;
    }
    const std::size_t before = keys_.size();
    // Not just POLLIN: after a hang-up the read gives end of input or an error, reported as Gone.
    if (ready > 0 && fds[0].revents != 0) {
      std::array<char, 512> buffer{};
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return Outcome::Gone;
      if (n > 0) {
        pending_.append(buffer.data(), static_cast<std::size_t>(n));
        std::vector<KeyEvent> decoded;
        pending_.erase(0, decoder_.Decode(pending_, false, decoded));
        Queue(decoded);
        pending_since_ = Clock::now();  // the wait for the rest runs from the last byte
      }
    }
    if (!pending_.empty() && Clock::now() >= pending_since_ + KeyDecoder::Patience(pending_)) {
      std::vector<KeyEvent> decoded;
      decoder_.Decode(pending_, true, decoded);
      pending_.clear();
      Queue(decoded);
    }
    // Compared with the count before the read, since older keys may still be queued; a batch of
    // nothing but unwanted mouse reports leaves it equal and the wait goes on.
    if (keys_.size() > before) return Outcome::Keys;
    // An unfinished sequence is completed by a later wait, so a poll never spins on it.
    if (deadline && Clock::now() >= *deadline) return Outcome::TimedOut;
  }
}

std::optional<KeyEvent> TerminalInput::Take(bool waiting) {
  // A held-back key stays at the front and blocks those behind it: after Esc and x from one
  // decoding, Take(false) gives Esc, then nothing, until Take(true) gives x.
  if (keys_.empty() || (keys_.front().after_esc && !waiting)) return std::nullopt;
  const KeyEvent key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void TerminalInput::Queue(const std::vector<KeyEvent>& decoded) {
  bool after_esc = false;
  for (const KeyEvent& key : decoded) {
    if (mouse_ || !key.mouse) keys_.push_back(Queued{key, after_esc && !key.mouse});
    // A mouse report clears the mark even when it was not queued, so in Esc, report, x the x is
    // not held back.
    after_esc = !key.mouse && !key.paste && key.key == Key::Character(keys::kEsc);
  }
}

std::vector<KeySequence> DeclaredKeys() {
  struct Named {
    const char* cap;
    Key key;
  };
  const Named names[] = {
      {"kcuu1", Key::Extended(scan::kUp)},    {"kcud1", Key::Extended(scan::kDown)},
      {"kcub1", Key::Extended(scan::kLeft)},  {"kcuf1", Key::Extended(scan::kRight)},
      {"khome", Key::Extended(scan::kHome)},  {"kend", Key::Extended(scan::kEnd)},
      {"kpp", Key::Extended(scan::kPgUp)},    {"knp", Key::Extended(scan::kPgDn)},
      {"kich1", Key::Extended(scan::kIns)},   {"kdch1", Key::Extended(scan::kDel)},
      {"ka1", Key::Extended(scan::kHome)},    {"kc1", Key::Extended(scan::kEnd)},
      {"ka3", Key::Extended(scan::kPgUp)},    {"kc3", Key::Extended(scan::kPgDn)},
      {"kf1", FunctionKey(1)},                {"kf2", FunctionKey(2)},
      {"kf3", FunctionKey(3)},                {"kf4", FunctionKey(4)},
      {"kf5", FunctionKey(5)},                {"kf6", FunctionKey(6)},
      {"kf7", FunctionKey(7)},                {"kf8", FunctionKey(8)},
      {"kf9", FunctionKey(9)},                {"kf10", FunctionKey(10)},
      {"kf11", FunctionKey(11)},              {"kf12", FunctionKey(12)},
      {"kent", Key::Character(keys::kEnter)}, {"kbs", Key::Character(keys::kBackspace)},
  };
  std::vector<KeySequence> keys;
  for (const Named& n : names) {
    const char* value = tigetstr(n.cap);
    // Absent names, names that are no string capability and empty strings give no sequence to
    // match.
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
    keys.push_back({value, KeyEvent{n.key}});
  }
  return keys;
}

}  // namespace velm
