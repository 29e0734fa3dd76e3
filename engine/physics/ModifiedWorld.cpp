/*
 * Extends the library's discrete dynamics world in two ways. Debug drawing is culled against a
 * world box, and each concave shape draws only the triangles inside a cube around the camera,
 * taken into that shape's own frame. Height-field ray tests visit only the cells along the ray.
 * debugDrawWorld walks contact points, objects, constraints and actions according to the drawer's
 * mode bits, and sends each object that is not culled to debugDrawObject. debugDrawObject gives
 * simple shapes back to the library and feeds concave and convex-mesh triangles to TriangleLines.
 * rayTestHeightField moves the ray into the object's frame and reports hits through
 * BridgeTriangleRaycastCallback.
 */
#include "engine/physics/ModifiedWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/HeightField.h"

namespace {

// Draws each triangle a shape reports as three lines in the object's colour.
class TriangleLines : public btTriangleCallback, public btInternalTriangleIndexCallback {
 public:
  TriangleLines(btIDebugDraw* pDrawer, const btTransform& worldTransform, const btVector3& color)
      : m_pDrawer(pDrawer), m_WorldTransform(worldTransform), m_Color(color) {}

  // Corners arrive in the shape's frame and are moved into world space before each edge is drawn.
  void processTriangle(btVector3* triangle, int, int) override {
    const btVector3 v0 = m_WorldTransform * triangle[0];
    const btVector3 v1 = m_WorldTransform * triangle[1];
    const btVector3 v2 = m_WorldTransform * triangle[2];
    m_pDrawer->drawLine(v0, v1, m_Color);
    m_pDrawer->drawLine(v1, v2, m_Color);
    m_pDrawer->drawLine(v2, v0, m_Color);
  }
  // The mesh-interface path draws exactly as the shape-callback path does.
  void internalProcessTriangleIndex(btVector3* triangle, int partId, int triangleIndex) override {
    processTriangle(triangle, partId, triangleIndex);
  }

 private:
  btIDebugDraw* m_pDrawer;
  btTransform m_WorldTransform;
  btVector3 m_Color;
};

// The wireframe colour of an object by its activation state (1 .. 5); white for any other.
btVector3 ActivationColor(int state) {
  // Index 0 (white) serves out-of-range states. State 2, for example, draws blue.
  static const btVector3 kColors[6] = {{1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 0}};
  return (state >= 1 && state <= 5) ? kColors[state] : kColors[0];
}

// The shape's bounds at a transform, widened by the contact breaking threshold as the
// broadphase sees them.
void WidenedAabb(const btCollisionShape* shape, const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) {
  // The shape reports its bounds for this transform, and the threshold then pads every side
  // equally.
  shape->getAabb(transform, aabbMin, aabbMax);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  aabbMin -= threshold;
  aabbMax += threshold;
}

}  // namespace

// The culling box defaults to 10 on each side of the origin, with w 0.
ModifiedWorldBase::ModifiedWorldBase(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                                     btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration)
    : btDiscreteDynamicsWorld(pDispatcher, pBroadphase, pSolver, pCollisionConfiguration),
      m_DebugDrawBoxMin(-10, -10, -10, 0),
      m_DebugDrawBoxMax(10, 10, 10, 0) {}

// The draw cube defaults to the origin with radius 10.
ModifiedWorld::ModifiedWorld(btDispatcher* pDispatcher, btBroadphaseInterface* pBroadphase,
                             btConstraintSolver* pSolver, btCollisionConfiguration* pCollisionConfiguration)
    : ModifiedWorldBase(pDispatcher, pBroadphase, pSolver, pCollisionConfiguration),
      m_DebugDrawCenter(0, 0, 0, 0),
      m_DebugDrawRadius(10.0f) {}

void ModifiedWorld::StoreDebugDrawCube(const btVector4& center, float radius) {
  m_DebugDrawCenter = center;
  m_DebugDrawRadius = radius;
}

void ModifiedWorld::ConcaveDrawBounds(const btTransform& worldTransform, btVector3& lo, btVector3& hi) const {
  const btVector3 center(m_DebugDrawCenter.x(), m_DebugDrawCenter.y(), m_DebugDrawCenter.z());
  // The transposed basis undoes an orthonormal rotation, so the camera's offset lands in the
  // shape's frame. For an unrotated object at (5, 0, 0) with the camera at the origin, local is
  // (-5, 0, 0).
  const btVector3 local = worldTransform.getBasis().transpose() * (center - worldTransform.getOrigin());
  const btVector3 radius(m_DebugDrawRadius, m_DebugDrawRadius, m_DebugDrawRadius);
  // The cube is axis-aligned in the shape's frame, not in world space. With radius 10, the example
  // above gives lo (-15, -10, -10) and hi (5, 10, 10).
  lo = local - radius;
  hi = local + radius;
}

void ModifiedWorldBase::debugDrawWorld() {
  btIDebugDraw* drawer = getDebugDrawer();
  if (!drawer) return;
  const int mode = drawer->getDebugMode();

  if (mode & btIDebugDraw::DBG_DrawContactPoints) {
    const btVector3 white(1, 1, 1);
    const int manifolds = getDispatcher()->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* manifold = getDispatcher()->getManifoldByIndexInternal(i);
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        // Every contact point of every manifold is drawn in white, at its world position on body
        // B.
        drawer->drawContactPoint(point.getPositionWorldOnB(), point.m_normalWorldOnB, point.getDistance(),
                                 point.getLifeTime(), white);
      }
    }
  }

  if (mode & btIDebugDraw::DBG_DrawWireframe) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* object = m_collisionObjects[i];
      if (object->getCollisionFlags() & btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT) continue;
      const btCollisionShape* shape = object->getCollisionShape();
      btVector3 aabbMin, aabbMax;
      WidenedAabb(shape, object->getWorldTransform(), aabbMin, aabbMax);
      // For rigid bodies the interpolation transform's bounds are merged in, so the box covers
      // both poses.
      if (object->getInternalType() == btCollisionObject::CO_RIGID_BODY) {
        btVector3 movedMin, movedMax;
        WidenedAabb(shape, object->getInterpolationWorldTransform(), movedMin, movedMax);
        aabbMin.setMin(movedMin);
        aabbMax.setMax(movedMax);
      }
      bool outside = false;
      // An object is culled only when it is separated from the box on some axis; touching counts
      // as inside.
      for (int axis = 0; axis < 3; ++axis)
        outside |= aabbMax[axis] < m_DebugDrawBoxMin[axis] || aabbMin[axis] > m_DebugDrawBoxMax[axis];
      if (outside) continue;
      debugDrawObject(object->getWorldTransform(), shape, ActivationColor(object->getActivationState()));
    }
  }

  if (mode & (btIDebugDraw::DBG_DrawConstraints | btIDebugDraw::DBG_DrawConstraintLimits)) {
    // Constraints are drawn from last to first.
    for (int i = getNumConstraints() - 1; i >= 0; --i) debugDrawConstraint(getConstraint(i));
  }

  if (mode & (btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb)) {
    // Actions draw under either the wireframe bit or the AABB bit.
    for (int i = 0; i < m_actions.size(); ++i) m_actions[i]->debugDraw(drawer);
  }
}

void ModifiedWorldBase::debugDrawObject(const btTransform& worldTransform, const btCollisionShape* shape,
                                    const btVector3& color) {
  const bool concave = shape->isConcave();
  // Only concave shapes and convex triangle meshes take the triangle path.
  if (!concave && shape->getShapeType() != CONVEX_TRIANGLEMESH_SHAPE_PROXYTYPE) {
    // Compounds come back here for each child, so concave children are bounded too.
    btDiscreteDynamicsWorld::debugDrawObject(worldTransform, shape, color);
    return;
  }
  btIDebugDraw* drawer = getDebugDrawer();
  if (!drawer) return;
  if (drawer->getDebugMode() & btIDebugDraw::DBG_DrawFrames) drawer->drawTransform(worldTransform, btScalar(0.1));
  TriangleLines lines(drawer, worldTransform, color);
  const btVector3 boxMin(m_DebugDrawBoxMin.x(), m_DebugDrawBoxMin.y(), m_DebugDrawBoxMin.z());
  const btVector3 boxMax(m_DebugDrawBoxMax.x(), m_DebugDrawBoxMax.y(), m_DebugDrawBoxMax.z());
  if (concave) {
    btVector3 lo, hi;
    ConcaveDrawBounds(worldTransform, lo, hi);
    // Concave shapes enumerate only the triangles within the camera cube in their own frame.
    static_cast<const btConcaveShape*>(shape)->processAllTriangles(&lines, lo, hi);
  } else {
    // Convex triangle meshes take the box corners as they are stored.
    static_cast<const btConvexTriangleMeshShape*>(shape)->getMeshInterface()->InternalProcessAllTriangles(
        &lines, boxMin, boxMax);
  }
}

namespace {

// Hands the triangle hits of a height field to the world's ray result callback, in world space
// and with the cell as the shape part and triangle index.
class BridgeTriangleRaycastCallback : public btTriangleRaycastCallback {
 public:
  BridgeTriangleRaycastCallback(const btVector3& from, const btVector3& to,
                                btCollisionWorld::RayResultCallback& resultCallback,
                                const btCollisionObject* collisionObject, const btTransform& objectTransform)
      : btTriangleRaycastCallback(from, to, resultCallback.m_flags),
        m_ResultCallback(resultCallback),
        m_CollisionObject(collisionObject),
        m_ObjectTransform(objectTransform) {}

  // The normal is rotated into world space by the basis alone, and the cell goes into the shape
  // info. The value returned becomes the hit fraction that the triangle raycast compares against
  // for later triangles.
  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId, int triangleIndex) override {
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = partId;
    shapeInfo.m_triangleIndex = triangleIndex;
    const btVector3 hitNormalWorld = m_ObjectTransform.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult rayResult(m_CollisionObject, &shapeInfo, hitNormalWorld, hitFraction);
    return m_ResultCallback.addSingleResult(rayResult, true);
  }

 private:
  btCollisionWorld::RayResultCallback& m_ResultCallback;
  const btCollisionObject* m_CollisionObject;
  btTransform m_ObjectTransform;
};

}  // namespace

void ModifiedWorldBase::rayTestHeightField(const btTransform& rayFromTrans, const btTransform& rayToTrans,
                                       btCollisionObject* collisionObject, const btCollisionShape* collisionShape,
                                       const btTransform& colObjWorldTransform,
                                       btCollisionWorld::RayResultCallback& resultCallback) {
  // Non-concave shapes and triangle meshes return at once, and the cast below lets through only
  // height fields.
  if (!collisionShape->isConcave() || collisionShape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
  const auto* heightField = dynamic_cast<const FourChannelHeightField*>(collisionShape);
  if (!heightField) return;
  // The inverse object transform puts both end points in the shape's frame, where the cells are
  // walked.
  const btTransform worldToLocal = colObjWorldTransform.inverse();
  const btVector3 from = worldToLocal * rayFromTrans.getOrigin();
  const btVector3 to = worldToLocal * rayToTrans.getOrigin();
  BridgeTriangleRaycastCallback callback(from, to, resultCallback, collisionObject, colObjWorldTransform);
  // The search starts from the closest fraction found so far, so that only nearer hits are
  // reported.
  callback.m_hitFraction = resultCallback.m_closestHitFraction;
  heightField->processCellsAlongRay(&callback, from, to);
}
