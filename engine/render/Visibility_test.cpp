// The culling tests against hand-computed cases: a camera at the origin looking along +z with
// near 1 and far 100, a 90 degree perspective (half tangents 1) or an orthogonal 10 x 10 view.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ExternalRecords.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderRecords.h"

namespace {

Camera_Struct MakeCamera(bool orthogonal) {
  Camera_Struct c;
  // Indices 0, 5, 10 and 15 are set to 1, an identity view, so camera space equals world space.
  for (int i = 0; i < 16; ++i) c.m_WorldToCamera[i] = i % 5 == 0 ? 1.0f : 0.0f;
  c.m_Orthogonal = orthogonal;
  // The orthogonal camera has zero half tangents, and its half width of 5 gives a 10 by 10 view.
  c.m_HorizontalHalfTangent = c.m_VerticalHalfTangent = orthogonal ? 0.0f : 1.0f;
  c.m_HalfWidth = c.m_HalfHeight = 5.0f;
  c.m_Near = 1.0f;
  c.m_Far = 100.0f;
  return c;
}

struct Scene {
  Model_Struct model;
  Instance_Struct instance;
  // The model is bounded by the unit cube with bound radius 1, and it is placed by writing system
  // entries 12 to 14.
  Scene(int cullingType, float x, float y, float z) {
    model.Model.m_CullingType = cullingType;
    model.Model.m_BoundMin = {-1, -1, -1};
    model.Model.m_BoundMax = {1, 1, 1};
    model.Model.m_BoundRadius = 1.0f;
    instance.m_pModel = &model;
    instance.m_System[12] = x;
    instance.m_System[13] = y;
    instance.m_System[14] = z;
  }
};

TEST(InstanceVisibility, BoxAndSphereCases) {
  struct Case {
    const char* what;
    int culling;
    float x, y, z;
    float xAxisScale;  // length of the X axis
    bool farTest, visible;
  };
  // At z = 0.5 the corners span z from −0.5 to 1.5, so not all are nearer than 1. At z = −0.1 the
  // deepest corner is at 0.9, so the box is culled. The huge box has corners on both sides of the
  // view, so no single plane holds all of them. The sphere at x = −2.5 is outside by 1.086 > 1,
  // while the one at −2.3 is only 0.886 away.
  const std::vector<Case> cases = {
      {"box in front", 1, 0, 0, 10, 1, true, true},
      {"box behind", 1, 0, 0, -10, 1, true, false},
      {"box across the near plane", 1, 0, 0, 0.5f, 1, true, true},
      {"box wholly before the near plane", 1, 0, 0, -0.1f, 1, true, false},
      {"box beyond far", 1, 0, 0, 200, 1, true, false},
      {"box beyond far, far test off", 1, 0, 0, 200, 1, false, true},
      {"box left of the view", 1, -30, 0, 10, 1, true, false},
      {"box above the view", 1, 0, 30, 10, 1, true, false},
      {"huge box seen edge-on: corners left and right", 1, 0, 0, 10, 100, true, true},
      {"no culling, behind", 0, 0, 0, -50, 1, true, true},
      {"sphere behind within its radius of near", 2, 0, 0, 0.5f, 1, true, true},
      {"sphere wholly before near", 2, 0, 0, -0.5f, 1, true, false},
      {"sphere beyond the left plane", 2, -2.5f, 0, 1, 1, true, false},
      {"sphere touching the left plane", 2, -2.3f, 0, 1, 1, true, true},
      {"sphere beyond far by less than its radius", 2, 0, 0, 100.5f, 1, true, true},
      {"sphere beyond far", 2, 0, 0, 101.5f, 1, true, false},
      {"scaled sphere reaches into the view", 2, -2.5f, 0, 1, 2, true, true},
  };
  const Camera_Struct camera = MakeCamera(false);
  for (const Case& c : cases) {
    Scene s(c.culling, c.x, c.y, c.z);
    // Entry 0 sets the X axis length, which stretches the box along x and, for spheres, the
    // radius.
    s.instance.m_System[0] = c.xAxisScale;
    EXPECT_EQ(c.visible, IsInstanceVisible(&camera, &s.instance, c.farTest, true)) << c.what;
  }
}

TEST(InstanceVisibility, CuttingPlaneAndRefraction) {
  Camera_Struct camera = MakeCamera(false);
  camera.m_HasCuttingPlane = 1;
  // Keeps z >= 20: a box around z = 10 is cut away, unless the cutting test is off.
  const float keepFar[4] = {0, 0, 1, 20};
  std::copy(keepFar, keepFar + 4, camera.m_CuttingPlane);
  Scene box(1, 0, 0, 10);
  // The box corners reach z = 11 at most, so z − 20 is negative for all of them.
  EXPECT_FALSE(IsInstanceVisible(&camera, &box.instance, true, true));
  EXPECT_TRUE(IsInstanceVisible(&camera, &box.instance, true, false));
  Scene sphere(2, 0, 0, 19.5f);  // within its radius of the plane
  // The centre lies 0.5 below the plane, less than the radius of 1, so the sphere is kept.
  EXPECT_TRUE(IsInstanceVisible(&camera, &sphere.instance, true, true));
  Scene noCulling(0, 0, 0, 10);
  EXPECT_TRUE(IsInstanceVisible(&camera, &noCulling.instance, true, true));

  // A multiplier above 1 widens the sphere for the frustum tests, below 1 it does not narrow it.
  const float keepAll[4] = {0, 0, 1, -1000};
  // With d = −1000 the plane value is z + 1000, which is positive here, so only the widening
  // matters.
  std::copy(keepAll, keepAll + 4, camera.m_CuttingPlane);
  Scene side(2, -2.5f, 0, 1);
  camera.m_RefractiveMultiplier = 2.0f;
  // The radius doubles to 2: 2.5 − 2·1.414 < 1, so the sphere reaches the view.
  EXPECT_TRUE(IsInstanceVisible(&camera, &side.instance, true, true));
  // Widening depends only on the camera having a cutting plane, not on testCuttingPlane.
  EXPECT_TRUE(IsInstanceVisible(&camera, &side.instance, true, false));
  camera.m_RefractiveMultiplier = 0.5f;
  // At 0.5 the radius stays 1, so the sphere is outside, as in the unscaled case.
  EXPECT_FALSE(IsInstanceVisible(&camera, &side.instance, true, true));
  Scene inside(2, -2.3f, 0, 1);
  EXPECT_TRUE(IsInstanceVisible(&camera, &inside.instance, true, true));
}

TEST(InstanceVisibility, OrthogonalSides) {
  const Camera_Struct camera = MakeCamera(true);
  struct Case { int culling; float x; bool visible; };
  // For the box (half width 1), the inner edge is at 4.5 < 5 when x = 5.5 and at 5.5 > 5 when x =
  // 6.5. For the sphere, 5.9 − 1 = 4.9 is inside and 6.1 − 1 = 5.1 is outside.
  for (const Case& c : {Case{1, 5.5f, true}, Case{1, 6.5f, false}, Case{2, 5.9f, true}, Case{2, 6.1f, false},
                        Case{1, -6.5f, false}}) {
    Scene s(c.culling, c.x, 0, 10);
    EXPECT_EQ(c.visible, IsInstanceVisible(&camera, &s.instance, true, true)) << c.culling << " " << c.x;
  }
}

TEST(InstanceBounds, RadiusAndCornersFollowTheSystem) {
  Scene s(1, 10, 0, 0);
  s.model.Model.m_BoundMin = {-1, -2, -3};
  s.model.Model.m_BoundMax = {1, 2, 3};
  s.model.Model.m_BoundMultiplier = 2.0f;
  s.model.Model.m_BoundRadius = 1.5f;
  s.instance.m_System[5] = 3.0f;  // Y axis (0, 3, 0)
  EXPECT_FLOAT_EQ(9.0f, GetInstanceRadius(&s.instance));
  float corners[8][3];
  GetInstanceBoxCorners(&s.instance, corners);
  // Corner 0 is (10, 0, 0) + 2·1·(1, 0, 0) + 2·2·(0, 3, 0) + 2·3·(0, 0, 1) = (12, 12, 6).
  const float expected[8][3] = {{12, 12, 6},  {12, 12, -6},  {12, -12, 6}, {12, -12, -6},
                                {8, 12, 6},   {8, 12, -6},   {8, -12, 6},  {8, -12, -6}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(expected[i][k], corners[i][k]) << i << " " << k;
}

TEST(LightVisibility, Cases) {
  struct Case {
    const char* what;
    int type;
    float pos[3];
    float radius;
    float color[3];
    float zAxis[3];
    float slope;
    bool orthogonal, visible;
  };
  // The point light at z = 102 is 102 from the eye, which is not below far plus radius (101),
  // while one at 100.5 is. The spot shining into the view has its apex at z = −2 and base corners
  // (±1.5, ±1.5, 1), which no single plane holds. Turned towards −z, all its points have z < 0.
  // Shining further left, all five points satisfy x < −z.
  const std::vector<Case> cases = {
      {"black point light in front", 0, {0, 0, 10}, 5, {0, 0, 0}, {0, 0, 1}, 0.5f, false, false},
      {"nearly black sun", 1, {0, 0, -500}, 1, {0, 0, 0.00001f}, {0, 0, 1}, 0, false, true},
      {"sun far behind", 1, {0, 0, -5000}, 1, {1, 1, 1}, {0, 0, 1}, 0, false, true},
      {"shadowed sun layer", 6, {0, 0, -5000}, 1, {1, 1, 1}, {0, 0, 1}, 0, false, true},
      {"unknown type", 7, {0, 0, 10}, 5, {1, 1, 1}, {0, 0, 1}, 0.5f, false, false},
      {"point light in front", 0, {0, 0, 10}, 1, {1, 1, 1}, {0, 0, 1}, 0, false, true},
      {"point light too far", 0, {0, 0, 102}, 1, {1, 1, 1}, {0, 0, 1}, 0, false, false},
      {"point light reaching back over far", 0, {0, 0, 100.5f}, 1, {1, 1, 1}, {0, 0, 1}, 0, false, true},
      {"point light behind", 0, {0, 0, -5}, 3, {1, 1, 1}, {0, 0, 1}, 0, false, false},
      {"orthogonal: outside by less than the radius", 0, {5.5f, 0, 10}, 1, {1, 1, 1}, {0, 0, 1}, 0, true, true},
      {"orthogonal: outside by more than the radius", 0, {6.5f, 0, 10}, 1, {1, 1, 1}, {0, 0, 1}, 0, true, false},
      {"spot without width", 2, {0, 0, 10}, 5, {1, 1, 1}, {0, 0, 1}, 0, false, false},
      {"spot shining into the view", 3, {0, 0, -2}, 3, {1, 1, 1}, {0, 0, 1}, 0.5f, false, true},
      {"spot shining away behind the camera", 4, {0, 0, -2}, 3, {1, 1, 1}, {0, 0, -1}, 0.5f, false, false},
      {"spot left of the view shining further left", 5, {-20, 0, 19}, 3, {1, 1, 1}, {-1, 0, 0}, 0.5f, false, false},
      {"spot left of the view shining right", 5, {-20, 0, 19}, 3, {1, 1, 1}, {1, 0, 0}, 0.5f, false, true},
  };
  for (const Case& c : cases) {
    const Camera_Struct camera = MakeCamera(c.orthogonal);
    LightSource_Struct light;
    light.Type = c.type;
    std::copy(c.pos, c.pos + 3, light.Pos);
    light.Radius = c.radius;
    std::copy(c.color, c.color + 3, light.Color);
    std::copy(c.zAxis, c.zAxis + 3, light.ZAxis);
    // X axis perpendicular to Z, Y axis up.
    const bool alongX = c.zAxis[0] != 0.0f;
    light.XAxis[0] = alongX ? 0.0f : 1.0f;
    light.XAxis[2] = alongX ? 1.0f : 0.0f;
    light.YAxis[1] = 1.0f;
    light.WidthSlope = light.HeightSlope = c.slope;
    EXPECT_EQ(c.visible, IsBoundingShapeVisible(&camera, &light)) << c.what;
  }
}

}  // namespace
