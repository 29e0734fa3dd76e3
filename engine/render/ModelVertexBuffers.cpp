// Part vertex buffers on the engine's device.
#include "engine/render/ModelVertexBuffers.h"

#include "engine/core/EngineCore.h"
#include "platform/gpu/Gpu.h"

namespace {

// The provider never creates: CreateVertexBuffer always returns null, because
// ModelVertexBuffers_Prepare makes buffers with the device. Release treats its argument as a
// gpu::Buffer and ignores null.
class RendererVertexBuffers final : public ModelVertexBuffers {
 public:
  void* CreateVertexBuffer(const ModelVertex*, int) override { return nullptr; }
  void ReleaseVertexBuffer(void* buffer) override {
    if (buffer) static_cast<gpu::Buffer*>(buffer)->Release();
  }
};

// Returns null for a missing device or vertices, a count of zero or less, or a failed creation.
// The byte width is the count times sizeof(ModelVertex), and the initial data is the part's own
// vertices.
gpu::Buffer* CreateBuffer(gpu::Device* device, const ModelVertex* vertices, int vertexCount) {
  if (!device || !vertices || vertexCount <= 0) return nullptr;
  gpu::D3D11_BUFFER_DESC desc;
  desc.ByteWidth = static_cast<uint32_t>(vertexCount) * static_cast<uint32_t>(sizeof(ModelVertex));
  desc.Usage = gpu::D3D11_USAGE_DEFAULT;
  desc.BindFlags = gpu::D3D11_BIND_VERTEX_BUFFER;
  gpu::D3D11_SUBRESOURCE_DATA data;
  data.pSysMem = vertices;
  gpu::Buffer* buffer = nullptr;
  if (gpu::FAILED(device->CreateBuffer(&desc, &data, &buffer))) return nullptr;
  return buffer;
}

}  // namespace

ModelVertexBuffers* RendererModelVertexBuffers() {
  static RendererVertexBuffers provider;  // no state: one for every engine
  return &provider;
}

void* ModelVertexBuffers_Prepare(EngineCore& engine, ModelClass& model, int part) {
  ModelVertexBuffers* provider = RendererModelVertexBuffers();
  // Engine and model get the shared provider only when they have none, so one they already have is
  // kept.
  if (!engine.m_pModelVertexBuffers) engine.m_pModelVertexBuffers = provider;
  if (!model.m_pVertexBuffers) model.m_pVertexBuffers = provider;
  // The part must be a valid index into m_Parts; no range is checked here.
  ModelPart& p = model.m_Parts[part];
  // A buffer made here is released through the model's provider, so only ours may own it.
  if (!p.VertexBuffer && model.m_pVertexBuffers == provider)
    p.VertexBuffer = CreateBuffer(engine.m_pd3dDevice, p.Vertices, p.VertexCount);
  return p.VertexBuffer;
}
