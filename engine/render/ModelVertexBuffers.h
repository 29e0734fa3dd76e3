// The renderer's vertex buffers of model parts: one immutable GPU buffer per part holding its
// vertices as stored (108 bytes each), made on the engine's current device.
#pragma once
#include "engine/models/ModelStructs.h"

class EngineCore;

class EngineModelVertexBuffers final : public ModelVertexBuffers {
 public:
  explicit EngineModelVertexBuffers(EngineCore& engine) : m_Engine(engine) {}
  // Default usage, bound as a vertex buffer, no CPU access; null without a device or on failure.
  void* CreateVertexBuffer(const ModelVertex* vertices, int vertexCount) override;
  void ReleaseVertexBuffer(void* buffer) override;

 private:
  EngineCore& m_Engine;
};

// The engine's provider for EngineCore::m_pModelVertexBuffers, and its deletion (after the
// models are released).
ModelVertexBuffers* ModelVertexBuffers_Create(EngineCore& engine);
void ModelVertexBuffers_Delete(ModelVertexBuffers* buffers);

// Makes sure the engine has its provider: creates it when the device start did not, and hands
// it to the models made before, whose parts are then built at once.
ModelVertexBuffers* ModelVertexBuffers_Ensure(EngineCore& engine);
