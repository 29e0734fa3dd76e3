// The engine's one physics world, built when the device starts and released with everything
// else by EngineCore (in the reverse order of this creation), and its step.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/ListNode.h"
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
      NewModifiedWorld(engine.m_pDispatcher, engine.m_pBroadphase, engine.m_pSolver, engine.m_pCollisionConfiguration);
  engine.m_pDebugDrawer = new DebugDrawer(&engine, 0);
  engine.m_pDynamicsWorld->setDebugDrawer(engine.m_pDebugDrawer);
}

void RigidBody_RefreshBroadphasePairs(EngineCore& engine, RigidBody_Struct* body) {
  if (!body || !body->m_pBody || !body->m_pBody->getBroadphaseHandle()) return;
  engine.m_pBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->m_pBody->getBroadphaseHandle(),
                                                                       engine.m_pDispatcher);
}

namespace {

// Refreshes the pairs of every body on a list of a shape's bodies.
void RefreshBodies(EngineCore& engine, ListNode* bodies) {
  for (ListNode* node = bodies; node; node = node->pNext)
    RigidBody_RefreshBroadphasePairs(engine, static_cast<RigidBody_Struct*>(node->pOwner));
}

// Empties a list of modified records, working on each before it is unlinked.
template <class Work>
void DrainList(ListNode** ppHead, Work&& work) {
  for (ListNode* node = *ppHead; node;) {
    ListNode* next = node->pNext;
    work(node->pOwner);
    ListNode_Unlink(node, ppHead);
    node = next;
  }
}

}  // namespace

void EngineCore::Physics_Step(float timeStep) {
  if (!m_pDynamicsWorld) return;
  QueueGuard(m_pMessageQueue,
             u"Access violation in Physics_Step while iterating the double link list of modified CPU surfaces. "
             u"Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               DrainList(&m_pModifiedCPUSurfaces, [&](void* owner) {
                 auto* surface = static_cast<CPUSurface_Struct*>(owner);
                 for (ListNode* shape = surface->m_pHeightFieldShapes; shape; shape = shape->pNext)
                   RefreshBodies(*this, static_cast<CollisionShape_Struct*>(shape->pOwner)->m_pRigidBodies);
               });
             });
  QueueGuard(m_pMessageQueue,
             u"Access violation in Physics_Step while iterating the double link list of modified collision shapes. "
             u"Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               DrainList(&m_pModifiedCollisionShapes, [&](void* owner) {
                 RefreshBodies(*this, static_cast<CollisionShape_Struct*>(owner)->m_pRigidBodies);
               });
             });
  // With no substeps the library makes one step of exactly timeStep; the fixed step is unused.
  QueueGuard(m_pMessageQueue,
             u"Access violation in Physics_Step while calling stepSimulation in the Bullet physics engine. "
             u"Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { m_pDynamicsWorld->stepSimulation(timeStep, 0, 1.0f / 60.0f); });
}
