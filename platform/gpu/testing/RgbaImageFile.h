// Image files made in memory for tests and benches: the bytes that EncodeRgbaImage, the encoder
// the saves use, gives its sink.
#pragma once
#include <cstdint>
#include <new>
#include <vector>

#include "platform/gpu/RgbaCodecs.h"

namespace gpu::test {

// rgba: width x height pixels of 4 bytes, tight rows. Empty when the encoder refuses the sides
// (outside 1 to kMaxRgbaImageSide) or fails.
inline std::vector<uint8_t> RgbaImageFile(RgbaFileFormat format, const uint8_t* rgba, uint32_t width, uint32_t height) {
  if (!rgba) return {};
  std::vector<uint8_t> file;
  const bool written = EncodeRgbaImage(format, RgbaSource{width, height, rgba, {}}, [&file](const void* data, size_t size) {
    try {
      file.insert(file.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  });
  if (!written) return {};
  return file;
}

}  // namespace gpu::test
