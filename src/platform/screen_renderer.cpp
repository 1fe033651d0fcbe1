#include "platform/screen_renderer.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <initializer_list>
#include <string_view>

#include "platform/cp437.h"

namespace velm {

namespace {

// The parameters of an ANSI select-graphic-rendition string ("\x1b[93m" gives "93"), or
// nothing when the string is not one.
std::optional<std::string> SgrParameters(std::string_view s) {
  if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return std::nullopt;
  const std::string_view params = s.substr(2, s.size() - 3);
  for (const char c : params)
    if ((c < '0' || c > '9') && c != ';' && c != ':') return std::nullopt;
  return std::string(params);
}

// PC colour numbers put blue in bit 0 and red in bit 2; terminals number the other way.
constexpr int TerminalColour(int pc) {
  const int low = ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
  return (pc & 8) | low;
}

// Code 0 shows as a blank, as a space does.
constexpr bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// The cheapest of the ways to move the cursor along one line or one column: `step` repeated,
// the parameterised move, or the absolute one; nothing when no way is known.
std::optional<std::string> Cheapest(std::initializer_list<std::string> ways) {
  std::optional<std::string> best;
  for (const std::string& way : ways)
    if (!way.empty() && (!best || way.size() < best->size())) best = way;
  return best;
}

std::string Repeated(const std::string& step, int times) {
  if (step.empty() || times > 8) return {};
  std::string s;
  for (int i = 0; i < times; ++i) s += step;
  return s;
}

ScreenCell CellAt(const ScreenMemory& screen, int index) {
  return screen.At(index % kScreenColumns + 1, index / kScreenColumns + 1);
}

}  // namespace

Glyphs LocaleGlyphs() {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::array<char, MB_LEN_MAX> bytes{};
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes.data(), static_cast<wchar_t>(ch), &state);
    std::string glyph = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes.data(), n);
    if (code == 0) glyph = " ";
    glyphs[static_cast<std::size_t>(code)] = glyph;
  }
  return glyphs;
}

ScreenRenderer::ScreenRenderer(const TerminalCaps& caps, const Glyphs& glyphs)
    : caps_(caps), glyphs_(glyphs) {
  if (!caps_.setaf.empty() && !caps_.setab.empty() && caps_.colours >= 8)
    depth_ = caps_.colours >= 16 ? Depth::Sixteen : Depth::Eight;
  const int count = depth_ == Depth::Sixteen ? 16 : 8;
  bool ansi = depth_ != Depth::None;
  for (int n = 0; n < count; ++n) {
    fore_sgr_[static_cast<std::size_t>(n)] = FilledCap(caps_.setaf, n);
    back_sgr_[static_cast<std::size_t>(n)] = FilledCap(caps_.setab, n);
  }
  std::array<std::string, 16> fore_params, back_params;
  for (int n = 0; n < count && ansi; ++n) {
    const auto f = SgrParameters(fore_sgr_[static_cast<std::size_t>(n)]);
    const auto b = SgrParameters(back_sgr_[static_cast<std::size_t>(n)]);
    if (!f || !b || f->empty() || b->empty()) ansi = false;
    else {
      fore_params[static_cast<std::size_t>(n)] = *f;
      back_params[static_cast<std::size_t>(n)] = *b;
    }
  }
  for (const std::string* s : {&caps_.bold, &caps_.blink}) {
    if (!s->empty() && !SgrParameters(*s)) ansi = false;
  }
  ansi_sgr_ = ansi;
  off_codes_ = caps_.rmul == "\x1b[24m";
  if (ansi) {
    fore_sgr_ = fore_params;
    back_sgr_ = back_params;
  }
}

void ScreenRenderer::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

bool ScreenRenderer::TooSmall() const { return width_ < kScreenColumns || height_ < kScreenRows; }

ScreenRenderer::Style ScreenRenderer::StyleOf(std::uint8_t attr) const {
  const int fore = attr & 0x0F;
  const int back = (attr >> 4) & 0x07;
  Style style;
  style.blink = (attr & 0x80) != 0;
  switch (depth_) {
    case Depth::Sixteen:
      style.fore = TerminalColour(fore);
      style.back = TerminalColour(back);
      break;
    case Depth::Eight:
      style.fore = TerminalColour(fore & 7);
      style.back = TerminalColour(back);
      style.bold = (fore & 8) != 0;
      break;
    case Depth::None:
      style.bold = (fore & 8) != 0;
      style.reverse = back != 0;
      break;
  }
  return style;
}

// Whether two styles show a blank alike: a blank's text colour is never seen, nor is bold,
// which only brightens the text. The background, reverse and blink are kept.
bool ScreenRenderer::SameBlankLook(const Style& a, const Style& b) {
  return a.back == b.back && a.blink == b.blink && a.reverse == b.reverse;
}

bool ScreenRenderer::LooksAlike(const ScreenCell& a, const ScreenCell& b) const {
  if (IsBlank(a.ch) && IsBlank(b.ch)) return SameBlankLook(StyleOf(a.attr), StyleOf(b.attr));
  return a.ch == b.ch && StyleOf(a.attr) == StyleOf(b.attr);
}

// An erase leaves blanks in the current background with no other attribute; without colours
// the terminal's own background is the one wanted.
bool ScreenRenderer::CanErase(const Style& blank) const {
  return !blank.blink && !blank.reverse && (caps_.back_colour_erase || depth_ == Depth::None);
}

void ScreenRenderer::Clear(std::string& out) {
  out += caps_.sgr0;
  out += caps_.clear;
  style_.reset();
  at_col_.reset();
  at_row_.reset();
  shown_.fill(std::nullopt);
}

void ScreenRenderer::ShowTooSmall(std::string& out) {
  const std::string size = std::to_string(width_) + " x " + std::to_string(height_);
  const std::array<std::string, 2> message = {
      "The terminal is too small (" + size + ").",
      "Please make it at least " + std::to_string(kScreenColumns) + " x " +
          std::to_string(kScreenRows) + ".",
  };
  for (std::size_t i = 0; i < message.size() && static_cast<int>(i) < height_; ++i) {
    out += FilledCap(caps_.cup, static_cast<long>(i), 0);
    out += message[i].substr(0, static_cast<std::size_t>(std::max(width_ - 1, 0)));
  }
  if (!caps_.civis.empty()) {
    out += caps_.civis;
    cursor_hidden_ = true;
  }
  at_col_.reset();
  at_row_.reset();
}

void ScreenRenderer::Draw(const ScreenMemory& screen, const CursorView& cursor, std::string& out) {
  if (TooSmall()) return;
  for (int i = 0; i < kCellCount; ++i) {
    const ScreenCell cell = CellAt(screen, i);
    const auto& shown = shown_[static_cast<std::size_t>(i)];
    if (shown && LooksAlike(*shown, cell)) continue;
    const int past_erased = EraseRun(screen, i, out);
    if (past_erased > i) {
      i = past_erased - 1;
      continue;
    }
    PutCell(i, cell, out);
  }
  MoveTo(std::clamp(cursor.col, 1, kScreenColumns) - 1, std::clamp(cursor.row, 1, kScreenRows) - 1,
         out);
  if (cursor_hidden_) {
    out += caps_.cnorm;
    cursor_hidden_ = false;
  }
}

// The blanks from `index` on in its row that look like the first, when an erase shows the
// changed ones among them in fewer bytes than writing them: erased, and the index past them
// returned. Otherwise nothing is written and `index` comes back.
int ScreenRenderer::EraseRun(const ScreenMemory& screen, int index, std::string& out) {
  const ScreenCell first = CellAt(screen, index);
  if (!IsBlank(first.ch)) return index;
  const Style blank = StyleOf(first.attr);
  if (!CanErase(blank)) return index;
  const int row = index / kScreenColumns, row_end = (row + 1) * kScreenColumns;
  int end = index, last_changed = index;
  for (; end < row_end; ++end) {
    const ScreenCell cell = CellAt(screen, end);
    if (!IsBlank(cell.ch) || !SameBlankLook(StyleOf(cell.attr), blank)) break;
    const auto& shown = shown_[static_cast<std::size_t>(end)];
    if (!shown || !LooksAlike(*shown, cell)) last_changed = end;
  }
  const int count = last_changed - index + 1;
  // To the end of the line only where the line ends with the screen: a wider terminal would
  // have its cells beyond column 80 coloured too.
  const bool to_line_end = end == row_end && width_ == kScreenColumns;
  std::optional<std::string> erase = Cheapest({to_line_end ? caps_.el : std::string(),
                                               FilledCap(caps_.ech, count)});
  if (!erase || static_cast<int>(erase->size()) >= count) return index;
  MoveTo(index % kScreenColumns, row, out);
  SetBlankStyle(blank, out);
  out += *erase;
  const int erased_end = *erase == caps_.el && to_line_end ? end : index + count;
  for (int i = index; i < erased_end; ++i) shown_[static_cast<std::size_t>(i)] = CellAt(screen, i);
  return erased_end;  // the cursor stays where the erase began
}

void ScreenRenderer::MoveTo(int col, int row, std::string& out) {
  if (at_col_ == col && at_row_ == row) return;
  std::optional<std::string> best;
  const auto consider = [&best](std::optional<std::string> way) {
    if (way && (!best || way->size() < best->size())) best = std::move(way);
  };
  consider(FilledCap(caps_.cup, row, col));
  if (col == 0 && row == 0 && !caps_.home.empty()) consider(caps_.home);
  if (at_col_ && at_row_) {
    const int dc = col - *at_col_, dr = row - *at_row_;
    // A line feed only moves down here: output processing is off while the monitor runs.
    std::optional<std::string> vertical = dr == 0 ? std::optional<std::string>("") : std::nullopt;
    if (dr > 0)
      vertical = Cheapest({Repeated(caps_.cud1, dr), FilledCap(caps_.cud, dr), FilledCap(caps_.vpa, row)});
    if (dr < 0)
      vertical = Cheapest({Repeated(caps_.cuu1, -dr), FilledCap(caps_.cuu, -dr), FilledCap(caps_.vpa, row)});
    std::optional<std::string> horizontal = dc == 0 ? std::optional<std::string>("") : std::nullopt;
    if (dc > 0) {
      // Writing the cells in between again is cheaper than a move when they are few and
      // would look the same in the current style.
      std::string rewrite;
      for (int c = *at_col_; c < col && style_; ++c) {
        const auto& cell = shown_[static_cast<std::size_t>(*at_row_ * kScreenColumns + c)];
        const bool same = cell && (StyleOf(cell->attr) == *style_ ||
                                   (IsBlank(cell->ch) && SameBlankLook(StyleOf(cell->attr), *style_)));
        if (!same || dr != 0) {
          rewrite.clear();
          break;
        }
        rewrite += glyphs_[cell->ch];
      }
      horizontal = Cheapest({Repeated(caps_.cuf1, dc), FilledCap(caps_.cuf, dc),
                             FilledCap(caps_.hpa, col), rewrite});
    }
    if (dc < 0)
      horizontal = Cheapest({Repeated(caps_.cub1, -dc), FilledCap(caps_.cub, -dc),
                             FilledCap(caps_.hpa, col), col == 0 ? caps_.cr : std::string()});
    if (vertical && horizontal) consider(*vertical + *horizontal);
  }
  if (best) out += *best;
  at_col_ = col;
  at_row_ = row;
}

std::string ScreenRenderer::StyleChange(const std::optional<Style>& from_style, const Style& want) const {
  if (from_style == want) return {};
  std::string out;
  if (ansi_sgr_) {
    std::string params;
    const auto add = [&params](std::string_view p) {
      if (!params.empty()) params += ';';
      params += p;
    };
    // A terminal whose description ends attributes only all at once (ANSI.SYS and its kin)
    // may not know 22, 25 and 27: there an attribute goes off by starting again from 0.
    const bool dropped = from_style && ((from_style->bold && !want.bold) ||
                                        (from_style->blink && !want.blink) ||
                                        (from_style->reverse && !want.reverse));
    const bool restart = !from_style || (dropped && !off_codes_);
    const Style from = restart ? Style{} : *from_style;
    if (restart) add("0");
    if (from.bold && !want.bold) add("22");
    if (from.blink && !want.blink) add("25");
    if (from.reverse && !want.reverse) add("27");
    if (want.bold && !from.bold) add("1");
    if (want.blink && !from.blink) add("5");
    if (want.reverse && !from.reverse) add("7");
    if (want.fore >= 0 && (restart || want.fore != from.fore))
      add(fore_sgr_[static_cast<std::size_t>(want.fore)]);
    if (want.back >= 0 && (restart || want.back != from.back))
      add(back_sgr_[static_cast<std::size_t>(want.back)]);
    out += "\x1b[" + params + "m";
  } else {
    // Without ANSI strings an attribute can only be turned off by turning all off.
    const bool dropped = !from_style || (from_style->bold && !want.bold) ||
                         (from_style->blink && !want.blink) || (from_style->reverse && !want.reverse);
    const Style from = dropped ? Style{} : *from_style;
    if (dropped) out += caps_.sgr0;
    if (want.bold && !from.bold) out += caps_.bold;
    if (want.blink && !from.blink) out += caps_.blink;
    if (want.reverse && !from.reverse) out += caps_.rev;
    if (want.fore >= 0 && (dropped || want.fore != from.fore))
      out += fore_sgr_[static_cast<std::size_t>(want.fore)];
    if (want.back >= 0 && (dropped || want.back != from.back))
      out += back_sgr_[static_cast<std::size_t>(want.back)];
  }
  return out;
}

void ScreenRenderer::SetStyle(const Style& want, std::string& out) {
  out += StyleChange(style_, want);
  style_ = want;
}

// A blank shows only its background (and blink and reverse): it goes out in the text colour
// in force when that matches, else with the shorter of its own style and the one in force
// with only those changed.
void ScreenRenderer::SetBlankStyle(const Style& want, std::string& out) {
  if (!style_) {
    SetStyle(want, out);
    return;
  }
  if (SameBlankLook(*style_, want)) return;
  Style keep = want;
  keep.fore = style_->fore;
  keep.bold = style_->bold;
  const std::string own = StyleChange(style_, want), kept = StyleChange(style_, keep);
  SetStyle(kept.size() < own.size() ? keep : want, out);
}

void ScreenRenderer::PutCell(int index, ScreenCell cell, std::string& out) {
  const int col = index % kScreenColumns, row = index / kScreenColumns;
  const bool last_column = col == width_ - 1;
  // The bottom right cell of a terminal that scrolls when it is written cannot be drawn
  // safely unless the margins can be turned off.
  const bool scrolls = last_column && row == height_ - 1 && caps_.auto_margins && !caps_.eat_newline;
  if (scrolls && (caps_.rmam.empty() || caps_.smam.empty())) return;
  MoveTo(col, row, out);
  const Style want = StyleOf(cell.attr);
  if (IsBlank(cell.ch))
    SetBlankStyle(want, out);
  else
    SetStyle(want, out);
  if (scrolls) out += caps_.rmam;
  out += glyphs_[cell.ch];
  if (scrolls) out += caps_.smam;
  shown_[static_cast<std::size_t>(index)] = cell;
  if (last_column) {
    at_col_.reset();  // where the cursor stands after the last column differs by terminal
    at_row_.reset();
  } else {
    at_col_ = col + 1;
  }
}

}  // namespace velm
