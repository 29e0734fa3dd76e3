/*
 * Implements the editor's math helpers: scalar clamps and interpolation, vector arithmetic,
 * normalization with fallbacks for degenerate input, rotations by degrees, segment and triangle
 * queries, and a determinant and affine inverse for row-layout matrices. The functions are
 * stateless except for the key-state source. That source is one function-local object:
 * SetKeyStateSource swaps it and IsKeyDown reads it, and it needs no set-up call, because an empty
 * source reads as no key down. Normalization, segment and triangle helpers build on the length,
 * subtraction and cross product functions defined above them.
 */
#include "SDK_Tools/Vandrel/modules/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using D = double;

// Function-local static, so the one shared source is created empty on first use rather than at
// program start.
std::function<bool(int)>& KeyStateSource() {
  static std::function<bool(int)> source;
  return source;
}

// Degrees to radians, the factor and the product held as floats as the editor holds them.
D Radians(float degrees) { return D(float(D(degrees) * D(0.017453292f))); }

D Square(D x) { return std::pow(x, 2); }

// The three axis rows of M (their X, Y, Z), in double.
struct Rows3 {
  D R[3][3];
};
// Drops each row's W and the Position row; only InverseMatrix4 uses it, for the 3x3 block.
Rows3 AxesOf(const Matrix4& M) {
  return {{{M.XAxis.X, M.XAxis.Y, M.XAxis.Z}, {M.YAxis.X, M.YAxis.Y, M.YAxis.Z}, {M.ZAxis.X, M.ZAxis.Y, M.ZAxis.Z}}};
}

}  // namespace

std::function<bool(int)> SetKeyStateSource(std::function<bool(int)> source) {
  // std::exchange installs the new source and hands back the old one, so a caller can restore it
  // later, as the test does.
  return std::exchange(KeyStateSource(), std::move(source));
}

bool IsKeyDown(int KeyCode) {
  const auto& source = KeyStateSource();
  // An empty std::function converts to false, so it is never called; calling an empty one would
  // throw.
  return source && source(KeyCode);
}

uint8_t FloatToByte(float Value) {
  // The processor's rounding: to nearest, an exact half to the even neighbour.
  const D rounded = std::nearbyint(D(Value) * 255.0);
  return rounded < 0 ? 0 : rounded > 255 ? 255 : uint8_t(rounded);
}

// On a tie, and whenever either input is NaN, the comparison is false and B is returned; MaxFloat
// behaves the same way.
float MinFloat(float A, float B) { return A < B ? A : B; }
float MaxFloat(float A, float B) { return A > B ? A : B; }
int ClampLong(int Value, int Min, int Max) { return Value < Min ? Min : Value > Max ? Max : Value; }
float Saturate(float X) { return X < 0 ? 0.0f : X > 1 ? 1.0f : X; }
// Written as (1-T)A + TB, so T = 0 gives A and T = 1 gives B for finite inputs. Example: (2, 4,
// 0.25) gives 1.5 + 1 = 2.5. T is not clamped.
float Lerp(float A, float B, float T) { return float((1.0 - D(T)) * D(A) + D(B) * D(T)); }

float InverseLerp(float A, float B, float X) {
  // Guards the division by zero. The result is not clamped either, so (2, 4, 5) gives 1.5.
  if (A == B) return 0.0f;
  return float((D(X) - D(A)) / (D(B) - D(A)));
}

// Uses acos(x) = pi/2 - atan(x / sqrt(1 - x^2)), with 2 atan(1) = pi/2 and 4 atan(1) = pi. The
// early returns keep the square root's argument positive and nonzero. Example: 0.5 gives
// atan(-0.577) + pi/2 = -pi/6 + pi/2 = pi/3. A NaN input passes both checks and yields NaN.
float ArcCos(float X) {
  if (X >= 1) return 0.0f;
  if (X <= -1) return float(4.0 * std::atan(1.0));
  return float(std::atan(-D(X) / std::sqrt(1.0 - Square(X))) + 2.0 * std::atan(1.0));
}

Vector2 MakeVector2(float X, float Y) { return {X, Y}; }
Vector3 MakeVector3(float X, float Y, float Z) { return {X, Y, Z}; }
Vector4 MakeVector4(float X, float Y, float Z, float W) { return {X, Y, Z, W}; }
Vector3 Vector4ToVector3(const Vector4& V) { return {V.X, V.Y, V.Z}; }
Matrix3 MakeMatrix3(const Vector3& XAxis, const Vector3& YAxis, const Vector3& ZAxis) { return {XAxis, YAxis, ZAxis}; }
Matrix3 IdentityMatrix3() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
Matrix3 Matrix4ToMatrix3(const Matrix4& M) {
  return {Vector4ToVector3(M.XAxis), Vector4ToVector3(M.YAxis), Vector4ToVector3(M.ZAxis)};
}
// Component-wise min and max, so any two opposite corners in either order give the same box.
// Example: (1,-2,3) and (-1,2,0) give Min (-1,-2,0) and Max (1,2,3).
Box3 BoxFromCorners(const Vector3& A, const Vector3& B) { return {MinVector3(A, B), MaxVector3(A, B)}; }

Vector2 AddVector2(const Vector2& A, const Vector2& B) { return {float(D(A.X) + B.X), float(D(A.Y) + B.Y)}; }
Vector3 AddVector3(const Vector3& A, const Vector3& B) {
  return {float(D(A.X) + B.X), float(D(A.Y) + B.Y), float(D(A.Z) + B.Z)};
}
Vector2 SubtractVector2(const Vector2& A, const Vector2& B) { return {float(D(A.X) - B.X), float(D(A.Y) - B.Y)}; }
Vector3 SubtractVector3(const Vector3& A, const Vector3& B) {
  return {float(D(A.X) - B.X), float(D(A.Y) - B.Y), float(D(A.Z) - B.Z)};
}
// The vector that leads from A to B, which is B - A.
Vector2 FromToVector2(const Vector2& A, const Vector2& B) { return SubtractVector2(B, A); }
Vector3 FromToVector3(const Vector3& A, const Vector3& B) { return SubtractVector3(B, A); }
Vector2 MultiplyVector2(const Vector2& A, const Vector2& B) { return {float(D(A.X) * B.X), float(D(A.Y) * B.Y)}; }
Vector3 MultiplyVector3(const Vector3& A, const Vector3& B) {
  return {float(D(A.X) * B.X), float(D(A.Y) * B.Y), float(D(A.Z) * B.Z)};
}
Vector2 ScaleVector2(const Vector2& V, float S) { return {float(D(V.X) * S), float(D(V.Y) * S)}; }
Vector3 ScaleVector3(const Vector3& V, float S) { return {float(D(V.X) * S), float(D(V.Y) * S), float(D(V.Z) * S)}; }
Vector2 DivideVector2(const Vector2& V, float S) { return {float(D(V.X) / S), float(D(V.Y) / S)}; }
Vector3 DivideVector3(const Vector3& V, float S) { return {float(D(V.X) / S), float(D(V.Y) / S), float(D(V.Z) / S)}; }
Vector2 AverageVector2(const Vector2& A, const Vector2& B) {
  return {float((D(A.X) + B.X) / 2), float((D(A.Y) + B.Y) / 2)};
}
Vector3 AverageVector3(const Vector3& A, const Vector3& B) {
  return {float((D(A.X) + B.X) / 2), float((D(A.Y) + B.Y) / 2), float((D(A.Z) + B.Z) / 2)};
}
// The squares are summed in double, so components near the float maximum do not overflow before
// the square root. The result becomes infinite only when it is rounded back to float. Example:
// (3e38, 3e38) gives about 4.24e38, which is stored as infinity.
float LengthVector2(const Vector2& V) { return float(std::sqrt(Square(V.X) + Square(V.Y))); }
float LengthVector3(const Vector3& V) { return float(std::sqrt(Square(V.X) + Square(V.Y) + Square(V.Z))); }
// The difference is rounded to float first, so two far-apart finite points can still give an
// infinite distance.
float DistanceVector2(const Vector2& A, const Vector2& B) { return LengthVector2(SubtractVector2(A, B)); }
float DistanceVector3(const Vector3& A, const Vector3& B) { return LengthVector3(SubtractVector3(A, B)); }
bool IsFinite(const Vector2& V) { return std::isfinite(V.X) && std::isfinite(V.Y); }
bool IsFinite(const Vector3& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

namespace {

// A vector whose length is no normal float (an infinity, a component beyond the float range, a
// subnormal length) divided by its largest magnitude, so that its length can be taken: an
// infinite component becomes +-1 and every finite one beside it 0. False for a NaN component,
// which gives no direction.
template <size_t N>
bool ScaledToLargest(float (&c)[N]) {
  D largest = 0;
  for (float x : c) {
    if (std::isnan(x)) return false;
    largest = std::max(largest, std::fabs(D(x)));
  }
  // With an infinite largest value, dividing would give inf/inf = NaN, hence the separate mapping.
  // Example: (3e38, 3e38, 0) has a finite largest value, scales to (1, 1, 0) and then normalizes
  // to (0.707, 0.707, 0).
  for (float& x : c)
    x = std::isinf(largest) ? (std::isinf(x) ? std::copysign(1.0f, x) : 0.0f) : float(D(x) / largest);
  return true;
}
// A NaN length fails the first comparison, so NaN, infinity and subnormal lengths all count as not
// normal.
bool IsNormalLength(float length) { return length >= std::numeric_limits<float>::min() && std::isfinite(length); }

}  // namespace

// Tries three cases in order. A zero length takes the fallback. A normal length takes the plain
// quotient. Anything else is rescaled by the largest magnitude and then divided by its new length.
// Example: (-inf, 7) rescales to (-1, 0), which has length 1. (NaN, 7) has a NaN length and falls
// through to the fallback.
Vector2 NormalizeVector2(const Vector2& V) {
  const float length = LengthVector2(V);
  if (length == 0) return {0, 1};
  if (IsNormalLength(length)) return DivideVector2(V, length);
  float c[2] = {V.X, V.Y};
  if (!ScaledToLargest(c)) return {0, 1};
  const Vector2 scaled{c[0], c[1]};
  return DivideVector2(scaled, LengthVector2(scaled));
}
Vector3 NormalizeVector3(const Vector3& V) {
  const float length = LengthVector3(V);
  if (length == 0) return {0, 0, 1};
  if (IsNormalLength(length)) return DivideVector3(V, length);
  float c[3] = {V.X, V.Y, V.Z};
  if (!ScaledToLargest(c)) return {0, 0, 1};
  const Vector3 scaled{c[0], c[1], c[2]};
  return DivideVector3(scaled, LengthVector3(scaled));
}

// Adds S·W to V in place. Example: (1,2) plus 2·(1,-1) gives (3,0).
void AddScaledVector2(Vector2& V, const Vector2& W, float S) {
  V.X = float(D(V.X) + D(S) * W.X);
  V.Y = float(D(V.Y) + D(S) * W.Y);
}
Vector3 MinVector3(const Vector3& A, const Vector3& B) {
  return {MinFloat(A.X, B.X), MinFloat(A.Y, B.Y), MinFloat(A.Z, B.Z)};
}
Vector3 MaxVector3(const Vector3& A, const Vector3& B) {
  return {MaxFloat(A.X, B.X), MaxFloat(A.Y, B.Y), MaxFloat(A.Z, B.Z)};
}
Vector4 MinVector4(const Vector4& A, const Vector4& B) {
  return {MinFloat(A.X, B.X), MinFloat(A.Y, B.Y), MinFloat(A.Z, B.Z), MinFloat(A.W, B.W)};
}
Vector4 MaxVector4(const Vector4& A, const Vector4& B) {
  return {MaxFloat(A.X, B.X), MaxFloat(A.Y, B.Y), MaxFloat(A.Z, B.Z), MaxFloat(A.W, B.W)};
}
Vector3 LerpVector3(const Vector3& A, const Vector3& B, float T) {
  return {Lerp(A.X, B.X, T), Lerp(A.Y, B.Y, T), Lerp(A.Z, B.Z, T)};
}
// Works per axis, so an axis on which A and B agree gives 0 there.
Vector3 InverseLerpVector3(const Vector3& A, const Vector3& B, const Vector3& X) {
  return {InverseLerp(A.X, B.X, X.X), InverseLerp(A.Y, B.Y, X.Y), InverseLerp(A.Z, B.Z, X.Z)};
}
float DotProduct(const Vector3& A, const Vector3& B) { return float(D(A.X) * B.X + D(A.Y) * B.Y + D(A.Z) * B.Z); }
// Right-handed: X × Y = Z.
Vector3 CrossProduct(const Vector3& A, const Vector3& B) {
  return {float(D(A.Y) * B.Z - D(A.Z) * B.Y), float(D(A.Z) * B.X - D(A.X) * B.Z), float(D(A.X) * B.Y - D(A.Y) * B.X)};
}
Vector3 LimitLength(const Vector3& V, float MaxLength) {
  const float length = LengthVector3(V);
  // Written as a negation so that a NaN length also returns V unchanged. Example: (3,4,0) with a
  // limit of 2.5 has length 5, so s = 0.5 and the result is (1.5, 2, 0).
  if (!(length > MaxLength)) return V;
  const D s = D(MaxLength) / D(length);
  return {float(V.X * s), float(V.Y * s), float(V.Z * s)};
}

// Counter-clockwise: (1,0) turned by 90 gives about (0,1). The float radians leave cos slightly
// off zero.
Vector2 RotateVector2(const Vector2& V, float Degrees) {
  const D a = Radians(Degrees), c = std::cos(a), s = std::sin(a);
  return {float(V.X * c - V.Y * s), float(V.X * s + V.Y * c)};
}
Vector3 RotateAroundX(const Vector3& V, float Degrees) {
  const D a = Radians(Degrees), c = std::cos(a), s = std::sin(a);
  return {V.X, float(V.Y * c - V.Z * s), float(V.Y * s + V.Z * c)};
}
// A positive angle turns +X towards -Z.
Vector3 RotateAroundY(const Vector3& V, float Degrees) {
  const D a = Radians(Degrees), c = std::cos(a), s = std::sin(a);
  return {float(V.X * c + V.Z * s), V.Y, float(-V.X * s + V.Z * c)};
}
Vector3 RotateAroundZ(const Vector3& V, float Degrees) {
  const D a = Radians(Degrees), c = std::cos(a), s = std::sin(a);
  return {float(V.X * c + V.Y * s), float(-V.X * s + V.Y * c), V.Z};
}

// Projects P - A onto the unit direction and divides by the length to get the fraction t along the
// segment. t is clamped to 0..1 and then interpolated. Example: P = (1,3,0) on (0,0,0)-(2,0,0)
// gives t = 0.5, so the result is (1,0,0). P = (5,0,0) clamps t to 1, which gives B.
Vector3 ClosestPointOnSegment(const Vector3& P, const Vector3& A, const Vector3& B) {
  const float length = DistanceVector3(B, A);
  if (length == 0) return A;
  const Vector3 direction = NormalizeVector3(SubtractVector3(B, A));
  const float t = Saturate(float(D(DotProduct(direction, SubtractVector3(P, A))) / length));
  return LerpVector3(A, B, t);
}

Vector3 TriangleNormal(const Vector3& A, const Vector3& B, const Vector3& C) {
  if (DistanceVector3(A, B) == 0 || DistanceVector3(B, C) == 0 || DistanceVector3(C, A) == 0) return {0, 1, 0};
  // (C-A) × (B-A): corners running counter-clockwise in the XY plane give -Z. Collinear corners
  // give a zero cross product, which normalizes to (0,0,1), not to (0,1,0).
  return NormalizeVector3(CrossProduct(SubtractVector3(C, A), SubtractVector3(B, A)));
}

// For a plane through the origin with normal N, z = -(Nx/Nz) x - (Ny/Nz) y, and this returns those
// two slopes. A vertical plane (Nz = 0) gives (0,0).
Vector2 NormalToGradient(const Vector3& N) {
  if (N.Z == 0) return {0, 0};
  return {float(-D(N.X) / N.Z), float(-D(N.Y) / N.Z)};
}
Vector2 TriangleGradient(const Vector3& A, const Vector3& B, const Vector3& C) {
  return NormalToGradient(TriangleNormal(A, B, C));
}

// V's components weight the three axis rows: x·XAxis + y·YAxis + z·ZAxis.
Vector3 TransformToGlobal(const Vector3& V, const Matrix3& M) {
  return {float(D(V.X) * M.XAxis.X + D(V.Y) * M.YAxis.X + D(V.Z) * M.ZAxis.X),
          float(D(V.X) * M.XAxis.Y + D(V.Y) * M.YAxis.Y + D(V.Z) * M.ZAxis.Y),
          float(D(V.X) * M.XAxis.Z + D(V.Y) * M.YAxis.Z + D(V.Z) * M.ZAxis.Z)};
}
// Dots V with each axis row, which undoes TransformToGlobal only when the rows are orthonormal.
Vector3 TransformToLocal(const Vector3& V, const Matrix3& M) {
  return {DotProduct(V, M.XAxis), DotProduct(V, M.YAxis), DotProduct(V, M.ZAxis)};
}
// Ignores every W component and adds Position after the 3x3 part.
Vector3 TransformPointByMatrix4(const Vector3& P, const Matrix4& M) {
  return AddVector3(TransformToGlobal(P, Matrix4ToMatrix3(M)), Vector4ToVector3(M.Position));
}

float DeterminantMatrix4(const Matrix4& M) {
  const D m[4][4] = {{M.XAxis.X, M.XAxis.Y, M.XAxis.Z, M.XAxis.W},
                     {M.YAxis.X, M.YAxis.Y, M.YAxis.Z, M.YAxis.W},
                     {M.ZAxis.X, M.ZAxis.Y, M.ZAxis.Z, M.ZAxis.W},
                     {M.Position.X, M.Position.Y, M.Position.Z, M.Position.W}};
  // Expansion along the first row by the 3x3 minors of the lower three rows.
  D det = 0;
  for (int c = 0; c < 4; ++c) {
    int k[3], n = 0;
    for (int j = 0; j < 4; ++j)
      if (j != c) k[n++] = j;
    // The array k lists the three columns other than c, so each minor is the 3x3 determinant of
    // rows 1-3 with column c removed. The signs alternate +,-,+,- across the first row.
    const D minor = m[1][k[0]] * (m[2][k[1]] * m[3][k[2]] - m[2][k[2]] * m[3][k[1]]) -
                    m[1][k[1]] * (m[2][k[0]] * m[3][k[2]] - m[2][k[2]] * m[3][k[0]]) +
                    m[1][k[2]] * (m[2][k[0]] * m[3][k[1]] - m[2][k[1]] * m[3][k[0]]);
    det += (c % 2 ? -1.0 : 1.0) * m[0][c] * minor;
  }
  return float(det);
}

Matrix4 InverseMatrix4(const Matrix4& M) {
  // When the W column is 0,0,0,1, the 4x4 determinant equals that of the 3x3 block, so it serves
  // as the divisor for the block's adjugate.
  const float det = DeterminantMatrix4(M);
  if (det == 0 || !std::isfinite(det)) return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const D s = 1.0 / D(det);
  const auto& r = AxesOf(M).R;
  // adj(R) s: the transposed cofactors.
  D inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // inv[i][j] is the cofactor of r[j][i]. The cyclic row and column indices supply its sign,
      // so no (-1)^(i+j) factor is needed.
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      inv[i][j] = (r[r1][c1] * r[r2][c2] - r[r1][c2] * r[r2][c1]) * s;
    }
  const D p[3] = {M.Position.X, M.Position.Y, M.Position.Z};
  Matrix4 out;
  Vector4* rows[3] = {&out.XAxis, &out.YAxis, &out.ZAxis};
  for (int i = 0; i < 3; ++i) *rows[i] = {float(inv[i][0]), float(inv[i][1]), float(inv[i][2]), 0};
  // The new position is -p times the inverted block, so the original Position is mapped back to
  // the origin. Example: a pure move by (1,2,3) gives (-1,-2,-3).
  out.Position = {float(-(p[0] * inv[0][0] + p[1] * inv[1][0] + p[2] * inv[2][0])),
                  float(-(p[0] * inv[0][1] + p[1] * inv[1][1] + p[2] * inv[2][1])),
                  float(-(p[0] * inv[0][2] + p[1] * inv[1][2] + p[2] * inv[2][2])), 1};
  return out;
}
