#include "files/ansi_import.h"

#include <cstdint>
#include <optional>
#include <string>

#include "editor/off_screen_editor.h"
#include "files/ansi_interpreter.h"
#include "files/file_to_load.h"
#include "platform/cp437.h"

namespace velm {

namespace {

// Far beyond any screen (the longest animations stay under a megabyte), small enough to read
// into memory at once.
constexpr std::uintmax_t kMaxAnsiFileBytes = 16u << 20;

constexpr char kEndOfFile = 26;
constexpr std::uint16_t kColourSegment = 0xB800, kMonochromeSegment = 0xB000;

// Every cell of the screen into the grids, the attribute split into its two halves.
void CaptureScreen(const ScreenMemory& screen, Design& design) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenColumns; ++col) {
      const ScreenCell cell = screen.At(col, row);
      design.CharGrid.Set(col, row, cell.ch);
      design.ForeGrid.Set(col, row, static_cast<std::uint8_t>(cell.attr & 0x0F));
      design.BackGrid.Set(col, row, static_cast<std::uint8_t>(cell.attr >> 4));
    }
}

}  // namespace

namespace {

// The picture drawn on a cleared screen and captured into a reset design; the count of UTF-8
// characters code page 437 lacks.
std::size_t DrawAndCapture(Editor& ed, std::string_view bytes) {
  Console& con = ed.console;
  ed.design.Used = UsedArea{1, 80, 1, 24};
  ed.state.VideoSegment = IsColorMode(con) ? kColourSegment : kMonochromeSegment;
  ResetDesign(ed.design);
  // Pictures are drawn as on a screen the ANSI driver has just cleared: the prompt and the old
  // design do not show through, and the first row is row 1.
  con.TextColor(7);
  con.TextBackground(0);
  con.ClrScr();
  // What is drawn ends at the first 26, so the encoding and the line ends are judged by the
  // text before it. A picture with no CR at all was written on Linux, where a terminal shows
  // each LF as a new line: the PC's LF, which keeps the column, would make a staircase of it.
  const std::string_view drawn = bytes.substr(0, bytes.find(kEndOfFile));
  const AnsiText text = IsUtf8Text(drawn) ? AnsiText::kUtf8 : AnsiText::kCp437;
  const AnsiLineFeed line_feed =
      drawn.find('\r') == std::string_view::npos ? AnsiLineFeed::kNewLine : AnsiLineFeed::kKeepsColumn;
  const std::size_t missing = InterpretAnsi(con, bytes, text, line_feed);
  CaptureScreen(con.Screen(), ed.design);
  return missing;
}

}  // namespace

void ImportAnsiScreen(Editor& ed, std::string_view name) {
  // Read before anything changes, so a file that cannot be read leaves the design as it was.
  const std::optional<std::string> bytes =
      ReadFileToLoad(ed, name, kMaxAnsiFileBytes, "too large for an ANSI screen");
  if (!bytes) return;
  ReportMissingGlyphs(ed, DrawAndCapture(ed, *bytes));
}

Design AnsiScreenDesign(std::string_view bytes) {
  OffScreenEditor off_screen;
  DrawAndCapture(off_screen.ed, bytes);
  return off_screen.ed.design;
}

}  // namespace velm
