/*
 * Checks the math helpers with GoogleTest: exact byte rounding and scalar edge cases, vector
 * operations, normalization of infinite, huge and NaN vectors, each rotation's turning sense,
 * triangle normals and gradients, segment clamping, affine inversion by round trip, and the host
 * key-state hook. ExpectNear compares each component within 1e-6 and labels any failure with the
 * case name. The key-state test expects no source to be installed when it starts, and it restores
 * the previous source at the end.
 */
#include "SDK_Tools/Vandrel/modules/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void ExpectNear(const Vector3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.X, x, 1e-6f) << what;
  EXPECT_NEAR(v.Y, y, 1e-6f) << what;
  EXPECT_NEAR(v.Z, z, 1e-6f) << what;
}

TEST(Math, Scalars) {
  struct {
    float Value;
    int Byte;
  } bytes[] = {{0.5f, 128}, {2, 255}, {-1, 0}, {0.002f, 1}, {1, 255}, {0, 0}};
  for (const auto& c : bytes) EXPECT_EQ(FloatToByte(c.Value), c.Byte) << c.Value;
  EXPECT_EQ(ClampLong(5, 0, 3), 3);
  EXPECT_EQ(ClampLong(-5, 0, 3), 0);
  EXPECT_EQ(Saturate(1.5f), 1.0f);
  EXPECT_EQ(Saturate(-0.5f), 0.0f);
  EXPECT_EQ(MinFloat(2, 2), 2.0f);
  EXPECT_EQ(MaxFloat(1, 3), 3.0f);
  // 0.75·2 + 0.25·4 = 2.5 exactly, so exact equality holds.
  EXPECT_EQ(Lerp(2, 4, 0.25f), 2.5f);
  EXPECT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(InverseLerp(2, 2, 3), 0.0f);
  EXPECT_EQ(ArcCos(1), 0.0f);
  // FLOAT_EQ allows a few units of rounding, because the atan route can differ from acos in the
  // last bits.
  EXPECT_FLOAT_EQ(ArcCos(0), float(M_PI / 2));
  EXPECT_FLOAT_EQ(ArcCos(-1), float(M_PI));
  EXPECT_FLOAT_EQ(ArcCos(0.5f), float(std::acos(0.5)));
}

TEST(Math, Vectors) {
  EXPECT_EQ(NormalizeVector3({0, 0, 0}).Z, 1.0f);
  EXPECT_EQ(NormalizeVector2({0, 0}).Y, 1.0f);
  ExpectNear(NormalizeVector3({0, 3, 4}), 0, 0.6f, 0.8f, "normalize");
  // The length is 5, so the factor is 2.5/5 = 0.5.
  ExpectNear(LimitLength({3, 4, 0}, 2.5f), 1.5f, 2, 0, "limited");
  ExpectNear(LimitLength({3, 4, 0}, 5), 3, 4, 0, "unchanged");
  ExpectNear(CrossProduct({1, 0, 0}, {0, 1, 0}), 0, 0, 1, "cross");
  ExpectNear(FromToVector3({1, 1, 1}, {2, 3, 4}), 1, 2, 3, "from-to");
  Vector2 v{1, 2};
  AddScaledVector2(v, {1, -1}, 2);
  EXPECT_EQ(v.X, 3.0f);
  EXPECT_EQ(v.Y, 0.0f);
  EXPECT_EQ(DistanceVector2({0, 0}, {3, 4}), 5.0f);
  const Box3 box = BoxFromCorners({1, -2, 3}, {-1, 2, 0});
  ExpectNear(box.Min, -1, -2, 0, "min");
  ExpectNear(box.Max, 1, 2, 3, "max");
}

// A vector whose length is no finite float still has a direction when its components are no NaN:
// its infinities, or its components beyond the float range, point the way. A NaN gives the
// zero-length result. Ordinary vectors keep the plain quotient, bit for bit.
TEST(Math, NormalizingGivesAUnitVectorOrTheZeroLengthResult) {
  // 3e38 stays finite, but the length of (3e38, 3e38, 0) overflows float and takes the rescaling
  // path.
  constexpr float inf = INFINITY, nan = NAN, big = 3e38f;
  const float half = float(1 / std::sqrt(2.0)), third = float(1 / std::sqrt(3.0));
  const struct {
    Vector3 V, Unit;
  } cases[] = {
      {{0, inf, 0}, {0, 1, 0}},
      {{0, -inf, 5}, {0, -1, 0}},
      {{-inf, inf, 1}, {-half, half, 0}},
      {{inf, inf, -inf}, {third, third, -third}},
      {{big, big, 0}, {half, half, 0}},
      {{nan, 1, 0}, {0, 0, 1}},
      {{inf, nan, 0}, {0, 0, 1}},
      {{0, 3, 4}, {0, 0.6f, 0.8f}},
  };
  for (const auto& c : cases) {
    const Vector3 n = NormalizeVector3(c.V);
    const std::string what = std::to_string(c.V.X) + ", " + std::to_string(c.V.Y) + ", " + std::to_string(c.V.Z);
    ExpectNear(n, c.Unit.X, c.Unit.Y, c.Unit.Z, what.c_str());
    // The 2D cases differ from the 3D ones, so only finiteness and unit length are checked. For
    // example, (inf, inf) gives (0.707, 0.707), and (0, 3) gives (0, 1).
    const Vector2 n2 = NormalizeVector2({c.V.X, c.V.Y});
    EXPECT_TRUE(std::isfinite(n2.X) && std::isfinite(n2.Y)) << what;
    EXPECT_NEAR(LengthVector2(n2), 1, 1e-6f) << what;
  }
  EXPECT_EQ(NormalizeVector2({-inf, 7}).X, -1.0f);
  EXPECT_EQ(NormalizeVector2({nan, 7}).Y, 1.0f);
  // The ordinary quotient, unchanged.
  const Vector3 v{0.1f, -2.3f, 7.7f};
  // A normal length takes the plain path: a double division by the float length.
  const double length = double(LengthVector3(v));
  const Vector3 n = NormalizeVector3(v);
  EXPECT_EQ(n.X, float(double(v.X) / length));
  EXPECT_EQ(n.Y, float(double(v.Y) / length));
  EXPECT_EQ(n.Z, float(double(v.Z) / length));
}

TEST(Math, RotationsTurnAsTheirAxesSay) {
  // Z turns the other way from X and Y: +X goes to -Y.
  ExpectNear(RotateAroundZ({1, 0, 0}, 90), 0, -1, 0, "z");
  ExpectNear(RotateAroundX({0, 1, 0}, 90), 0, 0, 1, "x");
  ExpectNear(RotateAroundY({1, 0, 0}, 90), 0, 0, -1, "y");
  const Vector2 r = RotateVector2({1, 0}, 90);
  EXPECT_NEAR(r.X, 0, 1e-6f);
  EXPECT_NEAR(r.Y, 1, 1e-6f);
}

TEST(Math, TrianglesAndSegments) {
  // (0,1,0) × (1,0,0) = (0,0,-1).
  ExpectNear(TriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0, 0, -1, "drawing order");
  ExpectNear(TriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), 0, 1, 0, "coinciding corners");
  // Distinct but collinear corners give a zero cross product, which takes the normalization
  // fallback rather than the coinciding-corner result.
  ExpectNear(TriangleNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0, 0, 1, "collinear");
  // Normal (1,0,-1)/√2, so the slopes are -(0.707)/(-0.707) = 1 and 0.
  const Vector2 g = TriangleGradient({0, 0, 0}, {1, 0, 1}, {0, 1, 0});  // the plane z = x
  EXPECT_NEAR(g.X, 1, 1e-6f);
  EXPECT_NEAR(g.Y, 0, 1e-6f);
  EXPECT_EQ(NormalToGradient({1, 0, 0}).X, 0.0f);
  ExpectNear(ClosestPointOnSegment({5, 0, 0}, {0, 0, 0}, {2, 0, 0}), 2, 0, 0, "beyond B");
  ExpectNear(ClosestPointOnSegment({1, 3, 0}, {0, 0, 0}, {2, 0, 0}), 1, 0, 0, "beside the middle");
  ExpectNear(ClosestPointOnSegment({1, 3, 0}, {4, 4, 4}, {4, 4, 4}), 4, 4, 4, "no length");
}

TEST(Math, MatricesInvertAsAffineSystems) {
  // A pure move by (1,2,3) with an identity block.
  Matrix4 m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  Matrix4 inv = InverseMatrix4(m);
  EXPECT_EQ(inv.XAxis.X, 1.0f);
  EXPECT_EQ(inv.YAxis.Y, 1.0f);
  EXPECT_EQ(inv.Position.X, -1.0f);
  EXPECT_EQ(inv.Position.Y, -2.0f);
  EXPECT_EQ(inv.Position.Z, -3.0f);
  EXPECT_EQ(inv.Position.W, 1.0f);

  // A turned, scaled and moved system: its inverse takes every point back.
  const Vector3 x = ScaleVector3(RotateAroundZ({1, 0, 0}, 30), 2), y = ScaleVector3(RotateAroundZ({0, 1, 0}, 30), 3);
  m = {{x.X, x.Y, x.Z, 0}, {y.X, y.Y, y.Z, 0}, {0, 0, 0.5f, 0}, {4, -5, 6, 1}};
  // The axis lengths are 2, 3 and 0.5, so the determinant is 2·3·0.5 = 3.
  EXPECT_NEAR(DeterminantMatrix4(m), 3.0f, 1e-5f);
  inv = InverseMatrix4(m);
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-7, 0.5f, 9}}) {
    const Vector3 back = TransformPointByMatrix4(TransformPointByMatrix4(p, m), inv);
    ExpectNear(back, p.X, p.Y, p.Z, "round trip");
  }
  const Vector3 local = TransformToLocal(TransformToGlobal({1, 2, 3}, IdentityMatrix3()), IdentityMatrix3());
  ExpectNear(local, 1, 2, 3, "identity");
  EXPECT_EQ(InverseMatrix4(Matrix4{}).XAxis.X, 1.0f);  // no inverse: the identity
}

TEST(Math, KeyStateComesFromTheHost) {
  // With no source installed, any code reads as up.
  EXPECT_FALSE(IsKeyDown(27));
  auto previous = SetKeyStateSource([](int key) { return key == 27; });
  EXPECT_TRUE(IsKeyDown(27));
  EXPECT_FALSE(IsKeyDown(13));
  SetKeyStateSource(previous);
  EXPECT_FALSE(IsKeyDown(27));
}

}  // namespace
