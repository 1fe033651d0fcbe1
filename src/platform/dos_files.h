#pragma once
// DOS file names on a Linux file system. Names are built as the editor builds them (default
// extensions, upper-casing) and mapped to a host path only when a file is opened: a leading
// drive prefix such as "A:" is dropped and backslashes act as slashes. Lookups are
// case-insensitive as on DOS, and every write goes through a temporary file that is renamed
// over the old one only when it is complete.
#include <optional>
#include <string>
#include <string_view>

namespace velm {

// The host path for a DOS name, before any case-insensitive lookup.
std::string HostPath(std::string_view dos_name);

// The existing file a DOS name refers to: the exact host path when it exists, else a file in
// the same folder whose name differs only in letter case. Nothing when there is none.
std::optional<std::string> FindExistingFile(std::string_view dos_name);

// True when the named file exists and can be opened for reading.
bool FileExists(std::string_view dos_name);

struct FileError {
  std::string reason;  // as strerror gives it, e.g. "Permission denied"
};

// Reads the whole file; on failure returns nothing and sets `error`.
std::optional<std::string> ReadWholeFile(std::string_view dos_name, FileError* error);

// Writes `bytes` as the whole new content of the named file (replacing a file whose name
// differs only in case, as DOS would). The old file stays as it was unless the new one was
// written completely. True on success; otherwise `error` says why.
bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error);

// The same two for a host path taken as it stands (no drive prefix dropped, no search in
// other letter cases): for names given on the command line.
std::optional<std::string> ReadHostFile(const std::string& path, FileError* error);
bool WriteHostFile(const std::string& path, std::string_view bytes, FileError* error);

}  // namespace velm
