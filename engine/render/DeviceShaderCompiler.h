// The engine's HLSL compiler: the platform's compiler, called as the engine calls it (no file
// name, no macros or includes), whose shaders read the light list's types through the value set
// that the render pipeline gives the device.
#pragma once
#include "engine/render/ShaderCompiler.h"

class DeviceShaderCompiler final : public HlslCompiler {
 public:
  const char* FormatTag() const override;
  bool Compile(const char* text, size_t length, const char* entry, const char* profile,
               std::vector<uint8_t>& byteCode, std::string& errors) override;
};
