// Cameras: creation, the Camera_ methods that read and edit a camera, and the per-render
// preparation of its matrices, viewport and presentation that every pass shares.
#include <cmath>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPasses.h"

namespace {

// The 32-bit floats nearest to pi/180 and 180/pi, applied in double precision.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Number of debug-view switches, bits 0 to 4 of m_DebugViewVisibility; both visibility methods
// refuse any index at or above it.
constexpr unsigned kDebugViewCount = 5;

// Multiplies in double and rounds to float once. For example, Camera_SetHorizontalFOV_InDegrees
// with 90 stores a value the tests expect to be within 1e-7 of 1.5707964.
float Scaled(float value, float factor) { return static_cast<float>(double(value) * double(factor)); }

Float3 ToFloat3(const float v[3]) { return {v[0], v[1], v[2]}; }

// Copies the 16 floats in storage order without transposing, so the record keeps the same
// row-major, row-vector layout as Matrix4.
void CopyMatrix(const Matrix4& from, float to[16]) {
  for (int i = 0; i < 16; i++) to[i] = from.m[i];
}

}  // namespace

// The engine side of creation: takes a record from the camera memory and tries to add it to the
// dense list of cameras. The control turns the returned pointer into a number.
Camera_Struct* EngineCore::Camera_Create() {
  Camera_Struct* camera = Camera_GetMemory();
  // With no memory there is no record, so the control's Camera_Create returns 0 and no message is
  // posted here.
  if (!camera) return nullptr;
  // A record that cannot join the dense list still gets its defaults (it is reachable by number).
  if (!Camera_Append(camera))
    m_pMessageQueue->Insert(u"EngineCore::Camera_Create: Access violation while adding to the collection.");
  // Even when the append failed, the record is returned after the message, so the caller still
  // gets a usable camera.
  return camera;
}

// The z row is the unit direction to the target, x is up cross z normalised, and y is z cross x.
// With the defaults (position 0, target (1,0,0), up (0,1,0)): z = (1,0,0), x = (0,0,-1), y =
// (0,1,0). The fourth row is the position.
Matrix4 GetCameraSystem(const Camera_Struct& c) {
  const Float3 position = ToFloat3(c.m_Position);
  const Float3 z = NormalizeVector(Subtract(ToFloat3(c.m_Target), position));
  const Float3 x = NormalizeVector(CrossProduct(ToFloat3(c.m_Up), z));
  // No normalising is needed here because z and x are already unit and perpendicular, so their
  // cross product is unit too.
  const Float3 y = CrossProduct(z, x);
  return {{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1}};
}

// Builds I + b n nᵀ in the upper 3x3 and -b d n in the translation row, with b = multiplier - 1. A
// row vector p then becomes p + b (n·p - d) n, so its signed distance s becomes multiplier · s.
// This needs a unit normal, which Camera_GiveCuttingPlane ensures.
Matrix4 CuttingPlaneMatrix(const Camera_Struct& c) {
  const float* n = c.m_CuttingPlane;
  const float d = c.m_CuttingPlane[3];
  // A multiplier of 1 gives b = 0, which leaves the identity. A multiplier of 0.5 gives b = -0.5,
  // so with n = (0,1,0) and d = 5, a height of 9 (distance 4) becomes 9 - 2 = 7.
  const float b = c.m_RefractiveMultiplier - 1.0f;
  Matrix4 m = kIdentityMatrix;
  for (int r = 0; r < 3; r++) {
    for (int col = 0; col < 3; col++) m(r, col) += b * n[r] * n[col];
    // Row 3 is the translation row in the row-vector convention, which is why the -b d n_r terms
    // go there and not into column 3.
    m(3, r) = -b * d * n[r];
  }
  return m;
}

// Recomputes each per-render value of the camera. It writes the plain view, then the view with the
// cutting plane, copies the near and far planes from the engine, and builds the projection and the
// half tangents. The projection comes from one of three branches: orthogonal, vertical field of
// view, or horizontal field of view.
void PrepareCamera(EngineCore& engine, Camera_Struct* c, float aspect) {
  const Matrix4 view = LookAtSystem(ToFloat3(c->m_Position), ToFloat3(c->m_Target), ToFloat3(c->m_Up));
  CopyMatrix(view, c->m_WorldToCamera_NoRefraction);
  // The plane matrix is applied on the left, so world points are refracted before they enter the
  // view. When no plane is set, both stored views are equal.
  CopyMatrix(c->m_HasCuttingPlane ? MultiplyMatrices(CuttingPlaneMatrix(*c), view) : view, c->m_WorldToCamera);
  // Near and far are copied from the engine on every call without any check, so any value written
  // into the camera's m_Near or m_Far does not survive a render.
  c->m_Far = engine.m_FarClipPlane;
  c->m_Near = engine.m_NearClipPlane;
  const float nearPlane = c->m_Near, farPlane = c->m_Far;
  Matrix4 projection{};
  if (c->m_Orthogonal) {
    // Equals 1/half width. A half width of 2 gives 0.5.
    projection(0, 0) = 2.0f / (2.0f * c->m_HalfWidth);
    projection(1, 1) = 2.0f / (2.0f * c->m_HalfHeight);
    // Maps camera depth near to 0 and far to 1 with z' = (z - near)/(far - near). With near 1 and
    // far 11 this gives 0.1 and -0.1.
    projection(2, 2) = 1.0f / (farPlane - nearPlane);
    projection(3, 2) = -nearPlane / (farPlane - nearPlane);
    projection(3, 3) = 1.0f;
    // The orthogonal branch ignores the aspect and the field of view. It zeroes both tangents.
    c->m_HorizontalHalfTangent = 0.0f;
    c->m_VerticalHalfTangent = 0.0f;
  } else if (c->m_FieldOfViewIsVertical) {
    // The stored angle is the vertical one, so it goes straight to PerspectiveProjection. The
    // horizontal half tangent follows as aspect times tan(fov/2). For fov 1 and aspect 3 that is
    // 3·tan 0.5.
    projection = PerspectiveProjection(c->m_FieldOfView, aspect, nearPlane, farPlane);
    c->m_VerticalHalfTangent = std::tan(c->m_FieldOfView / 2.0f);
    c->m_HorizontalHalfTangent = aspect * c->m_VerticalHalfTangent;
  } else {
    // The stored angle is horizontal. It is turned into the vertical angle PerspectiveProjection
    // takes through the tangents. For 90 degrees at aspect 2: h = 1, v = 0.5, and the angle passed
    // on is 2·atan 0.5.
    const float h = std::tan(c->m_FieldOfView / 2.0f);
    const float v = h / aspect;
    projection = PerspectiveProjection(2.0f * std::atan(v), aspect, nearPlane, farPlane);
    c->m_HorizontalHalfTangent = h;
    c->m_VerticalHalfTangent = v;
  }
  CopyMatrix(projection, c->m_CameraToImage);
}

// Sets a single viewport on the immediate context with the full 0 to 1 depth range.
void DefineViewport(EngineCore& engine, float x, float y, float width, float height) {
  const gpu::D3D11_VIEWPORT viewport{x, y, width, height, 0.0f, 1.0f};
  engine.m_pImmediateContext->RSSetViewports(1, &viewport);
}

void PresentSwapChain(EngineCore& engine) {
  // Presents with a sync interval of 0 and no flags. The presented flag is set even when there is
  // no swap chain.
  if (engine.m_pSwapChain) engine.m_pSwapChain->Present(0, 0);
  engine.m_SwapChainPresented = 1;
}

// ---- the Camera_ methods ----

int CQUELMCtrl::Camera_Create() {
  // When the engine is not running, this returns 0 and no record is made; the tests check that the
  // camera count stays 0.
  if (NotRunning(u"Camera_Create")) return 0;
  Camera_Struct* camera = m_EngineCore.Camera_Create();
  // 0 is the failure result whenever no record came back.
  return camera ? m_EngineCore.IDFromPointer(camera) : 0;
}

void CQUELMCtrl::Camera_Delete(int Camera) {
  // LookUp fills c.p from the number. On failure it posts the lookup's message and then one naming
  // the method and parameter, as the tests show.
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_Delete", c)) return;
  // The deleted camera's number can be handed out again by a later Camera_Create.
  m_EngineCore.Camera_Delete(c.p);
}

void CQUELMCtrl::Camera_Place(int Camera, float Position_X, float Position_Y, float Position_Z, float Target_X,
                              float Target_Y, float Target_Z, float Up_X, float Up_Y, float Up_Z) {
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_Place", c)) return;
  // The values are packed so that one loop can fill the three vectors. Nothing is normalised or
  // checked, so up keeps its length and the target may equal the position.
  const float values[9] = {Position_X, Position_Y, Position_Z, Target_X, Target_Y, Target_Z, Up_X, Up_Y, Up_Z};
  for (int i = 0; i < 3; i++) {
    c.p->m_Position[i] = values[i];
    c.p->m_Target[i] = values[3 + i];
    c.p->m_Up[i] = values[6 + i];
  }
}

namespace {

// The vector getters: registers cleared first, then X1, Y1, Z1 from the camera when it exists.
template <class Get>
void GetVector3(CQUELMCtrl& ctrl, const char16_t* method, int camera, Get&& get) {
  // Registers are cleared before the lookup, so a failed call leaves zeroes rather than the
  // previous result.
  ctrl.ClearRegisters();
  RefParam<Camera_Struct> c{u"Camera", camera};
  if (!ctrl.LookUp(method, c)) return;
  const Float3 v = get(*c.p);
  // The fourth register is always 0 for a three-component result.
  ctrl.SetRegister1(v.x, v.y, v.z, 0.0f);
}

}  // namespace

void CQUELMCtrl::Camera_GetPosition_OutV3(int Camera) {
  GetVector3(*this, u"Camera_GetPosition_OutV3", Camera, [](Camera_Struct& c) { return ToFloat3(c.m_Position); });
}

void CQUELMCtrl::Camera_GetTarget_OutV3(int Camera) {
  GetVector3(*this, u"Camera_GetTarget_OutV3", Camera, [](Camera_Struct& c) { return ToFloat3(c.m_Target); });
}

void CQUELMCtrl::Camera_GetUp_OutV3(int Camera) {
  GetVector3(*this, u"Camera_GetUp_OutV3", Camera, [](Camera_Struct& c) { return ToFloat3(c.m_Up); });
}

// Unlike the stored vectors, the direction is normalised on every read. If the target equals the
// position, the result is whatever NormalizeVector gives for a zero vector.
void CQUELMCtrl::Camera_GetDirection_OutV3(int Camera) {
  GetVector3(*this, u"Camera_GetDirection_OutV3", Camera, [](Camera_Struct& c) {
    return NormalizeVector(Subtract(ToFloat3(c.m_Target), ToFloat3(c.m_Position)));
  });
}

void CQUELMCtrl::Camera_Get4x4System_OutM4(int Camera) {
  ClearRegisters();
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_Get4x4System_OutM4", c)) return;
  // Fills all 16 registers in the matrix's storage order: x, y and z axes and then the position,
  // each as a row.
  const Matrix4 system = GetCameraSystem(*c.p);
  for (int i = 0; i < 16; i++) m_Registers[i] = system.m[i];
}

namespace {

// Stores the angle and its orientation together, so the later setter decides whether PrepareCamera
// reads the angle as vertical or horizontal. No range is checked, so negative angles are kept.
void SetFieldOfView(CQUELMCtrl& ctrl, const char16_t* method, int camera, float radians, bool vertical) {
  RefParam<Camera_Struct> c{u"Camera", camera};
  if (!ctrl.LookUp(method, c)) return;
  c.p->m_FieldOfView = radians;
  c.p->m_FieldOfViewIsVertical = vertical ? 1 : 0;
}

}  // namespace

void CQUELMCtrl::Camera_SetHorizontalFOV_InRadians(int Camera, float FOV) {
  SetFieldOfView(*this, u"Camera_SetHorizontalFOV_InRadians", Camera, FOV, false);
}

void CQUELMCtrl::Camera_SetVerticalFOV_InRadians(int Camera, float FOV) {
  SetFieldOfView(*this, u"Camera_SetVerticalFOV_InRadians", Camera, FOV, true);
}

void CQUELMCtrl::Camera_SetHorizontalFOV_InDegrees(int Camera, float FOV) {
  // Degree input is converted through Scaled. Only radians are ever stored.
  SetFieldOfView(*this, u"Camera_SetHorizontalFOV_InDegrees", Camera, Scaled(FOV, kDegreesToRadians), false);
}

void CQUELMCtrl::Camera_SetVerticalFOV_InDegrees(int Camera, float FOV) {
  SetFieldOfView(*this, u"Camera_SetVerticalFOV_InDegrees", Camera, Scaled(FOV, kDegreesToRadians), true);
}

namespace {

// The scalar getters: the camera's value, or the failure result after the two messages.
template <class Result, class Get>
Result GetValue(CQUELMCtrl& ctrl, const char16_t* method, int camera, Result failure, Get&& get) {
  RefParam<Camera_Struct> c{u"Camera", camera};
  // On failure, the given failure value is returned after LookUp's messages.
  if (!ctrl.LookUp(method, c)) return failure;
  return get(*c.p);
}

// The setters: the change is made only when the camera exists.
template <class Set>
void SetValue(CQUELMCtrl& ctrl, const char16_t* method, int camera, Set&& set) {
  RefParam<Camera_Struct> c{u"Camera", camera};
  // When LookUp fails, the setter does nothing beyond LookUp's own messages.
  if (ctrl.LookUp(method, c)) set(*c.p);
}

}  // namespace

float CQUELMCtrl::Camera_GetFieldOfViewInRadians(int Camera) {
  return GetValue(*this, u"Camera_GetFieldOfViewInRadians", Camera, 0.0f,
                  [](Camera_Struct& c) { return c.m_FieldOfView; });
}

float CQUELMCtrl::Camera_GetFieldOfViewInDegrees(int Camera) {
  return GetValue(*this, u"Camera_GetFieldOfViewInDegrees", Camera, 0.0f,
                  [](Camera_Struct& c) { return Scaled(c.m_FieldOfView, kRadiansToDegrees); });
}

int CQUELMCtrl::Camera_IsFieldOfViewVertical(int Camera) {
  return GetValue(*this, u"Camera_IsFieldOfViewVertical", Camera, 0,
                  [](Camera_Struct& c) { return c.m_FieldOfViewIsVertical ? 1 : 0; });
}

int CQUELMCtrl::Camera_IsOrthogonal(int Camera) {
  return GetValue(*this, u"Camera_IsOrthogonal", Camera, 0, [](Camera_Struct& c) { return c.m_Orthogonal ? 1 : 0; });
}

void CQUELMCtrl::Camera_SetOrthogonal(int Camera, BOOL Orthogonal) {
  // Only the low byte of the argument counts. 0x100 stores 0 (not orthogonal), while -1 stores
  // 0xFF and reads back as 1.
  SetValue(*this, u"Camera_SetOrthogonal", Camera,
           [&](Camera_Struct& c) { c.m_Orthogonal = static_cast<unsigned char>(Orthogonal & 0xFF); });
}

float CQUELMCtrl::Camera_GetHalfWidth(int Camera) {
  return GetValue(*this, u"Camera_GetHalfWidth", Camera, 0.0f, [](Camera_Struct& c) { return c.m_HalfWidth; });
}

void CQUELMCtrl::Camera_SetHalfWidth(int Camera, float HalfWidth) {
  SetValue(*this, u"Camera_SetHalfWidth", Camera, [&](Camera_Struct& c) { c.m_HalfWidth = HalfWidth; });
}

float CQUELMCtrl::Camera_GetHalfHeight(int Camera) {
  return GetValue(*this, u"Camera_GetHalfHeight", Camera, 0.0f, [](Camera_Struct& c) { return c.m_HalfHeight; });
}

void CQUELMCtrl::Camera_SetHalfHeight(int Camera, float HalfHeight) {
  SetValue(*this, u"Camera_SetHalfHeight", Camera, [&](Camera_Struct& c) { c.m_HalfHeight = HalfHeight; });
}

void CQUELMCtrl::Camera_GiveCuttingPlane(int Camera, float NX, float NY, float NZ, float D,
                                         float RefractiveMultiplier) {
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_GiveCuttingPlane", c)) return;
  // Written as a negated greater-than so that NaN, for which every comparison is false, is refused
  // along with 0 and negatives. A refused call posts one message and changes nothing.
  if (!(RefractiveMultiplier > 0.0f)) {
    Queue().Insert(u"Camera_GiveCuttingPlane: RefractiveMultiplier is not above 0. Render the world from another place and flip the result if you need a reflection.");
    return;
  }
  // The normal is normalised because CuttingPlaneMatrix needs a unit normal, but D is stored as
  // given. A normal of (0,2,0) with D 5 becomes the plane y = 5, not 2y = 5.
  const Float3 n = NormalizeVector({NX, NY, NZ});
  c.p->m_HasCuttingPlane = 1;
  c.p->m_CuttingPlane[0] = n.x;
  c.p->m_CuttingPlane[1] = n.y;
  c.p->m_CuttingPlane[2] = n.z;
  c.p->m_CuttingPlane[3] = D;
  c.p->m_RefractiveMultiplier = RefractiveMultiplier;
}

void CQUELMCtrl::Camera_RemoveCuttingPlane(int Camera) {
  // Only the flag is cleared. The plane and multiplier stay stored and are read back by the
  // getters.
  SetValue(*this, u"Camera_RemoveCuttingPlane", Camera, [](Camera_Struct& c) { c.m_HasCuttingPlane = 0; });
}

int CQUELMCtrl::Camera_HasCuttingPlane(int Camera) {
  return GetValue(*this, u"Camera_HasCuttingPlane", Camera, 0,
                  [](Camera_Struct& c) { return c.m_HasCuttingPlane ? 1 : 0; });
}

void CQUELMCtrl::Camera_GetCuttingPlane_OutV4(int Camera) {
  ClearRegisters();
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_GetCuttingPlane_OutV4", c)) return;
  const float* p = c.p->m_CuttingPlane;
  // Returns the stored plane whether or not it is enabled.
  SetRegister1(p[0], p[1], p[2], p[3]);
}

float CQUELMCtrl::Camera_GetRefractiveMultiplier(int Camera) {
  // The failure result of 1 equals the default multiplier, so only the messages tell a failed call
  // apart.
  return GetValue(*this, u"Camera_GetRefractiveMultiplier", Camera, 1.0f,
                  [](Camera_Struct& c) { return c.m_RefractiveMultiplier; });
}

void CQUELMCtrl::Camera_SetDebugViewVisibility(int Camera, int DebugViewIndex, BOOL Visible) {
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_SetDebugViewVisibility", c)) return;
  // The unsigned cast turns negative indices into large values, so one comparison refuses both -1
  // and 5.
  if (static_cast<unsigned>(DebugViewIndex) >= kDebugViewCount) {
    Queue().Insert(u"Camera_SetDebugViewVisibility: DebugViewIndex is out of bound.");
    return;
  }
  const uint16_t bit = static_cast<uint16_t>(1u << DebugViewIndex);
  // Only the low byte of Visible decides. -1 sets the bit, while 0x200 clears it.
  if (Visible & 0xFF)
    c.p->m_DebugViewVisibility |= bit;
  else
    c.p->m_DebugViewVisibility &= static_cast<uint16_t>(~bit);
}

int CQUELMCtrl::Camera_GetDebugViewVisibility(int Camera, int DebugViewIndex) {
  RefParam<Camera_Struct> c{u"Camera", Camera};
  if (!LookUp(u"Camera_GetDebugViewVisibility", c)) return 0;
  if (static_cast<unsigned>(DebugViewIndex) >= kDebugViewCount) {
    Queue().Insert(u"Camera_GetDebugViewVisibility: DebugViewIndex is out of bound.");
    return 0;
  }
  // Shifts the chosen switch down and masks it, so the result is always 0 or 1.
  return (c.p->m_DebugViewVisibility >> DebugViewIndex) & 1;
}

// Lists the Camera_ methods for the dispatch map under the Camera family. The tests reach each one
// through an Id of the same name.
QUELM_DISPATCH_FAMILY(Camera, Camera_Create, Camera_Delete, Camera_Place, Camera_GetPosition_OutV3,
                      Camera_GetTarget_OutV3, Camera_GetUp_OutV3, Camera_GetDirection_OutV3,
                      Camera_Get4x4System_OutM4, Camera_SetHorizontalFOV_InRadians, Camera_SetVerticalFOV_InRadians,
                      Camera_SetHorizontalFOV_InDegrees, Camera_SetVerticalFOV_InDegrees,
                      Camera_GetFieldOfViewInRadians, Camera_GetFieldOfViewInDegrees, Camera_IsFieldOfViewVertical,
                      Camera_IsOrthogonal, Camera_SetOrthogonal, Camera_GetHalfWidth, Camera_SetHalfWidth,
                      Camera_GetHalfHeight, Camera_SetHalfHeight, Camera_GiveCuttingPlane, Camera_RemoveCuttingPlane,
                      Camera_HasCuttingPlane, Camera_GetCuttingPlane_OutV4, Camera_GetRefractiveMultiplier,
                      Camera_SetDebugViewVisibility, Camera_GetDebugViewVisibility)
