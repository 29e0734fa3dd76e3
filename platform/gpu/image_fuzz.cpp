// Fuzz target for the readers of outside bytes in this layer: DDS files (header and pixels),
// PNG, JPG and BMP files through the same path as texture files, and stored shader byte code.
#include <cstddef>
#include <cstdint>

#include "platform/gpu/ImageData.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/gpu/ShaderBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gpu::ImageData image;
  gpu::ReadDds(data, size, image, true);
  if (gpu::ReadDds(data, size, image)) {
    // A successful read must describe exactly the subresources it returned.
    if (image.subresources.size() != size_t(image.arraySize) * image.mipLevels) __builtin_trap();
  }
  gpu::D3DX11_IMAGE_INFO info;
  const bool described = gpu::GetImageInfoFromMemory(data, size, &info) == gpu::S_OK;
  // The harness's own speed: a few bytes can claim an image of a gigabyte, which a reader
  // allocates and fills; sizes that large are read as headers only.
  if (!described || uint64_t(info.Width) * info.Height * info.Depth <= (uint64_t(1) << 22)) {
    if (gpu::ReadImageFromMemory(data, size, image, nullptr) == gpu::S_OK && !described) __builtin_trap();
  }
  gpu::ShaderReflection reflection;
  gpu::DeserializeShader(data, size, reflection);
  return 0;
}
