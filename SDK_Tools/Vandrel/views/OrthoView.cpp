// The six flat views: grid or black background, origin lines, bound, wireframe in two passes,
// bones, collision shapes, the polygon preview, the draw target, the projection marker, the axis
// indicator, the tool's feedback and the shape preview, each layer over the ones before.
#include <algorithm>
#include <cmath>

#include "SDK_Tools/Vandrel/views/ViewLayers.h"

// Builds one pass over the view's visible world rectangle and the flat axes, then runs the layer
// table; on a pulse-only frame `RunPulsingLayers` redraws only from `DrawDrawTarget` on, over the
// kept picture beneath it.
void ModelViews::RenderOrthoView(int view, bool pulseOnly) {
  if (!BeginFlatView(view)) return;
  ViewInfo& v = View(view);
  const int mode = v.ViewMode;
  const ViewFrame frame = Frame();
  // `up` is the flat direction (0, -1), the negative of the view's down, so `forward = right x up`
  // follows from these two alone.
  const Vector3 right = ::FlatTo3D({1, 0}, mode, false, frame), up = ::FlatTo3D({0, -1}, mode, false, frame);
  const Vector3 topLeft = ViewToWorld({0, 0}, v, false, frame);
  const Vector3 bottomRight = ViewToWorld({v.DrawWidth, v.DrawHeight}, v, false, frame);
  // `h` and `vert` are the 3D component indices of the view's across and down dimensions; the
  // corners' components along them give the pass's world edges.
  const int h = ::FlatTo3DDimIndex(mode, 0), vert = ::FlatTo3DDimIndex(mode, 1);
  ViewPass pass{ViewKind::kFlat, view, v, v.ViewSurface, m_Shell.Display().OrthogonalCamera};
  pass.left = Component(topLeft, h);
  pass.right = Component(bottomRight, h);
  pass.top = Component(topLeft, vert);
  pass.bottom = Component(bottomRight, vert);
  // The spans take absolute values because a view's world coordinate can fall as its pixels grow,
  // making `right` less than `left`.
  pass.span = {std::fabs(pass.right - pass.left), std::fabs(pass.bottom - pass.top)};
  pass.target = frame.ViewTarget;
  pass.forward = Cross(right, up);
  pass.across = right;
  pass.up = up;
  const EditorShaders& s = m_Shell.Resources().Shaders;
  pass.wireShaders = {s.ShaderWire, s.ShaderWireSelection};
  // Layers run in this order, each over the ones before; a non-null first entry is the display
  // option or tool state the layer waits for, a null one always draws.
  static constexpr ViewLayer kLayers[] = {
      {nullptr, &ModelViews::FillFlatBackground},
      {nullptr, &ModelViews::DrawOriginLines},
      {&ModelViews::ShowsBounds, &ModelViews::DrawBounds},
      {nullptr, &ModelViews::PlaceFlatCamera},
      {&ModelViews::ShowsModel, &ModelViews::DrawWireframe},
      {&ModelViews::ShowsBones, &ModelViews::DrawBones},
      {&ModelViews::ShowsShapes, &ModelViews::RenderShapes},
      {nullptr, &ModelViews::DrawPolygonPreview},
      {nullptr, &ModelViews::DrawDrawTarget},
      {&ModelViews::ShowsProjection, &ModelViews::DrawProjectionMarker},
      {nullptr, &ModelViews::DrawFlatAxes},
      {nullptr, &ModelViews::DrawToolFeedback},
      {&ModelViews::PlacesShape, &ModelViews::RenderShapePreview},
  };
  // The draw target is this view's pulse, so it and every layer listed after it must stay drawable
  // over the kept picture beneath.
  RunPulsingLayers(pass, kLayers, &ModelViews::DrawDrawTarget, pulseOnly);
}

// The grid over the visible rectangle while the tools align to it, else black.
void ModelViews::FillFlatBackground(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const float grid = GridSize();
  // Pixels per grid cell: the draw width over the number of cells across the span, e.g. width 800,
  // span 4, grid 0.25 gives 16 cells and 50 pixels each.
  const float cell = pass.v.DrawWidth / (pass.span.X / grid);
  const float h0 = pass.left, h1 = pass.right, v0 = pass.top, v1 = pass.bottom;
  const int surface = pass.surface;
  // When `GridTexturePixels` gives 0 or less, or the tools don't align to the grid, the view is
  // filled black instead.
  const int gridPixels = GridTexturePixels(cell);
  if (gridPixels > 0 && Options().AlignToGrid) {
    engine.Draw_GiveInputSurface(0, GridTexture(m_Shell.Resources().Textures, gridPixels));
    Check();
    engine.Draw_GiveInputColor(0.18f, 0.18f, 0.18f, 1);
    Check();
    // World edges divided by the grid size put one UV unit on each cell, e.g. a left edge of -1
    // with grid 0.25 becomes u = -4.
    engine.Draw_GiveInputSourceRectangleUV1(h0 / grid, h1 / grid, v0 / grid, v1 / grid);
    Check();
    engine.Draw_RenderQuad(surface, m_Shell.Resources().Shaders.ShaderFullQuad1Tex, 0, 0, 1, 0, 0, 1, 0);
    Check();
  } else {
    engine.DrawSurface_FillWithColor(surface, 0, 0, 0, 1);
    Check();
  }
}

void ModelViews::DrawOriginLines(ViewPass& pass) {
  const int view = pass.view;
  // The world origin projected into the view; both grey lines cross the whole view through it.
  const Vector2 origin = PointToView({}, view);
  m_Overlay.DrawVerticalLineInView(view, origin, 3, {0.5f, 0.5f, 0.5f, 1}, true, false);
  m_Overlay.DrawHorizontalLineInView(view, origin, 3, {0.5f, 0.5f, 0.5f, 1}, true, false);
}

// The bound, raw (blue) and multiplied (red).
void ModelViews::DrawBounds(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const GlobalData& data = m_Shell.Data();
  const int view = pass.view;
  const ViewInfo& v = pass.v;
  const Vector2 origin = PointToView({}, view);
  Overlay& o = m_Overlay;
  // The multiplier scales the second, red bound; the blue one is the raw bound.
  const float m = engine.Model_GetBoundMultiplier(data.Model);
  Check();
  engine.Model_GetCullingName_OutSB(data.Model);
  const WString culling = m_Shell.Shell().ReceiveString();
  Check();
  // Only the culling names "Radius" and "AABB" draw a bound; any other name draws nothing.
  if (culling == u"Radius") {
    const float r = engine.Model_GetBoundingSphereRadius(data.Model);
    Check();
    // The radius becomes a view length, plus 15 view units.
    o.DrawCircleInView(view, origin, LengthToView(r, v) + 15, 2, {0, 0, 1, 1});
    o.DrawCircleInView(view, origin, LengthToView(r * m, v) + 15, 2, {1, 0, 0, 1});
  } else if (culling == u"AABB") {
    const Vector3 a = GetV3(&QUELMFacade::Model_GetBoundingBoxMinimum_OutV3, data.Model);
    const Vector3 b = GetV3(&QUELMFacade::Model_GetBoundingBoxMaximum_OutV3, data.Model);
    o.DrawRectangleInView(view, PointToView(a, view), PointToView(b, view), 2, {0, 0, 1, 1});
    // The multiplied box scales both corners about the world origin, not about the box's centre.
    o.DrawRectangleInView(view, PointToView(a * m, view), PointToView(b * m, view), 2, {1, 0, 0, 1});
  }
}

void ModelViews::DrawBones(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const GlobalData& data = m_Shell.Data();
  const ToolState& tool = State();
  const int view = pass.view;
  Overlay& o = m_Overlay;
  EngineShell& shell = m_Shell.Shell();
  // `selected` is the bone list's index, compared directly against bone indices.
  const int bones = shell.GetBoneCount(data.Model), selected = Controls().ListIndex(FormControl::listBones);
  auto objectPos = [&](int b) { return GetV3(&QUELMFacade::Model_Bone_GetObjectSpacePos_OutV3, data.Model, b); };
  auto axis = [&](void (QUELMFacade::*get)(int, int), int b) { return GetV3(get, data.Model, b); };
  for (int b = 0; b < bones; ++b) {
    const Vector3 p = objectPos(b);
    const Vector3 y = axis(&QUELMFacade::Model_Bone_GetYAxis_OutV3, b);
    const Vector3 z = axis(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
    const float l = engine.Model_Bone_GetLength(data.Model, b);
    Check();
    // `s` is the bone's start, `e` its end along Z by its length, and `yt` the tip of its unit Y
    // axis, all in view coordinates.
    const Vector2 s = PointToView(p, view), e = PointToView(p + z * l, view), yt = PointToView(p + y, view);
    const Vector2 mid = (s + e) / 2;
    const int parent = shell.GetBoneParent(data.Model, b);
    Vector4 c{0, 120 / 255.0f, 120 / 255.0f, 1};
    // White wins while the bone tool is active and the bone is hovered, or is `BoneA` while
    // `LeftDown2D` holds; else the list's selection is brighter cyan, else dark teal.
    if (tool.BoneToolActive && (b == tool.HoveredBone || (b == tool.BoneA && tool.LeftDown2D))) c = kWhite;
    else if (b == selected) c = {0, 200 / 255.0f, 200 / 255.0f, 1};
    // A bone with a parent gets a thin dashed link from the middle of the parent (half its length
    // along its Z) to this bone's start.
    if (parent > -1) {
      const Vector3 q = objectPos(parent);
      const Vector3 pz = axis(&QUELMFacade::Model_Bone_GetZAxis_OutV3, parent);
      const float pl = engine.Model_Bone_GetLength(data.Model, parent);
      Check();
      o.DrawLineInView(view, PointToView(q + pz * (pl * 0.5f), view), s, 1.7f, c, true);
    }
    // A thick first half and a thinner second half show the bone's direction from start to end.
    o.DrawLineInView(view, s, mid, 5, c, false);
    o.DrawLineInView(view, mid, e, 3, c, false);
    // The "z" label sits 90 units beyond the end on the side away from the start.
    o.DrawTextInView(view, u"z", e.X < s.X ? e.X - 90 : e.X + 90, e.Y - 120, c);
    Vector2 dir = yt - s;
    const float len = std::sqrt(dir.X * dir.X + dir.Y * dir.Y);
    // The projected Y axis has no length when it points along the view's depth; then no Y arrow or
    // label is drawn.
    if (len > 0.00001f) {
      dir = dir / len;
      // `n` is `dir` turned by a right angle; the arrowhead's two barbs go 60 back and 60 to
      // either side of the tip, 240 from the middle.
      const Vector2 n{dir.Y, -dir.X};
      const Vector2 t = mid + dir * 240;
      o.DrawLineInView(view, mid, t, 1.7f, c, true);
      o.DrawLineInView(view, t, t - dir * 60 + n * 60, 1.7f, c, true);
      o.DrawLineInView(view, t, t - dir * 60 - n * 60, 1.7f, c, true);
      o.DrawTextInView(view, u"y", dir.X < 0 ? t.X - 90 : t.X + 90, t.Y - 120, c);
    }
    // Root bones (parent -1) get a cyan cross 120 units wide over their start.
    if (parent == -1) {
      const Vector4 cyan{0, 1, 1, 1};
      o.DrawLineInView(view, {s.X - 60, s.Y - 60}, {s.X + 60, s.Y + 60}, 5, cyan, false);
      o.DrawLineInView(view, {s.X - 60, s.Y + 60}, {s.X + 60, s.Y - 60}, 5, cyan, false);
    }
  }
}

// The points of the polygon being made, its outline in the tool's order and the lines to the cursor.
void ModelViews::DrawPolygonPreview(ViewPass& pass) {
  const ToolState& tool = State();
  const ToolOptions& options = Options();
  const int view = pass.view;
  Overlay& o = m_Overlay;
  // The count is clamped to the stored points so `P(i)` never indexes past the vector, even if
  // `PolygonPointCount` runs ahead of it.
  const int n = std::clamp<int>(tool.PolygonPointCount, 0, int(tool.PolygonPoints.size()));
  if (tool.Tool == kToolPolygon && n >= 1) {
    const Vector4 blue{0, 0, 1, 1}, darkBlue{0, 0, 0.5f, 1};
    auto P = [&](int i) { return PointToView(tool.PolygonPoints[size_t(i)], view); };
    const Vector2 c = PointToView(tool.Cursor3D, view);
    // Order 0 is a fan from point 0: for n = 4, dark diagonals 0-2 and 0-3, edges 0-1, 1-2 and
    // 2-3, and cursor lines to points 0 and 3.
    if (options.PolygonOrder == 0) {
      for (int i = 2; i <= n - 1; ++i) o.DrawLineInView(view, P(0), P(i), 2, darkBlue, true);
      for (int i = 1; i <= n - 1; ++i) o.DrawLineInView(view, P(i - 1), P(i), 3, blue, true);
      o.DrawLineInView(view, c, P(0), 1.5f, kWhite, true);
      if (n >= 2) o.DrawLineInView(view, c, P(n - 1), 3, kWhite, false);
    } else if (options.PolygonOrder == 1) {
      for (int i = 2; i <= n - 2; ++i) o.DrawLineInView(view, P(i - 1), P(i), 2, darkBlue, true);
      if (n >= 2) o.DrawLineInView(view, P(0), P(1), 3, blue, true);
      for (int i = 2; i <= n - 1; ++i) o.DrawLineInView(view, P(i), P(i - 2), 3, blue, true);
      if (n >= 3) o.DrawLineInView(view, P(n - 1), P(n - 2), 3, blue, true);
      o.DrawLineInView(view, c, P(n - 1), 1.5f, kWhite, true);
      if (n >= 2) o.DrawLineInView(view, c, P(n - 2), 3, kWhite, false);
    }
    for (int i = 0; i < n; ++i) {
      o.DrawCircleInView(view, P(i), 45, 3, blue);
      // With `Edges` on, each point also shows a line to itself moved by `ExtrudeOffset`.
      if (options.Edges)
        o.DrawLineInView(view, P(i), PointToView(tool.PolygonPoints[size_t(i)] + tool.ExtrudeOffset, view), 3, blue, false);
    }
  }
}

// The draw target, pulsing while its tool is chosen.
void ModelViews::DrawDrawTarget(ViewPass& pass) {
  const ToolState& tool = State();
  const int view = pass.view;
  const Vector2 target = PointToView(Frame().DrawTarget, view);
  // While its tool is chosen, alpha swings between 0.2 and 1.0 on `PulseClock`, which advances in
  // steps of a fifth of a second, so the alpha changes only once per step.
  const float alpha = tool.Tool == kToolDrawTarget ? 0.6f + 0.4f * std::sin(8 * PulseClock()) : 0.4f;
  m_Overlay.DrawVerticalLineInView(view, target, 3, {0.7f, 0.7f, 0, alpha}, false, true);
  m_Overlay.DrawHorizontalLineInView(view, target, 3, {0.7f, 0.7f, 0, alpha}, false, true);
}

// The planar projection's plane as a white outline.
void ModelViews::DrawProjectionMarker(ViewPass& pass) {
  const int view = pass.view;
  const int marker = m_Shell.Display().PlaneInstance;
  // The plane instance's position and half axes give the four corners; `(i + 1) % 4` joins the
  // last corner back to the first.
  const Vector3 pm = GetV3(&QUELMFacade::Instance_GetPosition_OutV3, marker);
  const Vector3 x = GetV3(&QUELMFacade::Instance_GetXAxis_OutV3, marker) * 0.5f;
  const Vector3 y = GetV3(&QUELMFacade::Instance_GetYAxis_OutV3, marker) * 0.5f;
  const Vector3 k[4] = {pm + x - y, pm - x - y, pm - x + y, pm + x + y};
  for (int i = 0; i < 4; ++i)
    m_Overlay.DrawLineInView(view, PointToView(k[i], view), PointToView(k[(i + 1) % 4], view), 3, kWhite, false);
}

// The axis indicator in the lower left corner: the model axes along the view's right and up.
void ModelViews::DrawFlatAxes(ViewPass& pass) {
  // With inward -1 the corner point is (300, height - 300) near the bottom; the labels' positions
  // are likewise measured up from the bottom edge.
  const float height = pass.v.DrawHeight;
  DrawAxisArrows(pass.view, height, -1, {AxisName(pass.across), AxisColor(pass.across), {700, height - 320}},
                 {AxisName(pass.up), AxisColor(pass.up), {150, height - 850}});
}
