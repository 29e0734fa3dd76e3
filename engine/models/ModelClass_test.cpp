/*
 * Tests for ModelClass that check, through its public members and the messages it posts to a
 * MessageQueue, how its storage for parts, vertices, shapes, points and bones grows, and how index
 * errors are reported. They also cover the model-wide triangle limit, the three delete and swap
 * orderings, bounds recomputation, texture and shader use counts, and how bone reordering rewrites
 * parents and vertex bone data. Every test drains the queue with Take, so a message left over from
 * one step would make the next equality check fail. Bounds only change after an explicit
 * UpdateGeometry call, so tests that read them call it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/models/ModelStructs.h"
#include "engine/models/testing/ModelTestSupport.h"

namespace {

using Msgs = std::vector<std::string>;

// The queue is declared before the model because members are built in declaration order, and the
// model stores a pointer to the queue.
struct ModelFixture : ::testing::Test {
  MessageQueue queue;
  ModelClass model{&queue};
  // Take empties the queue, so each check sees only the messages posted since the previous Take.
  Msgs Take() { return TakeMessages(queue); }
  // A part of n triangles whose vertex v of triangle t sits at (t, v, 0).
  int PartWith(int n, const char16_t* name = u"P") {
    // Each vertex's X is its triangle index and its Y is its vertex index, so after a reorder
    // Vertice_GetPos(p, t, 0).X shows which original triangle now sits at slot t.
    int p = model.CreateNewPart(name, 1);
    for (int t = 0; t < n; ++t) {
      model.InsertTriangleToPart(p);
      for (int v = 0; v < 3; ++v) model.Vertice_SetPos(p, t, v, float(t), float(v), 0);
    }
    return p;
  }
};

// An empty queue here means that building a model posts no messages.
TEST_F(ModelFixture, NewModelDefaults) {
  EXPECT_EQ(model.m_PartCount, 0);
  EXPECT_EQ(model.m_PartCapacity, 8);
  EXPECT_EQ(model.m_BoneCount, 0);
  EXPECT_EQ(model.m_ShapeCount, 0);
  EXPECT_EQ(model.m_FilterType, 0);
  EXPECT_EQ(model.m_CullingType, 1);
  EXPECT_EQ(model.m_BoundMultiplier, 1.0f);
  EXPECT_EQ(model.m_BoundRadius, 0.0f);
  EXPECT_EQ(model.m_BoundMax.X, 0.0f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ModelFixture, GrowthRules) {
  // Vertex capacity per preallocation, including the clamp at the model's triangle limit.
  struct Case {
    // The capacity is three vertices per preallocated triangle, and values below one give one
    // triangle. For example, 100 gives 300, and INT_MAX is clamped to the 1000000-triangle model
    // limit, giving 3000000.
    int Prealloc, Capacity;
  } cases[] = {{0, 3}, {-5, 3}, {1, 3}, {100, 300}, {2147483647, 3000000}};
  for (const Case& c : cases) {
    int p = model.CreateNewPart(u"x", c.Prealloc);
    ASSERT_GE(p, 0);
    EXPECT_EQ(model.m_Parts[p].VertexCapacity, c.Capacity) << c.Prealloc;
    EXPECT_EQ(model.GetTriangleCountFromPart(p), 0);
  }
  // Triangles double the capacity 3 -> 6 -> 12 and keep their contents.
  int p = model.CreateNewPart(u"grow", 1);
  // The capacity after adding triangle t, with count t+1: 3 for one triangle, then 6 for two, then
  // 12 for three and for four.
  const int expected[] = {3, 6, 12, 12};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(model.AddTriangle(p), t);
    model.Vertice_SetPos(p, t, 1, float(t), 0, 0);
    EXPECT_EQ(model.m_Parts[p].VertexCapacity, expected[t]);
  }
  // Reading back every X after the capacity doubles shows that earlier vertices were copied into
  // the larger storage.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(model.Vertice_GetPos(p, t, 1).X, float(t));
  // The ninth part doubles the list to 16; earlier parts keep index and content.
  for (int i = model.m_PartCount; i < 9; ++i) model.CreateNewPart(u"more", 0);
  EXPECT_EQ(model.m_PartCapacity, 16);
  EXPECT_EQ(model.GetTriangleCountFromPart(p), 4);
  EXPECT_STREQ(ToUtf8(model.GetPartName(p)).c_str(), "grow");
  // Shapes and points start at 32 and double.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(model.CreateNewShape(u"s", i % 9), i);
  EXPECT_EQ(model.m_ShapeCapacity, 64);
  EXPECT_EQ(model.Shape_GetShapeType(32), 32 % 9);
  // Each insertion returns the new point's index. The shape used is shape 3, which was created
  // above.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(model.Shape_InsertPointToShape(3, float(i), 0, 0), i);
  EXPECT_EQ(model.m_Shapes[3].PointCapacity, 64);
  EXPECT_EQ(model.Shape_GetPoint(3, 31).X, 31.0f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ModelFixture, NewTriangleIsDefaultVertex) {
  int p = model.CreateNewPart(u"p", 0);
  model.InsertTriangleToPart(p);
  // A default vertex has 1 in all four colour floats, -1 in the fourth bone-data float, and 0
  // everywhere else.
  ModelVertex v = model.Vertice_GetAll(p, 0, 2);
  for (int i = 0; i < ModelVertex::kFloats; ++i) {
    float want = (i >= ModelVertex::kColor && i < ModelVertex::kColor + 4) ? 1.0f : 0.0f;
    if (i == ModelVertex::kBoneData + 3) want = -1;
    EXPECT_EQ(v.Data[i], want) << i;
  }
}

// Here p is part 0, so part ranges read [0..0]. No bones or shapes exist, so their ranges read
// [0..-1].
TEST_F(ModelFixture, IndexMessagesAndTheirOrder) {
  int p = PartWith(2, u"Body");
  struct Case {
    std::function<void()> Call;
    std::string Message;
  } cases[] = {
      {[&] { model.Vertice_GetPos(5, 9, 9); }, "Vertice_GetPos: Part index 5 is out of bound. Use [0..0]."},
      {[&] { model.Vertice_SetColor(p, 2, 9, 1, 1, 1, 1); },
       "Vertice_SetColor: Triangle index 2 is out of bound. The part called Body have triangles in the range [0..1]."},
      {[&] { model.Vertice_GetAll(p, 1, 3); },
       "Vertice_GetAll: Vertex index 3 is out of bound. Use [0..2] for the three vertices in a triangle."},
      {[&] { model.Vertice_SetPos_Y(p, 0, -1, 1); },
       "Vertice_SetPos_Y: Vertex index -1 is out of bound. Use [0..2] for the three vertices in a triangle."},
      {[&] { model.SetPartTexture(p, 16, nullptr); }, "SetPartTexture: Texture channel 16 is out of bound. Use [0..15]."},
      {[&] { model.GetPartShader(p, -1); }, "GetPartShader: Shader channel -1 is out of bound. Use [0..15]."},
      {[&] { model.SetPartShader(7, -1, nullptr); }, "SetPartShader: Part index 7 is out of bound. Use [0..0]."},
      {[&] { model.SwapPartRenderingOrder(0, 5); }, "SwapPartRenderingOrder: Part index 5 is out of bound. Use [0..0]."},
      {[&] { model.SwapTriangleRenderingOrder(p, 4, 9); },
       "SwapTriangleRenderingOrder: Triangle index 4 is out of bound. The part called Body have triangles in the range [0..1]."},
      {[&] { model.Bone_GetLength(64); }, "Bone_GetLength: Bone index 64 is out of bound. Use [0..-1]."},
      {[&] { model.Shape_GetRadius(0); }, "Shape_GetRadius: Shape index 0 is out of bound. Use [0..-1]."},
      {[&] { model.Shape_InsertPointToShape(2, 0, 0, 0); },
       "Shape_InsertPointToShape: Shape index 2 is out of bound. Use [0..-1]."},
      {[&] { model.InsertTriangleToPart(1); }, "InsertTriangleToPart: Part index 1 is out of bound. Use [0..0]."},
  };
  // Each bad call must post exactly one message, and Take clears it before the next case runs.
  for (const Case& c : cases) {
    c.Call();
    EXPECT_EQ(Take(), Msgs{c.Message});
  }
  // Failure values of the getters.
  EXPECT_EQ(model.Vertice_GetColor(9, 0, 0).X, 0.0f);
  ModelFloat4 bd = model.Vertice_GetBoneData(p, 7, 0);
  EXPECT_EQ(bd.W, -1.0f);
  EXPECT_EQ(model.Vertice_GetAll(p, 0, 3).Data[ModelVertex::kColor], 1.0f);
  EXPECT_STREQ(ToUtf8(model.GetPartName(3)).c_str(), "");
  EXPECT_EQ(model.GetTriangleCountFromPart(-1), -1);
  EXPECT_EQ(model.GetPartTextureOverride(0, 99), -1);
  EXPECT_EQ(model.Shape_GetRadius(0), -1.0f);
  EXPECT_EQ(Take().size(), 7u);
}

// Name matching ignores case. A name that is not recognised posts a message prefixed with the
// caller string, and the field ends up 0.
TEST_F(ModelFixture, SettingNames) {
  model.SetFilterUsingName(u"alpha", u"Caller");
  EXPECT_EQ(model.m_FilterType, 1);
  model.SetFilterUsingName(u"Opaque", u"Caller");
  EXPECT_EQ(model.m_FilterType, 0);
  model.SetCullingUsingName(u"rAdIuS", u"Caller");
  EXPECT_EQ(model.m_CullingType, 2);
  model.SetCullingUsingName(u"Box", u"Caller");
  EXPECT_EQ(model.m_CullingType, 0);
  EXPECT_EQ(Take(), (Msgs{"Caller: \"Opaque\" is not a valid filter name. Use \"None\" or \"Alpha\".",
                          "Caller: \"Box\" is not a valid culling name. Use \"None\", \"AABB\" or \"Radius\"."}));
}

// The limit counts triangles across all parts: 600000 + 400000 reaches 1000000. Both adding routes
// then return -1 with a message naming AddTriangle.
TEST_F(ModelFixture, TriangleLimitCountsTheWholeModel) {
  int a = model.CreateNewPart(u"a", 600000);
  int b = model.CreateNewPart(u"b", 400000);
  for (int i = 0; i < 600000; ++i) ASSERT_GE(model.AddTriangle(a), 0);
  for (int i = 0; i < 400000; ++i) ASSERT_GE(model.AddTriangle(b), 0);
  EXPECT_TRUE(Take().empty());
  const std::string limit =
      "ModelClass::AddTriangle: The maximum number of triangles per model is exceeded. You can not have "
      "more than 1000000 triangles in the same model.";
  EXPECT_EQ(model.AddTriangle(a), -1);
  EXPECT_EQ(model.InsertTriangleToPart(b), -1);
  EXPECT_EQ(Take(), (Msgs{limit, limit}));
  EXPECT_EQ(model.GetTriangleCountFromPart(b), 400000);
  // Deleting frees room in the running total again.
  model.DeleteTriangle(a, 0);
  model.DeletePart(b);
  EXPECT_EQ(model.TriangleTotal(), 599999);
  EXPECT_GE(model.AddTriangle(a), 0);
}

// DeletePart moves the last part into the hole (a,b,c becomes c,b). The PreserveOrder variant
// shifts the rest down (b,c). A swap of 0 and 2 gives c,b,a.
TEST_F(ModelFixture, PartDeleteAndSwapOrders) {
  struct Case {
    const char* Op;
    std::vector<std::string> After;
  } cases[] = {{"DeletePart", {"c", "b"}},
               {"DeletePart_PreserveOrder", {"b", "c"}},
               {"Swap", {"c", "b", "a"}}};
  for (const Case& c : cases) {
    MessageQueue q;
    ModelClass m(&q);
    // A fresh model per case means each operation starts from a, b, c.
    for (const char16_t* n : {u"a", u"b", u"c"}) m.CreateNewPart(n, 0);
    std::string op = c.Op;
    if (op == "DeletePart") m.DeletePart(0);
    else if (op == "Swap") m.SwapPartRenderingOrder(0, 2);
    else m.DeletePart_PreserveOrder(0);
    std::vector<std::string> names;
    for (int i = 0; i < m.m_PartCount; ++i) names.push_back(ToUtf8(m.GetPartName(i)));
    EXPECT_EQ(names, c.After) << c.Op;
    EXPECT_TRUE(TakeMessages(q).empty());
  }
}

TEST_F(ModelFixture, TriangleOperations) {
  // The order starts at 0,1,2,3. DeleteTriangle(0) moves triangle 3 into slot 0 (3,1,2). The
  // preserving delete then shifts the rest (1,2), and the swap gives 2,1.
  int p = PartWith(4);
  auto order = [&] {
    std::vector<int> xs;
    for (int t = 0; t < model.GetTriangleCountFromPart(p); ++t) xs.push_back(int(model.Vertice_GetPos(p, t, 0).X));
    return xs;
  };
  model.DeleteTriangle(p, 0);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
  model.DeleteTriangle_PreserveOrder(p, 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 2}));
  model.SwapTriangleRenderingOrder(p, 0, 1);
  EXPECT_EQ(order(), (std::vector<int>{2, 1}));
  model.DeleteTriangle(p, 1);  // the last one only shortens the part
  EXPECT_EQ(order(), (std::vector<int>{2}));
  // The Y values start as 0,1,2. After the flip, vertex 0 has Y 2 and vertex 1 keeps 1, so
  // vertices 0 and 2 trade places. A second flip restores the triangle.
  model.FlipTriangle(p, 0);
  EXPECT_EQ(model.Vertice_GetPos(p, 0, 0).Y, 2.0f);
  EXPECT_EQ(model.Vertice_GetPos(p, 0, 1).Y, 1.0f);
  model.FlipTriangle(p, 0);
  EXPECT_EQ(model.Vertice_GetPos(p, 0, 0).Y, 0.0f);
  model.DeleteTriangle(p, 0);
  EXPECT_EQ(model.GetTriangleCountFromPart(p), 0);
  EXPECT_TRUE(Take().empty());
}

// In both cases the radius equals the largest vertex distance from the origin: 1, 2 and 3 give 3,
// and (10,10,10) gives sqrt(300). The centre is the midpoint of min and max, for example (0.5, 1,
// -1.5).
TEST_F(ModelFixture, Bounds) {
  struct Case {
    std::vector<ModelFloat3> Corners;
    ModelFloat3 Min, Max, Centre;
    float Radius;
  } cases[] = {
      {{{1, 0, 0}, {0, 2, 0}, {0, 0, -3}}, {0, 0, -3}, {1, 2, 0}, {0.5f, 1, -1.5f}, 3},
      {{{10, 10, 10}, {10, 10, 10}, {10, 10, 10}}, {10, 10, 10}, {10, 10, 10}, {10, 10, 10}, std::sqrt(300.0f)},
  };
  for (const Case& c : cases) {
    MessageQueue q;
    ModelClass m(&q);
    int p = m.CreateNewPart(u"p", 0);
    // A part with no triangles leaves the bounds at their initial zeros.
    m.UpdateGeometry();
    EXPECT_EQ(m.m_BoundMin.X, 0.0f);  // creating a part leaves the bounds alone
    m.InsertTriangleToPart(p);
    for (int v = 0; v < 3; ++v) m.Vertice_SetPos(p, 0, v, c.Corners[v].X, c.Corners[v].Y, c.Corners[v].Z);
    m.UpdateGeometry();
    EXPECT_EQ(m.m_BoundMin.X, c.Min.X);
    EXPECT_EQ(m.m_BoundMin.Z, c.Min.Z);
    EXPECT_EQ(m.m_BoundMax.Y, c.Max.Y);
    EXPECT_EQ(m.m_BoundCentre.X, c.Centre.X);
    EXPECT_EQ(m.m_BoundCentre.Z, c.Centre.Z);
    EXPECT_FLOAT_EQ(m.m_BoundRadius, c.Radius);
    // A colour change marks the part but not the bounds.
    m.Vertice_SetColor(p, 0, 0, 2.5f, 0, 0, 1);
    EXPECT_EQ(m.m_BoundsChanged, 0);
    EXPECT_EQ(m.m_Parts[p].Modified, 1);
    EXPECT_EQ(m.Vertice_GetColor(p, 0, 0).X, 2.5f);
    m.Vertice_SetPos_Y(p, 0, 0, 50);
    EXPECT_EQ(m.m_BoundsChanged, 1);
    m.UpdateGeometry();
    EXPECT_EQ(m.m_BoundMax.Y, 50.0f);
    // Deleting the last part makes the next update see an empty model.
    m.DeletePart(p);
    m.UpdateGeometry();
    EXPECT_EQ(m.m_BoundMin.X, 1e12f);
    EXPECT_EQ(m.m_BoundMax.Y, -1e12f);
    EXPECT_EQ(m.m_BoundCentre.X, 0.0f);
    EXPECT_EQ(m.m_BoundRadius, 0.0f);
  }
}

TEST_F(ModelFixture, ChannelsHoldUses) {
  Texture_Struct stone, wood;
  Shader_Struct shader;
  int p = model.CreateNewPart(u"p", 0);
  // Setting the same texture twice counts one use. Replacing it takes the use from stone and gives
  // it to wood.
  model.SetPartTexture(p, 3, &stone);
  model.SetPartTexture(p, 3, &stone);
  EXPECT_EQ(stone.Header.UseCount, 1);
  model.SetPartTexture(p, 3, &wood);
  EXPECT_EQ(stone.Header.UseCount, 0);
  EXPECT_EQ(wood.Header.UseCount, 1);
  EXPECT_EQ(model.GetPartTexture(p, 3), &wood);
  model.SetPartShader(p, 0, &shader);
  model.SetPartTextureOverride(p, 3, 42);
  EXPECT_EQ(model.GetPartTextureOverride(p, 3), 42);
  // Channel 4 never had an override set, so it reads -1.
  EXPECT_EQ(model.GetPartTextureOverride(p, 4), -1);
  // A count that is already 0 stays 0 and is reported when the part lets go of it.
  wood.Header.UseCount = 0;
  model.DeletePart(p);
  EXPECT_EQ(wood.Header.UseCount, 0);
  EXPECT_EQ(shader.Header.UseCount, 0);
  EXPECT_EQ(Take(), Msgs{"A use counter was negative. Report how you got this error if you found it in the "
                         "latest version of the graphics engine."});
}

TEST_F(ModelFixture, NamesAreCutAndDetailLevelsStored) {
  std::u16string longName(300, u'n');
  int p = model.CreateNewPart(longName.c_str(), 0);
  // A 300-character name is cut to 259 characters.
  EXPECT_EQ(std::u16string(model.GetPartName(p)).size(), 259u);
  EXPECT_EQ(model.GetPartMinDetailLevel(p), 0);
  EXPECT_EQ(model.GetPartMaxDetailLevel(p), 2);
  // Detail levels default to the range 0..2. Raising the minimum to 1 hides the part at level 0
  // but keeps it visible at level 2.
  model.SetPartMinDetailLevel(p, 1);
  model.InsertTriangleToPart(p);
  EXPECT_FALSE(model.IsPartVisibleAtDetailLevel(p, 0));
  EXPECT_TRUE(model.IsPartVisibleAtDetailLevel(p, 2));
  EXPECT_TRUE(model.IsPartVisibleAtDetailLevel(-1, 0));
  EXPECT_FALSE(model.IsPartVisibleAtDetailLevel(1, 1));
}

// Bones 0 (root), 1 (child of 0), 2 (child of 1) and one vertex bound to each.
struct BoneFixture : ModelFixture {
  int part = -1;
  // Vertex v gets bone data (1, 2, 3, v), so each vertex's W starts as its own index and later
  // shows how reorders remapped bone indices. Bone 2 has a parent-space position of (4, 5, 6).
  void SetUp() override {
    for (const char16_t* n : {u"root", u"arm", u"hand"}) model.CreateNewBone(n);
    model.Bone_SetParentIndex(1, 0);
    model.Bone_SetParentIndex(2, 1);
    model.Bone_SetParentSpacePos(2, 4, 5, 6);
    part = PartWith(1);
    for (int v = 0; v < 3; ++v) model.Vertice_SetBoneData(part, 0, v, 1, 2, 3, float(v));
  }
  // Names, Parents and BoneData read values in index order, so the expected vectors describe the
  // layout after each operation.
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int i = 0; i < model.m_BoneCount; ++i) n.push_back(ToUtf8(model.GetBoneName(i)));
    return n;
  }
  std::vector<int> Parents() {
    std::vector<int> n;
    for (int i = 0; i < model.m_BoneCount; ++i) n.push_back(model.Bone_GetParentIndex(i));
    return n;
  }
  std::vector<ModelFloat4> BoneData() {
    std::vector<ModelFloat4> d;
    for (int v = 0; v < 3; ++v) d.push_back(model.Vertice_GetBoneData(part, 0, v));
    return d;
  }
};

TEST_F(BoneFixture, NewBoneAndEntry) {
  // A new bone has length 1 and no parent. Bone_GetBone returns identity axes, with the user data
  // in the last column of rows 0 to 2.
  int b = model.CreateNewBone(u"extra");
  EXPECT_EQ(model.Bone_GetLength(b), 1.0f);
  EXPECT_EQ(model.Bone_GetParentIndex(b), -1);
  model.Bone_SetUserData(b, 7, 8, 9);
  BoneEntry e = model.Bone_GetBone(b);
  EXPECT_EQ(e.Rows[1][1], 1.0f);
  EXPECT_EQ(e.Rows[2][2], 1.0f);
  EXPECT_EQ(e.Rows[0][3], 7.0f);
  EXPECT_EQ(e.Rows[2][3], 9.0f);
  while (model.m_BoneCount < 64) model.CreateNewBone(u"b");
  EXPECT_EQ(model.CreateNewBone(u"too many"), -1);
  EXPECT_EQ(model.m_BoneCount, 64);
  EXPECT_EQ(Take(), Msgs{"ModelClass::CreateNewBone: The maximum number of bones is reached.\n"});
}

TEST_F(BoneFixture, DeletePreservingOrderFixesHierarchyAndVertices) {
  // After the preserving delete of arm, hand moves to index 1. Its parent link to the deleted bone
  // becomes -1 and its parent-space position is cleared. Vertex 1, bound to arm, gets W -1 and X
  // 0. Vertex 2 follows hand to W 1 and keeps Z 3. The part is marked Modified.
  model.DeleteBone_PreserveOrder(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"root", "hand"}));
  EXPECT_EQ(Parents(), (std::vector<int>{-1, -1}));
  EXPECT_EQ(model.Bone_GetParentSpacePos(1).X, 0.0f);
  auto d = BoneData();
  EXPECT_EQ(d[0].W, 0.0f);
  EXPECT_EQ(d[0].X, 1.0f);
  EXPECT_EQ(d[1].W, -1.0f);  // was bound to the deleted bone
  EXPECT_EQ(d[1].X, 0.0f);
  EXPECT_EQ(d[2].W, 1.0f);   // follows its bone down
  EXPECT_EQ(d[2].Z, 3.0f);
  EXPECT_EQ(model.m_Parts[part].Modified, 1);
}

TEST_F(BoneFixture, DeleteMovesLastBoneWithoutFixing) {
  // Hand is moved into slot 0 and its stored parent index (1) and vertex W values are left
  // untouched. Arm's parent 0 now names hand, and vertex 2 still holds W 2.
  model.DeleteBone(0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hand", "arm"}));
  EXPECT_EQ(Parents(), (std::vector<int>{1, 0}));
  EXPECT_EQ(BoneData()[0].W, 0.0f);
  EXPECT_EQ(BoneData()[2].W, 2.0f);
}

TEST_F(BoneFixture, SwapRenamesParentsAndVertices) {
  // Swapping 0 and 2 remaps every reference: arm's parent becomes 2, hand's parent stays 1, and
  // the vertex W values swap 0 and 2. Other bone-data fields such as Y are left as they were.
  model.SwapBoneHierarchyOrder(0, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hand", "arm", "root"}));
  EXPECT_EQ(Parents(), (std::vector<int>{1, 2, -1}));
  auto d = BoneData();
  EXPECT_EQ(d[0].W, 2.0f);
  EXPECT_EQ(d[1].W, 1.0f);
  EXPECT_EQ(d[2].W, 0.0f);
  EXPECT_EQ(d[2].Y, 2.0f);
  // Only three bones exist, so index 3 is out of range.
  model.SwapBoneHierarchyOrder(1, 3);
  EXPECT_EQ(Take(), Msgs{"SwapBoneHierarchyOrder: Bone index 3 is out of bound. Use [0..2]."});
}

TEST_F(ModelFixture, ShapesAndPoints) {
  // The second argument is the shape type. New shapes have collision type 0, unit X and Z axes, a
  // half depth of 1 and no points. A later type of 42 is stored as given.
  int s = model.CreateNewShape(u"hull", 1);
  EXPECT_EQ(model.Shape_GetShapeType(s), 1);
  EXPECT_EQ(model.Shape_GetCollisionType(s), 0);
  EXPECT_EQ(model.Shape_GetXAxis(s).X, 1.0f);
  EXPECT_EQ(model.Shape_GetZAxis(s).Z, 1.0f);
  EXPECT_EQ(model.Shape_GetHalfDepth(s), 1.0f);
  EXPECT_EQ(model.Shape_GetNumberOfPoints(s), 0);
  model.Shape_SetShapeType(s, 42);
  EXPECT_EQ(model.Shape_GetShapeType(s), 42);

  struct Case {
    const char* Op;
    std::vector<float> After;
  } cases[] = {{"delete", {2, 1}}, {"preserve", {1, 2}}, {"swap", {2, 1, 0}}};
  // Points follow the same rules as parts: delete moves the last point into the hole, preserve
  // shifts the rest, and swap exchanges the two.
  for (const Case& c : cases) {
    MessageQueue q;
    ModelClass m(&q);
    int sh = m.CreateNewShape(u"pts", 8);
    for (int i = 0; i < 3; ++i) m.Shape_InsertPointToShape(sh, float(i), 0, 0);
    std::string op = c.Op;
    if (op == "delete") m.Shape_DeletePoint(sh, 0);
    else if (op == "preserve") m.Shape_DeletePoint_PreserveOrder(sh, 0);
    else m.Shape_SwapPointOrder(sh, 0, 2);
    std::vector<float> xs;
    for (int i = 0; i < m.Shape_GetNumberOfPoints(sh); ++i) xs.push_back(m.Shape_GetPoint(sh, i).X);
    EXPECT_EQ(xs, c.After) << c.Op;
  }
  // Shape orders, and the point message naming the shape.
  model.CreateNewShape(u"b", 0);
  model.CreateNewShape(u"c", 0);
  model.DeleteShape(0);
  EXPECT_STREQ(ToUtf8(model.GetShapeName(0)).c_str(), "c");
  model.DeleteShape_PreserveOrder(0);
  EXPECT_STREQ(ToUtf8(model.GetShapeName(0)).c_str(), "b");
  // Shape b has no points, so the range reads [0..-1]. The swap's message uses the prefix
  // SwapShapeOrder.
  model.Shape_GetPoint(0, 0);
  model.Shape_SwapPointOrder(0, 0, 1);
  EXPECT_EQ(Take(), (Msgs{"Shape_GetPoint: Point index 0 is out of bound. The shape called b have points in the range [0..-1].",
                          "SwapShapeOrder: Point index 0 is out of bound. The shape called b have points in the range [0..-1]."}));
}

}  // namespace
