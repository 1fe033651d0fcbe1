// The terminal monitor in a real terminal: a tmux pane runs this test binary as a small
// program on the monitor (the driver below), and the tests type at it and read its screen.
#include "platform/terminal_monitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "support/tmux_pane.h"

namespace velm {
namespace {

// ---------------------------------------------------------------------------------------------
// The driver. Started with VELM_MONITOR_DRIVER set, the test binary runs this instead of the
// tests. It shows a pattern of glyphs and colours, lists the keys it reads on row 20 until a
// '.' moves them to row 21 ("done N: ..."), and obeys a few command keys.

constexpr int kKeysRow = 20, kDoneRow = 21, kInfoRow = 22;
constexpr int kGlyphTop = 3;        // rows 3-10: the 256 codes, 32 a row
constexpr int kForegroundRow = 12;  // 'A'+n in foreground n on black
constexpr int kBackgroundRow = 13;  // 'a'+n in white on background n
constexpr int kBlinkRow = 14;       // one blinking yellow 'B'
// Columns and rows count from 1 here, while tmux counts from 0, so the tests expect kHome at
// "39,11" and kMoved at "2,16".
constexpr CursorView kHome{40, 12, false}, kMoved{3, 17, false};

// Writes straight into the screen memory at fixed rows. The tests read the same rows back through
// the k...Row constants, so a row that moves here must move there as well.
void DrawPattern(ScreenMemory& screen) {
  screen.Fill({32, kDefaultAttribute});
  const std::string title = "monitor driver ready";
  for (std::size_t i = 0; i < title.size(); ++i)
    screen.Put(static_cast<int>(i) + 1, 1, {static_cast<std::uint8_t>(title[i]), 0x07});
  // Code 65 lands in column 65 % 32 + 1 = 2 of row 3 + 65 / 32 = 5.
  for (int code = 0; code < 256; ++code)
    screen.Put(code % 32 + 1, kGlyphTop + code / 32, {static_cast<std::uint8_t>(code), 0x07});
  for (int n = 0; n < 16; ++n)
    screen.Put(n + 1, kForegroundRow,
               {static_cast<std::uint8_t>('A' + n), static_cast<std::uint8_t>(n)});
  // The background sits in bits 4 to 6 and the foreground in the low four: n = 4 gives 0x4F.
  // Stopping at 7 keeps bit 7 clear, which would make the cell blink.
  for (int n = 0; n < 8; ++n)
    screen.Put(n + 1, kBackgroundRow,
               {static_cast<std::uint8_t>('a' + n), static_cast<std::uint8_t>(n << 4 | 0x0F)});
  // 0x8E is the blink bit 0x80, background 0 and foreground 14, yellow.
  screen.Put(1, kBlinkRow, {'B', 0x8E});
}

// ClrEol wipes what a longer earlier text left behind, as when the key list starts again from
// empty. The cursor ends up on this row, so the driver's loop has to place it again afterwards.
void ShowLine(Console& console, int row, const std::string& text) {
  console.SetTextAttr(kDefaultAttribute);
  console.GotoXY(1, row);
  console.Write(text);
  console.ClrEol();
}

// The result becomes the process's exit status: 0 after '~', 2 when the monitor can't open the
// terminal. The reason for a refusal goes to stderr, where the tests for unusable terminals find
// it.
int RunDriver() {
  std::string error;
  // Declared before the console that refers to it, so on a normal return the console is destroyed
  // first and the monitor last.
  std::unique_ptr<TerminalMonitor> monitor = TerminalMonitor::Open(&error);
  if (!monitor) {
    std::fprintf(stderr, "driver: %s\n", error.c_str());
    return 2;
  }
  ScreenMemory screen;
  Console console(screen, *monitor);
  DrawPattern(screen);
  CursorView cursor = kHome;
  int done = 0, shell_visits = 0;
  std::string keys;
  // Each turn shows the keys so far, then puts the cursor back where `cursor` says, since ShowLine
  // has just moved it, and only then waits for a key.
  for (;;) {
    ShowLine(console, kKeysRow, "keys:" + keys);
    console.GotoXY(cursor.col, cursor.row);
    console.SetCursorBlock(cursor.block);
    // A key without a character code arrives as two reads, 0 and then the scan code: Up gives 0,
    // 72 and is listed as " 72x".
    const std::uint8_t key = console.ReadKey();
    if (key == 0) {
      keys += " " + std::to_string(console.ReadKey()) + "x";
      continue;
    }
    switch (key) {
      // The count makes each report distinct, so KeysSeen can tell a new row 21 from the one
      // before it. Clearing the list afterwards makes the next report hold just the keys typed
      // since.
      case '.':
        ShowLine(console, kDoneRow, "done " + std::to_string(++done) + ":" + keys);
        keys.clear();
        break;
      case '~': return 0;
      // exit() does not unwind the stack, so the monitor's destructor does not run on this path;
      // the terminal must be restored without it.
      case 'E': std::exit(3);
      // Nothing catches this, so it reaches std::terminate and the process dies of SIGABRT.
      case 'T': throw std::runtime_error("an error nobody catches");
      case 'S': std::raise(SIGSEGV); break;
      case 'D': {
        const auto start = std::chrono::steady_clock::now();
        console.Delay(1000);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        ShowLine(console, kInfoRow, "delay took " + std::to_string(took.count()) + " ms");
        break;
      }
      case 'P': {
        // `read` holds the command open, which gives the test time to look at the suspended
        // terminal and to type at the shell. The visit number tells the second run's text from the
        // first's.
        const std::string command = "printf 'shell visit " + std::to_string(++shell_visits) +
                                    "\\n'; read answer; echo \"got $answer\"";
        // Suspend and Resume must enclose the command: it needs the shell's terminal modes and the
        // normal screen while it runs.
        monitor->Suspend();
        std::system(command.c_str());
        monitor->Resume();
        break;
      }
      case 'B': monitor->Bell(); break;
      case 'M': cursor = kMoved; break;
      // Changes just the wanted shape; the top of the loop passes it to the console before the
      // next read.
      case 'K': cursor.block = !cursor.block; break;
      // The command letters above never reach this list, so a test that checks typed text has to
      // use other characters.
      default: keys += " " + std::to_string(key);
    }
  }
}

// Runs while the program's static objects are being initialised, before main, so in driver mode no
// test starts. Objects further down in this file that need run-time initialisation, such as
// kKeyCases, do not exist yet, and the driver must not use them.
const bool kRanAsDriver = [] {
  if (std::getenv("VELM_MONITOR_DRIVER") == nullptr) return false;
  std::exit(RunDriver());
}();

// ---------------------------------------------------------------------------------------------

using testing::PaneOptions;
using testing::TmuxPane;

// Resolved to a real path here because "/proc/self/exe" would mean a different program once a
// shell or tmux opened it.
std::string ThisBinary() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

PaneOptions DriverOptions(std::vector<std::string> environment = {}) {
  PaneOptions options;
  options.environment = std::move(environment);
  options.environment.push_back("VELM_MONITOR_DRIVER=1");
  return options;
}

std::string Utf8(char32_t ch) {
  std::string out;
  AppendUtf8(out, ch);
  return out;
}

// Whole words matter for the `stty -a` check: a mode that is off is printed as "-echo", and a
// plain search for "echo" would find it there.
std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The helpers return values, so they cannot use the ASSERT_ macros, which need a void function.
// Ready reports its failure as a bool instead, and the test decides whether to go on.
class TerminalMonitorTest : public testing::TmuxTest {
 protected:
  // Starts the driver in a pane (through `sh -c script` when a script is given, with the
  // driver's path as $0) and waits until it shows its pattern.
  std::unique_ptr<TmuxPane> StartDriver(const std::string& script = {},
                                        const PaneOptions& options = DriverOptions()) {
    std::vector<std::string> argv = {ThisBinary()};
    // Passing the path as $0 lets a script write "$0" in quotes, with no need to escape the path
    // inside the script text.
    if (!script.empty()) argv = {"sh", "-c", script, ThisBinary()};
    auto pane = std::make_unique<TmuxPane>(argv, options);
    EXPECT_TRUE(pane->Started()) << pane->Error();
    return pane;
  }

  static bool Ready(const TmuxPane& pane) {
    const bool ready = pane.WaitForRow(1, "monitor driver ready");
    EXPECT_TRUE(ready) << pane.Capture();
    return ready;
  }

  // Types `keys` (tmux key names) or `text`, then '.', and reads what the driver got.
  std::string KeysSeen(const TmuxPane& pane, const std::vector<std::string>& keys,
                       const std::string& text = {}) {
    if (!keys.empty()) pane.SendKeys(keys);
    if (!text.empty()) pane.SendText(text);
    pane.SendText(".");
    // Must keep step with the driver's own count: the third call waits for "done 3:". It holds for
    // one driver per test, and only if every '.' is typed through this method.
    const std::string prefix = "done " + std::to_string(++done_) + ":";
    std::string seen = "(nothing)";
    // The row may still show the previous report, so it is read again until it starts with the new
    // number. On a timeout the result stays "(nothing)", which differs from the empty string of a
    // report without keys.
    pane.WaitUntil([&](const std::string&) {
      const std::string row = pane.Row(kDoneRow);
      if (row.rfind(prefix, 0) != 0) return false;
      seen = row.substr(prefix.size());
      return true;
    });
    return seen;
  }

  // Reports asked for so far; the driver starts from 0 too.
  int done_ = 0;
};

// A case fills in either `keys` or `text`. Each expected token starts with a space, as the driver
// writes it.
struct KeyCase {
  const char* what;
  std::vector<std::string> keys;  // tmux key names, sent in one burst
  std::string text;               // or literal text
  std::string expected;           // the driver's tokens: a code, "Nx" for a scan code
};

// The dropped-key cases include an ordinary letter, which shows that dropping a key does not
// swallow its neighbour. "Esc alone" is still followed by the '.' from KeysSeen, which must arrive
// as a key of its own. The signal and flow-control keys must come through as codes, not act on the
// process or the output.
const std::vector<KeyCase> kKeyCases = {
    {"Up", {"Up"}, "", " 72x"},
    {"Down", {"Down"}, "", " 80x"},
    {"Left", {"Left"}, "", " 75x"},
    {"Right", {"Right"}, "", " 77x"},
    {"Home", {"Home"}, "", " 71x"},
    {"End", {"End"}, "", " 79x"},
    {"PgUp", {"PPage"}, "", " 73x"},
    {"PgDn", {"NPage"}, "", " 81x"},
    {"Ins", {"IC"}, "", " 82x"},
    {"Del", {"DC"}, "", " 83x"},
    {"F1 to F10",
     {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"},
     "",
     " 59x 60x 61x 62x 63x 64x 65x 66x 67x 68x"},
    {"F11 and F12", {"F11", "F12"}, "", " 133x 134x"},
    {"Alt-1, Alt-9 and Alt-0 as F1, F9, F10", {"M-1", "M-9", "M-0"}, "", " 59x 67x 68x"},
    {"Esc with a digit in one burst", {"Escape", "0"}, "", " 68x"},
    {"Esc alone", {"Escape"}, "", " 27"},
    {"Esc then a letter", {"Escape", "a"}, "", " 27 97"},
    {"Backspace sending 127", {"BSpace"}, "", " 8"},
    {"Backspace sending 8", {"C-h"}, "", " 8"},
    {"Enter", {"Enter"}, "", " 13"},
    {"keypad Enter", {"KPEnter"}, "", " 13"},
    {"Tab", {"Tab"}, "", " 9"},
    {"signal and flow-control keys", {"C-c", "C-z", "C-s", "C-q", "C-\\"}, "", " 3 26 19 17 28"},
    {"editor control keys", {"C-b", "C-d", "C-k", "C-l", "C-r", "C-t"}, "", " 2 4 11 12 18 20"},
    {"Ctrl-@ as the PC gives it: 0 and scan code 3", {"C-Space", "a"}, "", " 3x 97"},
    {"ASCII", {}, "az09 !", " 97 122 48 57 32 33"},
    {"characters code page 437 has", {}, "éü═█☺ñ", " 130 129 205 219 1 164"},
    {"characters it lacks are dropped", {}, "€a日", " 97"},
    {"keys without a PC meaning are dropped", {"BTab", "a"}, "", " 97"},
    {"modified keys arrive as the plain key", {"S-F1", "M-Up", "C-Right"}, "", " 59x 72x 77x"},
};

// One driver serves all the cases in turn, so a key left over from one case would show up in the
// next.
TEST_F(TerminalMonitorTest, TypedKeysArriveAsPcKeys) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  for (const auto& c : kKeyCases) EXPECT_EQ(KeysSeen(*pane, c.keys, c.text), c.expected) << c.what;
}

TEST_F(TerminalMonitorTest, ShowsEveryCodeAsItsGlyph) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  for (int row = 0; row < 8; ++row) {
    std::string expected;
    for (int col = 0; col < 32; ++col)
      expected += Utf8(Cp437ToUnicode(static_cast<std::uint8_t>(row * 32 + col)));
    EXPECT_EQ(pane->Row(kGlyphTop + row), TrimEnd(expected)) << "codes from " << row * 32;
  }
}

// PC colour n as the terminal's colour number: red and blue change places.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Bright colours must arrive as colour numbers 8 to 15, not as bold. PC yellow, 14, is expected as
// terminal colour 11, for example.
TEST_F(TerminalMonitorTest, SixteenColourTerminalShowsPcColours) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  const auto fore = pane->StyledRow(kForegroundRow);
  ASSERT_GE(fore.size(), 16u);
  for (int n = 0; n < 16; ++n) {
    const auto& cell = fore[static_cast<std::size_t>(n)];
    EXPECT_EQ(cell.fore, kTerminalColour[n]) << "foreground " << n;
    EXPECT_EQ(cell.back, 0) << "foreground " << n;
    EXPECT_FALSE(cell.bold) << "foreground " << n;
  }
  const auto back = pane->StyledRow(kBackgroundRow);
  ASSERT_GE(back.size(), 8u);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(back[static_cast<std::size_t>(n)].back, kTerminalColour[n]) << "background " << n;
    EXPECT_EQ(back[static_cast<std::size_t>(n)].fore, 15) << "background " << n;
  }
  const auto blink = pane->StyledRow(kBlinkRow);
  ASSERT_FALSE(blink.empty());
  EXPECT_TRUE(blink[0].blink);
  EXPECT_EQ(blink[0].fore, 11);
  // A cell with the blink bit clear must stay steady, so the attribute has not spread to other
  // rows.
  EXPECT_FALSE(fore[0].blink);
}

// With eight colours the bright half is the same colour plus bold: PC colour 9 becomes 9 & 7 = 1,
// terminal colour 4, in bold. The background row is bold throughout because its letters are bright
// white, 0x0F.
TEST_F(TerminalMonitorTest, EightColourTerminalShowsBrightColoursBold) {
  auto pane = StartDriver("TERM=xterm exec \"$0\"");
  if (!Ready(*pane)) return;
  const auto fore = pane->StyledRow(kForegroundRow);
  ASSERT_GE(fore.size(), 16u);
  for (int n = 0; n < 16; ++n) {
    const auto& cell = fore[static_cast<std::size_t>(n)];
    EXPECT_EQ(cell.fore, kTerminalColour[n & 7]) << "foreground " << n;
    EXPECT_EQ(cell.bold, n >= 8) << "foreground " << n;
  }
  const auto back = pane->StyledRow(kBackgroundRow);
  ASSERT_GE(back.size(), 8u);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(back[static_cast<std::size_t>(n)].back, kTerminalColour[n]) << "background " << n;
    EXPECT_TRUE(back[static_cast<std::size_t>(n)].bold) << "background " << n;
  }
}

TEST_F(TerminalMonitorTest, HardwareCursorFollowsTheConsole) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  EXPECT_EQ(pane->Format("#{cursor_x},#{cursor_y},#{cursor_flag}"), "39,11,1");
  pane->SendText("M");
  EXPECT_TRUE(pane->WaitUntil(
      [&](const std::string&) { return pane->Format("#{cursor_x},#{cursor_y}") == "2,16"; }));
}

TEST_F(TerminalMonitorTest, BellRingsTheTerminalBell) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  // Checked before the key is sent, so that the later "1" can only come from the driver's bell.
  EXPECT_EQ(pane->Format("#{window_bell_flag}"), "0");
  pane->SendText("B");
  EXPECT_TRUE(pane->WaitUntil(
      [&](const std::string&) { return pane->Format("#{window_bell_flag}") == "1"; }));
}

// The cursor shape is only in what the program sends, so `script` records that.
TEST_F(TerminalMonitorTest, CursorShapeFollowsTheConsoleAndIsResetOnExit) {
  const auto log = std::filesystem::temp_directory_path() /
                   ("velm-cursor-shape-" + std::to_string(getpid()) + ".log");
  // `script` passes its command to a shell, hence the quoting, and the driver inherits
  // VELM_MONITOR_DRIVER through it.
  auto pane = std::make_unique<TmuxPane>(
      std::vector<std::string>{"script", "-q", "-c", testing::ShellQuote(ThisBinary()), log},
      DriverOptions());
  ASSERT_TRUE(pane->Started()) << pane->Error();
  if (!Ready(*pane)) return;
  // K is a command and is not listed, so the report is empty. Waiting for it proves that the
  // driver has handled the change before the next one is typed.
  EXPECT_EQ(KeysSeen(*pane, {}, "K"), "");  // block
  EXPECT_EQ(KeysSeen(*pane, {}, "K"), "");  // underline again
  pane->SendText("~");
  // The log is read only after the pane's program has ended, so that it includes what was sent on
  // the way out.
  ASSERT_TRUE(pane->WaitForExit());
  std::ifstream in(log, std::ios::binary);
  // The extra parentheses stop the compiler from reading this line as a function declaration.
  const std::string sent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(log);
  const std::string underline = "\x1b[4 q", block = "\x1b[2 q";
  // Each search starts at the previous hit, so the test checks the order as well as the presence:
  // underline, block, underline, reset, then leaving the alternate screen.
  const std::size_t first = sent.find(underline);
  ASSERT_NE(first, std::string::npos);
  const std::size_t to_block = sent.find(block, first);
  ASSERT_NE(to_block, std::string::npos);
  const std::size_t back = sent.find(underline, to_block);
  ASSERT_NE(back, std::string::npos);
  // tmux's reset sequence is the block's; it comes before leaving the alternate screen.
  const std::size_t reset = sent.find(block, back);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_NE(sent.find("\x1b[?1049l", reset), std::string::npos);
}

TEST_F(TerminalMonitorTest, KeysTypedDuringDelayWaitForLater) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  // D starts a delay of 1000 ms, with x and y behind it in the same burst. Both must be kept, in
  // order. The driver writes the delay line before it reads them, so row 22 is complete once this
  // returns.
  EXPECT_EQ(KeysSeen(*pane, {}, "Dxy"), " 120 121");
  const std::string info = pane->Row(kInfoRow);
  ASSERT_EQ(info.rfind("delay took ", 0), 0u) << info;
  // "delay took " is 11 characters long, and atoi stops at the space before "ms".
  const int ms = std::atoi(info.c_str() + 11);
  // The lower bound shows that waiting keys do not cut the delay short; the upper one leaves room
  // for a busy machine.
  EXPECT_GE(ms, 1000);
  EXPECT_LT(ms, 3000);
}

TEST_F(TerminalMonitorTest, WaitingForAKeyUsesNoCpu) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  const int pid = pane->PanePid();
  const auto before = testing::CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto after = testing::CpuSeconds(pid);
  ASSERT_TRUE(before && after);
  // A loop that polled without sleeping would use close to a full second here.
  EXPECT_LT(*after - *before, 0.05);
  // Waiting in a Delay as well.
  pane->SendText("D");
  const auto delay_before = testing::CpuSeconds(pid);
  EXPECT_TRUE(pane->WaitFor("delay took"));
  const auto delay_after = testing::CpuSeconds(pid);
  ASSERT_TRUE(delay_before && delay_after);
  EXPECT_LT(*delay_after - *delay_before, 0.05);
}

TEST_F(TerminalMonitorTest, SmallTerminalAsksForMoreRoomUntilResized) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  pane->Resize(60, 20);
  EXPECT_TRUE(pane->WaitFor("at least 80 x 25")) << pane->Capture();
  EXPECT_EQ(pane->Capture().find("monitor driver"), std::string::npos);
  // Keys typed meanwhile are dropped: nothing can be seen to act on. The design comes back
  // whole.
  pane->SendText("q");
  // Without this pause the q might be read only after the terminal has grown again, and would then
  // count as a real key.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // read while it is small
  pane->Resize(80, 25);
  EXPECT_TRUE(pane->WaitForRow(1, "monitor driver ready")) << pane->Capture();
  EXPECT_EQ(pane->Row(kGlyphTop + 1), " !\"#$%&'()*+,-./0123456789:;<=>?");
  // A q that had been kept would make this " 113 114".
  EXPECT_EQ(KeysSeen(*pane, {}, "r"), " 114");
  EXPECT_EQ(pane->Capture().find("at least 80 x 25"), std::string::npos);
}

TEST_F(TerminalMonitorTest, SuspendHandsTheTerminalToACommand) {
  auto pane = StartDriver();
  if (!Ready(*pane)) return;
  pane->SendText("P");
  ASSERT_TRUE(pane->WaitFor("shell visit 1")) << pane->Capture();
  EXPECT_EQ(pane->Format("#{alternate_on}"), "0");
  pane->SendText("hello");
  pane->SendKeys({"Enter"});
  EXPECT_TRUE(pane->WaitForRow(1, "monitor driver ready")) << pane->Capture();
  EXPECT_EQ(pane->Format("#{alternate_on}"), "1");
  // Ctrl-C as code 3 shows that the driver's own terminal modes are back, and Up shows that
  // function keys are decoded again.
  EXPECT_EQ(KeysSeen(*pane, {"C-c", "Up"}), " 3 72x");
  // Ctrl-C typed for the command ends the command, not the program.
  pane->SendText("P");
  ASSERT_TRUE(pane->WaitFor("shell visit 2")) << pane->Capture();
  // system() ignores SIGINT in the calling process while it waits, so the driver survives and goes
  // on to Resume.
  pane->SendKeys({"C-c"});
  EXPECT_TRUE(pane->WaitForRow(1, "monitor driver ready")) << pane->Capture();
  EXPECT_EQ(KeysSeen(*pane, {"C-c"}), " 3");
}

// A signal of 0 means that `key` is typed instead.
struct WayOut {
  const char* what;
  std::string key;  // typed at the driver, or
  int signal = 0;   // sent to it
  int status;       // what the shell sees
};

// A shell reports death by a signal as 128 plus its number, so SIGTERM, 15, shows as 143.
const std::vector<WayOut> kWaysOut = {
    {"normal return", "~", 0, 0},
    {"exit()", "E", 0, 3},
    {"an uncaught error", "T", 0, 128 + SIGABRT},
    {"a crash", "S", 0, 128 + SIGSEGV},
    {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
    {"SIGINT", "", SIGINT, 128 + SIGINT},
};

TEST_F(TerminalMonitorTest, TerminalIsRestoredOnEveryWayOut) {
  for (const auto& way : kWaysOut) {
    SCOPED_TRACE(way.what);
    // Stderr is dropped so that the message of the uncaught error stays off the screen being
    // checked. The shell outlives the driver to report the status and modes, and the sleep keeps
    // the pane open meanwhile.
    auto pane = StartDriver("\"$0\" 2>/dev/null; echo \"status $?\"; stty -a; sleep 60");
    if (!Ready(*pane)) continue;
    if (way.signal != 0) {
      // The pane's own process is the shell; the signal has to reach the driver, its child.
      const auto driver = testing::FindChild(pane->PanePid());
      ASSERT_TRUE(driver);
      kill(*driver, way.signal);
    } else {
      pane->SendText(way.key);
    }
    // The newline makes the number match as a whole: "status 3" alone would also fit a status of
    // 30.
    ASSERT_TRUE(pane->WaitFor("status " + std::to_string(way.status) + "\n")) << pane->Capture();
    ASSERT_TRUE(pane->WaitFor("werase")) << pane->Capture();  // stty has written
    const std::string screen = pane->Capture();
    EXPECT_EQ(screen.find("monitor driver"), std::string::npos) << screen;
    const std::set<std::string> words = Words(screen);
    for (const char* mode : {"icanon", "isig", "ixon", "echo", "icrnl", "opost"})
      EXPECT_TRUE(words.count(mode)) << mode << " not restored\n" << screen;
    EXPECT_EQ(pane->Format("#{alternate_on},#{cursor_flag},#{keypad_cursor_flag}"), "0,1,0");
    // Looks for the first row starting with "s", the shell's status line, which was written after
    // the driver ended. A colour of -1 there means the terminal's default.
    for (int row = 1; row <= 25; ++row) {
      const auto cells = pane->StyledRow(row);
      if (cells.empty() || cells[0].glyph != "s") continue;
      EXPECT_EQ(cells[0].fore, -1) << "colours not reset";
      EXPECT_EQ(cells[0].back, -1) << "colours not reset";
      break;
    }
  }
}

// A process that is gone, or a zombie nobody has reaped yet.
bool ProcessEnded(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  // The process name stands in parentheses and may itself contain spaces or a ')', so the state
  // letter is looked for after the last one.
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close + 1, 2, " Z") == 0;
}

// Without a controlling terminal no hang-up signal comes; the program must notice the end of
// its input instead of spinning on it.
TEST_F(TerminalMonitorTest, ClosingTheTerminalEndsTheProgram) {
  for (const bool controlling : {true, false}) {
    SCOPED_TRACE(controlling ? "its controlling terminal" : "not its controlling terminal");
    // setsid moves the driver to a session without a controlling terminal, so closing the pane
    // sends it no SIGHUP and the end of input is its only sign.
    auto pane = StartDriver(controlling ? "\"$0\"; sleep 60" : "setsid \"$0\"; sleep 60");
    if (!Ready(*pane)) continue;
    // Looked up now, because the pane can't be asked once it has been closed.
    const auto pid = testing::FindChild(pane->PanePid());
    ASSERT_TRUE(pid);
    pane.reset();  // the tmux server goes, and the terminal with it
    const auto deadline = std::chrono::steady_clock::now() + testing::kPaneWait;
    while (!ProcessEnded(*pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessEnded(*pid));
    // Keeps a failed run from leaving a driver behind.
    if (!ProcessEnded(*pid)) kill(*pid, SIGKILL);
  }
}

struct NoTerminal {
  const char* what;
  std::string script;
  std::string message;
};

// The message still reaches the pane when standard output is redirected, because the driver writes
// it to stderr.
const std::vector<NoTerminal> kNoTerminal = {
    {"standard input", "\"$0\" </dev/null", "standard input is not a terminal"},
    {"standard output", "\"$0\" >/dev/null", "standard output is not a terminal"},
    {"terminal type", "TERM=velm-no-such-terminal \"$0\"", "is not known"},
};

// Ready is not used, since the pattern never appears. Status 2 is RunDriver's own, so it tells a
// refusal from a crash.
TEST_F(TerminalMonitorTest, RefusesWhatIsNotAUsableTerminal) {
  for (const auto& c : kNoTerminal) {
    SCOPED_TRACE(c.what);
    auto pane = StartDriver(c.script + "; echo \"status $?\"; sleep 60");
    EXPECT_TRUE(pane->WaitFor("status 2")) << pane->Capture();
    EXPECT_NE(pane->Capture().find(c.message), std::string::npos) << pane->Capture();
  }
}

}  // namespace
}  // namespace velm
