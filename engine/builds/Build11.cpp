// Build 11 of the control: build 12 in every behaviour, presenting version 11.0.
#include "engine/core/BuildInfo.h"
#include "engine/physics/ModifiedWorld.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(11); }

ModifiedWorldBase* NewModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                                    btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration) {
  return new ModifiedWorld(pDispatcher, pBroadphase, pSolver, pCollisionConfiguration);
}
