/*
 * Builds meshes for unit box, sphere, cylinder and cone shapes in engine model parts, and creates
 * shape records with a position, unit axes, half extents and a radius. Local geometry lies in the
 * -1..1 cube and is placed into model space as p plus the local point transformed by the axis
 * rows. Every triangle goes through InsertTriangle, which sets positions, random texture
 * coordinates, selection and a flat normal, calling Check after each engine call.
 * GetBasicShapeModel keeps one cached model per supported shape type and detail level, and
 * GetShape builds each model only once.
 */
#include "SDK_Tools/Vandrel/modules/Shapes.h"

#include <algorithm>
#include <cmath>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

constexpr float kPi = 3.1415927f;

// Four corners in winding order; a quad is split into (A,B,C) and (C,D,A).
struct Quad {
  Vector3 A, B, C, D;
};

// The six faces of the local cube, each wound so that its normal points outwards.
constexpr Quad kCubeFaces[6] = {
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // -X
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},      // +X
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +Y
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // -Y
    {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // -Z
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      // +Z
};

struct TypeName {
  int Code;
  const char16_t* Text;
};
// Codes not listed here are named by GetShapeTypeName as unknown, with the number shown.
constexpr TypeName kShapeTypeNames[] = {
    {0, u"Box"},          {1, u"Sphere"},       {2, u"Static plane"}, {3, u"Cylinder"},  {4, u"Capsule"},
    {5, u"Cone"},         {6, u"Height field"}, {7, u"Compound"},     {8, u"Convex hull"},
};

// Spaces the cells of a cube face so that their projections onto the sphere subtend equal angles.
float EqualAngleWarp(float x) { return (std::tan((2 * x - 1) * (kPi / 4)) + 1) / 2; }

// Places a local point at p plus its axis-weighted offset.
Vector3 ToModelSpace(const Vector3& local, const Vector3& p, const Matrix3& axes) {
  return AddVector3(p, TransformToGlobal(local, axes));
}

// A point on the unit circle in the XZ plane at height y. Angle 0 gives (0,y,1), and growing
// angles move towards +X.
Vector3 Rim(float angle, float y) { return {std::sin(angle), y, std::cos(angle)}; }

// The unit rows of a scaled frame and their lengths.
struct UnitFrame {
  Matrix3 Axes;
  Vector3 Lengths;
};
// A zero-length row normalizes to (0,0,1), and its length is 0.
UnitFrame Unit(const Matrix3& axes) {
  return {{NormalizeVector3(axes.XAxis), NormalizeVector3(axes.YAxis), NormalizeVector3(axes.ZAxis)},
          {LengthVector3(axes.XAxis), LengthVector3(axes.YAxis), LengthVector3(axes.ZAxis)}};
}

}  // namespace

WString Shapes::GetShapeTypeName(int shapeType) {
  for (const TypeName& entry : kShapeTypeNames)
    if (entry.Code == shapeType) return entry.Text;
  return u"Unknown shape (" + FromAnsi(std::to_string(shapeType)) + u")";
}

// The normal is computed from the positions read back through m_Shell. Passing them reversed gives
// (b-a)×(c-a), the opposite of TriangleNormal(a,b,c). Example: the -X cube face's first triangle
// gives (-4,0,0) before normalizing, so it points outwards. All three corners share this flat
// normal.
void Shapes::InsertTriangle(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c) {
  const int t = m_Engine.Model_Part_InsertTriangle(model, part);
  Check();
  const Vector3 corners[3] = {a, b, c};
  for (int v = 0; v < 3; ++v) {
    m_Engine.Model_Part_Vertice_SetPos(model, part, t, v, corners[v].X, corners[v].Y, corners[v].Z);
    Check();
  }
  for (int v = 0; v < 3; ++v) {
    // Each corner gets two independent texture-coordinate pairs drawn from m_Random.
    const float u1 = m_Random(), v1 = m_Random(), u2 = m_Random(), v2 = m_Random();
    m_Engine.Model_Part_Vertice_SetTexCoord(model, part, t, v, u1, v1, u2, v2);
    Check();
  }
  for (int v = 0; v < 3; ++v) {
    m_Engine.Model_Part_Vertice_SetSelected(model, part, t, v, 1.0f);
    Check();
  }
  const Vector3 p0 = m_Shell.GetVertexPos(model, part, t, 0);
  const Vector3 p1 = m_Shell.GetVertexPos(model, part, t, 1);
  const Vector3 p2 = m_Shell.GetVertexPos(model, part, t, 2);
  const Vector3 n = TriangleNormal(p2, p1, p0);
  for (int v = 0; v < 3; ++v) {
    m_Engine.Model_Part_Vertice_SetNormal(model, part, t, v, n.X, n.Y, n.Z);
    Check();
  }
}

// Both halves keep the quad's winding and share the A-C diagonal.
void Shapes::InsertQuad(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  InsertTriangle(model, part, a, b, c);
  InsertTriangle(model, part, c, d, a);
}

void Shapes::InsertTriangleLocal(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                                 const Vector3& p, const Matrix3& axes) {
  InsertTriangle(model, part, ToModelSpace(a, p, axes), ToModelSpace(b, p, axes), ToModelSpace(c, p, axes));
}

void Shapes::InsertQuadLocal(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                             const Vector3& d, const Vector3& p, const Matrix3& axes) {
  InsertTriangleLocal(model, part, a, b, c, p, axes);
  InsertTriangleLocal(model, part, c, d, a, p, axes);
}

// The cube spans ±1, so each axis row acts as a half extent: the box covers p ± each row.
void Shapes::InsertBox(int model, int part, const Vector3& p, const Matrix3& axes) {
  for (const Quad& face : kCubeFaces) InsertQuadLocal(model, part, face.A, face.B, face.C, face.D, p, axes);
}

// q bilinearly interpolates the face corners. Each of the n×n cells is split into two triangles
// whose corners are pushed onto the unit sphere by normalizing, before being placed with p and
// axes. An n of 0 or less inserts nothing.
void Shapes::InsertSpherePatch(int model, int part, const Vector3& a, const Vector3& b, const Vector3& c,
                               const Vector3& d, int n, const Vector3& p, const Matrix3& axes) {
  const auto q = [&](float s, float t) { return LerpVector3(LerpVector3(a, b, s), LerpVector3(d, c, s), t); };
  const auto triangle = [&](const Vector3& x, const Vector3& y, const Vector3& z) {
    InsertTriangleLocal(model, part, NormalizeVector3(x), NormalizeVector3(y), NormalizeVector3(z), p, axes);
  };
  const float cells = static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // The warp maps x to (tan((2x-1)π/4) + 1)/2. Example: 0, 0.25, 0.5 and 1 give 0, about
      // 0.293, 0.5 and 1, so cells near the face's edges are narrower on the cube and even on the
      // sphere.
      const float s0 = EqualAngleWarp((i - 1) / cells), s1 = EqualAngleWarp(i / cells);
      const float t0 = EqualAngleWarp((j - 1) / cells), t1 = EqualAngleWarp(j / cells);
      const Vector3 q1 = q(s0, t0), q2 = q(s1, t0), q3 = q(s1, t1), q4 = q(s0, t1);
      // The diagonals mirror at the face's centre lines.
      const bool upperS = Lerp(s0, s1, 0.9f) > 0.5f, upperT = Lerp(t0, t1, 0.9f) > 0.5f;
      if (upperS == upperT) {
        triangle(q1, q2, q3);
        triangle(q3, q4, q1);
      } else {
        triangle(q2, q3, q4);
        triangle(q4, q1, q2);
      }
    }
  }
}

// Six faces with n² cells each and two triangles per cell give 12n² triangles.
void Shapes::InsertSphere(int model, int part, const Vector3& p, const Matrix3& axes, int n) {
  for (const Quad& face : kCubeFaces) InsertSpherePatch(model, part, face.A, face.B, face.C, face.D, n, p, axes);
}

// The apex is at (0,1,0) and the base rim at y = -1. The base fan reverses the rim order so that
// it faces the other way from the sides. s segments give 2s triangles.
void Shapes::InsertCone(int model, int part, const Vector3& p, const Matrix3& axes, int s) {
  for (int i = 1; i <= s; ++i) {
    const float a0 = 2 * kPi * (i - 1) / s, a1 = 2 * kPi * i / s;
    InsertTriangleLocal(model, part, {0, 1, 0}, Rim(a0, -1), Rim(a1, -1), p, axes);
    InsertTriangleLocal(model, part, {0, -1, 0}, Rim(a1, -1), Rim(a0, -1), p, axes);
  }
}

// Each segment adds a top fan triangle, a side quad and a bottom fan triangle, so s segments give
// 4s triangles.
void Shapes::InsertCylinder(int model, int part, const Vector3& p, const Matrix3& axes, int s) {
  for (int i = 1; i <= s; ++i) {
    const float a0 = 2 * kPi * (i - 1) / s, a1 = 2 * kPi * i / s;
    InsertTriangleLocal(model, part, {0, 1, 0}, Rim(a0, 1), Rim(a1, 1), p, axes);
    InsertQuadLocal(model, part, Rim(a0, 1), Rim(a0, -1), Rim(a1, -1), Rim(a1, 1), p, axes);
    InsertTriangleLocal(model, part, {0, -1, 0}, Rim(a1, -1), Rim(a0, -1), p, axes);
  }
}

// Creates a shape of shapeType in model, then sets its position, three axes, half extents and
// radius in that order, and returns the new shape index.
int Shapes::CreateModelShape(int model, const Vector3& p, const Matrix3& unitAxes, const Vector3& halfExtents,
                             float radius, int shapeType) {
  m_Shell.SendString(u"No name");
  const int i = m_Engine.Model_Shape_Create_InSB(model, shapeType);
  Check();
  m_Engine.Model_Shape_SetPos(model, i, p.X, p.Y, p.Z);
  Check();
  m_Engine.Model_Shape_SetXAxis(model, i, unitAxes.XAxis.X, unitAxes.XAxis.Y, unitAxes.XAxis.Z);
  Check();
  m_Engine.Model_Shape_SetYAxis(model, i, unitAxes.YAxis.X, unitAxes.YAxis.Y, unitAxes.YAxis.Z);
  Check();
  m_Engine.Model_Shape_SetZAxis(model, i, unitAxes.ZAxis.X, unitAxes.ZAxis.Y, unitAxes.ZAxis.Z);
  Check();
  m_Engine.Model_Shape_SetHalfWidth(model, i, halfExtents.X);
  Check();
  m_Engine.Model_Shape_SetHalfHeight(model, i, halfExtents.Y);
  Check();
  m_Engine.Model_Shape_SetHalfDepth(model, i, halfExtents.Z);
  Check();
  m_Engine.Model_Shape_SetRadius(model, i, radius);
  Check();
  return i;
}

// The axis lengths become the half extents. Example: rows (2,0,0), (0,3,0), (0,0,1) give identity
// unit axes and half extents (2,3,1).
int Shapes::CreateBoxShape(int model, const Vector3& p, const Matrix3& axes) {
  const UnitFrame f = Unit(axes);
  return CreateModelShape(model, p, f.Axes, f.Lengths, 0, 0);
}

int Shapes::CreateCylinderShape(int model, const Vector3& p, const Matrix3& axes) {
  const UnitFrame f = Unit(axes);
  return CreateModelShape(model, p, f.Axes, f.Lengths, 0, 3);
}

int Shapes::CreateConeShape(int model, const Vector3& p, const Matrix3& axes) {
  const UnitFrame f = Unit(axes);
  // The Y row's length gives the half height and the X row's length gives the radius; the Z row's
  // length is not used.
  return CreateModelShape(model, p, f.Axes, {0, f.Lengths.Y, 0}, f.Lengths.X, 5);
}

int Shapes::CreateSphereShape(int model, const Vector3& p, const Matrix3& axes) {
  const UnitFrame f = Unit(axes);
  // Only the X row's length sets the radius.
  return CreateModelShape(model, p, f.Axes, {0, 0, 0}, f.Lengths.X, 1);
}

int Shapes::GetShape(ShapeModelCache& cache, int shapeType, int detail) {
  // Returns the cached model without rebuilding it.
  if (cache.Created) return cache.Model;
  const int model = m_Engine.Model_CreateEmpty();
  Check();
  m_Shell.SendString(u"Shape");
  m_Engine.Model_Part_Create_InSB(model, 8);
  Check();
  const Vector3 origin{};
  const Matrix3 identity = IdentityMatrix3();
  // Each mesh is inserted into part 0, so this relies on the new part having index 0. Cylinders
  // and cones get 4·detail segments.
  switch (shapeType) {
    case 0: InsertBox(model, 0, origin, identity); break;
    case 1: InsertSphere(model, 0, origin, identity, detail); break;
    case 3: InsertCylinder(model, 0, origin, identity, 4 * detail); break;
    case 5: InsertCone(model, 0, origin, identity, 4 * detail); break;
    // An unsupported type still caches and returns the new model, which has no triangles.
    default: ShowPlainBox(GetShapeTypeName(shapeType) + u" is not yet supported in GetShape");
  }
  // Marks the cache before returning, so later calls reuse this model.
  cache = {true, model};
  return model;
}

int Shapes::GetBasicShapeModel(int shapeType, int detail) {
  // detail is clamped to 1..kMaxDetail and slot = detail - 1. Example: 0 uses slot 0 (detail 1),
  // and a large value uses the last slot. The box has a single cache and ignores detail.
  const size_t slot = static_cast<size_t>(std::clamp(detail, 1, kMaxDetail) - 1);
  switch (shapeType) {
    case 0: return GetShape(m_BoxShapeCache, 0, 1);
    case 1: return GetShape(m_SphereShapeCache[slot], 1, static_cast<int>(slot) + 1);
    case 3: return GetShape(m_CylinderShapeCache[slot], 3, static_cast<int>(slot) + 1);
    case 5: return GetShape(m_ConeShapeCache[slot], 5, static_cast<int>(slot) + 1);
    default:
      ShowPlainBox(GetShapeTypeName(shapeType) + u" is not yet supported in GetBasicShapeModel");
      // 0 is the result for unsupported types, after the message is shown.
      return 0;
  }
}
