// The renderer's vertex buffers of model parts: one immutable GPU buffer per part holding its
// vertices as stored (108 bytes each). A part's buffer is released when the part changes
// (ModelClass::RebuildVertexBuffer) and made again, on the engine's device, when the part is
// next drawn; so the provider keeps no state and needs no engine of its own.
#pragma once
#include "engine/models/ModelStructs.h"

class EngineCore;

// The provider for EngineCore::m_pModelVertexBuffers and the models: releases buffers; it
// makes none itself (the drawing does, with the device at hand).
ModelVertexBuffers* RendererModelVertexBuffers();

// The part's buffer, made now when it has none: default usage, bound as a vertex buffer, no
// CPU access. Null for a part without vertices, without a device, or when creation failed.
void* ModelVertexBuffers_Prepare(EngineCore& engine, ModelClass& model, int part);
