#pragma once
// The main program: start-up, the command loop and shut-down.
#include <span>
#include <string_view>

#include "editor/editor.h"

namespace velm {

// What the loop does after a first-stage handler returns.
enum class AfterStep {
  Nothing,
  ShowCursor,             // ShowCursorCell(DrawChar, CurFore)
  ShowCursorAndStatus,    // ShowCursorCell(DrawChar, CurFore); ShowStatusLine
  CentreCursorAndStatus,  // cursor to 40, 12 in Cursor mode; ShowCursorCell; ShowStatusLine
};

using CommandHandler = void (*)(Editor&);

struct Command {
  std::uint8_t key = 0;  // the key after upper-casing
  CommandHandler handler = nullptr;
  AfterStep after = AfterStep::Nothing;
};

// The first-stage command of an upper-cased key, or nothing.
const Command* FindCommand(std::uint8_t key);
// The whole first-stage table, one entry a key.
std::span<const Command> CommandTable();

// Start-up: the console set up, "/M" read from the first argument (any case, anywhere in
// it), the defaults, an empty design, the title screen waiting for a key (when show_title),
// the StatusLine and the cursor block at 40, 12. Key-script tests mostly start without the
// title, so their scripts need no key for it.
void StartEditor(Editor& ed, std::string_view first_argument, bool show_title = false);

// Runs the command loop until Esc is confirmed; then clears the screen in light grey on black
// and returns the program's exit code, 0.
int RunCommandLoop(Editor& ed);

// One pass of the inner loop: reads a key and acts on it in the three stages.
void RunCommandPass(Editor& ed);

// StartEditor with the title screen; then, with a `file`, that file loaded as L loads it
// (a design file, or an ANSI screen named .ANS; a missing one says "File not found" and the
// design stays empty), the start of undo's history; then RunCommandLoop.
int RunEditor(Editor& ed, std::string_view first_argument, std::string_view file = {});
// The loading part of RunEditor, for tests that run the loop themselves.
void LoadStartFile(Editor& ed, std::string_view file);

// A cursor move: the old cell restored, the new position clamped into 1..79 x 1..24 with the
// UsedArea grown to take it in, the new cell shown (painted in Draw mode).
void MoveCursorTo(Editor& ed, int col, int row);

}  // namespace velm
