/*
 * Translates a D3D subresource and box into GL coordinates, then moves texel rectangles between
 * caller memory and a texture's GL storage with the direct-state-access sub-image calls.
 * WriteTexels and ReadTexels follow the same steps. Each takes the GL region from ToGl and the
 * client format from TransferOf, and gets the row size and row count from the shared format table.
 * GL then either walks the caller's row pitch through the pack or unpack row length, or the data
 * goes through a tightly packed vector. BoxFits is the separate validity test; the transfers
 * assume the box already passed it.
 */
#include "platform/gpu/TextureIo.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "platform/gpu/Formats.h"

namespace gpu {
namespace {

// Offsets and extents in the order the GL sub-image calls take them, plus the mip level. The 1D
// and 2D calls read only the leading coordinates.
struct GlRegion {
  GLint x, y, z;
  GLsizei w, h, d;
  GLint level;
};

// The layer index of an array or cube lives in y for 1D arrays and in z for the others.
GlRegion ToGl(const Texture& t, uint32_t subresource, const D3D11_BOX& box) {
  // Subresources count mips first within each array layer. With 3 mips, subresource 7 is mip 1 of
  // layer 2.
  const uint32_t mip = subresource % t.MipLevels(), layer = subresource / t.MipLevels();
  GlRegion r{GLint(box.left), GLint(box.top), GLint(box.front), GLsizei(box.right - box.left), GLsizei(box.bottom - box.top),
             GLsizei(box.back - box.front), GLint(mip)};
  // A 1D texture has no height, so the box's top and bottom are replaced by the layer row with
  // height 1. A 2D texture or cube replaces front and back with the layer and depth 1. A 3D
  // texture keeps the box's own front and depth.
  if (t.GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
    r.y = GLint(layer); r.h = 1; r.z = 0; r.d = 1;
  } else if (t.GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
    r.z = GLint(layer); r.d = 1;
  }
  return r;
}

// GL client format and type for uncompressed transfers, the bytes of one texel (used to turn a
// byte pitch into a row length in texels), and whether the compressed calls are used.
struct Transfer {
  GLenum format, type;
  uint32_t bytes;
  bool compressed;
};

// R32_TYPELESS and D32_FLOAT are transferred as 4-byte GL_DEPTH_COMPONENT floats, whatever the
// format table lists for them.
Transfer TransferOf(const Texture& t) {
  const FormatInfo& f = *FindFormat(t.Format());
  if (t.Format() == DXGI_FORMAT_R32_TYPELESS || t.Format() == DXGI_FORMAT_D32_FLOAT) return {GL_DEPTH_COMPONENT, GL_FLOAT, 4, false};
  return {f.glFormat, f.glType, f.bytes, f.compressed};
}

uint32_t GlName(const Texture& t) { return t.GlName(); }

}  // namespace

// The subresource is checked before anything is derived from it. Empty boxes fail, for example
// left == right. For compressed formats the start must lie on a multiple of 4 and the end on one
// or on the mip edge. On an 8x6 mip, columns 4..8 by rows 4..6 pass because 6 is the height, while
// columns 4..6 fail because 6 is neither a multiple of 4 nor the width 8.
bool BoxFits(const Texture& t, uint32_t subresource, const D3D11_BOX& box) {
  if (subresource >= t.SubresourceCount()) return false;
  const uint32_t mip = subresource % t.MipLevels();
  const uint32_t w = t.MipWidth(mip), h = t.MipHeight(mip), d = t.MipDepth(mip);
  if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back) return false;
  if (box.right > w || box.bottom > h || box.back > d) return false;
  if (FindFormat(t.Format())->compressed) {
    auto edge = [](uint32_t v, uint32_t size) { return v % 4 == 0 || v == size; };
    if (box.left % 4 || box.top % 4 || !edge(box.right, w) || !edge(box.bottom, h)) return false;
  }
  return true;
}

void WriteTexels(Texture& t, uint32_t subresource, const D3D11_BOX& box, const void* src, uint32_t rowPitch, uint32_t slicePitch) {
  const GlRegion r = ToGl(t, subresource, box);
  const Transfer x = TransferOf(t);
  const FormatInfo& f = *FindFormat(t.Format());
  const GLuint name = GlName(t);
  const uint32_t rowBytes = RowBytes(f, box.right - box.left), rows = RowCount(f, box.bottom - box.top);
  const uint32_t depth = box.back - box.front;
  // Gather into tight rows unless GL can walk the caller's pitch itself.
  const bool direct = !x.compressed && rowPitch % x.bytes == 0 && (depth == 1 || slicePitch == rowPitch * rows);
  std::vector<uint8_t> tight;
  const uint8_t* data = static_cast<const uint8_t*>(src);
  // The gathered copy holds exactly rowBytes per row, slice after slice, which matches row length
  // 0 and alignment 1 below.
  if (!direct) {
    tight.resize(size_t(rowBytes) * rows * depth);
    for (uint32_t z = 0; z < depth; ++z)
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&tight[(size_t(z) * rows + y) * rowBytes], data + size_t(z) * slicePitch + size_t(y) * rowPitch, rowBytes);
    data = tight.data();
  }
  // Alignment 1 lets rows of any byte width follow each other, with no padding to 4 bytes assumed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, direct ? GLint(rowPitch / x.bytes) : 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  // The byte count is needed only by the compressed calls, and it always describes the tight
  // layout.
  const GLsizei size = GLsizei(size_t(rowBytes) * rows * depth);
  // The switch goes by the GL target, not the D3D dimension. A 1D array goes through the 2D call
  // with its layer as y, and every other unlisted target goes through the 3D call with the layer
  // in z.
  switch (t.GlTarget()) {
    case GL_TEXTURE_1D:
      if (x.compressed) glCompressedTextureSubImage1D(name, r.level, r.x, r.w, f.glInternal, size, data);
      else glTextureSubImage1D(name, r.level, r.x, r.w, x.format, x.type, data);
      break;
    case GL_TEXTURE_1D_ARRAY: case GL_TEXTURE_2D:
      if (x.compressed) glCompressedTextureSubImage2D(name, r.level, r.x, r.y, r.w, r.h, f.glInternal, size, data);
      else glTextureSubImage2D(name, r.level, r.x, r.y, r.w, r.h, x.format, x.type, data);
      break;
    default:
      if (x.compressed) glCompressedTextureSubImage3D(name, r.level, r.x, r.y, r.z, r.w, r.h, r.d, f.glInternal, size, data);
      else glTextureSubImage3D(name, r.level, r.x, r.y, r.z, r.w, r.h, r.d, x.format, x.type, data);
  }
  // Row length is state of the current context, so it is reset here and later uploads do not
  // inherit this caller's pitch.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// This mirrors WriteTexels using pack state. On the direct path GL writes straight into the
// caller's memory. Otherwise GL fills a tight vector, and the rows are then scattered out to the
// caller's pitches.
void ReadTexels(Texture& t, uint32_t subresource, const D3D11_BOX& box, void* dst, uint32_t rowPitch, uint32_t slicePitch) {
  const GlRegion r = ToGl(t, subresource, box);
  const Transfer x = TransferOf(t);
  const FormatInfo& f = *FindFormat(t.Format());
  const uint32_t rowBytes = RowBytes(f, box.right - box.left), rows = RowCount(f, box.bottom - box.top);
  const uint32_t depth = box.back - box.front;
  const size_t tightSize = size_t(rowBytes) * rows * depth;
  const bool direct = !x.compressed && rowPitch % x.bytes == 0 && (depth == 1 || slicePitch == rowPitch * rows);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
  if (direct) {
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(rowPitch / x.bytes));
    // The size is the span the rows actually reach, because the last row needs only rowBytes and
    // not a full pitch. For a 2D box with rowPitch 20 and 3 rows of 12 bytes, this gives 20*2 + 12
    // = 52.
    const size_t size = size_t(rowPitch) * (rows - 1) + rowBytes + size_t(slicePitch) * (depth - 1);
    glGetTextureSubImage(GlName(t), r.level, r.x, r.y, r.z, r.w, r.h, r.d, x.format, x.type, GLsizei(size), dst);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return;
  }
  // Compressed formats always arrive here, because the direct test excludes them.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  std::vector<uint8_t> tight(tightSize);
  if (x.compressed)
    glGetCompressedTextureSubImage(GlName(t), r.level, r.x, r.y, r.z, r.w, r.h, r.d, GLsizei(tightSize), tight.data());
  else
    glGetTextureSubImage(GlName(t), r.level, r.x, r.y, r.z, r.w, r.h, r.d, x.format, x.type, GLsizei(tightSize), tight.data());
  uint8_t* out = static_cast<uint8_t*>(dst);
  for (uint32_t z = 0; z < depth; ++z)
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(out + size_t(z) * slicePitch + size_t(y) * rowPitch, &tight[(size_t(z) * rows + y) * rowBytes], rowBytes);
}

}  // namespace gpu
