/*
 * Tests the Constraint_ methods through the control's dispatch, on the BodyTest fixture with two
 * dynamic bodies that share one box shape. The cases cover how wrong body and constraint
 * references are reported and in what order, the uses a constraint holds on its bodies, the
 * low-byte reading of flags, the hinge motor's checks and state, and the refusal of NaN arguments.
 * Other tests step the world to see a motor turn a body, a disabled hinge let go and
 * point-to-point joints hold. They also check that odd joints and poses leave the world steppable
 * and everything deletable. Each call to Messages() is expected to return only what was queued
 * since the call before it.
 */
#include <cmath>

#include "engine/physics/testing/RigidBodyTestFixture.h"

class ConstraintTest : public BodyTest {
 protected:
  // Both bodies share one shape and a mass argument of 1; they differ only in the first of the
  // last three arguments, 0 for a and 3 for b.
  void SetUp() override {
    BodyTest::SetUp();
    shape = Box(0.5f, 0.5f, 0.5f);
    a = Dynamic(shape, 1.0f, 0, 0, 0);
    b = Dynamic(shape, 1.0f, 3, 0, 0);
  }
  // Pivot at the origin of the body's frame.
  int PointToPoint_1(int body) { return Int(Id::Constraint_Create_PointToPoint_1, {I(body), F(0), F(0), F(0)}); }
  // Pivot at the origin and axis (0, 1, 0).
  int Hinge_1(int body) { return Int(Id::Constraint_Create_Hinge_1, {I(body), F(0), F(0), F(0), F(0), F(1), F(0)}); }
  int shape = 0, a = 0, b = 0;
};

TEST_F(ConstraintTest, CreatorsCheckTheirBodiesInOrder) {
  struct Case {
    Id id;
    const char* method;
    std::vector<VARIANT> args;
    const char* badName;
  };
  // An ID expected to name no object, so it fails every lookup.
  const int none = 4321;
  // The fourth and fifth cases pass a shape as the second body: in the fourth the first body is
  // bad too and is the one reported, while in the fifth the first body is good and the shape is
  // reported.
  const std::vector<Case> cases = {
      {Id::Constraint_Create_PointToPoint_1, "Constraint_Create_PointToPoint_1", {I(none), F(0), F(0), F(0)}, "RigidBody"},
      {Id::Constraint_Create_Hinge_1, "Constraint_Create_Hinge_1", {I(none), F(0), F(0), F(0), F(0), F(1), F(0)}, "RigidBody"},
      {Id::Constraint_Create_PointToPoint_2, "Constraint_Create_PointToPoint_2", {I(a), I(none), F(0), F(0), F(0), F(0), F(0), F(0)}, "RigidBodyB"},
      {Id::Constraint_Create_PointToPoint_2, "Constraint_Create_PointToPoint_2", {I(none), I(shape), F(0), F(0), F(0), F(0), F(0), F(0)}, "RigidBodyA"},
      {Id::Constraint_Create_Hinge_2, "Constraint_Create_Hinge_2",
       {I(a), I(shape), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(0), F(1), F(0)}, "RigidBodyB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(0, InvokeArgs(c.id, c.args).value.lVal);
    // The expected bad value is the argument that was refused: the second argument for RigidBodyB
    // cases (none or the shape), otherwise none.
    const int wrong = std::string(c.badName) == "RigidBodyB" ? c.args[1].lVal : none;
    std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(Bad(c.method, c.badName, wrong, "RigidBody"), messages.back());
  }
  // No failing creator may leave a record, a use on a or a constraint in the world.
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_Constraints.m_Count);
  EXPECT_EQ(0, Body(a)->Header.UseCount);
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumConstraints());
}

TEST_F(ConstraintTest, WrongConstraintReferences) {
  struct Case {
    Id id;
    const char* method;
    std::vector<VARIANT> rest;
    int result;  // -1, or 0 for the methods without a result
  };
  const std::vector<Case> cases = {
      {Id::Constraint_Delete, "Constraint_Delete", {}, 0},
      {Id::Constraint_SetEnabled, "Constraint_SetEnabled", {I(1)}, 0},
      {Id::Constraint_IsEnabled, "Constraint_IsEnabled", {}, -1},
      {Id::Constraint_Hinge_Motor_Enable, "Constraint_Hinge_Motor_Enable", {I(1)}, 0},
      {Id::Constraint_Hinge_Motor_IsEnabled, "Constraint_Hinge_Motor_IsEnabled", {}, -1},
      {Id::Constraint_Hinge_Motor_Control, "Constraint_Hinge_Motor_Control", {I(1), F(1), F(1)}, 0},
      {Id::Constraint_GetRigidBodyA, "Constraint_GetRigidBodyA", {}, -1},
      {Id::Constraint_GetRigidBodyB, "Constraint_GetRigidBodyB", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    std::vector<VARIANT> args = {I(a)};  // a body is no constraint
    args.insert(args.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(c.result, InvokeArgs(c.id, args).value.lVal);
    // Each wrong reference queues two messages: the general one and the method's own.
    EXPECT_EQ((std::vector<std::string>{std::to_string(a) + " does not refer to a Constraint.",
                                        Bad(c.method, "Constraint", a, "Constraint")}),
              Messages());
  }
}

TEST_F(ConstraintTest, BodiesAndTypes) {
  const int hinge = Hinge_1(a);
  const int joint = Int(Id::Constraint_Create_PointToPoint_2, {I(a), I(b), F(1.5f), F(0), F(0), F(-1.5f), F(0), F(0)});
  ASSERT_NE(0, hinge);
  ASSERT_NE(0, joint);
  // 11 is the type the engine reports for a constraint's ID; a rigid body's is 12, as checked
  // further down.
  EXPECT_EQ(11, Int(Id::Engine_GetTypeFromID, {I(hinge)}));
  EXPECT_EQ(a, Int(Id::Constraint_GetRigidBodyA, {I(hinge)}));
  // A one-body hinge has no second body, which is reported as 0 rather than -1.
  EXPECT_EQ(0, Int(Id::Constraint_GetRigidBodyB, {I(hinge)}));
  EXPECT_EQ(b, Int(Id::Constraint_GetRigidBodyB, {I(joint)}));
  // a carries one use from the hinge and one from the two-body joint, and b only the latter.
  EXPECT_EQ(2, Body(a)->Header.UseCount);
  EXPECT_EQ(1, Body(b)->Header.UseCount);
  EXPECT_EQ(2, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumConstraints());

  // The hinge-motor methods refuse a point-to-point constraint.
  Invoke(Id::Constraint_Hinge_Motor_Enable, {I(joint), I(1)});
  EXPECT_EQ(-1, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(joint)}));
  Invoke(Id::Constraint_Hinge_Motor_Control, {I(joint), I(1), F(1), F(1)});
  EXPECT_EQ((std::vector<std::string>{"Constraint_Hinge_Motor_Enable: The constraint is not a hinge constraint.",
                                      "Constraint_Hinge_Motor_IsEnabled: The constraint is not a hinge constraint.",
                                      "Constraint_Hinge_Motor_Control: The constraint is not a hinge constraint."}),
            Messages());

  // Only the low byte of a flag counts.
  EXPECT_EQ(1, Int(Id::Constraint_IsEnabled, {I(joint)}));
  // 256 has a low byte of 0, so it disables; -1 has a low byte of 0xFF and enables again.
  Invoke(Id::Constraint_SetEnabled, {I(joint), I(256)});
  EXPECT_EQ(0, Int(Id::Constraint_IsEnabled, {I(joint)}));
  Invoke(Id::Constraint_SetEnabled, {I(joint), I(-1)});
  EXPECT_EQ(1, Int(Id::Constraint_IsEnabled, {I(joint)}));
  EXPECT_EQ(0, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(hinge)}));
  // 0x101 enables through its low byte of 1; 0x100 disables although it is not zero.
  Invoke(Id::Constraint_Hinge_Motor_Enable, {I(hinge), I(0x101)});
  EXPECT_EQ(1, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(hinge)}));
  Invoke(Id::Constraint_Hinge_Motor_Enable, {I(hinge), I(0x100)});
  EXPECT_EQ(0, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(hinge)}));

  // A motor with no impulse is accepted; a negative impulse is not.
  Invoke(Id::Constraint_Hinge_Motor_Control, {I(hinge), I(1), F(2.0f), F(0)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  auto* library = static_cast<btHingeConstraint*>(
      m_Ctrl->m_EngineCore.ConstraintPointerFromID(hinge)->m_pConstraint);
  EXPECT_EQ(1, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(hinge)}));
  // The values passed are read straight back from the library's hinge.
  EXPECT_EQ(2.0f, library->getMotorTargetVelocity());
  EXPECT_EQ(0.0f, library->getMaxMotorImpulse());
  // The negative impulse refuses the whole call, so the motor stays enabled at velocity 2 even
  // though Enabled is 0 and the velocity 5.
  Invoke(Id::Constraint_Hinge_Motor_Control, {I(hinge), I(0), F(5.0f), F(-1)});
  EXPECT_EQ(std::vector<std::string>{"Constraint_Hinge_Motor_Control: MaxImpulse is not allowed to be negative."},
            Messages());
  EXPECT_EQ(1, Int(Id::Constraint_Hinge_Motor_IsEnabled, {I(hinge)}));
  EXPECT_EQ(2.0f, library->getMotorTargetVelocity());

  // Constraints are always free to go; they give back their bodies' uses.
  Invoke(Id::Constraint_Delete, {I(hinge)});
  Invoke(Id::Constraint_Delete, {I(joint)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  // Both deletions together bring each body's uses back to 0.
  EXPECT_EQ(0, Body(a)->Header.UseCount);
  EXPECT_EQ(0, Body(b)->Header.UseCount);
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumConstraints());
}

TEST_F(ConstraintTest, ABodyJoinedByAConstraintCannotBeDeleted) {
  const int joint = Int(Id::Constraint_Create_PointToPoint_2, {I(a), I(b), F(1.5f), F(0), F(0), F(-1.5f), F(0), F(0)});
  // Each body is refused while the joint uses it, and still reports the rigid-body type 12
  // afterwards.
  for (int body : {a, b}) {
    Invoke(Id::RigidBody_Delete, {I(body)});
    EXPECT_EQ(std::vector<std::string>{"You tried to delete a RigidBody before deleting 1 things that are using it!"},
              Messages());
    EXPECT_EQ(12, Int(Id::Engine_GetTypeFromID, {I(body)}));
  }
  Invoke(Id::Constraint_Delete, {I(joint)});
  // Once the joint is gone, both deletions go through with no message.
  Invoke(Id::RigidBody_Delete, {I(a)});
  Invoke(Id::RigidBody_Delete, {I(b)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_RigidBodies.m_Count);
}

// A hinge about the world's y axis whose motor drives the body at 2 radians per second; the
// body hangs on its pivot and neither falls nor drifts.
TEST_F(ConstraintTest, HingeMotorTurnsTheBody) {
  const int hinge = Hinge_1(a);
  Invoke(Id::Constraint_Hinge_Motor_Control, {I(hinge), I(1), F(2.0f), F(10.0f)});
  Steps(60);
  Invoke(Id::RigidBody_GetAngularVelocity_OutV3, {I(a)});
  // Reg(1) is the y component of the angular velocity, along the hinge's axis; Reg(0), the x
  // component, should stay near 0.
  EXPECT_NEAR(2.0f, Reg(1), 0.05f);
  EXPECT_NEAR(0.0f, Reg(0), 0.05f);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(a)});
  // The body's height stays at the pivot's height of 0, so the hinge is carrying it.
  EXPECT_NEAR(0.0f, Reg(1), 0.02f);
  // About a second at 2 rad/s: the X axis has turned by about 2 radians about y.
  Invoke(Id::RigidBody_GetTransformation_OutM4, {I(a)});
  // Reg(0) of the transformation is compared with cos 2, about -0.42.
  EXPECT_NEAR(std::cos(2.0f), Reg(0), 0.15f);

  // A disabled hinge no longer holds the body up.
  Invoke(Id::Constraint_SetEnabled, {I(hinge), I(0)});
  Steps(30);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(a)});
  // 30 steps without the hinge are expected to drop the body below -1.
  EXPECT_LT(Reg(1), -1.0f);
}

// A point-to-point constraint pins the body's local point where it was in the world, so the
// body swings below it; two bodies keep the distance of their pivots.
TEST_F(ConstraintTest, PointToPointHoldsBodies) {
  Int(Id::Constraint_Create_PointToPoint_1, {I(a), F(0), F(1), F(0)});
  Int(Id::Constraint_Create_PointToPoint_2, {I(a), I(b), F(1.5f), F(0), F(0), F(-1.5f), F(0), F(0)});
  Steps(120);
  // The pinned local point (0, 1, 0), carried into the world, must still be at world (0, 1, 0).
  const btVector3 pinned = Body(a)->m_pBody->getWorldTransform() * btVector3(0, 1, 0);
  EXPECT_NEAR(0.0f, (pinned - btVector3(0, 1, 0)).length(), 0.05f);
  // The pivots at 1.5 and -1.5 along x of a and b must meet in the world.
  const btVector3 pa = Body(a)->m_pBody->getWorldTransform() * btVector3(1.5f, 0, 0);
  const btVector3 pb = Body(b)->m_pBody->getWorldTransform() * btVector3(-1.5f, 0, 0);
  EXPECT_NEAR(0.0f, (pa - pb).length(), 0.05f);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(b)});
  EXPECT_LT(Reg(1), -0.5f);  // b swings down below the pin
}

// Joints the engine accepts without checks (one body twice, zero axes) and poses that are not
// numbers leave the world steppable, every query answering and everything deletable.
TEST_F(ConstraintTest, OddJointsAndPosesDoNotBreakTheWorld) {
  // A body joined to itself and a hinge with every pivot and axis zero are both created.
  const int self = Int(Id::Constraint_Create_PointToPoint_2, {I(a), I(a), F(1), F(0), F(0), F(-1), F(0), F(0)});
  const int flat = Int(Id::Constraint_Create_Hinge_2,
                       {I(a), I(b), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0)});
  ASSERT_NE(0, self);
  ASSERT_NE(0, flat);
  const int lost = Dynamic(shape, 1.0f, 0, 0, 0);
  const int hollow = Dynamic(Int(Id::CollisionShape_Create_Compound), 1.0f, 0, 2, 0);  // no children
  ASSERT_NE(0, hollow);
  // A NaN and an infinity are passed into lost's transformation; any message this or the queries
  // below queue is drained by the Messages() call.
  Invoke(Id::RigidBody_SetTransformation, {I(lost), F(NAN), F(0), F(INFINITY), F(0), F(0), F(0), F(0), F(0), F(0)});
  Steps(10);
  // Every contact query runs, and so do ray queries with a NaN start, with a zero-length segment
  // and against a compound without children.
  Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(1)});
  Int(Id::Physics_GetAllPairSumContactsFromLastStep_OutCB, {I(1)});
  Int(Id::RigidBody_GetCollisionPointsFromBody_OutCB, {I(lost)});
  Int(Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, {I(lost), I(a)});
  Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(NAN), F(5), F(0), F(0), F(-5), F(0), I(lost)});
  Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(0), F(5), F(0), F(0), F(5), F(0), I(a)});
  Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(0), F(5), F(0), F(0), F(-5), F(0), I(hollow)});
  Invoke(Id::Physics_LetInstancesFollowRigidBodies_Interpolated, {F(INFINITY)});
  Messages();
  // Afterwards every constraint and body deletes with no message, and the world holds no collision
  // objects.
  for (int constraint : {self, flat}) Invoke(Id::Constraint_Delete, {I(constraint)});
  for (int body : {a, b, lost, hollow}) Invoke(Id::RigidBody_Delete, {I(body)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_RigidBodies.m_Count);
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumCollisionObjects());
}

// An argument that is not a number is refused before anything is made or changed.
TEST_F(ConstraintTest, ArgumentsThatAreNotNumbersAreRefused) {
  const int hinge = Hinge_1(a);
  Invoke(Id::Constraint_Hinge_Motor_Control, {I(hinge), I(1), F(2.0f), F(10.0f)});
  ASSERT_EQ(std::vector<std::string>{}, Messages());
  struct Case {
    Id id;
    std::vector<VARIANT> args;
    std::string message;
  };
  // A NaN MaxImpulse fails the not-negative check first, so it gets that message rather than the
  // not-a-number one.
  const std::vector<Case> cases = {
      {Id::Constraint_Hinge_Motor_Control, {I(hinge), I(0), F(1), F(NAN)},
       "Constraint_Hinge_Motor_Control: MaxImpulse is not allowed to be negative."},
      {Id::Constraint_Hinge_Motor_Control, {I(hinge), I(0), F(NAN), F(1)},
       "Constraint_Hinge_Motor_Control: TargetVelocity is not a number."},
      {Id::Constraint_Create_PointToPoint_1, {I(a), F(0), F(NAN), F(0)},
       "Constraint_Create_PointToPoint_1: Point_Y is not a number."},
      {Id::Constraint_Create_PointToPoint_2, {I(a), I(b), F(0), F(0), F(0), F(0), F(0), F(NAN)},
       "Constraint_Create_PointToPoint_2: PointB_Z is not a number."},
      {Id::Constraint_Create_Hinge_1, {I(a), F(0), F(0), F(0), F(NAN), F(1), F(0)},
       "Constraint_Create_Hinge_1: Axis_X is not a number."},
      {Id::Constraint_Create_Hinge_2, {I(a), I(b), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(0), F(NAN), F(0)},
       "Constraint_Create_Hinge_2: AxisB_Y is not a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(0, InvokeArgs(c.id, c.args).value.lVal);
    EXPECT_EQ(std::vector<std::string>{c.message}, Messages());
  }
  // Only the hinge made at the start remains, with its one use of a; the refused creators added
  // nothing.
  EXPECT_EQ(1, m_Ctrl->m_EngineCore.m_Constraints.m_Count);
  EXPECT_EQ(1, Body(a)->Header.UseCount);
  EXPECT_EQ(0, Body(b)->Header.UseCount);
  // Constraint 0 of the world is the hinge made above, the only one there.
  auto* motor = static_cast<btHingeConstraint*>(m_Ctrl->m_EngineCore.m_pDynamicsWorld->getConstraint(0));
  EXPECT_TRUE(motor->getEnableAngularMotor()) << "the motor keeps what it had";
  EXPECT_EQ(2.0f, motor->getMotorTargetVelocity());
  EXPECT_EQ(10.0f, motor->getMaxMotorImpulse());
}
