// Part vertex buffers on the engine's device.
#include "engine/render/ModelVertexBuffers.h"

#include <new>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"
#include "platform/gpu/Gpu.h"

void* EngineModelVertexBuffers::CreateVertexBuffer(const ModelVertex* vertices, int vertexCount) {
  gpu::Device* device = m_Engine.m_pd3dDevice;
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

void EngineModelVertexBuffers::ReleaseVertexBuffer(void* buffer) {
  if (buffer) static_cast<gpu::Buffer*>(buffer)->Release();
}

ModelVertexBuffers* ModelVertexBuffers_Create(EngineCore& engine) {
  return new (std::nothrow) EngineModelVertexBuffers(engine);
}

void ModelVertexBuffers_Delete(ModelVertexBuffers* buffers) { delete buffers; }

ModelVertexBuffers* ModelVertexBuffers_Ensure(EngineCore& engine) {
  if (engine.m_pModelVertexBuffers) return engine.m_pModelVertexBuffers;
  ModelVertexBuffers* buffers = ModelVertexBuffers_Create(engine);
  if (!buffers) return nullptr;
  engine.m_pModelVertexBuffers = buffers;
  for (int i = 0; i < engine.m_Models.m_Count; ++i) {
    Model_Struct* record = engine.m_Models.Get<Model_Struct>(i);
    if (!record || record->Model.m_pVertexBuffers) continue;
    ModelClass& model = record->Model;
    model.m_pVertexBuffers = buffers;
    for (int p = 0; p < model.m_PartCount; ++p) model.RebuildVertexBuffer(p);
  }
  return buffers;
}
