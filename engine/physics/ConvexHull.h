// The engine's convex hull shape and the reduction of hulls: welding points that lie too close
// to an earlier one, and keeping only the points that are the one clear extreme in some
// direction of a fixed set.
#pragma once
#include <btBulletDynamicsCommon.h>

// The library's hull, except that a hull the host has given no points yet holds one stand-in
// point at its origin: the library reads a point of every hull it collides or casts rays
// against, and an empty one would make it read outside the point array. The engine's methods
// see only the points the host added.
class EngineConvexHull : public btConvexHullShape {
 public:
  EngineConvexHull() { btConvexHullShape::addPoint(btVector3(0, 0, 0), true); }

  int GetPointCount() const { return m_HasPoints ? getNumPoints() : 0; }
  const btVector3& GetPoint(int index) const { return getUnscaledPoints()[index]; }
  // Appends the point (the first takes the stand-in's place); recalculate updates the bounds.
  void AddPoint(const btVector3& point, bool recalculate = true);

 private:
  bool m_HasPoints = false;
};

// The tolerance by which an extreme must beat the runner-up to be kept.
inline constexpr float kSupportTolerance = 0.0001f;

// Fills a hull with welding: each point is added unless a point already added through it lies
// closer than the threshold (a distance equal to it keeps the point). Candidates are found
// through a grid of cells twice the threshold wide, so only the points of the neighbouring
// cells are measured; the result is the one that measuring every kept point would give. The
// hull's bounds are brought up to date once, when the welder goes.
class HullWelder {
 public:
  HullWelder(EngineConvexHull& hull, float threshold);
  ~HullWelder();
  HullWelder(const HullWelder&) = delete;
  HullWelder& operator=(const HullWelder&) = delete;

  void Add(const btVector3& point);

 private:
  struct Cells;
  EngineConvexHull& m_Hull;
  float m_Threshold;
  Cells* m_pCells;
};
// A new hull of the hull's points, welded.
EngineConvexHull* ConvexHull_Weld(const EngineConvexHull& hull, float threshold);
// A new hull of the points that are a clear extreme in one of 3 x quality^2 directions (both
// ways); null when the hull has 3 points or fewer or no more than 3 are kept.
EngineConvexHull* ConvexHull_SelectSupportPoints(const EngineConvexHull& hull, int quality, float tolerance);
