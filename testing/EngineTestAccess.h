// The test interface of the engine: the one place where tests reach states that only a device
// start or a creator method would give, so that the paths behind them can be tested without a
// GPU device or without going through a family's creator. Every entry here uses the engine's
// own operations (no writes into the reference table or the collections by hand); a test that
// needs another such state adds it here, documented, rather than reaching into members itself.
#pragma once
#include <type_traits>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"

namespace engine_test {

// The engine as the device start leaves it, without the device: the final draw surface in use
// as number 1 and the running flag set. Methods that need the device find it missing.
inline void StartWithoutDevice(EngineCore& engine) {
  engine.m_SurfaceScreen.m_IsFinalDrawSurface = 1;
  engine.UseFinalDrawSurfaceReference();
  engine.m_Running = 1;
}

// An empty record of the kind, made as every creator makes one: GetMemory, then appended to its
// kind's list. Null when either step fails.
template <class Record>
Record* CreateRecord(EngineCore& engine) {
  Record* r = nullptr;
#define QUELM_KIND(Kind, RecordType, Code, Name, Plural, Collection, AllowNull) \
  if constexpr (std::is_same_v<Record, RecordType>) {                        \
    r = engine.Kind##_GetMemory();                                           \
    if (r && !engine.Kind##_Append(r)) r = nullptr;                          \
  }
#include "engine/core/Kinds.inc"
#undef QUELM_KIND
  return r;
}

}  // namespace engine_test
