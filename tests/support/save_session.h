#pragma once
// For tests that save through the Save menu: a fresh temporary folder that is the current
// folder while a test runs, and an editor session that records what row 1 showed, so that
// messages that stay up only while the program waits (a question, a held error message)
// can be checked afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_loop.h"
#include "platform/dos_files.h"
#include "platform/headless_monitor.h"

namespace velm::test {

class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "velm-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& name) const {
    FileError error;
    return ReadWholeFile(name, &error).value_or("<unreadable: " + error.reason + ">");
  }

  std::filesystem::path old_, folder_;
};

// Records row 1 each time the screen is shown, so that messages that stay up only while the
// program waits (a question, a held error message) can be checked afterwards.
class RecordingMonitor : public HeadlessMonitor {
 public:
  void Present(const ScreenMemory& screen, const CursorView& cursor) override {
    HeadlessMonitor::Present(screen, cursor);
    std::string row;
    for (int col = 1; col <= kScreenColumns; ++col) row.push_back(static_cast<char>(screen.At(col, 1).ch));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (shown.empty() || shown.back() != row) shown.push_back(row);
  }
  // True when the texts were shown in this order (others may come between).
  bool ShownInOrder(const std::vector<std::string>& texts) const {
    auto at = shown.begin();
    for (const std::string& text : texts) {
      at = std::find(at, shown.end(), text);
      if (at == shown.end()) return false;
    }
    return true;
  }
  std::vector<std::string> shown;
};

struct RecordingSession {
  RecordingMonitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  void Start() { StartEditor(ed, {}); }
  void Loop(std::string_view keys) {
    monitor.AddKeys(keys);
    try {
      RunCommandLoop(ed);
    } catch (const KeyScriptExhausted&) {
    }
  }
};

}  // namespace velm::test
