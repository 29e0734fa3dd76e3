// Images in memory, as files hold them and textures are made from them: every subresource in
// D3D order (mips of layer 0, then of layer 1, ...), each in tight rows. The DDS reader and
// writer are our own; BMP, PNG and JPG go through stb.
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
// Writes a 2D image without mips in a legacy header (R32G32B32A32_FLOAT, R8G8B8A8_UNORM) or a
// DX10 header (other formats).
std::vector<uint8_t> WriteDds(const ImageData& image);

// BMP, PNG, JPG (and the other formats stb reads) as R8G8B8A8_UNORM with one mip.
bool ReadStbImage(const uint8_t* data, size_t size, ImageData& out, bool headerOnly = false);
enum class StbFormat { Bmp, Png, Jpg };
// rgba: width x height pixels of 4 bytes, tight rows. Empty on failure.
std::vector<uint8_t> WriteStbImage(StbFormat format, const uint8_t* rgba, uint32_t width, uint32_t height);

}  // namespace gpu
