/*
 * Exercises the rigid body calls of the engine's scripted API through a fixture. Each call goes
 * through Invoke or InvokeArgs with an Id and a list of VARIANT arguments. Results come back as a
 * returned value, as text read with Messages(), or as floats left in the controller's registers.
 * The tests depend on Messages() giving only what was reported since its previous read, so each
 * expectation sees just the messages of the calls before it. Bodies are built on shapes from the
 * fixture's Sphere, Box and Plane helpers with Static, Kinematic or Dynamic, and some tests step
 * the world to check motion against hand-worked numbers.
 */
#include <cmath>

#include "engine/physics/testing/RigidBodyTestFixture.h"

// Every body method with a reference that is no body: the lookup's message, then the method's
// own, and the result the method gives for a wrong reference; vector results leave the
// registers cleared.
TEST_F(BodyTest, WrongBodyReferencesAreReportedWithEachMethodsResult) {
  // The sphere's ID is a live reference of the wrong type, while 5000 is taken as an ID with no
  // object behind it; every case runs once with each.
  const int shape = Sphere(1.0f);
  struct Case {
    Id id;
    const char* name;
    std::vector<VARIANT> rest;  // the arguments after the body
    // Selects which check the loop makes on the outcome: None checks only the message, Zero and
    // MinusOne read lVal, FloatZero reads fltVal, and Registers requires every register to be
    // zero.
    enum { None, Zero, MinusOne, FloatZero, Registers } result;
  };
  const std::vector<Case> cases = {
      {Id::RigidBody_Delete, "RigidBody_Delete", {}, Case::None},
      {Id::RigidBody_GetTransformation_OutM4, "RigidBody_GetTransformation_OutM4", {}, Case::Registers},
      {Id::RigidBody_GetTransformation_Interpolated_OutM4, "RigidBody_GetTransformation_Interpolated_OutM4", {F(1)}, Case::Registers},
      {Id::RigidBody_SetPosition, "RigidBody_SetPosition", {F(1), F(2), F(3)}, Case::Registers},
      {Id::RigidBody_GetPosition_OutV3, "RigidBody_GetPosition_OutV3", {}, Case::Registers},
      {Id::RigidBody_GetBoundingBoxMaximum_OutV3, "RigidBody_GetBoundingBoxMaximum_OutV3", {}, Case::Registers},
      {Id::RigidBody_GetLinearVelocity_OutV3, "RigidBody_GetLinearVelocity_OutV3", {}, Case::Registers},
      {Id::RigidBody_GetVelocityAtPoint_OutV3, "RigidBody_GetVelocityAtPoint_OutV3", {F(1), F(1), F(1)}, Case::Registers},
      {Id::RigidBody_GetAnisotropicFriction_OutV3, "RigidBody_GetAnisotropicFriction_OutV3", {}, Case::Registers},
      {Id::RigidBody_GetLocalInertia_OutV3, "RigidBody_GetLocalInertia_OutV3", {}, Case::Registers},
      {Id::RigidBody_GetLinearSleepingThreshold, "RigidBody_GetLinearSleepingThreshold", {}, Case::FloatZero},
      {Id::RigidBody_GetAngularDamping, "RigidBody_GetAngularDamping", {}, Case::FloatZero},
      {Id::RigidBody_GetFriction, "RigidBody_GetFriction", {}, Case::FloatZero},
      {Id::RigidBody_GetRestitution, "RigidBody_GetRestitution", {}, Case::FloatZero},
      {Id::RigidBody_GetLinearMass, "RigidBody_GetLinearMass", {}, Case::FloatZero},
      {Id::RigidBody_GetContinuousCollisionDetectionMotionTreshold, "RigidBody_GetContinuousCollisionDetectionMotionTreshold", {}, Case::FloatZero},
      {Id::RigidBody_GetActivationState, "RigidBody_GetActivationState", {}, Case::Zero},
      {Id::RigidBody_GetCollisionShape, "RigidBody_GetCollisionShape", {}, Case::MinusOne},
      {Id::RigidBody_GetUserData, "RigidBody_GetUserData", {I(0)}, Case::MinusOne},
      {Id::RigidBody_SetUserData, "RigidBody_SetUserData", {I(0), I(5)}, Case::None},
      {Id::RigidBody_Dynamic_ApplyImpulse_Linear, "RigidBody_Dynamic_ApplyImpulse_Linear", {F(1), F(1), F(1)}, Case::None},
      {Id::RigidBody_SetActivationState, "RigidBody_SetActivationState", {I(1)}, Case::None},
  };
  for (int wrong : {shape, 5000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Filling the registers with 9 first means a zero afterwards proves the method cleared them,
      // rather than zeros left from an earlier call.
      for (float& r : m_Ctrl->m_Registers) r = 9.0f;
      // The body reference is always the first argument, and the case's own arguments follow it in
      // order.
      std::vector<VARIANT> args = {I(wrong)};
      args.insert(args.end(), c.rest.begin(), c.rest.end());
      InvokeResult r = InvokeArgs(c.id, args);
      // A wrong reference must not fail the invocation itself; it is reported only through the
      // message list.
      ASSERT_EQ(S_OK, r.hr);
      const VARIANT& result = r.value;
      std::vector<std::string> messages = Messages();
      ASSERT_FALSE(messages.empty());
      // Only the last message is compared, against the text Bad builds from the method's name and
      // the wrong ID; any earlier lookup message is not checked here.
      EXPECT_EQ(Bad(c.name, "RigidBody", wrong, "RigidBody"), messages.back());
      // A None case checks the message alone, since the returned value is not compared at all.
      if (c.result == Case::Zero) {
        EXPECT_EQ(0, result.lVal);
      }
      if (c.result == Case::MinusOne) {
        EXPECT_EQ(-1, result.lVal);
      }
      if (c.result == Case::FloatZero) {
        EXPECT_EQ(0.0f, result.fltVal);
      }
      if (c.result == Case::Registers) {
        for (float reg : m_Ctrl->m_Registers) EXPECT_EQ(0.0f, reg);
      }
    }
  }
}

// Values outside each setter's range are refused with the setter's message and change nothing.
TEST_F(BodyTest, SettersRefuseValuesOutOfRangeAndKeepTheOldValue) {
  // Box of half extents (1, 1, 1) and mass 1 at the origin, so its inertia and default settings
  // are known for the checks after the loop.
  const int body = Dynamic(Box(1, 1, 1), 1.0f, 0, 0, 0);
  // The default threshold is read before any refused call, so the check after the loop can show
  // that a refused set left it alone.
  const float linearSleep = Float(Id::RigidBody_GetLinearSleepingThreshold, {I(body)});
  struct Case {
    Id id;
    std::vector<VARIANT> rest;
    const char* message;
  };
  // Each bad value sits just outside its range: 0 and 6 around the valid states 1 to 5, and 8 and
  // -1 around the user data slots 0 to 7. The NaN case requires the damping check to reject a
  // value that fails every comparison rather than let it through.
  const std::vector<Case> cases = {
      {Id::RigidBody_SetLinearSleepingThreshold, {F(0)}, "RigidBody_SetLinearSleepingThreshold: LinearTreshold must be greater than zero. Disable deactivation using RigidBody_SetActivationState if you don't want the rigid body to deactivate."},
      {Id::RigidBody_SetAngularSleepingThreshold, {F(-1)}, "RigidBody_SetAngularSleepingThreshold: AngularTreshold must be greater than zero. Disable deactivation using RigidBody_SetActivationState if you don't want the rigid body to deactivate."},
      {Id::RigidBody_SetLinearDamping, {F(1.5f)}, "RigidBody_SetLinearDamping: LinearDamping must be from 0 to 1."},
      {Id::RigidBody_SetAngularDamping, {F(-0.1f)}, "RigidBody_SetAngularDamping: AngularDamping must be from 0 to 1."},
      {Id::RigidBody_SetAngularDamping, {F(NAN)}, "RigidBody_SetAngularDamping: AngularDamping must be from 0 to 1."},
      {Id::RigidBody_SetContinuousCollisionDetectionMotionTreshold, {F(0)}, "RigidBody_SetContinuousCollisionDetectionMotionTreshold: Treshold must be greater than zero."},
      {Id::RigidBody_SetFriction, {F(-0.5f)}, "RigidBody_SetFriction: Friction must be at least zero."},
      {Id::RigidBody_SetAnisotropicFriction, {F(1), F(-1), F(1)}, "RigidBody_SetAnisotropicFriction: Each element in the anisotropic friction must be at least zero."},
      {Id::RigidBody_SetActivationState, {I(0)}, "RigidBody_SetActivationState: Invalid activation state. Use 1 for ACTIVE_TAG, 2 for ISLAND_SLEEPING, 3 for WANTS_DEACTIVATION, 4 for DISABLE_DEACTIVATION or 5 for DISABLE_SIMULATION."},
      {Id::RigidBody_SetActivationState, {I(6)}, "RigidBody_SetActivationState: Invalid activation state. Use 1 for ACTIVE_TAG, 2 for ISLAND_SLEEPING, 3 for WANTS_DEACTIVATION, 4 for DISABLE_DEACTIVATION or 5 for DISABLE_SIMULATION."},
      {Id::RigidBody_SetUserData, {I(8), I(1)}, "RigidBody_SetUserData: Index is out of the bound from 0 to 7."},
      {Id::RigidBody_SetUserData, {I(-1), I(1)}, "RigidBody_SetUserData: Index is out of the bound from 0 to 7."},
      {Id::RigidBody_Dynamic_SetLocalInertia, {F(1), F(1), F(-1)}, "RigidBody_Dynamic_SetLocalInertia: Each element in the local inertia must be at least zero."},
  };
  // Each refused call must leave exactly one message, its own, with no lookup message before it.
  for (const Case& c : cases) {
    std::vector<VARIANT> args = {I(body)};
    args.insert(args.end(), c.rest.begin(), c.rest.end());
    InvokeArgs(c.id, args);
    EXPECT_EQ(std::vector<std::string>{c.message}, Messages());
  }
  // None of the refused calls changed a stored value: damping stays at its default 0 and the
  // activation state stays 1.
  EXPECT_EQ(linearSleep, Float(Id::RigidBody_GetLinearSleepingThreshold, {I(body)}));
  EXPECT_EQ(0.0f, Float(Id::RigidBody_GetLinearDamping, {I(body)}));
  EXPECT_EQ(0.0f, Float(Id::RigidBody_GetAngularDamping, {I(body)}));
  EXPECT_EQ(1, Int(Id::RigidBody_GetActivationState, {I(body)}));
  // A read from slot 8 is refused the same way as a write and gives -1 as its result.
  EXPECT_EQ(-1, Int(Id::RigidBody_GetUserData, {I(body), I(8)}));
  EXPECT_EQ(std::vector<std::string>{"RigidBody_GetUserData: Index is out of the bound from 0 to 7."}, Messages());
  // All eight slots are still 0, so the refused writes to slots 8 and -1 landed nowhere.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, Int(Id::RigidBody_GetUserData, {I(body), I(i)}));
  Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(body)});
  // The z inertia is still the box's own m/3 (1 + 1) = 2/3, so the refused SetLocalInertia with a
  // negative element stored nothing.
  EXPECT_NEAR(2.0f / 3.0f, Reg(2), 1e-6f);
}

// The methods for dynamic bodies refuse static and kinematic ones.
TEST_F(BodyTest, DynamicOnlyMethodsRefuseStaticAndKinematicBodies) {
  const int shape = Box(1, 1, 1);
  struct Case {
    Id id;
    std::vector<VARIANT> rest;
    const char* message;
  };
  const std::vector<Case> cases = {
      {Id::RigidBody_Dynamic_ApplyForce_Linear, {F(0), F(1), F(0)}, "RigidBody_Dynamic_ApplyForce_Linear: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_ApplyForce_Angular, {F(0), F(1), F(0)}, "RigidBody_Dynamic_ApplyForce_Angular: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_ApplyForce_Point, {F(0), F(1), F(0), F(1), F(0), F(0)}, "RigidBody_Dynamic_ApplyForce_Point: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_ApplyImpulse_Linear, {F(0), F(1), F(0)}, "RigidBody_Dynamic_ApplyImpulse_Linear: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_ApplyImpulse_Angular, {F(0), F(1), F(0)}, "RigidBody_Dynamic_ApplyImpulse_Angular: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_ApplyImpulse_Point, {F(0), F(1), F(0), F(1), F(0), F(0)}, "RigidBody_Dynamic_ApplyImpulse_Point: RigidBody is not dynamic."},
      {Id::RigidBody_Dynamic_SetLinearMass, {F(3)}, "RigidBody_Dynamic_SetLinearMass: You can only set the mass for dynamic bodies."},
      {Id::RigidBody_Dynamic_SetLocalInertia, {F(1), F(1), F(1)}, "RigidBody_Dynamic_SetLocalInertia: You can only set the mass for dynamic bodies."},
  };
  // Each case runs on a static body and on a kinematic body built on the same box.
  for (int body : {Static(shape, 0, 0, 0), Kinematic(shape, 0, 5, 0)}) {
    for (const Case& c : cases) {
      std::vector<VARIANT> args = {I(body)};
      args.insert(args.end(), c.rest.begin(), c.rest.end());
      InvokeArgs(c.id, args);
      EXPECT_EQ(std::vector<std::string>{c.message}, Messages());
    }
    // After all the refusals, a non-dynamic body still reads mass 0, zero velocity and zero
    // inertia, including the fourth float of the vector Register1 reads.
    EXPECT_EQ(0.0f, Float(Id::RigidBody_GetLinearMass, {I(body)}));
    Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
    EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Register1());
    Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(body)});
    EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Register1());
  }
}

TEST_F(BodyTest, CreatorsCheckTheShapeAndTheMass) {
  const int plane = Plane(0, 1, 0, 0);
  const int box = Box(1, 2, 3);
  // A plane is a static shape, so a dynamic body on it is refused and 0 is returned instead of an
  // ID.
  EXPECT_EQ(0, Dynamic(plane, 1.0f, 0, 0, 0));
  EXPECT_EQ(std::vector<std::string>{"RigidBody_Create_Dynamic: Dynamic rigid bodies can not use static shapes."},
            Messages());
  // A height field is refused for dynamic bodies in the same way and with the same message.
  const int terrain = FlatHeightField();
  ASSERT_NE(0, terrain);
  EXPECT_EQ(0, Dynamic(terrain, 1.0f, 0, 0, 0));
  EXPECT_EQ(std::vector<std::string>{"RigidBody_Create_Dynamic: Dynamic rigid bodies can not use static shapes."},
            Messages());
  // Neither refused creation left a body record behind.
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_RigidBodies.m_Count);
  // Static and kinematic bodies may use the height field that dynamic ones are refused.
  EXPECT_NE(0, Static(terrain, 0, 0, 0));
  EXPECT_NE(0, Kinematic(terrain, 0, 0, 0));
  const int ground = Static(plane, 0, 0, 0);
  EXPECT_NE(0, ground);
  EXPECT_EQ(12, Int(Id::Engine_GetTypeFromID, {I(ground)}));
  EXPECT_EQ(plane, Int(Id::RigidBody_GetCollisionShape, {I(ground)}));

  // Zero, negative and NaN masses are not refused. Each is replaced by 0.00001, reported, and the
  // body is still created.
  for (float mass : {0.0f, -4.0f, NAN}) {
    const int light = Dynamic(box, mass, 0, 5, 0);
    EXPECT_NE(0, light);
    EXPECT_EQ(std::vector<std::string>{"RigidBody_Create_Dynamic: The mass in dynamic bodies must be at least 0.00001. The mass have been set to the minimum."},
              Messages());
    EXPECT_EQ(0.00001f, Float(Id::RigidBody_GetLinearMass, {I(light)}));
  }

  for (Id creator : {Id::RigidBody_Create_Static, Id::RigidBody_Create_Kinematic}) {
    // The arguments are the shape, the position, then the X and Y axis directions, the same layout
    // SetTransformation uses. ID 777 is expected to name no shape.
    EXPECT_EQ(0, Int(creator, {I(777), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), F(0)}));
    std::vector<std::string> messages = Messages();
    // Two messages come out: the lookup's and then the creator's own, and only the second is
    // compared.
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(Bad(creator == Id::RigidBody_Create_Static ? "RigidBody_Create_Static" : "RigidBody_Create_Kinematic",
                  "CollisionShape", 777, "CollisionShape"),
              messages[1]);
  }
  // A body's ID is a live reference but not a shape, so creation fails the shape check.
  EXPECT_EQ(0, Dynamic(ground, 1.0f, 0, 0, 0));  // a body is no shape
  EXPECT_EQ(Bad("RigidBody_Create_Dynamic", "CollisionShape", ground, "CollisionShape"), Messages().back());

  // A box of mass 6 and half extents (1, 2, 3) has the inertia m/3 (b^2 + c^2) ... of the library.
  const int heavy = Dynamic(box, 6.0f, 0, 10, 0);
  Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(heavy)});
  // With m/3 = 2, the expected inertia is 2 (4 + 9) = 26 about x, 2 (1 + 9) = 20 about y and 2 (1
  // + 4) = 10 about z.
  EXPECT_NEAR(2.0f * (4 + 9), Reg(0), 1e-3f);
  EXPECT_NEAR(2.0f * (1 + 9), Reg(1), 1e-3f);
  EXPECT_NEAR(2.0f * (1 + 4), Reg(2), 1e-3f);
  // The shape is used by the ground, the three light bodies and the heavy one.
  EXPECT_EQ(4, m_Ctrl->m_EngineCore.CollisionShapePointerFromID(box)->Header.UseCount);
  // The plane counts only the ground: the refused dynamic body added no use, and the terrain
  // bodies are on the height field.
  EXPECT_EQ(1, m_Ctrl->m_EngineCore.CollisionShapePointerFromID(plane)->Header.UseCount);
}

TEST_F(BodyTest, KindsOfBodies) {
  const int shape = Sphere(0.5f);
  RigidBody_Struct* stat = Body(Static(shape, 0, 0, 0));
  RigidBody_Struct* kin = Body(Kinematic(shape, 0, 3, 0));
  RigidBody_Struct* dyn = Body(Dynamic(shape, 2.0f, 0, 6, 0));
  EXPECT_TRUE(stat->m_pBody->isStaticObject());
  EXPECT_TRUE(kin->m_pBody->isKinematicObject());
  // A kinematic body comes out in state 4, which the activation message names
  // DISABLE_DEACTIVATION, without any call to set it.
  EXPECT_EQ(4, Int(Id::RigidBody_GetActivationState, {I(kin->Header.ID)}));
  EXPECT_EQ(0, stat->m_Dynamic);
  EXPECT_EQ(0, kin->m_Dynamic);
  EXPECT_EQ(1, dyn->m_Dynamic);
  // The library body's user pointer leads back to the engine's record, the link a lookup from a
  // library object depends on.
  EXPECT_EQ(stat, stat->m_pBody->getUserPointer());
  // All three kinds are added to the same dynamics world.
  EXPECT_EQ(3, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumCollisionObjects());
}

// A sphere falls as the library's single steps move it: v = -10 t, and each step moves it by
// the velocity at the step's end.
TEST_F(BodyTest, SphereFallsUnderGravity) {
  const int ball = Dynamic(Sphere(1.0f), 1.0f, 0, 100, 0);
  const float dt = 0.05f;
  // Ten steps of 0.05 make t = 0.5, so the velocity is -10 · 0.5 = -5.
  Steps(10, dt);
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(ball)});
  EXPECT_NEAR(-5.0f, Reg(1), 1e-4f);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(ball)});
  // Step k ends at velocity -10 k dt, so the fall is 10 dt² (1 + 2 + … + 10) = 10 · 0.0025 · 55 =
  // 1.375, leaving y = 98.625.
  EXPECT_NEAR(100.0f - 10.0f * dt * dt * 55.0f, Reg(1), 1e-3f);
  // Gravity acts only along y, so x stays exactly 0.
  EXPECT_EQ(0.0f, Reg(0));
  Invoke(Id::RigidBody_GetBoundingBoxMinimum_OutV3, {I(ball)});
  // The box around a sphere of radius 1 spans y from 98.625 - 1 = 97.625 to 99.625, and x and z
  // from -1 to 1.
  EXPECT_NEAR(100.0f - 1.375f - 1.0f, Reg(1), 1e-3f);
  EXPECT_FLOAT_EQ(-1.0f, Reg(0));
  Invoke(Id::RigidBody_GetBoundingBoxMaximum_OutV3, {I(ball)});
  EXPECT_NEAR(100.0f - 1.375f + 1.0f, Reg(1), 1e-3f);
  EXPECT_FLOAT_EQ(1.0f, Reg(2));
}

TEST_F(BodyTest, TransformsThroughTheRegisters) {
  const int body = Dynamic(Box(1, 1, 1), 1.0f, 0, 0, 0);
  // X axis along world z, Y axis along world y: Z = X x Y = -x.
  Invoke(Id::RigidBody_SetTransformation, {I(body), F(1), F(2), F(3), F(0), F(0), F(2), F(0), F(5), F(0)});
  Invoke(Id::RigidBody_GetTransformation_OutM4, {I(body)});
  // The registers hold the matrix one axis per four floats, then the position. The axes given with
  // lengths 2 and 5 come back as unit vectors (0, 0, 1) and (0, 1, 0), and Z comes back as (-1, 0,
  // 0).
  const float expected[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], Reg(i), 1e-6f) << i;

  // SetPosition keeps the basis and clears the registers even when it works.
  for (float& r : m_Ctrl->m_Registers) r = 9.0f;
  // Only the position changes; the rotated basis set above must survive.
  Invoke(Id::RigidBody_SetPosition, {I(body), F(-4), F(5), F(6)});
  for (float r : m_Ctrl->m_Registers) EXPECT_EQ(0.0f, r);
  Invoke(Id::RigidBody_GetTransformation_OutM4, {I(body)});
  const float moved[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -4, 5, 6, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(moved[i], Reg(i), 1e-6f) << i;
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(body)});
  // A vector result leaves 0 in the fourth float.
  EXPECT_EQ((std::array<float, 4>{-4, 5, 6, 0}), Register1());
  EXPECT_EQ(std::vector<std::string>{}, Messages());

  // A static body gets the pose as its interpolation pose too; a dynamic one keeps its own.
  const int wall = Static(Box(1, 1, 1), 0, 0, 0);
  Invoke(Id::RigidBody_SetPosition, {I(wall), F(7), F(0), F(0)});
  // The static wall's interpolation pose follows the new position, x = 7. The dynamic body's still
  // has x = 0, from its creation, although it was moved to (-4, 5, 6).
  EXPECT_EQ(7.0f, Body(wall)->m_pBody->getInterpolationWorldTransform().getOrigin().x());
  EXPECT_EQ(0.0f, Body(body)->m_pBody->getInterpolationWorldTransform().getOrigin().x());
}

TEST_F(BodyTest, ForcesAndImpulsesMoveDynamicBodies) {
  // With no gravity, only the impulses and forces below change the velocities.
  m_Ctrl->m_EngineCore.m_pDynamicsWorld->setGravity(btVector3(0, 0, 0));
  const int body = Dynamic(Sphere(1.0f), 2.0f, 0, 0, 0);
  // A linear impulse of 4 on mass 2 gives Δv = 4 / 2 = 2 along x.
  Invoke(Id::RigidBody_Dynamic_ApplyImpulse_Linear, {I(body), F(4), F(0), F(0)});
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
  EXPECT_FLOAT_EQ(2.0f, Reg(0));

  // An impulse at a point off the centre turns the body as well.
  Invoke(Id::RigidBody_Dynamic_ApplyImpulse_Point, {I(body), F(0), F(2), F(0), F(1), F(0), F(0)});
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
  // The point impulse (0, 2, 0) adds 2 / 2 = 1 to the velocity along y, whatever point it acts at.
  EXPECT_FLOAT_EQ(1.0f, Reg(1));
  Invoke(Id::RigidBody_GetAngularVelocity_OutV3, {I(body)});
  EXPECT_GT(Reg(2), 0.0f);  // (1, 0, 0) x (0, 2, 0) points along +z
  const float spin = Reg(2);
  Invoke(Id::RigidBody_GetVelocityAtPoint_OutV3, {I(body), F(0), F(1), F(0)});
  // The velocity at (0, 1, 0) adds w × r to the centre's (2, 1, 0), which lowers x by the spin
  // read back from the body.
  EXPECT_FLOAT_EQ(2.0f - spin, Reg(0));  // w x (0, 1, 0) = (-w, 0, 0)
  EXPECT_FLOAT_EQ(1.0f, Reg(1));

  // A force acts over the next step: v += F / m dt.
  Invoke(Id::RigidBody_SetLinearVelocity, {I(body), F(0), F(0), F(0)});
  Invoke(Id::RigidBody_SetAngularVelocity, {I(body), F(0), F(0), F(0)});
  Invoke(Id::RigidBody_Dynamic_ApplyForce_Linear, {I(body), F(0), F(0), F(20)});
  Step(0.1f);
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
  EXPECT_NEAR(1.0f, Reg(2), 1e-5f);
  // None of these calls on a dynamic body report anything.
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

TEST_F(BodyTest, SurfaceDampingAndSleepingSettingsReadBack) {
  const int body = Dynamic(Box(1, 1, 1), 1.0f, 0, 0, 0);
  Invoke(Id::RigidBody_SetFriction, {I(body), F(0.25f)});
  // Zero is allowed as an element of the anisotropic friction, since the rule is only that each
  // element is at least zero.
  Invoke(Id::RigidBody_SetAnisotropicFriction, {I(body), F(1), F(0.5f), F(0)});
  Invoke(Id::RigidBody_SetLinearDamping, {I(body), F(0.5f)});
  // An angular damping of 1 is accepted, so the 0 to 1 range includes its ends.
  Invoke(Id::RigidBody_SetAngularDamping, {I(body), F(1.0f)});
  Invoke(Id::RigidBody_SetLinearSleepingThreshold, {I(body), F(0.3f)});
  Invoke(Id::RigidBody_SetAngularSleepingThreshold, {I(body), F(0.7f)});
  Invoke(Id::RigidBody_SetContinuousCollisionDetectionMotionTreshold, {I(body), F(0.125f)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  EXPECT_FLOAT_EQ(0.25f, Float(Id::RigidBody_GetFriction, {I(body)}));
  Invoke(Id::RigidBody_GetAnisotropicFriction_OutV3, {I(body)});
  EXPECT_EQ((std::array<float, 4>{1, 0.5f, 0, 0}), Register1());
  // Each setter keeps the other value of its pair.
  EXPECT_FLOAT_EQ(0.5f, Float(Id::RigidBody_GetLinearDamping, {I(body)}));
  EXPECT_FLOAT_EQ(1.0f, Float(Id::RigidBody_GetAngularDamping, {I(body)}));
  EXPECT_FLOAT_EQ(0.3f, Float(Id::RigidBody_GetLinearSleepingThreshold, {I(body)}));
  EXPECT_FLOAT_EQ(0.7f, Float(Id::RigidBody_GetAngularSleepingThreshold, {I(body)}));
  EXPECT_FLOAT_EQ(0.125f, Float(Id::RigidBody_GetContinuousCollisionDetectionMotionTreshold, {I(body)}));

  // Restitution is clamped to 0..1 without a message.
  for (auto [given, stored] : {std::pair{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.4f, 0.4f}}) {
    Invoke(Id::RigidBody_SetRestitution, {I(body), F(given)});
    EXPECT_FLOAT_EQ(stored, Float(Id::RigidBody_GetRestitution, {I(body)}));
  }
  EXPECT_EQ(std::vector<std::string>{}, Messages());

  // Slot 7 is the last valid index, and negative values are stored as they are.
  Invoke(Id::RigidBody_SetUserData, {I(body), I(7), I(-123)});
  EXPECT_EQ(-123, Int(Id::RigidBody_GetUserData, {I(body), I(7)}));
  // Writing slot 7 leaves its neighbour, slot 6, at 0.
  EXPECT_EQ(0, Int(Id::RigidBody_GetUserData, {I(body), I(6)}));
}

TEST_F(BodyTest, MassAndInertiaAreSetApart) {
  // Gravity is off, so the impulses below are the only source of velocity.
  m_Ctrl->m_EngineCore.m_pDynamicsWorld->setGravity(btVector3(0, 0, 0));
  const int body = Dynamic(Sphere(1.0f), 1.0f, 0, 0, 0);
  Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(body)});
  const std::array<float, 4> inertia = Register1();
  // Unit sphere of mass 1: 2/5 · 1 · 1 = 0.4 about each axis.
  EXPECT_NEAR(0.4f, inertia[0], 1e-6f);  // 2/5 m r^2

  // The inertia stays when the mass changes.
  Invoke(Id::RigidBody_Dynamic_SetLinearMass, {I(body), F(4.0f)});
  EXPECT_EQ(4.0f, Float(Id::RigidBody_GetLinearMass, {I(body)}));
  Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(body)});
  // The inertia keeps exactly the values from the old mass of 1.
  EXPECT_EQ(inertia, Register1());
  Invoke(Id::RigidBody_Dynamic_ApplyImpulse_Linear, {I(body), F(2), F(0), F(0)});
  Invoke(Id::RigidBody_GetLinearVelocity_OutV3, {I(body)});
  // The new mass does apply to impulses: 2 / 4 = 0.5.
  EXPECT_FLOAT_EQ(0.5f, Reg(0));

  Invoke(Id::RigidBody_Dynamic_SetLocalInertia, {I(body), F(2), F(0), F(2)});
  Invoke(Id::RigidBody_GetLocalInertia_OutV3, {I(body)});
  EXPECT_EQ((std::array<float, 4>{2, 0, 2, 0}), Register1());
  Invoke(Id::RigidBody_Dynamic_ApplyImpulse_Angular, {I(body), F(0), F(3), F(0)});  // no inertia about y
  Invoke(Id::RigidBody_Dynamic_ApplyImpulse_Angular, {I(body), F(1), F(0), F(0)});
  Invoke(Id::RigidBody_GetAngularVelocity_OutV3, {I(body)});
  // The impulse of 1 about x with inertia 2 gives 0.5, and the impulse about y moves nothing,
  // because that axis has zero inertia.
  EXPECT_NEAR(0.5f, Reg(0), 1e-5f);
  EXPECT_EQ(0.0f, Reg(1));

  // A zero mass is clamped to the minimum with a message, so the mass stays above zero and the
  // body is not flagged static.
  Invoke(Id::RigidBody_Dynamic_SetLinearMass, {I(body), F(0)});
  EXPECT_EQ(std::vector<std::string>{"RigidBody_Dynamic_SetLinearMass: The mass in dynamic bodies must be at least 0.00001. The mass have been set to the minimum."},
            Messages());
  EXPECT_EQ(0.00001f, Float(Id::RigidBody_GetLinearMass, {I(body)}));
  EXPECT_FALSE(Body(body)->m_pBody->isStaticObject());
}

TEST_F(BodyTest, ActivationStates) {
  const int body = Dynamic(Box(1, 1, 1), 1.0f, 0, 0, 0);
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(2)});
  EXPECT_EQ(2, Int(Id::RigidBody_GetActivationState, {I(body)}));
  // The timer is set by hand so the next call can show that it gets cleared.
  Body(body)->m_pBody->setDeactivationTime(1.5f);
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(1)});
  EXPECT_EQ(1, Int(Id::RigidBody_GetActivationState, {I(body)}));
  // Setting state 1 also zeroes the deactivation timer, so a body woken this way does not fall
  // back asleep on time it had already gathered.
  EXPECT_EQ(0.0f, Body(body)->m_pBody->getDeactivationTime());
  // Once deactivation is off, the library keeps the body in that state.
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(4)});
  Invoke(Id::RigidBody_SetActivationState, {I(body), I(2)});
  EXPECT_EQ(4, Int(Id::RigidBody_GetActivationState, {I(body)}));
  // Not even the state change that was ignored leaves a message.
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

TEST_F(BodyTest, DeletingABodyGivesBackItsShape) {
  const int shape = Box(1, 1, 1);
  const int body = Dynamic(shape, 1.0f, 0, 0, 0);
  // A second body on the same shape shows that deleting one body drops only its own entry.
  const int other = Static(shape, 0, -5, 0);
  CollisionShape_Struct* record = m_Ctrl->m_EngineCore.CollisionShapePointerFromID(shape);
  Invoke(Id::RigidBody_Delete, {I(body)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  // The use count falls from 2 to 1, leaving only the static body.
  EXPECT_EQ(1, record->Header.UseCount);
  // A deleted ID reads type 0, where a live body reads 12.
  EXPECT_EQ(0, Int(Id::Engine_GetTypeFromID, {I(body)}));
  EXPECT_EQ(1, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumCollisionObjects());
  // The shape's list of bodies now holds only the static body's record, which ends the list.
  ASSERT_NE(nullptr, record->m_pRigidBodies);
  EXPECT_EQ(Body(other), record->m_pRigidBodies->pOwner);
  EXPECT_EQ(nullptr, record->m_pRigidBodies->pNext);
  // The freed record comes back, with its number, for the next body.
  EXPECT_EQ(body, Dynamic(shape, 1.0f, 0, 0, 0));
}

// A compound's child outlives the compound as a shape of its own: bodies made on it afterwards
// work as on any shape.
TEST_F(BodyTest, BodiesOnTheChildOfADeletedCompound) {
  const int child = Sphere(1.0f);
  // Creating a compound takes no arguments and returns its ID.
  const int compound = Int(Id::CollisionShape_Create_Compound);
  // The child is placed at the origin with identity axes.
  Invoke(Id::CollisionShape_Compound_AddChild,
         {I(compound), I(child), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), F(0)});
  Invoke(Id::CollisionShape_Delete, {I(compound)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  // The child still answers as a sphere of radius 1 after its compound is gone.
  EXPECT_EQ(1.0f, Float(Id::CollisionShape_GetRadius, {I(child)}));
  for (Id creator : {Id::RigidBody_Create_Static, Id::RigidBody_Create_Kinematic}) {
    // Both bodies sit at the origin, where the dynamic one below overlaps them.
    const int body = Int(creator, {I(child), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), F(0)});
    ASSERT_NE(0, body);
  }
  const int dynamic = Dynamic(child, 1.0f, 0, 0, 0);
  ASSERT_NE(0, dynamic);
  // The steps run collision detection among three bodies that all use the orphaned child shape.
  Steps(2);
  // The segment from (5, 5, 5) to (6, 6, 6) lies far from every body, so no hit is found. The
  // query must also finish without any message.
  EXPECT_EQ(0, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(5), F(5), F(5), F(6), F(6), F(6), I(dynamic)}));
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}
