#include "commands/teletype.h"

#include <algorithm>
#include <limits>

namespace velm {

namespace {

constexpr int kNumberCol = 20;  // the two numbers are typed on the StatusLine row
constexpr std::string_view kFullMessage = "No room for another teletype line (100 at most).";

}  // namespace

void HandleTeletypeKey(Editor& ed) {
  Design& d = ed.design;
  EditorState& st = ed.state;
  Console& con = ed.console;
  if (RefuseWhenTableFull(ed, d.TeletypeCount, kFullMessage)) return;
  d.HasTeletype = true;
  ClearMessageLine(ed);
  con.Write("Sound frequency --> ");
  ReadIntegerAt(ed, st.TeletypeFrequency, kNumberCol, kStatusRow, 0);
  ClearMessageLine(ed);
  con.Write("Delay factor --> ");
  ReadIntegerAt(ed, st.TeletypeDelay, kNumberCol, kStatusRow, 0);
  ShowStatusLine(ed);  // the numbers were typed over it

  con.TextColor(14);
  ClearMessageLine(ed);
  con.Write("Key in Teletype text at current cursor position...");
  con.TextColor(ed.design.CurFore);
  con.TextBackground(ed.design.CurBack);
  con.GotoXY(st.CursorCol, st.CursorRow);

  TeletypeLine line;
  line.Fore = ed.design.CurFore;
  line.Col = st.CursorCol;
  line.Row = st.CursorRow;
  line.Frequency = st.TeletypeFrequency;
  line.DelayFactor = st.TeletypeDelay;
  // Echoed as far as the row goes, and Enter not echoed: a text typed from row 24 or against
  // the right edge would otherwise wrap or scroll the screen.
  const auto room = static_cast<std::size_t>(std::max(kGridColumns - st.CursorCol + 1, 0));
  st.LineBuffer = con.Readln(kMaxText, room, Console::LineEnd::Kept);
  line.Text = st.LineBuffer;
  ++d.TeletypeCount;
  d.Teletypes.Set(d.TeletypeCount, line);

  // An empty text leaves the cursor block where it stood: the cell shows its design again.
  if (st.LineBuffer.empty()) RestoreCursorCell(ed);
  // Past the text; column 80 at most, the next cursor move brings it back to 79.
  const int next_col = st.CursorCol + static_cast<int>(st.LineBuffer.size()) + 1;
  st.CursorCol = static_cast<std::int16_t>(std::min(next_col, kGridColumns));
  ShowStatusLine(ed);
  ShowCursorWithoutPainting(ed);
}

namespace {

// How often a long wait looks for a key: well within the 50 ms a key press must be answered in.
constexpr int kKeyCheckMs = 20;

// Waits `ms`, looking for a waiting key every few milliseconds; true (at once) when one is
// waiting. A design file may ask for 32767 ms a character.
bool WaitUnlessKey(Console& con, int ms) {
  while (ms > 0) {
    if (con.KeyPressed()) return true;
    const int step = std::min(ms, kKeyCheckMs);
    con.Delay(step);
    ms -= step;
  }
  return con.KeyPressed();
}

}  // namespace

void PlayTeletypeLine(Editor& ed, int col, int row, int frequency, int delay,
                      std::string_view text) {
  Console& con = ed.console;
  const int tone_ms = std::max(delay, 0);
  const int pause_ms = tone_ms > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max()
                                                                     : 2 * tone_ms;
  con.GotoXY(col, row);
  for (const char c : text) {
    if (con.KeyPressed()) return;
    if (frequency > 0) con.Sound(frequency);
    // A key during the tone cuts it short; the letter it belongs to is still typed.
    const bool key_came = WaitUnlessKey(con, tone_ms);
    con.NoSound();
    con.WriteChar(static_cast<std::uint8_t>(c));
    if (key_came || WaitUnlessKey(con, pause_ms)) return;
  }
}

}  // namespace velm
