// Compiled shader byte code: the GLSL text made from the HLSL source plus what the layer needs to
// bind it the D3D way (vertex inputs by semantic, constant-buffer repacking plans, texture and
// sampler pairs). It serialises to bytes that callers may store and hand back later, so the
// reader checks every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

enum class ShaderStage : uint32_t { Vertex = 0, Geometry = 1, Pixel = 2 };
constexpr uint32_t kStageCount = 3;

struct ShaderReflection {
  ShaderStage stage = ShaderStage::Vertex;
  std::string glsl;

  // Vertex shader inputs: semantic (upper case) and index, the GL location assigned to it.
  struct Input {
    std::string semantic;
    uint32_t index = 0;
    uint32_t location = 0;
  };
  std::vector<Input> inputs;

  // A run of bytes copied from the caller's D3D-packed buffer to the GL (std140) buffer.
  struct CopyRun {
    uint32_t src = 0, dst = 0, size = 0;
  };
  // A constant buffer the shader reads: register b#, the GL block name, the byte sizes of both
  // packings and the copy plan between them (one run covering everything when they agree).
  struct ConstantBlock {
    uint32_t slot = 0;
    std::string glName;
    uint32_t d3dSize = 0;
    uint32_t glSize = 0;
    std::vector<CopyRun> runs;
    bool identity = false;
    uint64_t key = 0;  // equal for blocks with the same packing (not stored; set on loading)
  };
  std::vector<ConstantBlock> blocks;

  // A (texture t#, sampler s#) pair that the shader samples with; one GL sampler uniform each.
  struct SamplerPair {
    std::string glName;
    uint32_t texSlot = 0;
    uint32_t samplerSlot = 0;
    uint32_t glTarget = 0;  // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, ...
    bool comparison = false;
  };
  std::vector<SamplerPair> samplers;
};

// Varyings are named by semantic behind one of these prefixes (of one length): those a vertex
// shader writes, which the next stage reads, and those a geometry shader writes.
inline constexpr char kVertexVaryingPrefix[] = "qv_";
inline constexpr char kGeometryVaryingPrefix[] = "qg_";
// A pixel shader's GLSL reading its varyings from a geometry shader instead of a vertex shader.
std::string PixelGlslAfterGeometry(const std::string& glsl);
// Whether a geometry shader's GLSL names its outputs apart from its inputs. Byte code stored
// before that was done names both alike and links with the pixel shader's usual GLSL.
bool WritesGeometryVaryings(const std::string& glsl);

// The value-set mask, and the length, that leave every read as it is (SpirvValueSet.h).
constexpr int32_t kAllValues = -1;
// Whether the GLSL reads a member through the value-set mask or the length through its
// constant, and the GLSL fixed to one mask and one length.
bool HasValueSet(const std::string& glsl);
std::string GlslForValueSet(const std::string& glsl, int32_t valueSet, int32_t length);

std::vector<uint8_t> SerializeShader(const ShaderReflection& r);
// False for bytes that are not a whole, well-formed compiled shader.
bool DeserializeShader(const void* data, size_t size, ShaderReflection& out);

}  // namespace gpu
