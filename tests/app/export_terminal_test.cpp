// The export and a terminal on its standard output: bytes a terminal would act on (an escape
// sequence in a crafted design, a bell) are refused there, with a message that names -o FILE,
// while the files made for terminals (ansi, ansi-utf8) and anything into a pipe go through.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/export.h"
#include "files/design_file.h"
#include "support/temp_folder.h"
#include "writers/writer_table.h"

extern char** environ;

namespace velm {
namespace {

namespace fs = std::filesystem;

struct TerminalRun {
  int status = -1;
  std::string shown;  // what reached the terminal
  std::string err;
};

// Reads what is there on fd within `ms`; stops at the end or an error (EIO once the slave side
// of a pseudo-terminal is closed).
std::string Drain(int fd, int ms) {
  std::string bytes;
  pollfd poll_fd{fd, POLLIN, 0};
  while (::poll(&poll_fd, 1, ms) > 0) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The binary with its standard output on a new pseudo-terminal (raw, so the bytes come through
// as written) and its standard error on a pipe.
TerminalRun RunOnTerminal(const std::vector<std::string>& args) {
  TerminalRun run;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, master);
  std::vector<std::string> argv_text = {VELM_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, VELM_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  ::close(err_pipe[1]);
  if (spawned == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.shown = Drain(master, 200);
    run.err = Drain(err_pipe[0], 200);
  }
  ::close(master);
  ::close(err_pipe[0]);
  return run;
}

void WriteDesign(const std::string& path, const std::vector<std::string>& rows) {
  Design design;
  ResetDesign(design);
  design.Used = {1, 40, 2, static_cast<std::int16_t>(1 + rows.size())};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      design.CharGrid.Set(static_cast<int>(c + 1), static_cast<int>(r + 2), static_cast<std::uint8_t>(rows[r][c]));
  std::ofstream(path, std::ios::binary) << DesignFileBytes(design);
}

using ExportTerminal = test::InTempFolder;

TEST_F(ExportTerminal, ControlBytesBoundForATerminalAreRefused) {
  // A clipboard write (OSC 52), a cursor-position request whose answer would be typed in, a bell.
  WriteDesign("EVIL.VSD", {"x\x1b]52;c;cHduZWQ=\x07y", "\x1b[6n", "ok"});
  WriteDesign("PLAIN.VSD", {"Hello", "  world"});
  // Each format is refused exactly when its file holds such bytes; the text formats that keep
  // cell bytes as they are (ascii among them) and the picture do.
  int refused = 0;
  for (const WriterRow& writer : Writers()) {
    if (writer.export_name.empty()) continue;
    const std::string format(writer.export_name);
    SCOPED_TRACE(format);
    ExportRequest request;
    request.format = format;
    request.design_path = "EVIL.VSD";
    const ExportResult file = ExportDesign(request);
    ASSERT_TRUE(file.ok) << file.error;
    const TerminalRun run = RunOnTerminal({"--export", format, "-o", "-", "EVIL.VSD"});
    if (HoldsTerminalControls(file.bytes, writer.for_terminal)) {
      ++refused;
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.shown, "");
      EXPECT_NE(run.err.find("velmscreen: not written to standard output, a terminal"), std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find("-o FILE"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.shown == file.bytes);
    }
  }
  EXPECT_GE(refused, 5);
  for (const char* format : {"ascii", "png"}) {
    const TerminalRun run = RunOnTerminal({"--export", format, "-o", "-", "EVIL.VSD"});
    EXPECT_EQ(run.status, 1) << format;
  }
  // A plain design goes to the terminal, and the files made for one do, their sequences whole.
  const TerminalRun plain = RunOnTerminal({"--export", "ascii", "-o", "-", "PLAIN.VSD"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.shown.find("Hello"), std::string::npos);
  EXPECT_NE(plain.shown.find("\r\n  world"), std::string::npos);
  for (const char* format : {"ansi", "ansi-utf8"}) {
    SCOPED_TRACE(format);
    const TerminalRun run = RunOnTerminal({"--export", format, "-o", "-", "EVIL.VSD"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.shown.find("\x1b[2J"), std::string::npos);
  }
  // Into a pipe the bytes go as they are.
  const std::string command = std::string(VELM_BINARY) + " --export ascii -o - EVIL.VSD | od -An -c";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dumped;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) dumped += buffer;
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_NE(dumped.find("033   ]   5   2"), std::string::npos) << dumped;
}

TEST_F(ExportTerminal, ATerminalNamedWithDashOIsRefusedToo) {
  WriteDesign("EVIL.VSD", {"\x1b[6n"});
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string tty = ::ttyname(slave);
  ::close(slave);
  const std::string command = std::string(VELM_BINARY) + " --export ascii -o " + tty + " EVIL.VSD 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("not written to " + tty + ", a terminal"), std::string::npos) << said;
  ::close(master);
}

TEST(HoldsTerminalControls, Table) {
  struct Case {
    std::string bytes;
    bool own_sequences;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"plain text\r\n\tindented\r\n", false, false},
      {"\xdb\xc9\xcd\xbb box bytes of code page 437", false, false},
      {"bell\a", false, true},
      {"\x1b[6n", false, true},
      {"\x1b[6n", true, false},                  // a writer's own CSI sequence
      {"\x1b]52;c;eA==\a", true, true},          // OSC is none of them
      {"\x1b[1;", true, true},                   // cut off
      {std::string("nul\0", 4), false, true},
      {"del\x7f", false, true},
      {"\x9b" "6n", false, true},                // CSI as an 8-bit control
      {"\xc2\x9b" "6n", false, true},            // CSI as a UTF-8 character
      {"\xc3\x87 \xe2\x95\x94 \xe2\x96\x88", false, false},  // UTF-8 glyphs with bytes 0x80..0x9F inside
      {"\xe2\x9b", false, true},                 // a cut-off character leaves a C1 byte
      {"\x82\xa0\xff", false, true},             // 0x82 alone
      {"\xa0\xff\xc0", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HoldsTerminalControls(c.bytes, c.own_sequences), c.holds) << c.bytes;
}

}  // namespace
}  // namespace velm
