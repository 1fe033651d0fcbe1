#include "editor/undo.h"

#include <algorithm>

#include "editor/console.h"

namespace velm {

namespace {

// The picture of a design: fixed offsets for everything a design file holds, so that two
// pictures compare byte by byte and a step is a list of changed runs. The UsedArea comes
// last, so a change of it alone is easy to tell.
constexpr std::size_t kGridBytes = kGridColumns * kGridRows;
constexpr std::size_t kTextBytes = 1 + kMaxText;  // length, then the text padded
constexpr std::size_t kCountBytes = 2 + 1 + 2 + 1;
constexpr std::size_t kFieldBytes = 4 * kTextBytes;
constexpr std::size_t kTeletypeBytes = 5 * 2 + kTextBytes;
constexpr std::size_t kUsedBytes = 4 * 2;
constexpr std::size_t kPictureBytes = 3 * kGridBytes + kCountBytes + kTableSlots * kFieldBytes +
                                      kTableSlots * kTeletypeBytes + kUsedBytes;
// Equal bytes shorter than this between two changes stay inside one run: a run's header
// costs about as much.
constexpr std::size_t kRunGap = 4;

class PictureWriter {
 public:
  explicit PictureWriter(std::vector<std::uint8_t>& out) : out_(out) {
    out_.clear();
    out_.reserve(kPictureBytes);
  }
  void Byte(std::uint8_t value) { out_.push_back(value); }
  void Int(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    Byte(static_cast<std::uint8_t>(bits & 0xFF));
    Byte(static_cast<std::uint8_t>(bits >> 8));
  }
  void Text(const std::string& text) {
    const std::size_t length = std::min(text.size(), kMaxText);
    Byte(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out_.insert(out_.end(), kMaxText - length, 0);
  }
  void Grid(const CellGrid& grid) {
    for (int col = 1; col <= kGridColumns; ++col)
      for (int row = 1; row <= kGridRows; ++row) Byte(grid.Get(col, row));
  }

 private:
  std::vector<std::uint8_t>& out_;
};

class PictureReader {
 public:
  explicit PictureReader(const std::vector<std::uint8_t>& in) : in_(in) {}
  std::uint8_t Byte() { return in_[at_++]; }
  std::int16_t Int() {
    const std::uint16_t low = Byte();
    const std::uint16_t high = Byte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  std::string Text() {
    const std::size_t length = std::min<std::size_t>(Byte(), kMaxText);
    std::string text(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                     in_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
    at_ += kMaxText;
    return text;
  }
  void Grid(CellGrid& grid) {
    for (int col = 1; col <= kGridColumns; ++col)
      for (int row = 1; row <= kGridRows; ++row) grid.Set(col, row, Byte());
  }

 private:
  const std::vector<std::uint8_t>& in_;
  std::size_t at_ = 0;
};

void TakePicture(const Design& d, std::vector<std::uint8_t>& out) {
  PictureWriter w(out);
  w.Grid(d.CharGrid);
  w.Grid(d.ForeGrid);
  w.Grid(d.BackGrid);
  w.Int(d.InputFieldCount);
  w.Byte(d.HasInputFields ? 1 : 0);
  w.Int(d.TeletypeCount);
  w.Byte(d.HasTeletype ? 1 : 0);
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    const InputField field = d.InputFields.Get(slot);
    w.Text(field.PascalSnippet);
    w.Text(field.BasicSnippet);
    w.Text(field.DbaseSnippet);
    w.Text(field.PrologSnippet);
  }
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    const TeletypeLine line = d.Teletypes.Get(slot);
    w.Int(line.Col);
    w.Int(line.Row);
    w.Int(line.Frequency);
    w.Int(line.DelayFactor);
    w.Int(line.Fore);
    w.Text(line.Text);
  }
  w.Int(d.Used.FirstCol);
  w.Int(d.Used.LastCol);
  w.Int(d.Used.FirstRow);
  w.Int(d.Used.LastRow);
}

// Everything but the clip grids, which are the block copy's buffer and no part of the design.
void ShowPicture(const std::vector<std::uint8_t>& picture, Design& d) {
  PictureReader r(picture);
  r.Grid(d.CharGrid);
  r.Grid(d.ForeGrid);
  r.Grid(d.BackGrid);
  d.InputFieldCount = r.Int();
  d.HasInputFields = r.Byte() != 0;
  d.TeletypeCount = r.Int();
  d.HasTeletype = r.Byte() != 0;
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    InputField field;
    field.PascalSnippet = r.Text();
    field.BasicSnippet = r.Text();
    field.DbaseSnippet = r.Text();
    field.PrologSnippet = r.Text();
    d.InputFields.Set(slot, field);
  }
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    TeletypeLine line;
    line.Col = r.Int();
    line.Row = r.Int();
    line.Frequency = r.Int();
    line.DelayFactor = r.Int();
    line.Fore = r.Int();
    line.Text = r.Text();
    d.Teletypes.Set(slot, line);
  }
  d.Used.FirstCol = r.Int();
  d.Used.LastCol = r.Int();
  d.Used.FirstRow = r.Int();
  d.Used.LastRow = r.Int();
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
bool SameDesignPart(const Design& a, const Design& b) {
  return a.CharGrid == b.CharGrid && a.ForeGrid == b.ForeGrid && a.BackGrid == b.BackGrid &&
         a.InputFieldCount == b.InputFieldCount && a.HasInputFields == b.HasInputFields &&
         a.TeletypeCount == b.TeletypeCount && a.HasTeletype == b.HasTeletype &&
         a.InputFields == b.InputFields && a.Teletypes == b.Teletypes;
}

// The UsedArea into the picture's last bytes, where TakePicture writes it.
void PutUsedArea(const UsedArea& used, std::vector<std::uint8_t>& picture) {
  auto at = picture.end() - static_cast<std::ptrdiff_t>(kUsedBytes);
  for (const std::int16_t value : {used.FirstCol, used.LastCol, used.FirstRow, used.LastRow}) {
    const auto bits = static_cast<std::uint16_t>(value);
    *at++ = static_cast<std::uint8_t>(bits & 0xFF);
    *at++ = static_cast<std::uint8_t>(bits >> 8);
  }
}

// A box, fill or area erase waiting for Enter, or a block marked and waiting for Ctrl-K C.
bool CornerPending(const EditorState& st) {
  return st.BoxPending || st.FillPending || st.ErasePending || st.BlockMarked;
}

void ShowUndoneDesign(Editor& ed) {
  EditorState& st = ed.state;
  RedrawDesign(ed);
  ShowStatusLine(ed);
  // In Draw mode the cell under the cursor is not painted again: that would change the
  // design just put back. The next move paints as usual.
  if (st.CursorMode) ShowCursorCell(ed, st.DrawChar, st.CurFore);
  else if (CellGrid::Contains(st.CursorCol, st.CursorRow)) ed.console.GotoXY(st.CursorCol, st.CursorRow);
}

}  // namespace

UndoHistory::PassStart UndoHistory::StartOfPass(const EditorState& state, bool painting) {
  return PassStart{state.CursorCol, state.CursorRow, state.CurFore, state.CurBack, painting};
}

void UndoHistory::Reset(const Design& design) {
  TakePicture(design, picture_);
  last_ = design;
  done_.clear();
  undone_.clear();
  painting_run_ = false;
}

void UndoHistory::Record(const Design& design, const EditorState& state, const PassStart& start) {
  if (picture_.empty()) {
    Reset(design);
    return;
  }
  if (SameDesignPart(design, last_)) {
    NoStep(design, state, start);
    return;
  }
  last_ = design;
  std::vector<std::uint8_t>& now = scratch_;
  TakePicture(design, now);
  if (SameDesignPart(picture_, now)) {  // a change a picture does not keep
    NoStep(design, state, start);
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
    step.BeforeFore = start.CurFore;
    step.BeforeBack = start.CurBack;
    step.AfterCol = state.CursorCol;
    step.AfterRow = state.CursorRow;
    step.AfterFore = state.CurFore;
    step.AfterBack = state.CurBack;
    step.runs = ChangedRuns(now, picture_);
    done_.push_back(std::move(step));
    if (done_.size() > kMaxSteps) done_.pop_front();
  }
  undone_.clear();
  painting_run_ = start.Painting;
  picture_.swap(now);
}

void UndoHistory::NoStep(const Design& design, const EditorState& state, const PassStart& start) {
  if (start.Painting) return;  // the painting run goes on, and takes its moves with it
  painting_run_ = false;
  // A UsedArea grown by moves (or narrowed by a save) with no command waiting for a corner
  // is the design as the next command finds it, and what its undo gives back. Moves to a
  // pending command's corner wait, and go with its step.
  if (CornerPending(state)) return;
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
  if (step.BeforeFore != step.AfterFore || step.BeforeBack != step.AfterBack) {
    state.CurFore = step.BeforeFore;
    state.CurBack = step.BeforeBack;
  }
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
  if (step.BeforeFore != step.AfterFore || step.BeforeBack != step.AfterBack) {
    state.CurFore = step.AfterFore;
    state.CurBack = step.AfterBack;
  }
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
