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
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace velm {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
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

// The path to write for a DOS name: the file a link points to, so the link stays.
std::string PathForWriting(std::string_view dos_name) {
  const std::string path = HostPath(dos_name);
  std::array<char, PATH_MAX> resolved{};
  if (IsKind(path, EntryKind::File) && ::realpath(path.c_str(), resolved.data()) != nullptr)
    return resolved.data();
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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

void NoteUnfinished(const std::vector<char>& temp_name) {
  const std::size_t n = std::min(temp_name.size(), g_unfinished.size() - 1);
  std::memcpy(g_unfinished.data(), temp_name.data(), n);
  g_unfinished[n] = '\0';
  g_unfinished_set.store(true, std::memory_order_release);
}

void NoteFinished() { g_unfinished_set.store(false, std::memory_order_release); }

}  // namespace

void RemoveUnfinishedWrite() {
  if (g_unfinished_set.exchange(false, std::memory_order_acq_rel)) ::unlink(g_unfinished.data());
}

std::string HostPath(std::string_view dos_name) {
  const std::string path = WithoutDrive(dos_name);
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

bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error) {
  auto fail = [&](int error_number) {
    if (error) error->reason = Reason(error_number);
    return false;
  };
  if (DosBaseName(dos_name).empty()) return fail(EISDIR);
  return WriteHostFile(PathForWriting(dos_name), bytes, error);
}

bool WriteHostFile(const std::string& given, std::string_view bytes, FileError* error) {
  auto fail = [&](int error_number) {
    if (error) error->reason = Reason(error_number);
    return false;
  };
  if (given.empty() || given.back() == '/' || IsKind(given, EntryKind::Folder)) return fail(EISDIR);
  struct stat target {};
  const bool exists = ::stat(given.c_str(), &target) == 0;
  // A pipe or a device (/dev/null, /dev/stdout) is written to: a rename would put a regular
  // file in its place. Opened without waiting, so a pipe nobody reads is refused ("No such
  // device or address") instead of hanging the editor; the writing itself then blocks as usual.
  if (exists && !S_ISREG(target.st_mode)) {
    const int fd = ::open(given.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A reader that goes away makes the write fail with "Broken pipe"; the SIGPIPE it raises
    // is taken here, so it cannot end the program.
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
    if (::close(fd) != 0 && written) return fail(errno);
    return written || fail(write_errno);
  }
  // Through a link, the file it points to, so the link stays.
  std::array<char, PATH_MAX> resolved{};
  const std::string path = exists && ::realpath(given.c_str(), resolved.data()) != nullptr ? resolved.data() : given;
  // A write-protected file is not replaced, though its folder would allow the rename.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return fail(errno);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temp = folder + "." + name + ".velmtmp.XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');

  const WriteGuard guard;
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return fail(errno);
  NoteUnfinished(temp_name);
  // A new file gets the usual permissions, a replaced one keeps its own.
  struct stat old_info {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &old_info) == 0) {
    mode = old_info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int write_errno = errno;
  if (::close(fd) != 0 || !written) {
    const int error_number = written ? errno : write_errno;
    ::unlink(temp_name.data());
    NoteFinished();
    return fail(error_number);
  }
  if (::rename(temp_name.data(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temp_name.data());
    NoteFinished();
    return fail(error_number);
  }
  NoteFinished();
  return true;
}

}  // namespace velm
