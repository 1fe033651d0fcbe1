// The ncurses C program (built with gcc and clang) and the Python curses module run for real
// in an 80 x 25 tmux pane under TERM=xterm-256color (16 colours) and TERM=xterm (8 colours, the
// bright half as bold), and TERM=vt100 (no colours: the glyphs alone): every cell shows the
// design's glyph and colours under the one attribute rule, the teletype line is typed out,
// and keys typed into the fields give the values the program prints.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/input_fields.h"
#include "platform/cp437.h"
#include "support/missing_tool.h"
#include "support/pascal_program.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"
#include "writers/ncurses_writer.h"
#include "writers/python_writer.h"
#include "writers/screen_runs.h"
#include "writers/writer_table.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::ExpectedCell;
using test::ExpectedScreen;
using test::PaneScreen;
using test::PutText;
using testing::RunCommand;
using testing::ShellQuote;

void Box(Design& d, int left, int top, int right, int bottom, std::string_view parts, int fore,
         int back) {
  // parts: top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  for (int col = left + 1; col < right; ++col) {
    PutText(d, col, top, parts.substr(4, 1), fore, back);
    PutText(d, col, bottom, parts.substr(4, 1), fore, back);
  }
  for (int row = top + 1; row < bottom; ++row) {
    PutText(d, left, row, parts.substr(5, 1), fore, back);
    PutText(d, right, row, parts.substr(5, 1), fore, back);
  }
  PutText(d, left, top, parts.substr(0, 1), fore, back);
  PutText(d, right, top, parts.substr(1, 1), fore, back);
  PutText(d, left, bottom, parts.substr(2, 1), fore, back);
  PutText(d, right, bottom, parts.substr(3, 1), fore, back);
}

constexpr int kTeletypeRow = 14, kTeletypeCol = 40;
constexpr std::string_view kTeletypeText = "Typed \x01 out!";

// All 32 text colours on all 16 backgrounds (rows 1 to 16, columns 1 to 32), boxes, every
// byte (rows 17 to 20 up to column 80), an empty row, and on rows 22 to 24 a String field of
// 10 cut to 6 at column 75, an Integer field at column 73 and a Real one at column 1 of row
// 24, with text up to column 80; a teletype line in blinking yellow, and one at column 0
// that is not played.
Design EdgesDesign() {
  Design d = test::BlankDesign({1, 80, 1, 24});
  for (int back = 0; back < 16; ++back)
    for (int fore = 0; fore < 32; ++fore)
      PutText(d, 1 + fore, 1 + back, std::string(1, static_cast<char>('a' + (fore + back) % 26)), fore, back);
  Box(d, 34, 1, 79, 12, "\xC9\xBB\xC8\xBC\xCD\xBA", 11, 1);
  Box(d, 36, 3, 77, 10, "\xDA\xBF\xC0\xD9\xC4\xB3", 12, 9);
  PutText(d, 40, 6, "\xB0\xB1\xB2\xDB \xC5\xCE\xD7\xD8 'quote' \"double\" \\ %d ?\?/", 15, 1);
  for (int code = 0; code < 256; ++code)
    PutText(d, 17 + code % 64, 17 + code / 64, std::string(1, static_cast<char>(code)),
            1 + code % 15 + (code % 7 == 0 ? 16 : 0), code % 11 == 0 ? 8 + code % 8 : code % 8);
  PutText(d, 60, 22, "Name:", 14, 2);
  PutText(d, 75, 22, std::string(6, '\xFE'), 14, 4);
  PutText(d, 65, 23, "Age:", 10);
  PutText(d, 10, 24, "<- Price" + std::string(63, '.') + "|", 13, 5);
  d.HasInputFields = true;
  d.InputFieldCount = 3;
  d.InputFields.Set(1, BuildInputField(FieldType::String, 75, 22, "Name", 10));
  d.InputFields.Set(2, BuildInputField(FieldType::Integer, 73, 23, "Age", 0));
  d.InputFields.Set(3, BuildInputField(FieldType::Real, 1, 24, "Price", 0));
  d.HasTeletype = true;
  d.TeletypeCount = 2;
  d.Teletypes.Set(1, {0, 15, 440, 1, 14, "never played"});
  d.Teletypes.Set(2, {kTeletypeCol, kTeletypeRow, 440, 1, 30, std::string(kTeletypeText)});
  return d;
}

bool AnyForeground(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

// What the pane shows while the form waits: the design's cells under the attribute rule, the
// teletype line over them, and the fields as blanks in the colours of their first cells. On a
// terminal without colours, the glyphs alone on the default background.
ExpectedScreen ExpectedWhileReading(const Design& d, bool colours) {
  ExpectedScreen expected;
  const auto put = [&](int col, int row, ExpectedCell cell) {
    expected.Put(col, row, colours ? cell : ExpectedCell{cell.ch, -1, 0, false});
  };
  for (int row = 1; row <= d.Used.LastRow; ++row)
    for (int col = d.Used.FirstCol; col <= d.Used.LastCol; ++col) {
      const std::uint8_t ch = d.CharGrid.Get(col, row);
      const int fore = d.ForeGrid.Get(col, row), back = d.BackGrid.Get(col, row);
      const bool any = AnyForeground(ch);
      put(col, row, {ch, any ? -1 : fore & 15, back & 7, !any && (fore >= 16 || back >= 8)});
    }
  for (std::size_t i = 0; i < kTeletypeText.size(); ++i)
    put(kTeletypeCol + static_cast<int>(i), kTeletypeRow,
        {static_cast<std::uint8_t>(kTeletypeText[i]), 14, 0, true});
  for (const PlacedField& field : DesignFields(d))
    for (int col = field.col; col < field.col + field.length; ++col)
      put(col, field.row, {' ', -1, d.BackGrid.Get(field.col, field.row) & 7, false});
  return expected;
}

enum class Kind { NcursesGcc, NcursesClang, Python };

struct Case {
  Kind kind;
  std::string term;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.kind == Kind::Python ? "python3" : c.kind == Kind::NcursesGcc ? "gcc" : "clang")
       << " TERM=" << c.term;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const char* kind = info.param.kind == Kind::Python        ? "Python"
                     : info.param.kind == Kind::NcursesGcc ? "NcursesGcc"
                                                            : "NcursesClang";
  std::string term = info.param.term;
  for (char& c : term)
    if (c == '-') c = '_';
  return std::string(kind) + "_" + term;
}

bool Installed(const std::vector<std::string>& argv) { return RunCommand(argv).status == 0; }

class CursesRun : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) return test::SkipOrFailWithout("tmux is missing");
    const std::string tool = GetParam().kind == Kind::Python       ? "python3"
                             : GetParam().kind == Kind::NcursesGcc ? "gcc"
                                                                   : "clang";
    if (!Installed({tool, "--version"})) return test::SkipOrFailWithout(tool + " is missing");
    ASSERT_FALSE(folder_.path().empty());
  }

  // Writes the design with the table's row and makes the command that runs it.
  void Prepare(const Design& design) {
    const bool python = GetParam().kind == Kind::Python;
    const WriterRow* row = FindWriterByExportName(python ? "python" : "ncurses");
    ASSERT_NE(row, nullptr);
    const GeneratedFile file = row->build(WriterInput{design, "DEMO", {}});
    const std::string name = python ? "DEMO.py" : "DEMO.c";
    std::ofstream(fs::path(folder_.path()) / name, std::ios::binary) << file.bytes;

    if (python) {
      command_ = "python3 DEMO.py";
      return;
    }
    const std::string cc = GetParam().kind == Kind::NcursesGcc ? "gcc" : "clang";
    const std::string in = "cd " + ShellQuote(folder_.path()) + " && ";
    const testing::CommandResult piece =
        RunCommand({"sh", "-c", in + cc + " -std=c99 -Wall -Wextra -Werror -DDEMO_NO_MAIN -c DEMO.c"},
                   milliseconds{60000});
    ASSERT_EQ(piece.status, 0) << piece.output;
    const testing::CommandResult built = RunCommand(
        {"sh", "-c", in + cc + " -std=c99 -Wall -Wextra -Werror DEMO.c -lformw -lncursesw -o demo"},
        milliseconds{60000});
    ASSERT_EQ(built.status, 0) << built.output;
    command_ = "./demo";
  }

  void Start() {
    marker_ = (fs::path(folder_.path()) / ".ended").string();
    const std::string shell = "cd " + ShellQuote(folder_.path()) + " && TERM=" + GetParam().term +
                              " " + command_ + "; touch " + ShellQuote(marker_) + "; exec sleep 600";
    pane_ = std::make_unique<testing::TmuxPane>(std::vector<std::string>{"sh", "-c", shell});
    ASSERT_TRUE(pane_->Started()) << pane_->Error();
  }

  PaneScreen Capture() const { return test::ParseCapturedPane(pane_->CaptureWithColours()); }

  // Waits until the pane shows `expected` exactly; the differences seen last, if it never does.
  std::vector<std::string> WaitForScreen(const ExpectedScreen& expected) const {
    std::vector<std::string> differences;
    for (int tries = 0; tries < 200; ++tries) {
      differences = expected.Differences(Capture());
      if (differences.empty()) break;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return differences;
  }

  // The last `lines` rows of the pane once the program has ended, joined with \n: what it
  // printed (a line longer than the pane comes back as the pane wrapped it; on a terminal
  // without an alternate screen the printed lines follow the screen drawn).
  std::string Printed(std::size_t lines) const {
    for (int tries = 0; tries < 200 && !fs::exists(marker_); ++tries)
      std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(fs::exists(marker_)) << pane_->Capture();
    std::vector<std::string> rows;
    std::string screen = pane_->Capture();
    for (std::size_t start = 0, end; start < screen.size(); start = end + 1) {
      end = std::min(screen.find('\n', start), screen.size());
      rows.push_back(screen.substr(start, end - start));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string printed;
    for (std::size_t i = rows.size() > lines ? rows.size() - lines : 0; i < rows.size(); ++i)
      printed += (printed.empty() ? "" : "\n") + rows[i];
    return printed;
  }

  test::TempFolder folder_{"velm-curses-run"};
  std::string command_;
  std::string marker_;
  std::unique_ptr<testing::TmuxPane> pane_;
};

TEST_P(CursesRun, EveryCellAsDesignedAndTheFieldsReadWhatWasTyped) {
  const Design design = EdgesDesign();
  Prepare(design);
  if (HasFatalFailure()) return;
  Start();
  if (HasFatalFailure()) return;
  const ExpectedScreen expected = ExpectedWhileReading(design, GetParam().term != "vt100");
  const std::vector<std::string> differences = WaitForScreen(expected);
  ASSERT_EQ(differences, std::vector<std::string>{});

  // The name: over-long (8 letters for 6 cells), one taken back and another typed.
  pane_->SendText("Abcdefgh");
  pane_->SendKeys({"BSpace"});
  pane_->SendText("X");
  pane_->SendKeys({"Tab"});
  // A whole number out of range is refused: Enter keeps the cursor in the field.
  pane_->SendText("40000");
  pane_->SendKeys({"Enter", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  pane_->SendText("-123");
  pane_->SendKeys({"Down"});
  pane_->SendText("2.5");
  // Up to the number and Down again: both are kept; Right to the end and one more digit.
  pane_->SendKeys({"Up", "Down", "Right", "Right", "Right"});
  pane_->SendText("5");
  pane_->SendKeys({"Enter"});
  const bool python = GetParam().kind == Kind::Python;
  const std::string printed = Printed(python ? 1 : 3);
  if (python)
    EXPECT_EQ(printed, R"({"Name": "AbcdeX", "Age": -123, "Price": 2.55})");
  else
    EXPECT_EQ(printed, "Name=AbcdeX\nAge=-123\nPrice=2.55");
}

// Fields named as the C headers' macros and globals, and twice alike, still give a program
// that builds, and a module that runs.
TEST_P(CursesRun, FieldNamesTheHeadersKeepStillBuild) {
  Design d = test::BlankDesign({1, 40, 1, 10});
  PutText(d, 1, 1, "Fields", 14);
  d.HasInputFields = true;
  const char* names[] = {"ERR", "errno", "OK", "stdscr", "KEY_UP", "A_BOLD", "OK", "9 lives", "_X"};
  for (const char* name : names) {
    const int slot = ++d.InputFieldCount;
    d.InputFields.Set(slot, BuildInputField(FieldType::Integer, 10, slot, name, 0));
  }
  Prepare(d);
  if (HasFatalFailure()) return;
  Start();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pane_->WaitFor("Fields"));
  pane_->SendText("7");
  for (std::size_t i = 0; i < std::size(names); ++i) pane_->SendKeys({"Enter"});
  const bool python = GetParam().kind == Kind::Python;
  std::string printed = Printed(python ? 2 : std::size(names));
  if (python) std::erase(printed, '\n');  // one line, wrapped at 80
  if (python)
    EXPECT_EQ(printed, R"({"ERR_": 7, "errno_": 0, "OK_": 0, "stdscr_": 0, "KEY_UP_": 0, "A_BOLD_": 0, "OK__2": 0, "_9_lives": 0, "_X_": 0})");
  else
    EXPECT_EQ(printed, "ERR_=7\nerrno_=0\nOK_=0\nstdscr_=0\nKEY_UP_=0\nA_BOLD_=0\nOK__2=0\n_9_lives=0\n_X_=0");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursesRun,
                         ::testing::Values(Case{Kind::NcursesGcc, "xterm-256color"},
                                           Case{Kind::NcursesGcc, "xterm"},
                                           Case{Kind::NcursesClang, "xterm-256color"},
                                           Case{Kind::Python, "xterm-256color"},
                                           Case{Kind::Python, "xterm"},
                                           Case{Kind::NcursesGcc, "vt100"},
                                           Case{Kind::Python, "vt100"}),
                         CaseName);

}  // namespace
}  // namespace velm
