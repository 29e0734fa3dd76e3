#include "engine/core/VectorMath.h"

namespace {

// The squares of a finite vector longer than about 1.8e19 overflow a float: its direction is the
// one of the vector divided by its largest part, whose length lies between 1 and the root of 3.
// A vector with a part that is not finite stays as it is.
[[gnu::cold, gnu::noinline]] Float3 ShortenedLongVector(Float3 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return v;
  const float largest = MaxValue(AbsoluteValue(v.x), MaxValue(AbsoluteValue(v.y), AbsoluteValue(v.z)));
  return {v.x / largest, v.y / largest, v.z / largest};
}

}  // namespace

Float3 NormalizeVector(Float3 v) {
  float length = VectorLength(v);
  // The bounds are the floats nearest to +-0.00001; a NaN length fails the comparison below.
  if (!(AbsoluteValue(length) > 0.00001f)) return {0, 1, 0};
  if (std::isinf(length)) [[unlikely]] {
    v = ShortenedLongVector(v);
    length = VectorLength(v);
  }
  return {v.x / length, v.y / length, v.z / length};
}

PhysicsTransformBlock MakeSystemFromAxes(Float3 position, Float3 xDirection, Float3 yDirection) {
  const Float3 x = NormalizeVector(xDirection);
  const Float3 y0 = NormalizeVector(yDirection);
  const Float3 z = NormalizeVector(CrossProduct(x, y0));
  const Float3 y = NormalizeVector(CrossProduct(z, x));
  return {{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, position.x, position.y, position.z, 0}};
}

Matrix4 MatrixFromColumns(const float a[16]) {
  Matrix4 result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result(r, c) = a[4 * c + r];
  return result;
}

Float3 TransformPoint(Float3 p, const Matrix4& m) {
  return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
          p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
          p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)};
}

Float4 TransformRow(Float4 v, const Matrix4& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = v.x * m(0, c) + v.y * m(1, c) + v.z * m(2, c) + v.w * m(3, c);
  return {out[0], out[1], out[2], out[3]};
}

Matrix4 LookAtSystem(Float3 eye, Float3 target, Float3 up) {
  const Float3 z = NormalizeVector(Subtract(target, eye));
  const Float3 x = NormalizeVector(CrossProduct(up, z));
  const Float3 y = CrossProduct(z, x);
  return {{x.x, y.x, z.x, 0,  //
           x.y, y.y, z.y, 0,  //
           x.z, y.z, z.z, 0,  //
           -DotProduct(x, eye), -DotProduct(y, eye), -DotProduct(z, eye), 1}};
}

Matrix4 PerspectiveProjection(float fieldOfView, float aspect, float nearDistance, float farDistance) {
  Matrix4 m{};
  const float s = 1.0f / std::tan(fieldOfView / 2.0f);
  m(0, 0) = s / aspect;
  m(1, 1) = s;
  m(2, 2) = farDistance / (farDistance - nearDistance);
  m(2, 3) = 1.0f;
  m(3, 2) = -nearDistance * farDistance / (farDistance - nearDistance);
  return m;
}

Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int r = 0; r < 4; ++r) {
    const Float4 row = TransformRow({a(r, 0), a(r, 1), a(r, 2), a(r, 3)}, b);
    result(r, 0) = row.x;
    result(r, 1) = row.y;
    result(r, 2) = row.z;
    result(r, 3) = row.w;
  }
  return result;
}
