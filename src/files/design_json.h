#pragma once
// The design as JSON: every cell, the used area, the current colours, the draw character, the
// input fields with their four snippets and the teletype lines, in a stable shape that diffs
// well in version control and that scripts can make and change (docs/design.schema.json). L
// reads it back: a design file whose first character (after blanks) is "{" is this form.
//
//   {"format": "velmscreen design", "version": 1,
//    "used_area": {"first_col": 1, "last_col": 80, "first_row": 1, "last_row": 24},
//    "current_colours": {"fore": 14, "back": 0}, "draw_char": "█",
//    "has_input_fields": false, "has_teletype": false,
//    "rows": [{"row": 3, "text": "80 characters", "colours": [{"col": 1, "length": 80,
//              "fore": 7, "back": 0}, ...]}, ...],
//    "input_fields": [{"pascal": "...", "basic": "...", "dbase": "...", "prolog": "..."}],
//    "teletype_lines": [{"col": 10, "row": 5, "frequency": 880, "delay": 60, "fore": 14,
//                        "text": "HELLO"}]}
//
// Texts are UTF-8: a cell's character is its code page 437 glyph (0 as U+0000, so that it is
// told from a blank); snippets are program text, so their control characters stay as they are.
// Rows are 1 to 25; a row left out holds blanks in colour 0 on 0, as a fresh design does.
#include <string>
#include <string_view>

#include "files/design_file.h"

namespace velm {

// The design as a JSON document, ending in a line end.
std::string DesignJsonBytes(const Design& design);

// Whether the bytes are a JSON design rather than the line form: the first character that is
// not a blank or a line end is "{".
bool LooksLikeJson(std::string_view bytes);

// Reads a JSON design. Refused with the member's path (a JSON pointer) and the reason, and
// nothing of it used: a file that is not JSON, a missing or wrongly typed member, a number
// out of its range, a row or cell off the grid, a text that is not UTF-8 or holds a character
// code page 437 lacks, more than 100 fields or teletype lines.
DesignFileRead ReadDesignJson(std::string_view bytes);

}  // namespace velm
