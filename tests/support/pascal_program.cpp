/*
 * Compiles Pascal programs with fpc, runs them in a tmux pane and compares the screen they leave
 * with the one a Design calls for. A capture becomes a PaneScreen, with the terminal's colours
 * turned into PC colours; DrawnFrom builds the expected cells from the design's grids, and
 * Differences compares the two as Unicode characters and PC colours. Start has to come before
 * typing or capturing has any effect. It also sets up the marker file through which the shell in
 * the pane tells WaitForExit that the program is over.
 */
#include "support/pascal_program.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cp437.h"
#include "writers/row_walk.h"

namespace velm::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program that cannot be run, fails or outlasts ten seconds counts as absent.
bool Runs(const std::vector<std::string>& argv) {
  return testing::RunCommand(argv, milliseconds{10000}).status == 0;
}

// The one character a UTF-8 glyph holds; U+FFFD for a broken one.
char32_t DecodeUtf8(std::string_view text) {
  // A cell without a glyph reads as a space, so Differences takes it for a blank.
  if (text.empty()) return U' ';
  const Utf8Char read = ReadUtf8Char(text);
  // The character must use up the whole text: a valid one with bytes left over is also reported as
  // broken.
  return read.kind == Utf8Char::Kind::kCharacter && read.length == text.size() ? read.ch : U'\uFFFD';
}

// The terminal's colour numbers order red and blue the other way round from the PC's.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal colour (-1 the default, 0..15, 16 up from a 256-colour palette) as a PC colour.
int PcColour(int terminal, int default_colour) {
  // Palette colours from 16 up have no PC number here and are treated like the terminal's default.
  if (terminal < 0 || terminal > 15) return default_colour;
  // Terminal 1 gives PC 4; terminal 12 gives kAnsiToPc[4] + 8 = 9.
  return terminal < 8 ? kAnsiToPc[terminal] : kAnsiToPc[terminal - 8] + 8;
}

PaneCell ToPaneCell(const testing::StyledCell& styled) {
  PaneCell cell;
  cell.ch = DecodeUtf8(styled.glyph);
  int fore = PcColour(styled.fore, 7);
  if (styled.bold && fore < 8) fore += 8;  // bright colours come back as bold plus the dim one
  int back = PcColour(styled.back, 0);
  // Swapped only after bold has brightened the foreground, so the bright colour moves with it:
  // bold, reversed terminal colour 3 on the default becomes 6, then 14, and ends as 0 on 14.
  if (styled.reverse) std::swap(fore, back);
  cell.fore = fore;
  cell.back = back;
  cell.blink = styled.blink;
  return cell;
}

}  // namespace

const PascalTools& FindPascalTools() {
  // The tools are looked for once per test process. Both checks run even when the first fails, so
  // the message names everything that is missing.
  static const PascalTools tools = [] {
    PascalTools t;
    std::string missing;
    if (!Runs({t.fpc, "-iV"})) missing += "fpc (Debian package fp-compiler); ";
    if (!testing::TmuxAvailable()) missing += "tmux; ";
    t.available = missing.empty();
    if (!missing.empty()) t.missing = "missing: " + missing;
    return t;
  }();
  return tools;
}

CompileResult CompilePascalProgram(const PascalTools& tools, const std::string& folder,
                                   const std::string& file_name, std::string_view bytes) {
  CompileResult result;
  {
    // The block closes the source file before fpc opens it.
    std::ofstream out(fs::path(folder) / file_name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      result.log = "cannot write " + file_name + " in " + folder;
      return result;
    }
  }
  // fpc puts the object file and the program in the current folder.
  const testing::CommandResult fpc = testing::RunCommand(
      {"sh", "-c",
       "cd " + testing::ShellQuote(folder) + " && exec " + testing::ShellQuote(tools.fpc) +
           " -Mtp " + testing::ShellQuote(file_name)},
      milliseconds{30000});
  result.log = fpc.output;
  if (fpc.timed_out) result.log += "\n(fpc timed out)";
  // The program is named after the source without its extension: T.PAS gives T in the same folder.
  result.executable = (fs::path(folder) / fs::path(file_name).stem()).string();
  // Both are asked for, so that callers never get `ok` with a path that has nothing to run.
  result.ok = fpc.status == 0 && fs::exists(result.executable);
  return result;
}

// Positions are 1-based, and one outside the screen reads as a default cell, so callers need no
// range check of their own.
PaneCell PaneScreen::At(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > kRows) return PaneCell{};
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (col - 1))];
}

// Cells outside the screen are dropped, which lets ParseCapturedPane pass on a capture larger than
// the screen.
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
  const std::vector<std::vector<testing::StyledCell>> rows = testing::ParseStyledScreen(capture);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      screen.Set(static_cast<int>(c) + 1, static_cast<int>(r) + 1, ToPaneCell(rows[r][c]));
  return screen;
}

PascalProgramPane::PascalProgramPane(const PascalTools& tools) : tools_(tools) {}

PascalProgramPane::~PascalProgramPane() = default;

bool PascalProgramPane::Start(const std::string& folder, const std::string& executable,
                              std::string* error) {
  marker_ = (fs::path(folder) / ".velm-program-ended").string();
  // A marker left by an earlier run would make WaitForExit return at once. Having none to remove
  // is the normal case, so the error is ignored.
  std::error_code ignored;
  fs::remove(marker_, ignored);
  // The shell stays (sleeping) after the program, so the pane keeps its last screen as it
  // was; the marker tells WaitForExit that the program has ended.
  const std::string command = "cd " + testing::ShellQuote(folder) + " && " +
                              testing::ShellQuote(tools_.cp437run) + " " +
                              testing::ShellQuote(executable) + "; touch " +
                              testing::ShellQuote(marker_) + "; exec sleep 600";
  // The marker is touched after a semicolon, not &&, so a program that ends with an error status
  // counts as ended too.
  pane_ = std::make_unique<testing::TmuxPane>(std::vector<std::string>{"sh", "-c", command});
  if (!pane_->Started()) {
    if (error) *error = pane_->Error();
    return false;
  }
  return true;
}

PaneScreen PascalProgramPane::Capture() {
  return pane_ ? ParseCapturedPane(pane_->CaptureWithColours()) : PaneScreen{};
}

// The condition is tested before the clock, so it gets at least one look at the screen even with a
// timeout of 0.
bool PascalProgramPane::WaitUntil(const std::function<bool(const PaneScreen&)>& condition,
                                  int timeout_ms) {
  const auto deadline = Clock::now() + milliseconds(timeout_ms);
  for (;;) {
    if (condition(Capture())) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

void PascalProgramPane::Type(std::string_view text) {
  if (pane_) pane_->SendText(text);
}

void PascalProgramPane::PressEnter() { PressKey("Enter"); }

void PascalProgramPane::PressKey(const std::string& tmux_key) {
  if (pane_) pane_->SendKeys({tmux_key});
}

// False without a pane, leaving `last` alone; false at the timeout too, but then `last` gets the
// screen as it stands, for the failure message.
bool PascalProgramPane::WaitForExit(int timeout_ms, PaneScreen* last) {
  if (!pane_) return false;
  const auto deadline = Clock::now() + milliseconds(timeout_ms);
  while (!fs::exists(marker_)) {
    if (Clock::now() >= deadline) {
      if (last) *last = Capture();
      return false;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  // The program's last output may still be on its way into the pane: wait for two equal
  // captures in a row.
  std::string previous = pane_->CaptureWithColours();
  // At most 40 waits of 50 ms, about two seconds. A screen that is still changing then is accepted
  // as it is, and the result is still true, because the program has ended.
  for (int tries = 0; tries < 40; ++tries) {
    std::this_thread::sleep_for(milliseconds(50));
    const std::string now = pane_->CaptureWithColours();
    if (now == previous) break;
    previous = now;
  }
  if (last) *last = ParseCapturedPane(previous);
  return true;
}

// Each byte of `text` is a CP437 code and takes one column; the text runs on to the right without
// wrapping.
void ExpectedScreen::PutText(int col, int row, std::string_view text, int fore, int back) {
  for (const char c : text) Put(col++, row, {static_cast<std::uint8_t>(c), fore, back, false});
}

// Clips the used area to the grid and lists the cells of its rows that are not empty. Cells left
// out are not expected to be blank unless Differences is called with `rest_blank`.
ExpectedScreen ExpectedScreen::DrawnFrom(const Design& design) {
  ExpectedScreen expected;
  const UsedArea& used = design.Used;
  const int first_col = std::max<int>(used.FirstCol, 1);
  const int last_col = std::min<int>(used.LastCol, kGridColumns);
  if (first_col >= last_col) return expected;
  const int last_row = std::min<int>(used.LastRow, kGridRows);
  for (int row = std::max<int>(used.FirstRow, 1); row <= last_row; ++row) {
    if (RowIsEmpty(design, row, first_col, last_col)) continue;
    for (int col = first_col; col <= last_col; ++col) {
      const std::uint8_t ch = design.CharGrid.Get(col, row);
      const int fore = design.ForeGrid.Get(col, row);
      ExpectedCell cell;
      cell.ch = ch;
      const int back = design.BackGrid.Get(col, row);
      // Backgrounds 8 to 15 show as 0 to 7 and make the character blink, as does a foreground from
      // 16 up: 20 on 12 becomes a blinking 4 on 4.
      cell.back = back % 8;
      // A space shows only its background, so its foreground and blink keep the defaults of
      // ExpectedCell.
      if (ch != 32) {
        cell.fore = fore % 16;
        cell.blink = fore >= 16 || back >= 8;
      }
      expected.Put(col, row, cell);
    }
  }
  return expected;
}

// Goes row by row, so the differences come in reading order. Past `limit` the walk goes on but
// adds nothing, which keeps a wholly wrong screen from flooding the message.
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
        // For a cell nobody listed only the character counts: a space in any colours passes.
        if (rest_blank && got.ch != U' ')
          report(col, row, "expected a blank, shown " + describe(got.ch, got.fore, got.back, got.blink));
        continue;
      }
      const ExpectedCell& want = found->second;
      // The editor's own glyph for the code: the program must show what the editor shows.
      const char32_t want_ch = Cp437ToUnicode(want.ch);
      // A negative expected foreground means any, and then blink is not compared either; the
      // character and background must still match.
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
