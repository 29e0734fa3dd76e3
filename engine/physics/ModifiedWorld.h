// The engine's physics world: the library's discrete dynamics world whose debug drawing is
// bounded by the box and the radius around the camera that the renderer stores before it draws,
// so that large worlds and height fields draw only what is near, with the ray test of the
// engine's height fields; and the refresh of a body's cached pairs. Bodies have no motion states.
// Build 10 keeps the box alone and hands it, as it stands in world coordinates, to the triangle
// enumeration of concave shapes; the world takes its build from the library it is linked into.
#pragma once
#include <btBulletDynamicsCommon.h>

class EngineCore;
struct RigidBody_Struct;

class ModifiedWorld : public btDiscreteDynamicsWorld {
 public:
  ModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase, btConstraintSolver* pSolver,
                btCollisionConfiguration* pCollisionConfiguration);

  void debugDrawWorld() override;
  void debugDrawObject(const btTransform& worldTransform, const btCollisionShape* shape,
                       const btVector3& color) override;
  // The engine reads the bodies' transforms directly.
  void synchronizeMotionStates() override {}

  // The ray test of one height-field object, with the signature of the library's rayTestSingle:
  // only the cells along the ray are tried; other shapes are left alone.
  static void rayTestHeightField(const btTransform& rayFromTrans, const btTransform& rayToTrans,
                                 btCollisionObject* collisionObject, const btCollisionShape* collisionShape,
                                 const btTransform& colObjWorldTransform,
                                 btCollisionWorld::RayResultCallback& resultCallback);

  // True in build 10: the box is all there is, and no centre or radius is stored or read.
  bool BoxOnly() const { return m_BoxOnly; }

  // The cube of a concave shape's triangles, around the camera (never used in build 10).
  btVector4 m_DebugDrawCenter;
  float m_DebugDrawRadius;
  // The world-space box that objects are culled against.
  btVector4 m_DebugDrawBoxMin;
  btVector4 m_DebugDrawBoxMax;
  // The same two corners by the names build 10 gives them.
  btVector4& m_DebugDrawMin = m_DebugDrawBoxMin;
  btVector4& m_DebugDrawMax = m_DebugDrawBoxMax;

 private:
  const bool m_BoxOnly;
};

// Removes every overlapping pair of the body from the world's pair cache, so that its contact
// manifolds and collision algorithms are built again at the next step.
void RigidBody_RefreshBroadphasePairs(EngineCore& engine, RigidBody_Struct* body);
