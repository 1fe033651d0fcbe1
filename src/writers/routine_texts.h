#pragma once
// The two fixed routine texts a generated Pascal program carries between its declarations and
// its main "begin": the input routines (Erase_Top_Line, beep, LeftString, Get_String,
// GetIntVal, GetRealVal) when the design has input fields, and the Teletype procedure when it
// has teletype lines. Every program gets the same lines; none holds a value from the design.
#include <array>
#include <string_view>

namespace velm {

// 127 lines; the last is "end;" (no separator after it). The fields never write outside
// their cells: Field_Room cuts a field's length to the columns its row holds from its column
// (one fewer on row 25, where the last cell would scroll the screen), and Read_Field, which
// Get_String, GetIntVal and GetRealVal read through, puts every echo and the cursor inside
// the field. It keeps only the characters typed: Enter ends the entry without going into it,
// and keys without a character (arrows, function keys: 0 and a scan code) and control keys
// are dropped; Backspace shows 254 in a String field, a blank in a number field. A number
// field is 8 columns wide; a bad entry beeps, shows its message on row 25 and blanks the
// field. GetIntVal asks again for a whole number outside -32768..32767 instead of wrapping
// it round.
extern const std::array<std::string_view, 127> kPascalInputSupportText;
// 15 lines; the last is a separator comment.
extern const std::array<std::string_view, 15> kPascalTeletypeText;

}  // namespace velm
