#include "platform/terminal_monitor.h"

// Only the terminal description is taken from ncurses (terminfo: what the terminal is called,
// which strings it understands). Drawing and key reading are done here: the cells last sent
// are kept, and each refresh writes only the changed cells with the cheapest cursor moves and
// one combined colour change where the terminal speaks ANSI, in one write. Keys are read as
// bytes and decoded by the key decoder.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/key_decoder.h"

namespace velm {

namespace {

constexpr int kEscDelayMs = 25;  // long enough for a key's escape sequence, short for Esc
// Mouse reporting: the first button's presses, releases and moves while held (1002), in the
// SGR form (1006), which has no limit on the column and ends each report clearly.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";
constexpr int kCellCount = kScreenColumns * kScreenRows;

constexpr std::array kFatalSignals = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV,
                                      SIGBUS,  SIGFPE, SIGABRT, SIGILL};
// Signals the monitor handles to keep the screen right: a resize, a stop and a continue.
constexpr std::array kScreenSignals = {SIGWINCH, SIGTSTP, SIGCONT};

// ---------------------------------------------------------------------------------------------
// Leaving the terminal usable on every way out. A signal handler can only use plain system
// calls, so the restoring bytes and both sets of terminal modes are prepared while the monitor
// opens.

struct Emergency {
  std::array<char, 512> text{};  // puts the terminal back for the shell
  std::size_t length = 0;
  termios shell_modes{};
  termios program_modes{};
  bool have_modes = false;
  int wake_fd = -1;  // written by the handlers to wake the waiting monitor
  volatile std::sig_atomic_t armed = 0;      // the monitor owns the terminal
  volatile std::sig_atomic_t suspended = 0;  // a shell command owns it
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t continued = 0;
};

Emergency g_emergency;
TerminalMonitor::State* g_open = nullptr;  // the one open monitor
std::array<struct sigaction, kFatalSignals.size()> g_old_actions{};
std::array<struct sigaction, kScreenSignals.size()> g_old_screen_actions{};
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

void GiveTerminalBack() {
  WriteAll(STDOUT_FILENO, g_emergency.text.data(), g_emergency.length);
  if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.shell_modes);
}

void Wake() {
  const char byte = 1;
  if (g_emergency.wake_fd < 0) return;
  const ssize_t n = write(g_emergency.wake_fd, &byte, 1);
  (void)n;  // a full pipe already holds a wake-up
}

void OnFatalSignal(int sig) {
  const int saved_errno = errno;
  // A Ctrl-C or Ctrl-\ typed for a shell command is the command's business.
  if (g_emergency.suspended && (sig == SIGINT || sig == SIGQUIT)) {
    errno = saved_errno;
    return;
  }
  // A save cut short leaves no temporary file (the saving thread holds these signals; this
  // is for one landing on another thread).
  RemoveUnfinishedWrite();
  if (g_emergency.armed) {
    g_emergency.armed = 0;
    GiveTerminalBack();
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);  // delivered with the default action once this handler returns
}

// A stop from outside (kill -TSTP, a shell's suspend; Ctrl-Z is a key): the shell gets its
// terminal back, the process stops, and when it is continued the terminal is taken again
// (its modes here, the screen by the monitor, woken through the pipe).
void OnStopSignal(int sig) {
  const int saved_errno = errno;
  const bool owned = g_emergency.armed != 0;
  if (owned) {
    g_emergency.armed = 0;
    GiveTerminalBack();
  }
  struct sigaction fallback {}, previous{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, &previous);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);  // stops here until continued
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(sig, &previous, nullptr);
  if (owned) {
    if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.program_modes);
    g_emergency.armed = 1;
    g_emergency.continued = 1;
    Wake();
  }
  errno = saved_errno;
}

void OnScreenSignal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) g_emergency.resized = 1;
  // Continued after a stop the monitor did not see (SIGSTOP): the screen may have changed.
  if (sig == SIGCONT && g_emergency.armed) g_emergency.continued = 1;
  Wake();
  errno = saved_errno;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &action, &g_old_actions[i]);
  for (std::size_t i = 0; i < kScreenSignals.size(); ++i) {
    struct sigaction screen_action {};
    screen_action.sa_handler = kScreenSignals[i] == SIGTSTP ? OnStopSignal : OnScreenSignal;
    sigemptyset(&screen_action.sa_mask);
    screen_action.sa_flags = SA_RESTART;
    sigaction(kScreenSignals[i], &screen_action, &g_old_screen_actions[i]);
  }
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
  for (std::size_t i = 0; i < kScreenSignals.size(); ++i)
    sigaction(kScreenSignals[i], &g_old_screen_actions[i], nullptr);
}

// ---------------------------------------------------------------------------------------------
// The terminal description.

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
  return WithoutPadding(value);
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

// A parameterised capability with its arguments filled in; empty without the capability.
std::string Filled(const std::string& cap, long a) {
  if (cap.empty()) return {};
  const char* out = tiparm(cap.c_str(), a);
  return out ? WithoutPadding(out) : std::string();
}
std::string Filled(const std::string& cap, long a, long b) {
  if (cap.empty()) return {};
  const char* out = tiparm(cap.c_str(), a, b);
  return out ? WithoutPadding(out) : std::string();
}

// The parameters of an ANSI select-graphic-rendition string ("\x1b[93m" gives "93"), or
// nothing when the string is not one.
std::optional<std::string> SgrParameters(std::string_view s) {
  if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return std::nullopt;
  const std::string_view params = s.substr(2, s.size() - 3);
  for (const char c : params)
    if ((c < '0' || c > '9') && c != ';' && c != ':') return std::nullopt;
  return std::string(params);
}

// PC colour numbers put blue in bit 0 and red in bit 2; terminals number the other way.
constexpr int TerminalColour(int pc) {
  const int low = ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
  return (pc & 8) | low;
}

// How a cell looks on this terminal.
struct Style {
  int fore = -1, back = -1;  // terminal colour numbers; -1: no colour
  bool bold = false, blink = false, reverse = false;
  bool operator==(const Style&) const = default;
};

enum class Depth { None, Eight, Sixteen };

Style StyleOf(std::uint8_t attr, Depth depth) {
  const int fore = attr & 0x0F;
  const int back = (attr >> 4) & 0x07;
  Style style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case Depth::Sixteen:
      style.fore = TerminalColour(fore);
      style.back = TerminalColour(back);
      break;
    case Depth::Eight:
      style.fore = TerminalColour(fore & 7);
      style.back = TerminalColour(back);
      style.bold = (fore & 8) != 0;
      break;
    case Depth::None:
      style.bold = (fore & 8) != 0;
      style.reverse = back != 0;
      break;
  }
  return style;
}

// The strings of one terminal, looked up once.
struct Terminal {
  std::string cup, clear, smcup, rmcup, smkx, rmkx, cnorm, civis, sgr0, bold, blink, rev, bel;
  std::string setaf, setab;
  std::string hpa, vpa, home, cr, cuf1, cub1, cuu1, cud1, cuf, cub, cuu, cud, rmam, smam;
  bool auto_margins = false, eat_newline = false;
  Depth depth = Depth::None;
  // Where every attribute is an ANSI SGR string, changes are joined into one.
  bool ansi_sgr = false;
  // The description ends attributes one at a time with the ECMA-48 codes (underline off is
  // 24), so bold, blink and reverse can be turned off alone (22, 25, 27).
  bool off_codes = false;
  std::array<std::string, 16> fore_sgr, back_sgr;  // SGR parameters, or the whole strings
  std::array<std::string, 256> glyphs;             // each code page 437 code as the locale's bytes
};

void LookUp(Terminal& t) {
  t.cup = Capability("cup");
  t.clear = Capability("clear");
  t.smcup = Capability("smcup");
  t.rmcup = Capability("rmcup");
  t.smkx = Capability("smkx");
  t.rmkx = Capability("rmkx");
  t.cnorm = Capability("cnorm");
  t.civis = Capability("civis");
  t.sgr0 = Capability("sgr0");
  t.bold = Capability("bold");
  t.blink = Capability("blink");
  t.rev = Capability("rev");
  t.bel = Capability("bel");
  t.setaf = Capability("setaf");
  t.setab = Capability("setab");
  t.hpa = Capability("hpa");
  t.vpa = Capability("vpa");
  t.home = Capability("home");
  t.cr = Capability("cr");
  t.cuf1 = Capability("cuf1");
  t.cub1 = Capability("cub1");
  t.cuu1 = Capability("cuu1");
  t.cud1 = Capability("cud1");
  t.cuf = Capability("cuf");
  t.cub = Capability("cub");
  t.cuu = Capability("cuu");
  t.cud = Capability("cud");
  t.rmam = Capability("rmam");
  t.smam = Capability("smam");
  t.auto_margins = Flag("am");
  t.eat_newline = Flag("xenl");
  if (t.bel.empty()) t.bel = "\a";

  const int colours = tigetnum("colors");
  if (!t.setaf.empty() && !t.setab.empty() && colours >= 8)
    t.depth = colours >= 16 ? Depth::Sixteen : Depth::Eight;
  const int count = t.depth == Depth::Sixteen ? 16 : 8;
  bool ansi = t.depth != Depth::None;
  for (int n = 0; n < count; ++n) {
    t.fore_sgr[static_cast<std::size_t>(n)] = Filled(t.setaf, n);
    t.back_sgr[static_cast<std::size_t>(n)] = Filled(t.setab, n);
  }
  std::array<std::string, 16> fore_params, back_params;
  for (int n = 0; n < count && ansi; ++n) {
    const auto f = SgrParameters(t.fore_sgr[static_cast<std::size_t>(n)]);
    const auto b = SgrParameters(t.back_sgr[static_cast<std::size_t>(n)]);
    if (!f || !b || f->empty() || b->empty()) ansi = false;
    else {
      fore_params[static_cast<std::size_t>(n)] = *f;
      back_params[static_cast<std::size_t>(n)] = *b;
    }
  }
  for (const std::string* s : {&t.bold, &t.blink}) {
    if (!s->empty() && !SgrParameters(*s)) ansi = false;
  }
  t.ansi_sgr = ansi;
  t.off_codes = Capability("rmul") == "\x1b[24m";
  if (ansi) {
    t.fore_sgr = fore_params;
    t.back_sgr = back_params;
  }

  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::array<char, MB_LEN_MAX> bytes{};
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes.data(), static_cast<wchar_t>(ch), &state);
    std::string glyph = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes.data(), n);
    if (code == 0) glyph = " ";
    t.glyphs[static_cast<std::size_t>(code)] = glyph;
  }
}

// The key sequences the terminal's description declares.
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

using Clock = std::chrono::steady_clock;

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TerminalMonitor::State {
  TERMINAL* description = nullptr;
  Terminal term;
  KeyDecoder decoder;
  bool mouse = false;  // the terminal was asked to report the mouse
  int width = kScreenColumns, height = kScreenRows;  // the terminal's size
  int wake_read = -1, wake_write = -1;

  // What the terminal shows: the cells (nothing where it is not known), the cursor and the
  // current style (nothing when not known, as after a stop).
  std::array<std::optional<ScreenCell>, kCellCount> shown{};
  std::array<ScreenCell, kCellCount> cells{};  // what the program wants shown
  std::optional<Style> style;
  std::optional<int> at_col, at_row;  // 0-based; nothing when not known
  CursorView cursor;
  std::optional<std::uint64_t> generation;  // nothing until the first Present
  bool too_small = false;
  bool cursor_hidden = false;

  std::optional<bool> shown_block;  // cursor shape last sent
  std::string shape_block, shape_underline, shape_reset;

  std::string out;         // bytes of the refresh being built
  std::string pending;     // key bytes not yet decoded (an unfinished sequence)
  Clock::time_point pending_since;
  std::deque<KeyEvent> keys;  // decoded and not yet taken
  bool suspended = false;

  void Flush();
  void EnterTerminal();
  void ReadSize();
  void Draw();
  void Redraw();
  void ShowTooSmall();
  void MoveTo(int col, int row);
  void SetStyle(const Style& want);
  void PutCell(int index);
  void SendCursorShape(bool block);
  void ResetCursorShape();
  bool Pump(int timeout_ms);
  void Queue(const std::vector<KeyEvent>& decoded);
  void HandleSignals();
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

// The cheapest of the ways to move the cursor along one line or one column: `step` repeated,
// the parameterised move, or the absolute one; nothing when no way is known.
std::optional<std::string> Cheapest(std::initializer_list<std::string> ways) {
  std::optional<std::string> best;
  for (const std::string& way : ways)
    if (!way.empty() && (!best || way.size() < best->size())) best = way;
  return best;
}

std::string Repeated(const std::string& step, int times) {
  if (step.empty() || times > 8) return {};
  std::string s;
  for (int i = 0; i < times; ++i) s += step;
  return s;
}

}  // namespace

void TerminalMonitor::State::Flush() {
  WriteAll(STDOUT_FILENO, out.data(), out.size());
  out.clear();
}

void TerminalMonitor::State::MoveTo(int col, int row) {
  if (at_col == col && at_row == row) return;
  std::optional<std::string> best;
  const auto consider = [&best](std::optional<std::string> way) {
    if (way && (!best || way->size() < best->size())) best = std::move(way);
  };
  consider(Filled(term.cup, row, col));
  if (col == 0 && row == 0 && !term.home.empty()) consider(term.home);
  if (at_col && at_row) {
    const int dc = col - *at_col, dr = row - *at_row;
    // A line feed only moves down here: output processing is off while the monitor runs.
    std::optional<std::string> vertical = dr == 0 ? std::optional<std::string>("") : std::nullopt;
    if (dr > 0) vertical = Cheapest({Repeated(term.cud1, dr), Filled(term.cud, dr), Filled(term.vpa, row)});
    if (dr < 0) vertical = Cheapest({Repeated(term.cuu1, -dr), Filled(term.cuu, -dr), Filled(term.vpa, row)});
    std::optional<std::string> horizontal = dc == 0 ? std::optional<std::string>("") : std::nullopt;
    if (dc > 0) {
      // Writing the cells in between again is cheaper than a move when they are few and
      // already in the current style.
      std::string rewrite;
      for (int c = *at_col; c < col && style; ++c) {
        const auto& cell = shown[static_cast<std::size_t>(*at_row * kScreenColumns + c)];
        if (!cell || !(StyleOf(cell->attr, term.depth) == *style) || dr != 0) {
          rewrite.clear();
          break;
        }
        rewrite += term.glyphs[cell->ch];
      }
      horizontal = Cheapest({Repeated(term.cuf1, dc), Filled(term.cuf, dc), Filled(term.hpa, col), rewrite});
    }
    if (dc < 0)
      horizontal = Cheapest({Repeated(term.cub1, -dc), Filled(term.cub, -dc), Filled(term.hpa, col),
                             col == 0 ? term.cr : std::string()});
    if (vertical && horizontal) consider(*vertical + *horizontal);
  }
  if (best) out += *best;
  at_col = col;
  at_row = row;
}

void TerminalMonitor::State::SetStyle(const Style& want) {
  if (style == want) return;
  if (term.ansi_sgr) {
    std::string params;
    const auto add = [&params](std::string_view p) {
      if (!params.empty()) params += ';';
      params += p;
    };
    // A terminal whose description ends attributes only all at once (ANSI.SYS and its kin)
    // may not know 22, 25 and 27: there an attribute goes off by starting again from 0.
    const bool dropped = style && ((style->bold && !want.bold) || (style->blink && !want.blink) ||
                                   (style->reverse && !want.reverse));
    const bool restart = !style || (dropped && !term.off_codes);
    const Style from = restart ? Style{} : *style;
    if (restart) add("0");
    if (from.bold && !want.bold) add("22");
    if (from.blink && !want.blink) add("25");
    if (from.reverse && !want.reverse) add("27");
    if (want.bold && !from.bold) add("1");
    if (want.blink && !from.blink) add("5");
    if (want.reverse && !from.reverse) add("7");
    if (want.fore >= 0 && (restart || want.fore != from.fore))
      add(term.fore_sgr[static_cast<std::size_t>(want.fore)]);
    if (want.back >= 0 && (restart || want.back != from.back))
      add(term.back_sgr[static_cast<std::size_t>(want.back)]);
    out += "\x1b[" + params + "m";
  } else {
    // Without ANSI strings an attribute can only be turned off by turning all off.
    const bool dropped = !style || (style->bold && !want.bold) || (style->blink && !want.blink) ||
                         (style->reverse && !want.reverse);
    const Style from = dropped ? Style{} : *style;
    if (dropped) out += term.sgr0;
    if (want.bold && !from.bold) out += term.bold;
    if (want.blink && !from.blink) out += term.blink;
    if (want.reverse && !from.reverse) out += term.rev;
    if (want.fore >= 0 && (dropped || want.fore != from.fore))
      out += term.fore_sgr[static_cast<std::size_t>(want.fore)];
    if (want.back >= 0 && (dropped || want.back != from.back))
      out += term.back_sgr[static_cast<std::size_t>(want.back)];
  }
  style = want;
}

void TerminalMonitor::State::PutCell(int index) {
  const ScreenCell cell = cells[static_cast<std::size_t>(index)];
  const int col = index % kScreenColumns, row = index / kScreenColumns;
  const bool last_column = col == width - 1;
  // The bottom right cell of a terminal that scrolls when it is written cannot be drawn
  // safely unless the margins can be turned off.
  const bool scrolls = last_column && row == height - 1 && term.auto_margins && !term.eat_newline;
  if (scrolls && (term.rmam.empty() || term.smam.empty())) return;
  MoveTo(col, row);
  SetStyle(StyleOf(cell.attr, term.depth));
  if (scrolls) out += term.rmam;
  out += term.glyphs[cell.ch];
  if (scrolls) out += term.smam;
  shown[static_cast<std::size_t>(index)] = cell;
  if (last_column) {
    at_col.reset();  // where the cursor stands after the last column differs by terminal
    at_row.reset();
  } else {
    at_col = col + 1;
  }
}

// Writes what differs between `cells` and what the terminal shows, then places the cursor.
void TerminalMonitor::State::Draw() {
  if (too_small) return;
  for (int i = 0; i < kCellCount; ++i)
    if (shown[static_cast<std::size_t>(i)] != cells[static_cast<std::size_t>(i)]) PutCell(i);
  MoveTo(std::clamp(cursor.col, 1, kScreenColumns) - 1, std::clamp(cursor.row, 1, kScreenRows) - 1);
  if (cursor_hidden) {
    out += term.cnorm;
    cursor_hidden = false;
  }
  Flush();
  SendCursorShape(cursor.block);
}

void TerminalMonitor::State::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    width = size.ws_col;
    height = size.ws_row;
  } else {
    width = std::max(tigetnum("cols"), 0);
    height = std::max(tigetnum("lines"), 0);
  }
}

void TerminalMonitor::State::ShowTooSmall() {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  const std::array<std::string, 2> message = {
      "The terminal is too small (" + size + ").",
      "Please make it at least " + std::to_string(kScreenColumns) + " x " +
          std::to_string(kScreenRows) + ".",
  };
  for (std::size_t i = 0; i < message.size() && static_cast<int>(i) < height; ++i) {
    out += Filled(term.cup, static_cast<long>(i), 0);
    out += message[i].substr(0, static_cast<std::size_t>(std::max(width - 1, 0)));
  }
  if (!term.civis.empty()) {
    out += term.civis;
    cursor_hidden = true;
  }
  at_col.reset();
  at_row.reset();
  Flush();
}

// Everything again, from a cleared screen.
void TerminalMonitor::State::Redraw() {
  ReadSize();
  too_small = width < kScreenColumns || height < kScreenRows;
  out += term.sgr0;
  out += term.clear;
  style.reset();
  at_col.reset();
  at_row.reset();
  shown.fill(std::nullopt);
  if (too_small) {
    ShowTooSmall();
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
  out += term.smcup;
  out += term.smkx;
  out += term.cnorm;
  if (mouse) out += kMouseOn;
  Flush();
}

// The shape sequences go straight to the terminal after everything else of the refresh.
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

void TerminalMonitor::State::HandleSignals() {
  char drain[64];
  while (read(wake_read, drain, sizeof drain) > 0) {
  }
  if (suspended) return;
  if (g_emergency.continued) {
    g_emergency.continued = 0;
    g_emergency.resized = 0;
    pending.clear();  // half a key from before the stop is no key
    // After a stop no handler saw (SIGSTOP) the shell has put its own modes back.
    if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.program_modes);
    EnterTerminal();
    Redraw();
  }
  if (g_emergency.resized) {
    g_emergency.resized = 0;
    Redraw();
  }
}

// Waits up to `timeout_ms` (-1: for ever) for input from the terminal and handles what comes:
// keys join the queue, a resize or a continue redraws. False when no key came in time.
bool TerminalMonitor::State::Pump(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int wait = timeout_ms;
    if (timeout_ms >= 0) {
      wait = static_cast<int>(std::max<long>(
          0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    }
    if (!pending.empty()) {
      // An unfinished sequence: the rest of it comes at once or not at all.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                            pending_since + std::chrono::milliseconds(kEscDelayMs) - Clock::now())
                            .count();
      wait = wait < 0 ? static_cast<int>(std::max<long>(left, 0))
                      : std::min(wait, static_cast<int>(std::max<long>(left, 0)));
    }
    std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{wake_read, POLLIN, 0}};
    const int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) TerminalGone();
    if (ready > 0 && (fds[1].revents & POLLIN)) HandleSignals();
    if (g_emergency.continued || g_emergency.resized) HandleSignals();
    const std::size_t before = keys.size();
    if (ready > 0 && fds[0].revents != 0) {
      std::array<char, 512> buffer{};
      const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) TerminalGone();
      if (n > 0) {
        if (pending.empty()) pending_since = Clock::now();
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        std::vector<KeyEvent> decoded;
        pending.erase(0, decoder.Decode(pending, false, decoded));
        Queue(decoded);
        if (!pending.empty() && decoded.size() > 0) pending_since = Clock::now();
      }
    }
    if (!pending.empty() &&
        Clock::now() >= pending_since + std::chrono::milliseconds(kEscDelayMs)) {
      std::vector<KeyEvent> decoded;
      decoder.Decode(pending, true, decoded);
      pending.clear();
      Queue(decoded);
    }
    if (keys.size() > before) return true;
    // An unfinished sequence is completed by a later wait, so a poll never spins on it.
    if (timeout_ms >= 0 && Clock::now() >= deadline) return false;
  }
}

// Decoded keys join the queue; mouse reports only when the terminal was asked for them.
void TerminalMonitor::State::Queue(const std::vector<KeyEvent>& decoded) {
  for (const KeyEvent& key : decoded)
    if (mouse || !key.mouse) keys.push_back(key);
}

void TerminalMonitor::State::Restore() {
  g_emergency.armed = 0;
  if (mouse) out += kMouseOff;
  ResetCursorShape();
  out += term.sgr0;
  out += term.cnorm;
  out += term.rmkx;
  out += term.rmcup;
  Flush();
  if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.shell_modes);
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
    state.shape_block = Filled(set_shape, 2);
    state.shape_underline = Filled(set_shape, 4);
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
  const Terminal& t = state.term;
  const std::string text = std::string(state.mouse ? kMouseOff : "") + state.shape_reset + t.sgr0 +
                           t.cnorm + t.rmkx + t.rmcup;
  const std::size_t length = std::min(text.size(), g_emergency.text.size());
  std::memcpy(g_emergency.text.data(), text.data(), length);
  g_emergency.length = length;
}

// Raw mode: every key comes as typed (Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q included), nothing is
// echoed, and output goes out as written.
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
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

  std::unique_ptr<TerminalMonitor> monitor(new TerminalMonitor());
  State& s = *monitor->state_;
  int setup_error = 0;
  if (setupterm(term, STDOUT_FILENO, &setup_error) != OK)
    return fail(std::string("the terminal type ") + term + " is not known here");
  s.description = cur_term;
  ChooseLocale();
  LookUp(s.term);
  if (s.term.cup.empty() || s.term.clear.empty()) {
    del_curterm(s.description);
    s.description = nullptr;
    return fail(std::string("the terminal type ") + term +
                " cannot position the cursor or clear the screen; a full-screen terminal is "
                "needed (for instance TERM=xterm-256color)");
  }
  s.decoder = KeyDecoder(DeclaredKeys());

  std::array<int, 2> wake{};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return fail(std::strerror(errno));
  s.wake_read = wake[0];
  s.wake_write = wake[1];
  g_emergency.wake_fd = s.wake_write;

  termios shell_modes{};
  g_emergency.have_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
  g_emergency.shell_modes = shell_modes;
  g_emergency.program_modes = ProgramModes(shell_modes);
  ChooseCursorShapes(s);
  PrepareEmergency(s);

  g_open = &s;
  g_emergency.suspended = 0;
  g_emergency.resized = 0;
  g_emergency.continued = 0;
  g_emergency.armed = 1;
  InstallSignalHandlers();
  g_old_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(OnExit) == 0;
  if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.program_modes);
  s.EnterTerminal();
  s.Redraw();
  return monitor;
}

TerminalMonitor::~TerminalMonitor() {
  State& s = *state_;
  if (g_open == &s) {  // fully opened, not given up half way
    if (g_emergency.armed) s.Restore();
    std::set_terminate(g_old_terminate);
    RemoveSignalHandlers();
    g_emergency.suspended = 0;
    g_emergency.wake_fd = -1;
    g_open = nullptr;
  }
  if (s.wake_read >= 0) close(s.wake_read);
  if (s.wake_write >= 0) close(s.wake_write);
  if (s.description != nullptr) del_curterm(s.description);
}

void TerminalMonitor::Present(const ScreenMemory& screen, const CursorView& cursor) {
  State& s = *state_;
  if (s.suspended) return;
  const bool same_cursor =
      cursor.col == s.cursor.col && cursor.row == s.cursor.row && cursor.block == s.cursor.block;
  if (s.generation == screen.Generation() && same_cursor) return;
  s.generation = screen.Generation();
  s.cursor = cursor;
  for (int i = 0; i < kCellCount; ++i)
    s.cells[static_cast<std::size_t>(i)] = screen.At(i % kScreenColumns + 1, i / kScreenColumns + 1);
  s.Draw();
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
  if (s.keys.empty()) s.Pump(0);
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

void TerminalMonitor::Bell() {
  State& s = *state_;
  if (s.suspended) return;
  s.out += s.term.bel;
  s.Flush();
}

bool TerminalMonitor::HasColour() const { return state_->term.depth != Depth::None; }

void TerminalMonitor::EnableMouse() {
  State& s = *state_;
  if (s.mouse) return;
  s.mouse = true;
  PrepareEmergency(s);
  if (s.suspended) return;
  s.out += kMouseOn;
  s.Flush();
}

void TerminalMonitor::Suspend() {
  State& s = *state_;
  if (s.suspended) return;
  NoSound();
  g_emergency.suspended = 1;
  s.Restore();
  s.suspended = true;
}

void TerminalMonitor::Resume() {
  State& s = *state_;
  if (!s.suspended) return;
  s.suspended = false;
  g_emergency.suspended = 0;
  g_emergency.continued = 0;
  if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_emergency.program_modes);
  g_emergency.armed = 1;
  s.pending.clear();
  s.EnterTerminal();
  s.Redraw();
}

}  // namespace velm

// Read by LeakSanitizer, in builds that have it: ncurses keeps some memory until the process
// ends (terminal descriptions), which is not the program's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libncursesw.so\n"
         "leak:libtinfo.so\n"
         "leak:tsearch\n";
}
