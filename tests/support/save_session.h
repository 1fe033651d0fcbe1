#pragma once
// For tests that save through the Save menu: an editor session that records what row 1
// showed, so that messages that stay up only while the program waits (a question, a held
// error message) can be checked afterwards. Use it with InTempFolder (temp_folder.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "platform/headless_monitor.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm::test {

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

// A session whose monitor records row 1, as HeadlessSession is one with a plain monitor.
using RecordingSession = BasicSession<RecordingMonitor>;

}  // namespace velm::test
