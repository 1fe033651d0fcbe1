#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velm {
namespace {

namespace fs = std::filesystem;

struct TempFolder : ::testing::Test {
  fs::path dir;
  fs::path old_cwd;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velm_dos_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    old_cwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
};

TEST(HostPath, DropsTheDriveAndTurnsBackslashes) {
  EXPECT_EQ(HostPath("A:DEMO.PAS"), "DEMO.PAS");
  EXPECT_EQ(HostPath("c:\\WORK\\DEMO"), "/WORK/DEMO");
  EXPECT_EQ(HostPath("DEMO"), "DEMO");
  EXPECT_EQ(HostPath("sub\\x.vsd"), "sub/x.vsd");
}

TEST_F(TempFolder, LookupIgnoresLetterCase) {
  std::ofstream("pic.ans") << "x";
  fs::create_directories("Sub");
  std::ofstream("Sub/Notes.asc") << "y";
  EXPECT_TRUE(FileExists("PIC.ANS"));
  EXPECT_TRUE(FileExists("pic.ans"));
  EXPECT_TRUE(FileExists("A:PIC.ANS"));
  EXPECT_TRUE(FileExists("Sub\\NOTES.ASC"));
  EXPECT_FALSE(FileExists("PIC.AN"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("Sub"));  // a folder is not a file
  FileError error;
  EXPECT_EQ(ReadWholeFile("Pic.Ans", &error), "x");
}

TEST_F(TempFolder, WriteReplacesTheFileOfAnyCaseAndLeavesNoTemporaryFile) {
  std::ofstream("demo.pas") << "old";
  FileError error;
  ASSERT_TRUE(WriteWholeFile("DEMO.PAS", std::string("new\r\n\0x", 7), &error)) << error.reason;
  EXPECT_FALSE(fs::exists("DEMO.PAS") && fs::exists("demo.pas") &&
               !fs::equivalent("DEMO.PAS", "demo.pas"));
  EXPECT_EQ(ReadWholeFile("demo.pas", &error), std::string("new\r\n\0x", 7));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(TempFolder, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  if (::geteuid() == 0) {
    // root writes into a read-only folder; a missing folder fails for everyone
    FileError error;
    EXPECT_FALSE(WriteWholeFile("nofolder/X.PAS", "data", &error));
    EXPECT_EQ(error.reason, "No such file or directory");
    return;
  }
  std::ofstream("KEEP.PAS") << "old";
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  FileError error;
  EXPECT_FALSE(WriteWholeFile("KEEP.PAS", "new", &error));
  EXPECT_EQ(error.reason, "Permission denied");
  EXPECT_EQ(ReadWholeFile("KEEP.PAS", &error), "old");
}

TEST_F(TempFolder, WriteThroughALinkKeepsTheLinkAndRefusesAWriteProtectedFile) {
  std::ofstream("real.pas") << "old";
  fs::create_symlink("real.pas", "LINK.PAS");
  FileError error;
  ASSERT_TRUE(WriteWholeFile("LINK.PAS", "new", &error)) << error.reason;
  EXPECT_TRUE(fs::is_symlink("LINK.PAS"));
  EXPECT_EQ(ReadWholeFile("real.pas", &error), "new");
  if (::geteuid() == 0) return;  // root may write any file
  std::ofstream("LOCKED.PAS") << "old";
  fs::permissions("LOCKED.PAS", fs::perms::owner_read);
  EXPECT_FALSE(WriteWholeFile("LOCKED.PAS", "new", &error));
  EXPECT_EQ(error.reason, "Permission denied");
  EXPECT_EQ(ReadWholeFile("LOCKED.PAS", &error), "old");
}

TEST_F(TempFolder, MissingFileReadSaysWhy) {
  FileError error;
  EXPECT_FALSE(ReadWholeFile("NONE.VSD", &error));
  EXPECT_EQ(error.reason, "No such file or directory");
}

}  // namespace
}  // namespace velm
