// "Create convex hull from selected vertices": the engine's convex-hull collision shape welds
// and simplifies the selected corner positions, and the points left become a new model shape of
// type 8, each with the offset that moves it as the faces meeting there are pushed outwards by
// one unit. The engine shape is only a calculator and is deleted again.
#pragma once
#include <vector>

#include "SDK_Tools/Vandrel/operations/NormalOperations.h"

class ConvexHullOperation {
 public:
  explicit ConvexHullOperation(EditorServices& services) : m_Model(services), m_Normals(services) {}

  // newShapeName is the text of "txtNewShapeName" at the click.
  void cmdCreateConvexHull_Click(const WString& newShapeName);
  // The displacement of P when every face plane through it (corners within 0.001) moves one
  // unit along its normal; (0, 0, 0) where fewer than three planes meet, at most 2.5 long.
  Vector3 ComputePointOffset(const Vector3& p);

 private:
  // Every corner's position with its triangle's unit facet normal, in the model's corner order.
  struct CornerPlane {
    Vector3 Point, Normal;
  };
  std::vector<CornerPlane> ReadCornerPlanes();
  static Vector3 ComputePointOffset(const Vector3& p, const std::vector<CornerPlane>& corners);

  ModelAccess m_Model;
  NormalOperations m_Normals;
};
