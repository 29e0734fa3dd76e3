// Building rigid-body records in the world and setting their transforms.
#include "engine/physics/RigidBody.h"

#include "engine/core/EngineCore.h"
#include "engine/core/MessageQueue.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsRecords.h"

// Floats 0-2, 4-6 and 8-10 become the basis rows, in that order, and 12-14 become the origin;
// floats 3, 7, 11 and 15 are never read.
btTransform TransformFromBlock(const PhysicsTransformBlock& block) {
  const float* m = block.m;
  btMatrix3x3 basis(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
  return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

void RigidBody_SetTransform(const btTransform& transform, RigidBody_Struct* body) {
  // Both body and its library body must exist; neither is checked.
  body->m_pBody->setWorldTransform(transform);
  if (!body->m_Dynamic) body->m_pBody->setInterpolationWorldTransform(transform);
}

RigidBody_Struct* RigidBody_CreateRecord(EngineCore& engine, CollisionShape_Struct* shape, float mass,
                                         Float3 position, Float3 xAxis, Float3 yAxis, bool dynamic,
                                         bool kinematic) {
  // Both the running flag and the world are required; the message is the only report, and the
  // caller gets null.
  if (!engine.m_Running || !engine.m_pDynamicsWorld) {
    engine.m_pMessageQueue->Insert(u"You can't create a rigid body before starting the engine.");
    return nullptr;
  }
  RigidBody_Struct* record = engine.RigidBody_GetMemory();
  if (!record) return nullptr;

  // Static and kinematic bodies have mass 0 and so no inertia.
  const btVector3 inertia = mass != 0.0f ? mass * CollisionShape_GetInertiaPerMass(shape) : btVector3(0, 0, 0);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape->m_pShape, inertia);
  record->m_pBody = new btRigidBody(info);
  record->m_LinearMass = mass;
  for (int i = 0; i < 3; ++i) record->m_LocalInertia[i] = inertia[i];
  // The user pointer leads back from the library body to this record, which is how
  // RigidBodyOfObject finds it.
  record->m_pBody->setUserPointer(record);
  if (kinematic) {
    record->m_pBody->setCollisionFlags(record->m_pBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body is moved through its transform, so it is kept from ever being deactivated.
    record->m_pBody->setActivationState(DISABLE_DEACTIVATION);
  }
  // Dynamic is still 0 here, so every new body gets its interpolation transform too.
  RigidBody_SetTransform(TransformFromBlock(MakeSystemFromAxes(position, xAxis, yAxis)), record);
  record->m_Dynamic = dynamic ? 1 : 0;
  engine.m_pDynamicsWorld->addRigidBody(record->m_pBody);

  record->m_pShape = shape;
  ++shape->Header.UseCount;
  ListNode_PushFront(&record->m_ShapeNode, record, &shape->m_pRigidBodies);
  record->m_pFollowingInstances = nullptr;

  // Entered in the dense list last, so that a refusal there releases a whole body.
  if (!engine.RigidBody_Append(record)) {
    engine.RigidBody_Delete(record);
    return nullptr;
  }
  return record;
}

RigidBody_Struct* RigidBodyOfObject(const btCollisionObject* object) {
  const btRigidBody* body = btRigidBody::upcast(object);
  if (!body) return nullptr;
  auto* record = static_cast<RigidBody_Struct*>(body->getUserPointer());
  // A user pointer counts only when its record owns this very body; otherwise the result is null.
  return record && record->m_pBody == body ? record : nullptr;
}
