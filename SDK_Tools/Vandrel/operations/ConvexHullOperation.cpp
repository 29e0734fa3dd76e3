/*
 * Turns the selected corners of the edited model into a new hull shape. cmdCreateConvexHull_Click
 * adds every selected corner position to a temporary engine convex-hull collision shape and
 * optimises it. With at least four points left it creates a shape of type 8 and inserts each point
 * with an offset; with fewer it shows a failure box instead. ComputePointOffset collects the facet
 * planes of corners within 0.001 of a point, then relaxes a copy of the point until it lies one
 * unit in front of each plane, returning the move capped at 2.5. The corner planes are read once
 * per click and shared by every point.
 */
#include "SDK_Tools/Vandrel/operations/ConvexHullOperation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SDK_Tools/Vandrel/foundation/PlaneMath.h"
#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

constexpr float kCornerRadius = 0.001f;
constexpr size_t kMaxPlanes = 32;
constexpr size_t kMinPlanes = 3;
constexpr float kTargetDistance = 1;
constexpr float kRelaxation = 0.9f;
constexpr int kMaxPasses = 32;
constexpr float kConverged = 1e-8f;
constexpr float kMaxOffset = 2.5f;
constexpr int kHullQuality = 8;
constexpr float kWeldingThreshold = 0.01f;
constexpr int kMinHullPoints = 4;
constexpr int kConvexHullShapeType = 8;

}  // namespace

std::vector<ConvexHullOperation::CornerPlane> ConvexHullOperation::ReadCornerPlanes() {
  std::vector<CornerPlane> corners;
  m_Model.ForEachTriangle([&](int part, int t) {
    const Vector3 normal = NormalizeVector3(m_Normals.GetTriangleFacetNormal(part, t));
    for (int v = 0; v < 3; ++v) corners.push_back({m_Model.Position(part, t, v), normal});
  });
  return corners;
}

Vector3 ConvexHullOperation::ComputePointOffset(const Vector3& p) { return ComputePointOffset(p, ReadCornerPlanes()); }

Vector3 ConvexHullOperation::ComputePointOffset(const Vector3& p, const std::vector<CornerPlane>& corners) {
  std::vector<Plane> planes;
  planes.reserve(kMaxPlanes);
  for (const CornerPlane& corner : corners) {
    // Gathering stops at 32 planes, taken in the model's corner order; the same plane can appear
    // more than once when several triangles share the point, which only repeats its correction.
    if (planes.size() >= kMaxPlanes) break;
    if (DistanceVector3(corner.Point, p) < kCornerRadius) planes.push_back(MakePlane(corner.Point, corner.Normal));
  }
  if (planes.size() < kMinPlanes) return {};
  Vector3 x = p;
  // Example: at a cube corner (1, 1, 1) whose three face normals point along +X, +Y and +Z, each
  // pass leaves a tenth of the last miss on every axis (1, 0.1, 0.01, ...), so the loop stops
  // within about ten passes with an offset of (1, 1, 1).
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    float err = 0;
    for (const Plane& plane : planes) {
      const float e = kTargetDistance - DistanceToPlane(x, plane);
      x = AddVector3(x, ScaleVector3(plane.Normal, kRelaxation * e));
      err = std::max(err, std::fabs(e));
    }
    if (err < kConverged) break;
  }
  return LimitLength(SubtractVector3(x, p), kMaxOffset);
}

void ConvexHullOperation::cmdCreateConvexHull_Click(const WString& newShapeName) {
  EditorServices& s = m_Model.Services();
  QUELMFacade& engine = m_Model.Engine();
  const int model = m_Model.Model();
  // The step is recorded before the hull is built, so it stays recorded even when the hull fails.
  s.AddToHistory(u"creating convex hull from selected vertices");
  const int hull = engine.CollisionShape_Create_ConvexHull();
  m_Model.Check();
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (!m_Model.IsVertexSelected(p, t, v)) return;
    const Vector3 at = m_Model.Position(p, t, v);
    engine.CollisionShape_ConvexHull_AddPoint(hull, at.X, at.Y, at.Z);
    m_Model.Check();
  });
  // The optimisation, the count and the deletion leave their messages to the next check.
  engine.CollisionShape_ConvexHull_Optimize(hull, kHullQuality, kWeldingThreshold);
  const int n = engine.CollisionShape_ConvexHull_GetNumberOfPoints(hull);
  if (n < kMinHullPoints) {
    MsgBox(u"Failed to create a convex hull from the selected vertices. Only " + FromAnsi(std::to_string(n)) +
               u" points remained after optimization.",
           MB_OK | MB_ICONERROR, u"Fail!");
  } else {
    // The model does not change while the points are added, so its corners are read once.
    const std::vector<CornerPlane> corners = ReadCornerPlanes();
    // The name goes into the shell's string buffer right before the _InSB call that takes it.
    s.Shell().SendString(newShapeName);
    const int shape = engine.Model_Shape_Create_InSB(model, kConvexHullShapeType);
    m_Model.Check();
    for (int i = 0; i < n; ++i) {
      const Vector3 point = s.Shell().GetConvexHullPoint(hull, i);
      // k is the index the engine gave the inserted point, and the offset is set on that index.
      const int k = engine.Model_Shape_InsertPoint(model, shape, point.X, point.Y, point.Z);
      m_Model.Check();
      const Vector3 offset = ComputePointOffset(point, corners);
      engine.Model_Shape_SetPointOffset(model, shape, k, offset.X, offset.Y, offset.Z);
      m_Model.Check();
    }
    s.SetModified();
  }
  // The engine hull is deleted and the shape list refreshed on both paths; only success marks the
  // model modified.
  engine.CollisionShape_Delete(hull);
  s.UpdateShapeList();
}
