// Faceted normals, faceted tangent space and the smoothing of normals and tangent space on small
// models built through Model_ calls.
#include "SDK_Tools/Vandrel/operations/NormalOperations.h"

#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

class NormalsTest : public OperationsTest {
 protected:
  void SetNormal(int p, int t, int v, const Vector3& n) { m_Engine.Model_Part_Vertice_SetNormal(Model(), p, t, v, n.X, n.Y, n.Z); }
  void SetA(int p, int t, int v, const Vector4& a) { m_Engine.Model_Part_Vertice_SetA(Model(), p, t, v, a.X, a.Y, a.Z, a.W); }
  void SetB(int p, int t, int v, const Vector4& b) { m_Engine.Model_Part_Vertice_SetB(Model(), p, t, v, b.X, b.Y, b.Z, b.W); }
  void Select(int p, int t, int v, float value) { m_Engine.Model_Part_Vertice_SetSelected(Model(), p, t, v, value); }
  void Bind(int p, int t, int v, int bone) { m_Engine.Model_Part_Vertice_SetBoneData(Model(), p, t, v, 0, 0, 0, static_cast<float>(bone)); }
  void SetUV(int p, int t, int v, float u1, float v1, float u2 = 0, float v2 = 0) {
    m_Engine.Model_Part_Vertice_SetTexCoord(Model(), p, t, v, u1, v1, u2, v2);
  }
  static Vector3 Xyz(const Vector4& v) { return {v.X, v.Y, v.Z}; }

  NormalOperations m_Normals{m_Services};
};

// A bone whose axes rows are X (0, 0, 1), Y (1, 0, 0), Z (0, 1, 0).
constexpr Vector3 kBoneY{1, 0, 0}, kBoneZ{0, 1, 0};

TEST_F(NormalsTest, FacetNormalsOfTrianglesAndDegenerateOnes) {
  const int part = AddPart();
  const struct {
    Vector3 a, b, c, normal;
  } cases[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
               {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
               {{1, 1, 1}, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}},  // P0 = P1
               {{0, 0, 0}, {1, 2, 0}, {1, 2, 0}, {0, 1, 0}},  // P1 = P2
               {{3, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 1, 0}},  // P2 = P0
               {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}}}; // distinct, on one line
  for (const auto& c : cases) AddTriangle(part, c.a, c.b, c.c);
  m_Normals.mnuGenerateFacetedNormals_Click();
  for (int t = 0; t < static_cast<int>(std::size(cases)); ++t)
    for (int v = 0; v < 3; ++v) ExpectNear3(Normal(part, t, v), cases[t].normal);
  EXPECT_EQ(m_Services.History, std::vector<WString>{u"generating faceted normals"});
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(m_Services.TableDraws, 1);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(NormalsTest, CommandWritesSelectedCornersAutomaticVariantWholeTriangles) {
  const int part = AddPart();
  for (int i = 0; i < 2; ++i) {
    AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
    Select(part, i, 1, 1);
  }
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);  // untouched by both
  for (int t = 0; t < 3; ++t)
    for (int v = 0; v < 3; ++v) SetNormal(part, t, v, {9, 9, 9});
  NormalOperations fromMenu(m_Services);
  // Triangle 0 through the command, triangle 1 through the automatic variant of a tool.
  fromMenu.SetFacetNormalAtSelectedCorners(part, 0);
  Select(part, 0, 1, 0);
  m_Normals.GenerateFacetedNormals(false);
  ExpectNear3(Normal(part, 0, 0), {9, 9, 9});
  ExpectNear3(Normal(part, 0, 1), {0, 0, 1});
  for (int v = 0; v < 3; ++v) ExpectNear3(Normal(part, 1, v), {0, 0, 1});
  for (int v = 0; v < 3; ++v) ExpectNear3(Normal(part, 2, v), {9, 9, 9});
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(Xyz(A(part, 1, 0)).X, 0);  // vectors A and B stay
}

TEST_F(NormalsTest, BoundCornersReceiveVectorsInTheirBonesSpace) {
  const int part = AddPart();
  const int bone = AddBone(kBoneY, kBoneZ);
  AddTriangle(part, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
  Bind(part, 0, 0, bone);
  for (int v = 0; v < 3; ++v) SetUV(part, 0, v, Pos(part, 0, v).X / 2, Pos(part, 0, v).Y / 2);
  m_Normals.GenerateFacetedNormalsAtSelection(true);
  m_Normals.GenerateFacetedTangentSpace(false);
  // Object space (0, 0, 1), A (2, 0, 0), B (0, 2, 0); in the bone's rows X, Y, Z.
  ExpectNear3(Normal(part, 0, 0), {1, 0, 0});
  ExpectNear3(Xyz(A(part, 0, 0)), {0, 2, 0});
  ExpectNear3(Xyz(B(part, 0, 0)), {0, 0, 2});
  EXPECT_FLOAT_EQ(A(part, 0, 0).W, 0.1f);
  EXPECT_FLOAT_EQ(B(part, 0, 0).W, 1.0f);
  ExpectNear3(Normal(part, 0, 1), {0, 0, 1});
  ExpectNear3(Xyz(A(part, 0, 1)), {2, 0, 0});
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(NormalsTest, TangentSpaceFromEitherTextureSet) {
  // A square of side 2 in the X-Y plane; UV1 runs along X and Y, UV2 along -X, or stays zero.
  const struct {
    bool useUV2, uv2Mirrored;
    Vector3 a, b;
  } cases[] = {{false, false, {2, 0, 0}, {0, 2, 0}}, {true, true, {-2, 0, 0}, {0, 2, 0}}, {true, false, {0, 0, 0}, {0, 0, 0}}};
  for (const auto& c : cases) {
    const int part = AddPart();
    AddTriangle(part, {0, 0, 0}, {2, 0, 0}, {2, 2, 0});
    AddTriangle(part, {2, 2, 0}, {0, 2, 0}, {0, 0, 0});
    for (int t = 0; t < 2; ++t)
      for (int v = 0; v < 3; ++v) {
        const Vector3 p = Pos(part, t, v);
        SetUV(part, t, v, p.X / 2, p.Y / 2, c.uv2Mirrored ? -p.X / 2 : 0, c.uv2Mirrored ? p.Y / 2 : 0);
        SetA(part, t, v, {7, 7, 7, 7});
      }
    Select(part, 1, 2, 0);
    m_Normals.GenerateFacetedTangentSpace(c.useUV2);
    for (int t = 0; t < 2; ++t)
      for (int v = 0; v < 3; ++v) {
        if (t == 1 && v == 2) continue;
        ExpectNear3(Xyz(A(part, t, v)), c.a);
        ExpectNear3(Xyz(B(part, t, v)), c.b);
        EXPECT_FLOAT_EQ(A(part, t, v).W, 0.1f);
      }
    ExpectNear3(Xyz(A(part, 1, 2)), {7, 7, 7});  // not selected
    ExpectNear3(Normal(part, 0, 0), {0, 0, 0});  // normals untouched
  }
  EXPECT_EQ(m_Services.History.size(), 3u);
  EXPECT_EQ(m_Services.History[0], u"generating faceted tangent space");
}

// Four triangles around the origin, each with a right angle there.
class SmoothingTest : public NormalsTest {
 protected:
  void BuildFan(int part) {
    const Vector3 ring[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 4; ++i) AddTriangle(part, {0, 0, 0}, ring[i], ring[(i + 1) % 4]);
  }
};

TEST_F(SmoothingTest, CornersAtOnePositionShareTheAngleWeightedAverage) {
  const int part = AddPart();
  BuildFan(part);
  const Vector3 normals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  const Vector4 as[4] = {{1, 0, 0, 0.1f}, {0, 1, 0, 0.2f}, {0, 0, 1, 0.3f}, {1, 1, 1, 0.4f}};
  for (int t = 0; t < 4; ++t) {
    SetNormal(part, t, 0, normals[t]);
    SetA(part, t, 0, as[t]);
    SetB(part, t, 0, {2, 0, 0, 1});
  }
  // The far ring corners keep their own directions, only normalised.
  SetNormal(part, 0, 1, {0, 0, 5});
  m_Normals.MnuSmoothNormalsAndTangentSpace_Click();

  const float right = 1.5707964f;  // the corner angle at the origin
  const Vector3 sum = AddVector3(normals[0], ScaleVector3(AddVector3(AddVector3(normals[1], normals[2]), normals[3]), right));
  const Vector3 expectedA{0.5f, 0.5f, 0.5f};  // (sum of A times the angle) / (sum of the angles)
  for (int t = 0; t < 4; ++t) {
    ExpectNear3(Normal(part, t, 0), NormalizeVector3(sum));
    ExpectNear3(Xyz(A(part, t, 0)), expectedA);
    ExpectNear3(Xyz(B(part, t, 0)), {2, 0, 0});
    EXPECT_FLOAT_EQ(A(part, t, 0).W, as[t].W);  // W is not averaged
  }
  // (1, 0, 0) of triangle 0 is shared with triangle 3's last corner, whose normal is zero: the
  // group's sum is (0, 0, 5) plus nothing.
  ExpectNear3(Normal(part, 0, 1), {0, 0, 1});
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(SmoothingTest, GroupsFormWithinTwoThousandthsOfSelectedCornersOnly) {
  const int part = AddPart();
  const struct {
    float offset;
    bool secondSelected;
    bool joined;
  } cases[] = {{0.0019f, true, true}, {0.002f, true, false}, {0, false, false}};
  for (const auto& c : cases) {
    const int t0 = AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
    const int t1 = AddTriangle(part, {c.offset, 0, 0}, {0, -1, 0}, {1, -1, 0}, false);
    Select(part, t0, 0, 1);
    Select(part, t1, 0, c.secondSelected ? 1.0f : 0.0f);
    SetNormal(part, t0, 0, {1, 0, 0});
    SetNormal(part, t1, 0, {0, 2, 0});
    m_Normals.mnuSmoothNormals_Click();
    const Vector3 first = Normal(part, t0, 0), second = Normal(part, t1, 0);
    if (c.joined) {
      ExpectNear3(first, second);
    } else {
      ExpectNear3(first, {1, 0, 0});
      ExpectNear3(second, c.secondSelected ? Vector3{0, 1, 0} : Vector3{0, 2, 0});
    }
    // Each run's corners form their own pair: move them out of the next run's way.
    for (int t : {t0, t1})
      for (int v = 0; v < 3; ++v) {
        Select(part, t, v, 0);
        const Vector3 p = Pos(part, t, v);
        m_Engine.Model_Part_Vertice_SetPos(Model(), part, t, v, p.X, p.Y + 100, p.Z);
      }
  }
}

TEST_F(SmoothingTest, ACornerJoinsItsFirstMatchNotTheGroupsFirstCorner) {
  // Three corners on a line 0.0015 apart: the third matches only the second.
  const int part = AddPart();
  const Vector3 n[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const float x = 0.0015f * i;
    AddTriangle(part, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, false);
    Select(part, i, 0, 1);
    SetNormal(part, i, 0, n[i]);
  }
  m_Normals.mnuSmoothNormals_Click();
  const float right = 1.5707964f;
  const Vector3 firstGroup = NormalizeVector3(AddVector3(n[0], ScaleVector3(n[1], right)));
  ExpectNear3(Normal(part, 0, 0), firstGroup);
  ExpectNear3(Normal(part, 1, 0), firstGroup);
  // The third adds to the second's own sums, which hold nothing else.
  ExpectNear3(Normal(part, 2, 0), {0, 0, 1});
}

TEST_F(SmoothingTest, BoundAndUnboundCornersAgreeInObjectSpace) {
  const int part = AddPart();
  const int bone = AddBone(kBoneY, kBoneZ);
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
  AddTriangle(part, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, false);
  Select(part, 0, 0, 1);
  Select(part, 1, 0, 1);
  Bind(part, 1, 0, bone);
  SetNormal(part, 0, 0, {0, 0, 1});
  SetNormal(part, 1, 0, {1, 0, 0});  // (0, 0, 1) in object space: rows X (0, 0, 1)
  SetA(part, 0, 0, {0, 1, 0, 0});
  SetA(part, 1, 0, {0, 0, 1, 0});  // (0, 1, 0) in object space
  m_Normals.MnuSmoothNormalsAndTangentSpace_Click();
  ExpectNear3(Normal(part, 0, 0), {0, 0, 1});
  ExpectNear3(Normal(part, 1, 0), {1, 0, 0});
  ExpectNear3(Xyz(A(part, 0, 0)), {0, 1, 0});
  ExpectNear3(Xyz(A(part, 1, 0)), {0, 0, 1});
}

TEST_F(SmoothingTest, NothingSelectedChangesNothingAndRecordsGrowOnlyWhenNeeded) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
  SetNormal(part, 0, 0, {0, 0, 3});
  m_Normals.mnuSmoothNormals_Click();
  ExpectNear3(Normal(part, 0, 0), {0, 0, 3});
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(m_Services.TableDraws, 1);
  EXPECT_EQ(m_Normals.SmoothingRecordCapacity(), 1001u);
  m_Normals.EnsureSmoothingRecords(1001);
  EXPECT_EQ(m_Normals.SmoothingRecordCapacity(), 1001u);
  m_Normals.EnsureSmoothingRecords(1500);
  EXPECT_EQ(m_Normals.SmoothingRecordCapacity(), 1500u);
  m_Normals.EnsureSmoothingRecords(10);
  EXPECT_EQ(m_Normals.SmoothingRecordCapacity(), 1500u);
}

}  // namespace
