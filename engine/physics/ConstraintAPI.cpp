// The Constraint_ methods: point-to-point and hinge constraints joining a body to the world or
// two bodies to each other, enabling them and driving a hinge's motor.
#include <cmath>
#include <initializer_list>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/physics/PhysicsRecords.h"

namespace {

// Stored in each record's m_Type; the two hinge values are the only ones FindHinge accepts, and
// Create's lambdas build a btHingeConstraint for exactly those two.
enum ConstraintType { PointToPoint_1 = 0, PointToPoint_2 = 1, Hinge_1 = 2, Hinge_2 = 3 };

btVector3 V(float x, float y, float z) { return btVector3(x, y, z); }

// Builds the record around the library constraint that build makes from the two library bodies
// (b null for the one-body types), adds it to the world and takes a use of each body.
template <class Build>
int Create(CQUELMCtrl& c, int type, RigidBody_Struct* a, RigidBody_Struct* b, Build&& build) {
  EngineCore& engine = c.m_EngineCore;
  // Without a running engine and a world there is nothing to add the constraint to, so the call
  // queues a message and returns 0, the value every creator uses for no constraint.
  if (!engine.m_Running || !engine.m_pDynamicsWorld) {
    c.Queue().Insert(u"You can't create a constraint before starting the engine.");
    return 0;
  }
  // A record the engine cannot supply also yields 0, with no message queued here.
  Constraint_Struct* record = engine.Constraint_GetMemory();
  if (!record) return 0;
  record->m_Type = type;
  // For the one-body types b is null and build receives null as its second body, which those
  // lambdas ignore.
  record->m_pConstraint = build(*a->m_pBody, b ? b->m_pBody : nullptr);
  // Collisions between the joined bodies stay on.
  engine.m_pDynamicsWorld->addConstraint(record->m_pConstraint, false);
  record->m_pBodyA = a;
  // Each body gains one use per side it takes, and the test file shows RigidBody_Delete refusing a
  // body while such a use is held. A body joined to itself gains two uses, one here and one two
  // lines below.
  ++a->Header.UseCount;
  record->m_pBodyB = b;
  if (b) ++b->Header.UseCount;
  // If the record cannot be appended, it goes back through the engine's Constraint_Delete and the
  // caller gets 0.
  if (!engine.Constraint_Append(record)) {
    engine.Constraint_Delete(record);
    return 0;
  }
  return engine.IDFromPointer(record);
}

// Resolves an ID to a constraint record; on a wrong reference LookUp queues its messages and the
// result is null, so callers only test the pointer.
Constraint_Struct* FindConstraint(CQUELMCtrl& c, const char16_t* method, int id) {
  RefParam<Constraint_Struct> constraint{u"Constraint", id};
  return c.LookUp(method, constraint) ? constraint.p : nullptr;
}

// The hinge of a hinge constraint; null after the reference message or notHinge.
btHingeConstraint* FindHinge(CQUELMCtrl& c, const char16_t* method, int id, const char16_t* notHinge) {
  Constraint_Struct* constraint = FindConstraint(c, method, id);
  if (!constraint) return nullptr;
  // Point-to-point records are turned away with the caller's own message rather than a reference
  // message.
  if (constraint->m_Type != Hinge_1 && constraint->m_Type != Hinge_2) {
    c.Queue().Insert(notHinge);
    return nullptr;
  }
  return static_cast<btHingeConstraint*>(constraint->m_pConstraint);
}

struct FloatArgument {
  const char16_t* name;
  float value;
};
// True, with "<method>: <name> is not a number." queued, when one of the arguments is not a
// number: the library would carry it into every body the constraint touches.
bool RefuseNotANumber(CQUELMCtrl& c, const char16_t* method, std::initializer_list<FloatArgument> arguments) {
  // Arguments are checked in list order and the first NaN ends the check, so at most one message
  // is queued. For example, a NaN in PointB_Z alone gives "Constraint_Create_PointToPoint_2:
  // PointB_Z is not a number." Infinities pass, since std::isnan is false for them.
  for (const FloatArgument& argument : arguments) {
    if (!std::isnan(argument.value)) continue;
    c.Queue().InsertFormatted(u"%s: %s is not a number.", method, argument.name);
    return true;
  }
  return false;
}

// Only the low byte of a host's flag counts.
bool LowByte(BOOL flag) { return (flag & 0xFF) != 0; }

}  // namespace

// A wrong reference only queues messages; a found constraint goes to the engine, which the test
// file shows giving back both bodies' uses.
void CQUELMCtrl::Constraint_Delete(int Constraint) {
  if (Constraint_Struct* constraint = FindConstraint(*this, u"Constraint_Delete", Constraint))
    m_EngineCore.Constraint_Delete(constraint);
}

int CQUELMCtrl::Constraint_Create_PointToPoint_1(int RigidBody, float Point_X, float Point_Y, float Point_Z) {
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  // The body is looked up first; on a wrong reference the NaN check never runs, so only the
  // reference messages appear.
  if (!LookUp(u"Constraint_Create_PointToPoint_1", body) ||
      RefuseNotANumber(*this, u"Constraint_Create_PointToPoint_1",
                       {{u"Point_X", Point_X}, {u"Point_Y", Point_Y}, {u"Point_Z", Point_Z}}))
    return 0;
  // The point is the pivot in the body's own frame, as the library's one-body constructor takes
  // it.
  return Create(*this, PointToPoint_1, body.p, nullptr, [&](btRigidBody& a, btRigidBody*) {
    return new btPoint2PointConstraint(a, V(Point_X, Point_Y, Point_Z));
  });
}

int CQUELMCtrl::Constraint_Create_PointToPoint_2(int RigidBodyA, int RigidBodyB, float PointA_X, float PointA_Y,
                                                 float PointA_Z, float PointB_X, float PointB_Y, float PointB_Z) {
  RefParam<RigidBody_Struct> a{u"RigidBodyA", RigidBodyA};
  RefParam<RigidBody_Struct> b{u"RigidBodyB", RigidBodyB};
  // LookUp checks both references, and the test file shows it reporting RigidBodyA when both are
  // wrong.
  if (!LookUp(u"Constraint_Create_PointToPoint_2", a, b) ||
      RefuseNotANumber(*this, u"Constraint_Create_PointToPoint_2",
                       {{u"PointA_X", PointA_X}, {u"PointA_Y", PointA_Y}, {u"PointA_Z", PointA_Z},
                        {u"PointB_X", PointB_X}, {u"PointB_Y", PointB_Y}, {u"PointB_Z", PointB_Z}}))
    return 0;
  return Create(*this, PointToPoint_2, a.p, b.p, [&](btRigidBody& bodyA, btRigidBody* bodyB) {
    // Each pivot is in its own body's frame; the bodies are not compared, so a body joined to
    // itself is accepted.
    return new btPoint2PointConstraint(bodyA, *bodyB, V(PointA_X, PointA_Y, PointA_Z), V(PointB_X, PointB_Y, PointB_Z));
  });
}

int CQUELMCtrl::Constraint_Create_Hinge_1(int RigidBody, float Pivot_X, float Pivot_Y, float Pivot_Z, float Axis_X,
                                          float Axis_Y, float Axis_Z) {
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"Constraint_Create_Hinge_1", body) ||
      RefuseNotANumber(*this, u"Constraint_Create_Hinge_1",
                       {{u"Pivot_X", Pivot_X}, {u"Pivot_Y", Pivot_Y}, {u"Pivot_Z", Pivot_Z},
                        {u"Axis_X", Axis_X}, {u"Axis_Y", Axis_Y}, {u"Axis_Z", Axis_Z}}))
    return 0;
  // The pivot and the axis are in the body's frame, and the trailing false is the library's
  // useReferenceFrameA flag. A zero axis is not refused here.
  return Create(*this, Hinge_1, body.p, nullptr, [&](btRigidBody& a, btRigidBody*) {
    return new btHingeConstraint(a, V(Pivot_X, Pivot_Y, Pivot_Z), V(Axis_X, Axis_Y, Axis_Z), false);
  });
}

int CQUELMCtrl::Constraint_Create_Hinge_2(int RigidBodyA, int RigidBodyB, float PivotA_X, float PivotA_Y,
                                          float PivotA_Z, float PivotB_X, float PivotB_Y, float PivotB_Z,
                                          float AxisA_X, float AxisA_Y, float AxisA_Z, float AxisB_X, float AxisB_Y,
                                          float AxisB_Z) {
  RefParam<RigidBody_Struct> a{u"RigidBodyA", RigidBodyA};
  RefParam<RigidBody_Struct> b{u"RigidBodyB", RigidBodyB};
  if (!LookUp(u"Constraint_Create_Hinge_2", a, b) ||
      RefuseNotANumber(*this, u"Constraint_Create_Hinge_2",
                       {{u"PivotA_X", PivotA_X}, {u"PivotA_Y", PivotA_Y}, {u"PivotA_Z", PivotA_Z},
                        {u"PivotB_X", PivotB_X}, {u"PivotB_Y", PivotB_Y}, {u"PivotB_Z", PivotB_Z},
                        {u"AxisA_X", AxisA_X}, {u"AxisA_Y", AxisA_Y}, {u"AxisA_Z", AxisA_Z},
                        {u"AxisB_X", AxisB_X}, {u"AxisB_Y", AxisB_Y}, {u"AxisB_Z", AxisB_Z}}))
    return 0;
  return Create(*this, Hinge_2, a.p, b.p, [&](btRigidBody& bodyA, btRigidBody* bodyB) {
    return new btHingeConstraint(bodyA, *bodyB, V(PivotA_X, PivotA_Y, PivotA_Z), V(PivotB_X, PivotB_Y, PivotB_Z),
                                 V(AxisA_X, AxisA_Y, AxisA_Z), V(AxisB_X, AxisB_Y, AxisB_Z), false);
  });
}

void CQUELMCtrl::Constraint_SetEnabled(int Constraint, BOOL Enabled) {
  // Only the low byte of Enabled counts, so 256 disables and -1 enables.
  if (Constraint_Struct* constraint = FindConstraint(*this, u"Constraint_SetEnabled", Constraint))
    constraint->m_pConstraint->setEnabled(LowByte(Enabled));
}

int CQUELMCtrl::Constraint_IsEnabled(int Constraint) {
  Constraint_Struct* constraint = FindConstraint(*this, u"Constraint_IsEnabled", Constraint);
  // -1 marks a wrong reference, kept apart from the 0 and 1 of a found constraint.
  if (!constraint) return -1;
  return constraint->m_pConstraint->isEnabled() ? 1 : 0;
}

void CQUELMCtrl::Constraint_Hinge_Motor_Enable(int Constraint, BOOL Enabled) {
  if (btHingeConstraint* hinge = FindHinge(*this, u"Constraint_Hinge_Motor_Enable", Constraint,
                                           u"Constraint_Hinge_Motor_Enable: The constraint is not a hinge constraint."))
    hinge->enableMotor(LowByte(Enabled));
}

int CQUELMCtrl::Constraint_Hinge_Motor_IsEnabled(int Constraint) {
  btHingeConstraint* hinge = FindHinge(*this, u"Constraint_Hinge_Motor_IsEnabled", Constraint,
                                       u"Constraint_Hinge_Motor_IsEnabled: The constraint is not a hinge constraint.");
  // -1 covers both a wrong reference and a constraint that is not a hinge.
  if (!hinge) return -1;
  return hinge->getEnableAngularMotor() ? 1 : 0;
}

void CQUELMCtrl::Constraint_Hinge_Motor_Control(int Constraint, BOOL Enabled, float TargetVelocity, float MaxImpulse) {
  btHingeConstraint* hinge = FindHinge(*this, u"Constraint_Hinge_Motor_Control", Constraint,
                                       u"Constraint_Hinge_Motor_Control: The constraint is not a hinge constraint.");
  if (!hinge) return;
  // Not zero or more, and not a number either.
  if (!(MaxImpulse >= 0.0f)) {
    Queue().Insert(u"Constraint_Hinge_Motor_Control: MaxImpulse is not allowed to be negative.");
    return;
  }
  // The impulse check comes first, so a NaN MaxImpulse gets the negative-impulse message and not
  // the not-a-number one.
  if (RefuseNotANumber(*this, u"Constraint_Hinge_Motor_Control", {{u"TargetVelocity", TargetVelocity}})) return;
  // The flag, velocity and impulse are set together only after every check passes, so a refused
  // call leaves the motor as it was.
  hinge->enableAngularMotor(LowByte(Enabled), TargetVelocity, MaxImpulse);
}

int CQUELMCtrl::Constraint_GetRigidBodyA(int Constraint) {
  Constraint_Struct* constraint = FindConstraint(*this, u"Constraint_GetRigidBodyA", Constraint);
  return constraint ? m_EngineCore.IDFromPointer(constraint->m_pBodyA) : -1;
}

int CQUELMCtrl::Constraint_GetRigidBodyB(int Constraint) {
  Constraint_Struct* constraint = FindConstraint(*this, u"Constraint_GetRigidBodyB", Constraint);
  // A one-body constraint has no body B; the test file expects 0 for it, while -1 means a wrong
  // reference.
  return constraint ? m_EngineCore.IDFromPointer(constraint->m_pBodyB) : -1;
}

QUELM_DISPATCH_FAMILY(Constraint, Constraint_Delete, Constraint_Create_PointToPoint_1, Constraint_Create_PointToPoint_2,
                      Constraint_Create_Hinge_1, Constraint_Create_Hinge_2, Constraint_SetEnabled, Constraint_IsEnabled,
                      Constraint_Hinge_Motor_Enable, Constraint_Hinge_Motor_IsEnabled, Constraint_Hinge_Motor_Control,
                      Constraint_GetRigidBodyA, Constraint_GetRigidBodyB)
