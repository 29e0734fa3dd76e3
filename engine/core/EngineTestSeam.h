// Test builds only: marks an engine as started without a device, as the device start leaves
// it (final draw surface registered as number 1, running flag set), so that the paths of a
// running engine can be tested where no device layer is linked.
#pragma once
#include <type_traits>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"

inline void MarkEngineRunningForTest(EngineCore& engine) {
  engine.m_SurfaceScreen.m_IsFinalDrawSurface = 1;
  engine.m_ReferenceTable.m_pEntries[1].InUse = 1;
  engine.m_Running = 1;
}

// A record made as every creator makes one: GetMemory, then appended to its kind's list.
template <class Record>
Record* CreateRecordForTest(EngineCore& engine) {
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
