// Tests of bodies, constraints and contacts through the control's interface: a started control
// with helpers that make collision shapes, step the world, make instances that follow bodies
// and read the vector registers and the contact buffer.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsRecords.h"
#include "engine/render/InstanceRecords.h"
#include "engine/render/testing/RenderTestFixture.h"

class BodyTest : public RenderTest {
 protected:
  // Invoke with the arguments in a vector, first to last.
  InvokeResult InvokeArgs(Id id, const std::vector<VARIANT>& args) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    InvokeResult r{S_OK, VARIANT{}};
    UINT argErr = 0;
    r.hr = m_Ctrl->Invoke(static_cast<DISPID>(id), GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &r.value,
                          nullptr, &argErr);
    return r;
  }
  // The message a method queues for a wrong reference.
  static std::string Bad(const char* method, const char* name, int id, const char* kind) {
    return std::string(method) + ": " + name + " equals " + std::to_string(id) + " and is not a valid " + kind +
           " reference.";
  }
  float Float(Id id, std::initializer_list<VARIANT> args = {}) { return Invoke(id, args).value.fltVal; }
  float Reg(int i) const { return m_Ctrl->m_Registers[i]; }

  int Box(float hx, float hy, float hz) { return Int(Id::CollisionShape_Create_Box, {F(hx), F(hy), F(hz)}); }
  int Sphere(float radius) { return Int(Id::CollisionShape_Create_Sphere, {F(radius)}); }
  int Plane(float nx, float ny, float nz, float d) {
    return Int(Id::CollisionShape_Create_StaticPlane, {F(nx), F(ny), F(nz), F(d)});
  }
  // A flat height field of 9 x 9 samples at height 0 with Y up, on a CPU surface of its own.
  int FlatHeightField() {
    const int surface = Int(Id::CPUSurface_CreateFixed, {I(9), I(9), F(0), F(0), F(0), F(0)});
    return Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
               {I(surface), I(1), I(0), F(1.0f), VariantBool(false), VariantBool(false)});
  }

  // Bodies with the identity basis.
  int Static(int shape, float x, float y, float z) {
    return Int(Id::RigidBody_Create_Static, {I(shape), F(x), F(y), F(z), F(1), F(0), F(0), F(0), F(1), F(0)});
  }
  int Kinematic(int shape, float x, float y, float z) {
    return Int(Id::RigidBody_Create_Kinematic, {I(shape), F(x), F(y), F(z), F(1), F(0), F(0), F(0), F(1), F(0)});
  }
  int Dynamic(int shape, float mass, float x, float y, float z) {
    return Int(Id::RigidBody_Create_Dynamic,
               {I(shape), F(mass), F(x), F(y), F(z), F(1), F(0), F(0), F(0), F(1), F(0)});
  }
  RigidBody_Struct* Body(int id) { return m_Ctrl->m_EngineCore.RigidBodyPointerFromID(id); }

  void Step(float timeStep) { Invoke(Id::Physics_Step, {F(timeStep)}); }
  void Steps(int count, float timeStep = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) Step(timeStep);
  }

  // A new instance (of an empty model) that follows the body.
  Instance_Struct* Follower(int body, bool useLocalScaling) {
    const int instance = Int(Id::Instance_Create, {I(Int(Id::Model_CreateEmpty))});
    Invoke(Id::Instance_FollowRigidBody, {I(instance), I(body), VariantBool(useLocalScaling)});
    return m_Ctrl->m_EngineCore.InstancePointerFromID(instance);
  }
};
