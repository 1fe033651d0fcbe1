#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace velm {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct SplitPath {
  std::string folder;  // "." for the current folder
  std::string name;
};

SplitPath Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Reason(int error_number) { return std::strerror(error_number); }

// The path to write for a DOS name: an existing file of that name in any letter case (the
// file a link points to, so the link stays), else the mapped path itself.
std::string PathForWriting(std::string_view dos_name) {
  const std::optional<std::string> existing = FindExistingFile(dos_name);
  if (!existing) return HostPath(dos_name);
  std::array<char, PATH_MAX> resolved{};
  if (::realpath(existing->c_str(), resolved.data()) != nullptr) return resolved.data();
  return *existing;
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

}  // namespace

std::string HostPath(std::string_view dos_name) {
  std::string path(dos_name);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.erase(0, 2);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::optional<std::string> FindExistingFile(std::string_view dos_name) {
  const std::string path = HostPath(dos_name);
  if (path.empty()) return std::nullopt;
  if (IsRegularFile(path)) return path;
  const SplitPath parts = Split(path);
  if (parts.name.empty()) return std::nullopt;
  DIR* dir = ::opendir(parts.folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (!SameIgnoringCase(entry->d_name, parts.name)) continue;
    const std::string candidate =
        parts.folder == "." && path.find('/') == std::string::npos
            ? std::string(entry->d_name)
            : (parts.folder == "/" ? "" : parts.folder) + "/" + entry->d_name;
    if (IsRegularFile(candidate)) {
      found = candidate;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool FileExists(std::string_view dos_name) {
  const auto path = FindExistingFile(dos_name);
  return path && ::access(path->c_str(), R_OK) == 0;
}

std::optional<std::string> ReadWholeFile(std::string_view dos_name, FileError* error) {
  const auto path = FindExistingFile(dos_name);
  if (!path) {
    if (error) error->reason = Reason(ENOENT);
    return std::nullopt;
  }
  return ReadHostFile(*path, error);
}

std::optional<std::string> ReadHostFile(const std::string& path, FileError* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) error->reason = Reason(errno);
    return std::nullopt;
  }
  std::string content;
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) error->reason = Reason(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool WriteWholeFile(std::string_view dos_name, std::string_view bytes, FileError* error) {
  return WriteHostFile(PathForWriting(dos_name), bytes, error);
}

bool WriteHostFile(const std::string& path, std::string_view bytes, FileError* error) {
  auto fail = [&](int error_number) {
    if (error) error->reason = Reason(error_number);
    return false;
  };
  const SplitPath parts = Split(path);
  if (parts.name.empty()) return fail(EISDIR);
  // A write-protected file is not replaced, though its folder would allow the rename.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return fail(errno);
  std::string temp = (parts.folder == "." && path.find('/') == std::string::npos
                          ? std::string()
                          : (parts.folder == "/" ? "" : parts.folder) + "/") +
                     "." + parts.name + ".velmtmp.XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return fail(errno);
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
    return fail(error_number);
  }
  if (::rename(temp_name.data(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temp_name.data());
    return fail(error_number);
  }
  return true;
}

}  // namespace velm
