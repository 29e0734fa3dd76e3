// The engine's physics world: the library's discrete dynamics world whose debug drawing is
// bounded by the box and the radius around the camera that the renderer stores before it draws,
// so that large worlds and height fields draw only what is near. Bodies have no motion states.
#pragma once
#include <btBulletDynamicsCommon.h>

class ModifiedWorld : public btDiscreteDynamicsWorld {
 public:
  ModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase, btConstraintSolver* pSolver,
                btCollisionConfiguration* pCollisionConfiguration);

  void debugDrawWorld() override;
  void debugDrawObject(const btTransform& worldTransform, const btCollisionShape* shape,
                       const btVector3& color) override;
  // The engine reads the bodies' transforms directly.
  void synchronizeMotionStates() override {}

  btVector4 m_DebugDrawCenter;
  float m_DebugDrawRadius;
  btVector4 m_DebugDrawBoxMin;
  btVector4 m_DebugDrawBoxMax;
};
