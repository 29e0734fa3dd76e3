// The layers more than one kind of view draws: the orthogonal camera over the visible rectangle
// and the wireframe in two passes (flat and UV views), the collision shapes and the shape
// preview (3D and flat views), the axis arrows and the tool's feedback (flat and UV views).
#include "SDK_Tools/Vandrel/views/ViewLayers.h"

#include <cmath>

void RunLayers(ModelViews& views, ViewPass& pass, std::span<const ViewLayer> layers) {
  for (const ViewLayer& layer : layers) {
    if (layer.when && !(views.*layer.when)(pass)) continue;
    (views.*layer.draw)(pass);
    if (pass.done) return;
  }
}

// The camera covers exactly the visible rectangle, from halfway between the clip planes.
void ModelViews::PlaceFlatCamera(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const float d = (engine.Enviroment_GetFarClipPlane() - engine.Enviroment_GetNearClipPlane()) / 2;
  Check();
  const Vector3 eye = pass.target - pass.forward * d;
  engine.Camera_Place(pass.camera, eye.X, eye.Y, eye.Z, pass.target.X, pass.target.Y, pass.target.Z, pass.up.X,
                      pass.up.Y, pass.up.Z);
  Check();
  engine.Camera_SetHalfWidth(pass.camera, pass.span.X / 2);
  Check();
  engine.Camera_SetHalfHeight(pass.camera, pass.span.Y / 2);
  Check();
}

// Every visible part, then every visible part's selection; the active part brighter.
void ModelViews::DrawWireframe(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const int parts = m_Shell.GetPartCount(), active = m_Shell.Panels().ActivePart();
  for (int wirePass = 0; wirePass < 2; ++wirePass)
    for (int p = 0; p < parts; ++p) {
      if (!IsPartVisible(p)) continue;
      const float f = p == active ? 1.0f : 0.5f;
      engine.Camera_RenderInstance(pass.camera, pass.surface, m_Shell.Data().ModelInstance[2],
                                   pass.wireShaders[size_t(wirePass)], 1, 2, 0, 0, f, wirePass == 0 ? 0 : f, 1, p);
      Check();
    }
}

// The shape being placed: solid in the 3D view, half see-through over a flat view's lines.
void ModelViews::RenderShapePreview(ViewPass& pass) {
  const bool solid = pass.kind == ViewKind::k3D;
  m_Shell.Engine().Camera_RenderInstance(pass.camera, pass.surface, m_Shell.Display().ShapePreviewInstance,
                                         m_Shell.Resources().Shaders.ShaderPosition, solid ? 0 : 1, 0, solid ? -1 : 0,
                                         1, 1, 1, solid ? 1 : 0.5f, -1);
  Check();
}

void ModelViews::DrawAxisArrows(int view, float edge, float inward, const AxisLabel& across, const AxisLabel& down) {
  m_Overlay.DrawTextInView(view, across.name, across.at.X, across.at.Y, across.colour);
  m_Overlay.DrawLineInView(view, {360, edge + inward * 300}, {700, edge + inward * 300}, 5, across.colour, true);
  m_Overlay.DrawTextInView(view, down.name, down.at.X, down.at.Y, down.colour);
  m_Overlay.DrawLineInView(view, {300, edge + inward * 360}, {300, edge + inward * 700}, 5, down.colour, true);
}

namespace {

// Where a view shows the tool's drag (its start and the cursor, in the view) and what of it.
struct ToolMarks {
  Vector2 start, cursor;
  bool leftDown;     // the left button is down in a view of this kind
  bool alignedHere;  // the active view is of this kind: the aligned cursor shows
  bool line;         // a depth or bone drag: a line from the cursor to the start
  bool rectangle;    // a rectangle from the start to the cursor
  bool labels;       // with the selection's Include or Exclude
};

}  // namespace

// The tool's feedback; while the rotate tool drags, its indicator in the active view alone. A
// flat view shows the drag where it is in the model, a UV view with the active view's mapping.
void ModelViews::DrawToolFeedback(ViewPass& pass) {
  const ToolState& tool = State();
  const ToolOptions& options = Options();
  const int activeMode = Mode(tool.ActiveView);
  const int view = pass.view;
  ToolMarks m;
  if (pass.kind == ViewKind::kUV) {
    if (activeMode < 0) return;
    const ViewInfo& active = View(tool.ActiveView);
    m = {::UVToView(tool.DragStartUV, active), ::UVToView(tool.CursorUV, active), tool.LeftDownUV,
         activeMode == kViewUV1 || activeMode == kViewUV2, false, tool.ToolAction == kUVRectangle, true};
  } else {
    const int phase = tool.ToolAction;
    m = {PointToView(tool.DragStart3D, view), PointToView(tool.Cursor3D, view), tool.LeftDown2D,
         activeMode >= kViewLeft && activeMode <= kViewFront, phase == kDepthDrag || phase == kBoneDrag,
         phase == kRectangle || phase == kShapeSize || phase == kShapeDepth,
         tool.Tool == kToolSelectVertices || tool.Tool == kToolSelectTriangles};
  }
  const bool activeView = view == tool.ActiveView;
  Overlay& o = m_Overlay;
  if (tool.Tool == kToolRotate && m.leftDown) {
    if (activeView) o.DrawRotationIndicator(view, m.start, tool.RotateAngle, 600);
    return;
  }
  if (tool.ToolUsesAlignment && m.alignedHere)
    o.DrawFilledCircleInView(view, tool.Tool == kToolScale && m.leftDown ? m.start : m.cursor, 90, kWhite);
  if (activeView && tool.Tool == kToolMirror) {
    if (options.MirrorDirection == 0) o.DrawVerticalLineInView(view, m.cursor, 1.8f, kWhite, true, false);
    else if (options.MirrorDirection == 1) o.DrawHorizontalLineInView(view, m.cursor, 1.8f, kWhite, true, false);
  }
  if (m.line) {
    o.DrawLineInView(view, m.cursor, m.start, 1.5f, kWhite, true);
  } else if (m.rectangle) {
    o.DrawRectangleInView(view, m.start, m.cursor, 2, kWhite);
    if (m.labels) {
      const Vector2 at{std::fmin(m.start.X, m.cursor.X), std::fmin(m.start.Y, m.cursor.Y) + 150};
      if (tool.ShiftState == 2) o.DrawTextInView(view, u"Include", at.X, at.Y, kWhite);
      else if (tool.ShiftState == 4) o.DrawTextInView(view, u"Exclude", at.X, at.Y, kWhite);
    }
  }
}
