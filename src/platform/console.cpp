/*
 * Keeps a window, a cursor and an attribute over the screen memory, and queues what the monitor
 * delivers. Ordinary text goes through WriteChar, which wraps and scrolls inside the window. Input
 * waits in pending_ in order of arrival: key readers use AwaitKey to bring a key to the front,
 * while ReadCommandInput also hands out mouse reports and pastes. Writes change only the screen
 * memory, so every wait calls Present first.
 */
#include "platform/console.h"

#include <algorithm>

namespace velm {

namespace {
constexpr std::uint8_t kBell = 7, kBackspace = keys::kBackspace, kLineFeed = 10,
                       kCarriageReturn = 13;
constexpr std::size_t kLineBufferSize = 127;  // the most a typed line holds
}  // namespace

Console::Console(ScreenMemory& screen, Monitor& monitor) : screen_(screen), monitor_(monitor) {}

void Console::GotoXY(int col, int row) {
  // Column 1 is the window's left edge itself: with the left edge at 11, column 5 is 11 + 5 - 1 =
  // 15 on the screen.
  const int abs_col = left_ + col - 1;
  const int abs_row = top_ + row - 1;
  if (col < 1 || row < 1 || abs_col > right_ || abs_row > bottom_) return;
  cursor_col_ = abs_col;
  cursor_row_ = abs_row;
}

// Bounds that do not fit the screen change nothing; valid ones also send the cursor to the
// window's top left.
void Console::Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursor_col_ = left_;
  cursor_row_ = top_;
}

void Console::TextColor(int n) {
  const int c = n & 0xFF;
  const int fore = c & 0x0F;
  const int blink = c >= 16 ? 0x80 : 0;
  // The mask 0x70 keeps the background. On attribute 0x10, colour 30 gives foreground 14 with
  // blink, so 0x9E.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | fore | blink);
}

void Console::TextBackground(int n) {
  const int back = (n & 0xFF) % 8;
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (back << 4));
}

void Console::HighVideo() { attr_ = static_cast<std::uint8_t>(attr_ | 0x08); }

void Console::ClrScr() {
  for (int row = top_; row <= bottom_; ++row)
    for (int col = left_; col <= right_; ++col) screen_.Put(col, row, {32, attr_});
  cursor_col_ = left_;
  cursor_row_ = top_;
}

void Console::ClrEol() {
  for (int col = cursor_col_; col <= right_; ++col) screen_.Put(col, cursor_row_, {32, attr_});
}

void Console::ScrollWindowUp() {
  // Goes from the top down, so each row is copied before it is overwritten by the one below.
  for (int row = top_; row < bottom_; ++row)
    for (int col = left_; col <= right_; ++col) screen_.Put(col, row, screen_.At(col, row + 1));
  for (int col = left_; col <= right_; ++col) screen_.Put(col, bottom_, {32, attr_});
}

void Console::LineFeed() {
  if (cursor_row_ < bottom_)
    ++cursor_row_;
  else
    ScrollWindowUp();
}

void Console::WriteChar(std::uint8_t ch) {
  switch (ch) {
    case kBell:
      monitor_.Bell();
      return;
    case kBackspace:
      if (cursor_col_ > left_) --cursor_col_;
      return;
    case kCarriageReturn:
      cursor_col_ = left_;
      return;
    case kLineFeed:
      LineFeed();
      return;
    default:
      screen_.Put(cursor_col_, cursor_row_, {ch, attr_});
      // Filling the last cell of the window's bottom row therefore scrolls at once, which PutGlyph
      // avoids.
      if (++cursor_col_ > right_) {
        cursor_col_ = left_;
        LineFeed();
      }
  }
}

void Console::PutGlyph(std::uint8_t ch) {
  screen_.Put(cursor_col_, cursor_row_, {ch, attr_});
  if (cursor_col_ < right_) ++cursor_col_;
}

void Console::Write(std::string_view text) {
  for (const char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void Console::Writeln(std::string_view text) {
  Write(text);
  WriteChar(kCarriageReturn);
  WriteChar(kLineFeed);
}

std::string Console::Readln(std::size_t keep, std::size_t echo_columns, LineEnd line_end) {
  std::string line;
  const std::size_t room = std::min(keep, kLineBufferSize);
  // Removes the last character and its echo. The echo in the last echo column holds the
  // cursor on itself, so it is blanked where it stands.
  const auto remove_last = [&] {
    // With 3 echo columns, removing the fourth character changes only the line, removing the third
    // blanks its cell, and the first two are erased by stepping back. The tests need the old
    // length, so pop_back comes last.
    if (line.size() == echo_columns)
      screen_.Put(cursor_col_, cursor_row_, {32, attr_});
    else if (line.size() < echo_columns)
      Write("\b \b");
    line.pop_back();
  };
  for (;;) {
    const Key key = NextKey(Pasted::Typed);
    if (key.extended) continue;  // no part of a line
    if (key.code == keys::kEnter) {
      if (line_end == LineEnd::Echoed) {
        WriteChar(kCarriageReturn);
        WriteChar(kLineFeed);
      }
      return line;
    }
    if (key.code == keys::kBackspace) {
      if (!line.empty()) remove_last();
    } else if (key.code == keys::kEsc) {
      while (!line.empty()) remove_last();
    } else if (key.code >= 32 && line.size() < room) {
      line.push_back(static_cast<char>(key.code));
      if (line.size() < echo_columns)
        WriteChar(key.code);
      else if (line.size() == echo_columns)
        screen_.Put(cursor_col_, cursor_row_, {key.code, attr_});
    }
  }
}

void Console::TakeMonitorKey(const KeyEvent& key) { pending_.push_back(key); }

void Console::AwaitKey(Pasted pasted) {
  for (;;) {
    while (!pending_.empty() && (pending_.front().mouse || pending_.front().paste)) {
      // Copied out because pop_front destroys the entry.
      const std::optional<PastedText> paste = pending_.front().paste;
      pending_.pop_front();
      if (!paste || pasted == Pasted::Dropped || paste->lines.empty()) continue;
      // Typed: the first line's characters, as if typed there, before what came after it.
      const std::string& first = paste->lines.front();
      // Runs backwards because each character goes to the front: for "AB", B is pushed first and
      // then A, so A is read first.
      for (auto c = first.rbegin(); c != first.rend(); ++c)
        pending_.push_front(KeyEvent{Key::Character(static_cast<std::uint8_t>(*c))});
    }
    if (!pending_.empty()) return;
    Present();
    TakeMonitorKey(monitor_.WaitKey());
  }
}

std::uint8_t Console::ReadKey(Pasted pasted) {
  AwaitKey(pasted);
  // A reference, so the change below stays in the queue: an extended key with code 72 gives 0 now
  // and 72 at the next read.
  Key& key = pending_.front().key;
  if (key.extended) {
    // The PC's pair: 0 now, the scan code at the next read.
    key = Key::Character(key.code);
    return 0;
  }
  const std::uint8_t code = key.code;
  pending_.pop_front();
  return code;
}

Key Console::NextKey(Pasted pasted) {
  AwaitKey(pasted);
  const Key key = pending_.front().key;
  pending_.pop_front();
  return key;
}

Console::CommandInput Console::ReadCommandInput() {
  if (pending_.empty()) {
    Present();
    TakeMonitorKey(monitor_.WaitKey());
  }
  CommandInput input;
  if (pending_.front().mouse || pending_.front().paste) {
    input.mouse = pending_.front().mouse;
    input.paste = std::move(pending_.front().paste);
    pending_.pop_front();
  } else {
    // The front entry is known to be a key here, so ReadKey neither waits nor drops anything.
    input.key = ReadKey();
  }
  return input;
}

bool Console::KeyPressed() {
  for (const KeyEvent& entry : pending_)
    if (!entry.mouse) return true;
  Present();
  // Mouse reports polled on the way to a key are queued too, so they keep their place before it.
  while (auto key = monitor_.PollKey()) {
    TakeMonitorKey(*key);
    if (!key->mouse) return true;
  }
  return false;
}

void Console::WaitForKeyPress() {
  // Anything queued ends the wait at once, a mouse report included.
  if (!pending_.empty()) return;
  Present();
  TakeMonitorKey(monitor_.WaitKey());
}

void Console::Delay(int ms) {
  Present();
  monitor_.Delay(ms);
}

void Console::Sound(int hz) { monitor_.Sound(hz); }
void Console::NoSound() { monitor_.NoSound(); }

void Console::TakeTerminalBack() {
  // Without a loan this does nothing, so the monitor gets one call for each loan.
  if (!terminal_lent_) return;
  terminal_lent_ = false;
  monitor_.TakeTerminalBack();
}

void Console::Present() {
  monitor_.Present(screen_, CursorView{cursor_col_, cursor_row_, cursor_block_});
}

}  // namespace velm
