#include "platform/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/write_all.h"

extern char** environ;

namespace velm {

namespace {

constexpr std::size_t kMaxTerminalLine = 4096;
constexpr int kCheckEveryMs = 50;  // how often a captured command's state is looked at

// The first descriptor past standard input, output and error: the command gets none of this
// program's own (a sound driver's, a file being read), whether or not they close on exec.
constexpr int kFirstPrivateDescriptor = 3;

// Spawn attributes and file actions, released on every way out.
struct Spawn {
  posix_spawnattr_t attr{};
  posix_spawn_file_actions_t actions{};

  explicit Spawn(bool own_group) {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    // The command starts as from a fresh shell: every signal at its default action (one this
    // program ignores, such as SIGXFSZ during a save, would otherwise stay ignored) and none
    // blocked.
    sigset_t defaults, mask;
    sigfillset(&defaults);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &mask);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (own_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  // The shell on the line; its pid, or -1 with errno set.
  pid_t Start(std::string_view line) {
    posix_spawn_file_actions_addclosefrom_np(&actions, kFirstPrivateDescriptor);
    std::string command(line);
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    char* argv[] = {sh, dash_c, command.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    if (error != 0) {
      errno = error;
      return -1;
    }
    return pid;
  }
};

// The command's wait status once it has ended. A command stopped on its own (kill -STOP, say)
// would otherwise leave the editor waiting for ever with no way back: it is continued.
int WaitFor(pid_t pid) {
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (!WIFSTOPPED(status)) return status;
    ::kill(pid, SIGCONT);
  }
}

// A command that made its own process group the terminal's foreground (an interactive shell
// with job control that did not hand it back) would leave this program unable to set its
// terminal modes; the terminal is taken back for this program's group.
void TakeForeground() {
  if (!::isatty(STDIN_FILENO)) return;
  const pid_t own = ::getpgrp();
  if (::tcgetpgrp(STDIN_FILENO) == own) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(STDIN_FILENO, own);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

volatile std::sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int /*sig*/) { g_interrupted = 1; }

// While a line is read at the prompt, Ctrl-C breaks the read off (no restart) and is noted, so
// the prompt can come again as at a shell's; the earlier handling is put back afterwards.
class InterruptWatch {
 public:
  InterruptWatch() {
    g_interrupted = 0;
    struct sigaction watch {};
    watch.sa_handler = NoteInterrupt;
    sigemptyset(&watch.sa_mask);
    watch.sa_flags = 0;
    installed_ = ::sigaction(SIGINT, &watch, &old_) == 0;
  }
  ~InterruptWatch() {
    if (installed_) ::sigaction(SIGINT, &old_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  struct sigaction old_ {};
  bool installed_ = false;
};

}  // namespace

void RunOnTerminal(std::string_view line) {
  // The terminal's modes before the command, put back after it: a program that ends with the
  // terminal in raw mode or without echo (a crash, `stty raw`) would otherwise leave the
  // prompt unable to read a line, with Enter, Ctrl-D and Ctrl-C all dead.
  termios modes{};
  const bool have_modes = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &modes) == 0;
  Spawn spawn(false);
  const pid_t pid = spawn.Start(line);
  if (pid < 0) {
    const std::string message = std::string("sh: cannot start /bin/sh: ") + std::strerror(errno) + "\n";
    WriteAll(STDERR_FILENO, message);
    return;
  }
  const int status = WaitFor(pid);
  TakeForeground();
  if (have_modes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  // As a shell does: the prompt after a command stopped by Ctrl-C starts on a line of its own.
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
    WriteAll(STDOUT_FILENO, "\n");
}

std::string RunCapturingOutput(std::string_view line) {
  std::array<int, 2> pipe_fds{};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0)
    return std::string("sh: cannot start /bin/sh: ") + std::strerror(errno) + "\n";
  Spawn spawn(true);  // its own group, so a command that writes for ever can be stopped whole
  posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions, pipe_fds[1], STDERR_FILENO);
  const pid_t pid = spawn.Start(line);
  const int start_errno = errno;
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return std::string("sh: cannot start /bin/sh: ") + std::strerror(start_errno) + "\n";
  }
  // Read until the output ends; every so often see whether the shell has stopped (continue
  // it) or ended (then take only what is already there: a command left running in the
  // background must not keep the editor waiting).
  std::string output;
  std::array<char, 4096> chunk{};
  bool ended = false;
  for (;;) {
    pollfd ready{pipe_fds[0], POLLIN, 0};
    const int events = ::poll(&ready, 1, ended ? 0 : kCheckEveryMs);
    if (events < 0 && errno == EINTR) continue;
    if (events < 0) break;
    if (events == 0) {
      if (ended) break;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG | WUNTRACED) == pid) {
        if (WIFSTOPPED(status))
          ::kill(pid, SIGCONT);
        else
          ended = true;
      }
      continue;
    }
    const ssize_t n = ::read(pipe_fds[0], chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(chunk.data(), static_cast<std::size_t>(n));
    if (output.size() >= kMaxCapturedOutput) {
      output.resize(kMaxCapturedOutput);
      ::kill(-pid, SIGKILL);
      break;
    }
  }
  ::close(pipe_fds[0]);
  if (!ended) WaitFor(pid);
  return output;
}

void ClearTerminal() { WriteAll(STDOUT_FILENO, "\x1b[H\x1b[2J"); }

void WriteToTerminal(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

TerminalLine ReadTerminalLine() {
  const InterruptWatch watch;
  TerminalLine line{TerminalLine::Kind::Line, {}};
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      if (g_interrupted) return {TerminalLine::Kind::Interrupted, {}};
      continue;
    }
    if (n < 0 || (n == 0 && !any)) return {TerminalLine::Kind::End, {}};
    if (n == 0) return line;  // Ctrl-D twice after some text: the text so far is the line
    if (c == '\n') return line;
    any = true;
    if (line.text.size() < kMaxTerminalLine) line.text.push_back(c);
  }
}

}  // namespace velm
