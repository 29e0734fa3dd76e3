// The physics world that the engine start builds, and its bounded debug drawing.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <memory>
#include <vector>

#include "engine/physics/DebugDrawer.h"
#include "engine/physics/HeightField.h"
#include "engine/physics/ModifiedWorld.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using PhysicsWorld = RenderTest;

// Checks that starting the engine wired its dispatcher, broadphase and solver into the world, gave
// the broadphase a hashed pair cache, and set gravity, the drawer and the debug-draw bounds; then
// that Release sets all six pointers back to null.
TEST_F(PhysicsWorld, EngineStartBuildsTheWorldAndReleaseFreesIt) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  auto* world = dynamic_cast<ModifiedWorld*>(engine.m_pDynamicsWorld);
  ASSERT_NE(nullptr, world);
  EXPECT_NE(nullptr, engine.m_pCollisionConfiguration);
  EXPECT_EQ(engine.m_pDispatcher, world->getDispatcher());
  EXPECT_EQ(engine.m_pBroadphase, world->getBroadphase());
  EXPECT_EQ(engine.m_pSolver, world->getConstraintSolver());
  EXPECT_NE(nullptr, dynamic_cast<btHashedOverlappingPairCache*>(engine.m_pBroadphase->getOverlappingPairCache()));
  EXPECT_EQ(btVector3(0, -10, 0), world->getGravity());

  auto* drawer = dynamic_cast<DebugDrawer*>(engine.m_pDebugDrawer);
  ASSERT_NE(nullptr, drawer);
  EXPECT_EQ(drawer, world->getDebugDrawer());
  EXPECT_EQ(&engine, drawer->m_pEngineCore);
  EXPECT_EQ(0, drawer->getDebugMode());

  // The starting debug-draw bounds: a centre at the origin with radius 10, and a box from -10 to
  // 10 on each axis.
  EXPECT_EQ(btVector4(0, 0, 0, 0), world->m_DebugDrawCenter);
  EXPECT_EQ(10.0f, world->m_DebugDrawRadius);
  EXPECT_EQ(btVector4(-10, -10, -10, 0), world->m_DebugDrawBoxMin);
  EXPECT_EQ(btVector4(10, 10, 10, 0), world->m_DebugDrawBoxMax);

  engine.Release();
  // Read after Release, so each pointer must have been reset to null, not only freed.
  for (const void* member : {static_cast<const void*>(engine.m_pCollisionConfiguration),
                             static_cast<const void*>(engine.m_pDispatcher), static_cast<const void*>(engine.m_pBroadphase),
                             static_cast<const void*>(engine.m_pSolver), static_cast<const void*>(engine.m_pDynamicsWorld),
                             static_cast<const void*>(engine.m_pDebugDrawer)})
    EXPECT_EQ(nullptr, member);
}

// Records what the world draws.
struct RecordingDrawer : btIDebugDraw {
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    Lines.push_back({from, to, color});
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override { ++ContactPoints; }
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { Mode = mode; }
  int getDebugMode() const override { return Mode; }

  struct Line {
    btVector3 From, To, Color;
  };
  std::vector<Line> Lines;
  int ContactPoints = 0;
  // Wireframe by default, so a world draws each body's shape as soon as debugDrawWorld runs.
  int Mode = btIDebugDraw::DBG_DrawWireframe;
};

// A world of its own, with bodies that its destructor takes out again.
class DebugDrawing : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the world gets a dispatcher, broadphase, solver and
  // configuration that already exist; the drawer is attached once the world stands.
  DebugDrawing() { m_World.setDebugDrawer(&m_Drawer); }
  // Takes the bodies out of the world while both still exist; the members are destroyed
  // afterwards, the bodies before the world.
  ~DebugDrawing() override {
    for (auto& body : m_Bodies) m_World.removeRigidBody(body.get());
  }
  // Mass 0, the default, makes a static body with zero inertia; only a positive mass asks the
  // shape for its inertia. With no motion state, the body starts at m_startWorldTransform, whose
  // origin is position.
  btRigidBody* AddBody(btCollisionShape* shape, const btVector3& position, float mass = 0.0f) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(position);
    m_Bodies.push_back(std::make_unique<btRigidBody>(info));
    m_World.addRigidBody(m_Bodies.back().get());
    return m_Bodies.back().get();
  }
  // The colours of the drawn lines, each once, in drawing order.
  std::vector<btVector3> Colors() const {
    // Runs of equal colour collapse to one entry, so each box's twelve same-coloured lines give
    // one colour.
    std::vector<btVector3> out;
    for (const auto& line : m_Drawer.Lines)
      if (out.empty() || !(out.back() == line.Color)) out.push_back(line.Color);
    return out;
  }

  btDefaultCollisionConfiguration m_Configuration;
  btCollisionDispatcher m_Dispatcher{&m_Configuration};
  btDbvtBroadphase m_Broadphase;
  btSequentialImpulseConstraintSolver m_Solver;
  ModifiedWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
  RecordingDrawer m_Drawer;
  btBoxShape m_Box{btVector3(1, 1, 1)};
  std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
};

TEST_F(DebugDrawing, DrawsOnlyObjectsTouchingTheBoxInTheColourOfTheirState) {
  // A threshold that is exact in binary, so that a bound can lie exactly on the box.
  const btScalar savedThreshold = gContactBreakingThreshold;
  // The global is put back right after drawing, so that later tests see the library's value.
  gContactBreakingThreshold = 0.5f;
  const float edge = 11.5f;  // a widened bound of a body there lies at 10, on the box
  // For the case just outside below, the body's top bound is -11.51 + 1 + 0.5 = -10.01, under the
  // box minimum of -10, so it is not drawn.
  struct Case {
    btVector3 Position;
    int State;
    int Flags;
    bool Drawn;
    btVector3 Color;
  } cases[] = {
      {{0, 0, 0}, ACTIVE_TAG, 0, true, {0, 1, 0}},
      {{3, 0, 0}, ISLAND_SLEEPING, 0, true, {0, 0, 1}},
      {{0, 3, 0}, WANTS_DEACTIVATION, 0, true, {0, 1, 1}},
      {{0, 0, 3}, DISABLE_DEACTIVATION, 0, true, {1, 1, 0}},
      {{-3, 0, 0}, DISABLE_SIMULATION, 0, true, {1, 0, 0}},
      {{edge, 0, 0}, 7, 0, true, {1, 1, 1}},                 // touching counts as inside
      {{0, -edge - 0.01f, 0}, ACTIVE_TAG, 0, false, {}},     // just outside below
      {{0, 0, 50}, ACTIVE_TAG, 0, false, {}},                // far outside
      {{0, -3, 0}, ACTIVE_TAG, btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT, false, {}},
  };
  // Each body has its activation state forced and its extra flags ORed in; the last case's flag
  // asks the world not to draw it.
  for (const Case& c : cases) {
    btRigidBody* body = AddBody(&m_Box, c.Position);
    body->forceActivationState(c.State);
    body->setCollisionFlags(body->getCollisionFlags() | c.Flags);
  }
  std::vector<btVector3> expected;
  for (const Case& c : cases)
    if (c.Drawn) expected.push_back(c.Color);

  m_World.debugDrawWorld();
  gContactBreakingThreshold = savedThreshold;
  EXPECT_EQ(expected, Colors());
  EXPECT_EQ(12u * expected.size(), m_Drawer.Lines.size());  // a box's twelve edges each

  m_Drawer.Lines.clear();
  // With the debug mode at 0 nothing may be drawn, not even the bodies inside the box.
  m_Drawer.Mode = 0;
  m_World.debugDrawWorld();
  EXPECT_TRUE(m_Drawer.Lines.empty());
}

TEST_F(DebugDrawing, MovedBodyIsDrawnWhereItWasInterpolated) {
  // Its world transform is 40 units out along Z, beyond the box's 10, but the interpolation
  // transform set at the origin lies inside; twelve lines show that the box test used the
  // interpolation transform.
  btRigidBody* body = AddBody(&m_Box, btVector3(0, 0, 40), 1.0f);
  btTransform before;
  before.setIdentity();
  body->setInterpolationWorldTransform(before);
  m_World.debugDrawWorld();
  EXPECT_EQ(12u, m_Drawer.Lines.size());
}

TEST_F(DebugDrawing, ContactPointsAreDrawnWithoutTheBoxTest) {
  // Centres 1.9 apart with half extents of 1 put the boxes 0.1 into each other, so one step makes
  // contacts, near y = 100 and far outside the draw box.
  btRigidBody* ground = AddBody(&m_Box, btVector3(0, 100, 0));
  btRigidBody* falling = AddBody(&m_Box, btVector3(0, 101.9f, 0), 1.0f);
  (void)ground;
  (void)falling;
  m_World.stepSimulation(1.0f / 60.0f, 0);
  // Contact points only, without wireframe, so no lines may appear.
  m_Drawer.Mode = btIDebugDraw::DBG_DrawContactPoints;
  m_World.debugDrawWorld();
  EXPECT_GT(m_Drawer.ContactPoints, 0);
  EXPECT_TRUE(m_Drawer.Lines.empty());
}

TEST_F(DebugDrawing, HeightFieldDrawsOnlyCellsWithinTheRadiusOfTheCentre) {
  // 101 x 101 flat samples, one unit apart, centred on the object's origin.
  std::vector<float> heights(101 * 101, 0.0f);
  btHeightfieldTerrainShape field(101, 101, heights.data(), 1.0f, -1.0f, 1.0f, 1, PHY_FLOAT, false);
  btCompoundShape compound;
  compound.addChildShape(btTransform::getIdentity(), &field);
  // The engine's own height field over the pixels of a CPU surface of the same size.
  std::vector<float> pixels(101 * 101 * 4, 0.0f);
  FourChannelHeightField pixelField(pixels.data(), 101, 101, -1.0f, 1.0f, 1, 0, false, false);
  // Turned a quarter about Y, so that a centre taken into the shape's frame the wrong way
  // round would draw the cells on the other side.
  btTransform turned(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(30, 0, 0));
  // A radius of 2 keeps only a handful of cells, well under 8 x 8 cells at two triangles of three
  // lines each, which is the bound of 384.
  m_World.m_DebugDrawRadius = 2.0f;
  // The centre lies 20 units from the shape's origin at (30, 0, 0) along world Z, inside the
  // field's 50-unit half width, so cells are found there only when the centre is taken into the
  // shape's frame correctly.
  m_World.m_DebugDrawCenter = btVector4(30, 0, 20, 0);

  for (const btCollisionShape* shape : {static_cast<const btCollisionShape*>(&field),
                                        static_cast<const btCollisionShape*>(&compound),
                                        static_cast<const btCollisionShape*>(&pixelField)}) {
    SCOPED_TRACE(shape->getName());
    m_Drawer.Lines.clear();
    m_World.debugDrawObject(turned, shape, btVector3(1, 0, 1));
    ASSERT_FALSE(m_Drawer.Lines.empty());
    EXPECT_LT(m_Drawer.Lines.size(), 3u * 2u * 8u * 8u);  // not the whole 100 x 100 cells
    for (const auto& line : m_Drawer.Lines) {
      EXPECT_EQ(btVector3(1, 0, 1), line.Color);
      for (const btVector3& end : {line.From, line.To}) {
        // Within 3.01 of the centre in X and Z: the radius of 2 plus room for cells that cross the
        // circle's edge.
        EXPECT_NEAR(30.0f, end.x(), 3.01f);
        EXPECT_NEAR(20.0f, end.z(), 3.01f);
      }
    }
  }
}

}  // namespace
