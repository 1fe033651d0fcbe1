// Saves, loads and imports against file systems that fail: a read-only folder, a missing
// folder, a name the file system refuses, a full file system and a file-size limit. Every
// save gives its message, leaves the earlier file byte for byte, leaves no temporary file and
// leaves the design in memory as it was; the editor goes on. The full and read-only file
// systems are small tmpfs mounts, made where the test may mount (as root), skipped elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "files/design_file.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

// Keeps every text row 1 showed, so a message held only while the program waits can be read
// afterwards.
class RecordingMonitor : public HeadlessMonitor {
 public:
  void Present(const ScreenMemory& screen, const CursorView& cursor) override {
    HeadlessMonitor::Present(screen, cursor);
    std::string row;
    for (int col = 1; col <= kScreenColumns; ++col) row.push_back(static_cast<char>(screen.At(col, 1).ch));
    shown.push_back(row);
  }
  bool Showed(const std::string& start, const std::string& part) const {
    for (const std::string& row : shown)
      if (row.rfind(start, 0) == 0 && row.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> shown;
};

struct Session {
  RecordingMonitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  void Loop(std::string_view keys) {
    monitor.AddKeys(keys);
    try {
      RunCommandLoop(ed);
    } catch (const KeyScriptExhausted&) {
    }
  }
};

// One Save-menu output: its key, the answers to its questions and its extension.
struct Output {
  const char* key;
  const char* answers;
  const char* extension;
};

void PrintTo(const Output& o, std::ostream* os) { *os << o.key; }

const Output kOutputs[] = {
    {"F", "", ".VSD"},
    {"P", "yn", ".PAS"},
    {"B", "", ".BAS"},
    {"D", "y", ".PRG"},
    {"L", "", ".PRO"},
    {"C", "", ".C"},
    {"M", "", ".ASM"},
    {"E", "y", ".ANS"},
    {"A", "", ".ASC"},
};

enum class Failure { ReadOnlyFolder, MissingFolder, NameRefused, FullDisk, SizeLimit };

const char* FailureName(Failure f);
void PrintTo(Failure f, std::ostream* os) { *os << FailureName(f); }

const char* FailureName(Failure f) {
  switch (f) {
    case Failure::ReadOnlyFolder: return "ReadOnlyFolder";
    case Failure::MissingFolder: return "MissingFolder";
    case Failure::NameRefused: return "NameRefused";
    case Failure::FullDisk: return "FullDisk";
    case Failure::SizeLimit: return "SizeLimit";
  }
  return "";
}

const std::string kEarlier = "the earlier file\r\n";

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tmpfs of its own on `folder`, unmounted when it goes.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& folder, const char* options) : folder_(folder) {
    fs::create_directories(folder_);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Remounts it read-only.
  bool MakeReadOnly() const {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

class FailingDisk : public test::InTempFolder,
                    public ::testing::WithParamInterface<std::tuple<Output, Failure>> {
 protected:
  // Draws a few cells and a text, so the design has something to lose.
  static void Draw(Session& s) {
    s.Loop("{F10}" + test::Repeat("{Right}", 10) + "{F10}" "THELLO{Enter}");
  }
};

TEST_P(FailingDisk, ASaveThatFailsSaysWhyAndChangesNothing) {
  const auto [output, failure] = GetParam();
  const fs::path out = folder_ / "out";
  std::string typed = "out/demo";
  std::string reason;
  std::optional<SmallFileSystem> small;
  struct rlimit old_limit {};
  switch (failure) {
    case Failure::ReadOnlyFolder:
      small.emplace(out, "size=64k");
      if (!small->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
      WriteBytes(out / (std::string("DEMO") + output.extension), kEarlier);
      ASSERT_TRUE(small->MakeReadOnly());
      reason = "Read-only file system";
      break;
    case Failure::MissingFolder:
      typed = "nodir/demo";
      reason = "No such file or directory";
      break;
    case Failure::NameRefused:
      // Within the 80 characters a name may have, Linux refuses a path through a file.
      fs::create_directories(out);
      WriteBytes(out / "PLAIN", kEarlier);
      typed = "out/plain/demo";
      reason = "Not a directory";
      break;
    case Failure::FullDisk: {
      small.emplace(out, "size=16k");
      if (!small->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
      WriteBytes(out / (std::string("DEMO") + output.extension), kEarlier);
      std::ofstream filler(out / "filler", std::ios::binary);
      const std::string block(1024, 'x');
      for (int i = 0; i < 64 && filler.write(block.data(), 1024); ++i) filler.flush();
      reason = "No space left on device";
      break;
    }
    case Failure::SizeLimit:
      fs::create_directories(out);
      WriteBytes(out / (std::string("DEMO") + output.extension), kEarlier);
      reason = "File too large";
      break;
  }
  const auto before_files = [&] {
    std::vector<std::string> names;
    if (fs::is_directory(out))
      for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }();

  Session s;
  StartEditor(s.ed, {});
  Draw(s);
  const std::string design_before = DesignFileBytes(s.ed.design);

  s.monitor.shown.clear();
  s.monitor.AddKeys("S" + typed + "{Enter}" + output.key + output.answers);
  if (failure == Failure::SizeLimit) {
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  try {
    RunCommandLoop(s.ed);
  } catch (const KeyScriptExhausted&) {
  }
  if (failure == Failure::SizeLimit) ::setrlimit(RLIMIT_FSIZE, &old_limit);

  const std::string shown_name = failure == Failure::MissingFolder ? "Cannot write NODIR/" : "Cannot write OUT/";
  EXPECT_TRUE(s.monitor.Showed(shown_name, ": " + reason)) << ::testing::PrintToString(s.monitor.shown);
  EXPECT_GE(s.monitor.Bells(), 1);
  const auto after_files = [&] {
    std::vector<std::string> names;
    if (fs::is_directory(out))
      for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }();
  EXPECT_EQ(after_files, before_files) << "a temporary file was left, or a file was made";
  const fs::path earlier = out / (std::string("DEMO") + output.extension);
  if (fs::exists(earlier)) {
    EXPECT_EQ(ReadBytes(earlier), kEarlier);
  }
  EXPECT_EQ(DesignFileBytes(s.ed.design), design_before);

  // The editor goes on: the same save into the test's own folder works.
  s.Loop(std::string("Sdemo{Enter}") + output.key + output.answers);
  EXPECT_TRUE(fs::exists(folder_ / (std::string("DEMO") + output.extension)));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FailingDisk,
    ::testing::Combine(::testing::ValuesIn(kOutputs),
                       ::testing::Values(Failure::ReadOnlyFolder, Failure::MissingFolder,
                                         Failure::NameRefused, Failure::FullDisk,
                                         Failure::SizeLimit)),
    [](const auto& param_info) {
      const Output& o = std::get<0>(param_info.param);
      return std::string(o.key) + "_" + FailureName(std::get<1>(param_info.param));
    });


// One command that reads a file: its key, what it asks before the name, and the extension.
struct Reader {
  const char* name;
  const char* key;
  const char* typed;      // the name typed at the prompt
  const char* extension;  // of the file it finds
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

const Reader kReaders[] = {
    {"Load", "L", "bad", ".VSD"},
    {"AsciiImport", "A", "bad", ".ASC"},
    {"AnsiImport", "L", "bad.ans", ".ANS"},
};

enum class BadFile { Folder, Fifo, Unreadable, EndlessDevice };

const char* BadFileName(BadFile b);
void PrintTo(BadFile b, std::ostream* os) { *os << BadFileName(b); }

const char* BadFileName(BadFile b) {
  switch (b) {
    case BadFile::Folder: return "Folder";
    case BadFile::Fifo: return "Fifo";
    case BadFile::Unreadable: return "Unreadable";
    case BadFile::EndlessDevice: return "EndlessDevice";
  }
  return "";
}

class FailingRead : public test::InTempFolder,
                    public ::testing::WithParamInterface<std::tuple<Reader, BadFile>> {};

// A name that is not a readable regular file is refused with a message, never waited on or
// read without end, and the design stays as it was. (/dev/zero is no regular file either; the
// import would read only what fits, but it is refused first.)
TEST_P(FailingRead, AFileThatCannotBeReadIsRefusedAndChangesNothing) {
  const auto [reader, bad] = GetParam();
  const fs::path path = folder_ / (std::string("BAD") + reader.extension);
  switch (bad) {
    case BadFile::Folder:
      fs::create_directories(path);
      break;
    case BadFile::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
    case BadFile::Unreadable:
      WriteBytes(path, "HELLO\r\n");
      fs::permissions(path, fs::perms::none);
      break;
    case BadFile::EndlessDevice:
      fs::create_symlink("/dev/zero", path);
      break;
  }
  // Root reads every file: an unreadable one is tried as an ordinary user.
  const auto try_it = [&] {
    Session s;
    StartEditor(s.ed, {});
    s.Loop("{F10}" + test::Repeat("{Right}", 5) + "{F10}");
    const std::string design_before = DesignFileBytes(s.ed.design);
    const UsedArea used_before = s.ed.design.Used;
    s.monitor.shown.clear();
    // No answer follows: were the file taken, the script would run out at the next question.
    s.Loop(std::string(reader.key) + reader.typed + "{Enter}");
    bool refused = false;
    for (const std::string& row : s.monitor.shown)
      for (const char* text : {"File not found", "not found.", "Cannot "})
        refused = refused || row.find(text) != std::string::npos;
    EXPECT_TRUE(refused) << ::testing::PrintToString(s.monitor.shown).substr(0, 2000);
    // A sets the used area to the whole screen before it asks for the name; all else stays.
    Design after = s.ed.design;
    if (reader.key == std::string("A")) after.Used = used_before;
    EXPECT_EQ(DesignFileBytes(after), design_before);
  };
  if (bad == BadFile::Unreadable)
    test::AsUnprivilegedUser(folder_, try_it);
  else
    try_it();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, FailingRead,
    ::testing::Combine(::testing::ValuesIn(kReaders),
                       ::testing::Values(BadFile::Folder, BadFile::Fifo, BadFile::Unreadable,
                                         BadFile::EndlessDevice)),
    [](const auto& param_info) {
      return std::string(std::get<0>(param_info.param).name) + "_" +
             BadFileName(std::get<1>(param_info.param));
    });

}  // namespace
}  // namespace velm
