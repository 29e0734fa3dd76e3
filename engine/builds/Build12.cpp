// Build 12 of the control: the engine's own behaviour and version 12.0; also the build of the
// test programs and tools that link the engine directly.
#include "engine/core/BuildInfo.h"
#include "engine/physics/ModifiedWorld.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(12); }

ModifiedWorldBase* NewModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                                    btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration) {
  return new ModifiedWorld(pDispatcher, pBroadphase, pSolver, pCollisionConfiguration);
}
