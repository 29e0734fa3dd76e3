// The engine's physics world: the library's discrete dynamics world whose debug drawing is
// bounded by the box around the camera that the renderer stores before it draws, so that large
// worlds and height fields draw only what is near, with the ray test of the engine's height
// fields; and the refresh of a body's cached pairs. Bodies have no motion states.
// Each build has its world: builds 12 and 11 the ModifiedWorld below, whose concave shapes
// draw within the cube of the radius around the camera; build 10 one that keeps the box alone
// and hands it, as it stands in world coordinates, to the triangle enumeration of concave
// shapes (engine/builds). NewModifiedWorld makes the world of the build it is linked into.
#pragma once
#include <btBulletDynamicsCommon.h>

class EngineCore;
struct RigidBody_Struct;

class ModifiedWorldBase : public btDiscreteDynamicsWorld {
 public:
  ModifiedWorldBase(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase, btConstraintSolver* pSolver,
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

  // Before a debug drawing: the camera's position (w 0) and the engine's debug-draw radius, for
  // a world that bounds concave shapes by them.
  virtual void StoreDebugDrawCube(const btVector4& center, float radius) = 0;

  // The world-space box that objects are culled against.
  btVector4 m_DebugDrawBoxMin;
  btVector4 m_DebugDrawBoxMax;

 protected:
  // The bounds, in the shape's own frame, of the triangles of a concave shape to draw.
  virtual void ConcaveDrawBounds(const btTransform& worldTransform, btVector3& lo, btVector3& hi) const = 0;
};

// The world of builds 12 and 11.
class ModifiedWorld : public ModifiedWorldBase {
 public:
  ModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase, btConstraintSolver* pSolver,
                btCollisionConfiguration* pCollisionConfiguration);
  void StoreDebugDrawCube(const btVector4& center, float radius) override;

  // The cube of a concave shape's triangles, around the camera.
  btVector4 m_DebugDrawCenter;
  float m_DebugDrawRadius;

 protected:
  // The cube taken into the shape's frame.
  void ConcaveDrawBounds(const btTransform& worldTransform, btVector3& lo, btVector3& hi) const override;
};

// The world of the build this engine is linked into (defined in engine/builds/Build<N>.cpp).
ModifiedWorldBase* NewModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                                    btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration);

// Removes every overlapping pair of the body from the world's pair cache, so that its contact
// manifolds and collision algorithms are built again at the next step.
void RigidBody_RefreshBroadphasePairs(EngineCore& engine, RigidBody_Struct* body);
