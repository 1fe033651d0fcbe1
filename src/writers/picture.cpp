#include "writers/picture.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "editor/console.h"

namespace velm {

namespace {
constexpr std::uint8_t kBlinkBit = 0x80;
}  // namespace

std::string PictureCells(const Design& design, int first_row, int last_row) {
  std::string cells;
  const CellRange rows = OnGrid(1, kPictureColumns, first_row, last_row);
  for (int row = rows.first_row; row <= rows.last_row; ++row) {
    for (int col = 1; col <= kPictureColumns; ++col) {
      const std::uint8_t attr =
          CellAttribute(design.ForeGrid.Get(col, row), design.BackGrid.Get(col, row));
      cells.push_back(static_cast<char>(design.CharGrid.Get(col, row)));
      cells.push_back(static_cast<char>(attr & ~kBlinkBit));
    }
  }
  return cells;
}

Picture RenderPicture(std::string_view cells) {
  Picture picture;
  if (cells.empty() || cells.size() % (2 * kPictureColumns) != 0) {
    picture.error = "no whole rows of cells to draw";
    return picture;
  }
  std::vector<std::uint8_t> buffer(cells.begin(), cells.end());
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove_init(&ctx, &options) != 0) {
    picture.error = "libansilove could not start";
    return picture;
  }
  ctx.buffer = buffer.data();
  ctx.length = buffer.size();
  options.columns = kPictureColumns;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  if (ansilove_binary(&ctx, &options) == 0 && ctx.png.buffer != nullptr && ctx.png.length > 0) {
    picture.ok = true;
    picture.png.assign(reinterpret_cast<const char*>(ctx.png.buffer),
                       static_cast<std::size_t>(ctx.png.length));
  } else {
    const char* reason = ansilove_error(&ctx);
    picture.error = reason != nullptr ? reason : "libansilove failed";
  }
  // The cells are ours, not a mapping of libansilove's: keep its clean-up away from them.
  ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  ansilove_clean(&ctx);
  return picture;
}

}  // namespace velm
