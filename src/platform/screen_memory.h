#pragma once
// The stand-in for PC text video memory: 80 x 25 cells of a code page 437 character and an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink). Every output of the program
// lands here, through the console or through the direct path.
#include <array>
#include <cstdint>

namespace velm {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::uint8_t kDefaultAttribute = 0x07;  // light grey on black

// The one rule by which a cell's colour numbers are shown, on every screen and in every file
// written from a design: text colour fore & 15, background back & 7, blinking when fore is 16
// or more or back 8 or more (the ANSI import keeps a blinking cell's background as 8..15).
// Only the low byte counts, as the grids hold it, so a number out of range from a hand-written
// file is shown by the same rule (text colour 129 is blinking blue).
struct ShownColours {
  int fore;  // 0..15
  int back;  // 0..7
  bool blink;
  bool operator==(const ShownColours&) const = default;
};
constexpr ShownColours ShowColours(int fore, int back) {
  return {fore & 15, back & 7, (fore & 0xFF) >= 16 || (back & 0xFF) >= 8};
}
// The rule as an attribute byte.
constexpr std::uint8_t CellAttribute(int fore, int back) {
  const ShownColours shown = ShowColours(fore, back);
  return static_cast<std::uint8_t>(shown.fore | shown.back << 4 | (shown.blink ? 0x80 : 0));
}

struct ScreenCell {
  std::uint8_t ch = 32;
  std::uint8_t attr = kDefaultAttribute;
  bool operator==(const ScreenCell&) const = default;
};

class ScreenMemory {
 public:
  // True for 1-based positions on the screen.
  static constexpr bool Contains(int col, int row) {
    return col >= 1 && col <= kScreenColumns && row >= 1 && row <= kScreenRows;
  }

  // 1-based access; a position off the screen reads as a blank and writes nowhere.
  ScreenCell At(int col, int row) const;
  void Put(int col, int row, ScreenCell cell);

  // Word access by cell offset 0..1999 (row-major, as video memory lays the cells out);
  // an offset outside the screen is ignored.
  void PutAtOffset(int offset, ScreenCell cell);

  void Fill(ScreenCell cell);

  // Counts every change, so a monitor can skip presenting a screen it has already shown.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::array<ScreenCell, kScreenColumns * kScreenRows> cells_{};
  std::uint64_t generation_ = 0;
};

}  // namespace velm
