// The engine's one physics world, built when the device starts and released with everything
// else by EngineCore (in the reverse order of this creation).
#include <btBulletDynamicsCommon.h>

#include "engine/core/EngineCore.h"
#include "engine/physics/DebugDrawer.h"
#include "engine/physics/ModifiedWorld.h"

void InitPhysicsWorld(EngineCore& engine) {
  // The library's defaults throughout: pools of 4096 manifolds and algorithms, a broadphase
  // with the library's own hashed pair cache, the solver's own settings, gravity (0, -10, 0).
  btDefaultCollisionConstructionInfo info;
  engine.m_pCollisionConfiguration = new btDefaultCollisionConfiguration(info);
  engine.m_pDispatcher = new btCollisionDispatcher(engine.m_pCollisionConfiguration);
  engine.m_pBroadphase = new btDbvtBroadphase(nullptr);
  engine.m_pSolver = new btSequentialImpulseConstraintSolver();
  engine.m_pDynamicsWorld =
      new ModifiedWorld(engine.m_pDispatcher, engine.m_pBroadphase, engine.m_pSolver, engine.m_pCollisionConfiguration);
  engine.m_pDebugDrawer = new DebugDrawer(&engine, 0);
  engine.m_pDynamicsWorld->setDebugDrawer(engine.m_pDebugDrawer);
}
