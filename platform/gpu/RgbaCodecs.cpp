#include "platform/gpu/RgbaCodecs.h"

#include <cstring>
#include <string_view>

namespace gpu {
namespace {

struct Codec {
  RgbaFileFormat Format;
  std::string_view Magic;  // the bytes every file of the format begins with
  bool (*Read)(const uint8_t*, size_t, ImageData&, bool);
  std::vector<uint8_t> (*Write)(const uint8_t*, uint32_t, uint32_t);
};

constexpr Codec kCodecs[] = {
    {RgbaFileFormat::Bmp, "BM", ReadBmp, WriteBmp},
    {RgbaFileFormat::Png, "\x89PNG\r\n\x1a\n", ReadPng, WritePng},
    {RgbaFileFormat::Jpg, "\xFF\xD8", ReadJpg, WriteJpg},
};

}  // namespace

ImageData RgbaImageOfSize(uint32_t width, uint32_t height) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  return image;
}

bool ReadRgbaImage(const uint8_t* data, size_t size, ImageData& out, bool headerOnly, RgbaFileFormat* format) {
  if (!data) return false;
  for (const Codec& codec : kCodecs) {
    if (size < codec.Magic.size() || std::memcmp(data, codec.Magic.data(), codec.Magic.size()) != 0) continue;
    if (!codec.Read(data, size, out, headerOnly)) return false;
    if (format) *format = codec.Format;
    return true;
  }
  return false;
}

std::vector<uint8_t> WriteRgbaImage(RgbaFileFormat format, const uint8_t* rgba, uint32_t width, uint32_t height) {
  if (!rgba || width == 0 || height == 0 || width > kMaxRgbaImageSide || height > kMaxRgbaImageSide) return {};
  for (const Codec& codec : kCodecs)
    if (codec.Format == format) return codec.Write(rgba, width, height);
  return {};
}

}  // namespace gpu
