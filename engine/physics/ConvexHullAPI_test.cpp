// Convex hull shapes through Invoke: points, hulls from models, optimising and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/testing/CollisionShapeTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

class Hulls : public ShapeTest {
 protected:
  // Creates an empty hull and adds each point through the API, so duplicates are kept and nothing
  // is welded.
  int Hull(const std::vector<btVector3>& points) {
    const int hull = Int(Id::CollisionShape_Create_ConvexHull);
    for (const btVector3& p : points) Invoke(Id::CollisionShape_ConvexHull_AddPoint, {I(hull), F(p.x()), F(p.y()), F(p.z())});
    return hull;
  }
  std::vector<btVector3> Points(int hull) {
    std::vector<btVector3> points;
    // A refused count of -1 makes the loop run zero times, giving an empty vector.
    const int count = Int(Id::CollisionShape_ConvexHull_GetNumberOfPoints, {I(hull)});
    for (int i = 0; i < count; ++i) {
      Invoke(Id::CollisionShape_ConvexHull_GetPoint_OutV3, {I(hull), I(i)});
      points.emplace_back(Register1()[0], Register1()[1], Register1()[2]);
    }
    return points;
  }
  // A model of one part with one triangle of the three corners; selected marks corners.
  int Model(const btVector3 (&corners)[3], const float (&selected)[3] = {0, 0, 0}) {
    const int model = Int(Id::Model_CreateEmpty);
    PutText("part");
    const int part = Int(Id::Model_Part_Create_InSB, {I(model), I(1)});
    const int triangle = Int(Id::Model_Part_InsertTriangle, {I(model), I(part)});
    for (int v = 0; v < 3; ++v) {
      Invoke(Id::Model_Part_Vertice_SetPos,
             {I(model), I(part), I(triangle), I(v), F(corners[v].x()), F(corners[v].y()), F(corners[v].z())});
      Invoke(Id::Model_Part_Vertice_SetSelected, {I(model), I(part), I(triangle), I(v), F(selected[v])});
    }
    return model;
  }
  // The defaults pick detail level 1 and quality 4, both inside the accepted ranges.
  int FromModel(int model, float threshold, bool selection = false, int detail = 1, int quality = 4) {
    return Int(Id::CollisionShape_Create_ConvexHull_FromModel,
               {I(model), I(detail), I(quality), F(threshold), VariantBool(selection)});
  }
  static std::vector<btVector3> Cube() {
    std::vector<btVector3> corners;
    // Bit 0 picks x, bit 1 y and bit 2 z: index 0 is (-1,-1,-1) and index 7 is (1,1,1).
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    return corners;
  }
};

TEST_F(Hulls, OptimisingKeepsTheClearExtremes) {
  // Every extreme of a cube in the three main directions ties between four corners.
  const int cube = Hull(Cube());
  // Quality 1 samples only the three main axes, so every extreme ties, selection returns null and
  // the welded cube stays in its order.
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(cube), I(1), F(0.001f)});
  EXPECT_EQ(Cube(), Points(cube));

  std::vector<btVector3> withCentre = Cube();
  // The centre at index 3 is never an extreme and must be dropped.
  withCentre.insert(withCentre.begin() + 3, btVector3(0, 0, 0));
  withCentre.push_back(btVector3(1, 1, 1.0005f));  // welded away at 0.001
  const int hull = Hull(withCentre);
  // Ten points, because adding through the API welds nothing.
  EXPECT_EQ(10, Int(Id::CollisionShape_ConvexHull_GetNumberOfPoints, {I(hull)}));
  // At quality 2 each direction, such as (1, 0.5, 0.5) normalised, has one largest corner, so all
  // eight corners are flagged while the centre is not, and their original order survives.
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(hull), I(2), F(0.001f)});
  EXPECT_EQ(Cube(), Points(hull));
  EXPECT_EQ(btVector3(1, 1, 1), Record(hull)->m_pShape->getLocalScaling());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Hulls, HullsFromModelsWeldAsTheyAdd) {
  // The first and third corners coincide, so the duplicate is welded at any threshold, while the
  // second corner is 0.5 away.
  const btVector3 corners[3] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}};
  const int model = Model(corners, {0, 1, 0});
  struct Case {
    float Threshold;
    bool Selection;
    std::vector<btVector3> Points;
  } cases[] = {
      {0.6f, false, {{0, 0, 0}}},
      {0.5f, false, {{0, 0, 0}, {0.5f, 0, 0}}},
      {0.00011f, false, {{0, 0, 0}, {0.5f, 0, 0}}},
      {0.01f, true, {{0.5f, 0, 0}}},
  };
  // 0.6 welds the corner 0.5 away; 0.5 keeps it because an equal distance keeps; with selection
  // only the middle corner, weight 1, is added. Three points or fewer means selection never
  // replaces the welded hull.
  for (const Case& c : cases) {
    const int hull = FromModel(model, c.Threshold, c.Selection);
    ASSERT_NE(0, hull) << c.Threshold;
    EXPECT_EQ(c.Points, Points(hull)) << c.Threshold;
  }
  EXPECT_EQ(Strings{}, Messages());

  const std::string quality =
      "CollisionShape_Create_ConvexHull_FromModel: Quality must be an integer from 1 to 32 because less than 1 would not "
      "create anything and more than 32 would make a worse result at a higher cost.";
  struct Refusal {
    float Threshold;
    int Detail, Quality;
    std::string Message;
  } refusals[] = {
      {0.0001f, 1, 4, "CollisionShape_Create_ConvexHull_FromModel: WeldingTreshold must be greater than 0.0001."},
      {0.01f, 3, 4,
       "CollisionShape_Create_ConvexHull_FromModel: DetailLevel is not a valid detail level. Use 0 to 2 for low to high "
       "detail level."},
      {0.01f, -1, 4,
       "CollisionShape_Create_ConvexHull_FromModel: DetailLevel is not a valid detail level. Use 0 to 2 for low to high "
       "detail level."},
      {0.01f, 1, 0, quality},
      {0.01f, 1, 33, quality},
  };
  // The refusals below must create no shape record at all.
  const int shapes = m_Ctrl->m_EngineCore.m_CollisionShapes.m_Count;
  // The cases cover 0.0001 exactly (refused as not greater), detail levels 3 and -1, and qualities
  // 0 and 33.
  for (const Refusal& r : refusals) {
    EXPECT_EQ(0, FromModel(model, r.Threshold, false, r.Detail, r.Quality));
    EXPECT_EQ(Strings{r.Message}, Messages());
  }
  EXPECT_EQ(shapes, m_Ctrl->m_EngineCore.m_CollisionShapes.m_Count);
}

TEST_F(Hulls, MethodsRefuseOtherShapesAndPointsOutOfBound) {
  const int box = Int(Id::CollisionShape_Create_Box, {F(1), F(1), F(1)});
  // Each method on a box queues its own refusal; the copy method names its parameter
  // OldConvexHullShape.
  Invoke(Id::CollisionShape_ConvexHull_AddPoint, {I(box), F(1), F(2), F(3)});
  EXPECT_EQ(-1, Int(Id::CollisionShape_ConvexHull_GetNumberOfPoints, {I(box)}));
  Invoke(Id::CollisionShape_ConvexHull_GetPoint_OutV3, {I(box), I(0)});
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(box), I(4), F(0.01f)});
  EXPECT_EQ(0, Int(Id::CollisionShape_ConvexHull_MakeCopy, {I(box)}));
  EXPECT_EQ((Strings{"CollisionShape_ConvexHull_AddPoint: ConvexHullShape is not a convex hull collision shape.",
                     "CollisionShape_ConvexHull_GetNumberOfPoints: ConvexHullShape is not a convex hull collision shape.",
                     "CollisionShape_ConvexHull_GetPoint_OutV3: ConvexHullShape is not a convex hull collision shape.",
                     "CollisionShape_ConvexHull_Optimize: ConvexHullShape is not a convex hull collision shape.",
                     "CollisionShape_ConvexHull_MakeCopy: OldConvexHullShape is not a convex hull collision shape."}),
            Messages());

  const int hull = Hull({{1, 2, 3}});
  for (int index : {1, -1}) {
    // The registers are filled first, so the check below proves the refusal cleared them.
    FillRegisters();
    Invoke(Id::CollisionShape_ConvexHull_GetPoint_OutV3, {I(hull), I(index)});
    EXPECT_EQ(Strings{"CollisionShape_ConvexHull_GetPoint_OutV3: Index is out of bound. Use 0 to NumberOfPoints - 1."},
              Messages());
    EXPECT_EQ((std::array<float, 16>{}), Registers());
  }
  // One threshold refusal and one quality refusal, giving one message each.
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(hull), I(4), F(0.0001f)});
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(hull), I(33), F(0.01f)});
  EXPECT_EQ((Strings{"CollisionShape_ConvexHull_Optimize: WeldingTreshold must be greater than 0.0001.",
                     "CollisionShape_ConvexHull_Optimize: Quality must be an integer from 1 to 32 because less than 1 "
                     "would not create anything and more than 32 would make a worse result at a higher cost."}),
            Messages());
}

TEST_F(Hulls, ACopyHasThePointsAndScalingOfItsOriginal) {
  // The repeated point stays because AddPoint does no welding, so the copy must show it twice too.
  const int hull = Hull({{1, 2, 3}, {1, 2, 3}, {-1, 0, 4}});
  // Scaling is set after the points, so the copy has to take it from the shape rather than from
  // the points.
  Invoke(Id::CollisionShape_SetLocalScaling, {I(hull), F(2), F(3), F(4)});
  const int copy = Int(Id::CollisionShape_ConvexHull_MakeCopy, {I(hull)});
  ASSERT_NE(0, copy);
  EXPECT_NE(hull, copy);
  EXPECT_EQ(Points(hull), Points(copy));
  Invoke(Id::CollisionShape_GetLocalScaling_OutV3, {I(copy)});
  EXPECT_EQ((std::array<float, 4>{2, 3, 4, 0}), Register1());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Hulls, AHullWithoutPointsCollidesWithoutHarm) {
  const int empty = Hull({});
  // No added points reads as 0, yet the shape still takes part in the steps and in the ray test
  // below.
  EXPECT_EQ(0, Int(Id::CollisionShape_ConvexHull_GetNumberOfPoints, {I(empty)}));
  const int falling = Dynamic(empty, 1, 0, 1, 0);
  Static(Box(2, 0.5f, 2), 0, 0, 0);
  Steps(60);
  // The ray against the body must queue no message; its hit count is not checked.
  Invoke(Id::RigidBody_GetFirstIntersection_Out2V3, {F(0), F(5), F(0), F(0), F(-5), F(0), I(falling)});
  EXPECT_EQ(Strings{}, Messages());

  Invoke(Id::CollisionShape_ConvexHull_AddPoint, {I(empty), F(1), F(2), F(3)});
  EXPECT_EQ((std::vector<btVector3>{{1, 2, 3}}), Points(empty));
  // A copy of a hull with no added points has none either.
  EXPECT_EQ(std::vector<btVector3>{}, Points(Int(Id::CollisionShape_ConvexHull_MakeCopy, {I(Hull({}))})));
}

TEST_F(Hulls, BodiesAndCompoundsMoveToTheOptimisedHull) {
  std::vector<btVector3> points = Cube();
  points.push_back(btVector3(0, 0, 0));
  const int hull = Hull(points), compound = Int(Id::CollisionShape_Create_Compound);
  Invoke(Id::CollisionShape_Compound_AddChild, {I(compound), I(hull), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), F(0)});
  btRigidBody* body = AddBody(hull, 1, btVector3(0, 3, 0));
  AddBody(compound, 0, btVector3(0, 0, 0));
  // One step with the original hull in use before it is replaced.
  Invoke(Id::Physics_Step, {F(0.01f)});

  // Quality 2 drops the centre, so the shape is replaced, and the body, the compound's child and
  // the user pointer must all follow the new hull.
  Invoke(Id::CollisionShape_ConvexHull_Optimize, {I(hull), I(2), F(0.001f)});
  const btCollisionShape* optimised = Record(hull)->m_pShape;
  EXPECT_EQ(optimised, body->getCollisionShape());
  EXPECT_EQ(optimised, static_cast<btCompoundShape*>(Record(compound)->m_pShape)->getChildShape(0));
  EXPECT_EQ(Record(hull), optimised->getUserPointer());
  EXPECT_TRUE(Listed(m_Ctrl->m_EngineCore.m_pModifiedCollisionShapes, Record(hull)));
  EXPECT_TRUE(Listed(m_Ctrl->m_EngineCore.m_pModifiedCollisionShapes, Record(compound)));
  // The body falls onto the compound and comes to rest on the hull's top face.
  for (int i = 0; i < 120; ++i) Invoke(Id::Physics_Step, {F(1.0f / 60)});
  // The compound's hull reaches y = 1 and the body's hull reaches 1 below its origin, so coming to
  // rest puts the origin near y = 2.
  EXPECT_NEAR(2.0f, body->getWorldTransform().getOrigin().y(), 0.15f);
  EXPECT_EQ(Strings{}, Messages());
}

}  // namespace
