// The convex hull of the selection: the engine's hull of a selected cube, the offsets of its
// corners, and the failure with too few points.
#include "SDK_Tools/Vandrel/operations/ConvexHullOperation.h"

#include <cmath>

#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

class ConvexHullTest : public OperationsTest {
 protected:
  ConvexHullOperation m_Hull{m_Services};
  Shapes m_Shapes{m_Engine, m_Shell, [] { return 0.5f; }};
};

TEST_F(ConvexHullTest, SelectedCubeBecomesAHullShapeOfItsCorners) {
  const int part = AddPart();
  m_Shapes.InsertBox(Model(), part, {}, IdentityMatrix3());
  m_Hull.cmdCreateConvexHull_Click(u"Crate");
  ASSERT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 1);
  EXPECT_EQ(m_Engine.Model_Shape_GetShapeType(Model(), 0), 8);
  m_Engine.Model_Shape_GetName_OutSB(Model(), 0);
  EXPECT_EQ(m_Shell.ReceiveString(), u"Crate");
  const int points = m_Engine.Model_Shape_GetNumberOfPoints(Model(), 0);
  EXPECT_GE(points, 4);
  EXPECT_LE(points, 8);
  for (int i = 0; i < points; ++i) {
    const Vector3 p = m_Shell.GetShapePoint(Model(), 0, i);
    for (float c : {p.X, p.Y, p.Z}) EXPECT_NEAR(std::fabs(c), 1, 1e-5f);
    // Three face planes meet at every corner; pushed out by one they meet one unit further
    // along each axis.
    ExpectNear3(m_Hull.ComputePointOffset(p), p, 1e-4f);
  }
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"creating convex hull from selected vertices"});
  EXPECT_EQ(m_Services.ShapeListUpdates, 1);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ConvexHullTest, OffsetsWhereFewerThanThreeOrNearlyParallelFacesMeet) {
  const int part = AddPart();
  // Two triangles meeting at the origin: two planes only.
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddTriangle(part, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  ExpectNear3(m_Hull.ComputePointOffset({0, 0, 0}), {0, 0, 0});
  // Three nearly parallel faces at (5, 0, 0): the offset is cut to 2.5.
  AddTriangle(part, {5, 0, 0}, {6, 0, 0}, {5, 1, 0});
  AddTriangle(part, {5, 0, 0}, {5, 1, 0}, {4, 0, 0.05f});
  AddTriangle(part, {5, 0, 0}, {5, -1, 0.05f}, {6, 0, 0});
  const Vector3 offset = m_Hull.ComputePointOffset({5, 0, 0});
  EXPECT_LE(LengthVector3(offset), 2.5f + 1e-5f);
  EXPECT_GT(LengthVector3(offset), 1.0f);
}

TEST_F(ConvexHullTest, TooFewPointsCreateNoShape) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  m_Hull.cmdCreateConvexHull_Click(u"Nameless");
  EXPECT_EQ(m_Engine.Model_GetNumberOfShapes(Model()), 0);
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_Boxes.Boxes()[0].text, u"Failed to create a convex hull from the selected vertices. Only 3 points "
                                     u"remained after optimization.");
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Fail!");
  EXPECT_EQ(m_Services.History.size(), 1u);  // the undo step stays recorded
}

}  // namespace
