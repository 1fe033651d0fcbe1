#pragma once
// DOS file names on a Linux file system. Names are built as the editor builds them (default
// extensions, upper-casing) and shown in messages as built; they become host paths only when a
// file is opened, through HostPath, which every reader and writer uses.
//
// The mapping: a leading drive prefix such as "A:" is dropped and backslashes act as slashes.
// An absolute path stays absolute; "." and ".." keep their meaning. Each folder of the path
// is taken as it stands when it exists, else a folder of its parent whose name differs only
// in letter case (so SUB/DEMO finds sub/, /HOME/ME/DEMO finds /home/me/). The last part is
// the existing file of that name in any letter case when there is one (read, or replaced in
// place), else the name as typed (a new file is created under it). Anything not found stays
// as typed, so opening it gives the system's own reason ("No such file or directory", "Not a
// directory", "Permission denied").
//
// Every write goes through a temporary file in the same folder that is renamed over the old
// one only when it is complete; a failed or interrupted write leaves no temporary file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

// The host path for a DOS name, folders and an existing file found case-insensitively.
std::string HostPath(std::string_view dos_name);

// The last part of a DOS name: what follows the drive prefix and the last slash or backslash
// ("SUB\DEMO.PAS" gives "DEMO.PAS", "A:" and "SUB/" give ""). The default-extension rule and
// program names in generated code look at this part only.
std::string_view DosBaseName(std::string_view dos_name);

// The existing regular file a DOS name refers to (see HostPath); nothing when there is none.
std::optional<std::string> FindExistingFile(std::string_view dos_name);

// True when the named file exists and can be opened for reading.
bool FileExists(std::string_view dos_name);

struct FileError {
  std::string reason;  // as strerror gives it, e.g. "Permission denied"
};

// Reads the whole file; on failure returns nothing and sets `error`.
std::optional<std::string> ReadWholeFile(std::string_view dos_name, FileError* error);

// Writes `bytes` as the whole new content of the named file (replacing a file whose name
// differs only in case, as DOS would; through a link, the file it points to). The old file
// stays as it was unless the new one was written completely. True on success; otherwise
// `error` says why. SIGXFSZ (a file-size limit) is ignored while writing, so an oversized
// file fails with "File too large" instead of ending the program; the signals that would end
// the program wait until the temporary file is renamed or removed (see also
// RemoveUnfinishedWrite).
bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error);

// Removes the temporary file of a write in progress, if there is one. Safe in a signal
// handler: the handlers of the signals that end the program call it, on whatever thread the
// signal lands.
void RemoveUnfinishedWrite();

// The same two for a host path taken as it stands (no drive prefix dropped, no search in
// other letter cases): for names given on the command line.
std::optional<std::string> ReadHostFile(const std::string& path, FileError* error);

// Reads a host file a piece at a time, so a large file need not be held whole: each piece
// goes to `take`, until it returns false or the file ends. False, with `error` set, when the
// file cannot be opened or read.
bool ReadHostFileInPieces(const std::string& path,
                          const std::function<bool(std::string_view)>& take, FileError* error);
// A pipe or a device is written to as it stands; through a link, the file it points to.
bool WriteHostFile(const std::string& path, std::string_view bytes, FileError* error);

}  // namespace velm
