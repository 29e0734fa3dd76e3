/*
 * Reduces convex hulls point by point. HullWelder keeps a hash grid mapping each occupied cell to
 * the hull indices of its kept points, so a new point is measured only against points in the 27
 * cells around its own. ConvexHull_Weld feeds every point of a source hull through a welder in an
 * inner scope whose destructor recalculates the bounds. ConvexHull_SelectSupportPoints keeps the
 * points that are the single clear extreme along sampled directions, and both functions return
 * hulls allocated with new for the caller.
 */
#include "engine/physics/ConvexHull.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

void EngineConvexHull::AddPoint(const btVector3& point, bool recalculate) {
  // After the first point the library's addPoint appends; before it, index 0 is overwritten so the
  // count stays 1 rather than becoming 2.
  if (m_HasPoints) {
    addPoint(point, recalculate);
    return;
  }
  getUnscaledPoints()[0] = point;
  m_HasPoints = true;
  if (recalculate) recalcLocalAabb();
}

namespace {

struct CellKey {
  int64_t X, Y, Z;
  bool operator==(const CellKey& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
};
struct CellKeyHash {
  // Casting to uint64_t before multiplying makes negative cell indices wrap instead of overflowing
  // signed arithmetic.
  size_t operator()(const CellKey& k) const {
    return size_t(uint64_t(k.X) * 73856093u ^ uint64_t(k.Y) * 19349663u ^ uint64_t(k.Z) * 83492791u);
  }
};

// The cell of a coordinate; clamping keeps far coordinates in range and never separates two
// coordinates by more than their distance.
int64_t CellOf(double coordinate, double cellSize) {
  // Example: coordinate -0.3 in cells 0.2 wide gives floor(-1.5) = -2; the clamp keeps the result
  // well inside int64_t, so the ±1 neighbour offsets in Add cannot overflow.
  const double cell = std::floor(coordinate / cellSize);
  constexpr double kLimit = 4.0e18;
  return int64_t(cell < -kLimit ? -kLimit : cell > kLimit ? kLimit : cell);
}

}  // namespace

struct HullWelder::Cells {
  std::unordered_map<CellKey, std::vector<int>, CellKeyHash> Map;
  double Size;
};

HullWelder::HullWelder(EngineConvexHull& hull, float threshold)
    : m_Hull(hull), m_Threshold(threshold), m_pCells(new Cells{{}, 2.0 * double(threshold)}) {}

// Add appends without updating bounds, so the hull's bounds are valid only once the welder is
// destroyed.
HullWelder::~HullWelder() {
  m_Hull.recalcLocalAabb();
  delete m_pCells;
}

void HullWelder::Add(const btVector3& point) {
  // A point that is not finite is at no finite distance from any other: it is always kept and
  // keeps nothing else out.
  if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(point.z())) {
    m_Hull.AddPoint(point, false);
    return;
  }
  const double size = m_pCells->Size;
  const CellKey cell{CellOf(point.x(), size), CellOf(point.y(), size), CellOf(point.z(), size)};
  // Closer than the threshold on every axis means at most one cell apart.
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        auto found = m_pCells->Map.find({cell.X + dx, cell.Y + dy, cell.Z + dz});
        if (found == m_pCells->Map.end()) continue;
        for (int index : found->second)
          if (m_Hull.GetPoint(index).distance(point) < m_Threshold) return;
      }
  // GetPointCount before appending is the index the new point takes, including 0 for the first
  // point, which overwrites index 0.
  m_pCells->Map[cell].push_back(m_Hull.GetPointCount());
  m_Hull.AddPoint(point, false);
}

EngineConvexHull* ConvexHull_Weld(const EngineConvexHull& hull, float threshold) {
  auto* welded = new EngineConvexHull();
  {
    HullWelder welder(*welded, threshold);
    // Points go in source order, so of two close points the earlier one is kept.
    for (int i = 0; i < hull.GetPointCount(); ++i) welder.Add(hull.GetPoint(i));
  }
  return welded;
}

EngineConvexHull* ConvexHull_SelectSupportPoints(const EngineConvexHull& hull, int quality, float tolerance) {
  const int count = hull.GetPointCount();
  if (count <= 3) return nullptr;
  const btVector3* points = hull.getUnscaledPoints();
  std::vector<unsigned char> flagged(size_t(count), 0);
  for (int face = 0; face < 3; ++face) {
    for (int j = 0; j < quality; ++j) {
      for (int k = 0; k < quality; ++k) {
        // a and b are cell centres of [-1,1]: quality 2 gives -0.5 and 0.5, so face 0 samples (1,
        // ±0.5, ±0.5) normalised, and the smallest value covers the opposite directions.
        const float a = 2.0f * (j + 0.5f) / quality - 1.0f, b = 2.0f * (k + 0.5f) / quality - 1.0f;
        btVector3 direction = face == 0 ? btVector3(1, a, b) : face == 1 ? btVector3(a, 1, b) : btVector3(a, b, 1);
        direction.normalize();
        // The first point starts both extremes; a later equal value becomes the runner-up.
        float largest = points[0].dot(direction), smallest = largest;
        float secondLargest = -SIMD_INFINITY, secondSmallest = SIMD_INFINITY;
        int largestPoint = 0, smallestPoint = 0;
        for (int i = 1; i < count; ++i) {
          const float value = points[i].dot(direction);
          if (value > largest) {
            secondLargest = largest, largest = value, largestPoint = i;
          } else if (value > secondLargest) {
            secondLargest = value;
          }
          if (value < smallest) {
            secondSmallest = smallest, smallest = value, smallestPoint = i;
          } else if (value < secondSmallest) {
            secondSmallest = value;
          }
        }
        // A tie within tolerance flags nothing: for a cube at quality 1 the direction (1,0,0)
        // meets four corners at 1.
        if (largest > secondLargest + tolerance) flagged[size_t(largestPoint)] = 1;
        if (smallest < secondSmallest - tolerance) flagged[size_t(smallestPoint)] = 1;
      }
    }
  }
  int kept = 0;
  for (unsigned char flag : flagged) kept += flag;
  // With 3 or fewer flagged points null is returned, and the callers in ConvexHullAPI.cpp then
  // keep the hull they passed in.
  if (kept <= 3) return nullptr;
  auto* selected = new EngineConvexHull();
  for (int i = 0; i < count; ++i)
    if (flagged[size_t(i)]) selected->AddPoint(points[i], false);
  selected->recalcLocalAabb();
  return selected;
}
