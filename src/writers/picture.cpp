/*
 * Turns design cells into a PNG in two steps that meet in a plain byte string. PictureCells
 * flattens rows into character/attribute pairs; RenderPicture takes such a string, gets
 * libansilove's functions, lets the library draw into a context and copies the PNG out. A failure
 * comes back as text in Picture.error with ok left false, so callers test ok before they use png.
 */
#include "writers/picture.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "platform/shared_library.h"

namespace velm {

namespace {
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr const char* kAnsiloveLibrary = "libansilove.so.1";

// libansilove's functions, from the library loaded at the first picture: it brings the
// whole image-codec stack with it, which nothing else in the program needs.
struct Ansilove {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_binary) binary = nullptr;
  decltype(&ansilove_error) error = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
};

const LibraryFunctions<Ansilove>& LoadAnsilove() {
  return LoadFunctionsOnce<Ansilove>(
      kAnsiloveLibrary, [](const SharedLibrary& library, Ansilove& f, std::string* error) {
        // The chain stops at the first name that fails to bind: later names are not tried and the
        // lambda returns false.
        return library.Bind(f.init, "ansilove_init", error) &&
               library.Bind(f.binary, "ansilove_binary", error) &&
               library.Bind(f.error, "ansilove_error", error) &&
               library.Bind(f.clean, "ansilove_clean", error);
      });
}
}  // namespace

std::string PictureCells(const Design& design, int first_row, int last_row) {
  std::string cells;
  const CellRange rows = OnGrid(1, kPictureColumns, first_row, last_row);
  for (int row = rows.first_row; row <= rows.last_row; ++row) {
    for (int col = 1; col <= kPictureColumns; ++col) {
      const std::uint8_t attr =
          CellAttribute(design.ForeGrid.Get(col, row), design.BackGrid.Get(col, row));
      cells.push_back(static_cast<char>(design.CharGrid.Get(col, row)));
      // Text 14 on background 1, blinking, is 158 (128 + 16 + 14); without bit 7 it goes out as
      // 30.
      cells.push_back(static_cast<char>(attr & ~kBlinkBit));
    }
  }
  return cells;
}

Picture RenderPicture(std::string_view cells) {
  Picture picture;
  // A row is 160 bytes, so 320 bytes pass as two rows while 0 or 161 are refused, before the
  // library is asked for.
  if (cells.empty() || cells.size() % (2 * kPictureColumns) != 0) {
    picture.error = "no whole rows of cells to draw";
    return picture;
  }
  const LibraryFunctions<Ansilove>& loaded = LoadAnsilove();
  if (!loaded.ok) {
    picture.error = "the PNG library could not be loaded (" + loaded.error + ")";
    return picture;
  }
  const Ansilove& ansilove = loaded.functions;
  // The context takes a pointer to writable bytes, which a string_view does not give; this copy
  // must live until the clean-up below.
  std::vector<std::uint8_t> buffer(cells.begin(), cells.end());
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove.init(&ctx, &options) != 0) {
    picture.error = "libansilove could not start";
    return picture;
  }
  ctx.buffer = buffer.data();
  ctx.length = buffer.size();
  options.columns = kPictureColumns;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  if (ansilove.binary(&ctx, &options) == 0 && ctx.png.buffer != nullptr && ctx.png.length > 0) {
    picture.ok = true;
    picture.png.assign(reinterpret_cast<const char*>(ctx.png.buffer),
                       static_cast<std::size_t>(ctx.png.length));
  } else {
    const char* reason = ansilove.error(&ctx);
    picture.error = reason != nullptr ? reason : "libansilove failed";
  }
  // The cells are ours, not a mapping of libansilove's: keep its clean-up away from them.
  ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  // Frees the PNG buffer, so its bytes have to be in picture.png by now.
  ansilove.clean(&ctx);
  return picture;
}

}  // namespace velm
