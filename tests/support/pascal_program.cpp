#include "support/pascal_program.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <thread>

#include "writers/save_menu.h"

extern char** environ;

namespace velm::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ProcessResult {
  int exit_code = -1;  // -1 when the process did not end normally
  bool timed_out = false;
  std::string output;  // stdout and stderr together
};

// The environment for the tools: a UTF-8 locale (tmux and luit translate by it) and no
// TMUX, so a test run from inside tmux does not talk to the user's server.
std::vector<std::string> ToolEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=") ||
        entry.starts_with("LC_ALL=") || entry.starts_with("LANG="))
      continue;
    env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("LANG=C.UTF-8");
  return env;
}

// Runs argv in `folder` and collects its output; killed after timeout_ms.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         int timeout_ms) {
  ProcessResult result;
  std::vector<std::string> env_strings = ToolEnvironment();
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    result.output = "pipe failed";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    result.output = "fork failed";
    return result;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in >= 0) ::dup2(null_in, 0);
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    pollfd fd{pipe_fds[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (result.timed_out) ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

bool Runs(const std::vector<std::string>& argv) {
  const ProcessResult r = RunProcess(argv, {}, 10000);
  return r.exit_code == 0;
}

// A text as one argument of a POSIX shell command.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted.push_back(c);
  }
  return quoted + "'";
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Decodes one UTF-8 character at text[i] and advances i; a bad byte gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  int extra = 0;
  char32_t ch = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    ch = lead & 0x07;
  } else {
    return U'\uFFFD';
  }
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return U'\uFFFD';
    ch = (ch << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return ch;
}

// What luit shows for a code page 437 byte, taken from the C library's own CP437 table so
// the comparison does not lean on the editor's. Codes below 32 and 127 are controls there;
// tests keep them out of the cells they compare.
char32_t Cp437Glyph(std::uint8_t code) {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> glyphs{};
    for (int c = 0; c < 256; ++c) glyphs[static_cast<std::size_t>(c)] = static_cast<char32_t>(c);
    const iconv_t cd = ::iconv_open("UTF-32LE", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) return glyphs;
    for (int c = 128; c < 256; ++c) {
      char in = static_cast<char>(c);
      std::array<unsigned char, 4> out{};
      char* in_ptr = &in;
      char* out_ptr = reinterpret_cast<char*>(out.data());
      std::size_t in_left = 1, out_left = out.size();
      if (::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1))
        glyphs[static_cast<std::size_t>(c)] =
            static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
    }
    ::iconv_close(cd);
    return glyphs;
  }();
  return table[code];
}

// The terminal's colour numbers order red and blue the other way round from the PC's.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct SgrState {
  int fore = -1;  // -1: the terminal's default (shown as 7)
  int back = -1;  // -1: the default (0)
  bool bold = false;
  bool blink = false;

  PaneCell Cell(char32_t ch) const {
    PaneCell cell;
    cell.ch = ch;
    const int base = fore < 0 ? 7 : fore;
    cell.fore = bold && base < 8 ? base + 8 : base;
    cell.back = back < 0 ? 0 : back;
    cell.blink = blink;
    return cell;
  }

  void Apply(const std::vector<int>& params) {
    if (params.empty()) {
      *this = SgrState{};
      return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0) *this = SgrState{};
      else if (p == 1) bold = true;
      else if (p == 22) bold = false;
      else if (p == 5 || p == 6) blink = true;
      else if (p == 25) blink = false;
      else if (p >= 30 && p <= 37) fore = kAnsiToPc[p - 30];
      else if (p == 39) fore = -1;
      else if (p >= 40 && p <= 47) back = kAnsiToPc[p - 40];
      else if (p == 49) back = -1;
      else if (p >= 90 && p <= 97) fore = kAnsiToPc[p - 90] + 8;
      else if (p >= 100 && p <= 107) back = kAnsiToPc[p - 100] + 8;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        const int n = params[i + 2];
        const int pc = n < 8 ? kAnsiToPc[n] : n < 16 ? kAnsiToPc[n - 8] + 8 : 7;
        (p == 38 ? fore : back) = pc;
        i += 2;
      } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
        i += 4;  // a direct colour has no PC number; never sent by the CRT unit
      }
    }
  }
};

}  // namespace

const PascalTools& FindPascalTools() {
  static const PascalTools tools = [] {
    PascalTools t;
    if (const char* luit = std::getenv("VELM_LUIT"); luit != nullptr && *luit != '\0') t.luit = luit;
    std::string missing;
    if (!Runs({t.fpc, "-iV"})) missing += "fpc (Debian package fp-compiler); ";
    if (!Runs({t.tmux, "-V"})) missing += "tmux; ";
    const ProcessResult list = RunProcess({t.luit, "-list"}, {}, 10000);
    if (list.output.find("CP437:") == std::string::npos)
      missing += "a luit that knows CP437 (Debian package luit, or VELM_LUIT=<path>); ";
    t.available = missing.empty();
    t.missing = missing.empty() ? "" : "missing: " + missing;
    return t;
  }();
  return tools;
}

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

CompileResult CompilePascalProgram(const PascalTools& tools, const std::string& folder,
                                   const std::string& file_name, std::string_view bytes) {
  CompileResult result;
  {
    std::ofstream out(fs::path(folder) / file_name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      result.log = "cannot write " + file_name + " in " + folder;
      return result;
    }
  }
  const ProcessResult fpc = RunProcess({tools.fpc, "-Mtp", file_name}, folder, 30000);
  result.log = fpc.output;
  const std::string stem = fs::path(file_name).stem().string();
  result.executable = (fs::path(folder) / stem).string();
  result.ok = fpc.exit_code == 0 && fs::exists(result.executable);
  if (fpc.timed_out) result.log += "\n(fpc timed out)";
  return result;
}

PaneCell PaneScreen::At(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > kRows) return PaneCell{};
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (col - 1))];
}

void PaneScreen::Set(int col, int row, PaneCell cell) {
  if (col < 1 || col > kColumns || row < 1 || row > kRows) return;
  cells_[static_cast<std::size_t>((row - 1) * kColumns + (col - 1))] = cell;
}

std::string PaneScreen::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kColumns; ++col) AppendUtf8(text, At(col, row).ch);
  return text;
}

PaneScreen ParseCapturedPane(std::string_view capture) {
  PaneScreen screen;
  SgrState state;
  int row = 1, col = 1;
  std::size_t i = 0;
  while (i < capture.size() && row <= PaneScreen::kRows) {
    const char c = capture[i];
    if (c == '\n') {
      ++row;
      col = 1;
      ++i;
      continue;
    }
    if (c == '\x1b') {
      ++i;
      if (i < capture.size() && capture[i] == '[') {
        ++i;
        std::vector<int> params;
        int value = 0;
        bool have_value = false;
        while (i < capture.size() && (std::isdigit(static_cast<unsigned char>(capture[i])) ||
                                      capture[i] == ';' || capture[i] == ':')) {
          if (capture[i] == ';' || capture[i] == ':') {
            params.push_back(have_value ? value : 0);
            value = 0;
            have_value = false;
          } else {
            value = value * 10 + (capture[i] - '0');
            have_value = true;
          }
          ++i;
        }
        if (have_value || !params.empty()) params.push_back(have_value ? value : 0);
        if (i < capture.size()) {
          if (capture[i] == 'm') state.Apply(params);
          ++i;  // the final byte; other sequences change nothing here
        }
      } else if (i < capture.size()) {
        ++i;  // a two-byte escape
      }
      continue;
    }
    const char32_t ch = DecodeUtf8(capture, i);
    screen.Set(col, row, state.Cell(ch));
    ++col;
  }
  return screen;
}

PascalProgramPane::PascalProgramPane(const PascalTools& tools) : tools_(tools) {
  static int counter = 0;
  socket_ = "velm-pas-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

PascalProgramPane::~PascalProgramPane() {
  if (started_) Tmux({"kill-server"});
}

std::string PascalProgramPane::Tmux(const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> argv = {tools_.tmux, "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, {}, timeout_ms).output;
}

bool PascalProgramPane::Start(const std::string& folder, const std::string& executable,
                              std::string* error) {
  marker_ = (fs::path(folder) / ".velm-program-ended").string();
  std::error_code ignored;
  fs::remove(marker_, ignored);
  const std::string command = ShellQuoted(tools_.luit) + " -encoding CP437 " +
                              ShellQuoted(executable) + "; touch " + ShellQuoted(marker_) +
                              "; exec sleep 600";
  // The pane starts with a placeholder, so the status line is off and the pane is 80 x 25
  // before the program looks at its size.
  started_ = true;
  const std::string out =
      Tmux({"new-session", "-d", "-s", "run", "-x", "80", "-y", "25", "-c", folder, "sleep 600",
            ";", "set", "-g", "status", "off", ";", "respawn-pane", "-k", "-t", "run", "-c",
            folder, command});
  const std::string size = Tmux({"display-message", "-p", "-t", "run", "#{pane_width}x#{pane_height}"});
  if (size != "80x25\n") {
    if (error) *error = "tmux pane is not 80x25: " + size + out;
    return false;
  }
  return true;
}

PaneScreen PascalProgramPane::Capture() {
  return ParseCapturedPane(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "run"}));
}

bool PascalProgramPane::WaitUntil(const std::function<bool(const PaneScreen&)>& condition,
                                  int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition(Capture())) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void PascalProgramPane::Type(std::string_view text) {
  Tmux({"send-keys", "-t", "run", "-l", std::string(text)});
}

void PascalProgramPane::PressEnter() { Tmux({"send-keys", "-t", "run", "Enter"}); }

bool PascalProgramPane::WaitForExit(int timeout_ms, PaneScreen* last) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!fs::exists(marker_)) {
    if (Clock::now() >= deadline) {
      if (last) *last = Capture();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The program's last output may still be on its way into the pane: wait for two equal
  // captures in a row.
  std::string previous = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "run"});
  for (int tries = 0; tries < 40; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string now = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "run"});
    if (now == previous) break;
    previous = now;
  }
  if (last) *last = ParseCapturedPane(previous);
  return true;
}

void ExpectedScreen::PutText(int col, int row, std::string_view text, int fore, int back) {
  for (const char c : text) Put(col++, row, {static_cast<std::uint8_t>(c), fore, back, false});
}

ExpectedScreen ExpectedScreen::DrawnFrom(const Design& design) {
  ExpectedScreen expected;
  const UsedArea& used = design.Used;
  const int first_col = std::max<int>(used.FirstCol, 1), last_col = std::min<int>(used.LastCol, 80);
  if (first_col >= last_col) return expected;
  for (int row = std::max<int>(used.FirstRow, 1); row <= std::min<int>(used.LastRow, 25); ++row) {
    if (RowIsEmpty(design, row, first_col, last_col)) continue;
    for (int col = first_col; col <= last_col; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      const int fore = design.ForeGrid.Get(col, row);
      ExpectedCell cell;
      cell.ch = ch;
      cell.back = design.BackGrid.Get(col, row) % 8;
      if (ch != 32 && fore != 0) {
        cell.fore = fore % 16;
        cell.blink = fore >= 16;
      }
      expected.Put(col, row, cell);
    }
  }
  return expected;
}

std::vector<std::string> ExpectedScreen::Differences(const PaneScreen& shown, bool rest_blank,
                                                     std::size_t limit) const {
  std::vector<std::string> differences;
  auto report = [&](int col, int row, const std::string& what) {
    if (differences.size() < limit)
      differences.push_back("column " + std::to_string(col) + ", row " + std::to_string(row) +
                            ": " + what + "   [row shows: " + shown.RowText(row) + "]");
  };
  auto describe = [](char32_t ch, int fore, int back, bool blink) {
    std::string text = "'";
    AppendUtf8(text, ch);
    text += "' " + (fore < 0 ? std::string("any") : std::to_string(fore)) + " on " +
            std::to_string(back) + (blink ? " blinking" : "");
    return text;
  };
  for (int row = 1; row <= PaneScreen::kRows; ++row) {
    for (int col = 1; col <= PaneScreen::kColumns; ++col) {
      const PaneCell got = shown.At(col, row);
      const auto found = cells_.find({row, col});
      if (found == cells_.end()) {
        if (rest_blank && got.ch != U' ')
          report(col, row, "expected a blank, shown " + describe(got.ch, got.fore, got.back, got.blink));
        continue;
      }
      const ExpectedCell& want = found->second;
      const char32_t want_ch = want.ch == 0 ? U' ' : Cp437Glyph(want.ch);
      const bool same = got.ch == want_ch && got.back == want.back &&
                        (want.fore < 0 || (got.fore == want.fore && got.blink == want.blink));
      if (!same)
        report(col, row, "expected " + describe(want_ch, want.fore, want.back, want.blink) +
                             ", shown " + describe(got.ch, got.fore, got.back, got.blink));
    }
  }
  return differences;
}

}  // namespace velm::test
