// The shadow depth atlas: its creation at a size, its clearing, and its creation at start.
#include "engine/render/DepthBuffer.h"

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/ResourceRelease.h"
#include "engine/render/DepthAtlasQuadAllocator.h"
#include "engine/render/DeviceRef.h"

namespace {

using namespace gpu;

struct Step {
  const char16_t* Failure;  // queued when the device refuses; null for steps that cannot fail
  const char16_t* Guard;    // queued when the step throws, which ends the sizing
};
constexpr Step kRelease = {nullptr, u"DepthBuffer_SetSize: Access violation was detected while releasing old memory.\n"};
constexpr Step kStoreSize = {nullptr, u"DepthBuffer_SetSize: Access violation was detected while giving the draw surface it's new dimensions.\n"};
constexpr Step kTexture = {u"DepthBuffer_SetSize: Could not create the depth atlas.",
                           u"DepthBuffer_SetSize: Access violation was detected while creating the depth buffer.\n"};
constexpr Step kDepthView = {u"DepthBuffer_SetSize: Could not create depth stencil view for the depth atlas.",
                             u"DepthBuffer_SetSize: Access violation was detected while creating the depth stencil view.\n"};
constexpr Step kShaderView = {u"DepthBuffer_SetSize: Could not create shader resource view for the depth atlas.",
                              u"DepthBuffer_SetSize: Access violation was detected while creating the depth output.\n"};

// Runs the stages in order through step. A stage that throws stops all later ones. A stage that
// reports failure only queues its text and lets the rest run, so a texture failure is followed by
// both view failures being queued as well.
void CreateResources(EngineCore& engine, DepthBuffer* b) {
  MessageQueue* queue = engine.m_pMessageQueue;
  Device* device = engine.m_pd3dDevice;
  bool stopped = false;
  auto step = [&](const Step& texts, auto&& work) {
    if (stopped) return;
    bool ok = true;
    // QueueGuard returning false is taken as the work having thrown. A stage refused by
    // RefusedByTest counts as failed without its work running.
    if (!QueueGuard(engine.m_pStepFault, queue, texts.Guard,
                    [&] { ok = !RefusedByTest(engine.m_pStepFault, texts.Failure) && work(); })) {
      stopped = true;
      return;
    }
    if (!ok && texts.Failure) queue->Insert(texts.Failure);
  };
  step(kRelease, [&] { DepthBuffer_Release(b, engine.m_pStepFault); return true; });
  step(kStoreSize, [&] { return true; });
  step(kTexture, [&] {
    D3D11_TEXTURE2D_DESC desc;
    desc.Width = uint32_t(b->Width);
    desc.Height = uint32_t(b->Height);
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
    Texture2D* texture = nullptr;
    const bool ok = gpu::SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &texture)) && texture;
    // On failure the member becomes null and the previous texture is released, so the view stages
    // below see no texture and fail.
    ReplaceDeviceObject(b->pTexture, ok ? texture : nullptr);
    return ok;
  });
  step(kDepthView, [&] {
    D3D11_DEPTH_STENCIL_VIEW_DESC desc;
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    DepthStencilView* view = nullptr;
    // Both views depend on the texture of the previous stage. The typeless R32 texture is read as
    // D32 depth here and as R32 float by the shader view.
    const bool ok = b->pTexture && gpu::SUCCEEDED(device->CreateDepthStencilView(b->pTexture, &desc, &view)) && view;
    ReplaceDeviceObject(b->pDepthStencilView, ok ? view : nullptr);
    return ok;
  });
  step(kShaderView, [&] {
    D3D11_SHADER_RESOURCE_VIEW_DESC desc;
    desc.Format = DXGI_FORMAT_R32_FLOAT;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.MostDetailedMip = 0;
    desc.MipLevels = 1;
    ShaderResourceView* view = nullptr;
    const bool ok = b->pTexture && gpu::SUCCEEDED(device->CreateShaderResourceView(b->pTexture, &desc, &view)) && view;
    ReplaceDeviceObject(b->pShaderResourceView, ok ? view : nullptr);
    return ok;
  });
}

}  // namespace

void DepthBuffer_SetSize(EngineCore& engine, DepthBuffer* buffer, int width, int height) {
  MessageQueue* queue = engine.m_pMessageQueue;
  QueueGuard(engine.m_pStepFault, queue, u"DepthBuffer_SetSize: Access violation was detected.\n", [&] {
    // Non-positive sizes are refused with a message and leave the buffer untouched.
    if (width < 1 || height < 1) {
      queue->Insert(u"DepthBuffer_SetSize: A depth buffer can't have non positive dimensions.");
      return;
    }
    const bool sameSize = width == buffer->Width && height == buffer->Height;
    // Without a device nothing can be made yet: the size waits for the device start.
    if (!engine.m_pd3dDevice) {
      // A new size drops any existing objects, which belong to the old size. The atlas is then
      // created by DepthAtlas_CreateAtStart.
      if (!sameSize) DepthBuffer_Release(buffer, engine.m_pStepFault);
      buffer->Width = width;
      buffer->Height = height;
      return;
    }
    // The same size keeps the atlas and its depth maps, but never leaves the engine without one.
    if (sameSize && buffer->pTexture) return;
    buffer->Width = width;
    buffer->Height = height;
    // The size is stored before CreateResources, which reads it from the buffer.
    CreateResources(engine, buffer);
  });
}

void ClearShadows(EngineCore& engine) {
  // The counters are zeroed even when there is no atlas texture to clear.
  engine.m_PartAllocatedOfDepthAtlas = 0.0f;
  engine.m_DepthAtlasAllocationDenied = 0;
  DepthBuffer& atlas = engine.m_DepthAtlas;
  if (!atlas.pTexture) return;
  if (atlas.pDepthStencilView && engine.m_pImmediateContext)
    engine.m_pImmediateContext->ClearDepthStencilView(atlas.pDepthStencilView, D3D11_CLEAR_DEPTH, 1.0f, 0);
  // The allocator may be null, since the device start creates it with nothrow new.
  if (engine.m_pDepthAltasQuadAllocator) engine.m_pDepthAltasQuadAllocator->Reset();
  StructCollection& lights = engine.m_LightSources;
  for (int i = 0; i < lights.m_Count; ++i) {
    // Entries that Get does not return are skipped.
    if (LightSource_Struct* light = lights.Get<LightSource_Struct>(i)) light->HasShadowAllocation = 0;
  }
}

void DepthAtlas_CreateAtStart(EngineCore& engine) {
  DepthBuffer& atlas = engine.m_DepthAtlas;
  // Nothing is done when no positive size was kept or the texture already exists. Otherwise
  // SetSize with the kept size builds the atlas, because its texture is missing.
  if (atlas.Width < 1 || atlas.pTexture) return;
  DepthBuffer_SetSize(engine, &atlas, atlas.Width, atlas.Height);
  // Clearing after creation fills the new atlas with depth 1 and starts the allocator and every
  // light's allocation over.
  ClearShadows(engine);
}
