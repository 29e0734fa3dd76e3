// The editor's vector functions on the engine shell's value records, as the shape geometry and
// the model operations use them: single-precision arithmetic, axis systems as rows, and the
// fixed answers for degenerate input (a zero vector normalises to (0, 0, 1), a triangle with
// coinciding corners has the normal (0, 1, 0)).
#pragma once
#include <cmath>

#include "SDK_Tools/Vandrel/EngineShell/ValueRecords.h"

namespace editor_math {

inline Vector3 MakeVector3(float x, float y, float z) { return {x, y, z}; }
inline Vector3 AddVector3(const Vector3& a, const Vector3& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline Vector3 SubtractVector3(const Vector3& a, const Vector3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline Vector3 ScaleVector3(const Vector3& v, float s) { return {v.X * s, v.Y * s, v.Z * s}; }
inline float DotProduct(const Vector3& a, const Vector3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
inline Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline float LengthVector3(const Vector3& v) {
  const double x = v.X, y = v.Y, z = v.Z;
  return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}
inline float DistanceVector3(const Vector3& a, const Vector3& b) { return LengthVector3(SubtractVector3(a, b)); }
inline bool SameVector3(const Vector3& a, const Vector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

inline Vector3 NormalizeVector3(const Vector3& v) {
  const float length = LengthVector3(v);
  if (length == 0) return {0, 0, 1};
  return {v.X / length, v.Y / length, v.Z / length};
}

// V scaled down to maxLength when it is longer.
inline Vector3 LimitLength(const Vector3& v, float maxLength) {
  const float length = LengthVector3(v);
  if (length <= maxLength) return v;
  return ScaleVector3(v, maxLength / length);
}

inline float Lerp(float a, float b, float t) { return (1 - t) * a + t * b; }
inline Vector3 LerpVector3(const Vector3& a, const Vector3& b, float t) {
  return {Lerp(a.X, b.X, t), Lerp(a.Y, b.Y, t), Lerp(a.Z, b.Z, t)};
}

inline Matrix3 IdentityMatrix3() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
// A local direction into the space in which the rows are given.
inline Vector3 TransformToGlobal(const Vector3& v, const Matrix3& m) {
  return AddVector3(AddVector3(ScaleVector3(m.XAxis, v.X), ScaleVector3(m.YAxis, v.Y)), ScaleVector3(m.ZAxis, v.Z));
}
// A direction into the frame of the rows.
inline Vector3 TransformToLocal(const Vector3& v, const Matrix3& m) {
  return {DotProduct(v, m.XAxis), DotProduct(v, m.YAxis), DotProduct(v, m.ZAxis)};
}

// The unit normal of (c - a) x (b - a); (0, 1, 0) when two corners coincide, and (0, 0, 1) for
// three distinct corners on one line.
inline Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
  if (SameVector3(a, b) || SameVector3(b, c) || SameVector3(c, a)) return {0, 1, 0};
  return NormalizeVector3(CrossProduct(SubtractVector3(c, a), SubtractVector3(b, a)));
}

// The slopes dZ/dX and dZ/dY of the plane through three points; (0, 0) for a plane parallel to Z.
struct Gradient2 {
  float X = 0, Y = 0;
};
inline Gradient2 TriangleGradient(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 n = TriangleNormal(a, b, c);
  if (n.Z == 0) return {};
  return {-n.X / n.Z, -n.Y / n.Z};
}

// The point of the segment a-b nearest to p; a segment of length 0 gives a.
inline Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const float length = DistanceVector3(a, b);
  if (length == 0) return a;
  float t = DotProduct(NormalizeVector3(SubtractVector3(b, a)), SubtractVector3(p, a)) / length;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return LerpVector3(a, b, t);
}

// The arc cosine in radians; false (and no angle) for a value outside (-1, 1], where the
// editor's formula divides by zero or takes the root of a negative number.
inline bool ArcCos(float x, float& radians) {
  if (!(x > -1.0f && x <= 1.0f)) return false;
  if (x == 1.0f) {
    radians = 0;
    return true;
  }
  radians = static_cast<float>(std::atan(-x / std::sqrt(1.0 - static_cast<double>(x) * x)) + 2 * std::atan(1.0));
  return true;
}

}  // namespace editor_math
