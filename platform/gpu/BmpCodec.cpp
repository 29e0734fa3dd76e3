// BMP files, read and written by our own code. Reads the Windows headers of 40 to 124 bytes and
// the old 12-byte one; 1, 4 and 8 bits through a palette, 16 and 32 bits through channel masks
// (given or the defaults), 24 bits as BGR; rows bottom-up (a positive height) or top-down.
// Compressed pixel data is refused. Writes 24-bit bottom-up files with a 40-byte header.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gpu/RgbaCodecs.h"

namespace gpu {
namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// One channel out of a pixel value: the bits under the mask scaled to 0..255; a channel
// without a mask reads as none (alpha as opaque).
struct Channel {
  uint32_t Mask = 0, Shift = 0, Max = 0;
  explicit Channel(uint32_t mask) : Mask(mask) {
    if (mask) {
      Shift = uint32_t(std::countr_zero(mask));
      Max = mask >> Shift;
    }
  }
  uint8_t Of(uint32_t value, uint8_t none) const {
    if (!Mask) return none;
    return uint8_t((uint64_t((value & Mask) >> Shift) * 255 + Max / 2) / Max);
  }
};

struct Header {
  int64_t Width = 0, Height = 0;
  uint32_t Bits = 0, Compression = kRgb, PaletteEntries = 0, PaletteEntrySize = 4;
  uint32_t Masks[4] = {};
  size_t PaletteAt = 0, PixelsAt = 0;
};

bool ReadHeader(const uint8_t* data, size_t size, Header& h) {
  if (size < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M') return false;
  h.PixelsAt = U32(data + 10);
  const uint8_t* info = data + kFileHeader;
  const uint32_t infoSize = U32(info);
  if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return false;
  if (size < kFileHeader + infoSize) return false;
  size_t after = kFileHeader + infoSize;
  if (infoSize == 12) {
    h.Width = U16(info + 4);
    h.Height = U16(info + 6);
    if (U16(info + 8) != 1) return false;
    h.Bits = U16(info + 10);
    h.PaletteEntrySize = 3;
  } else {
    h.Width = int32_t(U32(info + 4));
    h.Height = int32_t(U32(info + 8));
    if (U16(info + 12) != 1) return false;
    h.Bits = U16(info + 14);
    h.Compression = U32(info + 16);
    h.PaletteEntries = U32(info + 32);
    if (h.Compression == kBitFields || h.Compression == kAlphaBitFields) {
      // The masks follow a 40-byte header; longer headers hold them.
      const size_t count = h.Compression == kAlphaBitFields ? 4 : 3;
      const size_t at = infoSize == 40 ? after : kFileHeader + 40;
      if (infoSize == 40) after += 4 * count;
      if (size < at + 4 * count) return false;
      for (size_t i = 0; i < count; ++i) h.Masks[i] = U32(data + at + 4 * i);
      if (infoSize >= 56 && count == 3) h.Masks[3] = U32(info + 52);
    } else if (h.Compression != kRgb) {
      return false;
    }
  }
  h.PaletteAt = after;
  const int64_t rows = h.Height < 0 ? -h.Height : h.Height;
  if (h.Width <= 0 || rows == 0 || h.Width > kMaxRgbaImageSide || rows > kMaxRgbaImageSide) return false;
  switch (h.Bits) {
    case 1: case 4: case 8:
      if (h.Compression != kRgb) return false;
      if (h.PaletteEntries == 0 || h.PaletteEntries > (1u << h.Bits)) h.PaletteEntries = 1u << h.Bits;
      break;
    case 24:
      if (h.Compression != kRgb) return false;
      break;
    case 16:
      if (h.Compression == kRgb) { h.Masks[0] = 0x7C00; h.Masks[1] = 0x03E0; h.Masks[2] = 0x001F; }
      break;
    case 32:
      if (h.Compression == kRgb) { h.Masks[0] = 0xFF0000; h.Masks[1] = 0xFF00; h.Masks[2] = 0xFF; h.Masks[3] = 0xFF000000u; }
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

bool ReadBmp(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (!data) return false;
  Header h;
  if (!ReadHeader(data, size, h)) return false;
  const uint32_t width = uint32_t(h.Width), height = uint32_t(h.Height < 0 ? -h.Height : h.Height);
  const size_t stride = (size_t(width) * h.Bits + 31) / 32 * 4;
  const size_t paletteBytes = h.Bits <= 8 ? size_t(h.PaletteEntries) * h.PaletteEntrySize : 0;
  if (h.PaletteAt + paletteBytes > size || h.PixelsAt > size || size - h.PixelsAt < stride * height) return false;
  ImageData image = RgbaImageOfSize(width, height);
  if (!headerOnly) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    const uint8_t* palette = data + h.PaletteAt;
    const Channel channels[4] = {Channel(h.Masks[0]), Channel(h.Masks[1]), Channel(h.Masks[2]), Channel(h.Masks[3])};
    bool anyAlpha = false;
    for (uint32_t y = 0; y < height; ++y) {
      // A positive height stores the bottom row first.
      const uint8_t* row = data + h.PixelsAt + stride * (h.Height > 0 ? height - 1 - y : y);
      uint8_t* to = &pixels[size_t(y) * width * 4];
      for (uint32_t x = 0; x < width; ++x, to += 4) {
        if (h.Bits <= 8) {
          const uint32_t bit = x * h.Bits;
          const uint32_t index = (row[bit / 8] >> (8 - h.Bits - bit % 8)) & ((1u << h.Bits) - 1);
          // An index past the palette is black, as for an unset entry.
          const uint8_t* entry = index < h.PaletteEntries ? palette + size_t(index) * h.PaletteEntrySize : nullptr;
          to[0] = entry ? entry[2] : 0;
          to[1] = entry ? entry[1] : 0;
          to[2] = entry ? entry[0] : 0;
          to[3] = 255;
        } else if (h.Bits == 24) {
          const uint8_t* p = row + size_t(x) * 3;
          to[0] = p[2];
          to[1] = p[1];
          to[2] = p[0];
          to[3] = 255;
        } else {
          const uint32_t value = h.Bits == 16 ? U16(row + size_t(x) * 2) : U32(row + size_t(x) * 4);
          for (int c = 0; c < 4; ++c) to[c] = channels[c].Of(value, c == 3 ? 255 : 0);
          anyAlpha = anyAlpha || to[3] != 0;
        }
      }
    }
    // Many writers leave the fourth byte of 32-bit pixels zero: an image that would be wholly
    // transparent is read as opaque instead.
    if (h.Bits >= 16 && h.Masks[3] && !anyAlpha)
      for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    image.subresources.push_back(std::move(pixels));
  }
  out = std::move(image);
  return true;
}

bool EncodeBmp(const RgbaSource& source, const FileSink& sink) {
  const uint32_t width = source.width, height = source.height;
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  constexpr size_t kOffset = kFileHeader + 40;
  const size_t total = kOffset + stride * height;
  if (total > 0xFFFFFFFFu) return false;
  uint8_t header[kOffset] = {};
  auto put16 = [&](size_t at, uint32_t v) { header[at] = uint8_t(v); header[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, uint32_t(total));
  put32(10, uint32_t(kOffset));
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 24);
  put32(34, uint32_t(stride * height));
  if (!sink(header, sizeof header)) return false;
  // The file holds the bottom row first: the bands are read from the bottom up, and the rows of
  // each go out in reverse. The padding at the end of each row stays zero.
  const uint32_t band = RgbaBandRows(source);
  std::vector<uint8_t> rgba(source.whole ? 0 : band * source.RowBytes()), out(stride * band, 0);
  for (uint32_t end = height; end > 0;) {
    const uint32_t count = std::min(band, end), first = end - count;
    const uint8_t* rows = source.Rows(first, count, rgba.data());
    if (!rows) return false;
    for (uint32_t r = 0; r < count; ++r) {
      const uint8_t* from = rows + (count - 1 - r) * source.RowBytes();
      uint8_t* to = &out[stride * r];
      for (uint32_t x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    if (!sink(out.data(), stride * count)) return false;
    end = first;
  }
  return true;
}

}  // namespace gpu
