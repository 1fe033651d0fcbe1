#include "writers/save_menu.h"

#include <algorithm>

#include "editor/output_file.h"
#include "files/design_file.h"
#include "platform/keys.h"
#include "writers/writer_table.h"

namespace velm {

namespace {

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

constexpr std::uint8_t kDesignFileKey = 'F';  // the design file: SaveDesign, not a writer

bool AskQuestion(Editor& ed, const WriterQuestion& question) {
  ClearMessageLine(ed);
  ed.console.Write(question.prompt);
  return AskYesNo(ed);
}

// Writes the built file; a refused one is reported and nothing is written.
bool WriteGeneratedFile(Editor& ed, std::string_view file_name, const GeneratedFile& file) {
  if (!file.refusal.empty()) {
    ShowWarning(ed, file.refusal);
    return false;
  }
  return WriteOutputFile(ed, file_name, file.bytes);
}

// What the editor takes from a file once it is written, and only then.
void TakeFromWrittenFile(Editor& ed, const GeneratedFile& file) {
  EditorState& st = ed.state;
  if (file.SetsColours) {
    ed.design.CurFore = file.CurFore;
    ed.design.CurBack = file.CurBack;
  }
  if (file.ProgramName) st.ProgramName = *file.ProgramName;
  if (file.LineBuffer) st.LineBuffer = *file.LineBuffer;
  // In Draw mode the cursor stays where the user was drawing: a jump would make the next
  // arrow key paint from the design's last cell instead. The block shows it where it lands
  // (the command loop shows the cursor again only after a move).
  if (file.Cursor && st.CursorMode) {
    RestoreCursorCell(ed);
    if (file.Cursor->row) st.CursorRow = std::clamp<std::int16_t>(*file.Cursor->row, 1, 24);
    if (file.Cursor->col) st.CursorCol = std::clamp<std::int16_t>(*file.Cursor->col, 1, 79);
    ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  }
}

// One writer's turn: the name refused if it is a design file's, the menu's message and the
// narrowed rows, the questions, "Creating NAME", the file built and written. A save that
// wrote nothing leaves the design as it was.
void RunWriter(Editor& ed, const WriterRow& row) {
  EditorState& st = ed.state;
  if (const std::string refusal = RefusalOfName(st.ProgramName); !refusal.empty()) {
    ShowWarning(ed, refusal);
    ShowStatusLine(ed);
    return;
  }
  const UsedArea before = ed.design.Used;
  if (row.NarrowsRows()) {
    ClearMessageLine(ed);
    ed.console.Write(row.menu_message);
    TrimUsedRows(ed.design);
  }
  WriterInput input{ed.design, st.ProgramName, {}};
  for (const WriterQuestion& question : row.questions)
    input.answers.Set(question, AskQuestion(ed, question));
  const std::string file_name = FileNameWithDefault(st, row.extension);
  ShowCreatingMessage(ed, file_name);
  const GeneratedFile file = row.build(input);
  if (WriteGeneratedFile(ed, file_name, file)) {
    TakeFromWrittenFile(ed, file);
    if (row.message_after == MessageAfterWriting::Cleared) ClearMessageLine(ed);
    if (!file.note.empty()) ShowNote(ed, file.note);
  } else {
    ed.design.Used = before;
  }
  ShowStatusLine(ed);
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
  if (Upcase(st.LastKey) == kDesignFileKey)
    SaveDesign(ed);
  else if (const WriterRow* row = FindWriterByKey(st.LastKey))
    RunWriter(ed, *row);
  con.TextColor(ed.design.CurFore);
}

void ShowCreatingMessage(Editor& ed, std::string_view file_name) {
  ClearMessageLine(ed);
  ed.console.Write("Creating ");
  ed.console.Write(file_name);
}

}  // namespace velm
