// Moves texel rectangles between caller memory (rows of a given pitch) and a texture's GL
// storage, one subresource at a time. Boxes are in texels of the subresource's mip level and
// have been checked by the caller.
#pragma once
#include <cstdint>

#include "platform/gpu/Gpu.h"

namespace gpu {

void WriteTexels(Texture& t, uint32_t subresource, const D3D11_BOX& box, const void* src, uint32_t rowPitch, uint32_t slicePitch);
void ReadTexels(Texture& t, uint32_t subresource, const D3D11_BOX& box, void* dst, uint32_t rowPitch, uint32_t slicePitch);
// True when the box lies inside the mip level of the subresource (and on block edges for BC formats).
bool BoxFits(const Texture& t, uint32_t subresource, const D3D11_BOX& box);

}  // namespace gpu
