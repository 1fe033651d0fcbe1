#include "files/ansi_import.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "files/ansi_interpreter.h"
#include "platform/dos_files.h"

namespace velm {

namespace {

// Far beyond any screen (the longest animations stay under a megabyte), small enough to read
// into memory at once.
constexpr std::uintmax_t kMaxAnsiFileBytes = 16u << 20;

constexpr std::uint16_t kColourSegment = 0xB800, kMonochromeSegment = 0xB000;

std::optional<std::string> ReadAnsiFile(Editor& ed, std::string_view name) {
  if (const auto path = FindExistingFile(name)) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (!error && size > kMaxAnsiFileBytes) {
      ReportFileError(ed, "Cannot load " + std::string(name), "too large for an ANSI screen");
      return std::nullopt;
    }
  }
  FileError error;
  std::optional<std::string> bytes = ReadWholeFile(name, &error);
  if (!bytes) ReportFileError(ed, "Cannot read " + std::string(name), error.reason);
  return bytes;
}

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

void ImportAnsiScreen(Editor& ed, std::string_view name) {
  // Read before anything changes, so a file that cannot be read leaves the design as it was.
  const std::optional<std::string> bytes = ReadAnsiFile(ed, name);
  if (!bytes) return;
  Console& con = ed.console;
  ed.design.Used = UsedArea{1, 80, 1, 24};
  ed.state.VideoSegment = IsColorMode(con) ? kColourSegment : kMonochromeSegment;
  ResetDesign(ed.design);
  // Pictures are drawn as on a screen the ANSI driver has just cleared: the prompt and the old
  // design do not show through, and the first row is row 1.
  con.TextColor(7);
  con.TextBackground(0);
  con.ClrScr();
  InterpretAnsi(con, *bytes);
  CaptureScreen(con.Screen(), ed.design);
}

}  // namespace velm
