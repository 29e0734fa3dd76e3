// Physics transforms into instance systems. The rigid-body placements here are weak: the rigid
// bodies' own definitions take their place when they are linked in.
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btTransformUtil.h>

#include "engine/physics/PhysicsRecords.h"
#include "engine/render/Instance.h"
#include "engine/render/InstanceRecords.h"

namespace {

// The basis columns times the scaling (x, y, z) into the axes, the origin into the position.
void SetScaledSystem(const btTransform& transform, const btVector3& scaling, Instance_Struct* instance) {
  const btMatrix3x3& basis = transform.getBasis();
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) instance->m_System[4 * axis + k] = basis[k][axis] * scaling[axis];
  for (int k = 0; k < 3; ++k) instance->m_System[12 + k] = transform.getOrigin()[k];
}

void PlaceAt(const btTransform& transform, const RigidBody_Struct& body, Instance_Struct* instance,
             bool useLocalScaling) {
  const btCollisionShape* shape = body.m_pShape ? body.m_pShape->m_pShape : nullptr;
  if (useLocalScaling && shape)
    SetScaledSystem(transform, shape->getLocalScaling(), instance);
  else
    Instance_SetSystemFromTransform(transform, instance);
}

}  // namespace

void Instance_SetSystemFromTransform(const btTransform& transform, Instance_Struct* instance) {
  SetScaledSystem(transform, btVector3(1, 1, 1), instance);
}

__attribute__((weak)) void RigidBody_PlaceInstance(RigidBody_Struct* body, Instance_Struct* instance,
                                                   bool useLocalScaling) {
  if (!body->m_pBody) return;
  PlaceAt(body->m_pBody->getWorldTransform(), *body, instance, useLocalScaling);
}

__attribute__((weak)) void RigidBody_PlaceInstance_Interpolated(Instance_Struct* instance,
                                                                RigidBody_Struct* body, float timeOffset,
                                                                bool useLocalScaling) {
  const btRigidBody* rb = body->m_pBody;
  if (!rb) return;
  const bool resting = (rb->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT |
                                                   btCollisionObject::CF_KINEMATIC_OBJECT)) ||
                       rb->getActivationState() == ISLAND_SLEEPING;
  if (resting) {
    PlaceAt(rb->getWorldTransform(), *body, instance, useLocalScaling);
    return;
  }
  btTransform predicted;
  btTransformUtil::integrateTransform(rb->getWorldTransform(), rb->getInterpolationLinearVelocity(),
                                      rb->getInterpolationAngularVelocity(),
                                      timeOffset * rb->getHitFraction(), predicted);
  PlaceAt(predicted, *body, instance, useLocalScaling);
}
