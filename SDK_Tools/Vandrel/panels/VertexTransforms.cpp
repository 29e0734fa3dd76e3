/*
 * Moves every selected corner of the edited model, or the chosen pair of its texture coordinates,
 * by the given mode. Each transform reads the grid size once, visits every corner through the
 * model access and skips any corner whose selection is not above 0. It computes the new values,
 * writes them back and marks the model modified once at the end. An unknown mode writes each
 * selected corner back unchanged but still marks the model modified.
 */
#include "SDK_Tools/Vandrel/panels/VertexTransforms.h"

#include <cmath>

#include "SDK_Tools/Vandrel/Shapes/EditorMath.h"

using namespace editor_math;

namespace {

// Degrees to radians, π / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// Example: 90 degrees takes (0, 1, 0) to (0, 0, 1).
Vector3 RotateAroundX(const Vector3& v, float degrees) {
  const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
  return {v.X, v.Y * c - v.Z * s, v.Y * s + v.Z * c};
}
Vector3 RotateAroundY(const Vector3& v, float degrees) {
  const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
  return {v.X * c + v.Z * s, v.Y, -v.X * s + v.Z * c};
}
// Turns the other way round from the two above for positive angles.
Vector3 RotateAroundZ(const Vector3& v, float degrees) {
  // Example: 90 degrees takes (1, 0, 0) to (0, -1, 0).
  const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
  return {v.X * c + v.Y * s, -v.X * s + v.Y * c, v.Z};
}
TexPoint RotateVector2(const TexPoint& v, float degrees) {
  const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
  return {v.U * c - v.V * s, v.U * s + v.V * c};
}

}  // namespace

// A grid of zero, below zero or NaN fails the test and returns the value as it is. With grid 0.25,
// 0.37 gives floor(1.98) = 1, so 0.25; 0.375 gives floor(2.0) = 2, so 0.5; -0.125 gives floor(0) =
// 0.
float VertexTransforms::SnapToGrid(float value, float gridSize) {
  if (!(gridSize > 0)) return value;
  return std::floor(value / gridSize + 0.5f) * gridSize;
}

void VertexTransforms::TransformSelectedVertices(int mode, const Vector3& a, const Vector3& b) {
  EditorServices& s = m_Model.Services();
  const float grid = s.GridSize();
  m_Model.ForEachCorner([&](int p, int t, int v) {
    const Vector3 pos = m_Model.Position(p, t, v);
    const Vector3 normal = m_Model.Normal(p, t, v);
    const float w = m_Model.Selection(p, t, v);
    // The negated test also skips a NaN selection.
    if (!(w > 0)) return;
    Vector3 newPos = pos, newNormal = normal;
    switch (mode) {
      case 1: newPos = AddVector3(pos, a); break;
      case 2: {
        // The turn axis runs parallel to X through the point given by A's other two components.
        // Example: A = (90, 1, 0) turns (0, 2, 0) about (0, 1, 0) to (0, 1, 1).
        const Vector3 c{0, a.Y, a.Z};
        newPos = AddVector3(RotateAroundX(SubtractVector3(pos, c), a.X), c);
        newNormal = RotateAroundX(normal, a.X);
        break;
      }
      case 3: {
        const Vector3 c{a.X, 0, a.Z};
        newPos = AddVector3(RotateAroundY(SubtractVector3(pos, c), a.Y), c);
        newNormal = RotateAroundY(normal, a.Y);
        break;
      }
      case 4: {
        const Vector3 c{a.X, a.Y, 0};
        newPos = AddVector3(RotateAroundZ(SubtractVector3(pos, c), a.Z), c);
        newNormal = RotateAroundZ(normal, a.Z);
        break;
      }
      case 5:
        // Scales each axis separately about B, and the normal is left as read. Example: (3, 0, 0)
        // with B = (1, 0, 0) and A = (2, 1, 1) gives (5, 0, 0).
        newPos = {(pos.X - b.X) * a.X + b.X, (pos.Y - b.Y) * a.Y + b.Y, (pos.Z - b.Z) * a.Z + b.Z};
        break;
      // Reflects across the plane X = A.X, so with A.X = 2 a position of 1 goes to 3.
      case 6: newPos.X = 2 * a.X - pos.X; newNormal.X = -normal.X; break;
      case 7: newPos.Y = 2 * a.Y - pos.Y; newNormal.Y = -normal.Y; break;
      case 8: newPos.Z = 2 * a.Z - pos.Z; newNormal.Z = -normal.Z; break;
      case 9: newPos = {SnapToGrid(pos.X, grid), SnapToGrid(pos.Y, grid), SnapToGrid(pos.Z, grid)}; break;
      default: break;
    }
    // The position moves fully; the normal turns only by the selection value.
    m_Model.SetPosition(p, t, v, newPos);
    // Example: w = 0.5, old normal (0, 1, 0) and new normal (0, 0, 1) give (0, 0.5, 0.5).
    m_Model.SetNormal(p, t, v, AddVector3(ScaleVector3(newNormal, w), ScaleVector3(normal, 1 - w)));
    // Runs after SetPosition, so the bone data is built from the corner's new place.
    m_Bones.UpdateVertexBoneData(p, t, v);
  });
  s.SetModified();
}

void VertexTransforms::TransformSelectedTexCoords(int mode, const TexPoint& a, const TexPoint& b, int channel) {
  EditorServices& s = m_Model.Services();
  const float grid = s.GridSize();
  m_Model.ForEachCorner([&](int p, int t, int v) {
    Vector4 uv = m_Model.TexCoord(p, t, v);
    if (!(m_Model.Selection(p, t, v) > 0)) return;
    // References into uv, so writing u and w changes only the chosen pair. Any channel other than
    // 2 selects U1, V1.
    float& u = channel == 2 ? uv.Z : uv.X;
    float& w = channel == 2 ? uv.W : uv.Y;
    TexPoint q{u, w};
    switch (mode) {
      case 1: q = {q.U + a.U, q.V + a.V}; break;
      case 2: {
        // Turns about B by A.U degrees; 90 degrees takes (1, 0) about (0, 0) to (0, 1).
        const TexPoint r = RotateVector2({q.U - b.U, q.V - b.V}, a.U);
        q = {r.U + b.U, r.V + b.V};
        break;
      }
      case 3: q = {(q.U - b.U) * a.U + b.U, (q.V - b.V) * a.V + b.V}; break;
      case 4: q.U = 2 * a.U - q.U; break;
      case 5: q.V = 2 * a.V - q.V; break;
      case 6: q = {SnapToGrid(q.U, grid), SnapToGrid(q.V, grid)}; break;
      default: break;
    }
    u = q.U;
    w = q.V;
    // All four components are written back, so the other pair keeps the values read.
    m_Model.SetTexCoord(p, t, v, uv);
  });
  s.SetModified();
}
