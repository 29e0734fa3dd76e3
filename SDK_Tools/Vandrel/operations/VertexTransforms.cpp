/*
 * Moves, turns, scales, mirrors and grid-snaps the selected corners' positions, and separately
 * their texture coordinates in one of two UV pairs. Both transforms walk every corner through
 * ForEachCorner, skip corners whose selection value Moves rejects, and set the model modified once
 * at the end. For positions, the normal is turned by the same rotation or mirror and blended with
 * the old normal by the selection value. A bone-bound corner's normal is taken to object space
 * with its bone's axes, then returned to bone space, and the corner is rebound to the same bone.
 */
#include "SDK_Tools/Vandrel/operations/VertexTransforms.h"

#include <cmath>

#include "SDK_Tools/Vandrel/modules/Math.h"

// Rounds to the nearest multiple: 0.74 on grid 0.5 gives floor(1.98) = 1, so 0.5; an exact half
// rounds up, so -0.25 gives 0. The negated test also catches zero, negative and NaN sizes.
float VertexTransforms::SnapToGrid(float value, float gridSize) {
  if (!(gridSize > 0)) return value;
  return std::floor(value / gridSize + 0.5f) * gridSize;
}

Vector3 VertexTransforms::SnapToGrid(const Vector3& position, float gridSize) {
  return {SnapToGrid(position.X, gridSize), SnapToGrid(position.Y, gridSize), SnapToGrid(position.Z, gridSize)};
}

Vector2 VertexTransforms::SnapToGrid(const Vector2& texCoord, float gridSize) {
  return {SnapToGrid(texCoord.X, gridSize), SnapToGrid(texCoord.Y, gridSize)};
}

// Channel 2 is the Z and W pair; every other channel value means X and Y.
Vector2 VertexTransforms::TexCoordPair(const Vector4& texCoords, int channel) {
  return channel == 2 ? Vector2{texCoords.Z, texCoords.W} : Vector2{texCoords.X, texCoords.Y};
}

void VertexTransforms::SetTexCoordPair(Vector4& texCoords, int channel, const Vector2& pair) {
  (channel == 2 ? texCoords.Z : texCoords.X) = pair.X;
  (channel == 2 ? texCoords.W : texCoords.Y) = pair.Y;
}

void VertexTransforms::TransformSelectedVertices(int mode, const Vector3& a, const Vector3& b) {
  EditorServices& s = m_Model.Services();
  const float grid = s.GridSize();
  m_Model.ForEachCorner([&](int p, int t, int v) {
    const Vector3 pos = m_Model.Position(p, t, v);
    const float w = m_Model.Selection(p, t, v);
    if (!Moves(w)) return;
    // A bound corner's normal is turned as the engine draws it, in object space, and stored back
    // in its bone's space; the modes that turn no normal leave it as stored.
    const int bone = m_Model.BoneIndex(p, t, v);
    // Modes 2 to 4 rotate and 6 to 8 mirror; only these change the normal.
    const bool turnsNormals = (mode >= 2 && mode <= 4) || (mode >= 6 && mode <= 8);
    const bool turnsBound = bone >= 0 && turnsNormals;
    // The identity default is never used, because turnsBound gates both conversions.
    const Matrix3 axes = turnsBound ? m_Bones.GetBoneAxes(bone) : Matrix3{};
    const Vector3 stored = m_Model.Normal(p, t, v);
    const Vector3 normal = turnsBound ? BoneOperations::DirectionToObjectSpace(stored, axes) : stored;
    Vector3 newPos = pos, newNormal = normal;
    switch (mode) {
      case 1: newPos = AddVector3(pos, a); break;
      case 2: {
        // Rotation by a.X about the line parallel to X through (0, a.Y, a.Z); modes 3 and 4 do the
        // same about Y and Z.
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
        // Scaling about b per axis: X 3, b.X 1, a.X 2 gives (3 - 1) * 2 + 1 = 5.
        newPos = {(pos.X - b.X) * a.X + b.X, (pos.Y - b.Y) * a.Y + b.Y, (pos.Z - b.Z) * a.Z + b.Z};
        break;
      // Mirror across the plane X = a.X: X 1 with a.X 3 becomes 5.
      case 6: newPos.X = 2 * a.X - pos.X; newNormal.X = -normal.X; break;
      case 7: newPos.Y = 2 * a.Y - pos.Y; newNormal.Y = -normal.Y; break;
      case 8: newPos.Z = 2 * a.Z - pos.Z; newNormal.Z = -normal.Z; break;
      case 9: newPos = SnapToGrid(pos, grid); break;
      default: break;
    }
    // The position moves fully; the normal turns only by the selection value.
    m_Model.SetPosition(p, t, v, newPos);
    // Not renormalised: w 0.5, new (0, 1, 0), old (1, 0, 0) give (0.5, 0.5, 0).
    const Vector3 blended = AddVector3(ScaleVector3(newNormal, w), ScaleVector3(normal, 1 - w));
    // A bound corner in a mode that turns no normal keeps its stored normal untouched.
    if (bone < 0) m_Model.SetNormal(p, t, v, blended);
    else if (turnsBound) m_Model.SetNormal(p, t, v, BoneOperations::DirectionToBoneSpace(blended, axes));
    // A bound corner keeps its binding at its new place.
    if (bone >= 0) m_Bones.BindVertexToBoneIndex(p, t, v, bone);
  });
  s.SetModified();
}

// Mode 2 rotates about b by the angle a.X, 3 scales about b, 4 and 5 mirror across a.X and a.Y, 6
// snaps.
void VertexTransforms::TransformSelectedTexCoords(int mode, const Vector2& a, const Vector2& b, int channel) {
  EditorServices& s = m_Model.Services();
  const float grid = s.GridSize();
  m_Model.ForEachCorner([&](int p, int t, int v) {
    Vector4 uv = m_Model.TexCoord(p, t, v);
    if (!Moves(m_Model.Selection(p, t, v))) return;
    Vector2 q = TexCoordPair(uv, channel);
    switch (mode) {
      case 1: q = {q.X + a.X, q.Y + a.Y}; break;
      case 2: {
        const Vector2 r = RotateVector2({q.X - b.X, q.Y - b.Y}, a.X);
        q = {r.X + b.X, r.Y + b.Y};
        break;
      }
      case 3: q = {(q.X - b.X) * a.X + b.X, (q.Y - b.Y) * a.Y + b.Y}; break;
      case 4: q.X = 2 * a.X - q.X; break;
      case 5: q.Y = 2 * a.Y - q.Y; break;
      case 6: q = SnapToGrid(q, grid); break;
      default: break;
    }
    // Only the chosen pair changes; the other pair of the four values is written back as it was
    // read.
    SetTexCoordPair(uv, channel, q);
    m_Model.SetTexCoord(p, t, v, uv);
  });
  // Marked modified even when no corner moved.
  s.SetModified();
}
