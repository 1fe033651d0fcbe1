#pragma once
// The two fixed routine texts a generated Pascal program carries between its declarations and
// its main "begin": the input routines (Erase_Top_Line, beep, LeftString, Get_String,
// GetIntVal, GetRealVal) when the design has input fields, and the Teletype procedure when it
// has teletype lines. Every program gets the same lines; none holds a value from the design.
#include <array>
#include <string_view>

namespace velm {

// 101 lines; the last is "end;" (no separator after it). Get_String keeps only the characters
// typed: Enter ends the string without going into it, and a key without a character (an
// arrow, a function key: 0 and its scan code) is read whole and dropped. GetIntVal and
// GetRealVal read the field's whole entry (up to 80 characters) before converting it, and
// GetIntVal asks again for a whole number outside -32768..32767 instead of wrapping it round.
extern const std::array<std::string_view, 101> kPascalInputSupportText;
// 15 lines; the last is a separator comment.
extern const std::array<std::string_view, 15> kPascalTeletypeText;

}  // namespace velm
