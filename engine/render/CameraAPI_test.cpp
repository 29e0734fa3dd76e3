// The Camera_ methods through the control's interface, and the matrices a render prepares.
#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Record gives direct access to a camera's fields by number. Registers copies all 16 registers,
// and Float reads a call's float result.
class CameraAPI : public RenderTest {
 protected:
  Camera_Struct* Record(int id) { return m_Ctrl->m_EngineCore.CameraPointerFromID(id); }
  std::array<float, 16> Registers() const {
    std::array<float, 16> r;
    for (int i = 0; i < 16; i++) r[i] = m_Ctrl->m_Registers[i];
    return r;
  }
  float Float(Id id, std::initializer_list<VARIANT> args) { return Invoke(id, args).value.fltVal; }
};

// Checks that a fresh camera reads back the record's defaults through every getter, with no
// messages posted.
TEST_F(CameraAPI, NewCameraDefaults) {
  const int c = Int(Id::Camera_Create);
  ASSERT_NE(0, c);
  Invoke(Id::Camera_GetPosition_OutV3, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Register1());
  Invoke(Id::Camera_GetTarget_OutV3, {I(c)});
  EXPECT_EQ((std::array<float, 4>{1, 0, 0, 0}), Register1());
  Invoke(Id::Camera_GetUp_OutV3, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 0}), Register1());
  Invoke(Id::Camera_GetDirection_OutV3, {I(c)});
  EXPECT_EQ((std::array<float, 4>{1, 0, 0, 0}), Register1());
  Invoke(Id::Camera_Get4x4System_OutM4, {I(c)});
  // The defaults traced through GetCameraSystem: x = up × z = (0,0,-1), y = (0,1,0), z = (1,0,0),
  // and position 0.
  EXPECT_EQ((std::array<float, 16>{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}), Registers());
  EXPECT_EQ(0.7853982f, Float(Id::Camera_GetFieldOfViewInRadians, {I(c)}));
  // The stored default converted by Scaled comes within 1e-5 of 45 degrees.
  EXPECT_NEAR(45.0f, Float(Id::Camera_GetFieldOfViewInDegrees, {I(c)}), 1e-5f);
  EXPECT_EQ(1, Int(Id::Camera_IsFieldOfViewVertical, {I(c)}));
  EXPECT_EQ(0, Int(Id::Camera_IsOrthogonal, {I(c)}));
  EXPECT_EQ(0, Int(Id::Camera_HasCuttingPlane, {I(c)}));
  EXPECT_EQ(1.0f, Float(Id::Camera_GetRefractiveMultiplier, {I(c)}));
  EXPECT_EQ(1.0f, Float(Id::Camera_GetHalfWidth, {I(c)}));
  EXPECT_EQ(1.0f, Float(Id::Camera_GetHalfHeight, {I(c)}));
  for (int i = 0; i < 5; i++) EXPECT_EQ(0, Int(Id::Camera_GetDebugViewVisibility, {I(c), I(i)}));
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(CameraAPI, SettersStoreWhatTheyAreGiven) {
  const int c = Int(Id::Camera_Create);
  // Target equal to the position and an up of length 5, to show that Camera_Place stores both
  // unchanged.
  Invoke(Id::Camera_Place, {I(c), F(1), F(2), F(3), F(1), F(2), F(3), F(0), F(0), F(5)});
  Invoke(Id::Camera_GetUp_OutV3, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 0, 5, 0}), Register1()) << "up is not normalised";
  Invoke(Id::Camera_GetDirection_OutV3, {I(c)});
  // A zero target-minus-position difference normalises to (0,1,0).
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 0}), Register1()) << "target equal to the position";

  Invoke(Id::Camera_SetHorizontalFOV_InDegrees, {I(c), F(90)});
  EXPECT_EQ(0, Int(Id::Camera_IsFieldOfViewVertical, {I(c)}));
  EXPECT_NEAR(1.5707964f, Float(Id::Camera_GetFieldOfViewInRadians, {I(c)}), 1e-7f);
  Invoke(Id::Camera_SetVerticalFOV_InRadians, {I(c), F(-2)});
  EXPECT_EQ(1, Int(Id::Camera_IsFieldOfViewVertical, {I(c)}));
  EXPECT_EQ(-2.0f, Float(Id::Camera_GetFieldOfViewInRadians, {I(c)}));

  // Bit 8 alone has a low byte of 0, so the camera stays perspective.
  Invoke(Id::Camera_SetOrthogonal, {I(c), I(0x100)});
  EXPECT_EQ(0, Int(Id::Camera_IsOrthogonal, {I(c)})) << "only the low 8 bits count";
  Invoke(Id::Camera_SetOrthogonal, {I(c), I(-1)});
  EXPECT_EQ(1, Int(Id::Camera_IsOrthogonal, {I(c)}));
  Invoke(Id::Camera_SetHalfWidth, {I(c), F(-3)});
  EXPECT_EQ(-3.0f, Float(Id::Camera_GetHalfWidth, {I(c)}));

  // Index 4 is bit 0x10, and -1 has a nonzero low byte, so the switch is set. 0x200 has a zero low
  // byte, so it clears the switch again.
  Invoke(Id::Camera_SetDebugViewVisibility, {I(c), I(4), I(-1)});
  EXPECT_EQ(1, Int(Id::Camera_GetDebugViewVisibility, {I(c), I(4)}));
  EXPECT_EQ(0x10, Record(c)->m_DebugViewVisibility);
  Invoke(Id::Camera_SetDebugViewVisibility, {I(c), I(4), I(0x200)});
  EXPECT_EQ(0, Int(Id::Camera_GetDebugViewVisibility, {I(c), I(4)}));
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(CameraAPI, CuttingPlane) {
  const int c = Int(Id::Camera_Create);
  // The normal (0,2,0) becomes (0,1,0) while D stays 5, so the plane is y = 5 and the multiplier
  // is 0.5.
  Invoke(Id::Camera_GiveCuttingPlane, {I(c), F(0), F(2), F(0), F(5), F(0.5f)});
  EXPECT_EQ(1, Int(Id::Camera_HasCuttingPlane, {I(c)}));
  Invoke(Id::Camera_GetCuttingPlane_OutV4, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 5}), Register1()) << "normal normalised, D as given";
  EXPECT_EQ(0.5f, Float(Id::Camera_GetRefractiveMultiplier, {I(c)}));

  // Heights are scaled around the plane: 9 becomes 7, 5 stays.
  const Matrix4 m = CuttingPlaneMatrix(*Record(c));
  // Distance 4 above the plane times 0.5 gives 2, so the height becomes 7. Coordinates along the
  // plane are untouched.
  EXPECT_NEAR(7.0f, TransformPoint({3, 9, -2}, m).y, 1e-6f);
  EXPECT_EQ(3.0f, TransformPoint({3, 9, -2}, m).x);
  EXPECT_NEAR(5.0f, TransformPoint({1, 5, 1}, m).y, 1e-6f);

  // 0, -1 and NaN are each refused with exactly one message.
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    Invoke(Id::Camera_GiveCuttingPlane, {I(c), F(1), F(0), F(0), F(1), F(bad)});
    EXPECT_EQ(Strings{"Camera_GiveCuttingPlane: RefractiveMultiplier is not above 0. Render the world from another place and flip the result if you need a reflection."},
              Messages());
  }
  Invoke(Id::Camera_GetCuttingPlane_OutV4, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 5}), Register1()) << "a refused plane changes nothing";
  EXPECT_EQ(0.5f, Float(Id::Camera_GetRefractiveMultiplier, {I(c)}));

  Invoke(Id::Camera_RemoveCuttingPlane, {I(c)});
  EXPECT_EQ(0, Int(Id::Camera_HasCuttingPlane, {I(c)}));
  Invoke(Id::Camera_GetCuttingPlane_OutV4, {I(c)});
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 5}), Register1()) << "the last plane stays stored";
}

TEST_F(CameraAPI, BadArguments) {
  const int c = Int(Id::Camera_Create);
  // Indices 5 and -1 are both out of range. The setter posts its message, and the getter returns 0
  // with its own message.
  for (int index : {5, -1}) {
    Invoke(Id::Camera_SetDebugViewVisibility, {I(c), I(index), I(1)});
    EXPECT_EQ(Strings{"Camera_SetDebugViewVisibility: DebugViewIndex is out of bound."}, Messages());
    EXPECT_EQ(0, Int(Id::Camera_GetDebugViewVisibility, {I(c), I(index)}));
    EXPECT_EQ(Strings{"Camera_GetDebugViewVisibility: DebugViewIndex is out of bound."}, Messages());
  }
  // No refused call touched the bits.
  EXPECT_EQ(0, Record(c)->m_DebugViewVisibility);

  // A number that names no camera: the lookup's message, then the method's, and the failure result.
  const int surface = 1;
  // A failed lookup returns 1, the same as the default multiplier.
  EXPECT_EQ(1.0f, Float(Id::Camera_GetRefractiveMultiplier, {I(surface)}));
  EXPECT_EQ((Strings{"1 does not refer to a Camera.",
                     "Camera_GetRefractiveMultiplier: Camera equals 1 and is not a valid Camera reference."}),
            Messages());
  // An unknown number also gives the failure result and two messages.
  EXPECT_EQ(0.0f, Float(Id::Camera_GetHalfWidth, {I(9999)}));
  EXPECT_EQ(2u, Messages().size());
  // A register is seeded with 7 to show that the getter clears it before the null lookup fails.
  m_Ctrl->m_Registers[5] = 7.0f;
  Invoke(Id::Camera_Get4x4System_OutM4, {I(0)});
  EXPECT_EQ((std::array<float, 16>{}), Registers()) << "registers cleared before the lookup";
  EXPECT_EQ((Strings{"A NULL reference was given to a method that don't allow null.",
                     "Camera_Get4x4System_OutM4: Camera equals 0 and is not a valid Camera reference."}),
            Messages());

  Invoke(Id::Camera_Delete, {I(c)});
  EXPECT_EQ(Strings{}, Messages());
  // After deletion the number is free and the next creation reuses it.
  EXPECT_EQ(c, Int(Id::Camera_Create)) << "a deleted camera's number comes back";
}

TEST_F(CameraAPI, CreateNeedsARunningEngine) {
  // A control that was never started, so creation must fail with the "engine is not running"
  // message and leave no record.
  CQUELMCtrl* stopped = new CQUELMCtrl(TheQUELMApp());
  EXPECT_EQ(0, Call(stopped, static_cast<DISPID>(Id::Camera_Create)).value.lVal);
  char16_t* text = stopped->Queue().TakeFirst();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("Camera_Create: The engine is not running.", ToUtf8(text));
  // Text taken from the queue is given back through FreeText.
  MessageQueue::FreeText(text);
  EXPECT_EQ(0, stopped->m_EngineCore.m_Cameras.m_Count);
  stopped->Release();
}

TEST_F(CameraAPI, PreparedMatrices) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  const int c = Int(Id::Camera_Create);
  Camera_Struct& camera = *Record(c);

  // A horizontal field of view of 90 degrees at aspect 2 is a vertical one of 2 atan(0.5).
  Invoke(Id::Camera_SetHorizontalFOV_InDegrees, {I(c), F(90)});
  PrepareCamera(engine, &camera, 2.0f);
  // 90 degrees horizontal at aspect 2 gives h = 1 and v = 0.5, so the expected vertical angle is
  // 2·atan 0.5 with the engine's planes 0.01 and 100.
  const Matrix4 expected = PerspectiveProjection(2.0f * std::atan(0.5f), 2.0f, 0.01f, 100.0f);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(expected.m[i], camera.m_CameraToImage[i], 1e-5f) << i;
  EXPECT_NEAR(1.0f, camera.m_HorizontalHalfTangent, 1e-6f);
  EXPECT_NEAR(0.5f, camera.m_VerticalHalfTangent, 1e-6f);
  EXPECT_EQ(0.01f, camera.m_Near);
  EXPECT_EQ(100.0f, camera.m_Far);

  // Vertical: the horizontal half tangent is the aspect times the vertical one.
  Invoke(Id::Camera_SetVerticalFOV_InRadians, {I(c), F(1.0f)});
  // A negative near plane is copied as it stands.
  engine.m_NearClipPlane = -1.0f;
  PrepareCamera(engine, &camera, 3.0f);
  EXPECT_NEAR(std::tan(0.5f), camera.m_VerticalHalfTangent, 1e-6f);
  EXPECT_NEAR(3.0f * std::tan(0.5f), camera.m_HorizontalHalfTangent, 1e-6f);
  EXPECT_EQ(-1.0f, camera.m_Near) << "the environment's planes are copied unchecked";

  // Orthogonal ignores the aspect and the field of view.
  engine.m_NearClipPlane = 1.0f;
  engine.m_FarClipPlane = 11.0f;
  Invoke(Id::Camera_SetOrthogonal, {I(c), I(1)});
  Invoke(Id::Camera_SetHalfWidth, {I(c), F(2)});
  // Half width 2 gives 0.5 and the default half height 1 gives 1. Near 1 and far 11 give 1/10 and
  // -1/10. The aspect of 7 plays no part.
  PrepareCamera(engine, &camera, 7.0f);
  EXPECT_EQ((std::array<float, 16>{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1}),
            std::to_array(camera.m_CameraToImage));
  EXPECT_EQ(0.0f, camera.m_HorizontalHalfTangent);

  // The cutting plane acts on world points before the view; the view without refraction does not.
  Invoke(Id::Camera_Place, {I(c), F(0), F(0), F(-10), F(0), F(0), F(0), F(0), F(1), F(0)});
  Invoke(Id::Camera_GiveCuttingPlane, {I(c), F(0), F(1), F(0), F(5), F(0.5f)});
  PrepareCamera(engine, &camera, 1.0f);
  Matrix4 r, p;
  std::copy(camera.m_WorldToCamera, camera.m_WorldToCamera + 16, r.m);
  std::copy(camera.m_WorldToCamera_NoRefraction, camera.m_WorldToCamera_NoRefraction + 16, p.m);
  // The refracted view sees world height 9 at 7. The plain view keeps 9, and the depth of 10 is
  // the camera's distance to the origin along z.
  EXPECT_NEAR(7.0f, TransformPoint({0, 9, 0}, r).y, 1e-5f);
  EXPECT_NEAR(9.0f, TransformPoint({0, 9, 0}, p).y, 1e-5f);
  EXPECT_NEAR(10.0f, TransformPoint({0, 9, 0}, p).z, 1e-5f);
}

}  // namespace
