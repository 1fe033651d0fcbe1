// Counts the bytes the real editor sends to its terminal per cursor move: starts it on a
// pseudo-terminal of 80 x 25, walks the cursor with a fixed mix of arrow keys in Cursor mode
// and then in Draw mode, one key at a time, and reads what the editor writes after each key.
// Each terminal type is measured twice: on the plain screen after the title, and after
// loading a full-screen ANSI picture (written by this program) with L.
// Usage: velm_bench_bytes path/to/velmscreen [TERM ...] (default xterm-256color)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A full-screen picture as ANSI art draws one: every cell of the 25 rows, letters and block
// characters in changing colours, on diagonal bands of black, blue, black and red three
// cells wide, so that the background under the cursor changes on about a third of the
// walk's moves (the MessageLine is cleared in that background, as the editor does it).
std::string Picture() {
  constexpr int kBands[] = {0, 4, 0, 1};  // ANSI colour numbers: black, blue, black, red
  constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xB0\xB1\xB2\xDB\xDC\xDF";
  std::string picture = "\x1b[?7l\x1b[2J";  // no wrap: the last cell must not scroll
  for (int row = 1; row <= 25; ++row) {
    picture += "\x1b[" + std::to_string(row) + ";1H";
    for (int col = 1; col <= 80; ++col) {
      const int back = kBands[((col + row) / 3) % 4];
      const int fore = (col / 7 + row) % 8;
      const bool bright = (col / 5) % 2 != 0;
      picture += "\x1b[0;" + std::string(bright ? "1;" : "") + std::to_string(30 + fore) + ";" +
                 std::to_string(40 + back) + "m";
      picture += kChars[static_cast<std::size_t>(col + row) % kChars.size()];
    }
  }
  return picture + "\x1b[0m\x1b[?7h";
}

struct Result {
  double cursor_mode = 0, draw_mode = 0;
};

// One run of the editor on `term`, in `folder`, with the picture loaded first when asked.
Result Measure(const char* editor, const char* term, const std::filesystem::path& folder,
               bool picture, const std::vector<std::string_view>& walk) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(editor, editor, static_cast<char*>(nullptr));
    std::perror("exec");
    _exit(127);
  }
  ReadUntilQuiet(master, 300, 5000);  // the title screen
  Send(master, " ");
  ReadUntilQuiet(master, 300, 5000);
  if (picture) {
    Send(master, "L");
    ReadUntilQuiet(master, 300, 5000);
    Send(master, "BENCH.ANS\r");
    ReadUntilQuiet(master, 300, 5000);
  }
  Result result;
  result.cursor_mode = BytesPerMove(master, walk);
  Send(master, "\x1b[21~");  // F10: Draw mode
  ReadUntilQuiet(master, 300, 5000);
  result.draw_mode = BytesPerMove(master, walk);
  kill(child, SIGTERM);
  ReadUntilQuiet(master, 100, 2000);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/velmscreen [TERM ...]\n", argv[0]);
    return 2;
  }
  const std::string editor = std::filesystem::absolute(argv[1]).string();
  std::vector<const char*> terms(argv + 2, argv + argc);
  if (terms.empty()) terms.push_back("xterm-256color");
  std::string pattern = (std::filesystem::temp_directory_path() / "velm-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "BENCH.ANS", std::ios::binary) << Picture();
  const int moves = std::getenv("VELM_BENCH_MOVES") ? std::atoi(std::getenv("VELM_BENCH_MOVES")) : 200;
  const std::vector<std::string_view> walk = Walk(moves);
  std::printf("bytes per cursor move (%d moves each; Cursor mode, Draw mode):\n", static_cast<int>(walk.size()));
  for (const char* term : terms) {
    const Result plain = Measure(editor.c_str(), term, folder, false, walk);
    const Result picture = Measure(editor.c_str(), term, folder, true, walk);
    std::printf("  %-16s plain screen %5.1f, %5.1f   full picture %5.1f, %5.1f\n", term,
                plain.cursor_mode, plain.draw_mode, picture.cursor_mode, picture.draw_mode);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
