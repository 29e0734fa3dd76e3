// The collision-shape descriptions over the model: basic shapes as their display models through
// one shared instance (solid in the 3D view, wireframe in the flat views), convex hulls as a
// web of lines between their points in the flat views.
#include <string>

#include "SDK_Tools/Vandrel/views/ViewLayers.h"

namespace {

enum ShapeType { kBox = 0, kSphere = 1, kCylinder = 3, kCone = 5, kConvexHull = 8 };

}  // namespace

void ModelViews::RenderShapes(ViewPass& pass) {
  const int camera = pass.camera, surface = pass.surface, view = pass.view;
  const bool is3DView = pass.kind == ViewKind::k3D;
  QUELMFacade& engine = m_Shell.Engine();
  EngineShell& shell = m_Shell.Shell();
  const int model = m_Shell.Data().Model;
  const int instance = m_Shell.Display().ShapeDrawInstance;
  const int shapes = shell.GetShapeCount(model), selected = Controls().ListIndex(FormControl::listShapes);
  auto vector = [&](void (QUELMFacade::*get)(int, int), int s) { return GetV3(get, model, s); };
  auto single = [&](float (QUELMFacade::*get)(int, int), int s) {
    const float value = (engine.*get)(model, s);
    Check();
    return value;
  };
  for (int s = 0; s < shapes; ++s) {
    const int type = engine.Model_Shape_GetShapeType(model, s);
    Check();
    const int n = engine.Model_Shape_GetNumberOfPoints(model, s);
    Check();
    const Vector3 pos = vector(&QUELMFacade::Model_Shape_GetPos_OutV3, s);
    const Vector3 x = vector(&QUELMFacade::Model_Shape_GetXAxis_OutV3, s);
    const Vector3 y = vector(&QUELMFacade::Model_Shape_GetYAxis_OutV3, s);
    const Vector3 z = vector(&QUELMFacade::Model_Shape_GetZAxis_OutV3, s);
    const float radius = single(&QUELMFacade::Model_Shape_GetRadius, s);
    const float halfWidth = single(&QUELMFacade::Model_Shape_GetHalfWidth, s);
    const float halfHeight = single(&QUELMFacade::Model_Shape_GetHalfHeight, s);
    const float halfDepth = single(&QUELMFacade::Model_Shape_GetHalfDepth, s);

    Matrix3 axes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    switch (type) {
      case kBox: case kCylinder: case kConvexHull: axes = {x * halfWidth, y * halfHeight, z * halfDepth}; break;
      case kSphere: axes = {x * radius, y * radius, z * radius}; break;
      case kCone: axes = {x * radius, y * halfHeight, z * radius}; break;
      default:
        // The box is modal and every frame meets the shape again: one box per shape and type
        // while the model stays open, so that the editor stays usable.
        if (m_ReportedShapes.insert({s, type}).second)
          MsgBox(u"RenderShapes: Unexpected ShapeType = " + FromUtf8(std::to_string(type)), MB_OK | MB_ICONERROR,
                 u"Error!");
    }
    if (type != kConvexHull) Place(instance, pos, axes.XAxis, axes.YAxis, axes.ZAxis);
    const bool isSelected = s == selected;

    if (type == kConvexHull) {
      if (is3DView || n < 1) continue;
      const Vector4 colour = isSelected ? Vector4{1, 0.5f, 0, 1} : Vector4{0.5f, 0.25f, 0, 1};
      Vector3 p = shell.GetShapePoint(model, s, n - 1);
      auto to = [&](int i) {
        const Vector3 q = shell.GetShapePoint(model, s, i);
        m_Overlay.DrawLocalSegment(view, p, q, 3.5f, colour, true, pos, axes);
        p = q;
      };
      // A loop through all points, then runs with steps of 3 and 15; the chain carries over.
      for (int i = 0; i < n; ++i) to(i);
      for (int step : {3, 15})
        for (int i = 0; i < step; ++i)
          for (int j = i; j <= n - 1; j += step) to(j);
      continue;
    }

    const Vector4 colour = isSelected ? Vector4{1.6f, 0.8f, 0, 0.7f} : Vector4{0.8f, 0.4f, 0, 0.7f};
    // The box at its one detail, the round shapes at detail 6.
    if (type == kBox || type == kSphere || type == kCylinder || type == kCone) {
      engine.Instance_ReplaceModel(instance, m_Shell.Panels().GetBasicShapeModel(type, type == kBox ? 0 : 6));
      Check();
    }
    const EditorShaders& sh = m_Shell.Resources().Shaders;
    engine.Camera_RenderInstance(camera, surface, instance, is3DView ? sh.ShaderPosition : sh.ShaderWire, 1,
                                 is3DView ? 0 : 2, is3DView ? -1 : 0, colour.X, colour.Y, colour.Z, colour.W, -1);
    Check();
  }
}
