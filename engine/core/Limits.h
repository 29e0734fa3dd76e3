// The largest requests a host can make, in one place. Where the platform has a limit of its own
// (a texture side) the engine takes that one; where it has none, the limit is the engine's and
// is listed in the README. A refused request queues the method's message and changes nothing.
#pragma once
#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace quelm_limits {

// A side of any texture the engine creates, as the device allows.
constexpr int kMaxTextureSide = int(gpu::D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION);

// Characters a host may ask the string buffer to hold (texts the engine writes itself, such as
// the debug report, are not bound by this).
constexpr int kMaxStringBufferLength = 1 << 20;

// Sample bytes of one sound buffer's copies together: each copy holds its own device buffer.
constexpr int64_t kMaxSoundBytesOfAllCopies = int64_t(256) << 20;

}  // namespace quelm_limits
