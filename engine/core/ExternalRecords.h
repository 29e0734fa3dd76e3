// The records of the kinds that the models and sound subsystems own, complete where the core
// allocates, releases and reports them.
#pragma once
#include <new>

#include "engine/core/StructHeader.h"
#include "engine/models/ModelStructs.h"
#include "engine/sound/SoundBuffer_Struct.h"

class MessageQueue;

// Builds a new record of a kind in memory; a model's ModelClass reports into the engine's queue.
template <class Record> Record* ConstructRecord(void* memory, MessageQueue*) {
  return new (memory) Record();
}
template <> inline Model_Struct* ConstructRecord<Model_Struct>(void* memory, MessageQueue* queue) {
  return new (memory) Model_Struct{StructHeader{}, ModelClass(queue)};
}
