/*
 * Maps each supported DXGI format to its byte size and the GL enums that store, upload and read
 * it, using one constant table that is searched in order. FindFormat returns that table's row, or
 * null when a format is not listed. RowBytes and RowCount then turn the row and an image size into
 * a row layout, counting 4x4 blocks for compressed formats. Callers look a format up first and
 * pass the row they get to the size helpers.
 */
#include "platform/gpu/Formats.h"

#include <epoxy/gl.h>

namespace gpu {
namespace {

// One row per format, in FormatInfo's field order. Several DXGI formats share GL storage: both
// RGBA8 rows store as GL_RGBA8, the B8G8R8A8 rows upload with GL_BGRA into RGBA8 or SRGB8_ALPHA8
// storage, and A8 stores as GL_R8 with swizzle 2. Compressed rows give bytes per 4x4 block and set
// upload format and type to 0. Only rows whose vertex flag is true can feed an input layout.
// D32_FLOAT is the only row with depth storage.
constexpr FormatInfo kFormats[] = {
    // format, bytes, compressed, internal, format, type, swizzle, renderable, vertex, components
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 16, false, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, true, true, 4},
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, 16, false, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, true, false, 4},
    {DXGI_FORMAT_R32G32B32A32_UINT, 16, false, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 0, true, true, 4},
    {DXGI_FORMAT_R32G32B32_FLOAT, 12, false, GL_RGB32F, GL_RGB, GL_FLOAT, 0, false, true, 3},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 8, false, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, true, false, 4},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 8, false, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 0, true, false, 4},
    {DXGI_FORMAT_R32G32_FLOAT, 8, false, GL_RG32F, GL_RG, GL_FLOAT, 0, true, true, 2},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 4, false, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0, true, false, 4},
    {DXGI_FORMAT_R11G11B10_FLOAT, 4, false, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 0, true, false, 3},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, true, false, 4},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, true, true, 4},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, false, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, true, false, 4},
    {DXGI_FORMAT_R16G16_FLOAT, 4, false, GL_RG16F, GL_RG, GL_HALF_FLOAT, 0, true, false, 2},
    {DXGI_FORMAT_R16G16_UNORM, 4, false, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 0, true, false, 2},
    {DXGI_FORMAT_R32_TYPELESS, 4, false, GL_R32F, GL_RED, GL_FLOAT, 0, true, false, 1},
    {DXGI_FORMAT_D32_FLOAT, 4, false, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 0, false, false, 1},
    {DXGI_FORMAT_R32_FLOAT, 4, false, GL_R32F, GL_RED, GL_FLOAT, 0, true, true, 1},
    {DXGI_FORMAT_R8G8_UNORM, 2, false, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0, true, false, 2},
    {DXGI_FORMAT_R16_FLOAT, 2, false, GL_R16F, GL_RED, GL_HALF_FLOAT, 0, true, false, 1},
    {DXGI_FORMAT_R16_UNORM, 2, false, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 0, true, false, 1},
    {DXGI_FORMAT_R8_UNORM, 1, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, true, false, 1},
    {DXGI_FORMAT_A8_UNORM, 1, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 2, false, false, 1},
    {DXGI_FORMAT_B5G6R5_UNORM, 2, false, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, false, false, 3},
    {DXGI_FORMAT_B5G5R5A1_UNORM, 2, false, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0, false, false, 4},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, false, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 0, true, false, 4},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 4, false, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 1, false, false, 4},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, false, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 0, true, false, 4},
    {DXGI_FORMAT_BC1_UNORM, 8, true, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC1_UNORM_SRGB, 8, true, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC2_UNORM, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC2_UNORM_SRGB, 16, true, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC3_UNORM, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC3_UNORM_SRGB, 16, true, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC4_UNORM, 8, true, GL_COMPRESSED_RED_RGTC1, 0, 0, 0, false, false, 1},
    {DXGI_FORMAT_BC4_SNORM, 8, true, GL_COMPRESSED_SIGNED_RED_RGTC1, 0, 0, 0, false, false, 1},
    {DXGI_FORMAT_BC5_UNORM, 16, true, GL_COMPRESSED_RG_RGTC2, 0, 0, 0, false, false, 2},
    {DXGI_FORMAT_BC5_SNORM, 16, true, GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0, 0, false, false, 2},
    {DXGI_FORMAT_BC6H_UF16, 16, true, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, 0, false, false, 3},
    {DXGI_FORMAT_BC6H_SF16, 16, true, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 0, 0, 0, false, false, 3},
    {DXGI_FORMAT_BC7_UNORM, 16, true, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 0, false, false, 4},
    {DXGI_FORMAT_BC7_UNORM_SRGB, 16, true, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 0, false, false, 4},
};

}  // namespace

// Each DXGI format appears in one row only, so the first match is the only match. The pointer
// returned points into static storage and stays valid for the life of the process.
const FormatInfo* FindFormat(DXGI_FORMAT format) {
  for (const auto& f : kFormats)
    if (f.format == format) return &f;
  // Null for DXGI_FORMAT_UNKNOWN and for any format without a row, so callers must check the
  // result before using it.
  return nullptr;
}

// Compressed widths round up to whole blocks: a 10-pixel BC1 row is (10+3)/4 = 3 blocks of 8
// bytes, which is 24 bytes. A 10-pixel RGBA8 row is 10 * 4 = 40 bytes.
uint32_t RowBytes(const FormatInfo& f, uint32_t width) { return f.compressed ? (width + 3) / 4 * f.bytes : width * f.bytes; }
// Rows are block rows when the format is compressed: a BC3 image 10 pixels high has (10+3)/4 = 3
// rows, so RowBytes times RowCount is the byte size of a mip. A height of 0 gives 0 rows either
// way.
uint32_t RowCount(const FormatInfo& f, uint32_t height) { return f.compressed ? (height + 3) / 4 : height; }

}  // namespace gpu
