#include "engine/physics/ConvexHull.h"

#include <vector>

void EngineConvexHull::AddPoint(const btVector3& point, bool recalculate) {
  if (m_HasPoints) {
    addPoint(point, recalculate);
    return;
  }
  getUnscaledPoints()[0] = point;
  m_HasPoints = true;
  if (recalculate) recalcLocalAabb();
}

void ConvexHull_AddWelded(EngineConvexHull& hull, const btVector3& point, float threshold) {
  for (int i = 0; i < hull.GetPointCount(); ++i)
    if (hull.GetPoint(i).distance(point) < threshold) return;
  hull.AddPoint(point);
}

EngineConvexHull* ConvexHull_Weld(const EngineConvexHull& hull, float threshold) {
  auto* welded = new EngineConvexHull();
  for (int i = 0; i < hull.GetPointCount(); ++i) ConvexHull_AddWelded(*welded, hull.GetPoint(i), threshold);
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
        if (largest > secondLargest + tolerance) flagged[size_t(largestPoint)] = 1;
        if (smallest < secondSmallest - tolerance) flagged[size_t(smallestPoint)] = 1;
      }
    }
  }
  int kept = 0;
  for (unsigned char flag : flagged) kept += flag;
  if (kept <= 3) return nullptr;
  auto* selected = new EngineConvexHull();
  for (int i = 0; i < count; ++i)
    if (flagged[size_t(i)]) selected->AddPoint(points[i], false);
  selected->recalcLocalAabb();
  return selected;
}
