// What the layer knows of each DXGI format: its byte size per pixel or 4x4 block and how GL
// stores, uploads and reads it. Formats missing from the table are refused by every call.
#pragma once
#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace gpu {

struct FormatInfo {
  DXGI_FORMAT format;
  uint32_t bytes;      // per pixel, or per 4x4 block when compressed
  bool compressed;
  uint32_t glInternal; // storage format (depth storage is chosen separately for R32_TYPELESS)
  uint32_t glFormat;   // upload and readback format (0 when compressed)
  uint32_t glType;
  uint32_t swizzle;    // 0 plain, 1 alpha forced to one (BGRX), 2 alpha-only (A8)
  bool renderable;
  bool vertex;         // usable in an input layout
  uint32_t components;
};

const FormatInfo* FindFormat(DXGI_FORMAT format);
// Bytes of one row (of blocks, when compressed) and the number of rows of a width x height image.
uint32_t RowBytes(const FormatInfo& f, uint32_t width);
uint32_t RowCount(const FormatInfo& f, uint32_t height);

}  // namespace gpu
