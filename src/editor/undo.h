#pragma once
// Undo and redo at the command level.
//
// The history does not know the commands. After every pass of the command loop it compares
// the design with what it held after the pass before; a pass that changed any field of the
// design (cells, input fields, teletype lines, counts, flags, the current colours, the draw
// character) becomes one step.
// A change of the UsedArea alone (a cursor move in Cursor mode, the Save menu narrowing the
// rows) is no step of its own: undoing the next step gives back the UsedArea as that step's
// command found it. Moves to the corner of a command that waits for one (the loop says so)
// go with that command's step instead, and so do moves within a painting run. A run of
// Draw-mode painting with no command between is merged into one step. So a command added to
// the loop's table is undoable without any work here.
//
// A step keeps only the bytes it changed, of a fixed-layout picture of the design, and swaps
// them with the design's on undo and again on redo. The grids and the tables mark the columns
// and slots they change, so a pass compares only those (and the few small fields) with the
// picture: a pass that changes one cell costs a few column compares, not the whole design. At most kMaxSteps steps are kept; the
// oldest is dropped first. A step's size is bounded by the picture's size, so the memory is
// bounded whatever the design: about 6 kB for a step that changes every cell of the screen.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "editor/design.h"

namespace velm {

struct Editor;

class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 1000;

  // Where a pass started and what it was.
  struct PassStart {
    std::int16_t CursorCol = 0;
    std::int16_t CursorRow = 0;
    // No command of the first stage ran and the pass ended in Draw mode: only moves and
    // painting, which join the painting run before them.
    bool Painting = false;
  };
  static PassStart StartOfPass(const EditorState& state, bool painting = false);

  // Whether a command waits, after the pass, for the cursor to reach its corner or its
  // destination (a box, fill or area erase before Enter, a marked block before Ctrl-K C).
  enum class Waiting { Nothing, ForCorner };

  // Takes the design as the starting point and drops every step.
  void Reset(Design& design);
  // After a pass: a change becomes a step (or joins the painting run), and the redo steps
  // go. Without a starting point yet, the design becomes it. Only what the design marked as
  // changed since the last call is compared, and the marks are then forgotten.
  void Record(Design& design, const EditorState& state, const PassStart& start,
              Waiting waiting = Waiting::Nothing);

  // Takes back the last step, or does it again: the design as it was (the current colours
  // and the draw character with it) and the cursor where the change was made (before it on
  // undo, after it on redo). False, and nothing changed, when there is no step to take.
  bool Undo(Design& design, EditorState& state);
  bool Redo(Design& design, EditorState& state);

  std::size_t UndoSteps() const { return done_.size(); }
  std::size_t RedoSteps() const { return undone_.size(); }
  // The bytes the history holds: the picture and every step.
  std::size_t MemoryBytes() const;

 private:
  struct Step {
    std::int16_t BeforeCol = 0, BeforeRow = 0, AfterCol = 0, AfterRow = 0;
    // Runs of (offset, length, bytes): the picture's bytes on the other side of the step.
    std::vector<std::uint8_t> runs;
  };
  struct Layout;  // where each chunk (a grid's column, a table's slot, a small field) lies
  static const Layout& TheLayout();

  // A pass that made no step: it ends a painting run, or its UsedArea becomes the starting
  // point of the next step.
  void NoStep(const PassStart& start, Waiting waiting);
  // Writes the runs of the last step from open_, and empties it.
  void CloseRun();
  void Swap(Step& step, Design& design);
  // Undo (back) or redo: the last step of `from` swapped into the design and kept in `to`.
  bool TakeStep(std::deque<Step>& from, std::deque<Step>& to, Design& design, EditorState& state,
                bool back);

  std::vector<std::uint8_t> picture_;  // the design after the last step, empty before Reset
  std::vector<std::size_t> changed_;   // the pass's changed chunks, in order
  std::vector<std::uint8_t> fresh_;    // their bytes in the design
  std::deque<Step> done_;
  std::deque<Step> undone_;
  // The last step while it may still grow (a painting run): each chunk it changed, with the
  // bytes it held before. Its runs are written when it closes.
  std::map<std::size_t, std::vector<std::uint8_t>> open_;
  bool painting_run_ = false;  // the last step is a painting run that may still grow
};

// Ctrl-Z and Ctrl-Y at the command level: the step taken back or done again, the screen
// redrawn with the cursor in place; a beep and nothing else when there is none.
void HandleUndoKey(Editor& ed);
void HandleRedoKey(Editor& ed);

}  // namespace velm
