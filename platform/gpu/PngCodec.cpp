// PNG files through libpng's simplified API, which turns every colour type and bit depth into
// 8-bit RGBA and reports every fault of the file as a failed call.
#include <png.h>

#include <stdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gpu/RgbaCodecs.h"

namespace gpu {
namespace {

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Whether the file's compressed pixel data (its IDAT chunks, as far as the file holds them) can
// be long enough for the image its header declares: deflate makes at most 1032 bytes of one, so
// a short file that declares a huge image is refused before its pixels are allocated.
bool DataCanHoldImage(const uint8_t* data, size_t size, const png_image& png) {
  constexpr size_t kSignature = 8, kChunkFrame = 12, kDepthAt = 24, kColorTypeAt = 25;
  constexpr uint64_t kMaxDeflateRatio = 1032;
  if (size <= kColorTypeAt) return false;
  static constexpr uint8_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const uint8_t colorType = data[kColorTypeAt];
  const uint64_t bits = uint64_t(data[kDepthAt]) * (colorType < sizeof kChannels ? kChannels[colorType] : 0);
  const uint64_t pixelBytes = (uint64_t(png.width) * bits + 7) / 8 * png.height;
  uint64_t compressed = 0;
  for (size_t at = kSignature; at + 8 <= size;) {
    const uint64_t length = BigEndian32(data + at);
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) compressed += std::min<uint64_t>(length, size - at - 8);
    if (std::memcmp(type, "IEND", 4) == 0 || length > size - at) break;
    at += size_t(length) + kChunkFrame;
  }
  return compressed * kMaxDeflateRatio >= pixelBytes;
}

}  // namespace

bool ReadPng(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return false;
  if (png.width == 0 || png.height == 0 || png.width > kMaxRgbaImageSide || png.height > kMaxRgbaImageSide ||
      !DataCanHoldImage(data, size, png)) {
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

bool EncodePng(const RgbaSource& source, const FileSink& sink) {
  // The simplified writer takes the whole image: a source read in bands is read into memory
  // first (every byte is written by the reads, so the memory is not cleared).
  std::unique_ptr<uint8_t[]> copy;
  const uint8_t* rgba = source.whole;
  if (!rgba) {
    copy.reset(new (std::nothrow) uint8_t[source.RowBytes() * source.height]);
    if (!copy) return false;
    const uint32_t band = RgbaBandRows(source);
    for (uint32_t first = 0; first < source.height; first += band)
      if (!source.read(first, std::min(band, source.height - first), copy.get() + first * source.RowBytes())) return false;
    rgba = copy.get();
  }
  // The file goes to the sink as libpng writes it, through a stream of our own: one encoding,
  // and no copy of the file in memory.
  cookie_io_functions_t io{};
  io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
    return (*static_cast<const FileSink*>(cookie))(data, size) ? ssize_t(size) : -1;
  };
  FILE* file = fopencookie(const_cast<FileSink*>(&sink), "w", io);
  if (!file) return false;
  std::setvbuf(file, nullptr, _IOFBF, size_t(1) << 16);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = source.width;
  png.height = source.height;
  png.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_stdio(&png, file, 0, rgba, 0, nullptr) != 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace gpu
