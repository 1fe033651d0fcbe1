// Counts the bytes the real editor sends to its terminal per cursor move: starts it on a
// pseudo-terminal of 80 x 25, walks the cursor with a fixed mix of arrow keys in Cursor mode
// and then in Draw mode, one key at a time, and reads what the editor writes after each key.
// Usage: velm_bench_bytes path/to/velmscreen [TERM, default xterm-256color]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Everything the editor writes until it has been quiet for `quiet_ms` (at most `limit_ms`).
std::string ReadUntilQuiet(int fd, int quiet_ms, int limit_ms) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long>(left, quiet_ms))) <= 0) return out;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

void Send(int fd, std::string_view bytes) {
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::perror("write");
}

// The walk: mixed moves from the start at column 40, row 12 that never come back to a cell,
// so that in Draw mode every move paints a new one: a zigzag over two rows (right, down,
// right, up ...) to column 75, down to the next two rows, the same leftwards to column 6,
// and so on. The same walk serves both modes.
std::vector<std::string_view> Walk(int moves) {
  constexpr std::string_view kRight = "\x1bOC", kLeft = "\x1bOD", kUp = "\x1bOA",
                             kDown = "\x1bOB";
  std::vector<std::string_view> walk;
  int col = 40, dir = 1;
  const auto step = [&](std::string_view key) {
    if (static_cast<int>(walk.size()) < moves) walk.push_back(key);
    if (key == kRight) ++col;
    if (key == kLeft) --col;
  };
  while (static_cast<int>(walk.size()) < moves) {
    step(dir > 0 ? kRight : kLeft);
    step(kDown);
    if (dir > 0 ? col >= 75 : col <= 6) {
      step(kDown);
      dir = -dir;
      continue;
    }
    step(dir > 0 ? kRight : kLeft);
    step(kUp);
  }
  return walk;
}

double BytesPerMove(int fd, const std::vector<std::string_view>& walk) {
  long total = 0;
  for (const std::string_view key : walk) {
    Send(fd, key);
    // The answer can take a while to start on a busy machine; then it comes at once.
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 500);
    const std::string answer = ReadUntilQuiet(fd, 30, 1000);
    total += static_cast<long>(answer.size());
    if (std::getenv("VELM_BENCH_DEBUG")) std::fprintf(stderr, "%zu ", answer.size());
  }
  return static_cast<double>(total) / static_cast<double>(walk.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/velmscreen [TERM]\n", argv[0]);
    return 2;
  }
  const char* term = argc > 2 ? argv[2] : "xterm-256color";
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    std::perror("exec");
    _exit(127);
  }
  ReadUntilQuiet(master, 300, 5000);  // the title screen
  Send(master, " ");
  ReadUntilQuiet(master, 300, 5000);
  const int moves = std::getenv("VELM_BENCH_MOVES") ? std::atoi(std::getenv("VELM_BENCH_MOVES")) : 200;
  const std::vector<std::string_view> walk = Walk(moves);
  const double cursor_mode = BytesPerMove(master, walk);
  Send(master, "\x1b[21~");  // F10: Draw mode
  ReadUntilQuiet(master, 300, 5000);
  const double draw_mode = BytesPerMove(master, walk);
  std::printf("%s: %.1f bytes per cursor move in Cursor mode, %.1f in Draw mode (%d moves each)\n",
              term, cursor_mode, draw_mode, static_cast<int>(walk.size()));
  kill(child, SIGTERM);
  ReadUntilQuiet(master, 100, 2000);
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
