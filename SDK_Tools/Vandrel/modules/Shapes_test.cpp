// The Shapes module against the real control: type names, inserted triangles with their
// selection, normals and random texture coordinates, the basic meshes' counts and outward
// faces, the cached display models and the shape descriptions.
#include "SDK_Tools/Vandrel/modules/Shapes.h"

#include <cmath>

#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

// The fixture gives Shapes a random source that counts its draws, so a test can name the exact
// draw each texture coordinate came from.
class ShapesTest : public OperationsTest {
 protected:
  // Counts the draws so a test can tell which random number went where.
  float NextRandom() { return static_cast<float>(m_Draws++ % 997) / 997.0f; }

  int TriangleCount(int model, int part) { return m_Engine.Model_Part_GetTriangleCount(model, part); }

  // Draw k returns (k mod 997) / 997, so draw 20 gives 20/997, and the values repeat only after
  // 997 draws.
  int m_Draws = 0;
  // The lambda captures this, so every draw that Shapes makes goes through NextRandom and m_Draws.
  Shapes m_Shapes{m_Engine, m_Shell, [this] { return NextRandom(); }};
};

// Codes 0 to 8 come from the table. Any other code, negative ones too, gives "Unknown shape ("
// with the code written in decimal.
TEST(ShapeTypeNames, TableAndUnknownCodes) {
  const struct {
    int code;
    const char16_t* text;
  } cases[] = {{0, u"Box"},          {1, u"Sphere"},       {2, u"Static plane"},     {3, u"Cylinder"},
               {4, u"Capsule"},      {5, u"Cone"},         {6, u"Height field"},     {7, u"Compound"},
               {8, u"Convex hull"},  {9, u"Unknown shape (9)"}, {-1, u"Unknown shape (-1)"}};
  for (const auto& c : cases) EXPECT_EQ(Shapes::GetShapeTypeName(c.code), c.text) << c.code;
}

TEST_F(ShapesTest, QuadIsTwoSelectedFacetedTrianglesWithRandomCoordinates) {
  const int part = AddPart();
  const Vector3 a{0, 0, 0}, b{0, 1, 0}, c{1, 1, 0}, d{1, 0, 0};
  // The quad a, b, c, d is cut along its a–c diagonal into a, b, c and c, d, a, and both halves
  // keep the same winding.
  m_Shapes.InsertQuad(Model(), part, a, b, c, d);
  ASSERT_EQ(TriangleCount(Model(), part), 2);
  const Vector3 expected[2][3] = {{a, b, c}, {c, d, a}};
  for (int t = 0; t < 2; ++t) {
    for (int v = 0; v < 3; ++v) {
      ExpectNear3(Pos(part, t, v), expected[t][v]);
      EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, t, v), 1.0f);
      // (b - a) x (c - a) points along -Z for this winding.
      ExpectNear3(Normal(part, t, v), {0, 0, -1});
    }
  }
  // Four draws per corner in the order U1, V1, U2, V2.
  const Vector4 uv = TexCoord(part, 1, 2);  // the sixth corner: draws 20 to 23
  // Corner 5 (triangle 1, corner 2) starts at draw 5 × 4 = 20, so U1 in X is 20/997 and V2 in W is
  // 23/997.
  EXPECT_NEAR(uv.X, 20 / 997.0f, 1e-6f);
  EXPECT_NEAR(uv.W, 23 / 997.0f, 1e-6f);
  // Six corners at four draws each.
  EXPECT_EQ(m_Draws, 24);
  EXPECT_TRUE(NoEngineMessages());
}

// The expected counts follow the header's formulas. The sphere has 12 N², so N = 1 gives 12 and N
// = 2 gives 48. The cylinder has 4 S and the cone 2 S, with S = 4 × detail, giving 16, 32 and 8.
TEST_F(ShapesTest, BasicMeshesHaveTheirCountsAndFaceOutwards) {
  const struct {
    int type, detail, triangles;
  } cases[] = {{0, 1, 12}, {1, 1, 12}, {1, 2, 48}, {3, 1, 16}, {5, 1, 8}, {3, 2, 32}};
  // A scaled frame off the origin, still right-handed.
  const Vector3 centre{1, 2, 3};
  // Scales of 2, 0.5 and 1 keep the determinant positive, so the winding must hold up in a
  // non-uniform frame.
  const Matrix3 axes{{2, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}};
  for (const auto& c : cases) {
    const int part = AddPart();
    switch (c.type) {
      case 0: m_Shapes.InsertBox(Model(), part, centre, axes); break;
      case 1: m_Shapes.InsertSphere(Model(), part, centre, axes, c.detail); break;
      case 3: m_Shapes.InsertCylinder(Model(), part, centre, axes, 4 * c.detail); break;
      case 5: m_Shapes.InsertCone(Model(), part, centre, axes, 4 * c.detail); break;
    }
    ASSERT_EQ(TriangleCount(Model(), part), c.triangles) << c.type << " " << c.detail;
    for (int t = 0; t < c.triangles; ++t) {
      const Vector3 p0 = Pos(part, t, 0), p1 = Pos(part, t, 1), p2 = Pos(part, t, 2);
      const Vector3 mid = ScaleVector3(AddVector3(AddVector3(p0, p1), p2), 1.0f / 3);
      // For a convex mesh around centre, an outward facet normal has a positive dot product with
      // the vector from centre to the facet's centroid; a triangle wound inward fails here.
      EXPECT_GT(DotProduct(Normal(part, t, 0), SubtractVector3(mid, centre)), 0) << c.type << " triangle " << t;
    }
  }
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(ShapesTest, SphereCornersAndDiagonals) {
  const int coarse = AddPart(), fine = AddPart();
  m_Shapes.InsertSphere(Model(), coarse, {}, IdentityMatrix3(), 1);
  m_Shapes.InsertSphere(Model(), fine, {}, IdentityMatrix3(), 2);
  // With N = 1 every corner is a cube corner (±1, ±1, ±1) pushed onto the unit sphere, so each
  // coordinate has size 1/√3.
  const float k = 1 / std::sqrt(3.0f);
  for (int t = 0; t < 12; ++t)
    for (int v = 0; v < 3; ++v) {
      const Vector3 p = Pos(coarse, t, v);
      EXPECT_NEAR(std::fabs(p.X), k, 1e-5f);
      EXPECT_NEAR(std::fabs(p.Y), k, 1e-5f);
      EXPECT_NEAR(std::fabs(p.Z), k, 1e-5f);
    }
  // N = 1 splits the -X face along Q1-Q3: (-1,-1,-1), (-1,-1,1), (-1,1,1) first.
  ExpectNear3(Pos(coarse, 0, 2), {-k, k, k});
  // N = 2: the four diagonals meet at the face's centre, so all eight triangles of the first
  // face touch (-1, 0, 0).
  int touching = 0;
  for (int t = 0; t < 8; ++t)
    for (int v = 0; v < 3; ++v)
      if (DistanceVector3(Pos(fine, t, v), {-1, 0, 0}) < 1e-5f) ++touching;
  // No triangle has two corners at one point, so eight touching corners among the first eight
  // triangles means each of them touches the centre once.
  EXPECT_EQ(touching, 8);
}

TEST_F(ShapesTest, ConeAndCylinderStartAtAngleZero) {
  const int cone = AddPart(), cylinder = AddPart();
  m_Shapes.InsertCone(Model(), cone, {}, IdentityMatrix3(), 4);
  m_Shapes.InsertCylinder(Model(), cylinder, {}, IdentityMatrix3(), 4);
  // With four sides the base points lie a quarter turn apart. The first triangle runs from the
  // apex at +Y to the base point on +Z and then to the one on +X, wound outward.
  ExpectNear3(Pos(cone, 0, 0), {0, 1, 0});
  ExpectNear3(Pos(cone, 0, 1), {0, -1, 1});
  ExpectNear3(Pos(cone, 0, 2), {1, -1, 0});
  ExpectNear3(Pos(cylinder, 0, 1), {0, 1, 1});  // top cap
  ExpectNear3(Pos(cylinder, 1, 1), {0, -1, 1});  // first side quad
}

TEST_F(ShapesTest, DisplayModelsAreBuiltOnceAndShared) {
  const int sphere = m_Shapes.GetBasicShapeModel(1, 6);
  m_OtherModels.push_back(sphere);
  EXPECT_GT(sphere, 0);
  // The second call returns the cached model instead of building another.
  EXPECT_EQ(m_Shapes.GetBasicShapeModel(1, 6), sphere);
  // Detail 6 means N = 6 cells per face edge, so 12 × 6² triangles.
  EXPECT_EQ(TriangleCount(sphere, 0), 12 * 36);

  const int box = m_Shapes.GetBasicShapeModel(0, 3);
  m_OtherModels.push_back(box);
  // The box has one cache and no detail, so detail 0 gives the same model as detail 3.
  EXPECT_EQ(m_Shapes.GetBasicShapeModel(0, 0), box);
  EXPECT_EQ(TriangleCount(box, 0), 12);

  // A detail beyond the caches' range uses the nearest one.
  const int cone = m_Shapes.GetBasicShapeModel(5, 40);
  m_OtherModels.push_back(cone);
  EXPECT_EQ(m_Shapes.GetBasicShapeModel(5, 16), cone);

  // Capsule (4) has no geometry, so the call returns 0 and shows exactly one box naming the type.
  EXPECT_EQ(m_Shapes.GetBasicShapeModel(4, 1), 0);
  EXPECT_EQ(Boxes(), std::vector<WString>{u"Capsule is not yet supported in GetBasicShapeModel"});
}

TEST_F(ShapesTest, ShapeDescriptionsFromScaledFrames) {
  // The axes have lengths 3, 2 and 4, which boxes and cylinders take as half extents. The cone
  // keeps the Y length as half height and the X length as radius, and the sphere keeps only the X
  // length. The unit X axis is (0, 1, 0).
  const Matrix3 axes{{0, 3, 0}, {-2, 0, 0}, {0, 0, 4}};
  const Vector3 at{1, 2, 3};
  const struct {
    int (Shapes::*create)(int, const Vector3&, const Matrix3&);
    int type;
    float width, height, depth, radius;
  } cases[] = {{&Shapes::CreateBoxShape, 0, 3, 2, 4, 0},
               {&Shapes::CreateCylinderShape, 3, 3, 2, 4, 0},
               {&Shapes::CreateConeShape, 5, 0, 2, 0, 3},
               {&Shapes::CreateSphereShape, 1, 0, 0, 0, 3}};
  for (const auto& c : cases) {
    // Each case calls its creator through a pointer to member function, on the same model.
    const int i = (m_Shapes.*c.create)(Model(), at, axes);
    EXPECT_EQ(m_Engine.Model_Shape_GetShapeType(Model(), i), c.type);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfWidth(Model(), i), c.width);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfHeight(Model(), i), c.height);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetHalfDepth(Model(), i), c.depth);
    EXPECT_FLOAT_EQ(m_Engine.Model_Shape_GetRadius(Model(), i), c.radius);
    m_Engine.Model_Shape_GetXAxis_OutV3(Model(), i);
    ExpectNear3(m_Shell.ReadVector3(), {0, 1, 0});
    m_Engine.Model_Shape_GetPos_OutV3(Model(), i);
    ExpectNear3(m_Shell.ReadVector3(), at);
    m_Engine.Model_Shape_GetName_OutSB(Model(), i);
    EXPECT_EQ(m_Shell.ReceiveString(), u"No name");
  }
  EXPECT_TRUE(NoEngineMessages());
}

}  // namespace
