// The height-field shape over a CPU surface's pixels: cells, diagonals, cell selection by box and
// by ray, scaling, and its use as ground through the world's step.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/testing/CollisionShapeTestFixture.h"
#include "engine/physics/HeightField.h"
#include "engine/physics/ModifiedWorld.h"

namespace {

// One triangle as a callback receives it: its three corners plus the part and index it was
// reported with, which the tests read as the cell's column and row.
struct Triangle {
  btVector3 Corner[3];
  int Part, Index;
};

// Keeps every triangle handed to it, in order, so that a test can count the triangles, read their
// corners, or reduce them to cells.
struct Recorder : btTriangleCallback {
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    Triangles.push_back({{triangle[0], triangle[1], triangle[2]}, partId, triangleIndex});
  }
  // The distinct (part, index) pairs. The two triangles of one cell collapse into one entry, so
  // the size counts cells, not triangles.
  std::set<std::pair<int, int>> Cells() const {
    std::set<std::pair<int, int>> cells;
    for (const Triangle& t : Triangles) cells.insert({t.Part, t.Index});
    return cells;
  }
  std::vector<Triangle> Triangles;
};

// A width x length grid of pixels whose channel 1 holds a height of its own.
struct Grid {
  // Four floats per pixel, all zero except channel 1, which holds 0.25 times the pixel's row-major
  // index. In a 4-wide grid, pixel (3, 5) has index 3 + 5 * 4 = 23, so its height is 5.75.
  Grid(int width, int length) : Width(width), Length(length), Pixels(size_t(width * length * 4), 0.0f) {
    for (int i = 0; i < width * length; ++i) Pixels[size_t(i * 4 + 1)] = 0.25f * i;
  }
  // Passes its own pixel buffer by pointer, with height bounds -10 and 10 and the chosen up axis,
  // flip and diamond flags.
  FourChannelHeightField Shape(int upAxis = 1, bool flip = false, bool diamond = false) const {
    return FourChannelHeightField(Pixels.data(), Width, Length, -10, 10, upAxis, 1, flip, diamond);
  }
  int Width, Length;
  std::vector<float> Pixels;
};

// Wide enough that every cell of every grid in these tests falls inside.
const btVector3 kEverywhere(1e30f, 1e30f, 1e30f);

// Each (column, row) pair of a block of cells, in the same (part, index) form that Recorder::Cells
// returns.
std::set<std::pair<int, int>> AllCells(int columns, int rows) {
  std::set<std::pair<int, int>> cells;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) cells.insert({x, y});
  return cells;
}

TEST(HeightField, EveryCellGivesTwoTrianglesOfTheChannelsHeights) {
  const Grid grid(4, 6);
  const FourChannelHeightField shape = grid.Shape();
  // (3 + 5 * 4) * 4 + 1 is channel 1 of pixel (3, 5), so the raw value the shape reads is exactly
  // the stored float.
  EXPECT_EQ(grid.Pixels[(3 + 5 * 4) * 4 + 1], shape.getRawHeightFieldValue(3, 5));
  Recorder all;
  shape.processAllTriangles(&all, -kEverywhere, kEverywhere);
  // A grid of 4 x 6 points has 3 x 5 cells with two triangles each, which gives 30.
  ASSERT_EQ(size_t(3 * 5 * 2), all.Triangles.size());
  EXPECT_EQ(AllCells(3, 5), all.Cells());
  // Grid centred on the origin, heights as stored (the bounds are symmetric).
  for (const Triangle& t : all.Triangles) {
    for (const btVector3& corner : t.Corner) {
      // Undoes the centring: 4 columns span x from -1.5 to 1.5 and 6 rows span z from -2.5 to 2.5.
      // A corner at (0.5, y, -2.5) therefore maps to column 2, row 0, with height 0.5.
      const int x = int(corner.x() + 1.5f), y = int(corner.z() + 2.5f);
      EXPECT_FLOAT_EQ(0.25f * (x + y * 4), corner.y());
    }
  }

  // Edge sizes: a 2x2 grid has one cell, and a grid one point wide or one point long has no cells
  // at all.
  for (const auto& [width, length] : {std::pair{2, 2}, std::pair{1, 5}, std::pair{5, 1}}) {
    Recorder r;
    Grid(width, length).Shape().processAllTriangles(&r, -kEverywhere, kEverywhere);
    // 2 * (w - 1) * (l - 1) gives 2, 0 and 0 for the three sizes.
    EXPECT_EQ(size_t(2 * (width - 1) * (length - 1)), r.Triangles.size()) << width << "x" << length;
  }
}

TEST(HeightField, QuadEdgeFlagsChooseTheDiagonal) {
  // Which diagonal the two triangles of a cell share: true for (x, y + 1)-(x + 1, y).
  auto antiDiagonal = [](const FourChannelHeightField& shape, int x) {
    // Only cell (x, 0) is enumerated, so there are exactly two triangles to compare.
    Recorder r;
    shape.processCell(&r, x, 0);
    const btVector3 a = shape.getVertex(x, 1), b = shape.getVertex(x + 1, 0);
    int shared = 0;
    for (const btVector3& corner : r.Triangles[0].Corner)
      for (const btVector3& other : r.Triangles[1].Corner) shared += corner == other && (corner == a || corner == b);
    return shared == 2;
  };
  const Grid grid(3, 2);
  // Neither flag gives the anti-diagonal in both cells, and flip alone gives it in neither.
  // Diamond alone alternates by column (cell 1 only), and both flags together invert that
  // alternation (cell 0 only).
  struct Case {
    bool Flip, Diamond;
    bool Cell0, Cell1;
  } cases[] = {{false, false, true, true}, {true, false, false, false}, {false, true, false, true}, {true, true, true, false}};
  for (const Case& c : cases) {
    const FourChannelHeightField shape = grid.Shape(1, c.Flip, c.Diamond);
    EXPECT_EQ(c.Cell0, antiDiagonal(shape, 0)) << c.Flip << c.Diamond;
    EXPECT_EQ(c.Cell1, antiDiagonal(shape, 1)) << c.Flip << c.Diamond;
  }
}

TEST(HeightField, BoxesAndRaysSelectOnlyTheCellsNearThem) {
  const Grid grid(40, 40);
  FourChannelHeightField shape = grid.Shape();
  // Grid point (u, v) in the local frame: the grid is centred on the origin.
  auto local = [](float u, float v) { return btVector3(u - 19.5f, 0, v - 19.5f); };

  Recorder box;
  // The box overlaps columns 10 to 11 and row 20. The test nevertheless expects the 3x3 block of
  // columns 9 to 11 and rows 19 to 21.
  shape.processAllTriangles(&box, local(10.2f, 20.2f), local(11.4f, 20.6f));
  std::set<std::pair<int, int>> expected;
  for (int y = 19; y < 22; ++y)
    for (int x = 9; x < 12; ++x) expected.insert({x, y});
  EXPECT_EQ(expected, box.Cells());

  // Height bounds far beyond an int select the same cells.
  FourChannelHeightField tall(grid.Pixels.data(), 40, 40, -1e30f, 1e30f, 1, 1, false, false);
  Recorder tallBox;
  // The box also reaches 1e30 below the grid, far beyond any int, and still selects the same
  // block.
  tall.processAllTriangles(&tallBox, local(10.2f, 20.2f) - btVector3(0, 1e30f, 0), local(11.4f, 20.6f));
  EXPECT_EQ(expected, tallBox.Cells());

  Recorder shortRay;
  // The ray runs from (0.2, 0.2) to (1.1, 1.9), yet rows 0 to 2 are expected, one row past the
  // cell that holds the end point.
  shape.processCellsAlongRay(&shortRay, local(0.2f, 0.2f), local(1.1f, 1.9f));
  EXPECT_EQ(AllCells(2, 3), shortRay.Cells());

  // A long diagonal: per column only the cells within about one of the line.
  Recorder longRay;
  shape.processCellsAlongRay(&longRay, local(0.5f, 0.5f), local(38.5f, 30.5f));
  const std::set<std::pair<int, int>> cells = longRay.Cells();
  // A band only a few cells wide over 39 columns, far fewer than the 1521 cells of the whole grid.
  EXPECT_LT(cells.size(), size_t(39 * 5));
  for (const auto& [x, y] : cells) {
    // The line's v at the centre of column x: it starts at (0.5, 0.5) with slope 30/38, so column
    // 19 gives 15.5.
    const float lineV = 0.5f + (x + 0.5f - 0.5f) * 30.0f / 38.0f;
    EXPECT_LE(std::abs(y + 0.5f - lineV), 3.0f) << x << "," << y;
  }
  // Each interior column must include the row the line crosses at the column's centre, for example
  // row 15 for column 19.
  for (int x = 1; x < 38; ++x) {
    const int y = int(0.5f + (x + 0.5f - 0.5f) * 30.0f / 38.0f);
    EXPECT_TRUE(cells.count({x, y})) << x << "," << y;
  }

  // Scaled, the same local box covers half as many cells on the scaled axes.
  shape.setLocalScaling(btVector3(2, 1, 2));
  // Scaling x and z by 2 moves the corner from -19.5 to -39.
  EXPECT_EQ(btVector3(-39, 0, -39), shape.getVertex(0, 0));
  // A y scale of 1 leaves vertex heights equal to the raw values.
  EXPECT_FLOAT_EQ(shape.getRawHeightFieldValue(1, 0), shape.getVertex(1, 0).y());
  btVector3 aabbMin, aabbMax;
  shape.getAabb(btTransform(btMatrix3x3::getIdentity(), btVector3(5, 6, 7)), aabbMin, aabbMax);
  // The half extents are 39 on x and z. On y they come from the symmetric height bounds of plus
  // and minus 10, placed around the translation.
  EXPECT_EQ(btVector3(5 - 39, 6 - 10, 7 - 39), aabbMin);
  EXPECT_EQ(btVector3(5 + 39, 6 + 10, 7 + 39), aabbMax);
}

TEST(HeightField, UpAxesTakeTheOtherTwoAsTheGrid) {
  const Grid grid(3, 2);
  for (int up = 0; up < 3; ++up) {
    const FourChannelHeightField shape = grid.Shape(up);
    const btVector3 vertex = shape.getVertex(2, 1);
    btVector3 expected(0, 0, 0);
    // The two other axes keep their order, columns on the lower and rows on the higher. In a 3x2
    // grid, column 2 lies at 1.0 and row 1 at 0.5, and the height is channel 1 of pixel 5, which
    // is 1.25.
    const int first = up == 0 ? 1 : 0, second = up == 2 ? 1 : 2;
    expected[up] = grid.Pixels[(2 + 1 * 3) * 4 + 1];
    expected[first] = 1.0f;
    expected[second] = 0.5f;
    EXPECT_EQ(expected, vertex) << up;
  }
}

TEST(HeightField, RaysHitTheCellTheyCross) {
  Grid grid(40, 40);
  // A flat height of 0.7 everywhere, so every hit is expected at the same height.
  for (size_t i = 0; i < grid.Pixels.size(); i += 4) grid.Pixels[i + 1] = 0.7f;
  const FourChannelHeightField shape = grid.Shape();
  btCollisionObject object;
  // The collision object takes a non-const shape pointer.
  object.setCollisionShape(const_cast<FourChannelHeightField*>(&shape));
  // Lifted by 1, so the surface lies at world y 1.7.
  const btTransform placed(btMatrix3x3::getIdentity(), btVector3(0, 1, 0));
  object.setWorldTransform(placed);
  auto cast = [&](const btVector3& from, const btVector3& to) {
    auto result = std::make_unique<btCollisionWorld::ClosestRayResultCallback>(from, to);
    ModifiedWorld::rayTestHeightField(btTransform(btMatrix3x3::getIdentity(), from),
                                      btTransform(btMatrix3x3::getIdentity(), to), &object, &shape, placed, *result);
    return result;
  };
  // A vertical ray through (3.2, -2.3) from y 10 to -10 crosses the flat surface at 1.7, where the
  // normal is straight up or down.
  auto hit = cast(btVector3(3.2f, 10, -2.3f), btVector3(3.2f, -10, -2.3f));
  ASSERT_TRUE(hit->hasHit());
  EXPECT_NEAR(1.7f, hit->m_hitPointWorld.y(), 1e-5f);
  EXPECT_NEAR(1.0f, std::abs(hit->m_hitNormalWorld.y()), 1e-5f);
  EXPECT_EQ(&object, hit->m_collisionObject);
  // A long slanted ray reaches the far side; one beside the grid finds nothing.
  auto slanted = cast(btVector3(-19, 1.9f, -19), btVector3(19, 1.5f, 10));
  ASSERT_TRUE(slanted->hasHit());
  EXPECT_NEAR(1.7f, slanted->m_hitPointWorld.y(), 1e-4f);
  // x 25 lies beyond the grid's half-width of 19.5.
  EXPECT_FALSE(cast(btVector3(25, 10, 0), btVector3(25, -10, 0))->hasHit());
}

using HeightFieldGround = ShapeTest;

TEST_F(HeightFieldGround, TrianglesReadTheSurfacesCurrentPixels) {
  const int surface = Int(Id::CPUSurface_CreateFixed, {I(3), I(2), F(0), F(0), F(0), F(0)});
  auto setHeight = [&](int x, int y, float height) {
    Invoke(Id::CPUSurface_SetPixelColor_Ignore, {I(surface), I(x), I(y), F(9), F(9), F(height), F(9)});
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) setHeight(x, y, float(x + 10 * y));
  const int field = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                        {I(surface), I(1), I(2), F(20), VariantBool(false), VariantBool(false)});
  ASSERT_NE(0, field);
  // The test reads the record's library shape directly as a FourChannelHeightField.
  const auto* shape = static_cast<const FourChannelHeightField*>(Record(field)->m_pShape);
  auto heights = [&] {
    Recorder r;
    shape->processAllTriangles(&r, -kEverywhere, kEverywhere);
    std::vector<float> found(6, -1.0f);
    for (const Triangle& t : r.Triangles)
      for (const btVector3& corner : t.Corner) found[size_t(int(corner.x() + 1) + 3 * int(corner.z() + 0.5f))] = corner.y();
    return found;
  };
  EXPECT_EQ((std::vector<float>{0, 1, 2, 10, 11, 12}), heights());
  // One pixel changes after the field was made, and the next enumeration shows the new height
  // without the field being rebuilt.
  setHeight(2, 1, -3.5f);
  EXPECT_EQ((std::vector<float>{0, 1, 2, 10, 11, -3.5f}), heights());
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

TEST_F(HeightFieldGround, ADeletedSurfaceLeavesTheModifiedList) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  const int kept = Int(Id::CPUSurface_CreateFixed, {I(2), I(2), F(0), F(0), F(0), F(0)});
  const int deleted = Int(Id::CPUSurface_CreateFixed, {I(2), I(2), F(0), F(0), F(0), F(0)});
  const int keptField = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                            {I(kept), I(1), I(0), F(1), VariantBool(false), VariantBool(false)});
  const int field = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                        {I(deleted), I(1), I(0), F(1), VariantBool(false), VariantBool(false)});
  ASSERT_NE(0, keptField);
  Invoke(Id::CPUSurface_FillWithColor, {I(kept), F(1), F(1), F(1), F(1)});
  Invoke(Id::CPUSurface_FillWithColor, {I(deleted), F(1), F(1), F(1), F(1)});
  // The record pointer is taken before deletion so that the list can be searched for it
  // afterwards.
  CPUSurface_Struct* record = engine.PointerFromID<CPUSurface_Struct>(deleted);
  Invoke(Id::CollisionShape_Delete, {I(field)});
  Invoke(Id::CPUSurface_Delete, {I(deleted)});
  EXPECT_FALSE(Listed(engine.m_pModifiedCPUSurfaces, record));
  EXPECT_TRUE(Listed(engine.m_pModifiedCPUSurfaces, engine.PointerFromID<CPUSurface_Struct>(kept)));
  // The record comes back for a new surface; the list still holds the other one alone.
  EXPECT_EQ(deleted, Int(Id::CPUSurface_CreateFixed, {I(2), I(2), F(0), F(0), F(0), F(0)}));
  ASSERT_NE(nullptr, engine.m_pModifiedCPUSurfaces);
  EXPECT_EQ(nullptr, engine.m_pModifiedCPUSurfaces->pNext);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

TEST_F(HeightFieldGround, BodiesRestOnThePixelsAndRefreshWhenTheyChange) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  const int surface = Int(Id::CPUSurface_CreateFixed, {I(8), I(8), F(0), F(0), F(0), F(0)});
  const int field = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                        {I(surface), I(1), I(1), F(5), VariantBool(false), VariantBool(false)});
  const int box = Int(Id::CollisionShape_Create_Box, {F(0.5f), F(0.5f), F(0.5f)});
  ASSERT_NE(0, field);
  // The field holds a use of the surface, so its changes are listed, once however often they come.
  Invoke(Id::CPUSurface_FillWithColor, {I(surface), F(0), F(0), F(0), F(0)});
  // The second fill adds no second entry, so the list holds one node.
  Invoke(Id::CPUSurface_FillWithColor, {I(surface), F(0), F(0), F(0), F(0)});
  ASSERT_NE(nullptr, engine.m_pModifiedCPUSurfaces);
  EXPECT_EQ(nullptr, engine.m_pModifiedCPUSurfaces->pNext);

  // A mass of 0 makes the field static. The box, with mass 1, starts 2 above it.
  AddBody(field, 0, btVector3(0, 0, 0));
  btRigidBody* falling = AddBody(box, 1, btVector3(0.3f, 2, 0.2f));
  // 120 steps of 1/60, two seconds in all. The steps also consume the modified list.
  for (int i = 0; i < 120; ++i) Invoke(Id::Physics_Step, {F(1.0f / 60)});
  EXPECT_EQ(nullptr, engine.m_pModifiedCPUSurfaces);
  // A box of half-size 0.5 resting on height 0 has its centre at 0.5.
  EXPECT_NEAR(0.5f, falling->getWorldTransform().getOrigin().y(), 0.05f);

  // Raise the ground under the box; the next steps push it up with fresh contacts.
  Invoke(Id::CPUSurface_FillWithColor, {I(surface), F(0), F(0.3f), F(0), F(0)});
  // After the ground is raised to 0.3, the box settles with its centre at 0.8.
  for (int i = 0; i < 120; ++i) Invoke(Id::Physics_Step, {F(1.0f / 60)});
  EXPECT_NEAR(0.8f, falling->getWorldTransform().getOrigin().y(), 0.05f);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

}  // namespace
