#pragma once
// Reading a whole file for L (a design file, an ANSI screen) before anything changes, with
// the same checks and messages for each; and the note A and L give after reading UTF-8 text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace velm {

// The bytes of the file `name` (a DOS name, mapped to the host). A file larger than
// `max_bytes` is refused with "Cannot load NAME: " and `too_large` before it is read; one
// that cannot be read with "Cannot read NAME: " and the system's reason. Either way nothing
// comes back.
std::optional<std::string> ReadFileToLoad(Editor& ed, std::string_view name, std::uintmax_t max_bytes,
                                          std::string_view too_large);

// After UTF-8 text was read: when `missing` characters had no code page 437 glyph (and show
// as ?), says so on the MessageLine, held for 2000 ms so it can be read; nothing otherwise.
void ReportMissingGlyphs(Editor& ed, std::size_t missing);

}  // namespace velm
