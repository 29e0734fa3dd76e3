// A plane through a point with a normal, and the signed distance of a point from it; the
// convex hull of the selection sorts points by it.
#pragma once
#include "SDK_Tools/Vandrel/modules/Math.h"

struct Plane {
  Vector3 Point;
  Vector3 Normal;  // expected to have length 1; stored as given
};

inline Plane MakePlane(const Vector3& point, const Vector3& normal) { return Plane{point, normal}; }

// Positive on the side the normal points to; not divided by the normal's length.
inline float DistanceToPlane(const Vector3& p, const Plane& plane) {
  return DotProduct(SubtractVector3(p, plane.Point), plane.Normal);
}
