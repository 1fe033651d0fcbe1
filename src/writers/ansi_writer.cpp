#include "writers/ansi_writer.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/screen_memory.h"
#include "writers/output_text.h"

namespace velm {

namespace {

constexpr char kEsc = 27;
constexpr int kAnsiRows = 24;  // row 25, the StatusLine, is never written

// ANSI colour numbers (30 + n, 40 + n) in the PC's colour order: red and blue swap.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Backgrounds 8 to 15 are the blink bit over 0 to 7 (as the ANSI import keeps them): SGR 5,
// which a terminal shows blinking and an iCE colour viewer as the bright background.
constexpr std::array<std::string_view, 16> kBackgroundSequence = {
    "[0m",    "[44m",   "[42m",   "[46m",   "[41m",   "[45m",   "[43m",   "[47m",
    "[5;40m", "[5;44m", "[5;42m", "[5;46m", "[5;41m", "[5;45m", "[5;43m", "[5;47m",
};

// Bytes an ANSI reader acts on instead of showing: bell, backspace, tab, line feed, carriage
// return, end of file, escape.
bool ActsInAnsiReader(std::uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 26 || ch == 27;
}

// Blank glyphs show the background alone.
bool ShowsForeground(std::uint8_t ch) { return ch != 0 && ch != 32 && ch != 255; }

// What a reader of the file holds after the sequences so far.
struct Rendition {
  static constexpr int kUnknown = -1;
  int fore = 7;  // ANSI colour numbers, or kUnknown
  int back = 0;
  bool bold = false;
  bool blink = false;
};

void ApplySelectGraphicRendition(Rendition& r, std::string_view sequence) {
  if (sequence.size() < 2 || sequence.front() != '[' || sequence.back() != 'm') return;
  const std::string_view params = sequence.substr(1, sequence.size() - 2);
  std::size_t start = 0;
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    int value = 0;
    for (std::size_t i = start; i < end; ++i) value = value * 10 + (params[i] - '0');
    // Some readers (ansilove among them) add the bright half of the colour once more for a
    // 1 or 5 that is already on, so that colour counts as unknown until it is set again.
    if (value == 0) {
      r = Rendition{};
    } else if (value == 1) {
      if (r.bold) r.fore = Rendition::kUnknown;
      r.bold = true;
    } else if (value == 5) {
      if (r.blink) r.back = Rendition::kUnknown;
      r.blink = true;
    }
    if (value >= 30 && value <= 37) r.fore = value - 30;
    else if (value >= 40 && value <= 47) r.back = value - 40;
    start = end + 1;
  }
}

// The cell's colours by the one attribute rule (ShowColours): bold for the bright text
// colours, blink for text colours from 16 up and backgrounds from 8 up.
Rendition CellRendition(std::uint8_t fore, std::uint8_t back) {
  const ShownColours shown = ShowColours(fore, back);
  Rendition r;
  r.fore = kAnsiColour[static_cast<std::size_t>(shown.fore & 7)];
  r.bold = (shown.fore & 8) != 0;
  r.blink = shown.blink;
  r.back = kAnsiColour[static_cast<std::size_t>(shown.back)];
  return r;
}

// The one sequence that takes the reader from `now` to `wanted`, or an empty text when none
// is needed. The text colour and bold count only where the character shows them.
std::string CorrectionSequence(const Rendition& now, const Rendition& wanted, bool shows_fore) {
  const bool reset = (now.blink && !wanted.blink) || (shows_fore && now.bold && !wanted.bold);
  const Rendition from = reset ? Rendition{} : now;
  std::string params = reset ? "0" : "";
  const auto add = [&params](int value) {
    if (!params.empty()) params += ';';
    params += DecimalText(value);
  };
  if (shows_fore && wanted.bold && !from.bold) add(1);
  if (wanted.blink && !from.blink) add(5);
  if (shows_fore && wanted.fore != from.fore) add(30 + wanted.fore);
  if (wanted.back != from.back) add(40 + wanted.back);
  return params.empty() ? std::string() : "[" + params + "m";
}

class AnsiStream {
 public:
  void Sequence(std::string_view text) {
    bytes_.push_back(kEsc);
    bytes_.append(text);
    ApplySelectGraphicRendition(rendition_, text);
  }
  std::string& Bytes() { return bytes_; }
  const Rendition& Now() const { return rendition_; }

 private:
  std::string bytes_;
  Rendition rendition_;
};

}  // namespace

void AnsiBackgroundSequence(int back, std::string& sequence) {
  sequence = back >= 0 && back < static_cast<int>(kBackgroundSequence.size())
                 ? kBackgroundSequence[static_cast<std::size_t>(back)]
                 : "[0m";
}

void AnsiForegroundSequence(int fore, std::string& sequence) {
  if (fore < 1 || fore > 23 || fore == 16) return;  // no sequence of its own
  const int colour = 30 + kAnsiColour[fore & 7];
  const std::string_view prefix = fore >= 16 ? "[5;" : fore >= 8 ? "[1;" : "[";
  sequence = std::string(prefix) + DecimalText(colour) + "m";
}

void AppendCp437Byte(std::string& out, std::uint8_t ch) { out.push_back(static_cast<char>(ch)); }

GeneratedFile BuildAnsiFile(const Design& design, bool clear_screen,
                            const AnsiCharacters& characters) {
  RunningColours running = ScannedStartColours(design);
  AnsiStream out;
  std::string sequence;
  AnsiBackgroundSequence(running.back, sequence);
  out.Sequence(sequence);
  AnsiForegroundSequence(running.fore, sequence);
  out.Sequence(sequence);
  if (clear_screen) out.Sequence("[2J");

  for (int row = 1; row <= kAnsiRows; ++row) {
    out.Sequence("[" + DecimalText(row) + ";1H");
    for (int col = 1; col <= kGridColumns; ++col) {
      const std::uint8_t back = design.BackGrid.Get(col, row);
      const std::uint8_t fore = design.ForeGrid.Get(col, row);
      if (back != running.back) {
        running.back = back;
        AnsiBackgroundSequence(running.back, sequence);
        out.Sequence(sequence);
      }
      if (fore != running.fore) {
        running.fore = fore;
        AnsiForegroundSequence(running.fore, sequence);
        out.Sequence(sequence);
      }
      std::uint8_t ch = design.CharGrid.Get(col, row);
      if (characters.blanks_acted_on && ActsInAnsiReader(ch)) ch = ' ';
      const std::string correction =
          CorrectionSequence(out.Now(), CellRendition(fore, back), ShowsForeground(ch));
      if (!correction.empty()) out.Sequence(correction);
      characters.append(out.Bytes(), ch);
    }
  }
  return FinishedFile(std::move(out.Bytes()), running);
}

}  // namespace velm
