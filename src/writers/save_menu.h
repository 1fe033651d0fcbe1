#pragma once
// The Save menu, the one entry to every output of the editor, and what all writers share:
// the row trim before a writer runs, the row and colour tests, the colon strip of the name,
// the output text (CR LF lines, raw code page 437 bytes, plain decimal numbers) and the
// announcing of the output file.
//
// The outputs themselves are the rows of the writer table (writer_table.h): the menu finds
// the row of the key typed, asks its questions, builds the file with its builder and writes
// it. F, the design file, is no writer: it goes to SaveDesign.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/console.h"
#include "editor/output_file.h"

namespace velm {

// S: asks "Program name --> ", shows the nine-entry menu line, reads one key into LastKey
// and hands over to the writer table's row for that key (F: SaveDesign). Keys without a row
// (I among them) do nothing. LastKey is left for the command loop, so Esc at the menu leads
// to the exit question. Every output but F refuses a name ending in ".VSD" before it asks or
// writes anything, with a message on the MessageLine, so no writer replaces a design file.
// A row's file is named ProgramName with the row's extension when the name holds no dot,
// announced with "Creating NAME", built and written; only once it is written does the
// editor take from it what the builder gives (the running colours, the name without its
// drive, the ASCII writer's last row, the assembler writer's cursor). A file not written
// leaves the design and the editor state as they were.
void SaveMenu(Editor& ed);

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

// Keeps what follows the last colon: A:DEMO gives DEMO, C:\WORK\DEMO gives \WORK\DEMO.
void StripColon(std::string& text);

// The bytes of a text file being built: every line ends with CR LF, screen characters go in
// as their single bytes, numbers in decimal with no leading zeros or blanks.
class OutputText {
 public:
  OutputText& Put(std::string_view text);
  OutputText& PutChar(std::uint8_t ch);
  OutputText& PutNumber(long number);
  OutputText& EndLine();
  OutputText& Line(std::string_view text) { return Put(text).EndLine(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string DecimalText(long number);

// ClearMessageLine, then "Creating " and the file name (no line end).
void ShowCreatingMessage(Editor& ed, std::string_view file_name);

}  // namespace velm
