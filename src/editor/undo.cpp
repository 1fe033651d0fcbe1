#include "editor/undo.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "editor/editor.h"

namespace velm {

namespace {

// The picture of a design: every field of ForEachField at a fixed offset (a text as its
// length and then its 80 characters padded), so that two pictures compare byte by byte and
// a step is a list of changed runs.
// Equal bytes shorter than this between two changes stay inside one run: a run's header
// costs about as much.
constexpr std::size_t kRunGap = 4;

class PictureWriter {
 public:
  // Appends to `out`.
  explicit PictureWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(std::uint8_t value) { out_.push_back(value); }
  void Put(bool value) { Put(static_cast<std::uint8_t>(value ? 1 : 0)); }
  void Put(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    Put(static_cast<std::uint8_t>(bits & 0xFF));
    Put(static_cast<std::uint8_t>(bits >> 8));
  }
  void Put(const std::string& text) {
    const std::size_t length = std::min(text.size(), kMaxText);
    Put(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out_.insert(out_.end(), kMaxText - length, 0);
  }
  void Put(std::span<const std::uint8_t, kGridRows> cells) {
    out_.insert(out_.end(), cells.begin(), cells.end());
  }
  void Put(const UsedArea& used) {
    for (const std::int16_t value : {used.FirstCol, used.LastCol, used.FirstRow, used.LastRow}) Put(value);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

class PictureReader {
 public:
  explicit PictureReader(const std::vector<std::uint8_t>& in) : in_(in) {}
  void Get(std::uint8_t& value) { value = in_[at_++]; }
  void Get(bool& value) { value = in_[at_++] != 0; }
  void Get(std::int16_t& value) {
    const std::uint16_t low = in_[at_++];
    const std::uint16_t high = in_[at_++];
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  void Get(std::string& text) {
    const std::size_t length = std::min<std::size_t>(in_[at_++], kMaxText);
    text.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                in_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
    at_ += kMaxText;
  }
  void Get(CellGrid& grid) {
    for (int col = 1; col <= kGridColumns; ++col)
      for (int row = 1; row <= kGridRows; ++row) grid.Set(col, row, in_[at_++]);
  }
  void Get(UsedArea& used) {
    for (std::int16_t* value : {&used.FirstCol, &used.LastCol, &used.FirstRow, &used.LastRow}) Get(*value);
  }
  void Get(InputFieldTable& table) {
    for (int slot = 1; slot <= kTableSlots; ++slot) {
      InputField field;
      for (std::string* text : {&field.PascalSnippet, &field.BasicSnippet, &field.DbaseSnippet,
                                &field.PrologSnippet})
        Get(*text);
      table.Set(slot, field);
    }
  }
  void Get(TeletypeTable& table) {
    for (int slot = 1; slot <= kTableSlots; ++slot) {
      TeletypeLine line;
      for (std::int16_t* value : {&line.Col, &line.Row, &line.Frequency, &line.DelayFactor, &line.Fore})
        Get(*value);
      Get(line.Text);
      table.Set(slot, line);
    }
  }

 private:
  const std::vector<std::uint8_t>& in_;
  std::size_t at_ = 0;
};

// How the picture is cut for comparing: each grid into its columns, each table into its
// slots, every other field whole. The design marks the columns and slots it changes; the
// small fields are compared after every pass.
std::size_t ChunkCount(const CellGrid&) { return kGridColumns; }
std::size_t ChunkCount(const InputFieldTable&) { return kTableSlots; }
std::size_t ChunkCount(const TeletypeTable&) { return kTableSlots; }
template <typename Field>
std::size_t ChunkCount(const Field&) { return 1; }

// Calls act(i) for each chunk of the field that may have changed since the last pass.
template <typename Field, typename Act>
void ForEachMayHaveChanged(const Field& field, Act act) {
  if constexpr (requires { field.Changes(); }) field.Changes().ForEachMarked(act);
  else act(std::size_t{0});
}

void PutChunk(PictureWriter& w, const CellGrid& grid, std::size_t i) {
  w.Put(grid.Column(static_cast<int>(i) + 1));
}
void PutChunk(PictureWriter& w, const InputFieldTable& table, std::size_t i) {
  const InputField field = table.Get(static_cast<int>(i) + 1);
  for (const std::string* text : {&field.PascalSnippet, &field.BasicSnippet, &field.DbaseSnippet,
                                  &field.PrologSnippet})
    w.Put(*text);
}
void PutChunk(PictureWriter& w, const TeletypeTable& table, std::size_t i) {
  const TeletypeLine line = table.Get(static_cast<int>(i) + 1);
  for (const std::int16_t value : {line.Col, line.Row, line.Frequency, line.DelayFactor, line.Fore})
    w.Put(value);
  w.Put(line.Text);
}
template <typename Field>
void PutChunk(PictureWriter& w, const Field& field, std::size_t) { w.Put(field); }

template <typename Field>
void ForgetChanges(Field& field) {
  if constexpr (requires { field.ForgetChanges(); }) field.ForgetChanges();
}

// Calls act(chunk, field, i) for every chunk of the picture in order: chunk counts from 0
// over the whole picture, i within its field.
template <typename SomeDesign, typename Act>
void ForEachChunk(SomeDesign& d, Act act) {
  std::size_t chunk = 0;
  ForEachField(d, [&](auto& field, OnReset) {
    for (std::size_t i = 0; i < ChunkCount(field); ++i) act(chunk++, field, i);
  });
}

}  // namespace

// Where each chunk lies in the picture, worked out once from a blank design.
struct UndoHistory::Layout {
  std::vector<std::size_t> offset;  // one more than there are chunks: the picture's size last
  std::size_t used_chunk = 0;       // the UsedArea's

  Layout() {
    const Design blank;
    std::vector<std::uint8_t> bytes;
    PictureWriter w(bytes);
    ForEachChunk(blank, [&](std::size_t chunk, const auto& field, std::size_t i) {
      offset.push_back(bytes.size());
      if constexpr (std::is_same_v<std::decay_t<decltype(field)>, UsedArea>) used_chunk = chunk;
      PutChunk(w, field, i);
    });
    offset.push_back(bytes.size());
  }
  std::size_t Length(std::size_t chunk) const { return offset[chunk + 1] - offset[chunk]; }
};

const UndoHistory::Layout& UndoHistory::TheLayout() {
  static const Layout layout;
  return layout;
}

namespace {

void TakePicture(const Design& d, std::vector<std::uint8_t>& out) {
  out.clear();
  PictureWriter w(out);
  ForEachChunk(d, [&](std::size_t, const auto& field, std::size_t i) { PutChunk(w, field, i); });
}

void ShowPicture(const std::vector<std::uint8_t>& picture, Design& d) {
  PictureReader r(picture);
  ForEachField(d, [&](auto& field, OnReset) { r.Get(field); });
}

void ForgetChanges(Design& d) {
  ForEachField(d, [](auto& field, OnReset) { ForgetChanges(field); });
}

void PutNumber(std::vector<std::uint8_t>& out, std::size_t value) {
  for (; value >= 0x80; value >>= 7) out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
  out.push_back(static_cast<std::uint8_t>(value));
}

std::size_t GetNumber(const std::vector<std::uint8_t>& in, std::size_t& at) {
  std::size_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = in[at++];
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

// Builds a step's runs from the differing bytes given in increasing offsets: each run is the
// gap since the last run's end, its length and its bytes. Equal bytes fewer than kRunGap
// between two differences stay inside one run, taken from `same`, the picture that holds them
// on both sides.
class RunWriter {
 public:
  explicit RunWriter(const std::vector<std::uint8_t>& same) : same_(same) {}
  void Add(std::size_t offset, const std::uint8_t* bytes, std::size_t length) {
    if (!pending_.empty() && offset - pending_end_ < kRunGap) {
      pending_.insert(pending_.end(), same_.begin() + static_cast<std::ptrdiff_t>(pending_end_),
                      same_.begin() + static_cast<std::ptrdiff_t>(offset));
    } else {
      Flush();
      pending_start_ = offset;
    }
    pending_.insert(pending_.end(), bytes, bytes + length);
    pending_end_ = offset + length;
  }
  std::vector<std::uint8_t> Finish() {
    Flush();
    runs_.shrink_to_fit();
    return std::move(runs_);
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    PutNumber(runs_, pending_start_ - end_of_last_);
    PutNumber(runs_, pending_.size());
    runs_.insert(runs_.end(), pending_.begin(), pending_.end());
    end_of_last_ = pending_end_;
    pending_.clear();
  }
  const std::vector<std::uint8_t>& same_;
  std::vector<std::uint8_t> runs_;
  std::vector<std::uint8_t> pending_;
  std::size_t pending_start_ = 0, pending_end_ = 0, end_of_last_ = 0;
};

// Calls act(offset, bytes, length) for each run.
template <typename Act>
void ForEachRun(std::vector<std::uint8_t>& runs, Act act) {
  std::size_t at = 0;
  std::size_t offset = 0;
  while (at < runs.size()) {
    offset += GetNumber(runs, at);
    const std::size_t length = GetNumber(runs, at);
    act(offset, runs.data() + at, length);
    at += length;
    offset += length;
  }
}

void ShowUndoneDesign(Editor& ed) {
  EditorState& st = ed.state;
  RedrawDesign(ed);
  ShowStatusLine(ed);
  // In Draw mode the cell under the cursor is not painted again: that would change the
  // design just put back. The next move paints as usual.
  if (st.CursorMode) ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  else if (CellGrid::Contains(st.CursorCol, st.CursorRow)) ed.console.GotoXY(st.CursorCol, st.CursorRow);
}

}  // namespace

UndoHistory::PassStart UndoHistory::StartOfPass(const EditorState& state, bool painting) {
  return PassStart{state.CursorCol, state.CursorRow, painting};
}

void UndoHistory::Reset(Design& design) {
  TakePicture(design, picture_);
  ForgetChanges(design);
  done_.clear();
  undone_.clear();
  open_.clear();
  painting_run_ = false;
}

void UndoHistory::Record(Design& design, const EditorState& state, const PassStart& start,
                         Waiting waiting) {
  if (picture_.empty()) {
    Reset(design);
    return;
  }
  // Only the chunks the design marked, and the small fields, are compared with the picture;
  // those that differ are kept, with their new bytes, in changed_ and fresh_.
  const Layout& layout = TheLayout();
  changed_.clear();
  fresh_.clear();
  PictureWriter w(fresh_);
  std::size_t first_chunk = 0;  // the field's
  ForEachField(std::as_const(design), [&](const auto& field, OnReset) {
    ForEachMayHaveChanged(field, [&](std::size_t i) {
      const std::size_t chunk = first_chunk + i;
      const std::size_t at = fresh_.size();
      PutChunk(w, field, i);
      const auto old = picture_.begin() + static_cast<std::ptrdiff_t>(layout.offset[chunk]);
      if (std::equal(fresh_.begin() + static_cast<std::ptrdiff_t>(at), fresh_.end(), old))
        fresh_.resize(at);
      else
        changed_.push_back(chunk);
    });
    first_chunk += ChunkCount(field);
  });
  ForgetChanges(design);
  const bool used_changed =
      std::find(changed_.begin(), changed_.end(), layout.used_chunk) != changed_.end();
  if (changed_.size() == (used_changed ? 1u : 0u)) {
    NoStep(start, waiting);
    return;
  }
  if (start.Painting && painting_run_ && !done_.empty()) {
    // The run so far and this pass become one step from the design before the run.
    Step& run = done_.back();
    run.AfterCol = state.CursorCol;
    run.AfterRow = state.CursorRow;
  } else {
    CloseRun();
    Step step;
    step.BeforeCol = start.CursorCol;
    step.BeforeRow = start.CursorRow;
    step.AfterCol = state.CursorCol;
    step.AfterRow = state.CursorRow;
    done_.push_back(std::move(step));
    if (done_.size() > kMaxSteps) done_.pop_front();
  }
  // The bytes before the step of each chunk it changes first, then the new bytes in place.
  std::size_t at = 0;
  for (const std::size_t changed : changed_) {
    const auto old = picture_.begin() + static_cast<std::ptrdiff_t>(layout.offset[changed]);
    const auto length = static_cast<std::ptrdiff_t>(layout.Length(changed));
    open_.try_emplace(changed, old, old + length);
    std::copy(fresh_.begin() + static_cast<std::ptrdiff_t>(at),
              fresh_.begin() + static_cast<std::ptrdiff_t>(at) + length, old);
    at += static_cast<std::size_t>(length);
  }
  undone_.clear();
  painting_run_ = start.Painting;
  if (!painting_run_) CloseRun();
}

void UndoHistory::NoStep(const PassStart& start, Waiting waiting) {
  if (start.Painting) return;  // the painting run goes on, and takes its moves with it
  painting_run_ = false;
  CloseRun();
  // A UsedArea grown by moves (or narrowed by a save) with no command waiting for a corner
  // is the design as the next command finds it, and what its undo gives back. Moves to a
  // pending command's corner wait, and go with its step.
  if (waiting == Waiting::ForCorner || changed_.empty()) return;
  const Layout& layout = TheLayout();
  std::copy(fresh_.begin(), fresh_.end(),
            picture_.begin() + static_cast<std::ptrdiff_t>(layout.offset[layout.used_chunk]));
}

void UndoHistory::CloseRun() {
  if (open_.empty()) return;
  const Layout& layout = TheLayout();
  RunWriter runs(picture_);
  for (const auto& [chunk, before] : open_) {
    const std::size_t offset = layout.offset[chunk];
    std::size_t i = 0;
    while (i < before.size()) {
      if (before[i] == picture_[offset + i]) {
        ++i;
        continue;
      }
      const std::size_t first = i;
      while (i < before.size() && before[i] != picture_[offset + i]) ++i;
      runs.Add(offset + first, before.data() + first, i - first);
    }
  }
  done_.back().runs = runs.Finish();
  open_.clear();
}

void UndoHistory::Swap(Step& step, Design& design) {
  ForEachRun(step.runs, [&](std::size_t offset, std::uint8_t* bytes, std::size_t length) {
    std::swap_ranges(bytes, bytes + length, picture_.begin() + static_cast<std::ptrdiff_t>(offset));
  });
  ShowPicture(picture_, design);
  ForgetChanges(design);
}

bool UndoHistory::TakeStep(std::deque<Step>& from, std::deque<Step>& to, Design& design,
                           EditorState& state, bool back) {
  CloseRun();
  if (from.empty()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  Swap(step, design);
  state.CursorCol = back ? step.BeforeCol : step.AfterCol;
  state.CursorRow = back ? step.BeforeRow : step.AfterRow;
  to.push_back(std::move(step));
  painting_run_ = false;
  return true;
}

bool UndoHistory::Undo(Design& design, EditorState& state) {
  return TakeStep(done_, undone_, design, state, true);
}

bool UndoHistory::Redo(Design& design, EditorState& state) {
  return TakeStep(undone_, done_, design, state, false);
}

std::size_t UndoHistory::MemoryBytes() const {
  std::size_t bytes = sizeof *this + picture_.capacity() + fresh_.capacity() +
                      changed_.capacity() * sizeof(std::size_t);
  for (const auto& [chunk, before] : open_) bytes += sizeof chunk + before.capacity();
  for (const auto* steps : {&done_, &undone_})
    for (const Step& step : *steps) bytes += sizeof step + step.runs.capacity();
  return bytes;
}

void HandleUndoKey(Editor& ed) {
  if (!ed.history.Undo(ed.design, ed.state)) {
    Beep(ed);
    return;
  }
  ShowUndoneDesign(ed);
}

void HandleRedoKey(Editor& ed) {
  if (!ed.history.Redo(ed.design, ed.state)) {
    Beep(ed);
    return;
  }
  ShowUndoneDesign(ed);
}

}  // namespace velm
