// The stb codecs, compiled static into this file alone so that other libraries of the process
// may carry their own copy without clashing symbols.
#include <climits>
#include <cstring>

#include "platform/gpu/ImageData.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
// Only the formats textures come in; the other readers would be untested surface for bad files.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace gpu {

bool ReadStbImage(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (!data || size == 0 || size > size_t(INT_MAX)) return false;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp) || w <= 0 || h <= 0) return false;
  ImageData img;
  img.width = uint32_t(w);
  img.height = uint32_t(h);
  img.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  if (!headerOnly) {
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!pixels) return false;
    img.subresources.emplace_back(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
  }
  out = std::move(img);
  return true;
}

namespace {
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
}  // namespace

std::vector<uint8_t> WriteStbImage(StbFormat format, const uint8_t* rgba, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  if (!rgba || width == 0 || height == 0 || width > 16384 || height > 16384) return out;
  const int w = int(width), h = int(height);
  // BMP and JPG files are written without alpha, as image viewers expect of them.
  std::vector<uint8_t> rgb;
  if (format != StbFormat::Png) {
    rgb.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i) std::memcpy(&rgb[3 * i], rgba + 4 * i, 3);
  }
  int ok = 0;
  switch (format) {
    case StbFormat::Png: ok = stbi_write_png_to_func(Append, &out, w, h, 4, rgba, w * 4); break;
    case StbFormat::Bmp: ok = stbi_write_bmp_to_func(Append, &out, w, h, 3, rgb.data()); break;
    case StbFormat::Jpg: ok = stbi_write_jpg_to_func(Append, &out, w, h, 3, rgb.data(), 95); break;
  }
  if (!ok) out.clear();
  return out;
}

}  // namespace gpu
