// Fuzz target for the readers of outside bytes in this layer: DDS files (header and pixels),
// the stb image path, and stored shader byte code.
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
  gpu::GetImageInfoFromMemory(data, size, &info);
  gpu::ReadImageFromMemory(data, size, image, nullptr);
  gpu::ShaderReflection reflection;
  gpu::DeserializeShader(data, size, reflection);
  return 0;
}
