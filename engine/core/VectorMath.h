// The engine's 3D vector and 4x4 matrix functions on plain float values. Matrices are stored
// row by row (element (r, c) is m[4r + c]) and multiply row vectors from the left, so the
// translation is row 3 and A times B applies A first. Camera systems are left-handed, looking
// along +z, with clip depth 0 at the near and 1 at the far plane.
#pragma once
#include <cmath>

struct Float3 {
  float x, y, z;
};

struct Float4 {
  float x, y, z, w;
};

struct Matrix4 {
  float m[16];
  float& operator()(int r, int c) { return m[4 * r + c]; }
  float operator()(int r, int c) const { return m[4 * r + c]; }
};

// Sixteen floats in the memory layout of the physics library's transform: three basis rows each
// followed by a 0, then the origin and a 0. Handed only to the physics subsystem.
struct PhysicsTransformBlock {
  float m[16];
};

inline constexpr Matrix4 kIdentityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

inline float VectorLength(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
inline float VectorLength(Float3 v) { return VectorLength(v.x, v.y, v.z); }
inline float PointDistance(Float3 a, Float3 b) { return VectorLength(a.x - b.x, a.y - b.y, a.z - b.z); }
inline float AbsoluteValue(float x) { return x > 0 ? x : -x; }
inline float MaxValue(float a, float b) { return b < a ? a : b; }

inline Float3 Subtract(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float DotProduct(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float3 CrossProduct(Float3 a, Float3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector; (0, 1, 0) when the length is within 0.00001 of 0 or not a number.
Float3 NormalizeVector(Float3 v);
// The physics transform whose basis columns are x = normalised X, z = normalised (x cross Y)
// and y = normalised (z cross x), with the given origin.
PhysicsTransformBlock MakeSystemFromAxes(Float3 position, Float3 xDirection, Float3 yDirection);
// The matrix whose element (r, c) is a[4c + r]: the transpose of a matrix given in storage order.
Matrix4 MatrixFromColumns(const float a[16]);
// [p 1] times M, without division by w; column 3 is not used.
Float3 TransformPoint(Float3 p, const Matrix4& m);
Float4 TransformRow(Float4 v, const Matrix4& m);
// The view matrix of a left-handed camera at eye looking at target.
Matrix4 LookAtSystem(Float3 eye, Float3 target, Float3 up);
// Left-handed perspective projection with a vertical field of view in radians.
Matrix4 PerspectiveProjection(float fieldOfView, float aspect, float nearDistance, float farDistance);
Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b);
