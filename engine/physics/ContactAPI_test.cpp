#include <cmath>

#include "engine/physics/testing/RigidBodyTestFixture.h"

// A box of half size 0.5 resting on the plane y = 0, and a sphere far away.
class ContactTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    ground = Static(Plane(0, 1, 0, 0), 0, 0, 0);
    box = Dynamic(Box(0.5f, 0.5f, 0.5f), 1.0f, 0, 0.5f, 0);
    ball = Dynamic(Sphere(0.5f), 1.0f, 10, 5, 0);
    Steps(30);
  }
  struct Entry {
    int a, b;
    std::array<float, 4> position, normal;
    float impulse;
  };
  std::vector<Entry> Buffer() {
    std::vector<Entry> out;
    const int n = Int(Id::GetLengthOfContactBuffer);
    for (int i = 0; i < n; ++i) {
      Entry e;
      e.a = Int(Id::ReadFromContactBuffer_BodyA, {I(i)});
      e.b = Int(Id::ReadFromContactBuffer_BodyB, {I(i)});
      Invoke(Id::ReadFromContactBuffer_Position_OutV3, {I(i)});
      e.position = Register1();
      Invoke(Id::ReadFromContactBuffer_Normal_OutV3, {I(i)});
      e.normal = Register1();
      e.impulse = Float(Id::ReadFromContactBuffer_Impulse, {I(i)});
      out.push_back(e);
    }
    return out;
  }
  static bool IsPair(const Entry& e, int x, int y) { return (e.a == x && e.b == y) || (e.a == y && e.b == x); }
  int ground = 0, box = 0, ball = 0;
};

// The resting box touches the ground at its four corners: four entries from the step's contacts,
// one from the pair sums with the centre of the four, a unit normal and the impulses added.
TEST_F(ContactTest, BoxRestingOnTheGround) {
  ASSERT_EQ(4, Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(0)}));
  const std::vector<Entry> points = Buffer();
  ASSERT_EQ(4u, points.size());
  float sum[3] = {}, impulse = 0.0f;
  for (const Entry& e : points) {
    EXPECT_TRUE(IsPair(e, box, ground));
    EXPECT_NEAR(0.5f, std::fabs(e.position[0]), 0.02f);
    EXPECT_NEAR(0.5f, std::fabs(e.position[2]), 0.02f);
    EXPECT_NEAR(0.0f, e.position[1], 0.02f);
    EXPECT_NEAR(1.0f, std::fabs(e.normal[1]), 1e-5f);
    EXPECT_GT(e.impulse, 0.0f);
    for (int i = 0; i < 3; ++i) sum[i] += e.position[i];
    impulse += e.impulse;
  }
  EXPECT_EQ(1, Int(Id::Physics_GetAllPairSumContactsFromLastStep_OutCB, {I(0)}));
  const std::vector<Entry> pair = Buffer();
  ASSERT_EQ(1u, pair.size());
  EXPECT_EQ(points[0].a, pair[0].a);
  EXPECT_EQ(points[0].b, pair[0].b);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sum[i] / 4.0f, pair[0].position[i], 1e-5f);
  EXPECT_NEAR(1.0f, std::hypot(pair[0].normal[0], pair[0].normal[1], pair[0].normal[2]), 1e-6f);
  EXPECT_NEAR(points[0].normal[1], pair[0].normal[1], 1e-5f);
  EXPECT_NEAR(impulse, pair[0].impulse, 1e-5f);
}

// Both bodies asleep: reported only when sleeping bodies are asked for (the flag's low byte).
TEST_F(ContactTest, SleepingPairsOnlyWhenAskedFor) {
  Invoke(Id::RigidBody_SetActivationState, {I(box), I(2)});
  EXPECT_EQ(2, Int(Id::RigidBody_GetActivationState, {I(ground)}));  // static bodies sleep
  for (int flag : {0, 256}) {
    EXPECT_EQ(0, Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(flag)}));
    EXPECT_EQ(0, Int(Id::Physics_GetAllPairSumContactsFromLastStep_OutCB, {I(flag)}));
  }
  EXPECT_EQ(0, Int(Id::GetLengthOfContactBuffer));
  EXPECT_EQ(4, Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(1)}));
  EXPECT_EQ(1, Int(Id::Physics_GetAllPairSumContactsFromLastStep_OutCB, {I(-1)}));
}

TEST_F(ContactTest, NothingTouchingGivesAnEmptyBuffer) {
  Invoke(Id::RigidBody_SetPosition, {I(box), F(0), F(50), F(0)});
  Steps(1);
  EXPECT_EQ(0, Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(1)}));
  EXPECT_EQ(0, Int(Id::GetLengthOfContactBuffer));
  EXPECT_EQ(0, Int(Id::Physics_GetAllPairSumContactsFromLastStep_OutCB, {I(1)}));
  EXPECT_EQ(0, Int(Id::RigidBody_GetCollisionPointsFromBody_OutCB, {I(box)}));
}

// The contact tests work out the contacts now, each query replacing the last one's entries.
TEST_F(ContactTest, ContactTestsForOneBodyAndForTwo) {
  const int fromBox = Int(Id::RigidBody_GetCollisionPointsFromBody_OutCB, {I(box)});
  EXPECT_GT(fromBox, 0);
  for (const Entry& e : Buffer()) EXPECT_TRUE(IsPair(e, box, ground));
  EXPECT_EQ(fromBox, Int(Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, {I(box), I(ground)}));
  EXPECT_EQ(fromBox, Int(Id::GetLengthOfContactBuffer));
  EXPECT_EQ(0, Int(Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, {I(box), I(ball)}));
  EXPECT_EQ(0, Int(Id::GetLengthOfContactBuffer));

  // A body moved onto another touches it at once, before any step.
  Invoke(Id::RigidBody_SetPosition, {I(ball), F(0), F(1.4f), F(0)});
  EXPECT_GT(Int(Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, {I(ball), I(box)}), 0);
  for (const Entry& e : Buffer()) EXPECT_TRUE(IsPair(e, box, ball));
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

// A wrong reference leaves the buffer empty: it is cleared before the lookup.
TEST_F(ContactTest, WrongReferencesEmptyTheBuffer) {
  const int shape = Int(Id::RigidBody_GetCollisionShape, {I(box)});
  struct Case {
    Id id;
    const char* method;
    std::vector<VARIANT> args;
    const char* name;
  };
  const std::vector<Case> cases = {
      {Id::RigidBody_GetCollisionPointsFromBody_OutCB, "RigidBody_GetCollisionPointsFromBody_OutCB", {I(shape)}, "RigidBody"},
      {Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, "RigidBody_GetCollisionPointsBetweenBodies_OutCB", {I(shape), I(ground)}, "RigidBodyA"},
      {Id::RigidBody_GetCollisionPointsBetweenBodies_OutCB, "RigidBody_GetCollisionPointsBetweenBodies_OutCB", {I(box), I(shape)}, "RigidBodyB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(4, Int(Id::Physics_GetAllContactsFromLastStep_OutCB, {I(1)}));
    EXPECT_EQ(0, InvokeArgs(c.id, c.args).value.lVal);
    EXPECT_EQ(0, Int(Id::GetLengthOfContactBuffer));
    EXPECT_EQ(Bad(c.method, c.name, shape, "RigidBody"), Messages().back());
  }
}

// The ray test against one body: the first hit with its unit normal, nothing for a ray beside
// the body's box or one that passes through the box but misses the shape.
TEST_F(ContactTest, RaysAgainstOneBody) {
  Invoke(Id::RigidBody_SetPosition, {I(ball), F(10), F(5), F(0)});
  struct Case {
    const char* what;
    float from[3], to[3];
    int body;
    int hit;
    float point[3], normal[3];
  };
  const std::vector<Case> cases = {
      {"down onto the box", {0.1f, 5, 0.2f}, {0.1f, -5, 0.2f}, box, 1, {0.1f, 1, 0.2f}, {0, 1, 0}},
      {"sideways into the ball", {0, 5, 0}, {20, 5, 0}, ball, 1, {9.5f, 5, 0}, {-1, 0, 0}},
      {"down onto the ground", {3, 2, 3}, {3, -2, 3}, ground, 1, {3, 0, 3}, {0, 1, 0}},
      {"beside the box", {2, 5, 0}, {2, -5, 0}, box, 0, {}, {}},
      {"stopping short of the box", {0, 5, 0}, {0, 1.5f, 0}, box, 0, {}, {}},
      {"through the ball's box corner", {10.45f, 6, 0.45f}, {10.45f, 4, 0.45f}, ball, 0, {}, {}},
      {"the box is not the ball", {10, 8, 0}, {10, 0, 0}, box, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (float& r : m_Ctrl->m_Registers) r = 9.0f;
    EXPECT_EQ(c.hit, Int(Id::RigidBody_GetFirstIntersection_Out2V3,
                         {F(c.from[0]), F(c.from[1]), F(c.from[2]), F(c.to[0]), F(c.to[1]), F(c.to[2]), I(c.body)}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.point[i], Reg(i), 2e-3f) << i;
      EXPECT_NEAR(c.normal[i], Reg(4 + i), 1e-3f) << i;
    }
    for (int i : {3, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(0.0f, Reg(i));
  }
  EXPECT_EQ(0, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(0), F(5), F(0), F(0), F(-5), F(0), I(0)}));
  EXPECT_EQ(Bad("RigidBody_GetFirstIntersection_Out2V3", "RigidBody", 0, "RigidBody"), Messages().back());
}

// Rays onto a flat height field at height 0 walk its cells along the ray.
TEST_F(ContactTest, RaysOntoAHeightField) {
  const int terrain = Static(FlatHeightField(), 0, -3, 0);
  EXPECT_EQ(1, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(1.25f), F(5), F(-2.5f), F(1.25f), F(-5), F(-2.5f), I(terrain)}));
  EXPECT_NEAR(1.25f, Reg(0), 1e-4f);
  EXPECT_NEAR(-3.0f, Reg(1), 1e-4f);
  EXPECT_NEAR(-2.5f, Reg(2), 1e-4f);
  EXPECT_NEAR(0.0f, Reg(4), 1e-5f);
  EXPECT_NEAR(1.0f, Reg(5), 1e-5f);
  EXPECT_NEAR(0.0f, Reg(6), 1e-5f);
  // A slanted ray across several cells meets the ground where the segment crosses it.
  EXPECT_EQ(1, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(-3), F(-1), F(0), F(3), F(-5), F(0), I(terrain)}));
  EXPECT_NEAR(0.0f, Reg(0), 1e-4f);
  EXPECT_NEAR(-3.0f, Reg(1), 1e-4f);
  // Beyond the field's edge (4 units from its centre) there is no ground.
  EXPECT_EQ(0, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(6), F(5), F(0), F(6), F(-5), F(0), I(terrain)}));
  // The ray carries no flags that skip back faces, so the ground is hit from below too.
  EXPECT_EQ(1, Int(Id::RigidBody_GetFirstIntersection_Out2V3, {F(0.5f), F(-6), F(0.5f), F(0.5f), F(0), F(0.5f), I(terrain)}));
  EXPECT_NEAR(-3.0f, Reg(1), 1e-4f);
  EXPECT_NEAR(1.0f, std::fabs(Reg(5)), 1e-5f);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}
