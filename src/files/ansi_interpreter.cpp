#include "files/ansi_interpreter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_palette.h"

namespace velm {

namespace {

constexpr std::uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13,
                       kEndOfFile = 26, kEscape = 27;
constexpr std::size_t kMaxParameters = 16;
constexpr int kMaxParameterValue = 9999;
constexpr int kMissing = -1;  // a parameter left empty

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kForeColour = 0x07, kBright = 0x08, kBackColour = 0x70, kBlink = 0x80;

struct Sequence {
  std::array<int, kMaxParameters> parameters{};
  std::size_t count = 0;
  bool private_marker = false;  // '=' or '?' (or '<', '>') before the numbers
  bool malformed = false;       // too many or too large parameters, intermediate bytes
  std::uint8_t final_byte = 0;

  // A count or a position: parameter i, with a missing or 0 one read as 1.
  int CountAt(std::size_t i) const {
    const int value = i < count ? parameters[i] : kMissing;
    return value <= 0 ? 1 : value;
  }
};

// The PC colour (0 to `count` - 1) nearest to a colour given as 0xRRGGBB.
std::uint8_t NearestPcColour(std::uint32_t rgb, std::size_t count) {
  const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  std::size_t best = 0;
  int best_distance = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = channel(rgb, shift) - channel(kPcPalette[i], shift);
      distance += d * d;
    }
    if (i == 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// A colour of the 256 of today's terminals as 0xRRGGBB: the 16 basic ones as the PC shows
// them, then a 6 x 6 x 6 cube and 24 greys.
std::uint32_t Colour256(int n) {
  if (n < 16) return kPcPalette[kPcColour[n & 7] + (n & 8)];
  if (n >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const auto level = [](int v) { return static_cast<std::uint32_t>(v == 0 ? 0 : 55 + 40 * v); };
  const int v = n - 16;
  return level(v / 36) << 16 | level(v / 6 % 6) << 8 | level(v % 6);
}

bool IsParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The screen as the driver draws it: the console's cells, cursor and attribute taken at the
// start and handed back at the end. Its rows form a ring, so a scroll moves no cells: a file
// of nothing but line ends (or clears, or bells) costs a few operations a byte, not a copy of
// the whole screen each.
class Page {
 public:
  explicit Page(const Console& con) : attr_(con.TextAttr()) {
    MoveTo(con.WhereX(), con.WhereY());
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) Cell(col, row) = con.Screen().At(col, row);
  }

  // The cells, the cursor and the attribute into the console; the bell rung once if any BEL
  // came (bells all at once sound as one).
  void HandBack(Console& con) const {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) con.Screen().Put(col, row, Cell(col, row));
    con.GotoXY(col_, row_);
    con.SetTextAttr(attr_);
    if (bells_) con.WriteChar(kBell);
  }

  int Col() const { return col_; }
  int Row() const { return row_; }
  std::uint8_t Attr() const { return attr_; }
  void SetAttr(std::uint8_t attr) { attr_ = attr; }
  void MoveTo(int col, int row) {
    col_ = std::clamp(col, 1, kScreenColumns);
    row_ = std::clamp(row, 1, kScreenRows);
  }

  // A character at the cursor; after column 80 the cursor goes at once to the next row.
  void Show(std::uint8_t ch) {
    Cell(col_, row_) = {ch, attr_};
    if (++col_ > kScreenColumns) {
      col_ = 1;
      LineFeed();
    }
  }
  // A character put in column 80 of the cursor's row with the cursor left there (wrap off).
  void Overwrite(std::uint8_t ch) { Cell(kScreenColumns, row_) = {ch, attr_}; }
  void Bell() { bells_ = true; }
  void Backspace() { col_ = std::max(1, col_ - 1); }
  void CarriageReturn() { col_ = 1; }
  void LineFeed() {
    if (row_ < kScreenRows) {
      ++row_;
      return;
    }
    top_ = (top_ + 1) % kScreenRows;  // the old first row becomes the new, blank, last one
    ClearRow(kScreenRows, 1);
  }
  void ClearScreen() {
    Line blank;
    blank.fill({' ', attr_});
    lines_.fill(blank);
    col_ = 1;
    row_ = 1;
  }
  void ClearToEndOfLine() { ClearRow(row_, col_); }

 private:
  using Line = std::array<ScreenCell, kScreenColumns>;

  Line& LineAt(int row) { return lines_[static_cast<std::size_t>((top_ + row - 1) % kScreenRows)]; }
  const Line& LineAt(int row) const {
    return lines_[static_cast<std::size_t>((top_ + row - 1) % kScreenRows)];
  }
  ScreenCell& Cell(int col, int row) { return LineAt(row)[static_cast<std::size_t>(col - 1)]; }
  const ScreenCell& Cell(int col, int row) const {
    return LineAt(row)[static_cast<std::size_t>(col - 1)];
  }
  void ClearRow(int row, int from_col) {
    Line& line = LineAt(row);
    std::fill(line.begin() + (from_col - 1), line.end(), ScreenCell{' ', attr_});
  }

  std::array<Line, kScreenRows> lines_{};
  int top_ = 0;  // the ring index of screen row 1
  int col_ = 1, row_ = 1;  // always on the screen: every cell written is one of the array's
  std::uint8_t attr_;
  bool bells_ = false;
};

class AnsiDriver {
 public:
  AnsiDriver(Console& console, AnsiText text, AnsiLineFeed line_feed)
      : con_(console), page_(console), text_(text), new_line_on_lf_(line_feed == AnsiLineFeed::kNewLine) {}

  std::size_t Run(std::string_view bytes) {
    Draw(bytes);
    page_.HandBack(con_);
    return missing_;
  }

 private:
  void Draw(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == kEndOfFile) return;
      if (b == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = Escape(bytes, i + 2);
        continue;
      }
      if (b >= 0x80 && text_ == AnsiText::kUtf8) {
        i += ShowUtf8Glyph(bytes.substr(i), i == 0);
        continue;
      }
      Show(b);
      ++i;
    }
  }

  // The UTF-8 character at the front of `bytes` shown as its glyph; the bytes it took. Text
  // that is not valid UTF-8 after all shows its byte as a code page 437 code.
  std::size_t ShowUtf8Glyph(std::string_view bytes, bool at_start) {
    const Utf8Char read = ReadUtf8Char(bytes);
    if (read.kind != Utf8Char::Kind::kCharacter) {
      ShowGlyph(static_cast<std::uint8_t>(bytes[0]));
      return 1;
    }
    if (at_start && read.ch == kByteOrderMark) return read.length;
    const TextChar shown = Utf8TextChar(read.ch);
    if (shown.missing) ++missing_;
    ShowGlyph(shown.code);
    return read.length;
  }

  // Reads the sequence whose parameters start at `i` and carries it out; returns where the
  // bytes go on.
  std::size_t Escape(std::string_view bytes, std::size_t i) {
    Sequence seq;
    int value = kMissing;
    bool intermediate = false;
    for (; i < bytes.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (IsFinalByte(b)) {
        seq.final_byte = b;
        break;
      }
      if (IsIntermediateByte(b)) {
        intermediate = true;
        seq.malformed = true;
        continue;
      }
      if (!IsParameterByte(b)) return i;  // broken off: the sequence is dropped, b shown
      if (intermediate) seq.malformed = true;
      if (b >= '0' && b <= '9') {
        value = std::min(kMaxParameterValue + 1, (value == kMissing ? 0 : value) * 10 + (b - '0'));
        if (value > kMaxParameterValue) seq.malformed = true;
      } else if (b == ';') {
        Push(seq, value);
        value = kMissing;
      } else if (b == ':') {
        seq.malformed = true;
      } else if (seq.count == 0 && value == kMissing) {
        seq.private_marker = true;  // = ? < > before the numbers
      } else {
        seq.malformed = true;
      }
    }
    if (seq.final_byte == 0) return bytes.size();  // the file ended inside the sequence
    Push(seq, value);
    if (!seq.malformed) Carry(seq);
    return i + 1;
  }

  static void Push(Sequence& seq, int value) {
    if (seq.count == kMaxParameters) {
      seq.malformed = true;
      return;
    }
    seq.parameters[seq.count++] = value;
  }

  // One "empty" parameter standing alone (ESC[m, ESC[H) counts as none.
  static std::size_t Given(const Sequence& seq) {
    return seq.count == 1 && seq.parameters[0] == kMissing ? 0 : seq.count;
  }

  void Carry(const Sequence& seq) {
    if (seq.private_marker) {
      if (seq.final_byte == 'h' || seq.final_byte == 'l') SetModes(seq);
      return;
    }
    const int col = page_.Col(), row = page_.Row();
    switch (seq.final_byte) {
      case 'H':
      case 'f': {
        const int to_row = seq.CountAt(0);
        if (to_row > kScreenRows) return;
        page_.MoveTo(seq.CountAt(1), to_row);  // a column past 80 is 80
        return;
      }
      case 'A': page_.MoveTo(col, row - seq.CountAt(0)); return;  // each stopping at the edge
      case 'B': page_.MoveTo(col, row + seq.CountAt(0)); return;
      case 'C': page_.MoveTo(col + seq.CountAt(0), row); return;
      case 'D': page_.MoveTo(col - seq.CountAt(0), row); return;
      case 's':
        saved_col_ = col;
        saved_row_ = row;
        return;
      case 'u': page_.MoveTo(saved_col_, saved_row_); return;
      case 'J': page_.ClearScreen(); return;
      case 'K': page_.ClearToEndOfLine(); return;
      case 'm': SelectRendition(seq); return;
      default: return;
    }
  }

  void SetModes(const Sequence& seq) {
    for (std::size_t i = 0; i < Given(seq); ++i)
      if (seq.parameters[i] == 7) wrap_ = seq.final_byte == 'h';
  }

  void SelectRendition(const Sequence& seq) {
    const std::size_t given = Given(seq);
    if (given == 0) {
      page_.SetAttr(kDefaultAttribute);
      return;
    }
    for (std::size_t i = 0; i < given; ++i) {
      const int p = seq.parameters[i] == kMissing ? 0 : seq.parameters[i];
      std::uint8_t attr = page_.Attr();
      if (p == 0) {
        attr = kDefaultAttribute;
      } else if (p == 1) {
        attr |= kBright;
      } else if (p == 5) {
        attr |= kBlink;
      } else if (p == 4) {
        attr = static_cast<std::uint8_t>((attr & ~kForeColour) | 0x01);
      } else if (p == 7) {
        attr = static_cast<std::uint8_t>((attr & (kBright | kBlink)) | 0x70);
      } else if (p == 8) {  // hidden: the foreground takes the background's colour
        attr = static_cast<std::uint8_t>((attr & (kBackColour | kBlink)) | ((attr & kBackColour) >> 4));
      } else if (p == 38 || p == 48) {
        // A colour of today's terminals (38;5;N of 256, 38;2;R;G;B), which no PC driver knew:
        // the nearest PC colour (of the 8 backgrounds for 48), its numbers taken along so
        // that none counts on its own (the 5 of 38;5;N is no blink).
        const std::optional<std::uint32_t> rgb = ExtendedColour(seq, i);
        if (rgb && p == 38)
          attr = static_cast<std::uint8_t>((attr & ~(kForeColour | kBright)) | NearestPcColour(*rgb, 16));
        if (rgb && p == 48)
          attr = static_cast<std::uint8_t>((attr & ~kBackColour) | NearestPcColour(*rgb, 8) << 4);
      } else if (p == 22 || p == 25) {  // bold or blink off, as today's terminals write them
        attr = static_cast<std::uint8_t>(attr & ~(p == 22 ? kBright : kBlink));
      } else if (p == 39 || p == 49) {  // the default text colour or background
        attr = static_cast<std::uint8_t>(p == 39 ? (attr & ~kForeColour) | (kDefaultAttribute & kForeColour)
                                                 : attr & ~kBackColour);
      } else if (p >= 90 && p <= 97) {  // the bright text colours of today's terminals
        attr = static_cast<std::uint8_t>((attr & ~kForeColour) | kPcColour[p - 90] | kBright);
      } else if (p >= 100 && p <= 107) {  // their bright backgrounds, as the plain ones (no blink)
        attr = static_cast<std::uint8_t>((attr & ~kBackColour) | (kPcColour[p - 100] << 4));
      } else if (p >= 30 && p <= 37) {
        attr = static_cast<std::uint8_t>((attr & ~kForeColour) | kPcColour[p - 30]);
      } else if (p >= 40 && p <= 47) {
        attr = static_cast<std::uint8_t>((attr & ~kBackColour) | (kPcColour[p - 40] << 4));
      }
      page_.SetAttr(attr);
    }
  }

  // The colour the numbers after the 38 or 48 at `i` give, `i` moved to the last of them;
  // nothing when they give none (all that follow are then taken).
  static std::optional<std::uint32_t> ExtendedColour(const Sequence& seq, std::size_t& i) {
    const std::size_t given = Given(seq);
    const auto number = [&](std::size_t at) { return seq.parameters[at] == kMissing ? 0 : seq.parameters[at]; };
    const int kind = i + 1 < given ? number(i + 1) : kMissing;
    if (kind == 5 && i + 2 < given) {
      const int n = number(i + 2);
      i += 2;
      if (n > 255) return std::nullopt;
      return Colour256(n);
    }
    if (kind == 2 && i + 4 < given) {
      const int r = number(i + 2), g = number(i + 3), b = number(i + 4);
      i += 4;
      if (r > 255 || g > 255 || b > 255) return std::nullopt;
      return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    }
    i = given;
    return std::nullopt;
  }

  void Show(std::uint8_t b) {
    switch (b) {
      case kBell: page_.Bell(); return;
      case kBackspace: page_.Backspace(); return;
      case kCarriageReturn: page_.CarriageReturn(); return;
      case kLineFeed:
        if (new_line_on_lf_) page_.CarriageReturn();
        page_.LineFeed();
        return;
      default: ShowGlyph(b);
    }
  }

  // A character put on the screen, whatever its code.
  void ShowGlyph(std::uint8_t b) {
    if (!wrap_ && page_.Col() == kScreenColumns)
      page_.Overwrite(b);
    else
      page_.Show(b);
  }

  Console& con_;
  Page page_;
  AnsiText text_;
  bool new_line_on_lf_;
  std::size_t missing_ = 0;
  bool wrap_ = true;
  int saved_col_ = 1, saved_row_ = 1;
};

}  // namespace

std::size_t InterpretAnsi(Console& console, std::string_view bytes, AnsiText text, AnsiLineFeed line_feed) {
  return AnsiDriver(console, text, line_feed).Run(bytes);
}

}  // namespace velm
