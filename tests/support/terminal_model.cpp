/*
 * Replays a program's terminal output into a grid of cells, so that a test can ask what each
 * position ends up showing. Feed splits the bytes into escape sequences, control characters and
 * UTF-8 glyphs; Control moves the cursor or erases, Graphics changes the current attributes, and
 * Write stores a glyph with the attributes in force at that moment. Cursor, attributes and pending
 * wrap persist between Feed calls, so output must be fed in the order it was written. Inside the
 * model positions count from 0, while Shows and Describe take them from 1.
 */
#include "support/terminal_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "platform/cp437.h"

namespace velm::testing {

namespace {

// PC colour numbers as ANSI terminals number them (red and blue the other way round).
constexpr std::array<int, 16> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// An empty parameter counts as 0 and an empty string gives {0}, so callers may read element 0
// without a check: ";5" gives {0, 5}.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers;
  std::istringstream in{std::string(params)};
  for (std::string p; std::getline(in, p, ';');) numbers.push_back(p.empty() ? 0 : std::stoi(p));
  if (params.empty()) numbers.push_back(0);
  return numbers;
}

}  // namespace

// The depth is 0 without setaf or below 8 colours, 8 for 8 to 15 colours and 16 from there up, so
// a 256-colour terminal is judged by its first 16.
TerminalModel::TerminalModel(const TerminalCaps& caps, int width, int height)
    : caps_(caps),
      width_(width),
      height_(height),
      depth_(caps.setaf.empty() || caps.colours < 8 ? 0 : caps.colours >= 16 ? 16 : 8),
      cells_(static_cast<std::size_t>(width * height)),
      auto_wrap_(caps.auto_margins) {}

// Any one of three things is enough: no automatic margins, a wrap that waits for the next glyph,
// or a pair of strings to switch the margins off and on again.
bool TerminalModel::CanWriteBottomRight() const {
  return !caps_.auto_margins || caps_.eat_newline || (!caps_.rmam.empty() && !caps_.smam.empty());
}

// No partial sequence is kept between calls, so every escape sequence and every UTF-8 character
// must lie whole within one call's bytes. Unknown input records a test failure and drops the rest
// of the call.
void TerminalModel::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      if (i + 2 < bytes.size() && bytes[i + 1] == '(') {  // a character set: only ASCII is used
        i += 3;
        continue;
      }
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        ADD_FAILURE() << "unknown escape at " << i << " in " << ::testing::PrintToString(bytes);
        return;
      }
      // Digits, semicolons and question marks are parameters; the first other byte ends the
      // sequence and selects the action, so "ESC [ 5 ; 1 0 H" passes "5;10" and 'H' to Control.
      std::size_t end = i + 2;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                    bytes[end] == ';' || bytes[end] == '?'))
        ++end;
      if (end >= bytes.size()) {
        ADD_FAILURE() << "unfinished sequence in " << ::testing::PrintToString(bytes);
        return;
      }
      Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
      continue;
    }
    if (c == '\r') {
      col_ = 0;
      wrap_pending_ = false;
    } else if (c == '\n') {
      // Only the row changes: a program that wants column 0 must send a carriage return too.
      LineFeed();
    } else if (c == '\b') {
      col_ = std::max(col_ - 1, 0);
      wrap_pending_ = false;
    } else if (c == 0x0f || c == 0x0e || c == '\a') {
      // character set shifts and the bell show nothing
    } else if (c < 0x20) {
      ADD_FAILURE() << "control character " << int{c} << " in " << ::testing::PrintToString(bytes);
      return;
    } else {
      // The lead byte gives the glyph's length: E2 94 80 is one three-byte glyph and fills one
      // cell.
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      Write(std::string(bytes.substr(i, length)));
      i += length;
      continue;
    }
    ++i;
  }
}

void TerminalModel::Control(std::string_view params, char final_byte) {
  if (!params.empty() && params[0] == '?') {
    if (params == "?7" && (final_byte == 'h' || final_byte == 'l')) auto_wrap_ = final_byte == 'h';
    return;  // other private modes (the cursor's visibility) change no cell
  }
  const std::vector<int> n = Numbers(params);
  // A missing or zero count means 1, as ANSI terminals take it. Codes where 0 has its own meaning,
  // K and J, read n[0] instead.
  const int count = std::max(n[0], 1);
  // Moves stop at the screen's edges and never scroll. They also cancel a pending wrap, so the
  // next glyph lands exactly where the cursor was put.
  const auto move = [this](int col, int row) {
    col_ = std::clamp(col, 0, width_ - 1);
    row_ = std::clamp(row, 0, height_ - 1);
    wrap_pending_ = false;
  };
  switch (final_byte) {
    case 'H':
    // The row comes first in the sequence: "5;10" goes to column 9, row 4 counted from 0, and no
    // parameters go to the top-left corner.
    case 'f': move((n.size() > 1 ? std::max(n[1], 1) : 1) - 1, count - 1); break;
    case 'A': move(col_, row_ - count); break;
    case 'B': move(col_, row_ + count); break;
    case 'C': move(col_ + count, row_); break;
    case 'D': move(col_ - count, row_); break;
    case 'G': move(count - 1, row_); break;
    case 'd': move(col_, count - 1); break;
    case 'K':
      if (n[0] != 0) ADD_FAILURE() << "erase in line " << n[0];
      Erase(row_, col_, width_);
      break;
    case 'X': Erase(row_, col_, std::min(col_ + count, width_)); break;
    case 'J':
      if (n[0] != 0 && n[0] != 2) ADD_FAILURE() << "erase in display " << n[0];
      if (n[0] == 0) Erase(row_, col_, width_);
      // Mode 0 has already cleared the rest of the cursor's row and goes on with the rows below;
      // otherwise the loop starts at row 0. The cursor stays put.
      for (int row = n[0] == 0 ? row_ + 1 : 0; row < height_; ++row) Erase(row, 0, width_);
      break;
    case 'm': Graphics(params); break;
    default: ADD_FAILURE() << "unknown sequence ESC [ " << params << " " << final_byte;
  }
}

void TerminalModel::Graphics(std::string_view params) {
  const std::vector<int> n = Numbers(params);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) attrs_ = Attributes{};
    else if (p == 1) attrs_.bold = true;
    else if (p == 5) attrs_.blink = true;
    else if (p == 7) attrs_.reverse = true;
    else if (p == 10) continue;  // the primary font
    else if (p == 22) attrs_.bold = false;
    else if (p == 25) attrs_.blink = false;
    else if (p == 27) attrs_.reverse = false;
    else if (p >= 30 && p <= 37) attrs_.fore = p - 30;
    else if (p >= 40 && p <= 47) attrs_.back = p - 40;
    else if (p >= 90 && p <= 97) attrs_.fore = p - 90 + 8;
    else if (p >= 100 && p <= 107) attrs_.back = p - 100 + 8;
    else if (p == 39) attrs_.fore = -1;
    else if (p == 49) attrs_.back = -1;
    else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? attrs_.fore : attrs_.back) = n[i + 2];
      // Steps over the 5 and the colour number, so that in "38;5;1" the 1 is not taken for bold.
      i += 2;
    } else {
      ADD_FAILURE() << "unknown graphic rendition " << p;
    }
  }
}

void TerminalModel::Write(std::string glyph) {
  // The wrap left by the last column happens only now that another glyph arrives. In 80 columns
  // the 80th glyph leaves the cursor on column 79, and the 81st goes to column 0 of the next row.
  if (wrap_pending_ && auto_wrap_) {
    col_ = 0;
    LineFeed();
  }
  wrap_pending_ = false;
  At(col_, row_) = Cell{std::move(glyph), attrs_};
  if (col_ < width_ - 1) {
    ++col_;
  } else if (auto_wrap_) {
    if (caps_.eat_newline) {
      wrap_pending_ = true;
    } else {
      // Without the delayed wrap the cursor leaves the row at once, so a glyph in the bottom-right
      // cell scrolls the screen.
      col_ = 0;
      LineFeed();
    }
  }
}

void TerminalModel::LineFeed() {
  wrap_pending_ = false;
  if (row_ < height_ - 1) {
    ++row_;
    return;
  }
  ++scrolls_;
  // Dropping the first row moves the others up by one; the resize then adds a bottom row of blanks
  // in default colours and restores the size that At relies on.
  cells_.erase(cells_.begin(), cells_.begin() + width_);
  cells_.resize(static_cast<std::size_t>(width_ * height_));
}

// Erased cells are blanks in the current background where the terminal erases so (bce), in
// its default background otherwise, with no other attribute.
void TerminalModel::Erase(int row, int from, int to) {
  Cell blank;
  // Of the current attributes only the background can carry over; reverse and blink stay off in
  // erased cells.
  if (caps_.back_colour_erase) blank.attrs.back = attrs_.back;
  for (int col = from; col < to; ++col) At(col, row) = blank;
}

bool TerminalModel::Shows(int col, int row, ScreenCell cell) const {
  const Cell& shown = At(col - 1, row - 1);
  const Attributes& a = shown.attrs;
  // The attribute byte holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
  // blink in bit 7: 0x9E is colour 14 on 1, blinking.
  const int fore = cell.attr & 0x0F, back = (cell.attr >> 4) & 0x07;
  const bool blink = (cell.attr & 0x80) != 0;
  // Colours start as the terminal's default, -1, and stay so at depth 0. At other depths a cell
  // left in default colours does not match an explicit 7 on 0.
  Attributes want;
  want.blink = blink;
  if (depth_ == 16) {
    want.fore = kAnsiColour[static_cast<std::size_t>(fore)];
    want.back = kAnsiColour[static_cast<std::size_t>(back)];
  } else if (depth_ == 8) {
    // A bright colour becomes its dim half plus bold: 14 gives 6, which is 3 in ANSI numbering,
    // with bold set.
    want.fore = kAnsiColour[static_cast<std::size_t>(fore & 7)];
    want.back = kAnsiColour[static_cast<std::size_t>(back)];
    want.bold = (fore & 8) != 0;
  } else {
    want.bold = (fore & 8) != 0;
    want.reverse = back != 0;
  }
  // Codes 0 and 32 both look empty, so their foreground and bold are not compared.
  const bool blank = cell.ch == ' ' || cell.ch == 0;
  if (blank)
    return shown.glyph == " " && a.back == want.back && a.blink == want.blink && a.reverse == want.reverse;
  std::string glyph;
  AppendUtf8(glyph, Cp437ToUnicode(cell.ch));
  return shown.glyph == glyph && a.fore == want.fore && a.back == want.back && a.bold == want.bold &&
         a.blink == want.blink && a.reverse == want.reverse;
}

// Prints the stored values for failure messages: colours are in ANSI numbering, with -1 for the
// default.
std::string TerminalModel::Describe(int col, int row) const {
  const Cell& c = At(col - 1, row - 1);
  std::ostringstream out;
  out << "'" << c.glyph << "' fore " << c.attrs.fore << " back " << c.attrs.back
      << (c.attrs.bold ? " bold" : "") << (c.attrs.blink ? " blink" : "")
      << (c.attrs.reverse ? " reverse" : "");
  return out.str();
}

}  // namespace velm::testing
