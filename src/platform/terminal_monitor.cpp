#include "platform/terminal_monitor.h"

// The terminal monitor joins the parts that each do one thing: the terminal's description is
// read from terminfo (terminal_caps), the screen renderer turns changed cells into bytes, the
// input side waits for bytes and decodes keys (terminal_input), and the signal handling gives
// the terminal back on every way out (terminal_signals). Here the terminal is opened, lent to
// shell commands and closed, and each refresh's bytes are sent in one write.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_renderer.h"
#include "platform/shell.h"
#include "platform/terminal_caps.h"
#include "platform/terminal_input.h"
#include "platform/terminal_signals.h"

namespace velm {

namespace signals = terminal_signals;

namespace {

// Mouse reporting: the first button's presses, releases and moves while held (1002), in the
// SGR form (1006), which has no limit on the column and ends each report clearly.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TerminalMonitor::State {
  State(TERMINAL* terminfo, const TerminalCaps& terminal, int wake_in, int wake_out)
      : description(terminfo),
        caps(terminal),
        renderer(terminal, LocaleGlyphs()),
        input(STDIN_FILENO, wake_in, KeyDecoder(DeclaredKeys())),
        wake_read(wake_in),
        wake_write(wake_out) {}

  TERMINAL* description;
  TerminalCaps caps;
  ScreenRenderer renderer;
  TerminalInput input;
  int wake_read, wake_write;
  bool mouse = false;  // the terminal was asked to report the mouse

  ScreenMemory screen;  // what the program last presented
  CursorView cursor;
  std::optional<std::uint64_t> generation;  // nothing until the first Present

  std::optional<bool> shown_block;  // cursor shape last sent
  std::string shape_block, shape_underline, shape_reset;

  std::string out;  // bytes of the refresh being built
  bool suspended = false;

  void Flush();
  void EnterTerminal();
  void ReadSize();
  void Draw();
  void Redraw();
  void SendCursorShape(bool block);
  void ResetCursorShape();
  void Pump(int timeout_ms);
  void HandleSignals();
  void Restore();
  [[noreturn]] void TerminalGone();
};

namespace {

TerminalMonitor::State* g_open = nullptr;  // the one open monitor

void RestoreOpenMonitor() {
  if (g_open != nullptr) g_open->Restore();
}

}  // namespace

void TerminalMonitor::State::Flush() {
  WriteToTerminal(out);
  out.clear();
}

// Writes what differs from what the terminal shows, then the cursor's shape.
void TerminalMonitor::State::Draw() {
  renderer.Draw(screen, cursor, out);
  Flush();
  if (!renderer.TooSmall()) SendCursorShape(cursor.block);
}

void TerminalMonitor::State::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    renderer.SetSize(size.ws_col, size.ws_row);
  else
    renderer.SetSize(std::max(caps.width, 0), std::max(caps.height, 0));
}

// Everything again, from a cleared screen.
void TerminalMonitor::State::Redraw() {
  ReadSize();
  renderer.Clear(out);
  if (renderer.TooSmall()) {
    renderer.ShowTooSmall(out);
    Flush();
    return;
  }
  if (!generation) {
    Flush();
    return;  // nothing to show yet
  }
  shown_block.reset();
  Draw();
}

// The program's own terminal state: the alternate screen, the keypad's application mode.
void TerminalMonitor::State::EnterTerminal() {
  out += caps.smcup;
  out += caps.smkx;
  out += caps.cnorm;
  out += caps.paste_on;
  if (mouse) out += kMouseOn;
  Flush();
}

// The shape sequences go straight to the terminal after everything else of the refresh.
void TerminalMonitor::State::SendCursorShape(bool block) {
  if (shown_block == block) return;
  shown_block = block;
  WriteToTerminal(block ? shape_block : shape_underline);
}

void TerminalMonitor::State::ResetCursorShape() {
  if (shown_block) WriteToTerminal(shape_reset);
  shown_block.reset();
}

void TerminalMonitor::State::HandleSignals() {
  if (suspended) return;
  if (signals::TakeContinued()) {
    signals::TakeResized();
    input.DropPending();
    // After a stop no handler saw (SIGSTOP) the shell has put its own modes back.
    signals::UseProgramModes();
    EnterTerminal();
    Redraw();
  }
  if (signals::TakeResized()) Redraw();
}

// Waits up to `timeout_ms` (-1: for ever) for keys; a resize or a continue meanwhile redraws.
void TerminalMonitor::State::Pump(int timeout_ms) {
  std::optional<TerminalInput::Clock::time_point> deadline;
  if (timeout_ms >= 0) deadline = TerminalInput::Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (signals::Pending()) HandleSignals();
    const TerminalInput::Outcome outcome = input.WaitFor(deadline);
    if (outcome == TerminalInput::Outcome::Gone) TerminalGone();
    // Typed while the terminal is too small to show the screen: the user cannot see what
    // they would do.
    if (renderer.TooSmall()) input.DropKeys();
    if (outcome != TerminalInput::Outcome::Woken) return;
  }
}

void TerminalMonitor::State::Restore() {
  signals::SetArmed(false);
  if (mouse) out += kMouseOff;
  out += caps.paste_off;
  ResetCursorShape();
  out += caps.sgr0;
  out += caps.cnorm;
  out += caps.rmkx;
  out += caps.rmcup;
  Flush();
  signals::UseShellModes();
}

void TerminalMonitor::State::TerminalGone() {
  Restore();
  std::fputs("velmscreen: the terminal has gone away\n", stderr);
  std::exit(EXIT_FAILURE);
}

// ---------------------------------------------------------------------------------------------

TerminalMonitor::TerminalMonitor() = default;

namespace {

// Glyphs go out in the encoding of the user's locale; only the character type is taken from
// it, so number formats elsewhere in the program stay the C ones. A plain ASCII locale (no
// LANG at all) says nothing about the terminal; today's terminals take UTF-8, so that is
// assumed rather than showing every line-drawing character as '?'.
void ChooseLocale() {
  if (std::setlocale(LC_CTYPE, "") == nullptr ||
      std::string_view(nl_langinfo(CODESET)) == "ANSI_X3.4-1968")
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The cursor shape sequences: the terminal's own where its description has them, the usual
// DECSCUSR otherwise, except on the Linux console, which reads those bytes differently.
void ChooseCursorShapes(TerminalMonitor::State& state) {
  const char* term = std::getenv("TERM");
  const bool plain_decscusr = std::string_view(term ? term : "").substr(0, 5) != "linux";
  if (!state.caps.set_shape.empty()) {
    state.shape_block = FilledCap(state.caps.set_shape, 2);
    state.shape_underline = FilledCap(state.caps.set_shape, 4);
  } else if (plain_decscusr) {
    state.shape_block = "\x1b[2 q";
    state.shape_underline = "\x1b[4 q";
  }
  if (!state.caps.reset_shape.empty())
    state.shape_reset = state.caps.reset_shape;
  else if (!state.shape_block.empty())
    state.shape_reset = "\x1b[0 q";
}

// What the signal handlers send to give the terminal back.
void PrepareHandBack(const TerminalMonitor::State& state) {
  const TerminalCaps& t = state.caps;
  signals::SetHandBack(std::string(state.mouse ? kMouseOff : "") + t.paste_off + state.shape_reset + t.sgr0 +
                       t.cnorm + t.rmkx + t.rmcup);
}

}  // namespace

std::unique_ptr<TerminalMonitor> TerminalMonitor::Open(std::string* error) {
  const auto fail = [error](std::string reason) -> std::unique_ptr<TerminalMonitor> {
    if (error != nullptr) *error = std::move(reason);
    return nullptr;
  };
  if (g_open != nullptr) return fail("the terminal is already in use by this program");
  if (!isatty(STDIN_FILENO)) return fail("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) return fail("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return fail("the terminal type is not set (TERM)");

  int setup_error = 0;
  if (setupterm(term, STDOUT_FILENO, &setup_error) != OK)
    return fail(std::string("the terminal type ") + term + " is not known here");
  TERMINAL* const description = cur_term;
  TerminalCaps caps = CapsOfCurrentTerminal();
  if (caps.cup.empty() || caps.clear.empty()) {
    del_curterm(description);
    return fail(std::string("the terminal type ") + term +
                " cannot position the cursor or clear the screen; a full-screen terminal is "
                "needed (for instance TERM=xterm-256color)");
  }
  if (caps.bel.empty()) caps.bel = "\a";
  // tmux passes bracketed paste on under its older name (TERM=screen), whose description
  // does not say so.
  const std::string_view name(term);
  if (caps.paste_on.empty() && (name.starts_with("screen") || name.starts_with("tmux"))) {
    caps.paste_on = "\x1b[?2004h";
    caps.paste_off = "\x1b[?2004l";
  }
  std::array<int, 2> wake{};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    del_curterm(description);
    return fail(std::strerror(errno));
  }
  ChooseLocale();

  std::unique_ptr<TerminalMonitor> monitor(new TerminalMonitor());
  monitor->state_ = std::make_unique<State>(description, caps, wake[0], wake[1]);
  State& s = *monitor->state_;
  signals::ReadModes();
  ChooseCursorShapes(s);
  PrepareHandBack(s);

  g_open = &s;
  signals::Install(s.wake_write, RestoreOpenMonitor);
  signals::UseProgramModes();
  s.EnterTerminal();
  s.Redraw();
  return monitor;
}

TerminalMonitor::~TerminalMonitor() {
  if (!state_) return;
  State& s = *state_;
  if (g_open == &s) {
    if (signals::Armed()) s.Restore();
    signals::Remove();
    g_open = nullptr;
  }
  close(s.wake_read);
  close(s.wake_write);
  del_curterm(s.description);
}

void TerminalMonitor::Present(const ScreenMemory& screen, const CursorView& cursor) {
  State& s = *state_;
  if (s.suspended) return;
  const bool same_cursor =
      cursor.col == s.cursor.col && cursor.row == s.cursor.row && cursor.block == s.cursor.block;
  if (s.generation == screen.Generation() && same_cursor) return;
  s.generation = screen.Generation();
  s.cursor = cursor;
  s.screen = screen;
  s.Draw();
}

KeyEvent TerminalMonitor::WaitKey() {
  State& s = *state_;
  while (!s.input.HasKeys()) s.Pump(-1);
  return *s.input.Take(true);
}

std::optional<KeyEvent> TerminalMonitor::PollKey() {
  State& s = *state_;
  if (!s.input.HasKeys()) s.Pump(0);
  return s.input.Take(false);
}

void TerminalMonitor::Delay(int ms) {
  State& s = *state_;
  const auto deadline = TerminalInput::Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - TerminalInput::Clock::now()).count();
    if (left <= 0) return;
    s.Pump(static_cast<int>(left));
  }
}

void TerminalMonitor::Sound(int hz) {
  if (tones_) tones_->Sound(hz);
}
void TerminalMonitor::NoSound() {
  if (tones_) tones_->NoSound();
}
void TerminalMonitor::SetTones(std::unique_ptr<ToneOutput> tones) { tones_ = std::move(tones); }

void TerminalMonitor::Bell() {
  State& s = *state_;
  if (s.suspended) return;
  s.out += s.caps.bel;
  s.Flush();
}

bool TerminalMonitor::HasColour() const { return state_->renderer.HasColour(); }

void TerminalMonitor::EnableMouse() {
  State& s = *state_;
  if (s.mouse) return;
  s.mouse = true;
  s.input.SetMouse(true);
  PrepareHandBack(s);
  if (s.suspended) return;
  s.out += kMouseOn;
  s.Flush();
}

void TerminalMonitor::Suspend() {
  State& s = *state_;
  if (s.suspended) return;
  NoSound();
  signals::SetSuspended(true);
  s.Restore();
  s.suspended = true;
}

void TerminalMonitor::Resume() {
  State& s = *state_;
  if (!s.suspended) return;
  s.suspended = false;
  signals::SetSuspended(false);
  signals::TakeContinued();
  signals::UseProgramModes();
  signals::SetArmed(true);
  s.input.DropPending();
  s.EnterTerminal();
  s.Redraw();
}

}  // namespace velm

// Read by LeakSanitizer, in builds that have it: ncurses keeps some memory until the process
// ends (terminal descriptions), and SDL the per-thread state of the threads that call it,
// which is not the program's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libncursesw.so\n"
         "leak:libtinfo.so\n"
         "leak:libSDL2\n"
         "leak:tsearch\n";
}
