// The vertex input layouts of the engine's shader kinds: the 27-float model vertex of material
// shaders (108 bytes), the effect quad's positions and the debug line vertex.
#pragma once
#include "platform/gpu/GpuTypes.h"

// Each element's offset is the previous offset plus the previous element's size: 0, 12 (after 3
// floats), 28, 44, 56 (after a 3-float normal), 60 (after the single point size), 76, 92. All
// elements read from slot 0, per vertex.
inline constexpr gpu::D3D11_INPUT_ELEMENT_DESC kMaterialInputLayout[] = {
    {"POSITION", 0, gpu::DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 28, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, gpu::DXGI_FORMAT_R32G32B32_FLOAT, 0, 44, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"PSIZE", 0, gpu::DXGI_FORMAT_R32_FLOAT, 0, 56, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"BINORMAL", 0, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 60, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TANGENT", 0, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 76, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXTURE", 0, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 92, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
};
// Has to match the end of the last element: 92 plus the four floats of TEXTURE gives 108, which is
// 27 floats. If an element is added or resized, the stride and every later offset change with it.
inline constexpr int kMaterialVertexStride = 108;

inline constexpr gpu::D3D11_INPUT_ELEMENT_DESC kQuadInputLayout[] = {
    {"POSITION", 0, gpu::DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
};
// One three-float position gives 12 bytes.
inline constexpr int kQuadVertexStride = 12;

// Position and colour are three floats each. The colour starts at 12, straight after the position.
inline constexpr gpu::D3D11_INPUT_ELEMENT_DESC kLineInputLayout[] = {
    {"POSITION", 0, gpu::DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, gpu::DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, gpu::D3D11_INPUT_PER_VERTEX_DATA, 0},
};
// 12 bytes of position plus 12 of colour.
inline constexpr int kLineVertexStride = 24;
