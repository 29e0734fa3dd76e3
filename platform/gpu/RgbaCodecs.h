// The codecs of 8-bit RGBA image files, one per format: PNG through libpng, JPEG through
// libjpeg-turbo's libjpeg API, and BMP through our own reader and writer. Each reads a whole
// file in memory into one R8G8B8A8_UNORM subresource in tight rows, top row first, or only its
// size (headerOnly), and writes such pixels as a file. Used through ReadRgbaImage and
// WriteRgbaImage, which choose the codec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/ImageData.h"

namespace gpu {

// Larger images are refused before anything is allocated for them.
constexpr uint32_t kMaxRgbaImageSide = 16384;

bool ReadPng(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);
bool ReadJpg(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);
bool ReadBmp(const uint8_t* data, size_t size, ImageData& out, bool headerOnly);

// rgba: width x height pixels of 4 bytes, tight rows; both sides 1 to kMaxRgbaImageSide (the
// callers check). Empty on failure. JPEG and BMP files are written without alpha.
std::vector<uint8_t> WritePng(const uint8_t* rgba, uint32_t width, uint32_t height);
std::vector<uint8_t> WriteJpg(const uint8_t* rgba, uint32_t width, uint32_t height);
std::vector<uint8_t> WriteBmp(const uint8_t* rgba, uint32_t width, uint32_t height);

// The image record of a read: width x height, R8G8B8A8_UNORM, one mip, no pixels yet.
ImageData RgbaImageOfSize(uint32_t width, uint32_t height);

}  // namespace gpu
