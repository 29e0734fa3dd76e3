// JPEG files through libjpeg-turbo's TurboJPEG API.
#include <turbojpeg.h>

#include <climits>
#include <memory>

#include "platform/gpu/RgbaCodecs.h"

namespace gpu {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Files written at this quality without chroma subsampling keep colours within a few steps.
constexpr int kQuality = 95;

}  // namespace

bool ReadJpg(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (size > ULONG_MAX) return false;
  Handle handle(tjInitDecompress());
  if (!handle) return false;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height, &subsampling, &colorspace) != 0)
    return false;
  if (width <= 0 || height <= 0 || uint32_t(width) > kMaxRgbaImageSide || uint32_t(height) > kMaxRgbaImageSide) return false;
  ImageData image = RgbaImageOfSize(uint32_t(width), uint32_t(height));
  if (!headerOnly) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // A progressive file with an absurd number of scans is refused rather than decoded for
    // minutes. Warnings (a file cut short, say) still give the image, as viewers show it.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), pixels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING)
      return false;
    image.subresources.push_back(std::move(pixels));
  }
  out = std::move(image);
  return true;
}

std::vector<uint8_t> WriteJpg(const uint8_t* rgba, uint32_t width, uint32_t height) {
  Handle handle(tjInitCompress());
  if (!handle) return {};
  unsigned char* jpeg = nullptr;
  unsigned long length = 0;
  // TJPF_RGBX: the fourth byte of each pixel is skipped, so the file has no alpha.
  if (tjCompress2(handle.get(), rgba, int(width), 0, int(height), TJPF_RGBX, &jpeg, &length, TJSAMP_444, kQuality, 0) != 0) {
    tjFree(jpeg);
    return {};
  }
  std::vector<uint8_t> file(jpeg, jpeg + length);
  tjFree(jpeg);
  return file;
}

}  // namespace gpu
