// A command run with > starts as from a fresh shell, whatever this program does with its
// signals and descriptors: every signal at its default action, none blocked, and no
// descriptor but standard input, output and error.
#include "platform/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <string>

#include "support/temp_folder.h"

namespace velm {
namespace {

class ShellChild : public test::InTempFolder {};

// The line the two runners are given: what the command finds, written to files.
constexpr std::string_view kLookAround =
    "grep -E '^Sig(Ign|Blk):' /proc/self/status >status.txt; ls -l /proc/self/fd >fds.txt";

// Signals 32 and 33 belong to the C library, which keeps them ignored in a child it starts;
// no program built on it can use them.
constexpr std::uint64_t kLibcInternal = 3ull << 31;

// The SigBlk and SigIgn masks of /proc/PID/status.
std::pair<std::uint64_t, std::uint64_t> Masks(const std::string& status) {
  const auto mask = [&](std::string_view key) {
    const std::size_t at = status.find(key);
    return at == std::string::npos ? ~0ull : std::stoull(status.substr(at + key.size()), nullptr, 16);
  };
  return {mask("SigBlk:\t"), mask("SigIgn:\t")};
}

struct Runner {
  const char* name;
  std::function<void(std::string_view)> run;
};

TEST_F(ShellChild, StartsWithEverySignalAtItsDefaultAndNoDescriptorOfTheEditor) {
  // What this program may be doing meanwhile: SIGXFSZ ignored (a save under way), a signal
  // blocked, a file of its own open (one that does not close on exec, as a library may leave).
  struct sigaction ignore {}, old_xfsz {}, old_usr1 {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_xfsz), 0);
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &old_usr1), 0);
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask), 0);
  const int own = ::open("EDITOR-OWN.TXT", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::dup2(own, 40), 40);

  const Runner runners[] = {
      {"with its output captured", [](std::string_view line) { RunCapturingOutput(line); }},
      {"on the terminal", [](std::string_view line) { RunOnTerminal(line); }},
  };
  for (const Runner& runner : runners) {
    SCOPED_TRACE(runner.name);
    runner.run(kLookAround);
    const auto [blocked_mask, ignored_mask] = Masks(Read("status.txt"));
    EXPECT_EQ(blocked_mask, 0u);
    EXPECT_EQ(ignored_mask & ~kLibcInternal, 0u);
    const std::string fds = Read("fds.txt");
    EXPECT_EQ(fds.find("EDITOR-OWN"), std::string::npos) << fds;
    EXPECT_EQ(fds.find(" 40 -> "), std::string::npos) << fds;
    EXPECT_NE(fds.find(" 2 -> "), std::string::npos) << fds;  // standard error is there
  }

  ::close(40);
  ::close(own);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR1, &old_usr1, nullptr);
  ::sigaction(SIGXFSZ, &old_xfsz, nullptr);
}

}  // namespace
}  // namespace velm
