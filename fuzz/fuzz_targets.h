#pragma once
// One entry point per reader of outside input: the fuzzers call them with random bytes, and
// the regression test calls them with every input kept under fuzz/regressions/. Each returns
// normally for any input; a broken property is reported on stderr and aborts, which both the
// fuzzer and the test see as a failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/command_loop.h"
#include "editor/editor.h"
#include "files/ansi_interpreter.h"
#include "files/ascii_import.h"
#include "files/design_file.h"
#include "platform/headless_monitor.h"
#include "platform/key_decoder.h"

namespace velm::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// What a design file gives the editor: the whole design.
inline bool SameLoaded(const LoadedDesign& a, const LoadedDesign& b) { return a.design == b.design; }

// The design file reader: never fails on any bytes, and a file it accepts, written back and
// read again, gives the same design.
inline void FuzzDesignFile(std::string_view bytes) {
  const DesignFileRead first = ReadDesignFile(bytes);
  if (!first.ok) {
    Require(!first.reason.empty(), "a refused design file has a reason");
    return;
  }
  const std::string written = DesignFileBytes(first.loaded.design);
  const DesignFileRead second = ReadDesignFile(written);
  Require(second.ok, "a design file written from an accepted one is accepted");
  Require(SameLoaded(first.loaded, second.loaded), "a design file reads back as it was written");
  Require(DesignFileBytes(second.loaded.design) == written,
          "a design file written twice gives the same bytes");
}

// The number syntax of the prompts: never fails, and a plain decimal within 16 bits reads as
// itself.
inline void FuzzNumberSyntax(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, 200);
  const auto value = ParseNumber(text);
  bool plain = !text.empty() && text.size() <= 5;
  for (char c : text) plain = plain && c >= '0' && c <= '9';
  if (plain) {
    Require(value.has_value(), "a short run of digits is a number");
    const long expected = std::strtol(std::string(text).c_str(), nullptr, 10);
    Require(static_cast<std::int16_t>(expected) == *value, "digits read as their value");
  }
}

// A folder of this process's own for files a target must put on disk, removed with all in it
// when the process ends normally (fuzz/run removes what a crash leaves).
class Scratch {
 public:
  Scratch()
      : path_(std::filesystem::temp_directory_path() /
              ("velm-fuzz-" + std::to_string(static_cast<long>(::getpid())))) {
    std::filesystem::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What must hold after any command, whatever the file gave it.
inline void RequireEditorSound(const Editor& ed) {
  const EditorState& s = ed.state;
  Require(s.CursorCol >= 1 && s.CursorCol <= 80 && s.CursorRow >= 1 && s.CursorRow <= 25,
          "the cursor stays on the screen");
  Require(ed.design.InputFieldCount >= 0 && ed.design.InputFieldCount <= kTableSlots,
          "the input field count stays within its table");
  Require(ed.design.TeletypeCount >= 0 && ed.design.TeletypeCount <= kTableSlots,
          "the teletype count stays within its table");
}

// The L command on the headless monitor, with the bytes as the file it loads: a design file,
// or an ANSI screen when the first byte is odd. It never fails or hangs, and the editor is
// sound afterwards. The file is typed by a plain name in the scratch folder, which is the
// current folder while the command runs.
inline void FuzzLoadCommand(std::string_view bytes) {
  const bool ansi = !bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 1) != 0;
  const auto& folder = ScratchFolder();
  WriteFile(folder / (ansi ? "F.ANS" : "F.VSD"), bytes);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  HeadlessMonitor monitor(ansi ? "F.ANS{Enter}" : "F{Enter}");
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  try {
    LoadDesign(ed);
  } catch (const KeyScriptExhausted&) {
    // A prompt that asks once more is a refusal, not a fault.
  }
  std::filesystem::current_path(before);
  RequireEditorSound(ed);
}

// The terminal monitor's key decoder fed raw bytes: at the end of input every byte is used;
// before it, only a short unfinished key is held back; and bytes that arrive in two pieces
// give the same keys as the same bytes at once. The first byte chooses where to split.
inline void FuzzKeyDecoder(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t split = static_cast<unsigned char>(bytes[0]) % bytes.size();
  bytes.remove_prefix(1);
  const KeyDecoder decoder({{"\x1b[99~", KeyEvent{FunctionKey(1)}}});  // a declared sequence too
  std::vector<KeyEvent> whole;
  Require(decoder.Decode(bytes, true, whole) == bytes.size(), "at the end every byte is used");
  std::vector<KeyEvent> pieces;
  const std::string_view first = bytes.substr(0, std::min(split, bytes.size()));
  const std::size_t used = decoder.Decode(first, false, pieces);
  // A paste waits for its end however long it is; any other unfinished key is short.
  const bool paste_waits = first.substr(used).starts_with("\x1b[200~");
  Require(used <= first.size() && (first.size() - used <= 64 || paste_waits),
          "only a short unfinished key or a paste waits");
  const std::string rest = std::string(first.substr(used)) + std::string(bytes.substr(first.size()));
  decoder.Decode(rest, true, pieces);
  Require(pieces == whole, "keys do not depend on how the bytes arrive");
}

// The ASCII import's reading of a text file: rows and the longest line stay within 24 x 80,
// and the file read in two pieces (split where the first byte says) gives what it gives whole.
inline void FuzzAsciiImport(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t split = static_cast<unsigned char>(bytes[0]) % bytes.size();
  bytes.remove_prefix(1);
  const AsciiText whole = ReadAsciiText(bytes);
  Require(whole.longest >= 0 && whole.longest <= 80, "the longest line is at most 80");
  for (const std::string& row : whole.rows) {
    Require(row.size() <= 80, "a row keeps at most 80 characters");
    Require(static_cast<int>(row.size()) <= whole.longest, "no row is longer than the longest");
  }
  AsciiTextReader reader;
  const std::size_t cut = std::min(split, bytes.size());
  reader.Feed(bytes.substr(0, cut));
  if (!reader.Complete()) reader.Feed(bytes.substr(cut));
  Require(reader.Result() == whole, "a file read in pieces gives what it gives whole");
}

inline bool SameCells(const ScreenMemory& a, const ScreenMemory& b) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenColumns; ++col)
      if (!(a.At(col, row) == b.At(col, row))) return false;
  return true;
}

// The ANSI interpreter: whatever the bytes, the cursor stays on the screen, the same bytes
// give the same screen, and nothing after a character 26 is shown.
inline void FuzzAnsiInterpreter(std::string_view bytes) {
  const auto show = [](std::string_view text, int& col, int& row) {
    HeadlessMonitor monitor;
    ScreenMemory screen;
    Console console{screen, monitor};
    InterpretAnsi(console, text);
    col = console.WhereX();
    row = console.WhereY();
    return screen;
  };
  int col = 0, row = 0;
  const ScreenMemory whole = show(bytes, col, row);
  Require(col >= 1 && col <= 80 && row >= 1 && row <= 25, "the cursor stays on the screen");
  const std::size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) {
    int end_col = 0, end_row = 0;
    const ScreenMemory cut = show(bytes.substr(0, end), end_col, end_row);
    Require(SameCells(cut, whole) && end_col == col && end_row == row, "nothing after 26 is shown");
  } else {
    int again_col = 0, again_row = 0;
    Require(SameCells(show(bytes, again_col, again_row), whole), "the same bytes give the same screen");
  }
  // Read as UTF-8 (valid or not, as a file may change between the test and the draw).
  HeadlessMonitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};
  const std::size_t missing = InterpretAnsi(console, bytes, AnsiText::kUtf8);
  Require(console.WhereX() >= 1 && console.WhereX() <= 80 && console.WhereY() >= 1 && console.WhereY() <= 25,
          "the cursor stays on the screen in UTF-8 text too");
  Require(missing <= bytes.size(), "no more characters missing than there are bytes");
}

// The whole editor driven by random keys: each byte is a key, a 0 makes the next byte the scan
// code of a key without a character. The > key (a shell command) is left out, and so is a
// scan code of 62 (a key closing the F1 screen is handed on as a command key, where 62 is >);
// the fuzz build runs no command in any case (fuzz/shell_recorder.h). The slash, the
// backslash and the colon are left out too, so a typed file name can only name a file in
// the scratch folder: saves over the machine's own files are no test. Whatever the keys,
// nothing fails or hangs and the editor stays sound.
inline void FuzzKeyScript(std::string_view bytes) {
  constexpr unsigned char kShellKey = '>';
  std::string script;
  for (std::size_t i = 0; i < bytes.size() && i < 4000; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0 && i + 1 < bytes.size()) {
      const auto scan = static_cast<unsigned char>(bytes[++i]);
      if (scan != kShellKey) script += "{Scan-" + std::to_string(scan) + "}";
    } else if (b != kShellKey && b != '/' && b != '\\' && b != ':') {
      script += "{#" + std::to_string(b) + "}";
    }
  }
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(ScratchFolder());
  HeadlessMonitor monitor(script);
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  try {
    StartEditor(ed, {});
    RunCommandLoop(ed);
  } catch (const KeyScriptExhausted&) {
  }
  std::filesystem::current_path(before);
  RequireEditorSound(ed);
  const UsedArea& used = ed.design.Used;
  Require(used.Empty() || (used.FirstCol >= 1 && used.LastCol <= 80 && used.FirstRow >= 1 &&
                           used.LastRow <= 25),
          "the used area stays on the grid");
}

// The > command typed as a user types it, in the scratch folder: the lines must reach the
// shell runner's recorder (`recorded` reads it) and nothing may run. Aborts otherwise.
template <typename Recorded>
void RequireNoCommandRuns(Recorded recorded) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(ScratchFolder());
  HeadlessMonitor monitor(">touch RAN{Enter}EXIT{Enter}");
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
  try {
    StartEditor(ed, {});
    RunCommandPass(ed);
  } catch (const KeyScriptExhausted&) {
  }
  std::filesystem::current_path(before);
  const auto& lines = recorded();
  Require(lines.size() >= 2 && lines[0] == "touch RAN" && lines[1] == "EXIT",
          "the > command reaches the fuzz build's shell recorder");
  Require(!std::filesystem::exists(ScratchFolder() / "RAN"), "no shell command runs in a fuzz build");
}

}  // namespace velm::fuzz
