#pragma once
// The 16 colours of the PC's colour text modes, as 0xRRGGBB, in the PC's order (0 black,
// 1 blue, 2 green ... 6 brown, 7 light grey, 8 dark grey ... 15 white).
#include <array>
#include <cstdint>

namespace velm {

inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace velm
