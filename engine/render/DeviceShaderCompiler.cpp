#include "engine/render/DeviceShaderCompiler.h"

#include <glslang/build_info.h>

#include "engine/render/LightSource.h"
#include "platform/gpu/HlslCompiler.h"
#include "platform/gpu/SpirvValueSet.h"

namespace {

#define QUELM_STRINGIFY2(x) #x
#define QUELM_STRINGIFY(x) QUELM_STRINGIFY2(x)
// The light list's types and length, for which the device compiles material shaders per render.
constexpr gpu::ValueSetMember kLightTypes = {0, "Lights", "Type", kLightKindCount, "NumberOfLights"};

// The byte code is GLSL with the layer's binding tables, the light-type set and the light count,
// made by this front end; a change of any makes older cache files stale.
constexpr char kFormatTag[] = "QGS5 glslang " QUELM_STRINGIFY(GLSLANG_VERSION_MAJOR) "." QUELM_STRINGIFY(
    GLSLANG_VERSION_MINOR) "." QUELM_STRINGIFY(GLSLANG_VERSION_PATCH);
}  // namespace

const char* DeviceShaderCompiler::FormatTag() const { return kFormatTag; }

bool DeviceShaderCompiler::Compile(const char* text, size_t length, const char* entry, const char* profile,
                                   std::vector<uint8_t>& byteCode, std::string& errors) {
  gpu::Blob* code = nullptr;
  gpu::Blob* messages = nullptr;
  const gpu::HRESULT hr = gpu::CompileHlsl(text, length, nullptr, entry, profile, &kLightTypes, &code, &messages, nullptr);
  if (messages) {
    const char* bytes = static_cast<const char*>(messages->GetBufferPointer());
    errors.assign(bytes, messages->GetBufferSize());
    while (!errors.empty() && errors.back() == 0) errors.pop_back();
    messages->Release();
  }
  const bool ok = gpu::SUCCEEDED(hr) && code;
  if (ok) {
    const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
    byteCode.assign(bytes, bytes + code->GetBufferSize());
  }
  if (code) code->Release();
  return ok;
}
