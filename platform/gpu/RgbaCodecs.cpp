/*
 * Chooses an image codec by a file's first bytes and passes reads and encodes on to it. kCodecs
 * pairs each format with the bytes its files begin with and with its read and encode functions. A
 * read matches the head against each entry in table order, and an encode looks up the entry by
 * format once the source has been checked. The static assertion keeps every format's leading bytes
 * within kRgbaImageHeadBytes, so a head of that length is enough to tell the formats apart.
 */
#include "platform/gpu/RgbaCodecs.h"

#include <cstring>
#include <string_view>

namespace gpu {
namespace {

struct Codec {
  RgbaFileFormat Format;
  std::string_view Magic;  // the bytes every file of the format begins with
  bool (*Read)(const uint8_t*, size_t, ImageData&, bool);
  bool (*Encode)(const RgbaSource&, const FileSink&);
};

constexpr Codec kCodecs[] = {
    {RgbaFileFormat::Bmp, "BM", ReadBmp, EncodeBmp},
    {RgbaFileFormat::Png, "\x89PNG\r\n\x1a\n", ReadPng, EncodePng},
    {RgbaFileFormat::Jpg, "\xFF\xD8", ReadJpg, EncodeJpg},
};

constexpr bool HeadsFit() {
  for (const Codec& codec : kCodecs)
    if (codec.Magic.size() > kRgbaImageHeadBytes) return false;
  return true;
}
static_assert(HeadsFit(), "every format's first bytes are within the head that tells them apart");

// Null data matches no codec, and a head shorter than a format's leading bytes never matches that
// format.
const Codec* CodecOfHead(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  for (const Codec& codec : kCodecs)
    if (size >= codec.Magic.size() && std::memcmp(data, codec.Magic.data(), codec.Magic.size()) == 0) return &codec;
  return nullptr;
}

}  // namespace

ImageData RgbaImageOfSize(uint32_t width, uint32_t height) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  return image;
}

bool IsRgbaImageHead(const uint8_t* data, size_t size) { return CodecOfHead(data, size) != nullptr; }

bool ReadRgbaImage(const uint8_t* data, size_t size, ImageData& out, bool headerOnly, RgbaFileFormat* format) {
  const Codec* codec = CodecOfHead(data, size);
  // Only the codec's read writes to out, and the format is reported only after the read succeeds.
  if (!codec || !codec->Read(data, size, out, headerOnly)) return false;
  if (format) *format = codec->Format;
  return true;
}

bool EncodeRgbaImage(RgbaFileFormat format, const RgbaSource& source, const FileSink& sink) {
  // A source with neither whole pixels nor a read function, or with a side outside 1 to
  // kMaxRgbaImageSide, is refused before any codec runs; a format with no entry also gives false.
  if ((!source.whole && !source.read) || source.width == 0 || source.height == 0 || source.width > kMaxRgbaImageSide ||
      source.height > kMaxRgbaImageSide)
    return false;
  for (const Codec& codec : kCodecs)
    if (codec.Format == format) return codec.Encode(source, sink);
  return false;
}

}  // namespace gpu
