// Build 10 of the control: the physics world keeps only the debug-draw box, the camera fills
// nothing else, and a height field enumerates its triangles where its own coordinates fall
// inside that world-space box.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "engine/core/BuildInfo.h"
#include "engine/core/EngineCore.h"
#include "engine/builds/ModifiedWorld10.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

// Keeps the lines the world draws and the mode it draws with.
struct RecordingDrawer : btIDebugDraw {
  void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
    Ends.push_back(from);
    Ends.push_back(to);
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { Mode = mode; }
  int getDebugMode() const override { return Mode; }
  std::vector<btVector3> Ends;
  int Mode = 0;
};

template <class World>
constexpr bool kHasCentreOrRadius = requires(World& w) { w.m_DebugDrawCenter; } || requires(World& w) {
  w.m_DebugDrawRadius;
};

class Build10DebugDraw : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(10, ThisBuild().Number);
    m_World = dynamic_cast<build10::ModifiedWorld*>(Engine().m_pDynamicsWorld);
    ASSERT_NE(nullptr, m_World);
    m_Drawer = Engine().m_pDebugDrawer;
    Engine().m_pDebugDrawer = &m_Recorder;
    m_World->setDebugDrawer(&m_Recorder);
    m_Surface = Int(Id::DrawSurface_CreateFixed, {I(32), I(32), I(1), VariantBool(false)});
    // At (0, 1, 0) looking along +z: the box's near side is the camera's plane z = 0.
    m_Camera = Int(Id::Camera_Create);
    Invoke(Id::Camera_Place, {I(m_Camera), F(0), F(1), F(0), F(0), F(1), F(10), F(0), F(1), F(0)});
    Invoke(Id::Camera_SetHorizontalFOV_InDegrees, {I(m_Camera), F(90)});
    Invoke(Id::Physics_SetDebugDrawRadius, {F(5)});
    ASSERT_EQ(std::vector<std::string>{}, Messages());
  }
  void TearDown() override {
    m_World->setDebugDrawer(m_Drawer);
    Engine().m_pDebugDrawer = m_Drawer;
    RenderTest::TearDown();
  }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  void ShowView(int index, bool visible) {
    Invoke(Id::Camera_SetDebugViewVisibility, {I(m_Camera), I(index), VariantBool(visible)});
  }
  // The lines' end points of one render of the camera.
  std::vector<btVector3> Render() {
    m_Recorder.Ends.clear();
    Invoke(Id::Camera_RenderScene, {I(m_Camera), I(m_Surface), I(0)});
    EXPECT_EQ(std::vector<std::string>{}, Messages());
    EXPECT_EQ(0, m_Recorder.Mode) << "the drawer's mode is reset after the render";
    return m_Recorder.Ends;
  }
  // A static body of a flat 41 x 41 height field, one unit a cell, centred on the position.
  void AddHeightField(btVector3 position) {
    const int surface = Int(Id::CPUSurface_CreateFixed, {I(41), I(41), F(0), F(0), F(0), F(0)});
    const int shape = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                          {I(surface), I(1), I(0), F(1), VariantBool(false), VariantBool(false)});
    ASSERT_NE(0, Int(Id::RigidBody_Create_Static, {I(shape), F(position.x()), F(position.y()), F(position.z()), F(1),
                                                   F(0), F(0), F(0), F(1), F(0)}));
    ASSERT_EQ(std::vector<std::string>{}, Messages());
  }
  // Every end lies within a cell of the box shifted by the offset, on the field's two grid axes.
  void ExpectInsideShiftedBox(const std::vector<btVector3>& ends, btVector3 offset) {
    for (const btVector3& end : ends)
      for (int axis : {0, 2}) {
        EXPECT_GE(end[axis], m_World->m_DebugDrawMin[axis] + offset[axis] - 1.5f) << axis;
        EXPECT_LE(end[axis], m_World->m_DebugDrawMax[axis] + offset[axis] + 1.5f) << axis;
      }
  }

  build10::ModifiedWorld* m_World = nullptr;
  btIDebugDraw* m_Drawer = nullptr;
  RecordingDrawer m_Recorder;
  int m_Surface = 0, m_Camera = 0;
};

TEST_F(Build10DebugDraw, TheBoxStartsAtItsCornersAndOnlyPhysicsViewsFillIt) {
  // The box is all the world has: it is no world of the builds that keep a centre and a radius.
  EXPECT_EQ(nullptr, dynamic_cast<ModifiedWorld*>(Engine().m_pDynamicsWorld));
  static_assert(!kHasCentreOrRadius<build10::ModifiedWorld> && kHasCentreOrRadius<ModifiedWorld>);
  EXPECT_EQ(btVector4(-10, -10, -10, 0), m_World->m_DebugDrawMin);
  EXPECT_EQ(btVector4(10, 10, 10, 0), m_World->m_DebugDrawMax);

  ShowView(0, true);
  ShowView(4, true);
  Render();
  EXPECT_EQ(btVector4(-10, -10, -10, 0), m_World->m_DebugDrawMin) << "no physics view, no box";
  EXPECT_EQ(btVector4(10, 10, 10, 0), m_World->m_DebugDrawMax);

  ShowView(3, true);
  Render();
  // The view volume up to the radius 5, cut to the cube around the camera.
  EXPECT_EQ(0.0f, m_World->m_DebugDrawMin.z());
  EXPECT_EQ(5.0f, m_World->m_DebugDrawMax.z());
  EXPECT_EQ(-5.0f, m_World->m_DebugDrawMin.x());
  EXPECT_EQ(5.0f, m_World->m_DebugDrawMax.x());
  EXPECT_EQ(0.0f, m_World->m_DebugDrawMin.w());
  EXPECT_EQ(0.0f, m_World->m_DebugDrawMax.w());

  // A new radius reaches the box at the next drawing; hiding the physics views keeps the last.
  Invoke(Id::Physics_SetDebugDrawRadius, {F(2)});
  Render();
  EXPECT_EQ(2.0f, m_World->m_DebugDrawMax.z());
  ShowView(3, false);
  Invoke(Id::Physics_SetDebugDrawRadius, {F(7)});
  Render();
  EXPECT_EQ(2.0f, m_World->m_DebugDrawMax.z());
}

TEST_F(Build10DebugDraw, HeightFieldAtTheOriginDrawsInsideTheCamerasBox) {
  AddHeightField(btVector3(0, 0, 0));
  ShowView(1, true);
  const std::vector<btVector3> ends = Render();
  ASSERT_FALSE(ends.empty());
  EXPECT_LT(ends.size(), 2u * 3u * 2u * 40u * 40u) << "not the whole field";
  ExpectInsideShiftedBox(ends, btVector3(0, 0, 0));
  // Nothing behind the camera, where the cube around it would have reached to z = -5.
  float nearest = 100, farthest = -100;
  for (const btVector3& end : ends) nearest = std::min(nearest, end.z()), farthest = std::max(farthest, end.z());
  EXPECT_GE(nearest, -1.5f);
  EXPECT_GE(farthest, 5.0f);

  // The radius is taken unchecked: a box of such corners draws at most the whole field.
  for (float radius : {NAN, INFINITY, -1.0f, 1e30f}) {
    Invoke(Id::Physics_SetDebugDrawRadius, {F(radius)});
    EXPECT_LE(Render().size(), 2u * 3u * 2u * 40u * 40u) << radius;
  }
}

TEST_F(Build10DebugDraw, MovedHeightFieldDrawsTheBoxShiftedByItsTranslation) {
  // Moved 12 along x, the field still overlaps the box in the world, from x = -8 to 32.
  const btVector3 moved(12, 0, 0);
  AddHeightField(moved);
  ShowView(1, true);
  const std::vector<btVector3> ends = Render();
  ASSERT_FALSE(ends.empty());
  ExpectInsideShiftedBox(ends, moved);
  for (const btVector3& end : ends) EXPECT_GE(end.x(), 5.5f) << "not around the camera at x = 0";
}

TEST_F(Build10DebugDraw, HeightFieldOutsideTheBoxInTheWorldIsCulled) {
  // Its own coordinates would cover the box; its place in the world does not.
  AddHeightField(btVector3(0, 0, -100));
  ShowView(1, true);
  EXPECT_TRUE(Render().empty());
}

}  // namespace
