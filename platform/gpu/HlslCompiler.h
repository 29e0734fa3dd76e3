// The run-time HLSL compiler: HLSL source to SPIR-V (glslang, HLSL front end) to GLSL 450
// (SPIRV-Cross), packaged with its reflection as byte code that Device::Create*Shader accepts.
// Errors come back as "name(line,col): error X####: text" lines, one per problem.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Unknown.h"

namespace gpu {

// A block of bytes (byte code or message text), released by its holder.
class Blob final : public Unknown {
 public:
  static Blob* Create(const void* data, size_t size);
  const void* GetBufferPointer() const { return m_Bytes.data(); }
  size_t GetBufferSize() const { return m_Bytes.size(); }
 private:
  std::vector<uint8_t> m_Bytes;
};

// Compiles pSrcData (SrcDataLen bytes; a terminating zero counted in the length is ignored) for
// the entry point and a profile "vs_*", "ps_*" or "gs_*". pFileName names the source in messages
// (null: no name, so lines begin with the parenthesis). Macros, includes, flags and the thread
// pump are accepted and ignored, as the engine passes none. The result is also stored in
// *pHResult when that is given.
HRESULT D3DX11CompileFromMemory(const char* pSrcData, size_t SrcDataLen, const char* pFileName, const void* pDefines,
                                void* pInclude, const char* pFunctionName, const char* pProfile, uint32_t Flags1,
                                uint32_t Flags2, void* pPump, Blob** ppShader, Blob** ppErrorMsgs, HRESULT* pHResult);

struct ValueSetMember;
// The same compiler, whose shaders read the given constant-buffer member through the value-set
// mask (SpirvValueSet.h), which DeviceContext::SetShaderValueSet chooses for each draw.
HRESULT CompileHlsl(const char* pSrcData, size_t SrcDataLen, const char* pFileName, const char* pFunctionName,
                    const char* pProfile, const ValueSetMember* pValueSet, Blob** ppShader, Blob** ppErrorMsgs,
                    HRESULT* pHResult);

}  // namespace gpu
