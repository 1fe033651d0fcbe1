#include "files/ascii_import.h"

#include <algorithm>
#include <optional>

#include "commands/rectangles.h"
#include "editor/off_screen_editor.h"
#include "files/file_to_load.h"
#include "platform/dos_files.h"

namespace velm {

namespace {

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEndOfFile = 26;
constexpr std::uint8_t kBlank = 32;
constexpr std::size_t kTabWidth = 8;

// Cursor mode, the cursor position kept in the anchor, and the used area the whole design
// area. A last column of 80, which only a loaded or imported screen gives, stays 80: lowering
// it would drop that column from every redraw and save.
void PrepareImport(Editor& ed) {
  EditorState& st = ed.state;
  UsedArea& used = ed.design.Used;
  st.CursorMode = true;
  ed.console.TextColor(ed.design.CurFore);
  st.AnchorCol = st.CursorCol;
  st.AnchorRow = st.CursorRow;
  used.FirstCol = 1;
  used.LastCol = used.LastCol == kGridColumns ? kGridColumns : kGridColumns - 1;
  used.FirstRow = 1;
  used.LastRow = kImportRows;
}

void PutCursorBack(Editor& ed) {
  EditorState& st = ed.state;
  st.CursorCol = st.AnchorCol;
  st.CursorRow = st.AnchorRow;
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
}

// The attribute a redraw gives a cell of colour CurFore on background `back`. The console's
// own background is whatever the last command left (often the cell the cursor block was on),
// so showing the imported text on it would show colours the design does not hold.
std::uint8_t ShownAttribute(Editor& ed, int back) { return CellAttribute(ed.design.CurFore, back); }

// Non-blank characters go into the design in CurFore (BackGrid is left alone) and onto the
// screen as a redraw shows them. They go straight into the cell, so a control character
// shows as its glyph, as the design holds it, instead of acting on the console.
void LayOver(Editor& ed, const AsciiText& text) {
  Design& d = ed.design;
  Console& con = ed.console;
  const auto fore = static_cast<std::uint8_t>(ed.design.CurFore & 0xFF);
  con.TextColor(ed.design.CurFore);
  if (text.longest > d.Used.LastCol) d.Used.LastCol = static_cast<std::int16_t>(text.longest);
  for (int row = 1; row <= kImportRows; ++row) {
    const std::string& line = text.rows[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto ch = static_cast<std::uint8_t>(line[i]);
      if (ch == kBlank) continue;
      const int col = static_cast<int>(i) + 1;
      d.CharGrid.Set(col, row, ch);
      d.ForeGrid.Set(col, row, fore);
      con.Screen().Put(col, row, {ch, ShownAttribute(ed, d.BackGrid.Get(col, row))});
    }
  }
}

}  // namespace

void AsciiLines::EndLine() {
  ++line_;
  line_length_ = 0;
}

void AsciiLines::Place(std::uint8_t code, bool missing) {
  if (line_length_ == kMaxText) return;
  ++line_length_;
  text_.longest = std::max(text_.longest, static_cast<int>(line_length_));
  if (line_ >= text_.rows.size()) return;
  text_.rows[line_].push_back(static_cast<char>(code));
  if (missing) ++text_.missing;
}

void AsciiLines::Put(TextChar c) {
  if (ended_) return;
  const bool lf_of_cr = after_cr_ && !c.glyph && c.code == kLineFeed;
  after_cr_ = false;
  if (lf_of_cr) return;
  if (!c.glyph) {
    if (c.code == kEndOfFile) {
      ended_ = true;
      return;
    }
    if (c.code == kCarriageReturn || c.code == kLineFeed) {
      after_cr_ = c.code == kCarriageReturn;
      EndLine();
      return;
    }
    if (c.code == kTab) {
      const std::size_t stop = std::min<std::size_t>(kMaxText, (line_length_ / kTabWidth + 1) * kTabWidth);
      while (line_length_ < stop) Place(kBlank, false);
      return;
    }
  }
  Place(c.code, c.missing);
}

bool AsciiLines::Complete() const {
  return ended_ ||
         (line_ >= text_.rows.size() && text_.longest == static_cast<int>(kMaxText));
}

void AsciiTextReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (cp437_.Ended()) return;  // a 26 ends both readings: it is the same byte in both
    const auto byte = static_cast<std::uint8_t>(c);
    cp437_.Put(Cp437TextChar(byte));
    if (decoder_.Broken()) continue;
    const std::optional<char32_t> ch = decoder_.Take(byte);
    if (!ch) continue;
    const bool byte_order_mark = first_char_ && *ch == kByteOrderMark;
    first_char_ = false;
    if (!byte_order_mark) utf8_.Put(Utf8TextChar(*ch));
  }
}

bool AsciiTextReader::Complete() const {
  return cp437_.Ended() || (decoder_.Broken() && cp437_.Complete());
}

const AsciiText& AsciiTextReader::Result() const {
  return decoder_.IsUtf8Text() ? utf8_.Text() : cp437_.Text();
}

std::optional<AsciiText> ReadAsciiFile(const std::string& path, FileError& error) {
  AsciiTextReader reader;
  const bool read = ReadHostFileInPieces(
      path,
      [&](std::string_view piece) {
        reader.Feed(piece);
        return !reader.Complete();
      },
      &error);
  if (!read) return std::nullopt;
  return reader.Result();
}

AsciiText ReadAsciiText(std::string_view bytes) {
  AsciiTextReader reader;
  reader.Feed(bytes);
  return reader.Result();
}

void ImportAscii(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  PrepareImport(ed);
  ClearMessageLine(ed);
  con.Write("Filename to import --> ");
  st.ProgramName = con.Readln(kMaxText);
  const std::string name = FileNameWithDefault(st, kAsciiExtension);

  const std::optional<std::string> path = FindExistingFile(name);
  if (!path) {
    Beep(ed);
    ClearMessageLine(ed);
    // Kept to row 1: a long name gives way from its front rather than run onto the design.
    constexpr std::string_view kFile = "File ", kNotFound = " not found.";
    con.Write(std::string(kFile) +
              NameWithin(name, kScreenColumns - 1 - kFile.size() - kNotFound.size()) +
              std::string(kNotFound));
    con.Delay(2000);
    ShowStatusLine(ed);
    PutCursorBack(ed);
    return;
  }
  // The file is read before anything is asked or erased, so one that cannot be read leaves
  // the design as it was.
  FileError error;
  const std::optional<AsciiText> text = ReadAsciiFile(*path, error);
  if (!text) {
    ReportFileError(ed, "Cannot read " + name, error.reason);
    ShowStatusLine(ed);
    PutCursorBack(ed);
    return;
  }

  ClearMessageLine(ed);
  con.Write("Do you want to Merge new file in with this screen? (Y/N) ");
  if (!AskYesNo(ed)) {
    // EraseAll asks its own question; declined too, the file is merged all the same.
    EraseAll(ed);
    // A confirmed erase put the cursor at 40, 12 and made the used area one cell.
    PrepareImport(ed);
  }
  LayOver(ed, *text);
  ShowStatusLine(ed);
  ReportMissingGlyphs(ed, text->missing);
  PutCursorBack(ed);
}

Design AsciiTextDesign(const AsciiText& text) {
  OffScreenEditor off_screen;
  PrepareImport(off_screen.ed);
  LayOver(off_screen.ed, text);
  return off_screen.ed.design;
}

}  // namespace velm
