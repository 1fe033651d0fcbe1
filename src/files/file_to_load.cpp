/*
 * Reads a whole file for loading and reports any failure through the editor, so a caller that gets
 * nothing back has no message left to give.
 */
#include "files/file_to_load.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_files.h"

namespace velm {

std::optional<std::string> ReadFileToLoad(Editor& ed, std::string_view name, std::uintmax_t max_bytes,
                                          std::string_view too_large) {
  // A file that is not found, or whose size cannot be had, goes on to ReadWholeFile, which
  // supplies the reason if it fails.
  if (const auto path = FindExistingFile(name)) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (!error && size > max_bytes) {
      ReportFileError(ed, "Cannot load " + std::string(name), too_large);
      return std::nullopt;
    }
  }
  FileError error;
  std::optional<std::string> bytes = ReadWholeFile(name, &error);
  if (!bytes) ReportFileError(ed, "Cannot read " + std::string(name), error.reason);
  return bytes;
}

void ReportMissingGlyphs(Editor& ed, std::size_t missing) {
  if (missing == 0) return;
  ShowNote(ed, std::to_string(missing) + (missing == 1 ? " character" : " characters") +
                   " not in code page 437 shown as ?");
}

}  // namespace velm
