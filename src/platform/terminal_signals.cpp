#include "platform/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/dos_files.h"
#include "platform/shell.h"

namespace velm::terminal_signals {

namespace {

constexpr std::array kFatalSignals = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV,
                                      SIGBUS,  SIGFPE, SIGABRT, SIGILL};
// Signals handled to keep the screen right: a resize, a stop and a continue.
constexpr std::array kScreenSignals = {SIGWINCH, SIGTSTP, SIGCONT};

// Everything a handler reads, prepared while the monitor opens.
struct HandBack {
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

HandBack g_hand_back;
void (*g_restore)() = nullptr;
std::array<struct sigaction, kFatalSignals.size()> g_old_actions{};
std::array<struct sigaction, kScreenSignals.size()> g_old_screen_actions{};
std::terminate_handler g_old_terminate = nullptr;
bool g_atexit_registered = false;

void GiveTerminalBack() {
  WriteToTerminal(std::string_view(g_hand_back.text.data(), g_hand_back.length));
  if (g_hand_back.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_hand_back.shell_modes);
}

void Wake() {
  const char byte = 1;
  if (g_hand_back.wake_fd < 0) return;
  const ssize_t n = write(g_hand_back.wake_fd, &byte, 1);
  (void)n;  // a full pipe already holds a wake-up
}

void OnFatalSignal(int sig) {
  const int saved_errno = errno;
  // A Ctrl-C or Ctrl-\ typed for a shell command is the command's business.
  if (g_hand_back.suspended && (sig == SIGINT || sig == SIGQUIT)) {
    errno = saved_errno;
    return;
  }
  // A save cut short leaves no temporary file (the saving thread holds these signals; this
  // is for one landing on another thread).
  RemoveUnfinishedWrite();
  if (g_hand_back.armed) {
    g_hand_back.armed = 0;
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
  const bool owned = g_hand_back.armed != 0;
  if (owned) {
    g_hand_back.armed = 0;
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
    if (g_hand_back.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_hand_back.program_modes);
    g_hand_back.armed = 1;
    g_hand_back.continued = 1;
    Wake();
  }
  errno = saved_errno;
}

void OnScreenSignal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) g_hand_back.resized = 1;
  // Continued after a stop the monitor did not see (SIGSTOP): the screen may have changed.
  if (sig == SIGCONT && g_hand_back.armed) g_hand_back.continued = 1;
  Wake();
  errno = saved_errno;
}

void RestoreIfArmed() {
  if (g_restore != nullptr && g_hand_back.armed) g_restore();
}

void OnExit() { RestoreIfArmed(); }

[[noreturn]] void OnTerminate() {
  RestoreIfArmed();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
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

bool ReadModes() {
  termios shell_modes{};
  g_hand_back.have_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
  g_hand_back.shell_modes = shell_modes;
  g_hand_back.program_modes = ProgramModes(shell_modes);
  return g_hand_back.have_modes;
}

void UseProgramModes() {
  if (g_hand_back.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_hand_back.program_modes);
}

void UseShellModes() {
  if (g_hand_back.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_hand_back.shell_modes);
}

void SetHandBack(std::string_view bytes) {
  const std::size_t length = std::min(bytes.size(), g_hand_back.text.size());
  std::memcpy(g_hand_back.text.data(), bytes.data(), length);
  g_hand_back.length = length;
}

void Install(int wake_fd, void (*restore)()) {
  g_hand_back.wake_fd = wake_fd;
  g_restore = restore;
  g_hand_back.suspended = 0;
  g_hand_back.resized = 0;
  g_hand_back.continued = 0;
  g_hand_back.armed = 1;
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
  g_old_terminate = std::set_terminate(OnTerminate);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(OnExit) == 0;
}

void Remove() {
  std::set_terminate(g_old_terminate);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
  for (std::size_t i = 0; i < kScreenSignals.size(); ++i)
    sigaction(kScreenSignals[i], &g_old_screen_actions[i], nullptr);
  g_hand_back.suspended = 0;
  g_hand_back.wake_fd = -1;
  g_restore = nullptr;
}

bool Armed() { return g_hand_back.armed != 0; }
void SetArmed(bool armed) { g_hand_back.armed = armed ? 1 : 0; }
void SetSuspended(bool suspended) { g_hand_back.suspended = suspended ? 1 : 0; }

bool TakeResized() {
  const bool resized = g_hand_back.resized != 0;
  g_hand_back.resized = 0;
  return resized;
}

bool TakeContinued() {
  const bool continued = g_hand_back.continued != 0;
  g_hand_back.continued = 0;
  return continued;
}

bool Pending() { return g_hand_back.resized != 0 || g_hand_back.continued != 0; }

}  // namespace velm::terminal_signals
