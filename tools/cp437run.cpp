// cp437run PROGRAM [ARGUMENTS...]: runs a program that writes code page 437 bytes (as the
// programs VELM SCREEN generates do) on a UTF-8 terminal. The program gets a terminal of its
// own; what it writes is shown with the glyphs a PC screen shows, and what is typed reaches
// it as code page 437.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cp437.h"

namespace {

volatile sig_atomic_t g_resized = 0;
void OnResize(int) { g_resized = 1; }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The bytes passed to the terminal as they are: printable ASCII, and the controls the
// program's console unit moves the cursor, beeps and sends escape sequences with. Every
// other byte (the control codes 0-6, 11, 12, 14-26, 28-31 and 127 among them) is a character
// of the screen and shows as its glyph (the smiley, the arrows ...), as on a PC's screen,
// instead of being acted on or dropped by the terminal.
bool DrivesTheTerminal(unsigned char byte) {
  switch (byte) {
    case 7: case 8: case 9: case 10: case 13: case 27: return true;
    default: return byte >= 32 && byte < 127;
  }
}

// Typed UTF-8 to code page 437, one byte at a time so a character split across reads
// still arrives whole. Characters code page 437 lacks are dropped, and so is a byte that
// starts no character; a character broken off by the next byte is dropped and that byte
// starts again.
class TypedInput {
 public:
  void Take(unsigned char byte, std::string& out) {
    pending_.push_back(static_cast<char>(byte));
    const velm::Utf8Char read = velm::ReadUtf8Char(pending_);
    if (read.kind == velm::Utf8Char::Kind::kCutShort) return;
    const bool broken_off = read.kind == velm::Utf8Char::Kind::kInvalid && pending_.size() > 1;
    pending_.clear();
    if (read.kind == velm::Utf8Char::Kind::kCharacter) {
      if (const auto code = velm::UnicodeToCp437(read.ch)) out.push_back(static_cast<char>(*code));
    } else if (broken_off) {
      Take(byte, out);
    }
  }

 private:
  std::string pending_;  // the bytes of the character begun
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cp437run PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const bool interactive = isatty(STDIN_FILENO) != 0;
  termios shell_modes{};
  winsize size{25, 80, 0, 0};
  if (interactive) {
    tcgetattr(STDIN_FILENO, &shell_modes);
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  }
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, interactive ? &shell_modes : nullptr, &size);
  if (child < 0) {
    std::perror("cp437run: forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  if (interactive) {
    termios raw = shell_modes;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigaction(SIGWINCH, &resize, nullptr);

  TypedInput typed;
  bool input_open = true;
  for (;;) {
    if (g_resized) {
      g_resized = 0;
      if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) ioctl(master, TIOCSWINSZ, &size);
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, input_open ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    unsigned char buffer[4096];
    if (fds[0].revents != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the program has closed its terminal
      std::string shown;
      for (ssize_t i = 0; i < n; ++i) {
        if (DrivesTheTerminal(buffer[i])) shown.push_back(static_cast<char>(buffer[i]));
        else velm::AppendUtf8(shown, velm::Cp437ToUnicode(buffer[i]));
      }
      if (!WriteAll(STDOUT_FILENO, shown)) break;
    }
    if (input_open && fds[1].revents != 0) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        input_open = false;
        continue;
      }
      std::string forwarded;
      for (ssize_t i = 0; i < n; ++i) typed.Take(buffer[i], forwarded);
      WriteAll(master, forwarded);
    }
  }
  if (interactive) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}
