#include "platform/forms/OpaqueFrame.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// The four bytes R, G, B, A of a pixel, read as one word in the machine's order, as 0xffRRGGBB.
constexpr uint32_t OpaqueRgb32(uint32_t rgba) {
  if constexpr (std::endian::native == std::endian::little)
    return 0xFF000000u | (rgba & 0xFFu) << 16 | (rgba & 0xFF00u) | (rgba >> 16 & 0xFFu);
  else
    return 0xFF000000u | rgba >> 8;
}

}  // namespace

void OpaqueRgb32FromRgba(uint8_t* rows, int width, int height, int rowPitch) {
  // Word copies in and out of the same place: the loop is a few vector shifts and masks a row.
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * rowPitch;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, 4);
      pixel = OpaqueRgb32(pixel);
      std::memcpy(row + x * 4, &pixel, 4);
    }
  }
}
