// Fuzz target for our own BMP reader: a file read whole must agree with its header-only read,
// hold exactly its pixels, and come back the same through the BMP writer (which keeps colour
// and drops alpha).
#include <cstddef>
#include <cstdint>

#include "platform/gpu/RgbaCodecs.h"
#include "platform/gpu/testing/RgbaImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gpu::ImageData header, image;
  const bool described = gpu::ReadBmp(data, size, header, true);
  if (!gpu::ReadBmp(data, size, image, false)) {
    if (described) __builtin_trap();
    return 0;
  }
  if (!described || header.width != image.width || header.height != image.height || image.subresources.size() != 1 ||
      image.subresources[0].size() != size_t(image.width) * image.height * 4)
    __builtin_trap();
  const std::vector<uint8_t>& pixels = image.subresources[0];
  const std::vector<uint8_t> file = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Bmp, pixels.data(), image.width, image.height);
  gpu::ImageData again;
  if (!gpu::ReadBmp(file.data(), file.size(), again, false)) __builtin_trap();
  const std::vector<uint8_t>& back = again.subresources.at(0);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (back[i] != (i % 4 == 3 ? 255 : pixels[i])) __builtin_trap();
  return 0;
}
