#pragma once
// The design file (".VSD"): the design kept from one run to the next.
//
// A line-oriented text file, every line ending in CR LF, one value per line:
//   ten header lines   FirstCol, LastCol, FirstRow, LastRow, CurFore, CurBack,
//                      InputFieldCount, TeletypeCount, HasInputFields (1/0), HasTeletype (1/0)
//   cell records       for column FirstCol..LastCol, within it row FirstRow..LastRow:
//                      foreground, background, the character as its one raw byte
//   field records      Pascal, BASIC, dBASE (two physical lines: its LF CR break splits it),
//                      Prolog snippet
//   teletype records   Col, Row, Frequency, DelayFactor, Text, Fore
// A file that ends early reads its missing numbers as 0, texts as empty and characters as 26.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/output_file.h"

namespace velm {

// Far beyond any design file (one written by the editor stays under 100 KB), small enough to
// read into memory at once: L refuses a larger file.
inline constexpr std::uintmax_t kMaxDesignFileBytes = 16u << 20;

// The whole file for the design (its current colours in the header). A dBASE snippet that lost its LF CR
// break when it was cut to 80 characters is written with the break completed at its end (and
// an empty second line), so every field record keeps its five lines; the reader's cut to 80
// gives the snippet back unchanged.
std::string DesignFileBytes(const Design& design);

// The text colour every load leaves, whatever the file's header says.
inline constexpr std::int16_t kForeAfterLoad = 14;

// What a design file holds, read into a design of its own.
struct LoadedDesign {
  // Grids, UsedArea, colours, tables, counts and flags as the file gives them, on top of a
  // reset design; backgrounds 0 to 15 as they stand, from 16 up 0. CurFore (line 5) is only
  // the text colour while the file is shown: a load ends with 14. DrawChar is the default.
  Design design;
  // The file holds a draw character too (a JSON design): a load takes it.
  bool HoldsDrawChar = false;
};

struct DesignFileRead {
  bool ok = false;
  std::string reason;  // why the file was refused, e.g. "line 7 is not a number"
  LoadedDesign loaded;
};

// Reads the bytes of a design file. Refused, with nothing of the file used: a file whose
// lines end in LF alone, a number line that is not a 16-bit decimal integer (a number too
// large for 16 bits is named as such), a UsedArea that is neither inside 1..80 x 1..25 nor
// an empty one whose bounds stay within FirstCol/FirstRow 1..80/1..25 and LastCol/LastRow
// 0..80/0..25, a count outside 0..100. A file that ends early is read, not refused.
DesignFileRead ReadDesignFile(std::string_view bytes);

// Whether a loaded teletype line is played back: its column and its row both lie past 0.
bool PlaysBack(const TeletypeLine& line);

// Writes the design to ProgramName, ".VSD" added when the name holds no dot (Save menu, F):
// "Saving " and the name on the MessageLine; a failed write leaves the earlier file as it was
// and says "Cannot write NAME.VSD: <reason>" (an empty name: "No file name").
void SaveDesign(Editor& ed);

// L: asks "File Name to load --> " and loads that design file: the screen is cleared, the
// design redrawn and its teletype lines played back (a key typed meanwhile skips the rest and
// stays waiting). A missing file says "File not found"; a file that cannot be read or is
// refused says why, and the design and the screen stay as they were. CurFore is 14 after
// every load. A name holding ".ANS" anywhere (any case) is an ANSI screen file, taken as typed
// and imported (ImportAnsiScreen); a missing one says "File not found" too.
void LoadDesign(Editor& ed);
// What L does once the name is typed: `typed` as it would be typed at its prompt.
void LoadNamedDesign(Editor& ed, std::string_view typed);

}  // namespace velm
