#include "editor/output_file.h"

#include <string>

#include "platform/dos_files.h"

namespace velm {

bool IsDesignFileName(std::string_view file_name) {
  return UpperStr(file_name).ends_with(kDesignExtension);
}

bool IsAnsiScreenName(std::string_view file_name) {
  return UpperStr(file_name).find(".ANS") != std::string::npos;
}

std::optional<std::string> RefuseDesignFile(std::string_view file_name) {
  if (IsDesignFileName(file_name)) return "a design file";
  return std::nullopt;
}

std::optional<std::string> RefuseAnsiScreenName(std::string_view file_name) {
  if (IsAnsiScreenName(file_name)) return "an ANSI screen name";
  return std::nullopt;
}

bool WriteOutputFile(Editor& ed, std::string_view file_name, std::string_view bytes,
                     OutputKind kind) {
  const std::string what = "Cannot write " + std::string(file_name);
  // An empty name (or only a drive or a folder) leaves only the extension, which would make a
  // hidden file on this system.
  const std::string_view base = DosBaseName(file_name);
  if (base.empty() || base.front() == '.') {
    ReportFileError(ed, what, "No file name");
    return false;
  }
  FileError error;
  const ReplaceRule rule = kind == OutputKind::Design ? RefuseAnsiScreenName : RefuseDesignFile;
  if (WriteWholeFile(file_name, bytes, &error, rule)) {
    constexpr std::string_view kSaved = "Saved ";
    // The name as it stands on disk, in the editor's own characters (a UTF-8 name in CP437).
    const std::string written = DosSpelling(HostPath(file_name)).value_or(std::string(file_name));
    ed.HeldMessage = std::string(kSaved) + NameWithin(written, kScreenColumns - 1 - kSaved.size());
    return true;
  }
  ReportFileError(ed, what, error.reason);
  return false;
}

}  // namespace velm
