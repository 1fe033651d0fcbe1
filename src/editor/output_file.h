#pragma once
// Writing one whole output file (a design file or a generated program) and reporting a
// failure the same way for every command that saves something.
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace velm {

// The design file's own extension.
inline constexpr std::string_view kDesignExtension = ".VSD";

// True when the name ends in ".VSD" (any case): a design file.
bool IsDesignFileName(std::string_view file_name);
// True when the name holds ".ANS" anywhere (any case): L imports it as an ANSI screen.
bool IsAnsiScreenName(std::string_view file_name);

// Which files a save may replace (a ReplaceRule), applied to the name typed and to the file at
// the end of a link alike: no output but F replaces a design file, and F writes no file that
// L would not load back as a design.
std::optional<std::string> RefuseDesignFile(std::string_view file_name);
std::optional<std::string> RefuseAnsiScreenName(std::string_view file_name);

enum class OutputKind { Design, Other };

// Writes the bytes as the whole file, replacing one of that name. On success the next pass
// of the command loop shows "Saved " and the file's name as it stands on disk (HostPath: the
// folders and an existing file as found, in their own letter case) until the next key. On
// failure the earlier
// file stays as it was, "Cannot write <name>: <reason>" is shown (with a beep, held for
// 2000 ms) and the result is false. A name with nothing before its extension (an empty
// name typed, or "A:") is refused with the reason "No file name", and so is a file the kind's
// rule refuses (RefuseAnsiScreenName for a design, else RefuseDesignFile).
bool WriteOutputFile(Editor& ed, std::string_view file_name, std::string_view bytes,
                     OutputKind kind = OutputKind::Other);

}  // namespace velm
