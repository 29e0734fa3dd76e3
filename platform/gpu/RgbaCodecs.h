// The codecs of 8-bit RGBA image files, one per format: PNG through libpng, JPEG through
// libjpeg-turbo's libjpeg API, and BMP through our own reader and writer. Each reads a whole
// file in memory into one R8G8B8A8_UNORM subresource in tight rows, top row first, or only its
// size (headerOnly), and encodes such pixels as a file. Used through ReadRgbaImage and
// EncodeRgbaImage, which choose the codec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gpu/ImageData.h"

namespace gpu {

// Larger images are refused before anything is allocated for them.
constexpr uint32_t kMaxRgbaImageSide = 16384;

bool ReadPng(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);
bool ReadJpg(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);
bool ReadBmp(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);

// The pixels an encoder takes: width x height pixels of 4 bytes, top row first, either all in
// memory (`whole`, tight rows) or read a band of rows at a time, so that a large image never
// needs a second copy in memory where the format allows.
struct RgbaSource {
  uint32_t width = 0, height = 0;
  const uint8_t* whole = nullptr;
  // Without `whole`: rows first .. first + count - 1 into `rgba`, tight; false stops the encoding.
  std::function<bool(uint32_t first, uint32_t count, uint8_t* rgba)> read;

  size_t RowBytes() const { return size_t(width) * 4; }
  // The rows, from `whole` or read into `band` (room for `count` rows); null when the read failed.
  const uint8_t* Rows(uint32_t first, uint32_t count, uint8_t* band) const {
    if (whole) return whole + first * RowBytes();
    return read && read(first, count, band) ? band : nullptr;
  }
};

// Where an encoder puts the file's bytes, in order; false when they cannot be taken, which ends
// the encoding as a failure.
using FileSink = std::function<bool(const void* data, size_t size)>;

// Both sides 1 to kMaxRgbaImageSide (the callers check). False on failure, with part of the file
// given to the sink perhaps. JPEG and BMP files are written without alpha. BMP and JPEG take the
// rows a band at a time; PNG (libpng's simplified writer) takes the whole image, read into
// memory first when the source has it only in bands.
bool EncodePng(const RgbaSource& source, const FileSink& sink);
bool EncodeJpg(const RgbaSource& source, const FileSink& sink);
bool EncodeBmp(const RgbaSource& source, const FileSink& sink);

// How many rows of the source an encoder reads at once: about a megabyte, at least one row.
inline uint32_t RgbaBandRows(const RgbaSource& source) {
  const size_t rows = (size_t(1) << 20) / source.RowBytes();
  return uint32_t(rows < 1 ? 1 : rows > source.height ? source.height : rows);
}

// The file of an image of the given format, given to a sink. False
// for sides outside 1 to kMaxRgbaImageSide and for a failed encoding.
bool EncodeRgbaImage(RgbaFileFormat format, const RgbaSource& source, const FileSink& sink);

// The image record of a read: width x height, R8G8B8A8_UNORM, one mip, no pixels yet.
ImageData RgbaImageOfSize(uint32_t width, uint32_t height);

}  // namespace gpu
