// JPEG files through libjpeg-turbo's TurboJPEG API.
#include <turbojpeg.h>

#include <climits>
#include <cstring>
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

// Whether the frame is arithmetic coded: the first frame marker of the file tells.
bool IsArithmeticCoded(const uint8_t* data, size_t size) {
  for (size_t at = 2; at + 4 <= size && data[at] == 0xFF;) {
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return marker >= 0xC9;
    at += 2 + (size_t(data[at + 2]) << 8 | data[at + 3]);
  }
  return false;
}

// Whether the file is long enough for the image its header declares. Each 8 x 8 block of the
// full-resolution component takes at least one bit of Huffman-coded data (its DC code), so a
// short file that declares a huge image is refused before its pixels are allocated; half a bit
// a block is allowed. Arithmetic coding spends far less than a bit on a flat block and gives no
// sign when its data ends early, so a few hundred bytes could claim any image: such files are not
// read, as the image loaders of the device's platform do not read them either.
bool DataCanHoldImage(const uint8_t* data, size_t size, int width, int height) {
  const uint64_t blocks = (uint64_t(width) + 7) / 8 * ((uint64_t(height) + 7) / 8);
  return uint64_t(size) * 16 >= blocks && !IsArithmeticCoded(data, size);
}

// Whether the decoder's warning says that the data ended before the image did.
bool EndedEarly(void* handle) {
  const char* text = tjGetErrorStr2(handle);
  return text && (std::strstr(text, "Premature end") || std::strstr(text, "premature end"));
}

}  // namespace

bool ReadJpg(const uint8_t* data, size_t size, ImageData& out, bool headerOnly) {
  if (size > ULONG_MAX) return false;
  Handle handle(tjInitDecompress());
  if (!handle) return false;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height, &subsampling, &colorspace) != 0)
    return false;
  if (width <= 0 || height <= 0 || uint32_t(width) > kMaxRgbaImageSide || uint32_t(height) > kMaxRgbaImageSide ||
      !DataCanHoldImage(data, size, width, height))
    return false;
  ImageData image = RgbaImageOfSize(uint32_t(width), uint32_t(height));
  if (!headerOnly) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // A progressive file with an absurd number of scans is refused rather than decoded for
    // minutes. A file whose data ends early is refused; other warnings (stray bytes between
    // segments, say) still give the image, as viewers show it.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), pixels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_LIMITSCANS) != 0 &&
        (tjGetErrorCode(handle.get()) != TJERR_WARNING || EndedEarly(handle.get())))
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
