// Test builds only: marks an engine as started without a device, as the device start leaves
// it (final draw surface registered as number 1, running flag set), so that the paths of a
// running engine can be tested where no device layer is linked.
#pragma once
#include "engine/core/EngineCore.h"

inline void MarkEngineRunningForTest(EngineCore& engine) {
  engine.m_SurfaceScreen.m_IsFinalDrawSurface = 1;
  engine.m_ReferenceTable.m_pEntries[1].InUse = 1;
  engine.m_Running = 1;
}
