/*
 * Runs programs in a detached tmux session and reads back what their pane shows. Everything passes
 * through RunCommand, which starts a process, gathers its output and kills it at a time limit;
 * TmuxPane::Tmux adds the options that select the pane's own server. The constructor starts server
 * and session in one command, the other methods send keys or query the pane, and the destructor
 * kills the server. Nothing is cached: each read of the screen is a new capture, so tests wait by
 * polling. FindChild and CpuSeconds read /proc instead and need Linux.
 */
#include "support/tmux_pane.h"
#include "support/missing_tool.h"

#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace velm::testing {

namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks in each polling loop below; a wait can overrun its limit by about
// this much plus one more look.
constexpr milliseconds kPollInterval{20};

// An entry without '=' is a name as a whole, since find then gives npos.
std::string_view NameOf(std::string_view assignment) {
  return assignment.substr(0, assignment.find('='));
}

// This process's environment with `extra` added (replacing entries of the same name). TMUX
// is dropped so that nothing started here can reach a tmux server the tests run under.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = NameOf(*entry);
    if (name == "TMUX") continue;
    bool replaced = false;
    // Inherited entries named in `extra` are left out rather than overridden, so the child does
    // not see two values for one name.
    for (const auto& e : extra) replaced = replaced || NameOf(e) == name;
    if (!replaced) result.emplace_back(*entry);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

// The pointers refer into `words`, which must outlive them and stay unchanged. The closing null is
// what exec-style calls use to find the end.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> result;
  for (auto& w : words) result.push_back(w.data());
  result.push_back(nullptr);
  return result;
}

// Follows the shell's convention: exit code 3 gives 3, and death by SIGKILL (9) gives 137.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A final newline adds no empty line, but empty lines in between are kept, so the index plus 1 is
// the screen row.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of /proc/PID/stat after the command name, which may itself hold blanks.
std::optional<std::vector<std::string>> StatFields(int pid) {
  // Gives nothing when the process has already gone, which can happen at any time during a scan of
  // /proc.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The name stands in parentheses and may contain some itself, so the last one marks its end. "12
  // (a b) S 7" leaves "S" at index 0 and the parent's pid, 7, at index 1.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

// The pid keeps test processes running side by side apart, and the counter keeps panes within one
// process apart.
std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "velm-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// `limit` covers the whole run, not each read. Standard output and standard error come back mixed
// in one string, so a caller that parses the output may be given an error message.
CommandResult RunCommand(const std::vector<std::string>& argv, milliseconds limit,
                         const std::vector<std::string>& environment) {
  CommandResult result;
  std::array<int, 2> fds{};
  // Close-on-exec keeps the pipe's original descriptors out of the started program; the copies
  // made by dup2 below do not inherit the flag and stay open.
  if (argv.empty() || pipe2(fds.data(), O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads its input gets end of file at once instead of waiting on the test's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  // posix_spawnp takes pointers to non-const characters, so it gets private copies that live until
  // the call is done.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(environment);
  auto arg_pointers = Pointers(args);
  auto env_pointers = Pointers(env);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(),
                                   env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write end, or the read below would never see end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    // 127 is what a shell reports for a command it cannot find.
    result.status = 127;
    return result;
  }

  const auto deadline = Clock::now() + limit;
  std::array<char, 4096> buffer{};
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    // Less than a full millisecond counts as expired. This also keeps the value given to poll
    // positive, as a negative one would wait without end.
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd reader{fds[0], POLLIN, 0};
    // A timeout or an interrupted call goes back to the top, where the remaining time is worked
    // out afresh.
    if (poll(&reader, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fds[0], buffer.data(), buffer.size());
    // End of file comes when the last holder of the write end has closed it.
    if (n <= 0) break;
    result.output.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Collects the child after a kill too, so no zombie stays behind.
  waitpid(pid, &status, 0);
  result.status = DecodeStatus(status);
  return result;
}

bool TmuxAvailable() {
  // Asked once per process; the answer is kept for later calls.
  static const bool available = RunCommand({"tmux", "-V"}).status == 0;
  return available;
}

std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Returns the first match in directory order, so with several children the choice is not defined.
// The deadline is tested after a scan, so even a zero limit looks once.
std::optional<int> FindChild(int parent, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      // Only the all-digit names in /proc are processes.
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const int pid = std::stoi(name);
      const auto fields = StatFields(pid);
      // Field 4 of the stat line, the parent's pid, is the second after the name.
      if (fields && fields->size() > 1 && std::stoi((*fields)[1]) == parent) return pid;
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<double> CpuSeconds(int pid) {
  const auto fields = StatFields(pid);
  // utime and stime are fields 14 and 15 of the stat line: 11 and 12 after the name.
  if (!fields || fields->size() < 13) return std::nullopt;
  // User and system time together, counted in clock ticks: at 100 ticks a second, 120 and 30 make
  // 1.5 seconds.
  const double ticks = std::stod((*fields)[11]) + std::stod((*fields)[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

// Colour -1 is the terminal's default and -2 a direct colour whose value is not kept.
struct Style {
  int fore = -1, back = -1;
  bool bold = false, blink = false, reverse = false;
};

// Applies one "ESC [ ... m" sequence.
void ApplySgr(std::string_view params, Style& style) {
  // Empty parameters count as 0, and the loop runs at least once, so "ESC [ m" resets the style
  // just as "ESC [ 0 m" does.
  std::vector<int> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = params.find(';', start);
    const std::string_view part = params.substr(start, end - start);
    codes.push_back(part.empty() ? 0 : std::atoi(std::string(part).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The lambda below moves `i` past the values it uses, so they are not read as codes of their
    // own: "38;5;208;1" sets foreground 208 and then bold. Codes that match no branch are ignored.
    const int code = codes[i];
    // 38 and 48 take "5;N" (a palette colour) or "2;R;G;B" (a direct colour, shown as -2).
    const auto extended_colour = [&]() {
      if (i + 2 < codes.size() && codes[i + 1] == 5) {
        i += 2;
        return codes[i];
      }
      if (i + 4 < codes.size() && codes[i + 1] == 2) i += 4;
      return -2;
    };
    if (code == 0)
      style = Style{};
    else if (code == 1)
      style.bold = true;
    else if (code == 22)
      style.bold = false;
    else if (code == 5)
      style.blink = true;
    else if (code == 25)
      style.blink = false;
    else if (code == 7)
      style.reverse = true;
    else if (code == 27)
      style.reverse = false;
    else if (code >= 30 && code <= 37)
      style.fore = code - 30;
    else if (code == 38)
      style.fore = extended_colour();
    else if (code == 39)
      style.fore = -1;
    else if (code >= 40 && code <= 47)
      style.back = code - 40;
    else if (code == 48)
      style.back = extended_colour();
    else if (code == 49)
      style.back = -1;
    else if (code >= 90 && code <= 97)
      style.fore = code - 90 + 8;
    else if (code >= 100 && code <= 107)
      style.back = code - 100 + 8;
  }
}

// A byte that cannot start a character counts as one byte, so the parser always moves forward.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

}  // namespace

std::vector<std::vector<StyledCell>> ParseStyledScreen(std::string_view line) {
  std::vector<std::vector<StyledCell>> rows(1);
  // Declared outside the loop and not reset at a newline, because tmux may let a line continue the
  // style of the line before.
  Style style;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
      // Only sequences ending in 'm' affect the style; others are stepped over. With no final
      // byte, `end` is the size of the input and the loop stops.
      if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), style);
      i = end + 1;
      continue;
    }
    const std::size_t length =
        std::min(Utf8Length(static_cast<unsigned char>(line[i])), line.size() - i);
    // One cell is added per character, so an index in the row is a screen column only while each
    // character is one column wide.
    rows.back().push_back(StyledCell{std::string(line.substr(i, length)), style.fore, style.back,
                                     style.bold, style.blink, style.reverse});
    i += length;
  }
  // The newline after the last line opened a row that nothing filled. Only that one is dropped;
  // empty rows before it stay.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TmuxPane::TmuxPane(const std::vector<std::string>& argv, const PaneOptions& options)
    : socket_(UniqueSocketName()) {
  // A ";" argument separates tmux commands within one call. The options come before new-session so
  // that they hold when the pane is created: remain-on-exit keeps a finished program's pane for
  // WaitForExit to query, and without the status line all rows belong to the pane.
  std::vector<std::string> args = {"start-server",
                                   ";",
                                   "set",
                                   "-g",
                                   "default-terminal",
                                   "tmux-256color",
                                   ";",
                                   "set",
                                   "-g",
                                   "remain-on-exit",
                                   "on",
                                   ";",
                                   "set",
                                   "-g",
                                   "status",
                                   "off",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   "velm",
                                   "-x",
                                   std::to_string(options.columns),
                                   "-y",
                                   std::to_string(options.rows),
                                   "-e",
                                   "LC_ALL=C.UTF-8"};
  for (const auto& assignment : options.environment) {
    args.push_back("-e");
    args.push_back(assignment);
  }
  // Ends tmux's own options, so that dashes in the program's arguments are not taken for them.
  args.push_back("--");
  args.insert(args.end(), argv.begin(), argv.end());
  const CommandResult result = Tmux(args);
  started_ = result.status == 0;
  if (!started_) error_ = "tmux failed (" + std::to_string(result.status) + "): " + result.output;
  if (started_) {
    const std::string path = Format("#{socket_path}");
    // A failed query returns an error text in the same string, so only an absolute path is
    // accepted as the file to delete later.
    if (path.rfind('/', 0) == 0) socket_path_ = path;
  }
}

TmuxPane::~TmuxPane() {
  // Sent even when the start failed, as the server may be up without its session.
  Tmux({"kill-server"});
  // A killed server leaves its socket file behind.
  std::error_code ignored;
  if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
}

CommandResult TmuxPane::Tmux(std::vector<std::string> args) const {
  // The private socket name keeps commands away from other tmux servers, /dev/null replaces the
  // user's configuration, and -u makes tmux use UTF-8 whatever the locale says.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, milliseconds{10000}, {"LC_ALL=C.UTF-8"});
}

// tmux interprets each word as a key name where it can: "Enter" presses the key, whereas SendText
// types its five letters.
void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "velm"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxPane::SendText(std::string_view text) const {
  // -l turns off the lookup of key names, and -- lets the text begin with a dash.
  Tmux({"send-keys", "-t", "velm", "-l", "--", std::string(text)});
}

void TmuxPane::SendBytes(std::string_view bytes) const {
  std::vector<std::string> args = {"send-keys", "-t", "velm", "-H"};
  for (const char c : bytes) {
    char hex[3];
    // The cast prevents sign extension: where char is signed, byte E9 would otherwise print as
    // ffffffe9 and be cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.push_back(hex);
  }
  Tmux(args);
}

void TmuxPane::Paste(std::string_view text) const {
  Tmux({"set-buffer", "-b", "velm-paste", "--", std::string(text)});
  // -p adds the bracketed-paste marks if the program has asked for them, and -d deletes the buffer
  // after use.
  Tmux({"paste-buffer", "-p", "-d", "-b", "velm-paste", "-t", "velm"});
}

std::string TmuxPane::Capture() const { return Tmux({"capture-pane", "-p", "-t", "velm"}).output; }

std::string TmuxPane::CaptureWithHistory() const {
  // "-S -" starts at the oldest line of the history instead of the top of the visible screen.
  return Tmux({"capture-pane", "-p", "-S", "-", "-t", "velm"}).output;
}

std::string TmuxPane::CaptureWithColours() const {
  // -N keeps trailing blanks, so coloured blanks at the end of a row still become cells; -e
  // includes the style sequences.
  return Tmux({"capture-pane", "-p", "-e", "-N", "-t", "velm"}).output;
}

// Rows count from 1. A row outside the capture gives the same empty string as a blank one.
std::string TmuxPane::Row(int row) const {
  const auto lines = SplitLines(Capture());
  if (row < 1 || row > static_cast<int>(lines.size())) return {};
  return TrimEnd(lines[static_cast<std::size_t>(row - 1)]);
}

std::vector<StyledCell> TmuxPane::StyledRow(int row) const {
  const auto rows = ParseStyledScreen(CaptureWithColours());
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(row - 1)];
}

// Searches the whole capture, where rows are joined by newlines, so text broken across two rows is
// not found.
bool TmuxPane::WaitFor(std::string_view text, milliseconds limit) const {
  return WaitUntil(
      [text](const std::string& screen) { return screen.find(text) != std::string::npos; }, limit);
}

bool TmuxPane::WaitUntil(const std::function<bool(const std::string&)>& ready,
                         milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // The condition is tested before the clock, so a limit of zero still gives one check.
    if (ready(Capture())) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The whole row must equal `text` once its trailing blanks are gone, so a `text` that itself ends
// in a blank never matches.
bool TmuxPane::WaitForRow(int row, std::string_view text, milliseconds limit) const {
  return WaitUntil(
      [row, text](const std::string& screen) {
        const auto lines = SplitLines(screen);
        return row >= 1 && row <= static_cast<int>(lines.size()) &&
               TrimEnd(lines[static_cast<std::size_t>(row - 1)]) == text;
      },
      limit);
}

std::string TmuxPane::Format(std::string_view format) const {
  return TrimEnd(Tmux({"display-message", "-p", "-t", "velm", std::string(format)}).output);
}

int TmuxPane::PanePid() const {
  const std::string pid = Format("#{pane_pid}");
  return pid.empty() ? -1 : std::atoi(pid.c_str());
}

// A signal is reported as in DecodeStatus: SIGTERM (15) gives 143. Nothing is returned if the
// program is still running at the limit.
std::optional<int> TmuxPane::WaitForExit(milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (Format("#{pane_dead}") != "1") {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  const std::string signal = Format("#{pane_dead_signal}");
  if (!signal.empty() && signal != "0") return 128 + std::atoi(signal.c_str());
  return std::atoi(Format("#{pane_dead_status}").c_str());
}

void TmuxPane::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-t", "velm", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxTest::SetUp() {
  if (TmuxAvailable()) return;
  // The helper decides between skipping and failing the test.
  return test::SkipOrFailWithout("tmux is needed for this test and is not installed");
}

// Takes a new capture each time, so cells read by separate calls may come from different moments;
// StyledRow gives a whole row from one. Positions off the captured row give a default cell.
StyledCell TmuxPane::StyledCellAt(int col, int row) const {
  const std::vector<StyledCell> cells = StyledRow(row);
  if (col < 1 || col > static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(col - 1)];
}

}  // namespace velm::testing
