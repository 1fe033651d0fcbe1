#pragma once
// How much of BASICA's memory a BASIC program takes once it is loaded. BASICA keeps a program
// in its own 64 KB segment, with the program's variables and strings, as tokenized lines: 2
// bytes for the link to the next line, 2 for the line number, the statements with each
// keyword as a 1- or 2-byte token and each number in binary, and a closing 0.
#include <cstddef>
#include <string_view>

namespace velm {

// What BASICA has for a program and its variables: FRE(0) before anything is loaded (GW-BASIC's
// "60300 Bytes free", which PC-BASIC gives too).
inline constexpr std::size_t kBasicaMemory = 60300;

// The bytes BASICA holds for the program text (lines ending in CR LF) once loaded. Exact for
// the statements the BASIC writer writes; for any other text never less than BASICA takes:
// a keyword it does not know here counts as its letters, which a token never exceeds.
std::size_t BasicLoadedBytes(std::string_view program);

}  // namespace velm
