#pragma once
// Runs the editor on the headless monitor with a key script, for tests.
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "platform/headless_monitor.h"

namespace velm::test {

// `key` (a key-script piece) typed `times` times.
inline std::string Repeat(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// Cursor keys from (from_col, from_row) to (to_col, to_row).
inline std::string Path(int from_col, int from_row, int to_col, int to_row) {
  return Repeat(to_col > from_col ? "{Right}" : "{Left}", std::abs(to_col - from_col)) +
         Repeat(to_row > from_row ? "{Down}" : "{Up}", std::abs(to_row - from_row));
}

// Keys that take the cursor from its start at 40, 12 to (col, row), by way of column 1.
inline std::string KeysTo(int col, int row) { return "{Ctrl-L}" + Path(1, 12, col, row); }

// An editor on a headless monitor of type Monitor (a HeadlessMonitor or one derived from it).
template <typename Monitor>
struct BasicSession {
  Monitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  bool exited = false;   // the loop ended through a confirmed exit
  int exit_code = -1;

  // Start-up as the program does it, without running the loop.
  void Start(std::string_view first_argument = {}) { StartEditor(ed, first_argument); }

  // Runs the command loop on `keys` until the program exits or the script runs out.
  void Loop(std::string_view keys) {
    monitor.AddKeys(keys);
    try {
      exit_code = RunCommandLoop(ed);
      exited = true;
    } catch (const KeyScriptExhausted&) {
    }
  }

  // Start-up and then the loop.
  void Run(std::string_view keys, std::string_view first_argument = {}) {
    Start(first_argument);
    Loop(keys);
  }

  // The screen text of one row (1-based) as raw CP437 bytes.
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col)
      text.push_back(static_cast<char>(screen.At(col, row).ch));
    return text;
  }
  // Text of `length` characters at (col, row).
  std::string TextAt(int col, int row, int length) const {
    return Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
  }
  ScreenCell Cell(int col, int row) const { return screen.At(col, row); }
};

using HeadlessSession = BasicSession<HeadlessMonitor>;

}  // namespace velm::test
