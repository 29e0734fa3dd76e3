/*
 * Checks the vector and matrix functions against values worked by hand. It covers normalisation
 * with its fallback and overflowing lengths, the scalar helpers, the view and projection matrices,
 * row-by-row storage, multiplication order and the physics transform layout. The helpers compare
 * element by element within a tolerance, where 0 means exact.
 */
#include "engine/core/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

void ExpectNear(const Matrix4& got, const Matrix4& expected, float tolerance = 1e-6f) {
  // The index printed is the storage index, so element i is row i / 4, column i % 4.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], tolerance) << "element " << i;
}

void ExpectVector(Float3 got, Float3 expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
  EXPECT_NEAR(got.z, expected.z, tolerance);
}

const Matrix4 kSample = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};

}  // namespace

TEST(VectorMath, NormalizeVector) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.00001 is not above the bound and falls back, while 0.00002 normalises; a NaN part makes the
  // length NaN, which falls back too.
  const std::pair<Float3, Float3> cases[] = {
      {{0, 0, 0}, {0, 1, 0}},       {{0.000001f, 0, 0}, {0, 1, 0}}, {{nan, 1, 0}, {0, 1, 0}},
      {{0.00001f, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 1}},        {{0.00002f, 0, 0}, {1, 0, 0}},
      {{3, 0, -4}, {0.6f, 0, -0.8f}},
      // Long vectors whose squares overflow a float keep their direction.
      {{1e20f, 0, 0}, {1, 0, 0}}, {{1e20f, 2e20f, -2e20f}, {1 / 3.0f, 2 / 3.0f, -2 / 3.0f}},
      {{2.4e38f, -3.2e38f, 0}, {0.6f, -0.8f, 0}}, {{-3.4e38f, 3.4e38f, 3.4e38f}, {-0.57735f, 0.57735f, 0.57735f}},
  };
  for (auto [in, out] : cases) ExpectVector(NormalizeVector(in), out);
}

TEST(VectorMath, ScalarHelpers) {
  EXPECT_EQ(VectorLength(2, 3, 6), 7.0f);
  EXPECT_EQ(PointDistance({1, 1, 1}, {3, 4, 7}), 7.0f);
  EXPECT_EQ(AbsoluteValue(-2.5f), 2.5f);
  // -0 > 0 is false, so the -x branch turns -0 into +0.
  EXPECT_FALSE(std::signbit(AbsoluteValue(-0.0f)));
  EXPECT_EQ(MaxValue(1, 2), 2.0f);
  EXPECT_EQ(MaxValue(2, 1), 2.0f);
}

TEST(VectorMath, LookAtSystem) {
  // Looking from (0, 0, -5) at the origin, the basis is the identity and the last row is
  // -dot(axis, eye), which is (0, 0, 5).
  ExpectNear(LookAtSystem({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}});
  // A point in front of the camera lands on +z at its distance.
  const Matrix4 view = LookAtSystem({1, 2, 3}, {4, 6, 3}, {0, 0, 1});
  // Here z is (3, 4, 0) normalised to (0.6, 0.8, 0), and target minus eye dotted with z is 1.8 +
  // 3.2 = 5.
  ExpectVector(TransformPoint({4, 6, 3}, view), {0, 0, 5}, 1e-5f);

  // Target equal to the eye: z = (0, 1, 0); with up (0, 1, 0) too, x falls back to (0, 1, 0).
  const Matrix4 same = LookAtSystem({1, 1, 1}, {1, 1, 1}, {1, 0, 0});
  // Column 2 of the view matrix holds z.
  ExpectVector({same(0, 2), same(1, 2), same(2, 2)}, {0, 1, 0});
  // When up is parallel to z, up cross z is zero, so x falls back to (0, 1, 0) and y = z cross x
  // becomes the zero vector.
  const Matrix4 parallel = LookAtSystem({0, 0, 0}, {0, 5, 0}, {0, 1, 0});
  const Float3 x = {parallel(0, 0), parallel(1, 0), parallel(2, 0)};
  const Float3 y = {parallel(0, 1), parallel(1, 1), parallel(2, 1)};
  ExpectVector(x, {0, 1, 0});
  ExpectVector(y, CrossProduct({0, 1, 0}, x));
}

TEST(VectorMath, PerspectiveProjection) {
  // s = 1 / tan(pi / 4) = 1, so (0,0) = 1 / 2, (2,2) = 101 / 100 and (3,2) = -101 / 100.
  const Matrix4 m = PerspectiveProjection(std::numbers::pi_v<float> / 2, 2, 1, 101);
  Matrix4 expected{};
  expected(0, 0) = 0.5f;
  expected(1, 1) = 1;
  expected(2, 2) = 1.01f;
  expected(2, 3) = 1;
  expected(3, 2) = -1.01f;
  ExpectNear(m, expected);
  // At z = 1, clip z is 1.01 - 1.01 = 0; at z = 101, it is 1.01 * 101 - 1.01 = 101, the same as w.
  for (auto [z, depth] : {std::pair{1.0f, 0.0f}, {101.0f, 1.0f}}) {
    const Float4 clip = TransformRow({0, 0, z, 1}, m);
    EXPECT_NEAR(clip.z / clip.w, depth, 1e-6f);
  }
}

TEST(VectorMath, MatrixProductsAndTransposes) {
  const Matrix4 transposed = MatrixFromColumns(kSample.m);
  // Element (0,1) is a[4] = 5 and element (3,0) is a[3] = 4.
  EXPECT_EQ(transposed(0, 1), 5.0f);
  EXPECT_EQ(transposed(3, 0), 4.0f);
  ExpectNear(MatrixFromColumns(transposed.m), kSample, 0);
  ExpectNear(MultiplyMatrices(kSample, kIdentityMatrix), kSample, 0);
  ExpectNear(MultiplyMatrices(kIdentityMatrix, kSample), kSample, 0);

  // A times B applies A first: translate then scale differs from scale then translate.
  Matrix4 translate = kIdentityMatrix, scale = kIdentityMatrix;
  translate(3, 0) = 1;
  scale(0, 0) = 2;
  // Translating then scaling gives (1 + 1) * 2 = 4; scaling then translating gives 2 + 1 = 3.
  EXPECT_EQ(TransformPoint({1, 0, 0}, MultiplyMatrices(translate, scale)).x, 4.0f);
  EXPECT_EQ(TransformPoint({1, 0, 0}, MultiplyMatrices(scale, translate)).x, 3.0f);

  Matrix4 column3 = kIdentityMatrix;
  column3(0, 3) = column3(1, 3) = column3(2, 3) = column3(3, 3) = 9;
  ExpectVector(TransformPoint({1, 2, 3}, column3), {1, 2, 3}, 0);
  const Float4 row = TransformRow({1, 1, 1, 1}, kSample);
  // A row of ones sums each column: 1 + 5 + 9 + 13 = 28 and 4 + 8 + 12 + 16 = 40.
  EXPECT_EQ(row.x, 28.0f);
  EXPECT_EQ(row.w, 40.0f);
}

TEST(VectorMath, MakeSystemFromAxes) {
  const PhysicsTransformBlock identity = MakeSystemFromAxes({7, 8, 9}, {2, 0, 0}, {0, 3, 0});
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], expected[i]) << i;

  // A Y direction leaning towards X keeps only its part perpendicular to x.
  const PhysicsTransformBlock leaning = MakeSystemFromAxes({0, 0, 0}, {0, 0, 1}, {1, 1, 1});
  const Float3 x = {leaning.m[0], leaning.m[4], leaning.m[8]};
  const Float3 y = {leaning.m[1], leaning.m[5], leaning.m[9]};
  const Float3 z = {leaning.m[2], leaning.m[6], leaning.m[10]};
  ExpectVector(x, {0, 0, 1});
  // z is (0, 0, 1) cross (1, 1, 1), which normalises to (-1, 1, 0) / root 2, and z cross x is (1,
  // 1, 0) / root 2.
  ExpectVector(y, {std::sqrt(0.5f), std::sqrt(0.5f), 0});
  ExpectVector(z, CrossProduct(x, y));
}
