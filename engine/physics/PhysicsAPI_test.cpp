// The world's own methods through Invoke: stepping, gravity and the debug-draw radius, and the
// refresh of the bodies on changed shapes before a step.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/physics/testing/CollisionShapeTestFixture.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using Physics = ShapeTest;

TEST_F(Physics, StepsAreExactlyTheTimeGivenAndRefuseOthers) {
  const int sphere = Int(Id::CollisionShape_Create_Sphere, {F(0.5f)});
  btRigidBody* body = AddBody(sphere, 1, btVector3(0, 10, 0));
  // Zero, a negative value and NaN are each refused with one message, and the body does not move.
  for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Invoke(Id::Physics_Step, {F(step)});
    EXPECT_EQ(Strings{"Physics_Step: TimeStep is not greater than zero."}, Messages());
  }
  EXPECT_EQ(btVector3(0, 10, 0), body->getWorldTransform().getOrigin());
  // One step each, with no subdivision into sixtieths: v = g t, then x += v t.
  Invoke(Id::Physics_Step, {F(0.1f)});
  EXPECT_NEAR(-1.0f, body->getLinearVelocity().y(), 1e-5f);
  EXPECT_NEAR(9.9f, body->getWorldTransform().getOrigin().y(), 1e-5f);
  // The second step gives v = -1 - 10 * 0.05 = -1.5 and y = 9.9 - 1.5 * 0.05 = 9.825.
  Invoke(Id::Physics_Step, {F(0.05f)});
  EXPECT_NEAR(-1.5f, body->getLinearVelocity().y(), 1e-5f);
  EXPECT_NEAR(9.825f, body->getWorldTransform().getOrigin().y(), 1e-5f);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Physics, ASphereDroppedOnAStaticPlaneComesToRestOnIt) {
  const int plane = Int(Id::CollisionShape_Create_StaticPlane, {F(0), F(1), F(0), F(0)});
  const int sphere = Int(Id::CollisionShape_Create_Sphere, {F(0.5f)});
  ASSERT_NE(0, Static(plane, 0, 0, 0));
  const int body = Dynamic(sphere, 1, 0, 3, 0);
  ASSERT_NE(0, body);
  // Three seconds of steps. A sphere of radius 0.5 ends with its centre 0.5 above the plane.
  for (int i = 0; i < 180; ++i) Invoke(Id::Physics_Step, {F(1.0f / 60)});
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(body)});
  EXPECT_NEAR(0.5f, Register1()[1], 0.02f);
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
  EXPECT_NEAR(0.0f, std::abs(Register1()[1]), 0.05f);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Physics, GravityAndDebugDrawRadius) {
  Invoke(Id::Physics_GetGravity_OutV3);
  // The world starts with gravity (0, -10, 0).
  EXPECT_EQ((std::array<float, 4>{0, -10, 0, 0}), Register1());
  Invoke(Id::Physics_SetGravity, {F(1), F(2), F(3)});
  // All registers are filled first, so the zeros after the three gravity values show that the
  // getter cleared them.
  FillRegisters();
  Invoke(Id::Physics_GetGravity_OutV3);
  EXPECT_EQ((std::array<float, 16>{1, 2, 3}), Registers());

  EXPECT_EQ(10.0f, Invoke(Id::Physics_GetDebugDrawRadius).value.fltVal);
  // A negative radius is stored as given.
  Invoke(Id::Physics_SetDebugDrawRadius, {F(-4)});
  EXPECT_EQ(-4.0f, Invoke(Id::Physics_GetDebugDrawRadius).value.fltVal);
  EXPECT_EQ(Strings{}, Messages());
}

TEST(PhysicsStopped, WorldMethodsNeedARunningEngine) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  using Id = quelm_dispatch::Id;
  // The registers are preset to 7 so that the clearing can be seen.
  for (float& r : ctrl->m_Registers) r = 7;
  Call(ctrl, DISPID(Id::Physics_Step), {VariantR4(0.1f)});
  Call(ctrl, DISPID(Id::Physics_SetGravity), {VariantR4(0), VariantR4(0), VariantR4(0)});
  Call(ctrl, DISPID(Id::Physics_GetGravity_OutV3));
  Call(ctrl, DISPID(Id::Physics_SetDebugDrawRadius), {VariantR4(3)});
  // The radius methods run with no engine and add no message, so only three messages are expected.
  EXPECT_EQ(3.0f, Call(ctrl, DISPID(Id::Physics_GetDebugDrawRadius)).value.fltVal);
  const std::vector<std::string> messages = Drain(ctrl->Queue());
  EXPECT_EQ((Strings{"Physics_Step: The engine is not running.", "Physics_SetGravity: The engine is not running.",
                     "Physics_GetGravity_OutV3: The engine is not running."}),
            messages);
  for (float r : ctrl->m_Registers) EXPECT_EQ(0.0f, r);
  ctrl->Release();
}

// The oldest contact point the body has in the dispatcher's manifolds, in steps.
int OldestContact(btDispatcher* dispatcher, const btRigidBody* body) {
  int oldest = 0;
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getBody0() != body && m->getBody1() != body) continue;
    for (int p = 0; p < m->getNumContacts(); ++p) oldest = std::max(oldest, m->getContactPoint(p).getLifeTime());
  }
  return oldest;
}

TEST_F(Physics, BodiesOnAChangedShapeStartTheirContactsAfresh) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  const int ground = Int(Id::CollisionShape_Create_Box, {F(5), F(0.5f), F(5)});
  const int box = Int(Id::CollisionShape_Create_Box, {F(0.5f), F(0.5f), F(0.5f)});
  AddBody(ground, 0, btVector3(0, 0, 0));
  btRigidBody* resting = AddBody(box, 1, btVector3(0, 1, 0));
  for (int i = 0; i < 30; ++i) Invoke(Id::Physics_Step, {F(1.0f / 60)});
  // After half a second of resting, the contact is more than ten steps old.
  ASSERT_GT(OldestContact(engine.m_pDispatcher, resting), 10);

  // Same size again: nothing moves, but the ground counts as changed.
  Invoke(Id::CollisionShape_SetLocalScaling, {I(ground), F(1), F(1), F(1)});
  ASSERT_NE(nullptr, engine.m_pModifiedCollisionShapes);
  Invoke(Id::Physics_Step, {F(1.0f / 60)});
  // A single step empties the list.
  EXPECT_EQ(nullptr, engine.m_pModifiedCollisionShapes);
  // The contacts are rebuilt, so none is more than one step old.
  EXPECT_LE(OldestContact(engine.m_pDispatcher, resting), 1);
  // The box stays at 1, because the ground's top at 0.5 plus the box's half-size of 0.5 gives 1.
  EXPECT_NEAR(1.0f, resting->getWorldTransform().getOrigin().y(), 0.02f);
  EXPECT_EQ(Strings{}, Messages());
}

}  // namespace
