// Build 10 of the control: version 10.0, its own physics world, and the behaviours that ask for
// ThisBuild().Number.
#include "engine/builds/ModifiedWorld10.h"
#include "engine/core/BuildInfo.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(10); }

ModifiedWorldBase* NewModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                                    btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration) {
  return new build10::ModifiedWorld(pDispatcher, pBroadphase, pSolver, pCollisionConfiguration);
}
