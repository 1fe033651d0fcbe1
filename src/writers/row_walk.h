#pragma once
// What the program writers share when they walk the design: the used area clamped to the
// grid, the walk over the rows they write and the cells of each row with the text-span
// tests, the colour tests their colour-change rules are made of, and the finished file with
// what the editor takes from it once it is written (the program's running colours).
//
// Each language keeps its own rules (which cell starts a colour change, how a byte goes into
// a string) in its own writer; only the pieces that are the same for all of them live here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/design.h"
#include "platform/screen_memory.h"

namespace velm {

// True when every cell of the row from first_col to last_col is a blank in foreground 0 on
// background 0; true for an empty span. Cells off the grid count as empty.
bool RowIsEmpty(const Design& design, int row, int first_col, int last_col);

// Narrows Used.FirstRow and Used.LastRow to the first and last of rows 1..24 that hold
// content within Used.FirstCol..LastCol; without content they stay. Then, when FirstRow is
// past LastRow (an empty area without content), both become 12. Content on one row r
// gives r and r.
void TrimUsedRows(Design& design);

// The first non-zero ForeGrid and BackGrid values met walking the whole grid column by
// column (column 1..80 outer, row 1..25 inner); 0 where a grid holds only zeros.
void ScanStartColours(const Design& design, std::int16_t& fore, std::int16_t& back);

// The columns and rows a writer walks: the UsedArea clamped to the grid, so no cell off the
// grid is ever read, whatever bounds a loaded design brought. Empty when first > last.
using WriterBounds = CellRange;
inline WriterBounds ClampedBounds(const UsedArea& used) { return OnGrid(used); }

// A cell's colours as a program sets them, by the one attribute rule (ShowColours): the text
// colour as Pascal's TextColor and BASIC's COLOR take it (fore & 15, plus 16 when the cell
// blinks: a text colour from 16 up or a background from 8 up) and the background (back & 7).
// dBASE writes the blink as "*", Prolog as bit 7 of the attribute.
struct ProgramColours {
  int text = 0;  // 0..31
  int back = 0;  // 0..7
  bool operator==(const ProgramColours&) const = default;
};
ProgramColours ProgramColoursOf(int fore, int back);

// The colours in force in the running program, as the writer tracks them: the design's own
// numbers of the cells that set them (the editor takes them as CurFore and CurBack after the
// save) and what the program's statements set.
struct RunningColours {
  std::int16_t fore = 0;
  std::int16_t back = 0;
  ProgramColours shown;
};
// The colour scan's start colours (first non-zero foreground and background, column by column).
RunningColours ScannedStartColours(const Design& design);


// A row the writer writes, with where its text lies: the text-span tests look at the column
// being written, so that blank stretches at a row's ends start no colour statements while
// every character is written in its own colours, wherever the cursor stood.
struct WrittenRow {
  int row;
  int first_col;
  int last_col;
  int first_text_col;  // the first non-blank character from FirstCol through LastCol; 0: none
  int last_text_col;   // the last one; 0: none
  // A non-blank character from FirstCol through col.
  bool TextUpTo(int col) const { return first_text_col != 0 && first_text_col <= col; }
  // A non-blank character from col through LastCol.
  bool TextFrom(int col) const { return last_text_col != 0 && last_text_col >= col; }
  // The test the Pascal, dBASE and Prolog writers make before a foreground change at col;
  // BASIC asks TextUpTo alone.
  bool PassesSpanTest(int col) const { return TextUpTo(col) && TextFrom(col); }
};

// One cell of a written row.
struct RowCell {
  int col;
  int row;
  std::uint8_t ch;
  std::int16_t fore;
  std::int16_t back;
  bool IsBlank() const { return ch == 32; }
};

// The bytes a terminal or the DOS console acts on instead of showing their glyphs: bell,
// backspace, tab, line feed, carriage return and escape. A program that prints them would
// move the rest of the row or start an escape sequence, so the C and assembler writers put
// a blank in their place.
bool ActedOnByConsole(std::uint8_t ch);

// 0 and 7 to 13: the bytes the screen output of dBASE's @ ... SAY and Turbo Prolog's write
// acts on instead of showing (NUL ends a string; bell, backspace, tab, line feed, vertical
// tab, form feed and carriage return move or sound), so those writers put a blank in their
// place and the rest of the row keeps its columns.
bool ActedOnByScreenOutput(std::uint8_t ch);

// The cell's text colour, or its background, becomes the one in force.
void TakeForeground(RunningColours& running, const RowCell& cell);
void TakeBackground(RunningColours& running, const RowCell& cell);

// Whether the colours the cell shows differ from those in force.
bool ForegroundDiffers(const RowCell& cell, const RunningColours& running);
bool BackgroundDiffers(const RowCell& cell, const RunningColours& running);

// The foreground rule of the Pascal, BASIC and dBASE writers: the cell's foreground differs,
// the row passes the writer's span test, and the cell is text (any character but a blank,
// black text too) or has a foreground of its own (not 0).
bool StartsForegroundChange(const RowCell& cell, const RunningColours& running, bool span_passes);

// A writer's side of the walk: told where each written row begins, given its cells from
// FirstCol to LastCol in order, told where it ends.
class RowWriter {
 public:
  virtual void BeginRow(const WrittenRow& row) = 0;
  virtual void PutCell(const WrittenRow& row, const RowCell& cell) = 0;
  virtual void EndRow(const WrittenRow& row) = 0;
  // After each row of the bounds, written or not.
  virtual void AfterEveryRow(int /*row*/) {}

 protected:
  ~RowWriter() = default;
};

// Whether row `row` is written: inside the bounds and not empty by RowIsEmpty over the
// bounds' columns. A design one column wide is written too (a single letter typed and saved).
bool IsWrittenRow(const Design& design, const WriterBounds& bounds, int row);

// Walks rows first_row..last_row; each written row goes to the writer, cell by cell, and
// every row ends with AfterEveryRow.
void WalkWrittenRows(const Design& design, const WriterBounds& bounds, RowWriter& writer);

// The colours the user's typing into input field `slot` shows in: those of the field's first
// cell, where ReadPlacedField places it. An empty cell (a number field leaves no marks) gives
// light grey on black, the colours of a cleared screen, so the typing shows. Empty for a
// record the I command did not write or off the grid; such a field is written without colours
// of its own.
std::optional<ProgramColours> InputFieldColours(const Design& design, int slot);

// A generated file, built whole before anything is written, and what the editor takes from
// it once it is written.
struct GeneratedFile {
  std::string bytes;
  // The running colours after the program: the colour scan's, or the last change written.
  // The editor draws on in them, unless the writer tracks no colours.
  std::int16_t CurFore = 0;
  std::int16_t CurBack = 0;
  bool SetsColours = true;
  // Set by writers that strip the drive from the name: ProgramName after a save.
  std::optional<std::string> ProgramName;
  // Set by the ASCII writer: LineBuffer after a save (the last row's text).
  std::optional<std::string> LineBuffer;
  // Set by the assembler writer, whose row and column counters are the editor's cursor: in
  // Cursor mode the cursor goes where they stopped (each only when it moved).
  struct CursorStop {
    std::optional<std::int16_t> col;
    std::optional<std::int16_t> row;
  };
  std::optional<CursorStop> Cursor;
  // Not empty: the program cannot be written correctly; the message says why.
  std::string refusal;
  // Not empty: something the user should know about the written file (a name its compiler
  // will not take), said on the MessageLine once it is written.
  std::string note;
};

// The file's bytes with the running colours it leaves.
GeneratedFile FinishedFile(std::string bytes, const RunningColours& running);

}  // namespace velm
