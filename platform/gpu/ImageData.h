// Images in memory, as files hold them and textures are made from them: every subresource in
// D3D order (mips of layer 0, then of layer 1, ...), each in tight rows. The DDS and BMP codecs
// are our own; PNG goes through libpng and JPG through libjpeg-turbo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace gpu {

struct ImageData {
  D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
  uint32_t width = 0, height = 1, depth = 1, arraySize = 1, mipLevels = 1;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  bool cube = false;
  std::vector<std::vector<uint8_t>> subresources;  // empty after a header-only read
};

// Reads a DDS file: DX10 headers, legacy pixel formats (converted where DXGI has no match),
// BC1 to BC7, mips, cube maps, arrays and volumes. False for anything malformed or truncated.
bool ReadDds(const uint8_t* data, size_t size, ImageData& out, bool headerOnly = false);
// The header of a DDS file of a 2D image without mips, which the pixels' tight rows follow: a
// legacy header (R32G32B32A32_FLOAT, R8G8B8A8_UNORM) or a DX10 header (other formats). Empty for
// an unknown format or an empty size.
std::vector<uint8_t> DdsHeader(DXGI_FORMAT format, uint32_t width, uint32_t height);

// BMP, PNG and JPG files, told apart by their first bytes, as R8G8B8A8_UNORM with one mip, the
// top row first. False for any other file and for anything malformed; format, when given,
// receives the file's format.
enum class RgbaFileFormat { Bmp, Png, Jpg };
bool ReadRgbaImage(const uint8_t* data, size_t size, ImageData& out, bool headerOnly = false,
                   RgbaFileFormat* format = nullptr);
// Whether data begins as a BMP, PNG or JPG file does, as ReadRgbaImage tells them apart: false
// means that ReadRgbaImage refuses any file that begins so. kRgbaImageHeadBytes are enough.
constexpr size_t kRgbaImageHeadBytes = 8;
bool IsRgbaImageHead(const uint8_t* data, size_t size);

}  // namespace gpu
