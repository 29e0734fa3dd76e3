#include "engine/physics/testing/RigidBodyTestFixture.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

// The instance's axes and position, three components each; the fourth ones are checked apart.
void ExpectSystem(const Instance_Struct* instance, const float (&expected)[12]) {
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(expected[row * 3 + i], instance->m_System[row * 4 + i], 1e-5f) << row << "," << i;
}

}  // namespace

// Followers take the body's axes and position; the fourth components stay, and with local
// scaling each axis (not the position) is scaled by the shape's scaling.
TEST_F(BodyTest, FollowersTakeTheBodysPose) {
  const int shape = Box(1, 1, 1);
  m_Ctrl->m_EngineCore.CollisionShapePointerFromID(shape)->m_pShape->setLocalScaling(btVector3(2, 3, 4));
  const int body = Dynamic(shape, 1.0f, 0, 0, 0);
  Instance_Struct* plain = Follower(body, false);
  Instance_Struct* scaled = Follower(body, true);
  for (Instance_Struct* i : {plain, scaled})
    for (int w : {3, 7, 11, 15}) i->m_System[w] = 9.0f;

  // X axis along world z, Y along y, so Z along -x.
  Invoke(Id::RigidBody_SetTransformation, {I(body), F(1), F(2), F(3), F(0), F(0), F(1), F(0), F(1), F(0)});
  ExpectSystem(plain, {0, 0, 1, 0, 1, 0, -1, 0, 0, 1, 2, 3});
  ExpectSystem(scaled, {0, 0, 2, 0, 3, 0, -4, 0, 0, 1, 2, 3});
  for (Instance_Struct* i : {plain, scaled})
    for (int w : {3, 7, 11, 15}) EXPECT_EQ(9.0f, i->m_System[w]);

  // SetPosition does not move them; the per-frame follow does.
  Invoke(Id::RigidBody_SetPosition, {I(body), F(5), F(5), F(5)});
  EXPECT_EQ(1.0f, plain->m_System[12]);
  Invoke(Id::Physics_LetInstancesFollowRigidBodies);
  ExpectSystem(plain, {0, 0, 1, 0, 1, 0, -1, 0, 0, 5, 5, 5});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

// Bodies that sleep keep their followers where they were last placed, until the body is moved
// by SetTransformation or put to sleep again.
TEST_F(BodyTest, SleepingBodiesKeepTheirFollowers) {
  const int body = Dynamic(Sphere(1.0f), 1.0f, 0, 0, 0);
  Instance_Struct* follower = Follower(body, false);
  Invoke(Id::RigidBody_SetPosition, {I(body), F(1), F(0), F(0)});
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(2)});  // places the follower at once
  EXPECT_EQ(1.0f, follower->m_System[12]);
  Invoke(Id::RigidBody_SetPosition, {I(body), F(2), F(0), F(0)});
  Invoke(Id::Physics_LetInstancesFollowRigidBodies);
  Invoke(Id::Physics_LetInstancesFollowRigidBodies_Interpolated, {F(0.5f)});
  EXPECT_EQ(1.0f, follower->m_System[12]);
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(2)});
  EXPECT_EQ(2.0f, follower->m_System[12]);
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(1)});
  Invoke(Id::RigidBody_SetPosition, {I(body), F(3), F(0), F(0)});
  Invoke(Id::Physics_LetInstancesFollowRigidBodies);
  EXPECT_EQ(3.0f, follower->m_System[12]);
}

// A body falling at 10 units per second is shown 1 unit lower with a time offset of 0.1.
TEST_F(BodyTest, InterpolatedPlacementExtrapolatesTheLastStep) {
  m_Ctrl->m_EngineCore.m_pDynamicsWorld->setGravity(btVector3(0, 0, 0));
  const int body = Dynamic(Sphere(1.0f), 1.0f, 0, 20, 0);
  const int ground = Static(Sphere(1.0f), 5, 0, 0);
  Instance_Struct* follower = Follower(body, false);
  Instance_Struct* still = Follower(ground, false);
  Invoke(Id::RigidBody_SetLinearVelocity, {I(body), F(0), F(-10), F(0)});
  Step(0.1f);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(body)});
  const float y = Reg(1);
  EXPECT_NEAR(19.0f, y, 1e-4f);

  Invoke(Id::RigidBody_SetPosition, {I(ground), F(6), F(0), F(0)});
  Invoke(Id::RigidBody_GetTransformation_Interpolated_OutM4, {I(body), F(0.1f)});
  EXPECT_NEAR(y - 1.0f, Reg(13), 1e-4f);
  EXPECT_EQ(1.0f, Reg(15));
  Invoke(Id::Physics_LetInstancesFollowRigidBodies_Interpolated, {F(0.1f)});
  EXPECT_NEAR(y - 1.0f, follower->m_System[13], 1e-4f);
  // Static bodies are shown where they are.
  Invoke(Id::RigidBody_GetTransformation_Interpolated_OutM4, {I(ground), F(0.1f)});
  EXPECT_EQ(6.0f, Reg(12));
  EXPECT_EQ(5.0f, still->m_System[12]);  // placed when it began to follow; static bodies sleep
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

// Deleting a body lets its followers go, even when constraints keep the body itself.
TEST_F(BodyTest, DeletingABodyDetachesItsFollowers) {
  const int shape = Sphere(1.0f);
  const int body = Dynamic(shape, 1.0f, 0, 0, 0);
  Instance_Struct* a = Follower(body, false);
  Instance_Struct* b = Follower(body, true);
  const int hinge = Int(Id::Constraint_Create_Hinge_1, {I(body), F(0), F(0), F(0), F(0), F(1), F(0)});
  EXPECT_EQ(3, Body(body)->Header.UseCount);

  Invoke(Id::RigidBody_Delete, {I(body)});
  EXPECT_EQ(std::vector<std::string>{"You tried to delete a RigidBody before deleting 1 things that are using it!"},
            Messages());
  EXPECT_EQ(nullptr, a->m_pFollowedRigidBody);
  EXPECT_EQ(nullptr, b->m_pFollowedRigidBody);
  EXPECT_EQ(0, a->m_FollowerNode.Linked);
  EXPECT_EQ(nullptr, Body(body)->m_pFollowingInstances);
  EXPECT_EQ(1, Body(body)->Header.UseCount);

  Invoke(Id::Constraint_Delete, {I(hinge)});
  Invoke(Id::RigidBody_Delete, {I(body)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  EXPECT_EQ(0, Int(Id::Engine_GetTypeFromID, {I(body)}));
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.CollisionShapePointerFromID(shape)->Header.UseCount);
}

// Without a started engine there is no world to walk and no step to report.
TEST(BodiesNotRunning, FollowingAndStepContactsBeforeTheStart) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  Call(ctrl, static_cast<DISPID>(quelm_dispatch::Id::Physics_LetInstancesFollowRigidBodies));
  Call(ctrl, static_cast<DISPID>(quelm_dispatch::Id::Physics_LetInstancesFollowRigidBodies_Interpolated),
       {VariantR4(0.1f)});
  // No dispatcher holds contacts yet: nothing to report.
  for (auto id : {quelm_dispatch::Id::Physics_GetAllContactsFromLastStep_OutCB,
                  quelm_dispatch::Id::Physics_GetAllPairSumContactsFromLastStep_OutCB})
    EXPECT_EQ(0, Call(ctrl, static_cast<DISPID>(id), {VariantI4(1)}).value.lVal);
  const std::vector<std::string> messages = Drain(ctrl->Queue());
  EXPECT_EQ((std::vector<std::string>{
                "Access violation in Physics_LetInstancesFollowRigidBodies while iterating the dynamic array of non static rigid bodies. Report how you got this error if you found it in the latest version of the graphics engine.",
                "Access violation in Physics_LetInstancesFollowRigidBodies_Interpolated while iterating the dynamic array of non static rigid bodies. Report how you got this error if you found it in the latest version of the graphics engine."}),
            messages);
  ctrl->Release();
}
