#pragma once
// Reads a PNG file (such as ansilove renders) into 8-bit RGB pixels, so tests can compare
// two pictures pixel for pixel whatever palettes their files use.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velm::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row after row, three bytes (R, G, B) a pixel

  // The pixel at (x, y), counted from 0, as 0xRRGGBB.
  std::uint32_t At(int x, int y) const;
};

// Nothing when the file cannot be read as a PNG; `error` then says why.
std::optional<RgbImage> ReadPng(const std::string& path, std::string* error);

}  // namespace velm::test
