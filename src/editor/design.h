#pragma once
// The one document the editor edits, and the editor's own state. Nothing here touches the
// screen or the keyboard.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace velm {

inline constexpr int kGridColumns = 80;
inline constexpr int kGridRows = 25;
inline constexpr int kTableSlots = 100;
inline constexpr std::size_t kMaxText = 80;  // every text the system holds is at most this long

// Which of the N parts of a grid or a table changed since the undo history last looked, so
// that it compares only those. A new or copied grid or table is changed whole. The marks are
// no part of what is held: two grids with the same cells are equal whatever their marks.
template <std::size_t N>
class ChangeMarks {
 public:
  ChangeMarks() { MarkAll(); }
  ChangeMarks(const ChangeMarks&) { MarkAll(); }
  ChangeMarks& operator=(const ChangeMarks&) {
    MarkAll();
    return *this;
  }
  void Mark(std::size_t part) { words_[part / 64] |= std::uint64_t{1} << (part % 64); }
  void MarkAll() {
    for (std::size_t part = 0; part < N; ++part) Mark(part);
  }
  bool Marked(std::size_t part) const { return (words_[part / 64] >> (part % 64)) & 1; }
  // Calls act(part) for each marked part, in order.
  template <typename Act>
  void ForEachMarked(Act act) const {
    for (std::size_t w = 0; w < words_.size(); ++w)
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
        act(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
  }
  void Forget() { words_.fill(0); }
  bool operator==(const ChangeMarks&) const { return true; }

 private:
  std::array<std::uint64_t, (N + 63) / 64> words_{};
};

// 80 x 25 bytes indexed [column 1..80, row 1..25]. A position off the grid reads as 0 and
// writes nowhere, so no command can write outside it. The grid marks each column it changes.
class CellGrid {
 public:
  static constexpr bool Contains(int col, int row) {
    return col >= 1 && col <= kGridColumns && row >= 1 && row <= kGridRows;
  }
  std::uint8_t Get(int col, int row) const {
    return Contains(col, row) ? cells_[Index(col, row)] : 0;
  }
  void Set(int col, int row, std::uint8_t value) {
    if (!Contains(col, row)) return;
    std::uint8_t& cell = cells_[Index(col, row)];
    if (cell == value) return;
    cell = value;
    changed_.Mark(static_cast<std::size_t>(col - 1));
  }
  void Fill(std::uint8_t value) {
    cells_.fill(value);
    changed_.MarkAll();
  }
  // The 25 cells of column 1..80, row 1 first.
  std::span<const std::uint8_t, kGridRows> Column(int col) const {
    return std::span<const std::uint8_t, kGridRows>(cells_.data() + Index(col, 1), kGridRows);
  }
  // The marks: which columns (0 for column 1) may have changed since ForgetChanges.
  const ChangeMarks<kGridColumns>& Changes() const { return changed_; }
  void ForgetChanges() { changed_.Forget(); }
  bool operator==(const CellGrid&) const = default;

 private:
  static constexpr std::size_t Index(int col, int row) {
    return static_cast<std::size_t>((col - 1) * kGridRows + (row - 1));
  }
  std::array<std::uint8_t, kGridColumns * kGridRows> cells_{};
  ChangeMarks<kGridColumns> changed_;
};

// The rectangle of the screen in use; empty when FirstCol > LastCol or FirstRow > LastRow.
struct UsedArea {
  std::int16_t FirstCol = 80;
  std::int16_t LastCol = 0;
  std::int16_t FirstRow = 24;
  std::int16_t LastRow = 0;
  bool Empty() const { return FirstCol > LastCol || FirstRow > LastRow; }
  bool operator==(const UsedArea&) const = default;
};

// What the BASIC snippet of an Integer or Real field calls: the BASIC program's number
// input at line 56000 (an integer) or 56010 (a real), which the BASIC writer adds to a
// program whose fields call it. The value comes back as text in USER.STRING$.
inline constexpr std::string_view kBasicIntegerInputCall = "GOSUB 56000";
inline constexpr std::string_view kBasicRealInputCall = "GOSUB 56010";

// The four source snippets the writers emit for one input field.
struct InputField {
  std::string PascalSnippet;
  std::string BasicSnippet;
  std::string DbaseSnippet;  // two dBASE commands joined by LF CR
  std::string PrologSnippet;
  bool operator==(const InputField&) const = default;
};

// The background a teletype line is played on, in the editor and in the Pascal program: a line
// keeps only its text colour.
inline constexpr int kTeletypeBackground = 0;

// One text the generated program types out with a tone.
struct TeletypeLine {
  std::int16_t Col = 0;
  std::int16_t Row = 0;
  std::int16_t Frequency = 0;
  std::int16_t DelayFactor = 0;
  std::int16_t Fore = 0;
  std::string Text;
  bool operator==(const TeletypeLine&) const = default;
};

// Slots 1..100 held as parallel arrays, one per field. A slot number outside 1..100 reads as
// an empty entry and writes nowhere. A table marks each slot it changes.
class InputFieldTable {
 public:
  static constexpr bool Contains(int slot) { return slot >= 1 && slot <= kTableSlots; }
  InputField Get(int slot) const;
  void Set(int slot, const InputField& field);  // texts are cut to 80 characters
  void SetPascalSnippet(int slot, const std::string& text);
  // What ResetDesign leaves: every Pascal snippet one blank, the other texts as they were
  // (only slots up to the count are read).
  void Empty();
  // The marks: which slots (0 for slot 1) may have changed since ForgetChanges.
  const ChangeMarks<kTableSlots>& Changes() const { return changed_; }
  void ForgetChanges() { changed_.Forget(); }
  bool operator==(const InputFieldTable&) const = default;

 private:
  std::array<std::string, kTableSlots> pascal_, basic_, dbase_, prolog_;
  ChangeMarks<kTableSlots> changed_;
};

class TeletypeTable {
 public:
  static constexpr bool Contains(int slot) { return slot >= 1 && slot <= kTableSlots; }
  TeletypeLine Get(int slot) const;
  void Set(int slot, const TeletypeLine& line);  // the text is cut to 80 characters
  // What ResetDesign leaves: in every slot Col, Row and DelayFactor 0 and the text one blank;
  // Frequency and Fore as they were (only slots up to the count are read).
  void Empty();
  const ChangeMarks<kTableSlots>& Changes() const { return changed_; }
  void ForgetChanges() { changed_.Forget(); }
  bool operator==(const TeletypeTable&) const = default;

 private:
  std::array<std::int16_t, kTableSlots> col_{}, row_{}, frequency_{}, delay_{}, fore_{};
  std::array<std::string, kTableSlots> text_;
  ChangeMarks<kTableSlots> changed_;
};

// What ResetDesign does with a field of the document.
enum class OnReset {
  Kept,     // stays as it is
  Emptied,  // 0, false, an emptied table
  Blanks,   // a grid of blanks (character 32)
};

// The one document the editor edits: everything a design file holds, and the draw character
// that goes with it. Every field is listed once more, in ForEachField below.
struct Design {
  CellGrid CharGrid;
  CellGrid ForeGrid;
  CellGrid BackGrid;
  UsedArea Used;
  InputFieldTable InputFields;
  std::int16_t InputFieldCount = 0;
  bool HasInputFields = false;
  TeletypeTable Teletypes;
  std::int16_t TeletypeCount = 0;
  bool HasTeletype = false;
  std::int16_t CurFore = 14;  // the current text colour
  std::int16_t CurBack = 0;   // the current background colour
  std::uint8_t DrawChar = 219;
  bool operator==(const Design&) const = default;
};

// Calls visit(field, on_reset) for every field of the design, in one fixed order. Undo's
// picture, its comparison and ResetDesign walk this list, so a field added to Design and here
// is undone and reset with no more work; the design file says on its own which fields it
// holds, in its own order.
template <typename SomeDesign, typename Visit>  // Design or const Design
void ForEachField(SomeDesign& d, Visit&& visit) {
  visit(d.CharGrid, OnReset::Blanks);
  visit(d.ForeGrid, OnReset::Emptied);
  visit(d.BackGrid, OnReset::Emptied);
  visit(d.InputFieldCount, OnReset::Emptied);
  visit(d.HasInputFields, OnReset::Emptied);
  visit(d.TeletypeCount, OnReset::Emptied);
  visit(d.HasTeletype, OnReset::Kept);
  visit(d.CurFore, OnReset::Kept);
  visit(d.CurBack, OnReset::Kept);
  visit(d.DrawChar, OnReset::Kept);
  visit(d.InputFields, OnReset::Emptied);
  visit(d.Teletypes, OnReset::Emptied);
  visit(d.Used, OnReset::Kept);
}

// The three characters 17, 196, 217: the picture of the Enter key.
inline const std::string kEnterSymbol = "\x11\xC4\xD9";

// A design file as it stood on disk: where (an absolute path) and which version.
struct DesignOnDisk {
  std::string path;
  FileStamp stamp;
};

struct EditorState {
  std::int16_t CursorCol = 40;
  std::int16_t CursorRow = 12;
  bool CursorMode = true;
  bool NamedVariables = true;
  bool DirectWrite = true;
  std::uint16_t VideoSegment = 0xB800;
  std::uint8_t LastKey = 0;
  bool BoxPending = false;
  bool ErasePending = false;
  bool FillPending = false;
  std::string EnterSymbol = kEnterSymbol;
  std::string LineBuffer;
  std::string CommandLine;
  std::string ProgramName;

  // Corner-pair commands.
  std::int16_t AnchorCol = 40;
  std::int16_t AnchorRow = 12;
  std::uint8_t BoxStyle = 'D';
  // Colour command: the number typed last (an empty first entry finds 0).
  std::int16_t ColourNumber = 0;
  // Block copy and move.
  std::int16_t BlockLeftCol = 1;
  std::int16_t BlockTopRow = 1;
  std::int16_t BlockRightCol = 1;
  std::int16_t BlockBottomRow = 1;
  bool BlockMarked = false;
  bool BlockBegun = false;  // a Ctrl-K B has recorded the upper-left corner in this run
  bool MoveBlock = false;
  std::int16_t DestCol = 1;
  std::int16_t DestRow = 1;
  // Input fields: the length typed last (an empty first entry finds 0).
  std::int16_t FieldLength = 0;
  // Teletype lines: the numbers typed last.
  std::int16_t TeletypeFrequency = 0;
  std::int16_t TeletypeDelay = 0;
  // The mouse: its first button went down on a design cell and is still held.
  bool MouseHeld = false;
  // The design file as this editor last loaded or saved it, so that F can tell when another
  // program (a second editor) has replaced it since.
  std::optional<DesignOnDisk> DiskVersion;
};

// Empties the grids and the tables, as ForEachField says for each field: UsedArea,
// HasTeletype, the colours and the draw character stay as they are.
void ResetDesign(Design& design);

// Clamps the position to columns 1..79 and rows 1..24, then widens the rectangle to take it in.
void ClampAndGrow(std::int16_t& col, std::int16_t& row, std::int16_t& first_col,
                  std::int16_t& last_col, std::int16_t& first_row, std::int16_t& last_row);

// Widens the UsedArea to take in a cell a command has just stored, as ClampAndGrow does for
// the cursor, so nothing drawn lies outside what is saved and written. A cell off the grid is
// skipped; nothing is clamped, so a cell stored in column 80 widens the area to 80.
void GrowUsedArea(UsedArea& used, int col, int row);

// Columns first_col..last_col and rows first_row..last_row, as loop bounds: empty when a
// first is past its last.
struct CellRange {
  int first_col;
  int last_col;
  int first_row;
  int last_row;
};

// The part of the rectangle that lies on the grid, so a loop over it reads and writes no
// cell off the grid.
CellRange OnGrid(int first_col, int last_col, int first_row, int last_row);
CellRange OnGrid(const UsedArea& used);

// The numbers of input fields and teletype lines in use: the counts clamped to the tables'
// 100 slots, whatever a loaded design brought.
int InputFieldsInUse(const Design& design);
int TeletypesInUse(const Design& design);

// The byte a number is stored as in a grid: its low 8 bits.
constexpr std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A cell drawn into the design: the colours (their low bytes) stored and the UsedArea grown
// to take the cell in; StoreCell stores the character too. A cell off the grid is skipped.
void StoreColours(Design& design, int col, int row, int fore, int back);
void StoreCell(Design& design, int col, int row, std::uint8_t ch, int fore, int back);

void SwapInts(std::int16_t& a, std::int16_t& b);

// The text cut to the 80 characters every text of the system is limited to.
std::string CutText(std::string text);

}  // namespace velm
