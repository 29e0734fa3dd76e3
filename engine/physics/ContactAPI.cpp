// Contact queries into the contact buffer (the contacts of the last step, all of them or one per
// touching pair, and the library's contact tests for one body and for two) and the ray query
// against a single body.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ModifiedWorld.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/RigidBody.h"

namespace {

// Reads the object's user pointer as a StructHeader and returns its ID; a null object or user
// pointer gives 0.
int ReferenceOf(const btCollisionObject* object) {
  auto* header = object ? static_cast<const StructHeader*>(object->getUserPointer()) : nullptr;
  return header ? header->ID : 0;
}

// Copies all four components, including w, into the entry's four-float field.
void CopyVector(float out[4], const btVector3& v) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
  out[3] = v.w();
}

// Calls visit for every manifold of the last step that is reported: one whose two bodies both
// sleep only when sleeping bodies are included (only the flag's low byte counts).
template <class Visit>
void ForEachReportedManifold(EngineCore& engine, BOOL includeSleeping, Visit&& visit) {
  btDispatcher* dispatcher = engine.m_pDispatcher;
  if (!dispatcher) return;  // no world before the engine starts
  // Only the low byte counts, so 256 leaves sleeping pairs out.
  const bool sleepingToo = (includeSleeping & 0xFF) != 0;
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    // A pair is skipped only when both bodies sleep; one awake body is enough to report it.
    if (!sleepingToo && IsAsleep(manifold->getBody0()) && IsAsleep(manifold->getBody1())) continue;
    visit(*manifold);
  }
}

// Fills only the two body IDs; position, normal and impulse are left for the caller.
ContactBufferEntry EntryOfPair(const btPersistentManifold& manifold) {
  ContactBufferEntry entry;
  entry.BodyA = ReferenceOf(manifold.getBody0());
  entry.BodyB = ReferenceOf(manifold.getBody1());
  return entry;
}

}  // namespace

int CQUELMCtrl::Physics_GetAllContactsFromLastStep_OutCB(BOOL IncludeContactsFromSleepingBodies) {
  // The buffer is cleared first, so a call before the engine starts returns 0 with nothing stale
  // left in it.
  m_ContactBuffer.Clear();
  ForEachReportedManifold(m_EngineCore, IncludeContactsFromSleepingBodies, [&](const btPersistentManifold& manifold) {
    // One entry per contact point, so a manifold with no points adds nothing.
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold.getContactPoint(p);
      ContactBufferEntry entry = EntryOfPair(manifold);
      CopyVector(entry.PositionOnB, point.m_positionWorldOnB);
      CopyVector(entry.NormalOnB, point.m_normalWorldOnB);
      entry.Impulse = point.m_appliedImpulse;
      m_ContactBuffer.Append(entry);
    }
  });
  return m_ContactBuffer.Count();
}

int CQUELMCtrl::Physics_GetAllPairSumContactsFromLastStep_OutCB(BOOL IncludeContactsFromSleepingBodies) {
  m_ContactBuffer.Clear();
  ForEachReportedManifold(m_EngineCore, IncludeContactsFromSleepingBodies, [&](const btPersistentManifold& manifold) {
    const int count = manifold.getNumContacts();
    // A manifold without points is skipped, which also keeps the average below from dividing by
    // zero.
    if (count == 0) return;
    btVector3 position(0, 0, 0), normal(0, 0, 0);
    float impulse = 0.0f;
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& point = manifold.getContactPoint(p);
      position += point.m_positionWorldOnB;
      normal += point.m_normalWorldOnB;
      impulse += point.m_appliedImpulse;
    }
    // Positions are averaged, normals summed and then normalized, and impulses summed. For
    // example, points at (0,0,0) and (2,0,0), both with normal (0,1,0) and with impulses 1 and 3,
    // give position (1,0,0), normal (0,1,0) and impulse 4.
    const Float3 unit = NormalizeVector({normal.x(), normal.y(), normal.z()});
    ContactBufferEntry entry = EntryOfPair(manifold);
    CopyVector(entry.PositionOnB, position * (1.0f / static_cast<float>(count)));
    CopyVector(entry.NormalOnB, btVector3(unit.x, unit.y, unit.z));
    entry.Impulse = impulse;
    m_ContactBuffer.Append(entry);
  });
  return m_ContactBuffer.Count();
}

int CQUELMCtrl::RigidBody_GetCollisionPointsFromBody_OutCB(int RigidBody) {
  // Cleared before the lookup, so a wrong reference leaves the buffer empty and returns 0.
  m_ContactBuffer.Clear();
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"RigidBody_GetCollisionPointsFromBody_OutCB", body)) return 0;
  // The buffer itself serves as the library's result callback and gathers what the test reports.
  m_EngineCore.m_pDynamicsWorld->contactTest(body.p->m_pBody, m_ContactBuffer);
  return m_ContactBuffer.Count();
}

int CQUELMCtrl::RigidBody_GetCollisionPointsBetweenBodies_OutCB(int RigidBodyA, int RigidBodyB) {
  m_ContactBuffer.Clear();
  RefParam<RigidBody_Struct> a{u"RigidBodyA", RigidBodyA};
  RefParam<RigidBody_Struct> b{u"RigidBodyB", RigidBodyB};
  if (!LookUp(u"RigidBody_GetCollisionPointsBetweenBodies_OutCB", a, b)) return 0;
  // As above, but only contacts between the two given bodies are gathered.
  m_EngineCore.m_pDynamicsWorld->contactPairTest(a.p->m_pBody, b.p->m_pBody, m_ContactBuffer);
  return m_ContactBuffer.Count();
}

int CQUELMCtrl::RigidBody_GetFirstIntersection_Out2V3(float Start_X, float Start_Y, float Start_Z, float End_X,
                                                      float End_Y, float End_Z, int RigidBody) {
  // Registers are cleared first, so a wrong reference or a miss leaves them cleared with a result
  // of 0.
  ClearRegisters();
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"RigidBody_GetFirstIntersection_Out2V3", body)) return 0;
  const btVector3 from(Start_X, Start_Y, Start_Z), to(End_X, End_Y, End_Z);
  // Keeps only the nearest hit along the segment from start to end.
  btCollisionWorld::ClosestRayResultCallback result(from, to);
  btTransform fromTransform(btMatrix3x3::getIdentity(), from), toTransform(btMatrix3x3::getIdentity(), to);
  btCollisionShape* shape = body.p->m_pBody->getCollisionShape();
  const btTransform& bodyTransform = body.p->m_pBody->getWorldTransform();

  // A segment that misses the body's box is refused before any shape work; an infinite plane
  // has no box to test.
  if (shape->getShapeType() != STATIC_PLANE_PROXYTYPE) {
    btVector3 minimum, maximum, boxNormal;
    shape->getAabb(bodyTransform, minimum, maximum);
    btScalar fraction = 1.0f;
    // btRayAabb reports whether the segment meets the box; the fraction and box normal it fills
    // are not used.
    if (!btRayAabb(from, to, minimum, maximum, fraction, boxNormal)) return 0;
  }
  // The body alone, through a stand-in object at its pose.
  btCollisionObject object;
  object.setWorldTransform(bodyTransform);
  object.setCollisionShape(shape);
  // Height-field bodies are tested through ModifiedWorld's own ray test, and every other shape
  // through the library's single-object test.
  if (body.p->m_pShape && body.p->m_pShape->m_Type == kShapeHeightField)
    ModifiedWorld::rayTestHeightField(fromTransform, toTransform, &object, shape, bodyTransform, result);
  else
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, &object, shape, bodyTransform, result);
  if (!result.hasHit()) return 0;
  const btVector3& point = result.m_hitPointWorld;
  const Float3 normal = NormalizeVector({result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(),
                                         result.m_hitNormalWorld.z()});
  // Registers 0 to 3 hold the hit point with w 0, and registers 4 to 6 the unit normal; a result
  // of 1 marks a hit.
  SetRegister1(point.x(), point.y(), point.z(), 0.0f);
  m_Registers[4] = normal.x;
  m_Registers[5] = normal.y;
  m_Registers[6] = normal.z;
  return 1;
}

QUELM_DISPATCH_FAMILY(Contact, Physics_GetAllContactsFromLastStep_OutCB, Physics_GetAllPairSumContactsFromLastStep_OutCB,
                      RigidBody_GetCollisionPointsFromBody_OutCB, RigidBody_GetCollisionPointsBetweenBodies_OutCB,
                      RigidBody_GetFirstIntersection_Out2V3)
