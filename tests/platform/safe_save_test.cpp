// What a save does to the file it replaces and to what lies around it, against real files in
// a temporary folder: the owner, group and mode kept, links written through and never onto a
// design, write-protected files kept, and no temporary file left behind, even by a save that
// was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/output_file.h"
#include "platform/dos_files.h"
#include "support/save_session.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"
#include "support/unprivileged.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

class SafeSave : public test::InTempFolder {
 protected:
  static void Make(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static struct stat Info(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
    return info;
  }
  // Every name in the folder, hidden ones too.
  std::vector<std::string> Everything() const { return Files(); }
};

struct OwnerCase {
  const char* what;
  bool as_nobody;        // else as root
  bool nobody_in_group;  // nobody is a member of the file's group 100
  mode_t mode;           // of the file before the save
  uid_t owner_after;
  gid_t group_after;
  mode_t mode_after;
};

// The file is 1000:100 before each save.
constexpr OwnerCase kOwnerCases[] = {
    {"root keeps the owner, group and mode", false, false, 0644, 1000, 100, 0644},
    {"root keeps set-ID bits with the owner", false, false, 06755, 1000, 100, 06755},
    {"a group member keeps the group", true, true, 0664, test::kNobody, 100, 0664},
    {"set-ID bits are not handed to a new owner", true, true, 06775, test::kNobody, 100, 0775},
    {"outside the group, the user's own group", true, false, 0666, test::kNobody, test::kNoGroup, 0666},
};

TEST_F(SafeSave, TheOwnerGroupAndModeOfTheReplacedFileAreKept) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "giving files to other users needs root";
  for (const OwnerCase& c : kOwnerCases) {
    SCOPED_TRACE(c.what);
    Make("SHARED.PAS", "old");
    ASSERT_EQ(::chown("SHARED.PAS", 1000, 100), 0);
    ASSERT_EQ(::chmod("SHARED.PAS", c.mode), 0);
    const auto save = [] {
      FileError error;
      EXPECT_TRUE(WriteWholeFile("SHARED.PAS", "new", &error)) << error.reason;
    };
    if (c.as_nobody)
      test::AsUnprivilegedUser(folder_, save, c.nobody_in_group ? std::vector<gid_t>{100} : std::vector<gid_t>{});
    else
      save();
    EXPECT_EQ(Read("SHARED.PAS"), "new");
    const struct stat after = Info("SHARED.PAS");
    EXPECT_EQ(after.st_uid, c.owner_after);
    EXPECT_EQ(after.st_gid, c.group_after);
    EXPECT_EQ(after.st_mode & 07777, c.mode_after);
    fs::remove("SHARED.PAS");
  }
  EXPECT_EQ(Everything(), std::vector<std::string>{});
}

// A new file belongs to whoever saves it, with the usual permissions.
TEST_F(SafeSave, ANewFileGetsTheUsualOwnerAndMode) {
  const mode_t mask = ::umask(022);
  FileError error;
  EXPECT_TRUE(WriteWholeFile("NEW.PAS", "x", &error)) << error.reason;
  ::umask(mask);
  const struct stat info = Info("NEW.PAS");
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// The export writes through the same save, so its output keeps its owner too.
TEST_F(SafeSave, AnExportKeepsTheOwnerOfTheFileItReplaces) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "giving files to other users needs root";
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", "PALETTE.VSD");
  Make("OUT.TXT", "old");
  ASSERT_EQ(::chown("OUT.TXT", 1000, 100), 0);
  ASSERT_EQ(::chmod("OUT.TXT", 0664), 0);
  const auto run = testing::RunCommand({VELM_BINARY, "--export", "ascii", "-o", "OUT.TXT", "PALETTE.VSD"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Read("OUT.TXT"), "old");
  const struct stat info = Info("OUT.TXT");
  EXPECT_EQ(info.st_uid, 1000u);
  EXPECT_EQ(info.st_gid, 100u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(SafeSave, AFileWithoutWritePermissionForItsOwnerIsNotReplacedByAnyone) {
  Make("LOCKED.PAS", "old");
  ASSERT_EQ(::chmod("LOCKED.PAS", 0444), 0);
  fs::create_symlink("LOCKED.PAS", "LINK.PAS");
  FileError error;
  EXPECT_FALSE(WriteWholeFile("LOCKED.PAS", "new", &error));
  EXPECT_EQ(error.reason, "LOCKED.PAS is write-protected");
  EXPECT_FALSE(WriteWholeFile("LINK.PAS", "new", &error));
  EXPECT_EQ(error.reason, "LOCKED.PAS is write-protected");
  // Group and others may write, the owner may not: protected still.
  ASSERT_EQ(::chmod("LOCKED.PAS", 0466), 0);
  EXPECT_FALSE(WriteWholeFile("LOCKED.PAS", "new", &error));
  EXPECT_EQ(Read("LOCKED.PAS"), "old");
  // Another user's file they may not write, in a folder they may: the system's reason.
  ASSERT_EQ(::chmod("LOCKED.PAS", 0644), 0);
  test::AsUnprivilegedUser(folder_, [] {
    FileError refused;
    EXPECT_FALSE(WriteWholeFile("LOCKED.PAS", "new", &refused));
    EXPECT_EQ(refused.reason, "Permission denied");
  });
  EXPECT_EQ(Read("LOCKED.PAS"), "old");
  EXPECT_EQ(Everything(), (std::vector<std::string>{"LINK.PAS", "LOCKED.PAS"}));
}

TEST_F(SafeSave, LinksAreWrittenThroughToTheirEndAndALoopChangesNothing) {
  // A chain of links, the last one dangling: the file it names is created, the links stay.
  fs::create_directory("sub");
  fs::create_symlink("sub/MIDDLE.PAS", "FIRST.PAS");
  fs::create_symlink("END.PAS", "sub/MIDDLE.PAS");
  FileError error;
  ASSERT_TRUE(WriteWholeFile("FIRST.PAS", "through", &error)) << error.reason;
  EXPECT_TRUE(fs::is_symlink("FIRST.PAS"));
  EXPECT_TRUE(fs::is_symlink("sub/MIDDLE.PAS"));
  EXPECT_FALSE(fs::is_symlink("sub/END.PAS"));
  EXPECT_EQ(Read("sub/END.PAS"), "through");
  // Again, now that the end exists.
  ASSERT_TRUE(WriteWholeFile("FIRST.PAS", "again", &error)) << error.reason;
  EXPECT_EQ(Read("sub/END.PAS"), "again");

  // A second hard link keeps the content it had: the save gives the name a new file.
  Make("ONE.PAS", "old");
  fs::create_hard_link("ONE.PAS", "TWO.PAS");
  ASSERT_TRUE(WriteWholeFile("ONE.PAS", "new", &error)) << error.reason;
  EXPECT_EQ(Read("ONE.PAS"), "new");
  EXPECT_EQ(Read("TWO.PAS"), "old");

  fs::create_symlink("LOOP2.PAS", "LOOP1.PAS");
  fs::create_symlink("LOOP1.PAS", "LOOP2.PAS");
  const auto before = Everything();
  EXPECT_FALSE(WriteWholeFile("LOOP1.PAS", "x", &error));
  EXPECT_EQ(error.reason, "Too many levels of symbolic links");
  EXPECT_EQ(Everything(), before);
  EXPECT_EQ(fs::read_symlink("LOOP1.PAS"), "LOOP2.PAS");
  EXPECT_EQ(fs::read_symlink("LOOP2.PAS"), "LOOP1.PAS");
}

// A pipe reached through a link whose target is no path (/dev/stdout, /proc/self/fd/N) is
// written where it stands.
TEST_F(SafeSave, APipeBehindAProcessLinkIsWrittenInPlace) {
  std::array<int, 2> fds{};
  ASSERT_EQ(::pipe(fds.data()), 0);
  FileError error;
  EXPECT_TRUE(WriteWholeFile("/proc/self/fd/" + std::to_string(fds[1]), "through", &error)) << error.reason;
  ::close(fds[1]);
  std::array<char, 16> got{};
  EXPECT_EQ(::read(fds[0], got.data(), got.size()), 7);
  ::close(fds[0]);
  EXPECT_EQ(std::string(got.data()), "through");
}

struct RuleCase {
  const char* link;
  const char* target;
  ReplaceRule rule;
  const char* reason;
};

// The rules of the outputs hold for the file at the end of a link, a dangling one too.
TEST_F(SafeSave, TheRulesOfTheOutputsHoldForTheFileALinkLeadsTo) {
  const RuleCase cases[] = {
      {"NOTES.TXT", "MENU.VSD", RefuseDesignFile, "it leads to MENU.VSD, a design file"},
      {"NOTES.TXT", "sub/menu.vsd", RefuseDesignFile, "it leads to sub/menu.vsd, a design file"},
      {"MINE.VSD", "art1.ans", RefuseAnsiScreenName, "it leads to art1.ans, an ANSI screen name"},
      {"MENU.VSD", "MENU.VSD", RefuseDesignFile, "MENU.VSD is a design file"},
  };
  fs::create_directory("sub");
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.link);
    for (const bool dangling : {false, true}) {
      if (!dangling) Make(c.target, "precious");
      if (std::string(c.link) != c.target) fs::create_symlink(c.target, c.link);
      FileError error;
      EXPECT_FALSE(WriteWholeFile(c.link, "plain text", &error, c.rule));
      EXPECT_EQ(error.reason, c.reason);
      EXPECT_EQ(fs::exists(c.target), !dangling);
      EXPECT_EQ(Read(c.target), dangling ? "<unreadable: No such file or directory>" : "precious");
      fs::remove(c.link);
      fs::remove(c.target);
    }
  }
  EXPECT_EQ(Everything(), std::vector<std::string>{"sub"});
}

// As a user meets it: S NOTES.TXT A and an export to NOTES.TXT, where NOTES.TXT leads to a
// design, write nothing and say why; F through a link to a picture L would import does the same.
TEST_F(SafeSave, NoSaveOrExportReplacesADesignThroughALink) {
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", "MENU.VSD");
  const std::string design = Read("MENU.VSD");
  fs::create_symlink("MENU.VSD", "NOTES.TXT");
  Make("art1.ans", "picture");
  fs::create_symlink("art1.ans", "MINE.VSD");
  test::RecordingSession s;
  s.Start();
  s.Loop("{Right}xSNOTES.TXT{Enter}A");
  s.Loop("SMINE{Enter}F");
  EXPECT_TRUE(s.monitor.ShownInOrder({"Cannot write NOTES.TXT: it leads to MENU.VSD, a design file",
                                      "Cannot write MINE.VSD: it leads to art1.ans, an ANSI screen name"}))
      << ::testing::PrintToString(s.monitor.shown);
  const auto run = testing::RunCommand({VELM_BINARY, "--export", "ascii", "-o", "NOTES.TXT", "MENU.VSD"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("velmscreen: cannot write NOTES.TXT: it leads to MENU.VSD, a design file"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Read("MENU.VSD"), design);
  EXPECT_EQ(Read("art1.ans"), "picture");
  EXPECT_EQ(Everything(), (std::vector<std::string>{"MENU.VSD", "MINE.VSD", "NOTES.TXT", "art1.ans"}));
}

// A save killed at any moment leaves at most the old or the new file under the name; a
// temporary file it left (only possible in the moment between naming it and the rename) is
// gone after the next save.
TEST_F(SafeSave, ASaveKilledAtAnyMomentLeavesNothingAfterTheNextSave) {
  const std::string big(4 << 20, 'x');
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileError error;
      for (;;) WriteWholeFile("BIG.VSD", big, &error);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 997 * attempt % 7000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  FileError error;
  ASSERT_TRUE(WriteWholeFile("BIG.VSD", "done", &error)) << error.reason;
  EXPECT_EQ(Everything(), std::vector<std::string>{"BIG.VSD"});
}

TEST_F(SafeSave, AStaleTemporaryFileIsRemovedAndALiveOnesIsKept) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".DEMO.VSD.velmtmp." + std::to_string(gone) + ".abc123";
  const std::string older = ".DEMO.VSD.velmtmp.Xy12Ab";  // no process number
  const std::string live = ".DEMO.VSD.velmtmp.1.abc123";  // process 1 is always running
  const std::string other = ".OTHER.VSD.velmtmp." + std::to_string(gone) + ".abc123";
  for (const std::string& name : {dead, older, live, other}) Make(name, "half");
  FileError error;
  ASSERT_TRUE(WriteWholeFile("DEMO.VSD", "design", &error)) << error.reason;
  EXPECT_EQ(Everything(), (std::vector<std::string>{live, other, "DEMO.VSD"}));
}

}  // namespace
}  // namespace velm
