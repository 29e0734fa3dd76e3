/*
 * Brings the engine's device up in InitDevice. It creates the device, context and swap chain, and
 * sizes the screen surface to the client area. It then compiles the built-in shaders and makes the
 * fixed buffers, states, samplers and small textures from tables. Last, it creates the depth
 * atlas, binds samplers, sets up physics and the debug line buffer, and marks the engine running.
 * Every device object lands in an EngineCore member through ReplaceDeviceObject, so a repeated
 * start releases what an earlier one left. Failures queue a text, and steps that may throw run
 * inside QueueGuard.
 */
#include "engine/render/DeviceStart.h"

#include <memory>
#include <new>

#include "engine/core/ByteArray.h"
#include "engine/core/Guard.h"
#include "engine/core/InitDevice.h"
#include "engine/core/MessageQueue.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DepthAtlasQuadAllocator.h"
#include "engine/render/DepthBuffer.h"
#include "engine/render/DeviceRef.h"
#include "engine/render/DeviceShaderCompiler.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/render/InputLayouts.h"
#include "engine/render/ShaderTexts.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/SwapChain.h"
#include "platform/os/Window.h"

namespace {

using namespace gpu;

// A client area wider or taller than this, or empty, makes the start use a 1 by 1 swap chain.
constexpr int kMaxWindowSize = 8192;

// One row per constant buffer: the engine member that receives it, its byte width and the text
// queued when creation fails.
struct ConstantBufferStep {
  Buffer* EngineCore::*Member;
  int Size;
  const char16_t* Failure;
};
// Created in this order. The first failure ends CreateStatesAndBuffers, and buffers already made
// stay in their members.
constexpr ConstantBufferStep kConstantBuffers[] = {
    {&EngineCore::m_pCBEveryRender, kSizeCBEveryRender, u"Could not create the every render constant buffer."},
    {&EngineCore::m_pCBEveryObject, kSizeCBEveryObject, u"Could not create the every object constant buffer."},
    {&EngineCore::m_pCBArgBuffer, kSizeCBArgBuffer, u"Could not create the argument constant buffer."},
    {&EngineCore::m_pCBPostEffect, kSizeCBPostEffect, u"Could not create the post effect constant buffer."},
    {&EngineCore::m_pCBDraw, kSizeCBDraw, u"Could not create the draw shader constant buffer."},
    {&EngineCore::m_pCBBoneFrame_8, kSizeCBBoneFrame8, u"Could not create the bone frame constant buffer for up to 8 bones."},
    {&EngineCore::m_pCBBoneFrame_16, kSizeCBBoneFrame16, u"Could not create the bone frame constant buffer for up to 16 bones."},
    {&EngineCore::m_pCBBoneFrame_32, kSizeCBBoneFrame32, u"Could not create the bone frame constant buffer for up to 32 bones."},
    {&EngineCore::m_pCBBoneFrame_64, kSizeCBBoneFrame64, u"Could not create the bone frame constant buffer for up to 64 bones."},
    {&EngineCore::m_pCBEveryDebugRender, kSizeCBEveryDebugRender, u"Could not create the every debug draw constant buffer."},
};

// One row per rasterizer state: fill, cull mode and whether depth clipping is on.
struct RasterizerStep {
  RasterizerState* EngineCore::*Member;
  D3D11_FILL_MODE Fill;
  D3D11_CULL_MODE Cull;
  bool DepthClip;
  const char16_t* Failure;
};
// Counter-clockwise triangles are the front faces of all of them.
constexpr RasterizerStep kRasterizerStates[] = {
    {&EngineCore::m_StateFrontFace, D3D11_FILL_SOLID, D3D11_CULL_FRONT, true, u"Could not create the front face raster state."},
    {&EngineCore::m_StateBackFace, D3D11_FILL_SOLID, D3D11_CULL_BACK, true, u"Could not create the back face raster state."},
    {&EngineCore::m_StateDoubleFace, D3D11_FILL_SOLID, D3D11_CULL_NONE, true, u"Could not create the double face raster state."},
    {&EngineCore::m_StateDoubleFaceNoDepthClip, D3D11_FILL_SOLID, D3D11_CULL_NONE, false,
     u"Could not create the double face no depth clip raster state."},
    {&EngineCore::m_StateWireFrame, D3D11_FILL_WIREFRAME, D3D11_CULL_NONE, false, u"Could not create the wireframe raster state."},
};

// One row per sampler state. MaxAnisotropy matters only to the anisotropic filter.
struct SamplerStep {
  SamplerState* EngineCore::*Member;
  D3D11_FILTER Filter;
  D3D11_TEXTURE_ADDRESS_MODE Address;
  uint32_t MaxAnisotropy;
  D3D11_COMPARISON_FUNC Comparison;
  float MaxLOD;
  float Border;
  const char16_t* Failure;
};
// The largest finite float, used as the shadow sampler's MaxLOD so no mip level is clamped away.
constexpr float kLargestFloat = 3.402823466e+38f;
// MaxLOD 0 keeps a sampler at the top mip, while the mipmapped ones allow 30 levels. Only the
// shadow sampler compares (less) and has a border of 0 instead of 1.
constexpr SamplerStep kSamplers[] = {
    {&EngineCore::m_pSamConstant, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, 0, D3D11_COMPARISON_ALWAYS, 0, 1,
     u"Could not create the sampler m_pSamConstant."},
    {&EngineCore::m_pSamSharp, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, 0, D3D11_COMPARISON_ALWAYS, 0, 1,
     u"Could not create the sampler m_pSamSharp."},
    {&EngineCore::m_pSamAnisotropicMipmap, D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_WRAP, 7, D3D11_COMPARISON_ALWAYS, 30,
     1, u"Could not create the sampler m_pSamAnisotropicMipmap."},
    {&EngineCore::m_pSamMipmap, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, 0, D3D11_COMPARISON_ALWAYS, 30, 1,
     u"Could not create the sampler m_pSamMipmap."},
    {&EngineCore::m_pSamClampedConstant, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, 0, D3D11_COMPARISON_ALWAYS,
     0, 1, u"Could not create the sampler m_pSamClampedConstant."},
    {&EngineCore::m_pSamClampedSharp, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP, 0, D3D11_COMPARISON_ALWAYS,
     0, 1, u"Could not create the sampler m_pSamClampedSharp."},
    {&EngineCore::m_pSamShadow, D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, 0,
     D3D11_COMPARISON_LESS, kLargestFloat, 0, u"Could not create the sampler m_pSamShadow."},
};

// The effect quad: two triangles over the whole clip space at depth 0.5.
constexpr float kQuadVertices[18] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f};

// Returns the engine's device as T*. It compiles only for a T that the device pointer converts to.
template <class T>
T* DeviceOf(EngineCore& engine) {
  return engine.m_pd3dDevice;
}

// Creates into the member; false (with the failure queued) when the device refused.
template <class T, class Create>
bool CreateInto(EngineCore& engine, T*& member, const char16_t* failure, Create&& create) {
  T* object = nullptr;
  // A step refused by RefusedByTest never calls create. In that case, and when create yields no
  // object, the member below becomes null and its old object is released.
  const bool ok = !RefusedByTest(engine.m_pStepFault, failure) && gpu::SUCCEEDED(create(&object)) && object;
  ReplaceDeviceObject(member, object);
  if (!ok) engine.m_pMessageQueue->Insert(failure);
  return ok;
}

// Returns false at the first object that cannot be made, with its text queued. Members after it
// keep whatever they held.
bool CreateStatesAndBuffers(EngineCore& engine) {
  Device* device = DeviceOf<Device>(engine);
  for (const ConstantBufferStep& step : kConstantBuffers) {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = uint32_t(step.Size);
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    if (!CreateInto<Buffer>(engine, engine.*step.Member, step.Failure,
                            [&](Buffer** out) { return device->CreateBuffer(&desc, nullptr, out); }))
      return false;
  }
  for (const RasterizerStep& step : kRasterizerStates) {
    D3D11_RASTERIZER_DESC desc;
    desc.FillMode = step.Fill;
    desc.CullMode = step.Cull;
    desc.FrontCounterClockwise = true;
    desc.DepthClipEnable = step.DepthClip;
    if (!CreateInto<RasterizerState>(engine, engine.*step.Member, step.Failure,
                                     [&](RasterizerState** out) { return device->CreateRasterizerState(&desc, out); }))
      return false;
  }
  for (const SamplerStep& step : kSamplers) {
    D3D11_SAMPLER_DESC desc;
    desc.Filter = step.Filter;
    desc.AddressU = desc.AddressV = desc.AddressW = step.Address;
    desc.MipLODBias = 0;
    desc.MaxAnisotropy = step.MaxAnisotropy;
    desc.ComparisonFunc = step.Comparison;
    // Every border color channel takes the row's Border value: 1 for all samplers but the shadow
    // one.
    for (float& c : desc.BorderColor) c = step.Border;
    desc.MinLOD = 0;
    desc.MaxLOD = step.MaxLOD;
    if (!CreateInto<SamplerState>(engine, engine.*step.Member, step.Failure,
                                  [&](SamplerState** out) { return device->CreateSamplerState(&desc, out); }))
      return false;
  }
  D3D11_DEPTH_STENCIL_DESC depth;
  depth.DepthEnable = true;
  depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
  depth.DepthFunc = D3D11_COMPARISON_LESS;
  depth.StencilEnable = false;
  if (!CreateInto<DepthStencilState>(engine, engine.m_pDepthStencilDefault, u"Could not create the default depth stencil state.",
                                     [&](DepthStencilState** out) { return device->CreateDepthStencilState(&depth, out); }))
    return false;
  // The read-only state reuses the description: depth is still tested with LESS but never written.
  depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
  if (!CreateInto<DepthStencilState>(engine, engine.m_pDepthStencilDisableDepthWrite,
                                     u"Could not create the read only depth stencil state.",
                                     [&](DepthStencilState** out) { return device->CreateDepthStencilState(&depth, out); }))
    return false;
  D3D11_BLEND_DESC blend;
  blend.AlphaToCoverageEnable = false;
  blend.IndependentBlendEnable = false;
  // Every render target blends straight alpha: color = src * a + dst * (1 - a), and alpha = src +
  // dst * (1 - a). A source alpha of 0.25 over an opaque target keeps alpha at 0.25 + 0.75 = 1.
  for (D3D11_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget) {
    target.BlendEnable = true;
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  if (!CreateInto<BlendState>(engine, engine.m_pBS_AlphaFilter, u"Could not create the alpha filter blend state.",
                              [&](BlendState** out) { return device->CreateBlendState(&blend, out); }))
    return false;

  // A new start replaces the quad allocator. Nothrow new may leave it null, which ClearShadows
  // checks before resetting it.
  delete engine.m_pDepthAltasQuadAllocator;
  engine.m_pDepthAltasQuadAllocator = new (std::nothrow) DepthAtlasQuadAllocator();

  // The 1 by 1 float texture is made twice from one description. It is first a staging copy the
  // CPU reads, then a dynamic shader input the CPU writes.
  D3D11_TEXTURE2D_DESC pixel;
  pixel.Width = pixel.Height = 1;
  pixel.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  pixel.Usage = D3D11_USAGE_STAGING;
  pixel.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (!CreateInto<Texture2D>(engine, engine.m_pSinglePixelCPUOutput, u"Could not create the single pixel CPU output buffer.",
                             [&](Texture2D** out) { return device->CreateTexture2D(&pixel, nullptr, out); }))
    return false;
  pixel.Usage = D3D11_USAGE_DYNAMIC;
  pixel.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  pixel.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  if (!CreateInto<Texture2D>(engine, engine.m_pSinglePixelCPUInput, u"Could not create the single pixel CPU input buffer.",
                             [&](Texture2D** out) { return device->CreateTexture2D(&pixel, nullptr, out); }))
    return false;

  D3D11_BUFFER_DESC quad;
  // 18 floats of 4 bytes give 72 bytes: six vertices of three floats.
  quad.ByteWidth = sizeof kQuadVertices;
  quad.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  D3D11_SUBRESOURCE_DATA quadData;
  quadData.pSysMem = kQuadVertices;
  return CreateInto<Buffer>(engine, engine.m_pQuad_VertexBuffer, u"Could not create the effect quad vertex buffer.",
                            [&](Buffer** out) { return device->CreateBuffer(&quad, &quadData, out); });
}

// Binds the samplers created above. The pixel stage gets all seven in slots 0 to 6 in the array's
// order. The vertex and geometry stages get the constant and clamped constant ones in slots 0 and
// 2.
void BindSamplers(EngineCore& engine) {
  DeviceContext* context = engine.m_pImmediateContext;
  auto sampler = [](SamplerState* member) { return member; };
  SamplerState* const vertex[3] = {sampler(engine.m_pSamConstant), nullptr, sampler(engine.m_pSamClampedConstant)};
  SamplerState* const pixel[7] = {sampler(engine.m_pSamConstant),         sampler(engine.m_pSamSharp),
                                  sampler(engine.m_pSamClampedConstant),  sampler(engine.m_pSamClampedSharp),
                                  sampler(engine.m_pSamAnisotropicMipmap), sampler(engine.m_pSamMipmap),
                                  sampler(engine.m_pSamShadow)};
  // Slot 1 of the vertex and geometry stages is left as it is: only slots 0 and 2 are theirs.
  context->VSSetSamplers(0, 1, &vertex[0]);
  context->VSSetSamplers(2, 1, &vertex[2]);
  context->GSSetSamplers(0, 1, &vertex[0]);
  context->GSSetSamplers(2, 1, &vertex[2]);
  context->PSSetSamplers(0, 7, pixel);
}

// Compiles with a compiler local to the call. The byte code is returned only when the outcome is
// ShaderCompile_Done, and null otherwise.
ByteArray* CompileBuiltIn(EngineCore& engine, const char* source, int kind, const char* entry, const char* profile) {
  DeviceShaderCompiler compiler;
  ShaderCompileContext context{engine.m_pMessageQueue, &compiler};
  ByteArray* byteCode = nullptr;
  return CompileShaderFromString(source, context, kind, entry, profile, &byteCode) == ShaderCompile_Done ? byteCode : nullptr;
}

}  // namespace

// Compiles the vertex stage, creates the shader and then the input layout chosen by kind. Any
// failure before the layout returns an empty result, while a failed layout still returns the
// shader with a null layout.
BuiltInVertexShader Shader_CreateVSFromString(EngineCore& engine, const char* source, int kind) {
  MessageQueue* queue = engine.m_pMessageQueue;
  BuiltInVertexShader result;
  // Owned here, so that a release step that throws leaves nothing behind.
  std::unique_ptr<ByteArray> byteCode;
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while calling CompileShaderFromString.\n",
             [&] { byteCode.reset(CompileBuiltIn(engine, source, kind, "VS", "vs_4_0")); });
  // A failed or throwing compile returns the default result with no further text queued here.
  if (!byteCode) return result;
  Device* device = DeviceOf<Device>(engine);
  VertexShader* shader = nullptr;
  constexpr const char16_t* kVertexShaderFailed = u"EngineCore::Shader_CreateVSFromString: Failed to create a vertex shader.";
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while calling CreateVertexShader.\n", [&] {
    // On refusal or failure the shader pointer is forced to null, which the check below relies on.
    if (RefusedByTest(engine.m_pStepFault, kVertexShaderFailed) ||
        gpu::FAILED(device->CreateVertexShader(byteCode->m_pData, size_t(byteCode->m_Length), nullptr, &shader))) shader = nullptr;
  });
  if (!shader) {
    QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while releasing a failed vertex shader ByteArray.\n",
               [&] { byteCode.reset(); });
    queue->Insert(kVertexShaderFailed);
    return result;
  }
  const D3D11_INPUT_ELEMENT_DESC* elements = nullptr;
  uint32_t count = 0;
  // Kinds 1 and 2 share the quad layout of one element, and kind 3 uses the line layout of two.
  if (kind == 1 || kind == 2) {
    QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while choosing the quad input layout.\n",
               [&] { elements = kQuadInputLayout, count = 1; });
  } else if (kind == 3) {
    QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while choosing the line input layout.\n",
               [&] { elements = kLineInputLayout, count = 2; });
  } else {
    queue->Insert(u"EngineCore::Shader_CreateVSFromString:  Unknown shader type.\n");
    // The shader made above is released so an unknown kind leaves no shader behind. The byte code
    // is freed by its unique_ptr.
    shader->Release();
    return result;
  }
  InputLayout* layout = nullptr;
  // The byte code is still needed here, as the layout is validated against the shader's input
  // signature. It is released only after this call.
  if (elements && gpu::FAILED(device->CreateInputLayout(elements, count, byteCode->m_pData, size_t(byteCode->m_Length), &layout)))
    layout = nullptr;
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreateVSFromString: Access violation while releasing a good vertex shader ByteArray.\n",
             [&] { byteCode.reset(); });
  result.pInputLayout = layout;
  result.pVS = shader;
  return result;
}

// Always compiles the built-in line pixel shader. Returns null on any failure, with the reason
// queued when the device refuses.
gpu::PixelShader* Shader_CreatePSFromString(EngineCore& engine) {
  MessageQueue* queue = engine.m_pMessageQueue;
  std::unique_ptr<ByteArray> byteCode;
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreatePSFromString: Access violation while calling CompileShaderFromString for the pixel shader.\n",
             [&] { byteCode.reset(CompileBuiltIn(engine, kShaderText_LinePS, ShaderKind_Line, "PS", "ps_4_0")); });
  if (!byteCode) return nullptr;
  PixelShader* shader = nullptr;
  constexpr const char16_t* kPixelShaderFailed = u"EngineCore::Shader_CreatePSFromString: Failed to create a pixel shader.";
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreatePSFromString: Access violation while calling CreatePixelShader.\n", [&] {
    if (RefusedByTest(engine.m_pStepFault, kPixelShaderFailed) || gpu::FAILED(DeviceOf<Device>(engine)->CreatePixelShader(byteCode->m_pData, size_t(byteCode->m_Length), nullptr, &shader)))
      shader = nullptr;
  });
  if (!shader) {
    QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreatePSFromString: Access violation while releasing a failed pixel shader ByteArray.\n",
               [&] { byteCode.reset(); });
    queue->Insert(kPixelShaderFailed);
    return nullptr;
  }
  QueueGuard(engine.m_pStepFault, queue, u"EngineCore::Shader_CreatePSFromString: Access violation while releasing a good pixel shader ByteArray.\n",
             [&] { byteCode.reset(); });
  return shader;
}

int DebugLine_Init(EngineCore& engine) {
  MessageQueue* queue = engine.m_pMessageQueue;
  // Each line vertex is 24 bytes, and the 48-byte buffer below holds the two vertices of a single
  // line.
  engine.m_DebugLineStride = 24;
  engine.m_DebugLineOffset = 0;
  D3D11_BUFFER_DESC desc;
  QueueGuard(engine.m_pStepFault, queue, u"Access violation in DebugLine_Init while creating the vertex buffer description. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               desc.ByteWidth = 48;
               desc.Usage = D3D11_USAGE_DYNAMIC;
               desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
               desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
             });
  Device* device = DeviceOf<Device>(engine);
  if (!device) {
    queue->Insert(u"m_pd3dDevice was NULL when trying to create a dynamic vertex buffer in DebugLine_Init. Report how you got this error if you found it in the latest version of the graphics engine.");
    return gpu::E_FAIL;
  }
  // Stays E_FAIL when the guarded call throws before CreateBuffer returns.
  gpu::HRESULT hr = gpu::E_FAIL;
  QueueGuard(engine.m_pStepFault, queue, u"Access violation in DebugLine_Init while creating a dynamic vertex buffer for drawing lines. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               Buffer* buffer = nullptr;
               hr = device->CreateBuffer(&desc, nullptr, &buffer);
               // A failed creation leaves the member null, releasing any buffer of an earlier
               // start.
               ReplaceDeviceObject(engine.m_pDebugLineVertexBuffer, gpu::SUCCEEDED(hr) ? buffer : nullptr);
             });
  return hr;
}

bool InitDevice(EngineCore& engine, HWND window) {
  if (!InitDevice_Checks(engine, window)) return false;
  RECT client;
  GetClientRect(engine.m_hWnd, &client);
  int width = client.right - client.left, height = client.bottom - client.top;
  // Either size out of range makes both 1, so a 0 by 600 client area starts at 1 by 1.
  if (width < 1 || width > kMaxWindowSize || height < 1 || height > kMaxWindowSize) width = height = 1;

  DXGI_SWAP_CHAIN_DESC desc;
  desc.Width = uint32_t(width);
  desc.Height = uint32_t(height);
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferCount = 1;
  desc.Windowed = true;
  SwapChain* swapChain = nullptr;
  Device* device = nullptr;
  DeviceContext* context = nullptr;
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_10_0;
  constexpr const char16_t* kSwapChainFailed =
      u"Could not create the swap chain. Installing the DirectX SDK from february 2010 should make sure that you "
      u"have the right version of DirectX 11 installed.";
  // On refusal or failure nothing is stored in the engine, and the start ends before any surface
  // or shader exists.
  if (RefusedByTest(engine.m_pStepFault, kSwapChainFailed) ||
      gpu::FAILED(D3D11CreateDeviceAndSwapChain(engine.m_hWnd, &desc, &swapChain, &device, &level, &context))) {
    engine.m_pMessageQueue->Insert(kSwapChainFailed);
    return false;
  }
  // The engine takes over the new references, and objects of an earlier start are released.
  ReplaceDeviceObject(engine.m_pd3dDevice, device);
  ReplaceDeviceObject(engine.m_pImmediateContext, context);
  ReplaceDeviceObject(engine.m_pSwapChain, swapChain);
  engine.m_FeatureLevel = int32_t(level);

  // After a failed start the surface's buffers are gone but its size stays; it must not count
  // as already sized.
  if (!engine.m_SurfaceScreen.m_pColorBuffer) engine.m_SurfaceScreen.m_Width = engine.m_SurfaceScreen.m_Height = -1;
  // The screen surface gets the client size and two depth buffers. The final-surface flag is also
  // set on the member below.
  DrawSurface_SetSize(engine, &engine.m_SurfaceScreen, width, height,
                      {.isFinalDrawSurface = true, .numberOfDepthBuffers = 2});
  engine.m_SurfaceScreen.m_IsFinalDrawSurface = 1;

  // Shader failures don't end the start: each member simply receives an empty result or null.
  engine.m_PostEffectVS = Shader_CreateVSFromString(engine, kShaderText_PostEffectVS, ShaderKind_PostEffect);
  engine.m_DrawVS = Shader_CreateVSFromString(engine, kShaderText_DrawVS, ShaderKind_Draw);
  engine.m_LineVS = Shader_CreateVSFromString(engine, kShaderText_LineVS, ShaderKind_Line);
  engine.m_LinePS = Shader_CreatePSFromString(engine);

  // A failure here ends the start with the device kept but m_Running still unset. The depth atlas,
  // samplers and physics are not set up.
  if (!CreateStatesAndBuffers(engine)) return false;
  // A depth atlas that was given its size before the start is created now, empty.
  DepthAtlas_CreateAtStart(engine);

  engine.UseFinalDrawSurfaceReference();

  // Samplers are bound only after CreateStatesAndBuffers has made them.
  BindSamplers(engine);
  InitPhysicsWorld(engine);
  // Its result is ignored, so the start succeeds even without the debug line buffer.
  DebugLine_Init(engine);
  engine.m_Running = 1;
  return true;
}

// Deletes an allocator. Null is allowed, since delete of null does nothing.
void DepthAtlasQuadAllocator_Delete(DepthAtlasQuadAllocator* allocator) { delete allocator; }
