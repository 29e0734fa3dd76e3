// Moves the uniform blocks of a SPIR-V module from HLSL constant-buffer packing to std140, which
// GLSL can express, and returns for each block the copy plan that turns bytes written in the
// HLSL packing into bytes in the new one.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/gpu/ShaderBlob.h"

namespace gpu {

struct BlockPlan {
  uint32_t d3dSize = 0;
  uint32_t glSize = 0;
  std::vector<ShaderReflection::CopyRun> runs;
  bool identity = false;
};

// Rewrites the Offset, ArrayStride and MatrixStride decorations of every type reachable from a
// Uniform-class Block variable. Keys of the result are the block struct type ids. False when the
// module is malformed or uses a type the constant buffers cannot hold.
bool RepackUniformBlocks(std::vector<uint32_t>& spirv, std::map<uint32_t, BlockPlan>& plans);

}  // namespace gpu
