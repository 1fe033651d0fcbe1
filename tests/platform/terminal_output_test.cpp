// The bytes the real program sends to its terminal, read on a pseudo-terminal of the test's
// own: what a terminal that tmux does not stand in for would be given.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace velm {
namespace {

using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal of 80 x 25 with TERM=`term`, in the current folder.
class PtyProgram {
 public:
  explicit PtyProgram(const std::string& term) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave = ptsname(master_);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    child_ = fork();
    if (child_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(127);
      ioctl(fd, TIOCSCTTY, 0);
      ioctl(fd, TIOCSWINSZ, &size);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      setenv("TERM", term.c_str(), 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(VELM_BINARY, VELM_BINARY, "--no-sound", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return master_ >= 0 && child_ > 0; }

  // Everything written until the program has been quiet for a while (bounded).
  std::string ReadUntilQuiet(int quiet_ms = 300, int limit_ms = 10000) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    char buffer[4096];
    while (Clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) break;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "write to the terminal";
  }

 private:
  int master_ = -1;
  pid_t child_ = -1;
};

// Every parameter of every select-graphic-rendition sequence (ESC [ digits and ; m) in `bytes`.
std::set<std::string> SgrParameters(const std::string& bytes) {
  std::set<std::string> params;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream in(bytes.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(in, p, ';');) params.insert(p);
  }
  return params;
}

class TerminalOutputTest : public test::InTempFolder {};

// A screen where bold (bright text on eight colours) and blink go on and off again. A
// terminal whose description ends attributes only all at once (TERM=ansi, ANSI.SYS) is never
// sent the ECMA-48 codes that end one alone; one that has them (xterm) gets the shorter form.
TEST_F(TerminalOutputTest, AttributesGoOffOnlyAsTheTerminalDescriptionShows) {
  std::ofstream("ON-OFF.ANS", std::ios::binary)
      << "\x1b[2;1H\x1b[0;1;33;44mbright\x1b[0;33;44mdim\x1b[0;5;32mblink\x1b[0;32msteady\x1b[0m";
  const struct {
    const char* term;
    bool off_codes;
  } cases[] = {{"ansi", false}, {"xterm", true}};
  for (const auto& c : cases) {
    PtyProgram program(c.term);
    ASSERT_TRUE(program.Started());
    std::string out = program.ReadUntilQuiet();  // the title screen
    program.Send(" ");
    out += program.ReadUntilQuiet();
    program.Send("L");
    out += program.ReadUntilQuiet();
    program.Send("ON-OFF.ANS\r");
    out += program.ReadUntilQuiet();
    ASSERT_NE(out.find("steady"), std::string::npos) << c.term << ": the screen was not loaded";
    const std::set<std::string> params = SgrParameters(out);
    for (const char* off : {"22", "25"})
      EXPECT_EQ(params.count(off) == 1, c.off_codes) << c.term << " given " << off;
  }
}

// After a picture load the MessageLine is cleared in the background of the cell under the
// cursor, so it changes colour as the cursor crosses from blue cells to black ones. It is
// sent only when its colour changes, and then as one erase where the terminal erases in the
// current background (xterm's bce); GNU screen's description erases in its own background,
// so there the 80 blanks are written.
TEST_F(TerminalOutputTest, TheMessageLineIsSentOnlyWhenItsColourChanges) {
  std::string picture = "\x1b[?7l";  // the last cell must not scroll the screen
  for (int row = 1; row <= 25; ++row) {
    picture += "\x1b[" + std::to_string(row) + ";1H\x1b[0;33;44m" + std::string(40, 'x');
    picture += "\x1b[0;33;40m" + std::string(40, 'x');
  }
  std::ofstream("HALVES.ANS", std::ios::binary) << picture;
  const std::string blanks(80, ' ');
  const struct {
    const char* term;
    std::string to_blue, to_black;  // how each move begins: row 1 cleared again
  } cases[] = {{"xterm-256color", "\x1b[44m\x1b[K", "\x1b[40m\x1b[K"},
               {"screen", "\x1b[44m" + blanks, "\x1b[40m" + blanks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyProgram program(c.term);
    ASSERT_TRUE(program.Started());
    program.ReadUntilQuiet();  // the title screen
    program.Send(" ");
    program.ReadUntilQuiet();
    program.Send("L");
    program.ReadUntilQuiet();
    program.Send("HALVES.ANS\r");
    program.ReadUntilQuiet();  // the cursor at column 40, row 12: a blue cell
    const auto move = [&program](const char* key) {
      program.Send(key);
      return program.ReadUntilQuiet(150);
    };
    // Row 1 was cleared in the editor's own background (black) after the load; the first move
    // leaves the cursor on blue, the second on blue again.
    const std::string first = move("\x1bOB");
    EXPECT_EQ(first.rfind(c.to_blue, 0), 0u) << ::testing::PrintToString(first);
    const std::string second = move("\x1bOB");
    EXPECT_EQ(second.find("    "), std::string::npos) << ::testing::PrintToString(second);
    EXPECT_EQ(second.find("\x1b[K"), std::string::npos) << ::testing::PrintToString(second);
    EXPECT_LT(second.size(), 30u) << ::testing::PrintToString(second);
    const std::string right = move("\x1bOC");  // to a black cell
    EXPECT_EQ(right.rfind(c.to_black, 0), 0u) << ::testing::PrintToString(right);
    const std::string up = move("\x1bOA");  // black again: row 1 stays as it is
    EXPECT_LT(up.size(), 30u) << ::testing::PrintToString(up);
  }
}

}  // namespace
}  // namespace velm
