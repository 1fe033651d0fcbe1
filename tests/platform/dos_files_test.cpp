#include "platform/dos_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/unprivileged.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

struct TempFolder : test::InTempFolder {
  fs::path dir;
  void SetUp() override {
    InTempFolder::SetUp();
    dir = folder_;
  }
};

TEST(HostPath, DropsTheDriveAndTurnsBackslashes) {
  EXPECT_EQ(HostPath("A:DEMO.PAS"), "DEMO.PAS");
  EXPECT_EQ(HostPath("c:\\NO_SUCH_VELM_FOLDER\\DEMO"), "/NO_SUCH_VELM_FOLDER/DEMO");
  EXPECT_EQ(HostPath("DEMO"), "DEMO");
  EXPECT_EQ(HostPath("sub\\x.vsd"), "sub/x.vsd");
}

TEST(DosBaseName, IsWhatFollowsTheDriveAndTheLastFolder) {
  EXPECT_EQ(DosBaseName("DEMO.PAS"), "DEMO.PAS");
  EXPECT_EQ(DosBaseName("A:DEMO"), "DEMO");
  EXPECT_EQ(DosBaseName("C:\\WORK\\DEMO"), "DEMO");
  EXPECT_EQ(DosBaseName("../MENU"), "MENU");
  EXPECT_EQ(DosBaseName("MY.DESIGNS/MENU"), "MENU");
  EXPECT_EQ(DosBaseName("A:"), "");
  EXPECT_EQ(DosBaseName("SUB/"), "");
}

// A folder tree with mixed-case names; every case is a typed DOS name and the path it must
// reach, relative to the tree, for reading (or replacing) and for a new file.
TEST_F(TempFolder, HostPathFindsFoldersAndFilesInAnyCase) {
  fs::create_directories("tree/sub/Deep");
  fs::create_directories("tree/Other");
  std::ofstream("tree/sub/Demo.vsd") << "d";
  std::ofstream("tree/sub/Deep/pic.ans") << "p";
  std::ofstream("tree/plain") << "f";
  fs::current_path("tree/Other");
  const std::string root = fs::current_path().parent_path().string();
  struct Case {
    std::string typed;
    std::string path;
  };
  const Case cases[] = {
      {"../SUB/DEMO.VSD", "../sub/Demo.vsd"},             // .. and a folder in another case
      {"..\\SUB\\DEEP\\PIC.ANS", "../sub/Deep/pic.ans"},  // backslashes
      {"C:..\\SUB\\DEMO.VSD", "../sub/Demo.vsd"},        // a drive prefix
      {"../SUB/NEW.PAS", "../sub/NEW.PAS"},               // a new file keeps the typed name
      {"../sub/demo.vsd", "../sub/Demo.vsd"},
      {"./../SUB//DEMO.VSD", "./../sub/Demo.vsd"},
      {root + "/SUB/DEEP/PIC.ANS", root + "/sub/Deep/pic.ans"},  // absolute stays absolute
      {"../NOWHERE/DEMO.VSD", "../NOWHERE/DEMO.VSD"},     // a missing folder stays as typed
      {"../PLAIN/DEMO.VSD", "../plain/DEMO.VSD"},         // through a file: open says why
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.typed), c.path) << c.typed;
  // The absolute form in capitals finds the folders from the root down.
  std::string upper_root = root;
  for (char& ch : upper_root) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper_root != root && !fs::exists(upper_root)) {
    EXPECT_TRUE(fs::equivalent(HostPath(upper_root + "/SUB/DEMO.VSD"), "../sub/Demo.vsd"));
  }

  FileError error;
  EXPECT_EQ(ReadWholeFile("..\\SUB\\DEEP\\PIC.ANS", &error), "p");
  EXPECT_TRUE(FileExists(root + "/SUB/DEMO.VSD"));
  EXPECT_FALSE(FileExists("../SUB"));  // a folder is not a file
  EXPECT_FALSE(FileExists("../SUB/"));

  // Replacing an existing file in another case writes it in place, under its own name.
  ASSERT_TRUE(WriteWholeFile("../SUB/DEMO.VSD", "new", &error)) << error.reason;
  EXPECT_EQ(ReadWholeFile("../sub/Demo.vsd", &error), "new");
  EXPECT_FALSE(fs::exists("../sub/DEMO.VSD") && !fs::equivalent("../sub/DEMO.VSD", "../sub/Demo.vsd"));
  // A new file goes under the upper-case name into the folder found in another case.
  ASSERT_TRUE(WriteWholeFile("../SUB/NEW.PAS", "x", &error)) << error.reason;
  EXPECT_TRUE(fs::exists("../sub/NEW.PAS"));

  // Failures give the system's reason and leave nothing behind.
  EXPECT_FALSE(WriteWholeFile("../NOWHERE/DEMO.VSD", "x", &error));
  EXPECT_EQ(error.reason, "No such file or directory");
  EXPECT_FALSE(WriteWholeFile("../PLAIN/DEMO.VSD", "x", &error));
  EXPECT_EQ(error.reason, "Not a directory");
  EXPECT_FALSE(ReadWholeFile("../PLAIN/DEMO.VSD", &error));
  EXPECT_EQ(error.reason, "Not a directory");
  EXPECT_FALSE(WriteWholeFile("../SUB/", "x", &error));
  if (::geteuid() != 0) {
    fs::permissions("../sub/Deep", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteWholeFile("../SUB/DEEP/NEW.ANS", "x", &error));
    EXPECT_EQ(error.reason, "Permission denied");
    fs::permissions("../sub/Deep", fs::perms::owner_all);
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(root)) ++entries;
  EXPECT_EQ(entries, 7);  // sub, Deep, Other, Demo.vsd, pic.ans, plain, NEW.PAS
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

// A save to a pipe that nobody reads is refused at once rather than waiting for a reader; the
// pipe stays a pipe. (A reader opening it 2 s later ends the wait should the save wait.)
TEST_F(TempFolder, AWriteToAPipeNobodyReadsIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo("PIPE.PAS", 0600), 0);
  std::thread unblock([] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int fd = ::open("PIPE.PAS", O_RDONLY | O_NONBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  FileError error;
  EXPECT_FALSE(WriteWholeFile("PIPE.PAS", "data", &error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(error.reason, "No such device or address");
  unblock.join();
  struct stat info {};
  ASSERT_EQ(::stat("PIPE.PAS", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A reader that stops early fails the save with "Broken pipe"; the program goes on.
TEST_F(TempFolder, AWriteToAPipeWhoseReaderGoesAwayFailsAndTheProgramGoesOn) {
  ASSERT_EQ(::mkfifo("PIPE.PAS", 0600), 0);
  const int reader = ::open("PIPE.PAS", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::thread stop_early([reader] {
    // Wait for the first byte, take it and go.
    for (int i = 0; i < 500; ++i) {
      char one = 0;
      if (::read(reader, &one, 1) == 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(reader);
  });
  FileError error;
  const bool written = WriteWholeFile("PIPE.PAS", std::string(1 << 20, 'x'), &error);
  stop_early.join();
  EXPECT_FALSE(written);
  EXPECT_EQ(error.reason, "Broken pipe");
}

TEST_F(TempFolder, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  FileError error;
  EXPECT_FALSE(WriteWholeFile("nofolder/X.PAS", "data", &error));
  EXPECT_EQ(error.reason, "No such file or directory");
  std::ofstream("KEEP.PAS") << "old";
  // Root writes into a read-only folder: the save runs as an ordinary user.
  test::AsUnprivilegedUser(dir, [&] {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    FileError refused;
    EXPECT_FALSE(WriteWholeFile("KEEP.PAS", "new", &refused));
    EXPECT_EQ(refused.reason, "Permission denied");
    EXPECT_EQ(ReadWholeFile("KEEP.PAS", &refused), "old");
  });
}

TEST_F(TempFolder, WriteThroughALinkKeepsTheLinkAndRefusesAWriteProtectedFile) {
  std::ofstream("real.pas") << "old";
  fs::create_symlink("real.pas", "LINK.PAS");
  FileError error;
  ASSERT_TRUE(WriteWholeFile("LINK.PAS", "new", &error)) << error.reason;
  EXPECT_TRUE(fs::is_symlink("LINK.PAS"));
  EXPECT_EQ(ReadWholeFile("real.pas", &error), "new");
  std::ofstream("LOCKED.PAS") << "old";
  fs::permissions("LOCKED.PAS", fs::perms::owner_read);
  EXPECT_FALSE(WriteWholeFile("LOCKED.PAS", "new", &error));  // by root too
  EXPECT_EQ(error.reason, "LOCKED.PAS is write-protected");
  EXPECT_EQ(ReadWholeFile("LOCKED.PAS", &error), "old");
}

// A signal that would end the program, arriving while a file is written, waits until the
// temporary file is renamed or removed. The handler here looks for one with raw system calls
// only, as a signal handler must.
int g_folder_fd = -1;
std::atomic<int> g_signals_seen{0}, g_temporary_files_seen{0};

void LookForTemporaryFiles(int) {
  ++g_signals_seen;
  alignas(8) char buffer[4096];
  ::lseek(g_folder_fd, 0, SEEK_SET);
  const long n = ::syscall(SYS_getdents64, g_folder_fd, buffer, sizeof buffer);
  for (long at = 0; at < n;) {
    const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
    if (std::strstr(entry->d_name, ".velmtmp.") != nullptr) ++g_temporary_files_seen;
    at += entry->d_reclen;
  }
}

TEST_F(TempFolder, SignalsWaitUntilTheTemporaryFileIsGone) {
  g_folder_fd = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(g_folder_fd, 0);
  struct sigaction action {}, old {};
  action.sa_handler = LookForTemporaryFiles;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGTERM, &action, &old), 0);
  std::atomic<bool> done{false};
  const pthread_t writer = ::pthread_self();
  std::thread sender([&] {
    while (!done) {
      ::pthread_kill(writer, SIGTERM);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const std::string big(1 << 20, 'x');
  FileError error;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(WriteWholeFile("BIG.VSD", big, &error)) << error.reason;
  done = true;
  sender.join();
  ::sigaction(SIGTERM, &old, nullptr);
  ::close(g_folder_fd);
  EXPECT_GT(g_signals_seen.load(), 0);
  EXPECT_EQ(g_temporary_files_seen.load(), 0);
}

TEST_F(TempFolder, MissingFileReadSaysWhy) {
  FileError error;
  EXPECT_FALSE(ReadWholeFile("NONE.VSD", &error));
  EXPECT_EQ(error.reason, "No such file or directory");
}

TEST_F(TempFolder, APiecewiseReadStopsWhenToldAndGivesTheWholeFileOtherwise) {
  std::string bytes(300000, 'a');
  for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 251);
  std::ofstream("BIG.ASC", std::ios::binary) << bytes;
  FileError error;
  std::string all;
  EXPECT_TRUE(ReadHostFileInPieces(
      "BIG.ASC", [&](std::string_view piece) { return all.append(piece), true; }, &error));
  EXPECT_EQ(all, bytes);
  std::size_t pieces = 0, seen = 0;
  EXPECT_TRUE(ReadHostFileInPieces(
      "BIG.ASC", [&](std::string_view piece) { return seen += piece.size(), ++pieces < 2; },
      &error));
  EXPECT_EQ(pieces, 2u);
  EXPECT_LT(seen, bytes.size());
  EXPECT_FALSE(ReadHostFileInPieces("NONE.ASC", [](std::string_view) { return true; }, &error));
  EXPECT_EQ(error.reason, "No such file or directory");
}

}  // namespace
}  // namespace velm

namespace velm {
namespace {

// Names typed in the editor are code page 437 bytes (é is 130, É 144); on disk they are UTF-8,
// as every Linux tool writes them, and found in either letter case.
TEST_F(TempFolder, NonAsciiNamesAreUtf8OnDiskAndFoundInEitherCase) {
  std::ofstream("résumé.vsd") << "r";
  fs::create_directory("Ärger");
  std::ofstream("Ärger/ÇA.ans") << "c";
  struct Case {
    const char* typed;  // code page 437 bytes
    const char* path;   // UTF-8
  };
  const Case cases[] = {
      {"R\x82SUM\x82.VSD", "résumé.vsd"},     // ASCII letters in another case, é as typed
      {"R\x90SUM\x90.VSD", "résumé.vsd"},     // É finds é
      {"\x8ERGER\\\x87" "A.ANS", "Ärger/ÇA.ans"},  // Ä as typed, ç finds Ç
      {"CAF\x82.VSD", "CAFé.VSD"},            // a new file: é in UTF-8
      {"\xE1\xF8.PAS", "ß°.PAS"},             // not letters: UTF-8 all the same
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.typed), c.path) << c.typed;
  FileError error;
  EXPECT_EQ(ReadWholeFile("R\x90SUM\x82", &error), std::nullopt);  // no default extension here
  EXPECT_EQ(ReadWholeFile("R\x90SUM\x82.VSD", &error), "r");
  EXPECT_TRUE(FileExists("\x8ergeR/\x80" "a.ans"));
  ASSERT_TRUE(WriteWholeFile("CAF\x82.VSD", "new", &error)) << error.reason;
  ASSERT_TRUE(WriteWholeFile("R\x82SUM\x82.VSD", "replaced", &error)) << error.reason;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CAFé.VSD", "résumé.vsd", "Ärger"}));
  EXPECT_EQ(ReadWholeFile("résumé.vsd", &error), std::nullopt);  // a UTF-8 name is no DOS name
  std::ifstream in("résumé.vsd");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "replaced");
}

}  // namespace
}  // namespace velm
