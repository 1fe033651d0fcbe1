/*
 * Loads a PNG file through libpng's simplified API, in a begin step that reads the header and a
 * finish step that fills the buffer.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstring>

namespace velm::test {

std::uint32_t RgbImage::At(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 3;
  return (std::uint32_t{pixels[i]} << 16) | (std::uint32_t{pixels[i + 1]} << 8) | pixels[i + 2];
}

std::optional<RgbImage> ReadPng(const std::string& path, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    *error = path + ": " + image.message;
    return std::nullopt;
  }
  // Set between the two steps, this makes libpng convert palette and grey images to RGB as it
  // reads.
  image.format = PNG_FORMAT_RGB;
  RgbImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which At relies on.
  if (png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) == 0) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

}  // namespace velm::test
