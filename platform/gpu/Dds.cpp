/*
 * Parses a DDS image held in memory into an ImageData, and builds the header for a one-level 2D
 * DDS file. ReadDds takes the format either from the DX10 extension header or from the legacy
 * FourCC and bit-mask tables. It then derives the dimension, cube flag and layer count, and checks
 * every limit. Before it copies anything, it adds up the size of every subresource and checks the
 * total against the bytes present. 24-bit BGR pixels are expanded to RGBA8 as they are copied.
 * DdsHeader writes the reverse: a legacy header for two formats and a DX10 extension for all
 * others.
 */
#include <algorithm>
#include <cstring>

#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageData.h"

namespace gpu {
namespace {

// Packs four characters little-endian, first character in the lowest byte, so the value equals U32
// read over those same four bytes in a file.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// kHeaderSize is both the value the header's own size field must hold and the header's length
// after the 4-byte magic; kDx10Size is the extension that follows when the FourCC is DX10.
constexpr uint32_t kHeaderSize = 124, kDx10Size = 20;
constexpr uint32_t DDSD_DEPTH = 0x800000, DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_VOLUME = 0x200000;
// kMaxSide bounds width and height; kMaxLayers bounds the layer count after cube faces have been
// multiplied in.
constexpr uint32_t kMaxSide = 16384, kMaxLayers = 2048;

// Reads little-endian whatever the host order; the caller must guarantee four readable bytes.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Writes little-endian into bytes that already exist: the vector is never grown, so at + 3 must be
// inside it.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Legacy pixel formats: FourCC codes and bit masks with the DXGI format they are.
struct FourCCFormat {
  uint32_t code;
  DXGI_FORMAT format;
};
// Searched for the first equal code. DXT2 and DXT3 both give BC2, and DXT4 and DXT5 both give BC3;
// the plain numbers are compared as stored codes.
constexpr FourCCFormat kFourCC[] = {
    {FourCC('D', 'X', 'T', '1'), DXGI_FORMAT_BC1_UNORM}, {FourCC('D', 'X', 'T', '2'), DXGI_FORMAT_BC2_UNORM},
    {FourCC('D', 'X', 'T', '3'), DXGI_FORMAT_BC2_UNORM}, {FourCC('D', 'X', 'T', '4'), DXGI_FORMAT_BC3_UNORM},
    {FourCC('D', 'X', 'T', '5'), DXGI_FORMAT_BC3_UNORM}, {FourCC('A', 'T', 'I', '1'), DXGI_FORMAT_BC4_UNORM},
    {FourCC('B', 'C', '4', 'U'), DXGI_FORMAT_BC4_UNORM}, {FourCC('B', 'C', '4', 'S'), DXGI_FORMAT_BC4_SNORM},
    {FourCC('A', 'T', 'I', '2'), DXGI_FORMAT_BC5_UNORM}, {FourCC('B', 'C', '5', 'U'), DXGI_FORMAT_BC5_UNORM},
    {FourCC('B', 'C', '5', 'S'), DXGI_FORMAT_BC5_SNORM}, {36, DXGI_FORMAT_R16G16B16A16_UNORM},
    {111, DXGI_FORMAT_R16_FLOAT}, {112, DXGI_FORMAT_R16G16_FLOAT}, {113, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {114, DXGI_FORMAT_R32_FLOAT}, {115, DXGI_FORMAT_R32G32_FLOAT}, {116, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

// How a masked legacy format is stored: directly, or expanded to R8G8B8A8_UNORM.
enum class Convert { None, Bgr24ToRgba };
// An entry matches when the layout flags and bit count are equal, and when the masks are equal for
// the channels its flags name.
struct MaskFormat {
  uint32_t flags, bits, r, g, b, a;
  DXGI_FORMAT format;
  Convert convert;
};
// The first match wins. A 24-bit file whose red mask is 0xff0000 stores bytes B, G, R, so it is
// expanded to RGBA8 rather than stored as it is.
constexpr MaskFormat kMasks[] = {
    {DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xff, 0xff00, 0xff0000, 0xff000000, DXGI_FORMAT_R8G8B8A8_UNORM, Convert::None},
    {DDPF_RGB, 32, 0xff, 0xff00, 0xff0000, 0, DXGI_FORMAT_R8G8B8A8_UNORM, Convert::None},
    {DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xff0000, 0xff00, 0xff, 0xff000000, DXGI_FORMAT_B8G8R8A8_UNORM, Convert::None},
    {DDPF_RGB, 32, 0xff0000, 0xff00, 0xff, 0, DXGI_FORMAT_B8G8R8X8_UNORM, Convert::None},
    {DDPF_RGB, 24, 0xff0000, 0xff00, 0xff, 0, DXGI_FORMAT_R8G8B8A8_UNORM, Convert::Bgr24ToRgba},
    {DDPF_RGB, 16, 0xf800, 0x7e0, 0x1f, 0, DXGI_FORMAT_B5G6R5_UNORM, Convert::None},
    {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, DXGI_FORMAT_B5G5R5A1_UNORM, Convert::None},
    {DDPF_LUMINANCE, 8, 0xff, 0, 0, 0, DXGI_FORMAT_R8_UNORM, Convert::None},
    {DDPF_ALPHA, 8, 0, 0, 0, 0xff, DXGI_FORMAT_A8_UNORM, Convert::None},
};

// Counts levels from the largest side down to 1. For example, 5 goes to 2 and then 1, giving 3
// levels; 16384 gives 15.
uint32_t FullMips(uint32_t w, uint32_t h, uint32_t d) {
  uint32_t n = 1, m = std::max({w, h, d});
  while (m > 1) { m >>= 1; ++n; }
  return n;
}

}  // namespace

// Builds into a local image and moves it into out only on success, so a false return leaves out as
// it was.
bool ReadDds(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (!data || size < 4 + kHeaderSize || U32(data) != FourCC('D', 'D', 'S', ' ')) return false;
  const uint8_t* h = data + 4;
  // Both the header size and the pixel-format size field (32) must match; any other value is
  // refused rather than guessed at.
  if (U32(h) != kHeaderSize || U32(h + 72) != 32) return false;
  const uint32_t flags = U32(h + 4);
  ImageData img;
  img.height = U32(h + 8);
  img.width = U32(h + 12);
  // The depth and mip count fields are read only when the header flags say they are present; a
  // stored zero counts as 1.
  img.depth = (flags & DDSD_DEPTH) ? std::max(1u, U32(h + 20)) : 1;
  img.mipLevels = (flags & DDSD_MIPMAPCOUNT) ? std::max(1u, U32(h + 24)) : 1;
  const uint32_t pfFlags = U32(h + 76), fourCC = U32(h + 80), bits = U32(h + 84);
  const uint32_t caps2 = U32(h + 108);
  size_t offset = 4 + kHeaderSize;
  Convert convert = Convert::None;

  if ((pfFlags & DDPF_FOURCC) && fourCC == FourCC('D', 'X', '1', '0')) {
    // The 20-byte extension must fit in the data before it is read.
    if (size < offset + kDx10Size) return false;
    const uint8_t* x = data + offset;
    offset += kDx10Size;
    img.format = DXGI_FORMAT(U32(x));
    const uint32_t dim = U32(x + 4);
    img.cube = (U32(x + 8) & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
    img.arraySize = U32(x + 12);
    // Only 1D, 2D and 3D dimensions are accepted, and a zero array size is refused.
    if (dim < D3D11_RESOURCE_DIMENSION_TEXTURE1D || dim > D3D11_RESOURCE_DIMENSION_TEXTURE3D || img.arraySize == 0) return false;
    img.dimension = D3D11_RESOURCE_DIMENSION(dim);
    // Fields that cannot apply to the dimension are forced: height becomes 1 for 1D, and depth
    // becomes 1 for anything but 3D.
    if (img.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) img.height = 1;
    if (img.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D) img.depth = 1;
    if (img.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D && (img.arraySize != 1 || img.cube)) return false;
    if (img.cube && img.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) return false;
    if (img.cube) {
      // Checking before the multiply keeps the face count within kMaxLayers: 341 cubes become 2046
      // layers, while 342 is refused.
      if (img.arraySize > kMaxLayers / 6) return false;
      img.arraySize *= 6;
    }
  } else {
    if (pfFlags & DDPF_FOURCC) {
      auto f = std::find_if(std::begin(kFourCC), std::end(kFourCC), [&](const FourCCFormat& e) { return e.code == fourCC; });
      if (f == std::end(kFourCC)) return false;
      img.format = f->format;
    } else {
      // Only the four layout bits take part in matching, so other pixel-format flags do not stop a
      // match.
      const uint32_t kind = pfFlags & (DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_LUMINANCE | DDPF_ALPHA);
      const uint32_t r = U32(h + 88), g = U32(h + 92), b = U32(h + 96), a = U32(h + 100);
      auto m = std::find_if(std::begin(kMasks), std::end(kMasks), [&](const MaskFormat& e) {
        // Alpha is compared only for entries that carry alpha, red only for RGB or luminance, and
        // green and blue only for RGB.
        const bool alphaMatches = e.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA) ? e.a == a : true;
        return e.flags == kind && e.bits == bits && (e.flags & (DDPF_RGB | DDPF_LUMINANCE) ? e.r == r : true) &&
               (e.flags & DDPF_RGB ? e.g == g && e.b == b : true) && alphaMatches;
      });
      if (m == std::end(kMasks)) return false;
      img.format = m->format;
      convert = m->convert;
    }
    if (caps2 & DDSCAPS2_CUBEMAP) {
      // Legacy cube maps must hold all six faces.
      if ((caps2 & 0xFC00u) != 0xFC00u) return false;
      img.cube = true;
      img.arraySize = 6;
    }
    // A file is a volume only when its caps say so, its depth is above 1 and it is not a cube;
    // everything else is 2D with depth 1.
    img.dimension = (caps2 & DDSCAPS2_VOLUME) && img.depth > 1 && !img.cube ? D3D11_RESOURCE_DIMENSION_TEXTURE3D
                                                                             : D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    if (img.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D) img.depth = 1;
  }

  const FormatInfo* f = FindFormat(img.format);
  // Depth formats are refused as image content.
  if (!f || img.format == DXGI_FORMAT_D32_FLOAT || img.format == DXGI_FORMAT_R32_TYPELESS) return false;
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide || img.depth > 2048 ||
      img.arraySize > kMaxLayers)
    return false;
  if (img.cube && img.width != img.height) return false;
  // The mip count cannot exceed the full chain for the largest side.
  if (img.mipLevels > FullMips(img.width, img.height, img.depth)) return false;
  if (f->compressed && img.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) return false;

  // Every subresource must be in the file; the sum is checked before anything is allocated.
  const uint32_t fileBytes = convert == Convert::Bgr24ToRgba ? 3 : f->bytes;
  uint64_t total = 0;
  for (uint32_t layer = 0; layer < img.arraySize; ++layer)
    for (uint32_t mip = 0; mip < img.mipLevels; ++mip) {
      const uint32_t w = std::max(1u, img.width >> mip), hh = std::max(1u, img.height >> mip), d = std::max(1u, img.depth >> mip);
      // Compressed rows count 4-texel blocks: a width of 10 gives 3 blocks times f->bytes.
      const uint64_t row = f->compressed ? uint64_t((w + 3) / 4) * f->bytes : uint64_t(w) * fileBytes;
      total += row * RowCount(*f, hh) * d;
      // The check runs after each subresource, layer by layer with the mips inside, which is the
      // order the file stores them. Comparing against size - offset avoids overflowing the sum.
      if (total > size - offset) return false;
    }
  // headerOnly returns a fully checked description with no subresource data.
  if (headerOnly) {
    out = std::move(img);
    return true;
  }
  for (uint32_t layer = 0; layer < img.arraySize; ++layer)
    for (uint32_t mip = 0; mip < img.mipLevels; ++mip) {
      const uint32_t w = std::max(1u, img.width >> mip), hh = std::max(1u, img.height >> mip), d = std::max(1u, img.depth >> mip);
      const size_t texels = size_t(w) * hh * d;
      const size_t bytes = f->compressed ? size_t(RowBytes(*f, w)) * RowCount(*f, hh) * d : texels * fileBytes;
      std::vector<uint8_t> sub;
      // For example, the file bytes 10, 20, 30 become R=30, G=20, B=10, A=255.
      if (convert == Convert::Bgr24ToRgba) {
        sub.resize(texels * 4);
        const uint8_t* p = data + offset;
        for (size_t i = 0; i < texels; ++i) {
          sub[4 * i] = p[3 * i + 2];
          sub[4 * i + 1] = p[3 * i + 1];
          sub[4 * i + 2] = p[3 * i];
          sub[4 * i + 3] = 255;
        }
      } else {
        sub.assign(data + offset, data + offset + bytes);
      }
      // offset advances by the bytes the file holds, which is 3 per texel for expanded data, not
      // by the size of what was stored.
      offset += bytes;
      img.subresources.push_back(std::move(sub));
    }
  out = std::move(img);
  return true;
}

// Returns an empty vector for an unknown format or a zero side; otherwise it describes a single 2D
// level with a single layer.
std::vector<uint8_t> DdsHeader(DXGI_FORMAT format, uint32_t width, uint32_t height) {
  const FormatInfo* f = FindFormat(format);
  if (!f || width == 0 || height == 0) return {};
  const size_t bytes = size_t(RowBytes(*f, width)) * RowCount(*f, height);
  // These two formats are written without the DX10 extension, in forms that ReadDds's tables read
  // back.
  const bool legacy = format == DXGI_FORMAT_R32G32B32A32_FLOAT || format == DXGI_FORMAT_R8G8B8A8_UNORM;
  std::vector<uint8_t> out(4 + kHeaderSize + (legacy ? 0 : kDx10Size), 0);
  PutU32(out, 0, FourCC('D', 'D', 'S', ' '));
  const size_t h = 4;
  PutU32(out, h, kHeaderSize);
  PutU32(out, h + 4, 0x1 | 0x2 | 0x4 | 0x1000 | (f->compressed ? 0x80000 : 0x8));  // caps, height, width, pixel format, pitch
  PutU32(out, h + 8, height);
  PutU32(out, h + 12, width);
  // The pitch field holds the whole level's size for compressed formats and one row's bytes
  // otherwise, matching the flag chosen above.
  PutU32(out, h + 16, f->compressed ? uint32_t(bytes) : RowBytes(*f, width));
  PutU32(out, h + 24, 1);
  PutU32(out, h + 72, 32);
  // These masks are those of the first kMasks entry, so ReadDds reads the file back as
  // R8G8B8A8_UNORM.
  if (format == DXGI_FORMAT_R8G8B8A8_UNORM) {
    PutU32(out, h + 76, DDPF_RGB | DDPF_ALPHAPIXELS);
    PutU32(out, h + 84, 32);
    PutU32(out, h + 88, 0xff);
    PutU32(out, h + 92, 0xff00);
    PutU32(out, h + 96, 0xff0000);
    PutU32(out, h + 100, 0xff000000);
  } else {
    PutU32(out, h + 76, DDPF_FOURCC);
    // For R32G32B32A32_FLOAT the stored code is 116, which kFourCC maps back to that format.
    PutU32(out, h + 80, legacy ? 116 : FourCC('D', 'X', '1', '0'));
  }
  PutU32(out, h + 104, 0x1000);  // texture
  // The extension holds the format, a 2D dimension and an array size of 1; its misc flags stay
  // zero.
  if (!legacy) {
    const size_t x = 4 + kHeaderSize;
    PutU32(out, x, format);
    PutU32(out, x + 4, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    PutU32(out, x + 12, 1);
  }
  return out;
}

}  // namespace gpu
