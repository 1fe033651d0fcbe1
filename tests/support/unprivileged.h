#pragma once
// Runs part of a test as an ordinary user, so that what root is never refused (reading an
// unreadable file, replacing someone else's) is tested on a machine where the tests run as
// root, as they do in CI.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace velm::test {

// The unprivileged user and group every Linux system has.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Runs `body` in a child process that has become the user nobody (also a member of `groups`)
// and waits for it; what fails in the child fails the test. `folder` (the test's own) is given
// to nobody first, so the body can work in it. Run by anyone but root, the body runs as it is.
inline void AsUnprivilegedUser(const std::filesystem::path& folder, const std::function<void()>& body,
                               const std::vector<gid_t>& groups = {}) {
  if (!RunningAsRoot()) {
    body();
    return;
  }
  ASSERT_EQ(::chown(folder.c_str(), kNobody, kNoGroup), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNoGroup) != 0 ||
        ::setuid(kNobody) != 0) {
      std::perror("cannot become nobody");
      ::_exit(2);
    }
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as nobody failed (status " << status << ")";
  ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
}

}  // namespace velm::test
