/*
 * Decodes a PNG already held in memory into packed RGB bytes, reporting failure through a flag
 * instead of a message.
 */
#pragma once
// A PNG file's pixels as RGB, for comparing pictures pixel by pixel (libpng).
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velm::test {

struct Pixels {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<int, 3> At(int x, int y) const {
    // No range check: x and y must lie inside the picture. At width 10, (2, 1) starts at byte 36.
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline Pixels DecodePng(const std::string& bytes) {
  Pixels pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
  image.format = PNG_FORMAT_RGB;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) return pixels;
  // Set only once both libpng steps succeed; until then the size stays 0 x 0.
  pixels.ok = true;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  return pixels;
}

}  // namespace velm::test
