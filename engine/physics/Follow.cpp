// Instances that follow rigid bodies: placing one instance at a body's pose, moving a body's
// followers, and the two Physics_ methods that move the followers of every awake body.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Instance.h"
#include "engine/render/InstanceRecords.h"

namespace {

// The body's pose into the instance; with scaling, each axis times the shape's scaling along it
// (the position is not scaled).
void PlaceAt(Instance_Struct* instance, const btTransform& t, const RigidBody_Struct* body, bool useLocalScaling) {
  // A body without a shape is still placed; only the scaling step is skipped.
  const btCollisionShape* shape = body->m_pShape ? body->m_pShape->m_pShape : nullptr;
  Instance_SetSystemFromTransform(t, instance);
  if (!useLocalScaling || !shape) return;
  const btVector3& scaling = shape->getLocalScaling();
  // m_System holds four floats per row. Only components 0 to 2 of the three axis rows are scaled,
  // so the fourth components and the position row 12 to 14 stay as they are. For example, scaling
  // (2, 3, 4) turns an X axis of (0, 0, 1) into (0, 0, 2).
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 3; ++i) instance->m_System[axis * 4 + i] *= scaling[axis];
}

template <class Place>
void ForEachFollower(RigidBody_Struct* body, Place&& place) {
  // Each node's owner is the following instance.
  for (ListNode* node = body->m_pFollowingInstances; node; node = node->pNext) {
    auto* instance = static_cast<Instance_Struct*>(node->pOwner);
    // Instances whose followed body has been cleared are passed over.
    if (instance && instance->m_pFollowedRigidBody) place(instance, instance->m_UseLocalScaling != 0);
  }
}

// The text given to QueueGuard for each nesting level. The world text is also queued directly when
// there is no world, which is what a call before the engine starts produces.
struct FollowTexts {
  const char16_t* world;
  const char16_t* followers;
};
constexpr FollowTexts kPlainTexts = {
    u"Access violation in Physics_LetInstancesFollowRigidBodies while iterating the dynamic array of non static rigid bodies. Report how you got this error if you found it in the latest version of the graphics engine.",
    u"Access violation in Physics_LetInstancesFollowRigidBodies while iterating the double link list of following instances. Report how you got this error if you found it in the latest version of the graphics engine."};
constexpr FollowTexts kInterpolatedTexts = {
    u"Access violation in Physics_LetInstancesFollowRigidBodies_Interpolated while iterating the dynamic array of non static rigid bodies. Report how you got this error if you found it in the latest version of the graphics engine.",
    u"Access violation in Physics_LetInstancesFollowRigidBodies_Interpolated while iterating the double link list of following instances. Report how you got this error if you found it in the latest version of the graphics engine."};

// Moves the followers of every body of the world that is neither sleeping nor out of the
// simulation; sleeping bodies keep their followers where they were last placed.
template <class Move>
void MoveAllFollowers(EngineCore& engine, const FollowTexts& texts, Move&& move) {
  MessageQueue* queue = engine.m_pMessageQueue;
  if (!engine.m_pDynamicsWorld) {  // no world before the engine starts
    queue->Insert(texts.world);
    return;
  }
  QueueGuard(queue, texts.world, [&] {
    const btCollisionObjectArray& objects = engine.m_pDynamicsWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      if (IsAsleep(objects[i])) continue;
      // Collision objects that give no engine body are passed over.
      RigidBody_Struct* body = RigidBodyOfObject(objects[i]);
      // Each body gets its own guard with the followers text, nested inside the guard for the walk
      // over the world.
      if (body) QueueGuard(queue, texts.followers, [&] { move(body); });
    }
  });
}

}  // namespace

// Static, kinematic and sleeping bodies return their current transform. Other bodies are
// integrated forward from it using the interpolation velocities over timeOffset times the hit
// fraction. For example, a velocity of (0, -10, 0) with offset 0.1 and hit fraction 1 gives a
// point 1 unit lower.
btTransform RigidBody_ExtrapolatedTransform(const RigidBody_Struct* body, float timeOffset) {
  const btRigidBody* b = body->m_pBody;
  if (b->isStaticOrKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) return b->getWorldTransform();
  btTransform moved;
  btTransformUtil::integrateTransform(b->getWorldTransform(), b->getInterpolationLinearVelocity(),
                                      b->getInterpolationAngularVelocity(), timeOffset * b->getHitFraction(), moved);
  return moved;
}

void RigidBody_PlaceInstance(RigidBody_Struct* body, Instance_Struct* instance, bool useLocalScaling) {
  PlaceAt(instance, body->m_pBody->getWorldTransform(), body, useLocalScaling);
}

// The instance comes before the body here, unlike RigidBody_PlaceInstance.
void RigidBody_PlaceInstance_Interpolated(Instance_Struct* instance, RigidBody_Struct* body, float timeOffset,
                                          bool useLocalScaling) {
  PlaceAt(instance, RigidBody_ExtrapolatedTransform(body, timeOffset), body, useLocalScaling);
}

void RigidBody_MoveFollowers(RigidBody_Struct* body) {
  ForEachFollower(body, [&](Instance_Struct* instance, bool scaling) { RigidBody_PlaceInstance(body, instance, scaling); });
}

void RigidBody_MoveFollowers_Interpolated(RigidBody_Struct* body, float timeOffset) {
  ForEachFollower(body, [&](Instance_Struct* instance, bool scaling) {
    RigidBody_PlaceInstance_Interpolated(instance, body, timeOffset, scaling);
  });
}

void RigidBody_DetachFollowers(EngineCore& engine, RigidBody_Struct* body) {
  for (ListNode* node = body->m_pFollowingInstances; node;) {
    // The next node is saved before this one is unlinked, and the walk continues from the saved
    // pointer.
    ListNode* next = node->pNext;
    auto* instance = static_cast<Instance_Struct*>(node->pOwner);
    // One use is released per follower. A body with two followers and a hinge drops from 3 uses to
    // 1.
    engine.ReleaseUse(body->Header);
    ListNode_Unlink(node, &body->m_pFollowingInstances);
    // Clearing the back pointer makes ForEachFollower skip this instance from now on.
    if (instance) instance->m_pFollowedRigidBody = nullptr;
    node = next;
  }
  body->m_pFollowingInstances = nullptr;
}

void CQUELMCtrl::Physics_LetInstancesFollowRigidBodies() {
  MoveAllFollowers(m_EngineCore, kPlainTexts, [](RigidBody_Struct* body) { RigidBody_MoveFollowers(body); });
}

void CQUELMCtrl::Physics_LetInstancesFollowRigidBodies_Interpolated(float TimeOffset) {
  // The offset is captured by value for the per-body moves.
  MoveAllFollowers(m_EngineCore, kInterpolatedTexts,
                   [TimeOffset](RigidBody_Struct* body) { RigidBody_MoveFollowers_Interpolated(body, TimeOffset); });
}

QUELM_DISPATCH_FAMILY(PhysicsFollow, Physics_LetInstancesFollowRigidBodies,
                      Physics_LetInstancesFollowRigidBodies_Interpolated)
