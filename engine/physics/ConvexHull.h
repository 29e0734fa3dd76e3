// The reduction of convex hull shapes: welding points that lie too close to an earlier one,
// and keeping only the points that are the one clear extreme in some direction of a fixed set.
#pragma once
#include <btBulletDynamicsCommon.h>

// The tolerance by which an extreme must beat the runner-up to be kept.
inline constexpr float kSupportTolerance = 0.0001f;

// Adds the point unless a point already in the hull is closer than threshold.
void ConvexHull_AddWelded(btConvexHullShape& hull, const btVector3& point, float threshold);
// A new hull of the hull's points, welded.
btConvexHullShape* ConvexHull_Weld(const btConvexHullShape& hull, float threshold);
// A new hull of the points that are a clear extreme in one of 3 x quality^2 directions (both
// ways); null when the hull has 3 points or fewer or no more than 3 are kept.
btConvexHullShape* ConvexHull_SelectSupportPoints(const btConvexHullShape& hull, int quality, float tolerance);
