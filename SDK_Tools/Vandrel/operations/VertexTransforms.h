// The transforms of the selected vertices (selection value above 0) of the edited model that
// the tools and the "Align" menu commit: move, rotate, scale, mirror and grid snapping of the
// positions with their normals turned along, and the same in the plane of one texture channel.
// Neither pushes an undo step; the caller does that first.
#pragma once
#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"

class VertexTransforms {
 public:
  explicit VertexTransforms(EditorServices& services) : m_Model(services), m_Bones(services) {}

  // Modes: 1 move by A, 2/3/4 rotate about X/Y/Z by A's component in degrees, 5 scale by A
  // around B, 6/7/8 mirror at the plane X/Y/Z = A's component, 9 snap to the grid. A vertex's
  // normal is blended by its selection value; bound vertices are re-bound at their new place.
  void TransformSelectedVertices(int mode, const Vector3& a, const Vector3& b);
  // Modes: 1 move, 2 rotate by A.X degrees around B, 3 scale by A around B, 4 mirror at U = A.X,
  // 5 mirror at V = A.Y, 6 snap to the grid; channel 1 or 2, the other pair kept as read.
  void TransformSelectedTexCoords(int mode, const Vector2& a, const Vector2& b, int channel);

  // Rounds to the nearest multiple of the grid size, halves upwards; unchanged without a grid.
  static float SnapToGrid(float value, float gridSize);
  // Where snapping to the grid puts a corner's position (mode 9) or its texture coordinate pair
  // (mode 6). The alignment commands ask these, with Moves and TexCoordPair, which corners would
  // move, so that they record a step only for a move.
  static Vector3 SnapToGrid(const Vector3& position, float gridSize);
  static Vector2 SnapToGrid(const Vector2& texCoord, float gridSize);
  // Whether the transforms move a corner of this selection value.
  static bool Moves(float selection) { return selection > 0; }
  // The pair of channel 1 (U1, V1) or 2 (U2, V2) in a corner's texture coordinates.
  static Vector2 TexCoordPair(const Vector4& texCoords, int channel);
  static void SetTexCoordPair(Vector4& texCoords, int channel, const Vector2& pair);

 private:
  ModelAccess m_Model;
  BoneOperations m_Bones;
};
