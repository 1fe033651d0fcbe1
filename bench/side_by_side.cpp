// The editor beside the floor (bench/floor.cpp, the least an ncurses program does) on a
// pseudo-terminal of 80 x 25: time from start to the first frame (median and p90 of 30 starts,
// with sound and with --no-sound), the memory in use then, and for cursor keys in Cursor mode
// and in Draw mode the CPU per key and the time from a key to the first byte of its answer.
// Then the time an export takes per design.
// Usage: velm_bench_side_by_side path/to/velmscreen path/to/velm_bench_floor design.VSD
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

Child Start(const std::vector<std::string>& argv, const char* term) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return child;
}

void Stop(Child& child) {
  kill(child.pid, SIGKILL);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.fd);
}

// Reads until `needle` has appeared (true) or `limit_ms` passed (false).
bool ReadUntil(int fd, std::string_view needle, int limit_ms, std::string* seen = nullptr) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  char buffer[8192];
  while (out.find(needle) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  if (seen) *seen = out;
  return true;
}

// Everything written until `quiet_ms` pass without output.
std::size_t Drain(int fd, int quiet_ms) {
  std::size_t total = 0;
  char buffer[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return total;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return total;
    total += static_cast<std::size_t>(n);
  }
}

long Field(pid_t pid, const char* file, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string_view(key).size());
  return -1;
}

// The CPU time the process's threads have used, in microseconds (schedstat counts in
// nanoseconds; /proc/PID/stat only in clock ticks of 10 ms).
double CpuUs(pid_t pid) {
  double total_ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    in >> ns;
    total_ns += ns;
  }
  return total_ns / 1000.0;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

struct StartFigures {
  double median_ms = 0, p90_ms = 0;
  long rss_kb = 0;
};

StartFigures MeasureStarts(const std::vector<std::string>& argv, std::string_view needle, int runs) {
  std::vector<double> times;
  long rss = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    Child child = Start(argv, "xterm-256color");
    const bool shown = ReadUntil(child.fd, needle, 5000);
    const auto shown_at = Clock::now();
    if (shown) times.push_back(Ms(shown_at - start));
    rss = std::max(rss, Field(child.pid, "status", "VmRSS:"));
    Stop(child);
  }
  if (times.empty()) return {};
  return {Percentile(times, 0.5), Percentile(times, 0.9), rss};
}

struct KeyFigures {
  double cpu_us = 0, first_byte_us = 0;
};

// Right and left moves, one at a time: the CPU each costs and how soon its answer starts.
KeyFigures MeasureKeys(Child& child, int keys) {
  std::vector<double> latencies;
  const double cpu_before = CpuUs(child.pid);
  char buffer[8192];
  for (int i = 0; i < keys; ++i) {
    const char* key = (i / 20) % 2 == 0 ? "\x1bOC" : "\x1bOD";
    const auto sent = Clock::now();
    if (write(child.fd, key, 3) != 3) break;
    pollfd p{child.fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    if (read(child.fd, buffer, sizeof buffer) <= 0) break;
    Drain(child.fd, 3);
  }
  if (latencies.empty()) return {};
  return {(CpuUs(child.pid) - cpu_before) / static_cast<double>(latencies.size()),
          Percentile(latencies, 0.5)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s velmscreen velm_bench_floor design.VSD\n", argv[0]);
    return 2;
  }
  const std::string editor = argv[1], floor = argv[2], design = argv[3];
  constexpr int kStarts = 30, kKeys = 200;
  const std::string_view title_end = "Press any key...";  // the title screen's last text

  const StartFigures floor_start = MeasureStarts({floor}, "#", kStarts);
  const StartFigures with_sound = MeasureStarts({editor}, title_end, kStarts);
  const StartFigures no_sound = MeasureStarts({editor, "--no-sound"}, title_end, kStarts);
  std::printf("start to first frame, median / p90 (ms): floor %.1f / %.1f, editor with sound "
              "%.1f / %.1f, with --no-sound %.1f / %.1f\n",
              floor_start.median_ms, floor_start.p90_ms, with_sound.median_ms, with_sound.p90_ms,
              no_sound.median_ms, no_sound.p90_ms);
  std::printf("memory in use at the first frame (RSS, kB): floor %ld, editor %ld, with --no-sound %ld\n",
              floor_start.rss_kb, with_sound.rss_kb, no_sound.rss_kb);

  Child f = Start({floor}, "xterm-256color");
  ReadUntil(f.fd, "#", 5000);
  Drain(f.fd, 50);
  const KeyFigures floor_keys = MeasureKeys(f, kKeys);
  Stop(f);

  Child e = Start({editor, "--no-sound"}, "xterm-256color");
  ReadUntil(e.fd, title_end, 5000);
  if (write(e.fd, " ", 1) != 1) return 1;  // past the title
  Drain(e.fd, 100);
  const KeyFigures cursor_keys = MeasureKeys(e, kKeys);
  if (write(e.fd, "\x1b[21~", 5) != 5) return 1;  // F10: Draw mode
  Drain(e.fd, 100);
  const KeyFigures draw_keys = MeasureKeys(e, kKeys);
  Stop(e);
  std::printf("CPU per key (us): floor %.0f, editor Cursor mode %.0f, Draw mode %.0f (%.2f x Cursor mode)\n",
              floor_keys.cpu_us, cursor_keys.cpu_us, draw_keys.cpu_us,
              cursor_keys.cpu_us > 0 ? draw_keys.cpu_us / cursor_keys.cpu_us : 0.0);
  std::printf("key to first byte, median (us): floor %.0f, editor Cursor mode %.0f, Draw mode %.0f\n",
              floor_keys.first_byte_us, cursor_keys.first_byte_us, draw_keys.first_byte_us);

  std::vector<double> exports;
  const std::string out = "/tmp/velm-bench-export-" + std::to_string(getpid()) + ".pas";
  const std::string command = "'" + editor + "' --export pascal '" + design + "' -o '" + out + "'";
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) break;
    exports.push_back(Ms(Clock::now() - start));
  }
  std::remove(out.c_str());
  if (!exports.empty())
    std::printf("export of %s as Pascal, median: %.1f ms\n", design.c_str(), Percentile(exports, 0.5));
  return 0;
}
