#include "files/design_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/teletype.h"
#include "editor/output_file.h"
#include "files/ansi_import.h"
#include "files/design_json.h"
#include "files/file_to_load.h"
#include "platform/dos_files.h"

namespace velm {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFile = 26;  // ends a text file wherever it is not a cell's own byte
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDbaseBreak = "\n\r";

// ---- Writing -------------------------------------------------------------------------------

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
  out += kLineEnd;
}

void AppendCharacter(std::string& out, std::uint8_t ch) {
  out.push_back(static_cast<char>(ch));
  out += kLineEnd;
}

void AppendText(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

// The dBASE snippet as its two physical lines need it: with one LF CR inside. A snippet cut
// before its break (or between the LF and the CR) gets the break completed at its end.
std::string DbaseSnippetForFile(const std::string& snippet) {
  if (snippet.find(kDbaseBreak) != std::string::npos) return snippet;
  if (!snippet.empty() && snippet.back() == kLineFeed) return snippet + kCarriageReturn;
  return snippet + std::string(kDbaseBreak);
}

// The editor keeps its counts within the tables; were one outside, the file would still hold
// only records that read back.
int SlotCount(int count) { return std::clamp(count, 0, kTableSlots); }

// One of the ten header lines: the number written for the design, and where the number read
// back goes.
struct HeaderLine {
  int (*write)(const Design&);
  void (*read)(Design&, std::int16_t);
};

constexpr std::array<HeaderLine, 10> kHeaderLines = {{
    {[](const Design& d) -> int { return d.Used.FirstCol; }, [](Design& d, std::int16_t v) { d.Used.FirstCol = v; }},
    {[](const Design& d) -> int { return d.Used.LastCol; }, [](Design& d, std::int16_t v) { d.Used.LastCol = v; }},
    {[](const Design& d) -> int { return d.Used.FirstRow; }, [](Design& d, std::int16_t v) { d.Used.FirstRow = v; }},
    {[](const Design& d) -> int { return d.Used.LastRow; }, [](Design& d, std::int16_t v) { d.Used.LastRow = v; }},
    {[](const Design& d) -> int { return d.CurFore; }, [](Design& d, std::int16_t v) { d.CurFore = v; }},
    {[](const Design& d) -> int { return d.CurBack; }, [](Design& d, std::int16_t v) { d.CurBack = v; }},
    {[](const Design& d) { return SlotCount(d.InputFieldCount); },
     [](Design& d, std::int16_t v) { d.InputFieldCount = v; }},
    {[](const Design& d) { return SlotCount(d.TeletypeCount); },
     [](Design& d, std::int16_t v) { d.TeletypeCount = v; }},
    {[](const Design& d) { return d.HasInputFields ? 1 : 0; },
     [](Design& d, std::int16_t v) { d.HasInputFields = v >= 1; }},
    {[](const Design& d) { return d.HasTeletype ? 1 : 0; },
     [](Design& d, std::int16_t v) { d.HasTeletype = v >= 1; }},
}};

// ---- Reading -------------------------------------------------------------------------------

// The decimal integer the whole token spells, within 16 bits; nothing otherwise.
std::optional<std::int16_t> ParseDecimal(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) return std::nullopt;
  long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
    value = value * 10 + (token[i] - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// An optional sign and one or more digits: a number, whatever its size.
bool IsDecimalSpelling(std::string_view token) {
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the three kinds of line. A line ends at CR, and one LF right after it belongs to that
// end; character 26 ends the file except where it is a cell's own byte. Past the end a number
// reads as 0, a text as empty and a character as 26.
class DesignFileReader {
 public:
  explicit DesignFileReader(std::string_view bytes) : bytes_(bytes) {}

  // False when the token is not a 16-bit decimal integer; BadLine() then tells where it is.
  bool Number(std::int16_t& value) {
    while (pos_ < bytes_.size() && IsBlankOrControl(bytes_[pos_])) {
      if (bytes_[pos_] == kEndOfFile) EndFile();
      else ++pos_;
    }
    value = 0;
    if (pos_ == bytes_.size()) return true;
    const std::size_t start = pos_;
    while (pos_ < bytes_.size() && !IsBlankOrControl(bytes_[pos_])) ++pos_;
    const std::optional<std::int16_t> number = ParseDecimal(bytes_.substr(start, pos_ - start));
    if (!number) {
      bad_line_ = LineAt(start);
      bad_is_big_number_ = IsDecimalSpelling(bytes_.substr(start, pos_ - start));
      return false;
    }
    value = *number;
    SkipRestOfLine();
    return true;
  }

  // The one byte after the previous line end, whatever it is.
  std::uint8_t Character() {
    if (pos_ == bytes_.size()) return static_cast<std::uint8_t>(kEndOfFile);
    const auto ch = static_cast<std::uint8_t>(bytes_[pos_++]);
    SkipRestOfLine();
    return ch;
  }

  // Up to the next CR, at most 80 characters kept; an LF not after a CR is a character.
  std::string Text() { return Line(false); }

  // The first line of a dBASE record. When it ends in the LF CR break, an LF right after the
  // break is the second command's own first character, not part of a line end.
  std::string DbaseFirstLine() { return Line(true); }

  int BadLine() const { return bad_line_; }
  // The refused token spells a decimal number that 16 bits cannot hold.
  bool BadIsBigNumber() const { return bad_is_big_number_; }

 private:
  void EndFile() { pos_ = bytes_.size(); }

  std::string Line(bool keep_line_feed_after_break) {
    std::string text;
    char before = 0;
    while (pos_ < bytes_.size()) {
      const char c = bytes_[pos_];
      if (c == kEndOfFile) {
        EndFile();
        break;
      }
      ++pos_;
      if (c == kCarriageReturn) {
        if (!(keep_line_feed_after_break && before == kLineFeed)) SkipLineFeed();
        break;
      }
      if (text.size() < kMaxText) text.push_back(c);
      before = c;
    }
    return text;
  }

  void SkipLineFeed() {
    if (pos_ < bytes_.size() && bytes_[pos_] == kLineFeed) ++pos_;
  }

  void SkipRestOfLine() {
    while (pos_ < bytes_.size()) {
      const char c = bytes_[pos_];
      if (c == kEndOfFile) {
        EndFile();
        return;
      }
      ++pos_;
      if (c == kCarriageReturn) {
        SkipLineFeed();
        return;
      }
    }
  }

  // Physical line number, counted by the CRs that end lines.
  int LineAt(std::size_t pos) const {
    return 1 + static_cast<int>(std::count(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos),
                                           kCarriageReturn));
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  int bad_line_ = 0;
  bool bad_is_big_number_ = false;
};

// The snippet rebuilt from its two lines: the LF that ends the first is the break's own.
std::string RebuildDbaseSnippet(std::string first, const std::string& second) {
  if (!first.empty() && first.back() == kLineFeed) first.pop_back();
  return CutText(first + std::string(kDbaseBreak) + second);
}

// Every bound where a cell can be, or, for an empty area, where the first cursor move grows it
// from (the area of a fresh start is columns 80 to 0, rows 24 to 0).
bool AreaFitsTheScreen(const UsedArea& used) {
  auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  return within(used.FirstCol, 1, kGridColumns) && within(used.LastCol, 0, kGridColumns) &&
         within(used.FirstRow, 1, kGridRows) && within(used.LastRow, 0, kGridRows);
}

DesignFileRead Refused(std::string reason) {
  DesignFileRead read;
  read.reason = std::move(reason);
  return read;
}

DesignFileRead NotANumber(const DesignFileReader& in) {
  const std::string line = "line " + std::to_string(in.BadLine());
  if (in.BadIsBigNumber()) return Refused(line + " is a number outside -32768 to 32767");
  return Refused(line + " is not a number");
}

// ---- The editor's side ---------------------------------------------------------------------

// The loaded design in place of the old one, with the draw character, which no design file
// holds, kept.
void InstallDesign(Design& target, const LoadedDesign& loaded) {
  const std::uint8_t draw_char = loaded.HoldsDrawChar ? loaded.design.DrawChar : target.DrawChar;
  target = loaded.design;
  target.DrawChar = draw_char;
}

// Notes the design file as it now stands on disk, for MayReplace.
void NoteDiskVersion(EditorState& st, const std::string& name) {
  st.DiskVersion.reset();
  if (const auto path = WrittenPath(name))
    if (const auto stamp = StampOf(*path)) st.DiskVersion = DesignOnDisk{*path, *stamp};
}

// Whether F may replace the file: yes unless it is the one this editor last loaded or saved
// and another program has replaced or changed it since; then the user is asked, so a second
// editor's work is not lost without a word.
bool MayReplace(Editor& ed, const std::string& name) {
  const std::optional<DesignOnDisk>& known = ed.state.DiskVersion;
  if (!known) return true;
  const auto path = WrittenPath(name);
  if (!path || *path != known->path) return true;
  const auto now = StampOf(*path);
  if (!now || *now == known->stamp) return true;
  constexpr std::string_view kQuestion = " changed on disk since it was loaded. Replace it? (Y/N) ";
  // A long name gives way to its last part, so the question is seen whole.
  const std::string shown = name.size() + kQuestion.size() < kScreenColumns ? name : std::string(DosBaseName(name));
  ClearMessageLine(ed);
  ed.console.TextColor(14);
  ed.console.Write(shown + std::string(kQuestion));
  return AskYesNo(ed);
}

// A load that stops before the design is touched still ends with kForeAfterLoad.
void EndRefusedLoad(Editor& ed) {
  ed.design.CurFore = kForeAfterLoad;
  ShowStatusLine(ed);
}

// Clears the screen, puts the loaded design in place, redraws it and plays its teletype lines.
void ShowLoadedDesign(Editor& ed, const std::string& name, const LoadedDesign& loaded) {
  Console& con = ed.console;
  con.TextBackground(0);
  con.ClrScr();
  InstallDesign(ed.design, loaded);
  con.TextColor(ed.design.CurFore);
  ClearMessageLine(ed);
  con.Write("LOADING " + name);
  RedrawDesign(ed);
  for (int slot = 1; slot <= ed.design.TeletypeCount; ++slot) {
    const TeletypeLine line = ed.design.Teletypes.Get(slot);
    SetCellColours(con, line.Fore, kTeletypeBackground);
    // A key typed during playback stays waiting, so each later line stops at once too.
    if (PlaysBack(line))
      PlayTeletypeLine(ed, line.Col, line.Row, line.Frequency, line.DelayFactor, line.Text);
  }
  ed.design.CurFore = kForeAfterLoad;
  con.TextColor(kForeAfterLoad);
  ShowStatusLine(ed);
}

}  // namespace

std::string DesignFileBytes(const Design& design) {
  std::string out;
  const UsedArea& used = design.Used;
  const int fields = SlotCount(design.InputFieldCount);
  const int teletypes = SlotCount(design.TeletypeCount);
  for (const HeaderLine& line : kHeaderLines) AppendNumber(out, line.write(design));
  for (int col = used.FirstCol; col <= used.LastCol; ++col) {
    for (int row = used.FirstRow; row <= used.LastRow; ++row) {
      AppendNumber(out, design.ForeGrid.Get(col, row));
      AppendNumber(out, design.BackGrid.Get(col, row));
      AppendCharacter(out, design.CharGrid.Get(col, row));
    }
  }
  for (int slot = 1; slot <= fields; ++slot) {
    const InputField field = design.InputFields.Get(slot);
    AppendText(out, field.PascalSnippet);
    AppendText(out, field.BasicSnippet);
    AppendText(out, DbaseSnippetForFile(field.DbaseSnippet));
    AppendText(out, field.PrologSnippet);
  }
  for (int slot = 1; slot <= teletypes; ++slot) {
    const TeletypeLine line = design.Teletypes.Get(slot);
    AppendNumber(out, line.Col);
    AppendNumber(out, line.Row);
    AppendNumber(out, line.Frequency);
    AppendNumber(out, line.DelayFactor);
    AppendText(out, line.Text);
    AppendNumber(out, line.Fore);
  }
  return out;
}

DesignFileRead ReadDesignFile(std::string_view bytes) {
  if (bytes.empty()) return Refused("the file is empty");
  if (LooksLikeJson(bytes)) return ReadDesignJson(bytes);
  // A file whose lines end in LF alone (written on Linux by hand or by a script) would read as
  // one line; say so rather than name the damage that follows from it.
  if (bytes.find(kCarriageReturn) == std::string_view::npos &&
      bytes.find(kLineFeed) != std::string_view::npos)
    return Refused("lines must end in CR LF, not LF alone");
  DesignFileRead read;
  Design& d = read.loaded.design;
  ResetDesign(d);
  DesignFileReader in(bytes);

  std::array<std::int16_t, kHeaderLines.size()> header{};
  for (std::int16_t& value : header)
    if (!in.Number(value)) return NotANumber(in);
  for (std::size_t i = 0; i < header.size(); ++i) kHeaderLines[i].read(d, header[i]);
  const UsedArea used = d.Used;
  if (!AreaFitsTheScreen(used))
    return Refused("used area " + std::to_string(used.FirstCol) + ".." + std::to_string(used.LastCol) +
                   " x " + std::to_string(used.FirstRow) + ".." + std::to_string(used.LastRow) +
                   " lies outside the screen");
  if (d.InputFieldCount < 0 || d.InputFieldCount > kTableSlots)
    return Refused("input field count " + std::to_string(d.InputFieldCount) + " is not 0 to 100");
  if (d.TeletypeCount < 0 || d.TeletypeCount > kTableSlots)
    return Refused("teletype count " + std::to_string(d.TeletypeCount) + " is not 0 to 100");

  for (int col = used.FirstCol; col <= used.LastCol; ++col) {
    for (int row = used.FirstRow; row <= used.LastRow; ++row) {
      std::int16_t cell_fore = 0;
      std::int16_t cell_back = 0;
      if (!in.Number(cell_fore) || !in.Number(cell_back)) return NotANumber(in);
      const auto back_byte = static_cast<std::uint8_t>(cell_back & 0xFF);
      d.ForeGrid.Set(col, row, static_cast<std::uint8_t>(cell_fore & 0xFF));
      // 8 to 15 are the editor's own backgrounds (blinking ones from an ANSI screen).
      d.BackGrid.Set(col, row, back_byte >= 16 ? 0 : back_byte);
      d.CharGrid.Set(col, row, in.Character());
    }
  }

  for (int slot = 1; slot <= d.InputFieldCount; ++slot) {
    InputField field;
    field.PascalSnippet = in.Text();
    field.BasicSnippet = in.Text();
    std::string dbase_first = in.DbaseFirstLine();
    field.DbaseSnippet = RebuildDbaseSnippet(std::move(dbase_first), in.Text());
    field.PrologSnippet = in.Text();
    d.InputFields.Set(slot, field);
  }

  for (int slot = 1; slot <= d.TeletypeCount; ++slot) {
    TeletypeLine line;
    if (!in.Number(line.Col) || !in.Number(line.Row) || !in.Number(line.Frequency) ||
        !in.Number(line.DelayFactor))
      return NotANumber(in);
    line.Text = in.Text();
    if (!in.Number(line.Fore)) return NotANumber(in);
    d.Teletypes.Set(slot, line);
  }

  read.ok = true;
  return read;
}

bool PlaysBack(const TeletypeLine& line) { return line.Col > 0 && line.Row > 0; }

void SaveDesign(Editor& ed) {
  const std::string name = FileNameWithDefault(ed.state, kDesignExtension);
  if (!MayReplace(ed, name)) {
    ShowStatusLine(ed);
    return;
  }
  ShowMessage(ed, "Saving " + name);
  if (WriteOutputFile(ed, name, DesignFileBytes(ed.design), OutputKind::Design))
    NoteDiskVersion(ed.state, name);
  ShowStatusLine(ed);
}

void LoadDesign(Editor& ed) {
  Console& con = ed.console;
  ClearMessageLine(ed);
  con.TextColor(15);
  con.Write("File Name to load --> ");
  LoadNamedDesign(ed, con.Readln(kMaxText));
}

void LoadNamedDesign(Editor& ed, std::string_view typed) {
  Console& con = ed.console;
  EditorState& st = ed.state;
  st.ProgramName = UpperStr(typed);

  // An ANSI screen is named as typed; it too is looked up before anything is reset, so a
  // mistyped name keeps the design.
  const bool ansi_screen = IsAnsiScreenName(st.ProgramName);
  const std::string name =
      ansi_screen ? st.ProgramName : FileNameWithDefault(st, kDesignExtension);
  if (!FileExists(name)) {
    Beep(ed);
    ClearMessageLine(ed);
    con.Write("File not found");
    con.Delay(1000);
    EndRefusedLoad(ed);
    return;
  }
  if (ansi_screen) {
    ImportAnsiScreen(ed, name);
    ed.design.CurFore = kForeAfterLoad;
    return;
  }
  // The whole file is read and checked before anything changes, so a refused file leaves the
  // design and the screen as they were.
  const std::optional<std::string> bytes =
      ReadFileToLoad(ed, name, kMaxDesignFileBytes, "too large for a design file");
  if (!bytes) {
    EndRefusedLoad(ed);
    return;
  }
  const DesignFileRead read = ReadDesignFile(*bytes);
  if (!read.ok) {
    ReportFileError(ed, "Cannot load " + name, read.reason);
    EndRefusedLoad(ed);
    return;
  }
  NoteDiskVersion(st, name);
  ShowLoadedDesign(ed, name, read.loaded);
}

}  // namespace velm
