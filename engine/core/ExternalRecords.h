// The records of the kinds that the models and sound subsystems own, complete where the core
// allocates, releases and reports them.
#pragma once
#include <new>

#include "engine/core/StructHeader.h"
#include "engine/models/ModelStructs.h"
#include "engine/sound/SoundBuffer_Struct.h"

#include "engine/core/EngineCore.h"

// Builds a new record of a kind in memory; a model's ModelClass reports into the engine's queue
// and builds its parts' vertex buffers through the engine's provider (none without a renderer).
template <class Record> Record* ConstructRecord(void* memory, EngineCore&) { return new (memory) Record(); }
template <> inline Model_Struct* ConstructRecord<Model_Struct>(void* memory, EngineCore& engine) {
  return new (memory) Model_Struct{StructHeader{}, ModelClass(engine.m_pMessageQueue, engine.m_pModelVertexBuffers)};
}
