#include "editor/undo.h"

#include <algorithm>

#include "editor/console.h"

namespace velm {

namespace {

// The picture of a design: every field of ForEachField at a fixed offset, so that two
// pictures compare byte by byte and a step is a list of changed runs. The UsedArea comes
// last, so a change of it alone is easy to tell.
constexpr std::size_t kTextBytes = 1 + kMaxText;  // length, then the text padded
constexpr std::size_t kUsedBytes = 4 * 2;
// Equal bytes shorter than this between two changes stay inside one run: a run's header
// costs about as much.
constexpr std::size_t kRunGap = 4;

class PictureWriter {
 public:
  explicit PictureWriter(std::vector<std::uint8_t>& out) : out_(out) { out_.clear(); }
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
  void Put(const CellGrid& grid) {
    for (int col = 1; col <= kGridColumns; ++col)
      for (int row = 1; row <= kGridRows; ++row) Put(grid.Get(col, row));
  }
  void Put(const UsedArea& used) {
    for (const std::int16_t value : {used.FirstCol, used.LastCol, used.FirstRow, used.LastRow}) Put(value);
  }
  void Put(const InputFieldTable& table) {
    for (int slot = 1; slot <= kTableSlots; ++slot) {
      const InputField field = table.Get(slot);
      for (const std::string* text : {&field.PascalSnippet, &field.BasicSnippet, &field.DbaseSnippet,
                                      &field.PrologSnippet})
        Put(*text);
    }
  }
  void Put(const TeletypeTable& table) {
    for (int slot = 1; slot <= kTableSlots; ++slot) {
      const TeletypeLine line = table.Get(slot);
      for (const std::int16_t value : {line.Col, line.Row, line.Frequency, line.DelayFactor, line.Fore})
        Put(value);
      Put(line.Text);
    }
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

void TakePicture(const Design& d, std::vector<std::uint8_t>& out) {
  PictureWriter w(out);
  ForEachField(d, [&](const auto& field, OnReset) { w.Put(field); });
}

void ShowPicture(const std::vector<std::uint8_t>& picture, Design& d) {
  PictureReader r(picture);
  ForEachField(d, [&](auto& field, OnReset) { r.Get(field); });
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

// The runs where `other` differs from `picture`, holding the bytes of `other`: each run is the
// gap since the last run's end, its length and its bytes.
std::vector<std::uint8_t> ChangedRuns(const std::vector<std::uint8_t>& picture,
                                      const std::vector<std::uint8_t>& other) {
  std::vector<std::uint8_t> runs;
  std::size_t end_of_last = 0;
  std::size_t i = 0;
  const std::size_t size = picture.size();
  while (i < size) {
    if (picture[i] == other[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t end = i + 1;  // one past the last differing byte
    for (;;) {
      std::size_t j = end;
      while (j < size && j < end + kRunGap && picture[j] == other[j]) ++j;
      if (j >= size || j == end + kRunGap) break;
      end = j + 1;  // another change close by: the run goes on over it
    }
    PutNumber(runs, start - end_of_last);
    PutNumber(runs, end - start);
    runs.insert(runs.end(), other.begin() + static_cast<std::ptrdiff_t>(start),
                other.begin() + static_cast<std::ptrdiff_t>(end));
    end_of_last = end;
    i = end;
  }
  runs.shrink_to_fit();
  return runs;
}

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

bool SameDesignPart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  return std::equal(a.begin(), a.end() - kUsedBytes, b.begin());
}

// The same as far as a picture goes, the UsedArea aside: the quick test every pass makes
// before it takes a picture.
bool SameDesignPart(const Design& a, Design b) {
  b.Used = a.Used;
  return a == b;
}

// The UsedArea into the picture's last bytes, where TakePicture writes it.
void PutUsedArea(const UsedArea& used, std::vector<std::uint8_t>& picture) {
  std::vector<std::uint8_t> bytes;
  PictureWriter(bytes).Put(used);
  std::copy(bytes.begin(), bytes.end(), picture.end() - static_cast<std::ptrdiff_t>(kUsedBytes));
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

void UndoHistory::Reset(const Design& design) {
  TakePicture(design, picture_);
  last_ = design;
  done_.clear();
  undone_.clear();
  painting_run_ = false;
}

void UndoHistory::Record(const Design& design, const EditorState& state, const PassStart& start,
                         Waiting waiting) {
  if (picture_.empty()) {
    Reset(design);
    return;
  }
  if (SameDesignPart(design, last_)) {
    NoStep(design, start, waiting);
    return;
  }
  last_ = design;
  std::vector<std::uint8_t>& now = scratch_;
  TakePicture(design, now);
  if (SameDesignPart(picture_, now)) {  // a change a picture does not keep
    NoStep(design, start, waiting);
    return;
  }
  if (start.Painting && painting_run_ && !done_.empty()) {
    // The run so far and this pass become one step from the design before the run.
    Step& run = done_.back();
    std::vector<std::uint8_t> before = picture_;
    ForEachRun(run.runs, [&](std::size_t offset, const std::uint8_t* bytes, std::size_t length) {
      std::copy(bytes, bytes + length, before.begin() + static_cast<std::ptrdiff_t>(offset));
    });
    run.runs = ChangedRuns(now, before);
    run.AfterCol = state.CursorCol;
    run.AfterRow = state.CursorRow;
  } else {
    Step step;
    step.BeforeCol = start.CursorCol;
    step.BeforeRow = start.CursorRow;
    step.AfterCol = state.CursorCol;
    step.AfterRow = state.CursorRow;
    step.runs = ChangedRuns(now, picture_);
    done_.push_back(std::move(step));
    if (done_.size() > kMaxSteps) done_.pop_front();
  }
  undone_.clear();
  painting_run_ = start.Painting;
  picture_.swap(now);
}

void UndoHistory::NoStep(const Design& design, const PassStart& start, Waiting waiting) {
  if (start.Painting) return;  // the painting run goes on, and takes its moves with it
  painting_run_ = false;
  // A UsedArea grown by moves (or narrowed by a save) with no command waiting for a corner
  // is the design as the next command finds it, and what its undo gives back. Moves to a
  // pending command's corner wait, and go with its step.
  if (waiting == Waiting::ForCorner) return;
  last_.Used = design.Used;
  PutUsedArea(design.Used, picture_);
}

void UndoHistory::Swap(Step& step, Design& design) {
  ForEachRun(step.runs, [&](std::size_t offset, std::uint8_t* bytes, std::size_t length) {
    std::swap_ranges(bytes, bytes + length, picture_.begin() + static_cast<std::ptrdiff_t>(offset));
  });
  ShowPicture(picture_, design);
  last_ = design;
}

bool UndoHistory::Undo(Design& design, EditorState& state) {
  if (done_.empty()) return false;
  Step step = std::move(done_.back());
  done_.pop_back();
  Swap(step, design);
  state.CursorCol = step.BeforeCol;
  state.CursorRow = step.BeforeRow;
  undone_.push_back(std::move(step));
  painting_run_ = false;
  return true;
}

bool UndoHistory::Redo(Design& design, EditorState& state) {
  if (undone_.empty()) return false;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  Swap(step, design);
  state.CursorCol = step.AfterCol;
  state.CursorRow = step.AfterRow;
  done_.push_back(std::move(step));
  painting_run_ = false;
  return true;
}

std::size_t UndoHistory::MemoryBytes() const {
  std::size_t bytes = sizeof *this + picture_.capacity() + scratch_.capacity();  // last_ too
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
