#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/write_all.h"

namespace velm {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The second bytes of the UTF-8 forms (C3 xx) of the capital letters code page 437 has with
// a small one beside them (Ç Ä Å Æ É Ñ Ö Ü); the small letter's byte is 0x20 higher.
constexpr std::string_view kFoldedCapitals = "\x84\x85\x86\x87\x89\x91\x96\x9C";
constexpr char kLatin1Lead = '\xC3';

// Host names (UTF-8) compared ignoring letter case, as DOS compares its names: the ASCII
// letters and the accented letters code page 437 has in both cases.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    if (i > 0 && a[i - 1] == kLatin1Lead && b[i - 1] == kLatin1Lead) {
      if (kFoldedCapitals.find(x) != std::string_view::npos) x = static_cast<char>(x + 0x20);
      if (kFoldedCapitals.find(y) != std::string_view::npos) y = static_cast<char>(y + 0x20);
    }
    if (x != y) return false;
  }
  return true;
}


bool IsSlash(char c) { return c == '/' || c == '\\'; }

// The name without its drive prefix, backslashes as slashes.
std::string WithoutDrive(std::string_view dos_name) {
  std::string path(dos_name);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.erase(0, 2);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

enum class EntryKind { Folder, File };

bool IsKind(const std::string& path, EntryKind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return kind == EntryKind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// `folder` joined with `name`; an empty folder is the current one.
std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// `name` in `folder` as it stands when it exists, else an entry whose name differs only in
// letter case: one of the wanted kind when there is one, else any (so a path through a file
// fails with "Not a directory", as it would on DOS), the first in byte order so the choice
// does not depend on how the folder lists them. Else `name` as it stands.
std::string FindEntry(const std::string& folder, std::string_view name, EntryKind kind) {
  const std::string exact = Join(folder, name);
  if (name == "." || name == ".." || Exists(exact)) return exact;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return exact;
  std::optional<std::string> of_kind, any;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (!SameIgnoringCase(candidate, name)) continue;
    if (!any || candidate < *any) any = std::string(candidate);
    if ((!of_kind || candidate < *of_kind) && IsKind(Join(folder, candidate), kind))
      of_kind = std::string(candidate);
  }
  ::closedir(dir);
  if (of_kind) return Join(folder, *of_kind);
  return any ? Join(folder, *any) : exact;
}

std::string Reason(int error_number) { return std::strerror(error_number); }

// While a file is being written: a file-size limit makes the write fail with EFBIG instead of
// ending the program, and the signals that would end it wait until the temporary file is
// renamed or removed. Whatever was waiting is delivered when the guard goes.
class WriteGuard {
 public:
  WriteGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old_xfsz_);
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                          SIGXCPU, SIGVTALRM, SIGPROF, SIGTSTP})
      sigaddset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, &old_mask_);
  }
  ~WriteGuard() {
    ::sigaction(SIGXFSZ, &old_xfsz_, nullptr);
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

 private:
  struct sigaction old_xfsz_ {};
  sigset_t old_mask_{};
};

// The temporary file of the write in progress, for RemoveUnfinishedWrite.
std::array<char, PATH_MAX + 1> g_unfinished{};
std::atomic<bool> g_unfinished_set{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

void NoteUnfinished(const std::string& temp_name) {
  const std::size_t n = std::min(temp_name.size(), g_unfinished.size() - 1);
  std::memcpy(g_unfinished.data(), temp_name.data(), n);
  g_unfinished[n] = '\0';
  g_unfinished_set.store(true, std::memory_order_release);
}

void NoteFinished() { g_unfinished_set.store(false, std::memory_order_release); }

bool Fail(FileError* error, int error_number) {
  if (error) error->reason = Reason(error_number);
  return false;
}

bool Fail(FileError* error, std::string reason) {
  if (error) error->reason = std::move(reason);
  return false;
}

std::string_view BaseOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder part of a path with its closing slash ("" for the current folder).
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// As the system counts them before it gives up with "Too many levels of symbolic links".
constexpr int kMaxLinks = 40;

// Follows the links `path` names to the file at their end, which may be missing (a dangling
// link is written through to the file it names). 0, or the reason the chain cannot be
// followed (a loop gives ELOOP).
int FollowLinks(std::string& path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::array<char, PATH_MAX> text{};
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size() - 1);
    if (n <= 0) return n < 0 ? errno : ENOENT;
    const std::string_view target(text.data(), static_cast<std::size_t>(n));
    path = target.front() == '/' ? std::string(target) : FolderOf(path) + std::string(target);
  }
  return ELOOP;
}

// A pipe or a device (/dev/null, /dev/stdout) is written to: a rename would put a regular file
// in its place. Opened without waiting, so a pipe nobody reads is refused ("No such device or
// address") instead of hanging the editor; the writing itself then blocks as usual.
bool WriteInPlace(const std::string& path, std::string_view bytes, FileError* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(error, errno);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // A reader that goes away makes the write fail with "Broken pipe"; the SIGPIPE it raises is
  // taken here, so it cannot end the program.
  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  const bool written = WriteAll(fd, bytes);
  const int write_errno = errno;
  if (!written && write_errno == EPIPE) {
    const timespec no_wait{};
    ::sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (::close(fd) != 0 && written) return Fail(error, errno);
  return written || Fail(error, write_errno);
}

// Temporary files are named ".NAME.velmtmp.PID.XXXXXX" beside NAME, so one whose program has
// gone (killed in the moment it had a name) is known as such and removed at the next save.
std::string TempPrefix(std::string_view name) { return "." + std::string(name) + ".velmtmp."; }

bool IsStaleTemp(std::string_view entry, std::string_view prefix) {
  if (!entry.starts_with(prefix)) return false;
  entry.remove_prefix(prefix.size());
  long pid = 0;
  std::size_t digits = 0;
  while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9' && pid < 1L << 30)
    pid = pid * 10 + (entry[digits++] - '0');
  // Without a process number (an older editor's): nothing can still be writing it.
  if (digits == 0 || digits >= entry.size() || entry[digits] != '.') return true;
  if (pid == ::getpid()) return true;  // this program finishes or removes its own
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemps(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TempPrefix(name);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir))
    if (IsStaleTemp(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& entry : stale) ::unlink(Join(folder, entry).c_str());
}

// A name for a temporary file beside `name` that nothing uses yet.
std::string TempName(const std::string& folder, std::string_view name, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const unsigned long mixed =
      static_cast<unsigned long>(now) * 2654435761UL + counter++ * 40503UL + attempt;
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (unsigned long v = mixed; suffix.size() < 6; v /= kLetters.size())
    suffix.push_back(kLetters[v % kLetters.size()]);
  return folder + TempPrefix(name) + std::to_string(::getpid()) + "." + suffix;
}

// The new content goes into a file with no name at all where the file system allows it, so
// a program killed while writing leaves nothing; it gets a name only just before the rename.
struct TempFile {
  int fd = -1;
  bool unnamed = false;
  std::string name;  // once it has one
};

constexpr unsigned kTempAttempts = 100;

int CreateTemp(const std::string& folder, std::string_view name, TempFile& temp) {
  // Naming it later goes through /proc, so without /proc the file is named from the start.
  if (::access("/proc/self/fd", X_OK) == 0)
    temp.fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (temp.fd >= 0) {
    temp.unnamed = true;
    return 0;
  }
  for (unsigned attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp.name = TempName(folder, name, attempt);
    temp.fd = ::open(temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (temp.fd >= 0) {
      NoteUnfinished(temp.name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives an unnamed temporary file its name beside the file it replaces.
int NameTemp(const std::string& folder, std::string_view name, TempFile& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd);
  for (unsigned attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp.name = TempName(folder, name, attempt);
    NoteUnfinished(temp.name);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return 0;
    NoteFinished();
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The replaced file's owner and group go to the new one. Where the system does not allow
// that (a user saving someone else's file), the group is kept where the user may set it, and
// a set-user-ID or set-group-ID bit is not handed to the new owner. A file system without
// owners saves as it can.
mode_t TakeOwner(int fd, const struct stat* old) {
  if (old == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
  }
  mode_t mode = old->st_mode & 07777;
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  return mode;
}

// After the rename the folder is synced, so a crash right after a save keeps the new name.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the bytes to a temporary file beside `path` and renames it over `path` once it is
// complete; `old` is the file replaced, if there is one.
bool ReplaceFile(const std::string& path, const struct stat* old, std::string_view bytes,
                 FileError* error) {
  const std::string folder = FolderOf(path);
  const std::string_view name = BaseOf(path);
  const WriteGuard guard;
  RemoveStaleTemps(folder, name);
  TempFile temp;
  if (const int error_number = CreateTemp(folder, name, temp); error_number != 0)
    return Fail(error, error_number);
  const auto give_up = [&](int error_number) {
    if (temp.fd >= 0) ::close(temp.fd);
    if (!temp.name.empty()) ::unlink(temp.name.c_str());
    NoteFinished();
    return Fail(error, error_number);
  };
  const mode_t mode = TakeOwner(temp.fd, old);
  if (!WriteAll(temp.fd, bytes) || ::fchmod(temp.fd, mode) != 0 || ::fsync(temp.fd) != 0)
    return give_up(errno);
  if (temp.unnamed) {
    if (const int error_number = NameTemp(folder, name, temp); error_number != 0)
      return give_up(error_number);
  }
  const int fd = std::exchange(temp.fd, -1);
  if (::close(fd) != 0) return give_up(errno);
  if (::rename(temp.name.c_str(), path.c_str()) != 0) return give_up(errno);
  NoteFinished();
  SyncFolder(folder);
  return true;
}

}  // namespace

void RemoveUnfinishedWrite() {
  if (g_unfinished_set.exchange(false, std::memory_order_acq_rel)) ::unlink(g_unfinished.data());
}

std::string HostSpelling(std::string_view dos_name) {
  std::string host;
  for (const char c : dos_name) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 128)
      host.push_back(c);
    else
      AppendUtf8(host, Cp437ToUnicode(code));
  }
  return host;
}

std::optional<std::string> DosSpelling(std::string_view host_name) {
  const std::optional<std::u32string> characters = DecodeUtf8(host_name);
  if (!characters) return std::string(host_name);
  std::string dos;
  for (const char32_t ch : *characters) {
    const std::optional<std::uint8_t> code = UnicodeToCp437(ch);
    if (!code) return std::nullopt;
    dos.push_back(static_cast<char>(*code));
  }
  return dos;
}

std::string HostPathIn(const std::string& host_folder, std::string_view dos_file_name) {
  return FindEntry(host_folder, HostSpelling(dos_file_name), EntryKind::File);
}

std::string HostPath(std::string_view dos_name) {
  const std::string path = HostSpelling(WithoutDrive(dos_name));
  std::string mapped = !path.empty() && path.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    const std::string_view part = std::string_view(path).substr(start, end - start);
    const bool last = slash == std::string::npos;
    if (!part.empty())
      mapped = FindEntry(mapped, part, last ? EntryKind::File : EntryKind::Folder);
    if (last) break;
    if (!part.empty() && mapped.back() != '/') mapped += '/';
    start = slash + 1;
  }
  return mapped;
}

std::string_view DosBaseName(std::string_view dos_name) {
  if (dos_name.size() >= 2 && dos_name[1] == ':') dos_name.remove_prefix(2);
  for (std::size_t i = dos_name.size(); i > 0; --i)
    if (IsSlash(dos_name[i - 1])) return dos_name.substr(i);
  return dos_name;
}

std::optional<std::string> FindExistingFile(std::string_view dos_name) {
  if (DosBaseName(dos_name).empty()) return std::nullopt;
  std::string path = HostPath(dos_name);
  if (!IsKind(path, EntryKind::File)) return std::nullopt;
  return path;
}

bool FileExists(std::string_view dos_name) {
  const auto path = FindExistingFile(dos_name);
  return path && ::access(path->c_str(), R_OK) == 0;
}

std::optional<std::string> ReadWholeFile(std::string_view dos_name, FileError* error) {
  return ReadHostFile(HostPath(dos_name), error);
}

std::optional<std::string> ReadHostFile(const std::string& path, FileError* error) {
  std::string content;
  const bool read = ReadHostFileInPieces(
      path,
      [&](std::string_view piece) {
        content.append(piece);
        return true;
      },
      error);
  if (!read) return std::nullopt;
  return content;
}

bool ReadHostFileInPieces(const std::string& path,
                          const std::function<bool(std::string_view)>& take, FileError* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) error->reason = Reason(errno);
    return false;
  }
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) error->reason = Reason(errno);
      ::close(fd);
      return false;
    }
    if (n == 0 || !take(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) break;
  }
  ::close(fd);
  return true;
}

bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error,
                    ReplaceRule rule) {
  if (DosBaseName(dos_name).empty()) return Fail(error, EISDIR);
  return WriteHostFile(HostPath(dos_name), bytes, error, rule);
}

bool WriteHostFile(const std::string& given, std::string_view bytes, FileError* error,
                   ReplaceRule rule) {
  if (given.empty() || given.back() == '/' || IsKind(given, EntryKind::Folder))
    return Fail(error, EISDIR);
  // A pipe or a device, also through a link such as /dev/stdout (whose target, "pipe:[N]", is
  // no path), is written where it stands.
  struct stat given_info {};
  if (::stat(given.c_str(), &given_info) == 0 && !S_ISREG(given_info.st_mode))
    return WriteInPlace(given, bytes, error);
  // Through a link, the file it leads to (a missing one is created), so the link stays.
  std::string path = given;
  if (const int error_number = FollowLinks(path); error_number != 0) return Fail(error, error_number);
  if (rule != nullptr) {
    if (const auto why = rule(BaseOf(path)))
      return Fail(error, path == given ? std::string(BaseOf(path)) + " is " + *why
                                       : "it leads to " + path + ", " + *why);
  }
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return Fail(error, errno);
    return ReplaceFile(path, nullptr, bytes, error);
  }
  if (S_ISDIR(target.st_mode)) return Fail(error, EISDIR);
  if (!S_ISREG(target.st_mode)) return WriteInPlace(path, bytes, error);
  // A write-protected file is not replaced, though its folder would allow the rename, and not
  // by root either, who could write it.
  if ((target.st_mode & S_IWUSR) == 0) return Fail(error, std::string(BaseOf(path)) + " is write-protected");
  if (::access(path.c_str(), W_OK) != 0) return Fail(error, errno);
  return ReplaceFile(path, &target, bytes, error);
}

std::optional<std::string> WrittenPath(std::string_view dos_name) {
  std::string path = HostPath(dos_name);
  if (FollowLinks(path) != 0) return std::nullopt;
  const std::string folder = FolderOf(path);
  std::array<char, PATH_MAX> resolved{};
  if (::realpath(folder.empty() ? "." : folder.c_str(), resolved.data()) == nullptr) return std::nullopt;
  return Join(resolved.data(), BaseOf(path));
}

std::optional<FileStamp> StampOf(const std::string& host_path) {
  struct stat info {};
  if (::stat(host_path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                   static_cast<std::int64_t>(info.st_size)};
}

}  // namespace velm
