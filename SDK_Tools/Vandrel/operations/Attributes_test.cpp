// Cube texture projection, painting and typed values, channel resets, grid alignment and the
// transforms of the selected vertices.
#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"

#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

// The fixture's AttributeOperations and VertexTransforms both work on m_Services, so every test
// reads their undo steps from m_Services.History and their change flag from m_Services.Modified.
class AttributesTest : public OperationsTest {
 protected:
  void Select(int p, int t, int v, float value) { m_Engine.Model_Part_Vertice_SetSelected(Model(), p, t, v, value); }
  void SetUV(int p, int t, int v, const Vector4& uv) {
    m_Engine.Model_Part_Vertice_SetTexCoord(Model(), p, t, v, uv.X, uv.Y, uv.Z, uv.W);
  }
  static void ExpectNear4(const Vector4& a, const Vector4& b) {
    EXPECT_NEAR(a.X, b.X, 1e-5f);
    EXPECT_NEAR(a.Y, b.Y, 1e-5f);
    EXPECT_NEAR(a.Z, b.Z, 1e-5f);
    EXPECT_NEAR(a.W, b.W, 1e-5f);
  }

  AttributeOperations m_Attributes{m_Services};
  VertexTransforms m_Transforms{m_Services};
};

// The expected pairs show which coordinates each normal picks. A mainly Z normal gives u = x and v
// = -y, as in (2, 3, 0) giving (2, -3). A mainly X normal gives u = z and v = -y. The tied
// (0.7071, 0.7071, 0) normal and the degenerate triangle both expect (z, x), so (1, 2, 3) gives
// (3, 1).
TEST_F(AttributesTest, CubeProjectionFollowsTheMainAxisOfTheFaceNormal) {
  const int part = AddPart();
  // Triangles with the normals (0, 0, 1), (0.6, 0, 0.8), (0.8, 0, 0.6), (0.7071, 0.7071, 0), and
  // a degenerate one; corner 0 of each is at the test point.
  const struct {
    Vector3 a, b, c;
    float u, v;
  } cases[] = {{{2, 3, 0}, {3, 3, 0}, {2, 4, 0}, 2, -3},
               {{1, 2, 3}, {1, 3, 3}, {1.8f, 2, 2.4f}, 1, -2},
               {{1, 2, 3}, {1, 3, 3}, {1.6f, 2, 2.2f}, 3, -2},
               {{1, 2, 3}, {1, 2, 4}, {2, 1, 3}, 3, 1},
               {{1, 2, 3}, {1, 2, 3}, {0, 0, 0}, 3, 1}};
  for (const auto& c : cases) {
    const int t = AddTriangle(part, c.a, c.b, c.c, false);
    Select(part, t, 0, 1);
    // Corner 1 is never selected, so its (7, 7, 7, 7) must survive the projection unchanged.
    SetUV(part, t, 1, {7, 7, 7, 7});
  }
  m_Attributes.mnuBoxTextureProjection_Click();
  for (int t = 0; t < static_cast<int>(std::size(cases)); ++t) {
    // Both texture channels receive the projected pair, which is why it is written as (u, v, u,
    // v).
    ExpectNear4(TexCoord(part, t, 0), {cases[t].u, cases[t].v, cases[t].u, cases[t].v});
    ExpectNear4(TexCoord(part, t, 1), {7, 7, 7, 7});  // not selected
  }
  EXPECT_TRUE(m_Services.History.empty());  // the projection is no step, but a change
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

// Only a selection strictly above 0.5 counts here, so 0.5 stays out and 0.51 is in.
TEST_F(AttributesTest, PaintingAndTypedValuesReachSelectedVerticesOnly) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  Select(part, 0, 1, 0.5f);   // not selected here
  Select(part, 0, 2, 0.51f);  // selected
  m_Attributes.SetChosenColor(0.25f, 1.5f, -0.5f, 1);
  // autoDeselect only acts when the colour is painted, so painting A leaves the selection as it
  // is.
  m_Attributes.cmdAssignColor_Click(AttributeOperations::kTargetA, true);
  // Out-of-range components such as 1.5 and -0.5 are written unclamped.
  ExpectNear4(A(part, 0, 0), {0.25f, 1.5f, -0.5f, 1});
  ExpectNear4(A(part, 0, 1), {0, 0, 0, 0});
  EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, 0, 0), 1);  // A keeps the selection

  // Each round sets A.Z from one decimal notation and then paints A back to zero, so the next
  // notation starts again from 0. Every round adds two undo steps.
  for (const char16_t* typed : {u"0.5", u"0,5"}) {
    m_Attributes.cmdSetValue_Click(2, typed, AttributeOperations::kTargetA);
    EXPECT_FLOAT_EQ(A(part, 0, 2).Z, 0.5f);
    m_Attributes.SetChosenColor(0, 0, 0, 0);
    m_Attributes.cmdAssignColor_Click(AttributeOperations::kTargetA, false);
  }
  // Text that is not a number shows one box, changes no value and records no step, so the history
  // below has six entries and not seven.
  m_Attributes.cmdSetValue_Click(2, u"half", AttributeOperations::kTargetA);
  EXPECT_EQ(Boxes(), std::vector<WString>{u"cmdSetValue_Click: Invalid input."});
  EXPECT_FLOAT_EQ(A(part, 0, 2).Z, 0);

  m_Attributes.SetChosenColor(0.1f, 0.2f, 0.3f, 0.4f);
  m_Attributes.cmdAssignColor_Click(AttributeOperations::kTargetColor, true);
  ExpectNear4(Color(part, 0, 0), {0.1f, 0.2f, 0.3f, 0.4f});
  // The unselected corner keeps the colour it had, (1, 1, 1, 1).
  ExpectNear4(Color(part, 0, 1), {1, 1, 1, 1});
  EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, 0, 0), 0);  // deselected
  EXPECT_EQ(m_Services.History,
            (std::vector<WString>{u"painting vertices", u"assigning vertice value", u"painting vertices",
                                  u"assigning vertice value", u"painting vertices", u"painting vertices"}));
  EXPECT_TRUE(NoEngineMessages());
}

// Bar widths are value x width. A value above 1 fills the whole bar. A negative value, or a width
// under one pixel (1500 x 0.005 = 7.5 twips), gives 0.
TEST(ChosenColour, ChartBarsAndSwatch) {
  EXPECT_EQ(AttributeOperations::FloatToByte(0.5f), 128);  // 127.5 rounds to even
  EXPECT_EQ(AttributeOperations::FloatToByte(1.7f), 255);
  EXPECT_EQ(AttributeOperations::FloatToByte(-0.2f), 0);
  EXPECT_EQ(AttributeOperations::ColorBarWidth(1500, 0.005f), 0);  // 7.5 twips: hidden
  EXPECT_EQ(AttributeOperations::ColorBarWidth(1500, 0.5f), 750);
  EXPECT_EQ(AttributeOperations::ColorBarWidth(1500, 2), 1500);
  EXPECT_EQ(AttributeOperations::ColorBarWidth(1500, -1), 0);
}

// The three corners share one position and carry selections 1, 0.5 and 0.25. The resets reach
// corner 0 only, while the grid alignment, which needs just a value above 0, reaches all three.
TEST_F(AttributesTest, ResetsUseTheHalfSelectionAlignmentAnyPositiveOne) {
  const int part = AddPart();
  AddTriangle(part, {0.3f, 0.375f, -0.125f}, {0.3f, 0.375f, -0.125f}, {0.3f, 0.375f, -0.125f}, false);
  Select(part, 0, 0, 1);
  Select(part, 0, 1, 0.5f);
  Select(part, 0, 2, 0.25f);
  for (int v = 0; v < 3; ++v) {
    SetUV(part, 0, v, {0.1f, 0.2f, 0.3f, 0.7f});
    m_Engine.Model_Part_Vertice_SetNormal(Model(), part, 0, v, 0, 1, 0);
    m_Engine.Model_Part_Vertice_SetColor(Model(), part, 0, v, 0, 0, 0, 0);
    m_Engine.Model_Part_Vertice_SetA(Model(), part, 0, v, 1, 1, 1, 1);
    m_Engine.Model_Part_Vertice_SetB(Model(), part, 0, v, 1, 1, 1, 1);
  }
  const struct {
    void (AttributeOperations::*click)();
    const char16_t* description;
  } resets[] = {{&AttributeOperations::mnuRemoveUV1_Click, u"removing UV1"},
                {&AttributeOperations::mnuRemoveNormal_Click, u"removing normals"},
                {&AttributeOperations::mnuRemoveColor_Click, u"removing colors"},
                {&AttributeOperations::mnuRemoveA_Click, u"removing A"},
                {&AttributeOperations::mnuRemoveB_Click, u"removing B"}};
  for (const auto& r : resets) (m_Attributes.*r.click)();
  // The UV1 reset clears X and Y only; Z and W belong to UV2 and stay.
  ExpectNear4(TexCoord(part, 0, 0), {0, 0, 0.3f, 0.7f});
  ExpectNear3(Normal(part, 0, 0), {0, 0, 0});
  ExpectNear4(TexCoord(part, 0, 1), {0.1f, 0.2f, 0.3f, 0.7f});
  ExpectNear3(Normal(part, 0, 1), {0, 1, 0});
  // Each reset really changed a value, so each one records exactly one step, in the order the
  // resets were clicked.
  for (size_t i = 0; i < std::size(resets); ++i) EXPECT_EQ(m_Services.History[i], resets[i].description);

  // With cells of 0.25, (0.3, 0.375, -0.125) is 1.2, 1.5 and -0.5 cells, which snap to 1, 2 and 0
  // cells. For UV2, 0.3 and 0.7 are 1.2 and 2.8 cells, which give 0.25 and 0.75.
  m_Services.GridCellSize = 0.25f;
  m_Attributes.mnuAlignPosToGrid_Click();
  m_Attributes.mnuAlignUV2ToGrid_Click();
  for (int v = 0; v < 3; ++v) {
    ExpectNear3(Pos(part, 0, v), {0.25f, 0.5f, 0});
    EXPECT_NEAR(TexCoord(part, 0, v).Z, 0.25f, 1e-6f);
    EXPECT_NEAR(TexCoord(part, 0, v).W, 0.75f, 1e-6f);
  }
  // Aligning UV2 leaves channel 1 alone, even on the half-selected corner.
  EXPECT_FLOAT_EQ(TexCoord(part, 0, 1).X, 0.1f);  // UV1 as read
  EXPECT_EQ(m_Services.History.back(), u"aligning UV2 to grid");
  EXPECT_TRUE(NoEngineMessages());
}

TEST_F(AttributesTest, TransformsMoveFullyAndTurnNormalsByTheSelectionValue) {
  const int part = AddPart();
  AddTriangle(part, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, false);
  Select(part, 0, 0, 1);
  Select(part, 0, 1, 0.5f);
  for (int v = 0; v < 3; ++v) m_Engine.Model_Part_Vertice_SetNormal(Model(), part, 0, v, 0, 1, 0);

  m_Transforms.TransformSelectedVertices(2, {90, 0, 0}, {});  // about X through the origin
  ExpectNear3(Pos(part, 0, 0), {1, 0, 0});
  // The position moves fully even though this corner's selection is only 0.5.
  ExpectNear3(Pos(part, 0, 1), {0, 0, 2});
  ExpectNear3(Normal(part, 0, 0), {0, 0, 1});
  // Corner 1 has selection 0.5, so its normal lies half way between (0, 1, 0) and the turned (0,
  // 0, 1).
  ExpectNear3(Normal(part, 0, 1), {0, 0.5f, 0.5f});  // half way, not unit length
  ExpectNear3(Pos(part, 0, 2), {0, 0, 3});           // selection 0

  m_Transforms.TransformSelectedVertices(6, {2, 0, 0}, {});  // mirror at X = 2
  ExpectNear3(Pos(part, 0, 0), {3, 0, 0});
  // The mirror at X = 2 leaves this normal unchanged, because its X component is 0.
  ExpectNear3(Normal(part, 0, 0), {0, 0, 1});
  m_Transforms.TransformSelectedVertices(5, {2, 1, 1}, {1, 0, 0});
  ExpectNear3(Pos(part, 0, 0), {5, 0, 0});

  SetUV(part, 0, 0, {0.5f, 0.5f, 9, 9});
  m_Transforms.TransformSelectedTexCoords(2, {90, 0}, {0.5f, 0}, 1);
  // Channel 1 changes only X and Y; the 9s in Z and W stay.
  ExpectNear4(TexCoord(part, 0, 0), {0, 0, 9, 9});
  m_Transforms.TransformSelectedTexCoords(4, {1, 0}, {}, 1);
  EXPECT_NEAR(TexCoord(part, 0, 0).X, 2, 1e-5f);

  // Halves round upwards: 1.5 cells gives 2, -0.5 gives 0 and -1.5 gives -1 (-0.25 below).
  EXPECT_EQ(VertexTransforms::SnapToGrid(0.3f, 0.25f), 0.25f);
  EXPECT_EQ(VertexTransforms::SnapToGrid(0.375f, 0.25f), 0.5f);
  EXPECT_EQ(VertexTransforms::SnapToGrid(-0.125f, 0.25f), 0);
  EXPECT_EQ(VertexTransforms::SnapToGrid(-0.375f, 0.25f), -0.25f);
  EXPECT_EQ(VertexTransforms::SnapToGrid(0.3f, 0), 0.3f);  // no grid
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(NoEngineMessages());
}

}  // namespace
