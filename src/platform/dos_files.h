#pragma once
// DOS file names on a Linux file system. Names are built as the editor builds them (default
// extensions, upper-casing) and shown in messages as built; they become host paths only when a
// file is opened, through HostPath, which every reader and writer uses.
//
// The mapping: a leading drive prefix such as "A:" is dropped and backslashes act as slashes;
// the code page 437 characters from 128 up (a typed é is 130) become their UTF-8 form, as
// Linux names are written, and letter case is ignored for the accented letters code page 437
// has in both cases as for A to Z.
// An absolute path stays absolute; "." and ".." keep their meaning. Each folder of the path
// is taken as it stands when it exists, else a folder of its parent whose name differs only
// in letter case (so SUB/DEMO finds sub/, /HOME/ME/DEMO finds /home/me/). The last part is
// the existing file of that name in any letter case when there is one (read, or replaced in
// place), else the name as typed (a new file is created under it). Anything not found stays
// as typed, so opening it gives the system's own reason ("No such file or directory", "Not a
// directory", "Permission denied").
//
// Every write goes through a temporary file in the same folder that is renamed over the old
// one only when it is complete; a failed or interrupted write leaves no temporary file. The
// temporary file has no name while it is written where the file system allows it (and gets
// one just before the rename); one left by a program killed in that moment is removed at the
// next save of that file. The new file keeps the old one's owner, group and mode; the folder
// is synced after the rename.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

// The host path for a DOS name, folders and an existing file found case-insensitively.
std::string HostPath(std::string_view dos_name);

// A DOS name as the host spells it, with nothing looked up: the code page 437 characters
// from 128 up in UTF-8 ("CAF\x82" gives "CAFé").
std::string HostSpelling(std::string_view dos_name);
// The host path of a DOS file name (no folders in it) inside a folder that is already a host
// path: the existing file of that name in any letter case, else the name in its host spelling.
// The export names its output this way, beside the design, as the editor would find it.
std::string HostPathIn(const std::string& host_folder, std::string_view dos_file_name);

// A host name as the editor types it: UTF-8 as the code page 437 characters it spells
// ("résumé" gives "r\x82sum\x82"), nothing when code page 437 lacks one of them; a name
// that is not UTF-8 as its bytes stand.
std::optional<std::string> DosSpelling(std::string_view host_name);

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

// A rule on the files a write may replace: why it refuses the file of that name (a clause
// such as "a design file"), or nothing. A write applies it to the file at the end of a link
// as well as to the name it is given.
using ReplaceRule = std::optional<std::string> (*)(std::string_view file_name);

// Writes `bytes` as the whole new content of the named file (replacing a file whose name
// differs only in case, as DOS would). Through a link it writes the file the link leads to,
// a missing one too, and the link stays; another hard link to the old file keeps the old
// content. The old file stays as it was unless the new one was written completely. True on
// success; otherwise `error` says why: the system's reason ("Too many levels of symbolic
// links" for a link loop), "NAME is write-protected" for a file without write permission
// for its owner (whoever runs the editor), or the rule's refusal ("NAME is <why>", "it leads
// to NAME, <why>"). SIGXFSZ (a file-size limit) is ignored while writing, so an oversized
// file fails with "File too large" instead of ending the program; the signals that would end
// the program wait until the temporary file is renamed or removed (see also
// RemoveUnfinishedWrite).
bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error,
                    ReplaceRule rule = nullptr);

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
bool WriteHostFile(const std::string& path, std::string_view bytes, FileError* error,
                   ReplaceRule rule = nullptr);

// The file a write of the DOS name replaces or creates: an absolute path, links followed to
// their end. Nothing when that cannot be told (a link loop, a missing folder).
std::optional<std::string> WrittenPath(std::string_view dos_name);

// What tells one version of a file from another: a save replaces the file (a new inode), an
// editor writing in place changes its time or size.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at a host path (links followed); nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& host_path);

}  // namespace velm
