// The RigidBody_ methods: creation and deletion, transforms, forces and impulses, velocities,
// damping, sleeping, friction, restitution, mass and inertia, and the host's user data.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/RigidBody.h"

namespace {

// The floor for a dynamic body's mass, both at creation and in RigidBody_Dynamic_SetLinearMass.
// The checks are written as !(mass >= kMinimumMass), so a mass that is not a number is raised to
// it as well.
constexpr float kMinimumMass = 0.00001f;

RigidBody_Struct* FindBody(CQUELMCtrl& c, const char16_t* method, int id) {
  // Any report of a wrong id comes from LookUp; the callers here add none of their own and just
  // return their default.
  RefParam<RigidBody_Struct> body{u"RigidBody", id};
  return c.LookUp(method, body) ? body.p : nullptr;
}

// The body when it is dynamic; null after the reference message or the method's refusal.
RigidBody_Struct* FindDynamicBody(CQUELMCtrl& c, const char16_t* method, int id, const char16_t* notDynamic) {
  RigidBody_Struct* body = FindBody(c, method, id);
  // Static and kinematic bodies both have m_Dynamic 0, so both get the refusal.
  if (body && !body->m_Dynamic) {
    c.Queue().Insert(notDynamic);
    return nullptr;
  }
  return body;
}

// Looks the body up, then refuses with refusal unless valid, then sets.
template <class Set>
void SetChecked(CQUELMCtrl& c, const char16_t* method, int id, bool valid, const char16_t* refusal, Set&& set) {
  // The reference is checked before the value, so a wrong id with a bad value reports only the id.
  // Callers that accept every value pass true with a null refusal, which is then never inserted.
  RigidBody_Struct* body = FindBody(c, method, id);
  if (!body) return;
  if (!valid) {
    c.Queue().Insert(refusal);
    return;
  }
  set(*body->m_pBody);
}

// 0.0 for a wrong reference.
template <class Get>
float GetFloat(CQUELMCtrl& c, const char16_t* method, int id, Get&& get) {
  RigidBody_Struct* body = FindBody(c, method, id);
  // The getter's result is converted to float for the return.
  return body ? static_cast<float>(get(*body)) : 0.0f;
}

// Clears the registers, then writes the vector into X1, Y1, Z1 when the body exists.
template <class Get>
void GetVector(CQUELMCtrl& c, const char16_t* method, int id, Get&& get) {
  // Cleared before the lookup, so after a wrong id the registers do not still hold the previous
  // call's output.
  c.ClearRegisters();
  RigidBody_Struct* body = FindBody(c, method, id);
  if (!body) return;
  const btVector3 v = get(*body);
  // The fourth register component is written as 0.
  c.SetRegister1(v.x(), v.y(), v.z(), 0.0f);
}

int Create(CQUELMCtrl& c, const char16_t* method, int shapeId, float mass, Float3 position, Float3 xAxis,
           Float3 yAxis, bool dynamic, bool kinematic) {
  RefParam<CollisionShape_Struct> shape{u"CollisionShape", shapeId};
  // A wrong shape id returns 0, the id this API gives for no body.
  if (!c.LookUp(method, shape)) return 0;
  // A record that has lost its library shape (a compound's child once the compound is gone) can
  // carry no body: every query of the body would meet a null shape.
  const btCollisionShape* s = shape.p->m_pShape;
  if (!s) {
    // Reported through CheckReference with a false result, and no body is made.
    c.CheckReference(method, false, u"CollisionShape", shapeId, u"CollisionShape");
    return 0;
  }
  // Only dynamic creation checks the shape and the mass; static and kinematic bodies take concave
  // shapes freely.
  if (dynamic) {
    // Height fields and static planes; the library counts its gimpact meshes as concave too,
    // though they can move.
    if (s->isConcave() && s->getShapeType() != GIMPACT_SHAPE_PROXYTYPE) {
      c.Queue().Insert(u"RigidBody_Create_Dynamic: Dynamic rigid bodies can not use static shapes.");
      return 0;
    }
    // Zero, negative or not-a-number masses are raised to 0.00001 with a message, and the body is
    // still made; for example, Create_Dynamic with mass 0 yields a body of mass 0.00001.
    if (!(mass >= kMinimumMass)) {
      mass = kMinimumMass;
      c.Queue().Insert(u"RigidBody_Create_Dynamic: The mass in dynamic bodies must be at least 0.00001. The mass have been set to the minimum.");
    }
  }
  // The static and kinematic creators pass mass 0, so those bodies get zero inertia.
  RigidBody_Struct* body =
      RigidBody_CreateRecord(c.m_EngineCore, shape.p, mass, position, xAxis, yAxis, dynamic, kinematic);
  // A null from the record builder comes back as id 0, whether the engine was stopped or a record
  // was refused.
  return body ? c.m_EngineCore.IDFromPointer(body) : 0;
}

template <class Apply>
void ApplyToDynamic(CQUELMCtrl& c, const char16_t* method, int id, const char16_t* notDynamic, Apply&& apply) {
  // A wrong id ends quietly after the lookup; a body that is not dynamic gets the method's own
  // message, and nothing is applied.
  if (RigidBody_Struct* body = FindDynamicBody(c, method, id, notDynamic)) apply(*body->m_pBody);
}

// The library applies new mass properties to its world inertia only at the next step; the
// tensor is brought up to date here so that an impulse given before that step meets the inertia
// just set.
void SetMassProps(RigidBody_Struct& body, float mass, const btVector3& inertia) {
  body.m_pBody->setMassProps(mass, inertia);
  body.m_pBody->updateInertiaTensor();
}

}  // namespace

void CQUELMCtrl::RigidBody_Delete(int RigidBody) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_Delete", RigidBody);
  if (!body) return;
  // Followers let go first; a body that constraints still join stays, without them.
  RigidBody_DetachFollowers(m_EngineCore, body);
  m_EngineCore.RigidBody_Delete(body);
}

int CQUELMCtrl::RigidBody_Create_Static(int CollisionShape, float Pos_X, float Pos_Y, float Pos_Z, float XAxis_X,
                                        float XAxis_Y, float XAxis_Z, float YAxis_X, float YAxis_Y, float YAxis_Z) {
  // A static body: mass 0, neither dynamic nor kinematic.
  return Create(*this, u"RigidBody_Create_Static", CollisionShape, 0.0f, {Pos_X, Pos_Y, Pos_Z},
                {XAxis_X, XAxis_Y, XAxis_Z}, {YAxis_X, YAxis_Y, YAxis_Z}, false, false);
}

int CQUELMCtrl::RigidBody_Create_Kinematic(int CollisionShape, float Pos_X, float Pos_Y, float Pos_Z, float XAxis_X,
                                           float XAxis_Y, float XAxis_Z, float YAxis_X, float YAxis_Y, float YAxis_Z) {
  // Mass 0 and not dynamic, but flagged kinematic, so the record builder marks it kinematic and
  // keeps it from deactivating.
  return Create(*this, u"RigidBody_Create_Kinematic", CollisionShape, 0.0f, {Pos_X, Pos_Y, Pos_Z},
                {XAxis_X, XAxis_Y, XAxis_Z}, {YAxis_X, YAxis_Y, YAxis_Z}, false, true);
}

int CQUELMCtrl::RigidBody_Create_Dynamic(int CollisionShape, float Mass, float Pos_X, float Pos_Y, float Pos_Z,
                                         float XAxis_X, float XAxis_Y, float XAxis_Z, float YAxis_X, float YAxis_Y,
                                         float YAxis_Z) {
  // The only creator that passes a mass and dynamic true, so it alone meets the static-shape and
  // minimum-mass checks.
  return Create(*this, u"RigidBody_Create_Dynamic", CollisionShape, Mass, {Pos_X, Pos_Y, Pos_Z},
                {XAxis_X, XAxis_Y, XAxis_Z}, {YAxis_X, YAxis_Y, YAxis_Z}, true, false);
}

// ---- transforms ----

void CQUELMCtrl::RigidBody_GetTransformation_OutM4(int RigidBody) {
  // Cleared first, so a wrong id returns the registers cleared.
  ClearRegisters();
  if (RigidBody_Struct* body = FindBody(*this, u"RigidBody_GetTransformation_OutM4", RigidBody))
    SetRegistersFromTransform(body->m_pBody->getWorldTransform());
}

void CQUELMCtrl::RigidBody_GetTransformation_Interpolated_OutM4(int RigidBody, float TimeOffset) {
  ClearRegisters();
  // The pose is moved on from the last step by TimeOffset; static, kinematic and sleeping bodies
  // return their world transform unchanged.
  if (RigidBody_Struct* body = FindBody(*this, u"RigidBody_GetTransformation_Interpolated_OutM4", RigidBody))
    SetRegistersFromTransform(RigidBody_ExtrapolatedTransform(body, TimeOffset));
}

void CQUELMCtrl::RigidBody_SetTransformation(int RigidBody, float Pos_X, float Pos_Y, float Pos_Z, float XAxis_X,
                                             float XAxis_Y, float XAxis_Z, float YAxis_X, float YAxis_Y,
                                             float YAxis_Z) {
  // The position and two axes go through MakeSystemFromAxes and TransformFromBlock, as at
  // creation.
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_SetTransformation", RigidBody);
  if (!body) return;
  // The new transform also becomes the interpolation transform of a body that is not dynamic.
  RigidBody_SetTransform(TransformFromBlock(MakeSystemFromAxes({Pos_X, Pos_Y, Pos_Z}, {XAxis_X, XAxis_Y, XAxis_Z},
                                                               {YAxis_X, YAxis_Y, YAxis_Z})),
                         body);
  // The followers are placed at once with the new pose.
  RigidBody_MoveFollowers(body);
}

void CQUELMCtrl::RigidBody_SetPosition(int RigidBody, float X, float Y, float Z) {
  ClearRegisters();
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_SetPosition", RigidBody);
  if (!body) return;
  // Only the origin is replaced; the rotation stays. Unlike RigidBody_SetTransformation, no
  // followers are moved here.
  btTransform t = body->m_pBody->getWorldTransform();
  t.setOrigin(btVector3(X, Y, Z));
  RigidBody_SetTransform(t, body);
}

void CQUELMCtrl::RigidBody_GetPosition_OutV3(int RigidBody) {
  // The origin of the current world transform, without the extrapolation of the interpolated
  // getter.
  GetVector(*this, u"RigidBody_GetPosition_OutV3", RigidBody,
            [](RigidBody_Struct& b) { return b.m_pBody->getWorldTransform().getOrigin(); });
}

void CQUELMCtrl::RigidBody_GetBoundingBoxMinimum_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetBoundingBoxMinimum_OutV3", RigidBody, [](RigidBody_Struct& b) {
    btVector3 minimum, maximum;
    // The shape's bound at the current world transform, computed on request; the maximum is
    // dropped here, and the minimum in the next method.
    b.m_pBody->getCollisionShape()->getAabb(b.m_pBody->getWorldTransform(), minimum, maximum);
    return minimum;
  });
}

void CQUELMCtrl::RigidBody_GetBoundingBoxMaximum_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetBoundingBoxMaximum_OutV3", RigidBody, [](RigidBody_Struct& b) {
    btVector3 minimum, maximum;
    b.m_pBody->getCollisionShape()->getAabb(b.m_pBody->getWorldTransform(), minimum, maximum);
    return maximum;
  });
}

// ---- sleeping and activation ----

void CQUELMCtrl::RigidBody_SetLinearSleepingThreshold(int RigidBody, float LinearTreshold) {
  // Zero or a negative threshold is refused, with a hint to disable deactivation instead; the
  // angular threshold is read back so that it stays as it was.
  SetChecked(*this, u"RigidBody_SetLinearSleepingThreshold", RigidBody, LinearTreshold > 0.0f,
             u"RigidBody_SetLinearSleepingThreshold: LinearTreshold must be greater than zero. Disable deactivation using RigidBody_SetActivationState if you don't want the rigid body to deactivate.",
             [&](btRigidBody& b) { b.setSleepingThresholds(LinearTreshold, b.getAngularSleepingThreshold()); });
}

void CQUELMCtrl::RigidBody_SetAngularSleepingThreshold(int RigidBody, float AngularTreshold) {
  // The mirror of the linear setter: the linear threshold is read back and kept.
  SetChecked(*this, u"RigidBody_SetAngularSleepingThreshold", RigidBody, AngularTreshold > 0.0f,
             u"RigidBody_SetAngularSleepingThreshold: AngularTreshold must be greater than zero. Disable deactivation using RigidBody_SetActivationState if you don't want the rigid body to deactivate.",
             [&](btRigidBody& b) { b.setSleepingThresholds(b.getLinearSleepingThreshold(), AngularTreshold); });
}

// These getters return 0.0 for a wrong id, a value the setters never store, since they keep
// thresholds above zero.
float CQUELMCtrl::RigidBody_GetLinearSleepingThreshold(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetLinearSleepingThreshold", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getLinearSleepingThreshold(); });
}

float CQUELMCtrl::RigidBody_GetAngularSleepingThreshold(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetAngularSleepingThreshold", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getAngularSleepingThreshold(); });
}

int CQUELMCtrl::RigidBody_GetActivationState(int RigidBody) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_GetActivationState", RigidBody);
  // 0 for a wrong id, below the valid states 1 to 5.
  return body ? body->m_pBody->getActivationState() : 0;
}

void CQUELMCtrl::RigidBody_SetActivationState(int RigidBody, int ActivationState) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_SetActivationState", RigidBody);
  if (!body) return;
  // Values outside 1 to 5, the range from ACTIVE_TAG to DISABLE_SIMULATION, are refused before
  // anything changes.
  if (ActivationState < ACTIVE_TAG || ActivationState > DISABLE_SIMULATION) {
    Queue().Insert(u"RigidBody_SetActivationState: Invalid activation state. Use 1 for ACTIVE_TAG, 2 for ISLAND_SLEEPING, 3 for WANTS_DEACTIVATION, 4 for DISABLE_DEACTIVATION or 5 for DISABLE_SIMULATION.");
    return;
  }
  body->m_pBody->setActivationState(ActivationState);
  // For a body that is neither static nor kinematic, the library's activate also zeroes its
  // deactivation time, so the count toward sleeping starts over.
  if (ActivationState == ACTIVE_TAG) body->m_pBody->activate(false);
  // The per-frame follow skips bodies in these states, so their followers are placed now.
  if (ActivationState == ISLAND_SLEEPING || ActivationState == DISABLE_SIMULATION) RigidBody_MoveFollowers(body);
}

// ---- forces and impulses ----

void CQUELMCtrl::RigidBody_Dynamic_ApplyForce_Linear(int RigidBody, float Acc_X, float Acc_Y, float Acc_Z) {
  // Forces and torques add to what the library accumulates for the next step; nothing is applied
  // to a body that is not dynamic.
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyForce_Linear", RigidBody,
                 u"RigidBody_Dynamic_ApplyForce_Linear: RigidBody is not dynamic.",
                 [&](btRigidBody& b) { b.applyCentralForce(btVector3(Acc_X, Acc_Y, Acc_Z)); });
}

void CQUELMCtrl::RigidBody_Dynamic_ApplyForce_Angular(int RigidBody, float Acc_X, float Acc_Y, float Acc_Z) {
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyForce_Angular", RigidBody,
                 u"RigidBody_Dynamic_ApplyForce_Angular: RigidBody is not dynamic.",
                 [&](btRigidBody& b) { b.applyTorque(btVector3(Acc_X, Acc_Y, Acc_Z)); });
}

void CQUELMCtrl::RigidBody_Dynamic_ApplyForce_Point(int RigidBody, float Acc_X, float Acc_Y, float Acc_Z,
                                                    float Pos_X, float Pos_Y, float Pos_Z) {
  // The library reads the second vector as an offset from the body's centre of mass; Pos is passed
  // on unchanged, not converted from world space as in RigidBody_GetVelocityAtPoint_OutV3.
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyForce_Point", RigidBody,
                 u"RigidBody_Dynamic_ApplyForce_Point: RigidBody is not dynamic.", [&](btRigidBody& b) {
                   b.applyForce(btVector3(Acc_X, Acc_Y, Acc_Z), btVector3(Pos_X, Pos_Y, Pos_Z));
                 });
}

void CQUELMCtrl::RigidBody_Dynamic_ApplyImpulse_Linear(int RigidBody, float Vel_X, float Vel_Y, float Vel_Z) {
  // Impulses change the velocities at once rather than at the next step.
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyImpulse_Linear", RigidBody,
                 u"RigidBody_Dynamic_ApplyImpulse_Linear: RigidBody is not dynamic.",
                 [&](btRigidBody& b) { b.applyCentralImpulse(btVector3(Vel_X, Vel_Y, Vel_Z)); });
}

void CQUELMCtrl::RigidBody_Dynamic_ApplyImpulse_Angular(int RigidBody, float Vel_X, float Vel_Y, float Vel_Z) {
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyImpulse_Angular", RigidBody,
                 u"RigidBody_Dynamic_ApplyImpulse_Angular: RigidBody is not dynamic.",
                 [&](btRigidBody& b) { b.applyTorqueImpulse(btVector3(Vel_X, Vel_Y, Vel_Z)); });
}

void CQUELMCtrl::RigidBody_Dynamic_ApplyImpulse_Point(int RigidBody, float Vel_X, float Vel_Y, float Vel_Z,
                                                      float Pos_X, float Pos_Y, float Pos_Z) {
  // As with the point force, Pos goes to the library unchanged, as an offset from the centre of
  // mass.
  ApplyToDynamic(*this, u"RigidBody_Dynamic_ApplyImpulse_Point", RigidBody,
                 u"RigidBody_Dynamic_ApplyImpulse_Point: RigidBody is not dynamic.", [&](btRigidBody& b) {
                   b.applyImpulse(btVector3(Vel_X, Vel_Y, Vel_Z), btVector3(Pos_X, Pos_Y, Pos_Z));
                 });
}

// ---- damping and velocities ----

void CQUELMCtrl::RigidBody_SetLinearDamping(int RigidBody, float LinearDamping) {
  // Damping outside 0 to 1, or not a number, fails the check and is refused; the angular damping
  // is read back and kept.
  SetChecked(*this, u"RigidBody_SetLinearDamping", RigidBody, LinearDamping >= 0.0f && LinearDamping <= 1.0f,
             u"RigidBody_SetLinearDamping: LinearDamping must be from 0 to 1.",
             [&](btRigidBody& b) { b.setDamping(LinearDamping, b.getAngularDamping()); });
}

void CQUELMCtrl::RigidBody_SetAngularDamping(int RigidBody, float AngularDamping) {
  // The linear damping is read back and kept.
  SetChecked(*this, u"RigidBody_SetAngularDamping", RigidBody, AngularDamping >= 0.0f && AngularDamping <= 1.0f,
             u"RigidBody_SetAngularDamping: AngularDamping must be from 0 to 1.",
             [&](btRigidBody& b) { b.setDamping(b.getLinearDamping(), AngularDamping); });
}

float CQUELMCtrl::RigidBody_GetLinearDamping(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetLinearDamping", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getLinearDamping(); });
}

float CQUELMCtrl::RigidBody_GetAngularDamping(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetAngularDamping", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getAngularDamping(); });
}

// X1, Y1 and Z1 get the body's current linear velocity; the registers stay cleared for a wrong id.
void CQUELMCtrl::RigidBody_GetLinearVelocity_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetLinearVelocity_OutV3", RigidBody,
            [](RigidBody_Struct& b) { return b.m_pBody->getLinearVelocity(); });
}

void CQUELMCtrl::RigidBody_GetAngularVelocity_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetAngularVelocity_OutV3", RigidBody,
            [](RigidBody_Struct& b) { return b.m_pBody->getAngularVelocity(); });
}

void CQUELMCtrl::RigidBody_SetLinearVelocity(int RigidBody, float Vel_X, float Vel_Y, float Vel_Z) {
  // Every value is accepted, for any kind of body, static and kinematic ones included.
  SetChecked(*this, u"RigidBody_SetLinearVelocity", RigidBody, true, nullptr,
             [&](btRigidBody& b) { b.setLinearVelocity(btVector3(Vel_X, Vel_Y, Vel_Z)); });
}

void CQUELMCtrl::RigidBody_SetAngularVelocity(int RigidBody, float Vel_X, float Vel_Y, float Vel_Z) {
  SetChecked(*this, u"RigidBody_SetAngularVelocity", RigidBody, true, nullptr,
             [&](btRigidBody& b) { b.setAngularVelocity(btVector3(Vel_X, Vel_Y, Vel_Z)); });
}

void CQUELMCtrl::RigidBody_GetVelocityAtPoint_OutV3(int RigidBody, float WorldSpacePoint_X, float WorldSpacePoint_Y,
                                                    float WorldSpacePoint_Z) {
  GetVector(*this, u"RigidBody_GetVelocityAtPoint_OutV3", RigidBody, [&](RigidBody_Struct& b) {
    const btVector3 point(WorldSpacePoint_X, WorldSpacePoint_Y, WorldSpacePoint_Z);
    // The world point becomes an offset from the world transform's origin, the form the library's
    // velocity query takes.
    return b.m_pBody->getVelocityInLocalPoint(point - b.m_pBody->getWorldTransform().getOrigin());
  });
}

void CQUELMCtrl::RigidBody_SetContinuousCollisionDetectionMotionTreshold(int RigidBody, float Treshold) {
  // Zero is refused as well as negative values.
  SetChecked(*this, u"RigidBody_SetContinuousCollisionDetectionMotionTreshold", RigidBody, Treshold > 0.0f,
             u"RigidBody_SetContinuousCollisionDetectionMotionTreshold: Treshold must be greater than zero.",
             [&](btRigidBody& b) { b.setCcdMotionThreshold(Treshold); });
}

float CQUELMCtrl::RigidBody_GetContinuousCollisionDetectionMotionTreshold(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetContinuousCollisionDetectionMotionTreshold", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getCcdMotionThreshold(); });
}

// ---- surface properties ----

void CQUELMCtrl::RigidBody_SetFriction(int RigidBody, float Friction) {
  // Friction 0 is allowed; negative values and not-a-number are refused.
  SetChecked(*this, u"RigidBody_SetFriction", RigidBody, Friction >= 0.0f,
             u"RigidBody_SetFriction: Friction must be at least zero.",
             [&](btRigidBody& b) { b.setFriction(Friction); });
}

float CQUELMCtrl::RigidBody_GetFriction(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetFriction", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getFriction(); });
}

void CQUELMCtrl::RigidBody_SetAnisotropicFriction(int RigidBody, float Friction_X, float Friction_Y, float Friction_Z) {
  // All three components are checked together, and one negative component refuses the whole
  // vector.
  SetChecked(*this, u"RigidBody_SetAnisotropicFriction", RigidBody,
             Friction_X >= 0.0f && Friction_Y >= 0.0f && Friction_Z >= 0.0f,
             u"RigidBody_SetAnisotropicFriction: Each element in the anisotropic friction must be at least zero.",
             [&](btRigidBody& b) { b.setAnisotropicFriction(btVector3(Friction_X, Friction_Y, Friction_Z)); });
}

void CQUELMCtrl::RigidBody_GetAnisotropicFriction_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetAnisotropicFriction_OutV3", RigidBody,
            [](RigidBody_Struct& b) { return b.m_pBody->getAnisotropicFriction(); });
}

void CQUELMCtrl::RigidBody_SetRestitution(int RigidBody, float Restitution) {
  // Clamped silently; a value that is not a number counts as 0.
  const float clamped = !(Restitution >= 0.0f) ? 0.0f : (Restitution > 1.0f ? 1.0f : Restitution);
  // Always accepted, since the value was clamped above: for example, 1.5 is set as 1 and -0.2 as
  // 0.
  SetChecked(*this, u"RigidBody_SetRestitution", RigidBody, true, nullptr,
             [&](btRigidBody& b) { b.setRestitution(clamped); });
}

float CQUELMCtrl::RigidBody_GetRestitution(int RigidBody) {
  return GetFloat(*this, u"RigidBody_GetRestitution", RigidBody,
                  [](RigidBody_Struct& b) { return b.m_pBody->getRestitution(); });
}

// ---- mass and inertia ----

void CQUELMCtrl::RigidBody_Dynamic_SetLinearMass(int RigidBody, float LinearMass) {
  RigidBody_Struct* body =
      FindDynamicBody(*this, u"RigidBody_Dynamic_SetLinearMass", RigidBody,
                      u"RigidBody_Dynamic_SetLinearMass: You can only set the mass for dynamic bodies.");
  if (!body) return;
  // The same floor as at creation: for example, 0 becomes 0.00001, with a message, and the call
  // goes on.
  if (!(LinearMass >= kMinimumMass)) {
    LinearMass = kMinimumMass;
    Queue().Insert(u"RigidBody_Dynamic_SetLinearMass: The mass in dynamic bodies must be at least 0.00001. The mass have been set to the minimum.");
  }
  // The inertia is kept as it is, not rescaled with the mass.
  body->m_LinearMass = LinearMass;
  // Raising a mass of 2 to 4 with inertia (1, 1, 1) halves the linear response to a force but
  // leaves the angular response as it was.
  SetMassProps(*body, LinearMass, btVector3(body->m_LocalInertia[0], body->m_LocalInertia[1], body->m_LocalInertia[2]));
}

float CQUELMCtrl::RigidBody_GetLinearMass(int RigidBody) {
  // The stored mass, which for static and kinematic bodies is the 0 they were made with.
  return GetFloat(*this, u"RigidBody_GetLinearMass", RigidBody, [](RigidBody_Struct& b) { return b.m_LinearMass; });
}

void CQUELMCtrl::RigidBody_Dynamic_SetLocalInertia(int RigidBody, float LocalInertia_X, float LocalInertia_Y,
                                                   float LocalInertia_Z) {
  RigidBody_Struct* body =
      FindDynamicBody(*this, u"RigidBody_Dynamic_SetLocalInertia", RigidBody,
                      u"RigidBody_Dynamic_SetLocalInertia: You can only set the mass for dynamic bodies.");
  if (!body) return;
  // Zero is allowed per component; a negative or not-a-number component refuses all three, and
  // nothing is stored.
  if (!(LocalInertia_X >= 0.0f && LocalInertia_Y >= 0.0f && LocalInertia_Z >= 0.0f)) {
    Queue().Insert(u"RigidBody_Dynamic_SetLocalInertia: Each element in the local inertia must be at least zero.");
    return;
  }
  body->m_LocalInertia[0] = LocalInertia_X;
  body->m_LocalInertia[1] = LocalInertia_Y;
  body->m_LocalInertia[2] = LocalInertia_Z;
  // The stored mass is reused, so only the inertia changes.
  SetMassProps(*body, body->m_LinearMass, btVector3(LocalInertia_X, LocalInertia_Y, LocalInertia_Z));
}

void CQUELMCtrl::RigidBody_GetLocalInertia_OutV3(int RigidBody) {
  GetVector(*this, u"RigidBody_GetLocalInertia_OutV3", RigidBody, [](RigidBody_Struct& b) {
    // Read from the record's own copy, the values last set at creation or by
    // RigidBody_Dynamic_SetLocalInertia.
    return btVector3(b.m_LocalInertia[0], b.m_LocalInertia[1], b.m_LocalInertia[2]);
  });
}

// ---- shape and user data ----

int CQUELMCtrl::RigidBody_GetCollisionShape(int RigidBody) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_GetCollisionShape", RigidBody);
  // A wrong id gives -1 here, where the creators use 0 for no body.
  return body ? m_EngineCore.IDFromPointer(body->m_pShape) : -1;
}

void CQUELMCtrl::RigidBody_SetUserData(int RigidBody, int Index, int newValue) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_SetUserData", RigidBody);
  if (!body) return;
  // The cast turns a negative index into a large unsigned value, so one test covers both ends: -1
  // becomes 4294967295 and is refused, like 8.
  if (static_cast<unsigned>(Index) > 7u) {
    Queue().Insert(u"RigidBody_SetUserData: Index is out of the bound from 0 to 7.");
    return;
  }
  // Eight slots per body, at indexes 0 to 7.
  body->m_BodyUserData[Index] = newValue;
}

int CQUELMCtrl::RigidBody_GetUserData(int RigidBody, int Index) {
  RigidBody_Struct* body = FindBody(*this, u"RigidBody_GetUserData", RigidBody);
  if (!body) return -1;
  // The same single unsigned test as in the setter; a refused index returns -1, as a wrong id
  // does.
  if (static_cast<unsigned>(Index) > 7u) {
    Queue().Insert(u"RigidBody_GetUserData: Index is out of the bound from 0 to 7.");
    return -1;
  }
  return body->m_BodyUserData[Index];
}

QUELM_DISPATCH_FAMILY(RigidBody, RigidBody_Delete, RigidBody_Create_Static, RigidBody_Create_Kinematic,
                      RigidBody_Create_Dynamic, RigidBody_GetTransformation_OutM4,
                      RigidBody_GetTransformation_Interpolated_OutM4, RigidBody_SetTransformation,
                      RigidBody_SetPosition, RigidBody_GetPosition_OutV3, RigidBody_GetBoundingBoxMinimum_OutV3,
                      RigidBody_GetBoundingBoxMaximum_OutV3, RigidBody_SetLinearSleepingThreshold,
                      RigidBody_SetAngularSleepingThreshold, RigidBody_GetLinearSleepingThreshold,
                      RigidBody_GetAngularSleepingThreshold, RigidBody_GetActivationState,
                      RigidBody_SetActivationState)
QUELM_DISPATCH_FAMILY(RigidBodyMotion, RigidBody_Dynamic_ApplyForce_Linear, RigidBody_Dynamic_ApplyForce_Angular,
                      RigidBody_Dynamic_ApplyForce_Point, RigidBody_Dynamic_ApplyImpulse_Linear,
                      RigidBody_Dynamic_ApplyImpulse_Angular, RigidBody_Dynamic_ApplyImpulse_Point,
                      RigidBody_SetLinearDamping, RigidBody_SetAngularDamping, RigidBody_GetLinearDamping,
                      RigidBody_GetAngularDamping, RigidBody_GetLinearVelocity_OutV3,
                      RigidBody_GetAngularVelocity_OutV3, RigidBody_SetLinearVelocity, RigidBody_SetAngularVelocity,
                      RigidBody_GetVelocityAtPoint_OutV3, RigidBody_SetContinuousCollisionDetectionMotionTreshold,
                      RigidBody_GetContinuousCollisionDetectionMotionTreshold)
QUELM_DISPATCH_FAMILY(RigidBodyProperties, RigidBody_SetFriction, RigidBody_GetFriction,
                      RigidBody_SetAnisotropicFriction, RigidBody_GetAnisotropicFriction_OutV3,
                      RigidBody_SetRestitution, RigidBody_GetRestitution, RigidBody_Dynamic_SetLinearMass,
                      RigidBody_GetLinearMass, RigidBody_Dynamic_SetLocalInertia, RigidBody_GetLocalInertia_OutV3,
                      RigidBody_GetCollisionShape, RigidBody_SetUserData, RigidBody_GetUserData)
