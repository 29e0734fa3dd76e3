// Conservative culling of instances and lights against a prepared camera, and the detail levels
// chosen by distance. An object is invisible only when it lies wholly beyond one single bounding
// plane; one that straddles several counts as visible. Nothing here allocates.
#include <cmath>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/VectorMath.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderRecords.h"

namespace {

Matrix4 ViewOf(const Camera_Struct& camera) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = camera.m_WorldToCamera[i];
  return m;
}

// The system holds four rows of four floats: rows 0 to 2 are the X, Y and Z axes and row 3 is the
// position, as GetInstanceBoxCorners uses them.
Float3 Row(const float* system, int row) { return {system[4 * row], system[4 * row + 1], system[4 * row + 2]}; }

// Signed distance of p from the cutting plane; negative on the side that is cut away.
float AbovePlane(const Camera_Struct& camera, Float3 p) {
  const float* n = camera.m_CuttingPlane;
  return n[0] * p.x + n[1] * p.y + n[2] * p.z - n[3];
}

// True when every point satisfies beyond(p).
template <int N, class Beyond>
bool AllBeyond(const Float3 (&points)[N], Beyond beyond) {
  for (const Float3& p : points)
    if (!beyond(p)) return false;
  return true;
}

// The side planes of the view volume, points in camera space: true when all points lie beyond
// one of them.
template <int N>
bool OutsideOneSide(const Camera_Struct& camera, const Float3 (&c)[N]) {
  // Orthogonal views are bounded by x = ±HalfWidth and y = ±HalfHeight, perspective ones by x =
  // ±sx·z and y = ±sy·z. With sx = 1, the point (3, 0, 2) is beyond the right plane because 3 > 2.
  if (camera.m_Orthogonal) {
    const float hw = camera.m_HalfWidth, hh = camera.m_HalfHeight;
    return AllBeyond(c, [&](Float3 p) { return p.x > hw; }) || AllBeyond(c, [&](Float3 p) { return p.x < -hw; }) ||
           AllBeyond(c, [&](Float3 p) { return p.y > hh; }) || AllBeyond(c, [&](Float3 p) { return p.y < -hh; });
  }
  const float sx = camera.m_HorizontalHalfTangent, sy = camera.m_VerticalHalfTangent;
  return AllBeyond(c, [&](Float3 p) { return p.x > sx * p.z; }) ||
         AllBeyond(c, [&](Float3 p) { return p.x < -sx * p.z; }) ||
         AllBeyond(c, [&](Float3 p) { return p.y > sy * p.z; }) ||
         AllBeyond(c, [&](Float3 p) { return p.y < -sy * p.z; });
}

// A sphere in camera space (centre q, radius r) wholly beyond one side plane.
bool SphereOutsideOneSide(const Camera_Struct& camera, Float3 q, float r) {
  if (camera.m_Orthogonal)
    return AbsoluteValue(q.x) - r > camera.m_HalfWidth || AbsoluteValue(q.y) - r > camera.m_HalfHeight;
  const float sx = camera.m_HorizontalHalfTangent, sy = camera.m_VerticalHalfTangent;
  // Each side compares the centre's distance from the slanted plane x = sx·z, whose normal has
  // length sqrt(sx² + 1), with r. With sx = 1, r = 1 and q = (−2.5, 0, 1): 2.5 − 1.414 = 1.086 >
  // 1, so the sphere is outside.
  return AbsoluteValue(q.x) - r * std::sqrt(sx * sx + 1.0f) > sx * q.z ||
         AbsoluteValue(q.y) - r * std::sqrt(sy * sy + 1.0f) > sy * q.z;
}

bool IsBoxVisible(const Camera_Struct& camera, const Instance_Struct& instance, bool testFarPlane,
                  bool testCuttingPlane) {
  float corners[8][3];
  GetInstanceBoxCorners(&instance, corners);
  Float3 world[8], c[8];
  for (int i = 0; i < 8; ++i) world[i] = {corners[i][0], corners[i][1], corners[i][2]};
  // The cutting plane is tested on the world corners before the view transform, and only when the
  // camera has one and the caller asks for it.
  if (camera.m_HasCuttingPlane && testCuttingPlane &&
      AllBeyond(world, [&](Float3 p) { return AbovePlane(camera, p) < 0.0f; }))
    return false;
  const Matrix4 view = ViewOf(camera);
  for (int i = 0; i < 8; ++i) c[i] = TransformPoint(world[i], view);
  // The box is culled only when every corner is nearer than Near, so a box straddling the near
  // plane stays visible.
  if (AllBeyond(c, [&](Float3 p) { return p.z < camera.m_Near; })) return false;
  if (testFarPlane && AllBeyond(c, [&](Float3 p) { return p.z > camera.m_Far; })) return false;
  return !OutsideOneSide(camera, c);
}

bool IsSphereVisible(const Camera_Struct& camera, const Instance_Struct& instance, bool testFarPlane,
                     bool testCuttingPlane) {
  float r = GetInstanceRadius(&instance);
  const Float3 centre = Row(instance.m_System, 3);
  if (camera.m_HasCuttingPlane) {
    // This test uses the radius before any widening.
    if (testCuttingPlane && AbovePlane(camera, centre) + r < 0.0f) return false;
    // Refraction can bend the sphere towards the camera: widen it, never narrow it.
    if (camera.m_RefractiveMultiplier > 1.0f) r *= camera.m_RefractiveMultiplier;
  }
  const Float3 q = TransformPoint(centre, ViewOf(camera));
  // Here even the deepest point of the sphere lies in front of the near plane.
  if (q.z < camera.m_Near - r) return false;
  if (testFarPlane && q.z > camera.m_Far + r) return false;
  return !SphereOutsideOneSide(camera, q, r);
}

// The light's sphere (Pos, Radius) against the camera.
bool IsLightSphereVisible(const Camera_Struct& camera, const LightSource_Struct& light) {
  const Float3 pos = {light.Pos[0], light.Pos[1], light.Pos[2]};
  const float r = light.Radius;
  const Float3 eye = {camera.m_Position[0], camera.m_Position[1], camera.m_Position[2]};
  // Far is measured as straight distance from the camera position, not as camera-space depth. The
  // negated comparison also culls when the distance is NaN.
  if (!(PointDistance(eye, pos) < camera.m_Far + r)) return false;
  const Float3 q = TransformPoint(pos, ViewOf(camera));
  if (q.z < camera.m_Near - r) return false;
  return !SphereOutsideOneSide(camera, q, r);
}

bool IsSpotVisible(const Camera_Struct& camera, const LightSource_Struct& light) {
  // Both slopes must be positive, so zero or NaN slopes make the spot invisible.
  if (!(light.WidthSlope > 0.0f && light.HeightSlope > 0.0f)) return false;
  if (!IsLightSphereVisible(camera, light)) return false;
  const float r = light.Radius;
  const Float3 pos = {light.Pos[0], light.Pos[1], light.Pos[2]};
  // The pyramid has its apex at Pos and a base at distance Radius along ZAxis, with corners offset
  // by ±Radius·WidthSlope along XAxis and ±Radius·HeightSlope along YAxis.
  const Float3 f = {pos.x + r * light.ZAxis[0], pos.y + r * light.ZAxis[1], pos.z + r * light.ZAxis[2]};
  const float us = r * light.WidthSlope, vs = r * light.HeightSlope;
  const Float3 u = {us * light.XAxis[0], us * light.XAxis[1], us * light.XAxis[2]};
  const Float3 v = {vs * light.YAxis[0], vs * light.YAxis[1], vs * light.YAxis[2]};
  const Float3 world[5] = {pos,
                           {f.x + u.x + v.x, f.y + u.y + v.y, f.z + u.z + v.z},
                           {f.x + u.x - v.x, f.y + u.y - v.y, f.z + u.z - v.z},
                           {f.x - u.x + v.x, f.y - u.y + v.y, f.z - u.z + v.z},
                           {f.x - u.x - v.x, f.y - u.y - v.y, f.z - u.z - v.z}};
  const Matrix4 view = ViewOf(camera);
  Float3 c[5];
  for (int i = 0; i < 5; ++i) c[i] = TransformPoint(world[i], view);
  // Behind the camera means z < 0 here, not nearer than Near.
  if (AllBeyond(c, [](Float3 p) { return p.z < 0.0f; })) return false;
  return !OutsideOneSide(camera, c);
}

// Every channel must lie strictly within ±0.000001 for the colour to count as black. A NaN channel
// is not black.
bool IsBlack(const float color[3]) {
  for (int k = 0; k < 3; ++k)
    if (!(color[k] > -0.000001f && color[k] < 0.000001f)) return false;
  return true;
}

}  // namespace

// The result is the bound radius times the multiplier times the longest axis length, so
// non-uniform scale uses its largest factor. For example, 1.5 × 2 × 3 = 9. A null instance or
// model gives 0.
float GetInstanceRadius(const Instance_Struct* instance) {
  if (!instance || !instance->m_pModel) return 0.0f;
  const ModelClass& model = instance->m_pModel->Model;
  const float* s = instance->m_System;
  const float longest = MaxValue(MaxValue(VectorLength(Row(s, 0)), VectorLength(Row(s, 1))), VectorLength(Row(s, 2)));
  return model.m_BoundRadius * model.m_BoundMultiplier * longest;
}

// Each corner is position + a·X + b·Y + c·Z, with the bound extremes scaled by the multiplier. A
// null instance or model leaves all corners at zero.
void GetInstanceBoxCorners(const Instance_Struct* instance, float corners[8][3]) {
  if (!instance || !instance->m_pModel) {
    for (int i = 0; i < 8; ++i) corners[i][0] = corners[i][1] = corners[i][2] = 0.0f;
    return;
  }
  const ModelClass& model = instance->m_pModel->Model;
  const float m = model.m_BoundMultiplier;
  const float* s = instance->m_System;
  const float lo[3] = {model.m_BoundMin.X, model.m_BoundMin.Y, model.m_BoundMin.Z};
  const float hi[3] = {model.m_BoundMax.X, model.m_BoundMax.Y, model.m_BoundMax.Z};
  // Corner i takes the maximum of x while i < 4, of y while (i & 2) == 0, of z while i is even.
  for (int i = 0; i < 8; ++i) {
    const float a = (i < 4 ? hi[0] : lo[0]) * m, b = ((i & 2) == 0 ? hi[1] : lo[1]) * m,
                c = ((i & 1) == 0 ? hi[2] : lo[2]) * m;
    for (int k = 0; k < 3; ++k) corners[i][k] = s[12 + k] + a * s[k] + b * s[4 + k] + c * s[8 + k];
  }
}

bool IsInstanceVisible(const Camera_Struct* camera, const Instance_Struct* instance, bool testFarPlane,
                       bool testCuttingPlane) {
  // A null camera, instance or model counts as invisible. Any culling type other than 1 or 2 is
  // always visible.
  if (!camera || !instance || !instance->m_pModel) return false;
  switch (instance->m_pModel->Model.m_CullingType) {
    case 1: return IsBoxVisible(*camera, *instance, testFarPlane, testCuttingPlane);
    case 2: return IsSphereVisible(*camera, *instance, testFarPlane, testCuttingPlane);
    default: return true;
  }
}

bool IsBoundingShapeVisible(const Camera_Struct* camera, const LightSource_Struct* light) {
  // A black light is invisible. Types 1 and 6 are always visible, types 2 to 5 are tested as
  // spots, and unlisted types are invisible.
  if (!camera || !light || IsBlack(light->Color)) return false;
  switch (light->Type) {
    case 0: return IsLightSphereVisible(*camera, *light);
    case 1:
    case 6: return true;
    case 2:
    case 3:
    case 4:
    case 5: return IsSpotVisible(*camera, *light);
    default: return false;
  }
}

bool UpdateLightVisibility(const Camera_Struct* camera, LightSource_Struct& light) {
  // A disabled light is stored as not visible without running any shape test.
  light.VisibleInLastRender = light.Enabled && IsBoundingShapeVisible(camera, &light) ? 1 : 0;
  return light.VisibleInLastRender != 0;
}

void EngineCore::UpdateAutomaticDetailLevels(float x, float y, float z) {
  // The float level is 2 up to a, falls linearly to 1 at mh, stays 1 up to b, then falls to 0 at
  // lm. With mh = 100 and lm = 200, a = 80 and b = 180, so d = 90 gives 1.5 and d = 190 gives 0.5.
  const float mh = m_MediumHighDetailLimit, lm = m_LowMediumDetailLimit;
  // The float level blends over the last fifth before each limit.
  const float a = 0.8f * mh, b = 0.8f * lm + 0.2f * mh;
  for (int i = 0; i < m_Instances.m_Count; ++i) {
    Instance_Struct* instance = m_Instances.Get<Instance_Struct>(i);
    // Null slots and instances without automatic detail are left unchanged.
    if (!instance || !instance->m_AutoDetailLevel) continue;
    const float d = PointDistance({x, y, z}, Row(instance->m_System, 3));
    instance->m_DetailLevel = d < mh ? 2 : d < lm ? 1 : 0;
    float level;
    if (d < a)
      level = 2.0f;
    else if (d < mh)
      level = (a - mh) == 0.0f ? 1.5f : (d - mh) / (a - mh) + 1.0f;
    else if (d < b)
      level = 1.0f;
    else if (d < lm)
      level = (b - lm) == 0.0f ? 0.5f : (d - lm) / (b - lm);
    else
      level = 0.0f;
    instance->m_DetailLevelFloat = level;
  }
}
