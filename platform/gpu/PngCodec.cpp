// PNG files through libpng's simplified API, which turns every colour type and bit depth into
// 8-bit RGBA and reports every fault of the file as a failed call.
#include <png.h>

#include <cstring>

#include "platform/gpu/RgbaCodecs.h"

namespace gpu {

bool ReadPng(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return false;
  if (png.width == 0 || png.height == 0 || png.width > kMaxRgbaImageSide || png.height > kMaxRgbaImageSide) {
    png_image_free(&png);
    return false;
  }
  ImageData image = RgbaImageOfSize(png.width, png.height);
  if (!headerOnly) {
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
      png_image_free(&png);
      return false;
    }
    image.subresources.push_back(std::move(pixels));
  }
  png_image_free(&png);
  out = std::move(image);
  return true;
}

std::vector<uint8_t> WritePng(const uint8_t* rgba, uint32_t width, uint32_t height) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = PNG_FORMAT_RGBA;
  // The first call measures, the second writes.
  png_alloc_size_t length = 0;
  if (!png_image_write_to_memory(&png, nullptr, &length, 0, rgba, 0, nullptr) || length == 0) return {};
  std::vector<uint8_t> file(length);
  if (!png_image_write_to_memory(&png, file.data(), &length, 0, rgba, 0, nullptr)) return {};
  file.resize(length);
  return file;
}

}  // namespace gpu
