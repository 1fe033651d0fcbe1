#pragma once
// The terminal monitor's input side: waits in the kernel for bytes from the terminal (and for
// the signal handlers' wake-up), decodes them into keys with the key decoder and keeps the
// keys until they are taken. An unfinished sequence (a lone Esc, half of a cursor key, a paste
// without its end) is completed by what follows within the time the decoder gives it, or else
// taken as it stands.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/monitor.h"

namespace velm {

class TerminalInput {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { Keys, TimedOut, Woken, Gone };

  // Reads `fd`; `wake_fd` is the reading end of the signal handlers' pipe.
  TerminalInput(int fd, int wake_fd, KeyDecoder decoder);

  // Waits until a key has been queued, `deadline` has passed (nothing: no limit), the wake-up
  // pipe was written (drained; the terminal's bytes are then left for the next wait), or the
  // terminal has gone (end of input, an error).
  Outcome WaitFor(std::optional<Clock::time_point> deadline);

  bool HasKeys() const { return !keys_.empty(); }
  // The oldest key not yet taken. A key that came in the same moment right after an Esc
  // counts as typed only once the program waits for a key (`waiting`): Esc and then a letter
  // typed at once are the Esc key and then that letter, as if the letter came after the Esc
  // was seen, not the Esc with another key already waiting.
  std::optional<KeyEvent> Take(bool waiting);
  // Half a key read before the terminal was away (a stop) is no key.
  void DropPending() { pending_.clear(); }
  // Keys typed where nothing of the program could be seen are not acted on.
  void DropKeys() { keys_.clear(); }
  // Mouse reports are queued only while the terminal was asked for them.
  void SetMouse(bool on) { mouse_ = on; }

 private:
  void Queue(const std::vector<KeyEvent>& decoded);

  int fd_, wake_fd_;
  KeyDecoder decoder_;
  bool mouse_ = false;
  std::string pending_;  // bytes not yet decoded (an unfinished sequence)
  Clock::time_point pending_since_;
  struct Queued {
    KeyEvent key;
    bool after_esc = false;  // decoded together with the Esc before it
  };
  std::deque<Queued> keys_;  // decoded and not yet taken
};

// The key sequences the terminal description in force (setupterm) declares.
std::vector<KeySequence> DeclaredKeys();

}  // namespace velm
