// Welding and support-point selection of hulls, against the plain rules they follow.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "engine/physics/ConvexHull.h"

namespace {

// Copies the hull's points in index order, so the welded hull and the reference can be compared
// position by position.
std::vector<btVector3> PointsOf(const EngineConvexHull& hull) {
  std::vector<btVector3> points;
  for (int i = 0; i < hull.GetPointCount(); ++i) points.push_back(hull.GetPoint(i));
  return points;
}

// Every point against every kept point.
std::vector<btVector3> WeldedPlainly(const std::vector<btVector3>& points, float threshold) {
  // The first point is always kept because nothing is kept yet. A later point is kept only if no
  // kept point lies strictly closer than the threshold.
  std::vector<btVector3> kept;
  for (const btVector3& p : points) {
    bool close = false;
    // The comparison is strict, so a lattice neighbour exactly one threshold away is kept. For
    // example, with spacing 0.25 and threshold 0.25 both neighbours stay. A NaN distance never
    // counts as close.
    for (const btVector3& k : kept) close |= k.distance(p) < threshold;
    if (!close) kept.push_back(p);
  }
  return kept;
}

TEST(ConvexHullWelding, KeepsWhatComparingEveryKeptPointKeeps) {
  // A fixed seed makes every run draw the same points.
  std::mt19937 rng(7);
  const float inf = std::numeric_limits<float>::infinity();
  // With threshold 1e30 or infinity, every finite point falls onto the first one. The 1e7 offset
  // keeps whole-number coordinates exactly representable.
  struct Case {
    float Spacing, Offset, Threshold;  // points on a lattice of the spacing, so distances tie
  } cases[] = {{0.25f, 0, 0.5f}, {0.25f, 0, 0.25f}, {0.1f, -3, 0.3f}, {1, 1e7f, 2}, {0.5f, 0, 1e30f}, {0.25f, 0, inf}};
  for (const Case& c : cases) {
    EngineConvexHull source;
    std::uniform_int_distribution<int> step(-12, 12);
    for (int i = 0; i < 400; ++i)
      source.AddPoint(btVector3(c.Offset + c.Spacing * step(rng), c.Spacing * step(rng), c.Spacing * step(rng)));
    // The infinite and NaN points are never closer than any threshold to a finite point, so the
    // reference keeps both, last.
    source.AddPoint(btVector3(inf, 0, 0));
    source.AddPoint(btVector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EngineConvexHull* welded = ConvexHull_Weld(source, c.Threshold);
    const std::vector<btVector3> expected = WeldedPlainly(PointsOf(source), c.Threshold);
    const std::vector<btVector3> actual = PointsOf(*welded);
    // Asserting the sizes first keeps the loop below from reading past the end of actual.
    ASSERT_EQ(expected.size(), actual.size()) << c.Threshold;
    for (size_t i = 0; i < expected.size(); ++i) {
      // NaN never equals itself, so matching NaN points are compared by isnan.
      if (std::isnan(expected[i].x())) {
        EXPECT_TRUE(std::isnan(actual[i].x()));
      } else {
        EXPECT_EQ(expected[i], actual[i]) << i;
      }
    }
    // The welded hull is allocated and owned by the caller.
    delete welded;
  }
}

TEST(ConvexHullWelding, TheFirstPointAlwaysStaysAndAnEmptyHullStaysEmpty) {
  EngineConvexHull empty;
  EngineConvexHull* welded = ConvexHull_Weld(empty, 1);
  EXPECT_EQ(0, welded->GetPointCount());
  // The stand-in point the library sees is not one of the hull's points.
  EXPECT_EQ(1, welded->getNumPoints());
  // getNumPoints still reports 1 after one point is added to the empty hull, while GetPointCount
  // now counts it.
  welded->AddPoint(btVector3(4, 5, 6));
  EXPECT_EQ(1, welded->getNumPoints());
  EXPECT_EQ(btVector3(4, 5, 6), welded->GetPoint(0));
  delete welded;
  // An empty hull yields no support points, returned as null.
  EXPECT_EQ(nullptr, ConvexHull_SelectSupportPoints(empty, 4, kSupportTolerance));
}

}  // namespace
