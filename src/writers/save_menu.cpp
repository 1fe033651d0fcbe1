#include "writers/save_menu.h"

#include <algorithm>

#include "files/design_file.h"
#include "writers/ansi_writer.h"
#include "writers/ascii_writer.h"
#include "writers/asm_writer.h"
#include "writers/basic_writer.h"
#include "writers/c_writer.h"
#include "writers/dbase_writer.h"
#include "writers/pascal_writer.h"
#include "writers/prolog_writer.h"

namespace velm {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr int kTrimTopRow = 1, kTrimBottomRow = 24;  // row 25 is never looked at
constexpr std::int16_t kSingleRowTrim = 12;

// The menu line's pieces: white (15) letters, each the key of the yellow (14) text after it.
struct MenuPiece {
  std::string_view text;
  int colour;
};
constexpr MenuPiece kSaveMenuLine[] = {
    {"P", 15}, {"ascal ", 14},    {"B", 15}, {"asic ", 14}, {"F", 15}, {"ile ", 14},
    {"E", 15}, {"ANSI ", 14},     {"D", 15}, {"dB ", 14},   {"L", 15}, {"Prolog ", 14},
    {"M", 15}, {"asm ", 14},      {"C", 15}, {"Language ", 14},
    {"A", 15}, {"scii ", 14},     {"(P/B/D/E/I/L/M/C/A)?", 15},
};

// A writer returns false when its file could not be written.
using SaveAction = bool (*)(Editor&);

struct SaveMenuEntry {
  std::uint8_t key;          // upper case
  std::string_view message;  // non-empty: shown first, and the used rows are trimmed
  SaveAction action;
};

bool SaveDesignEntry(Editor& ed) {
  SaveDesign(ed);
  return true;
}

bool WriteAsciiEntry(Editor& ed) { return WriteAsciiFile(ed, ed.state.ProgramName); }

// One line per output; a key without a line does nothing.
constexpr SaveMenuEntry kSaveMenuEntries[] = {
    {'P', "Write standard Pascal program.", WritePascalProgram},
    {'B', "Write BASIC program.", WriteBasicProgram},
    {'C', "Write C program.", WriteCProgram},
    {'M', "Write Assembler program.", WriteAsmProgram},
    {'D', "Write dBASE III Plus program.", WriteDbaseProgram},
    {'L', "Write Prolog program.", WritePrologProgram},
    {'E', "Write ANSI file.", WriteAnsiFile},
    {'A', {}, WriteAsciiEntry},
    {'F', {}, SaveDesignEntry},
};

const SaveMenuEntry* FindSaveMenuEntry(std::uint8_t key) {
  for (const SaveMenuEntry& entry : kSaveMenuEntries)
    if (entry.key == Upcase(key)) return &entry;
  return nullptr;
}

// Only F writes a design file: every other output refuses a name that would replace one, so
// a design saved as MINE.VSD cannot be overwritten by a program of that name.
bool RefusesDesignFileName(Editor& ed, const SaveMenuEntry& entry) {
  if (entry.action == SaveDesignEntry || !IsDesignFileName(ed.state.ProgramName)) return false;
  ShowWarning(ed, "Not written: " + ed.state.ProgramName + " is a design file (F saves designs)");
  ShowStatusLine(ed);
  return true;
}

void RunSaveMenuEntry(Editor& ed, const SaveMenuEntry& entry) {
  if (RefusesDesignFileName(ed, entry)) return;
  if (entry.message.empty()) {
    entry.action(ed);
    return;
  }
  ClearMessageLine(ed);
  ed.console.Write(entry.message);
  const UsedArea before = ed.design.Used;
  TrimUsedRows(ed.design);
  // A save that wrote nothing leaves the design as it was.
  if (!entry.action(ed)) ed.design.Used = before;
}

}  // namespace

void SaveMenu(Editor& ed) {
  Console& con = ed.console;
  EditorState& st = ed.state;
  con.TextColor(14);
  ClearMessageLine(ed);
  con.Write("Program name --> ");
  st.ProgramName = UpperStr(con.Readln(kMaxText));
  con.TextBackground(0);
  ClearMessageLine(ed);
  for (const MenuPiece& piece : kSaveMenuLine) {
    con.TextColor(piece.colour);
    con.Write(piece.text);
  }
  con.TextColor(14);
  st.LastKey = con.ReadKey();
  if (const SaveMenuEntry* entry = FindSaveMenuEntry(st.LastKey)) RunSaveMenuEntry(ed, *entry);
  con.TextColor(ed.design.CurFore);
}

bool RowIsEmpty(const Design& design, int row, int first_col, int last_col) {
  if (row < 1 || row > kGridRows) return true;
  const CellRange span = OnGrid(first_col, last_col, row, row);
  for (int col = span.first_col; col <= span.last_col; ++col) {
    if (design.CharGrid.Get(col, row) != kBlank || design.ForeGrid.Get(col, row) != 0 ||
        design.BackGrid.Get(col, row) != 0)
      return false;
  }
  return true;
}

void TrimUsedRows(Design& design) {
  UsedArea& used = design.Used;
  auto holds_content = [&](int row) {
    return !RowIsEmpty(design, row, used.FirstCol, used.LastCol);
  };
  for (int row = kTrimTopRow; row <= kTrimBottomRow; ++row) {
    if (holds_content(row)) {
      used.FirstRow = static_cast<std::int16_t>(row);
      break;
    }
  }
  for (int row = kTrimBottomRow; row >= kTrimTopRow; --row) {
    if (holds_content(row)) {
      used.LastRow = static_cast<std::int16_t>(row);
      break;
    }
  }
  if (used.FirstRow > used.LastRow) {
    used.FirstRow = kSingleRowTrim;
    used.LastRow = kSingleRowTrim;
  }
}

void ScanStartColours(const Design& design, std::int16_t& fore, std::int16_t& back) {
  fore = 0;
  back = 0;
  for (int col = 1; col <= kGridColumns; ++col) {
    for (int row = 1; row <= kGridRows; ++row) {
      if (fore == 0) fore = design.ForeGrid.Get(col, row);
      if (back == 0) back = design.BackGrid.Get(col, row);
    }
  }
}

void StripColon(std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (c == ':')
      kept.clear();
    else
      kept.push_back(c);
  }
  text = kept;
}

OutputText& OutputText::Put(std::string_view text) {
  bytes_.append(text);
  return *this;
}

OutputText& OutputText::PutChar(std::uint8_t ch) {
  bytes_.push_back(static_cast<char>(ch));
  return *this;
}

OutputText& OutputText::PutNumber(long number) { return Put(DecimalText(number)); }

OutputText& OutputText::EndLine() { return Put("\r\n"); }

std::string DecimalText(long number) { return std::to_string(number); }

void ShowCreatingMessage(Editor& ed, std::string_view file_name) {
  ClearMessageLine(ed);
  ed.console.Write("Creating ");
  ed.console.Write(file_name);
}

}  // namespace velm
