#include "platform/terminal_monitor.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"

static_assert(NCURSES_WIDECHAR, "the terminal monitor needs the wide-character ncurses");

namespace velm {

namespace {

constexpr int kEscDelayMs = 25;  // long enough for a key's escape sequence, short for Esc
constexpr std::uint8_t kEscape = 27, kBackspace = 8, kEnter = 13, kDelete = 127;
constexpr int kCellCount = kScreenColumns * kScreenRows;

// Scan codes of the keys without a character.
constexpr std::uint8_t kScanF1 = 59, kScanF10 = 68, kScanF11 = 133, kScanF12 = 134;

constexpr std::array kFatalSignals = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV,
                                      SIGBUS,  SIGFPE, SIGABRT, SIGILL};

// ---------------------------------------------------------------------------------------------
// Leaving the terminal usable on every way out. The signal handler cannot call ncurses, so the
// restoring bytes and the shell's terminal modes are prepared while the monitor opens and are
// written with plain system calls.

struct Emergency {
  std::array<char, 512> text{};
  std::size_t length = 0;
  termios shell_modes{};
  bool have_modes = false;
  volatile std::sig_atomic_t armed = 0;      // curses owns the terminal
  volatile std::sig_atomic_t suspended = 0;  // a shell command owns it
};

Emergency g_emergency;
TerminalMonitor::State* g_open = nullptr;  // the one open monitor
std::array<struct sigaction, kFatalSignals.size()> g_old_actions{};
std::terminate_handler g_old_terminate = nullptr;
bool g_atexit_registered = false;

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void OnFatalSignal(int sig) {
  const int saved_errno = errno;
  // A Ctrl-C or Ctrl-\ typed for a shell command is the command's business.
  if (g_emergency.suspended && (sig == SIGINT || sig == SIGQUIT)) {
    errno = saved_errno;
    return;
  }
  if (g_emergency.armed) {
    g_emergency.armed = 0;
    WriteAll(STDOUT_FILENO, g_emergency.text.data(), g_emergency.length);
    if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.shell_modes);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);  // delivered with the default action once this handler returns
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &action, &g_old_actions[i]);
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
}

// A terminfo string without its padding marks ("$<5>"), which only tputs understands.
std::string WithoutPadding(std::string_view cap) {
  std::string out;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const std::size_t end = cap.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(cap[i]);
  }
  return out;
}

// A terminfo string capability, or nothing when the terminal lacks it.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// ---------------------------------------------------------------------------------------------
// Colours. PC colour numbers put blue in bit 0 and red in bit 2; curses numbers the other way.

constexpr short CursesColour(int pc) {
  const int low = ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
  return static_cast<short>((pc & 8) | low);
}

// How the terminal shows PC attributes: one colour pair per foreground and background, all
// of them numbered from `first_pair`.
struct ColourScheme {
  enum class Depth { None, Eight, Sixteen };
  Depth depth = Depth::None;
  int foregrounds = 0;
  int first_pair = 1;

  short Pair(int fore, int back) const {
    // Light grey on black, the PC's usual attribute, comes first: it is the one that shares
    // pair 0 with the terminal's defaults when the terminal has too few pairs.
    return static_cast<short>(first_pair + back * foregrounds + (fore ^ 7));
  }
};

ColourScheme SetUpColours() {
  ColourScheme scheme;
  if (!has_colors() || start_color() != OK || COLORS < 8) return scheme;
  const bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 16 * 8;
  scheme.foregrounds = sixteen ? 16 : 8;
  const int needed = scheme.foregrounds * 8;
  if (COLOR_PAIRS < needed) return scheme;
  if (COLOR_PAIRS == needed) {
    // Pair 0 cannot be changed, only declared to be light grey on black; a terminal whose
    // own colours differ shows that one combination in them.
    scheme.first_pair = 0;
    assume_default_colors(CursesColour(7), CursesColour(0));
  }
  scheme.depth = sixteen ? ColourScheme::Depth::Sixteen : ColourScheme::Depth::Eight;
  // Highest pair first: ncurses 6.4 grows its pair table as pairs are declared and leaves its
  // lookup tree pointing into the table it freed (valgrind sees the reads); declaring the
  // last pair first makes it allocate the whole table at once.
  for (int back = 7; back >= 0; --back)
    for (int fore = scheme.foregrounds - 1; fore >= 0; --fore) {
      const short pair = scheme.Pair(fore, back);
      if (pair != 0) init_pair(pair, CursesColour(fore), CursesColour(back));
    }
  return scheme;
}

// ---------------------------------------------------------------------------------------------
// Keys.

struct RawInput {
  int status = ERR;  // OK for a character, KEY_CODE_YES for a curses key code
  wint_t value = 0;
  bool IsChar(wint_t ch) const { return status == OK && value == ch; }
};

KeyEvent Extended(std::uint8_t scan) { return KeyEvent{scan, true}; }

// The numeric keypad in application mode (which curses switches on with the cursor keys)
// sends these; some terminal descriptions, tmux's among them, leave them out, and curses
// would then hand over Esc, O and a letter. They get codes of their own, far above the ones
// curses hands out, and arrive as the characters on the keys.
struct KeypadKey {
  const char* sequence;
  wint_t character;
};
constexpr std::array<KeypadKey, 17> kKeypadKeys = {{
    {"\x1bOM", '\r'},
    {"\x1bOp", '0'},
    {"\x1bOq", '1'},
    {"\x1bOr", '2'},
    {"\x1bOs", '3'},
    {"\x1bOt", '4'},
    {"\x1bOu", '5'},
    {"\x1bOv", '6'},
    {"\x1bOw", '7'},
    {"\x1bOx", '8'},
    {"\x1bOy", '9'},
    {"\x1bOj", '*'},
    {"\x1bOk", '+'},
    {"\x1bOl", ','},
    {"\x1bOm", '-'},
    {"\x1bOn", '.'},
    {"\x1bOo", '/'},
}};
constexpr int kKeypadCodeBase = 0x7000;

void DefineMissingKeypadKeys() {
  for (std::size_t i = 0; i < kKeypadKeys.size(); ++i)
    if (key_defined(kKeypadKeys[i].sequence) == 0)
      define_key(kKeypadKeys[i].sequence, kKeypadCodeBase + static_cast<int>(i));
}

std::optional<KeyEvent> FromCharacter(wint_t ch) {
  if (ch == kDelete) return KeyEvent{kBackspace};
  // Ctrl-@ (Ctrl-Space): the PC keyboard gives it as 0 and the scan code 3, so it cannot be
  // taken for the first half of another key.
  if (ch == 0) return Extended(3);
  if (const auto code = UnicodeToCp437(static_cast<char32_t>(ch))) return KeyEvent{*code};
  return std::nullopt;
}

std::optional<KeyEvent> FromKeyCode(wint_t code) {
  switch (code) {
    case KEY_UP: return Extended(72);
    case KEY_DOWN: return Extended(80);
    case KEY_LEFT: return Extended(75);
    case KEY_RIGHT: return Extended(77);
    case KEY_HOME:
    case KEY_A1: return Extended(71);
    case KEY_END:
    case KEY_C1: return Extended(79);
    case KEY_PPAGE:
    case KEY_A3: return Extended(73);
    case KEY_NPAGE:
    case KEY_C3: return Extended(81);
    case KEY_IC: return Extended(82);
    case KEY_DC: return Extended(83);
    case KEY_BACKSPACE: return KeyEvent{kBackspace};
    case KEY_ENTER: return KeyEvent{kEnter};
    case KEY_F(11): return Extended(kScanF11);
    case KEY_F(12): return Extended(kScanF12);
    default: break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10)))
    return Extended(static_cast<std::uint8_t>(kScanF1 + (code - KEY_F(1))));
  const wint_t keypad = code - kKeypadCodeBase;
  if (code >= kKeypadCodeBase && keypad < kKeypadKeys.size())
    return FromCharacter(kKeypadKeys[keypad].character);
  return std::nullopt;
}

// Alt-1 .. Alt-9, Alt-0: F1 .. F10.
std::optional<KeyEvent> FromAltDigit(const RawInput& next) {
  if (next.status != OK || next.value < '0' || next.value > '9') return std::nullopt;
  const int digit = static_cast<int>(next.value - '0');
  if (digit == 0) return Extended(kScanF10);
  return Extended(static_cast<std::uint8_t>(kScanF1 + digit - 1));
}

using Clock = std::chrono::steady_clock;

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TerminalMonitor::State {
  SCREEN* screen = nullptr;
  ColourScheme colours;
  int shell_cursor = 1;  // cursor visibility before we took over

  // What the terminal shows (or would show, when it is too small).
  std::array<ScreenCell, kCellCount> cells{};
  CursorView cursor;
  std::optional<std::uint64_t> generation;  // nothing until the first Present
  bool too_small = false;

  std::optional<bool> shown_block;  // cursor shape last sent
  std::string shape_block, shape_underline, shape_reset;

  std::deque<KeyEvent> keys;  // decoded and not yet taken
  bool suspended = false;

  void DrawCell(int index) const;
  void PlaceCursor() const;
  void Refresh();
  void Redraw();
  void ShowTooSmall() const;
  void SendCursorShape(bool block);
  void ResetCursorShape();
  std::optional<RawInput> Read(int timeout_ms) const;
  bool Pump(int timeout_ms);
  void Take(const RawInput& input);
  void Restore();
  [[noreturn]] void TerminalGone();
};

namespace {

void RestoreTerminal() {
  if (g_open != nullptr && g_emergency.armed) g_open->Restore();
}

void OnExit() { RestoreTerminal(); }

[[noreturn]] void OnTerminate() {
  RestoreTerminal();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
}

}  // namespace

void TerminalMonitor::State::DrawCell(int index) const {
  const ScreenCell cell = cells[static_cast<std::size_t>(index)];
  const int fore = cell.attr & 0x0F;
  const int back = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  switch (colours.depth) {
    case ColourScheme::Depth::Sixteen: pair = colours.Pair(fore, back); break;
    case ColourScheme::Depth::Eight:
      pair = colours.Pair(fore & 7, back);
      if (fore & 8) attrs |= A_BOLD;
      break;
    case ColourScheme::Depth::None:
      if (fore & 8) attrs |= A_BOLD;
      if (back != 0) attrs |= A_REVERSE;
      break;
  }
  if (cell.attr & 0x80) attrs |= A_BLINK;
  const std::array<wchar_t, 2> text = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t glyph{};
  setcchar(&glyph, text.data(), attrs, pair, nullptr);
  // The bottom right cell cannot advance the cursor, which curses reports as an error even
  // though the cell is drawn.
  mvwadd_wch(stdscr, index / kScreenColumns, index % kScreenColumns, &glyph);
}

void TerminalMonitor::State::PlaceCursor() const {
  const int col = std::clamp(cursor.col, 1, kScreenColumns);
  const int row = std::clamp(cursor.row, 1, kScreenRows);
  wmove(stdscr, row - 1, col - 1);
}

void TerminalMonitor::State::Refresh() {
  wrefresh(stdscr);
  if (!too_small) SendCursorShape(cursor.block);
}

void TerminalMonitor::State::ShowTooSmall() const {
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  const std::array<std::string, 2> lines = {
      "The terminal is too small (" + size + ").",
      "Please make it at least " + std::to_string(kScreenColumns) + " x " +
          std::to_string(kScreenRows) + ".",
  };
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i)
    mvwaddnstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), COLS);
}

void TerminalMonitor::State::Redraw() {
  too_small = COLS < kScreenColumns || LINES < kScreenRows;
  clearok(curscr, TRUE);
  werase(stdscr);
  if (too_small) {
    ShowTooSmall();
    curs_set(0);
  } else {
    for (int i = 0; i < kCellCount; ++i) DrawCell(i);
    curs_set(1);
    PlaceCursor();
  }
  Refresh();
}

// The shape sequences go straight to the terminal: curses has just flushed its own output
// (a refresh, curs_set), so they land in order, and they are not left in a stdio buffer.
void TerminalMonitor::State::SendCursorShape(bool block) {
  if (shown_block == block) return;
  shown_block = block;
  const std::string& sequence = block ? shape_block : shape_underline;
  WriteAll(STDOUT_FILENO, sequence.data(), sequence.size());
}

void TerminalMonitor::State::ResetCursorShape() {
  if (shown_block) WriteAll(STDOUT_FILENO, shape_reset.data(), shape_reset.size());
  shown_block.reset();
}

std::optional<RawInput> TerminalMonitor::State::Read(int timeout_ms) const {
  wtimeout(stdscr, timeout_ms);
  RawInput input;
  input.status = wget_wch(stdscr, &input.value);
  if (input.status == ERR) return std::nullopt;
  return input;
}

namespace {

bool TerminalHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

// Waits up to `timeout_ms` (-1: for ever) for input from the terminal and handles what comes:
// keys join the queue, a resize redraws. False when nothing came in time.
bool TerminalMonitor::State::Pump(int timeout_ms) {
  int failures = 0;
  for (;;) {
    errno = 0;
    const auto input = Read(timeout_ms);
    if (input) {
      Take(*input);
      return true;
    }
    const bool interrupted = errno == EINTR;
    if (!interrupted && TerminalHungUp()) TerminalGone();
    if (timeout_ms >= 0) return false;
    // A blocking read fails only when a signal interrupts it or the input has ended.
    if (!interrupted && ++failures >= 3) TerminalGone();
  }
}

void TerminalMonitor::State::Take(const RawInput& input) {
  if (input.status == KEY_CODE_YES) {
    if (input.value == static_cast<wint_t>(KEY_RESIZE)) {
      Redraw();
    } else if (const auto key = FromKeyCode(input.value)) {
      keys.push_back(*key);
    }
    return;
  }
  if (input.IsChar(kEscape)) {
    // Esc and a digit in the same burst is how a terminal sends Alt and the digit.
    const auto next = Read(0);
    if (next) {
      if (const auto function = FromAltDigit(*next)) {
        keys.push_back(*function);
        return;
      }
    }
    keys.push_back(KeyEvent{kEscape});
    if (next) Take(*next);
    return;
  }
  if (const auto key = FromCharacter(input.value)) keys.push_back(*key);
}

void TerminalMonitor::State::Restore() {
  g_emergency.armed = 0;
  ResetCursorShape();
  curs_set(shell_cursor);
  endwin();
}

void TerminalMonitor::State::TerminalGone() {
  Restore();
  std::fputs("velmscreen: the terminal has gone away\n", stderr);
  std::exit(EXIT_FAILURE);
}

// ---------------------------------------------------------------------------------------------

TerminalMonitor::TerminalMonitor() : state_(std::make_unique<State>()) {}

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
  const std::string set_shape = Capability("Ss");
  const std::string reset_shape = Capability("Se");
  const char* term = std::getenv("TERM");
  const bool plain_decscusr = std::string_view(term ? term : "").substr(0, 5) != "linux";
  if (!set_shape.empty()) {
    state.shape_block = tiparm(set_shape.c_str(), 2);
    state.shape_underline = tiparm(set_shape.c_str(), 4);
  } else if (plain_decscusr) {
    state.shape_block = "\x1b[2 q";
    state.shape_underline = "\x1b[4 q";
  }
  if (!reset_shape.empty())
    state.shape_reset = reset_shape;
  else if (!state.shape_block.empty())
    state.shape_reset = "\x1b[0 q";
}

void PrepareEmergency(const TerminalMonitor::State& state) {
  std::string text;
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"})
    text += WithoutPadding(Capability(name));
  text.insert(0, state.shape_reset);
  const std::size_t length = std::min(text.size(), g_emergency.text.size());
  std::memcpy(g_emergency.text.data(), text.data(), length);
  g_emergency.length = length;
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

  ChooseLocale();
  termios shell_modes{};
  g_emergency.have_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
  g_emergency.shell_modes = shell_modes;

  std::unique_ptr<TerminalMonitor> monitor(new TerminalMonitor());
  State& s = *monitor->state_;
  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr)
    return fail(std::string("the terminal type ") + term + " is not known here");
  set_term(s.screen);

  raw();  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are keys
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // always finish an update, even with keys waiting
  DefineMissingKeypadKeys();
  set_escdelay(kEscDelayMs);
  s.colours = SetUpColours();
  s.shell_cursor = curs_set(1);
  if (s.shell_cursor == ERR) s.shell_cursor = 1;
  ChooseCursorShapes(s);
  PrepareEmergency(s);

  g_open = &s;
  g_emergency.suspended = 0;
  g_emergency.armed = 1;
  InstallSignalHandlers();
  g_old_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(OnExit) == 0;
  s.Redraw();
  return monitor;
}

TerminalMonitor::~TerminalMonitor() {
  State& s = *state_;
  if (g_emergency.armed) s.Restore();
  std::set_terminate(g_old_terminate);
  RemoveSignalHandlers();
  g_emergency.suspended = 0;
  g_open = nullptr;
  delscreen(s.screen);
}

void TerminalMonitor::Present(const ScreenMemory& screen, const CursorView& cursor) {
  State& s = *state_;
  if (s.suspended) return;
  const bool same_cursor =
      cursor.col == s.cursor.col && cursor.row == s.cursor.row && cursor.block == s.cursor.block;
  if (s.generation == screen.Generation() && same_cursor) return;
  const bool first = !s.generation;
  s.generation = screen.Generation();
  s.cursor = cursor;
  for (int i = 0; i < kCellCount; ++i) {
    const ScreenCell cell = screen.At(i % kScreenColumns + 1, i / kScreenColumns + 1);
    ScreenCell& shown = s.cells[static_cast<std::size_t>(i)];
    if (!first && cell == shown) continue;
    shown = cell;
    if (!s.too_small) s.DrawCell(i);
  }
  if (s.too_small) return;
  s.PlaceCursor();
  s.Refresh();
}

KeyEvent TerminalMonitor::WaitKey() {
  State& s = *state_;
  while (s.keys.empty()) s.Pump(-1);
  const KeyEvent key = s.keys.front();
  s.keys.pop_front();
  return key;
}

std::optional<KeyEvent> TerminalMonitor::PollKey() {
  State& s = *state_;
  while (s.keys.empty() && s.Pump(0)) {
  }
  if (s.keys.empty()) return std::nullopt;
  const KeyEvent key = s.keys.front();
  s.keys.pop_front();
  return key;
}

void TerminalMonitor::Delay(int ms) {
  State& s = *state_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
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

void TerminalMonitor::Bell() { beep(); }

bool TerminalMonitor::HasColour() const {
  return state_->colours.depth != ColourScheme::Depth::None;
}

void TerminalMonitor::Suspend() {
  State& s = *state_;
  if (s.suspended) return;
  NoSound();
  s.ResetCursorShape();
  curs_set(s.shell_cursor);
  def_prog_mode();
  endwin();
  g_emergency.armed = 0;
  g_emergency.suspended = 1;
  s.suspended = true;
}

void TerminalMonitor::Resume() {
  State& s = *state_;
  if (!s.suspended) return;
  s.suspended = false;
  reset_prog_mode();
  g_emergency.suspended = 0;
  g_emergency.armed = 1;
  s.Redraw();
}

}  // namespace velm

// Read by LeakSanitizer, in builds that have it: ncurses keeps some memory until the process
// ends (terminal descriptions, its index of colour pairs, kept in a tsearch tree), which is
// not the program's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libncursesw.so\n"
         "leak:libtinfo.so\n"
         "leak:tsearch\n";
}
