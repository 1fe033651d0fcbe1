#pragma once
// Writing one whole output file (a design file or a generated program) and reporting a
// failure the same way for every command that saves something.
#include <string_view>

#include "editor/console.h"

namespace velm {

// Writes the bytes as the whole file, replacing one of that name. On failure the earlier
// file stays as it was, "Cannot write <name>: <reason>" is shown (with a beep, held for
// 2000 ms) and the result is false. A name with nothing before its extension (an empty
// name typed, or "A:") is refused with the reason "No file name".
bool WriteOutputFile(Editor& ed, std::string_view file_name, std::string_view bytes);

}  // namespace velm
