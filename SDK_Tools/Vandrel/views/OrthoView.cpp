// The six flat views: grid or black background, origin lines, bound, wireframe in two passes,
// bones, collision shapes, the polygon preview, the draw target, the projection marker, the axis
// indicator, the tool's feedback and the shape preview, each layer over the ones before.
#include <algorithm>
#include <cmath>

#include "SDK_Tools/Vandrel/views/ModelViews.h"

void ModelViews::RenderOrthoView(int view) {
  if (!BeginFlatView(view)) return;
  const GlobalData& data = m_Shell.Data();
  QUELMFacade& engine = m_Shell.Engine();
  ViewInfo& v = View(view);
  const int mode = v.ViewMode, surface = v.ViewSurface;
  const ViewFrame frame = Frame();
  const Vector3 right = ::FlatTo3D({1, 0}, mode, false, frame), up = ::FlatTo3D({0, -1}, mode, false, frame);
  const Vector3 depth = Cross(right, up);
  const Vector3 topLeft = ViewToWorld({0, 0}, v, false, frame);
  const Vector3 bottomRight = ViewToWorld({v.DrawWidth, v.DrawHeight}, v, false, frame);
  const int h = ::FlatTo3DDimIndex(mode, 0), vert = ::FlatTo3DDimIndex(mode, 1);
  const float h0 = Component(topLeft, h), h1 = Component(bottomRight, h);
  const float v0 = Component(topLeft, vert), v1 = Component(bottomRight, vert);
  const float grid = GridSize();
  const float cell = v.DrawWidth / (std::fabs(h0 - h1) / grid);
  const ToolState& tool = State();
  const ToolOptions& options = Options();
  Overlay& o = m_Overlay;

  // 1. Background.
  const int gridPixels = GridTexturePixels(cell);
  if (gridPixels > 0 && options.AlignToGrid) {
    engine.Draw_GiveInputSurface(0, GridTexture(m_Shell.Resources().Textures, gridPixels));
    Check();
    engine.Draw_GiveInputColor(0.18f, 0.18f, 0.18f, 1);
    Check();
    engine.Draw_GiveInputSourceRectangleUV1(h0 / grid, h1 / grid, v0 / grid, v1 / grid);
    Check();
    engine.Draw_RenderQuad(surface, m_Shell.Resources().Shaders.ShaderFullQuad1Tex, 0, 0, 1, 0, 0, 1, 0);
    Check();
  } else {
    engine.DrawSurface_FillWithColor(surface, 0, 0, 0, 1);
    Check();
  }

  // 2. Origin lines.
  const Vector2 origin = PointToView({}, view);
  o.DrawVerticalLineInView(view, origin, 3, {0.5f, 0.5f, 0.5f, 1}, true, false);
  o.DrawHorizontalLineInView(view, origin, 3, {0.5f, 0.5f, 0.5f, 1}, true, false);

  // 3. Bound, raw (blue) and multiplied (red).
  if (Checked(FormControl::chShowBounds, false)) {
    const float m = engine.Model_GetBoundMultiplier(data.Model);
    Check();
    engine.Model_GetCullingName_OutSB(data.Model);
    const WString culling = m_Shell.Shell().ReceiveString();
    Check();
    if (culling == u"Radius") {
      const float r = engine.Model_GetBoundingSphereRadius(data.Model);
      Check();
      o.DrawCircleInView(view, origin, LengthToView(r, v) + 15, 2, {0, 0, 1, 1});
      o.DrawCircleInView(view, origin, LengthToView(r * m, v) + 15, 2, {1, 0, 0, 1});
    } else if (culling == u"AABB") {
      engine.Model_GetBoundingBoxMinimum_OutV3(data.Model);
      const Vector3 a = ReadV3();
      Check();
      engine.Model_GetBoundingBoxMaximum_OutV3(data.Model);
      const Vector3 b = ReadV3();
      Check();
      o.DrawRectangleInView(view, PointToView(a, view), PointToView(b, view), 2, {0, 0, 1, 1});
      o.DrawRectangleInView(view, PointToView(a * m, view), PointToView(b * m, view), 2, {1, 0, 0, 1});
    }
  }

  // 4. The camera covers exactly the model rectangle of the view.
  const float d = (engine.Enviroment_GetFarClipPlane() - engine.Enviroment_GetNearClipPlane()) / 2;
  Check();
  const int camera = m_Shell.Display().OrthogonalCamera;
  const Vector3 eye = frame.ViewTarget - depth * d;
  engine.Camera_Place(camera, eye.X, eye.Y, eye.Z, frame.ViewTarget.X, frame.ViewTarget.Y, frame.ViewTarget.Z, up.X, up.Y, up.Z);
  Check();
  engine.Camera_SetHalfWidth(camera, std::fabs(h1 - h0) / 2);
  Check();
  engine.Camera_SetHalfHeight(camera, std::fabs(v1 - v0) / 2);
  Check();

  // 5. Wireframe: every visible part, then every visible part's selection.
  if (Checked(FormControl::chShowModel, true)) {
    const int parts = m_Shell.GetPartCount(), active = m_Shell.Panels().ActivePart();
    const EditorShaders& s = m_Shell.Resources().Shaders;
    for (int pass = 0; pass < 2; ++pass)
      for (int p = 0; p < parts; ++p) {
        if (!IsPartVisible(p)) continue;
        const float f = p == active ? 1.0f : 0.5f;
        engine.Camera_RenderInstance(camera, surface, data.ModelInstance[2], pass == 0 ? s.ShaderWire : s.ShaderWireSelection,
                                     1, 2, 0, 0, f, pass == 0 ? 0 : f, 1, p);
        Check();
      }
  }

  // 6. Bones.
  if (Checked(FormControl::chShowBones, true)) {
    EngineShell& shell = m_Shell.Shell();
    const int bones = shell.GetBoneCount(data.Model), selected = Controls().ListIndex(FormControl::listBones);
    auto objectPos = [&](int b) {
      engine.Model_Bone_GetObjectSpacePos_OutV3(data.Model, b);
      const Vector3 p = ReadV3();
      Check();
      return p;
    };
    auto axis = [&](void (QUELMFacade::*get)(int, int), int b) {
      (engine.*get)(data.Model, b);
      const Vector3 a = ReadV3();
      Check();
      return a;
    };
    for (int b = 0; b < bones; ++b) {
      const Vector3 p = objectPos(b);
      const Vector3 y = axis(&QUELMFacade::Model_Bone_GetYAxis_OutV3, b);
      const Vector3 z = axis(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
      const float l = engine.Model_Bone_GetLength(data.Model, b);
      Check();
      const Vector2 s = PointToView(p, view), e = PointToView(p + z * l, view), yt = PointToView(p + y, view);
      const Vector2 mid = (s + e) / 2;
      const int parent = engine.Model_Bone_GetParentIndex(data.Model, b);
      Check();
      Vector4 c{0, 120 / 255.0f, 120 / 255.0f, 1};
      if (tool.BoneToolActive && (b == tool.HoveredBone || (b == tool.BoneA && tool.LeftDown2D))) c = kWhite;
      else if (b == selected) c = {0, 200 / 255.0f, 200 / 255.0f, 1};
      if (parent > -1) {
        const Vector3 q = objectPos(parent);
        const Vector3 pz = axis(&QUELMFacade::Model_Bone_GetZAxis_OutV3, parent);
        const float pl = engine.Model_Bone_GetLength(data.Model, parent);
        Check();
        o.DrawLineInView(view, PointToView(q + pz * (pl * 0.5f), view), s, 1.7f, c, true);
      }
      o.DrawLineInView(view, s, mid, 5, c, false);
      o.DrawLineInView(view, mid, e, 3, c, false);
      o.DrawTextInView(view, u"z", e.X < s.X ? e.X - 90 : e.X + 90, e.Y - 120, c);
      Vector2 dir = yt - s;
      const float len = std::sqrt(dir.X * dir.X + dir.Y * dir.Y);
      if (len > 0.00001f) {
        dir = dir / len;
        const Vector2 n{dir.Y, -dir.X};
        const Vector2 t = mid + dir * 240;
        o.DrawLineInView(view, mid, t, 1.7f, c, true);
        o.DrawLineInView(view, t, t - dir * 60 + n * 60, 1.7f, c, true);
        o.DrawLineInView(view, t, t - dir * 60 - n * 60, 1.7f, c, true);
        o.DrawTextInView(view, u"y", dir.X < 0 ? t.X - 90 : t.X + 90, t.Y - 120, c);
      }
      const int parentAgain = engine.Model_Bone_GetParentIndex(data.Model, b);
      Check();
      if (parentAgain == -1) {
        const Vector4 cyan{0, 1, 1, 1};
        o.DrawLineInView(view, {s.X - 60, s.Y - 60}, {s.X + 60, s.Y + 60}, 5, cyan, false);
        o.DrawLineInView(view, {s.X - 60, s.Y + 60}, {s.X + 60, s.Y - 60}, 5, cyan, false);
      }
    }
  }

  // 7. Collision shapes.
  if (Checked(FormControl::chShowShapes, true)) RenderShapes(camera, surface, view, false);

  // 8. Polygon preview.
  const int n = std::clamp<int>(tool.PolygonPointCount, 0, int(tool.PolygonPoints.size()));
  if (tool.Tool == kToolPolygon && n >= 1) {
    const Vector4 blue{0, 0, 1, 1}, darkBlue{0, 0, 0.5f, 1};
    auto P = [&](int i) { return PointToView(tool.PolygonPoints[size_t(i)], view); };
    const Vector2 c = PointToView(tool.Cursor3D, view);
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
      if (options.Edges)
        o.DrawLineInView(view, P(i), PointToView(tool.PolygonPoints[size_t(i)] + tool.ExtrudeOffset, view), 3, blue, false);
    }
  }

  // 9. Draw target, pulsing while its tool is chosen.
  const Vector2 target = PointToView(frame.DrawTarget, view);
  const float alpha = tool.Tool == kToolDrawTarget ? 0.6f + 0.4f * std::sin(8 * Clock()) : 0.4f;
  o.DrawVerticalLineInView(view, target, 3, {0.7f, 0.7f, 0, alpha}, false, true);
  o.DrawHorizontalLineInView(view, target, 3, {0.7f, 0.7f, 0, alpha}, false, true);

  // 10. Planar-projection marker.
  if (tool.ProjectionToolActive) {
    const int marker = m_Shell.Display().PlaneInstance;
    engine.Instance_GetPosition_OutV3(marker);
    const Vector3 pm = ReadV3();
    Check();
    engine.Instance_GetXAxis_OutV3(marker);
    const Vector3 x = ReadV3() * 0.5f;
    Check();
    engine.Instance_GetYAxis_OutV3(marker);
    const Vector3 y = ReadV3() * 0.5f;
    Check();
    const Vector3 k[4] = {pm + x - y, pm - x - y, pm - x + y, pm + x + y};
    for (int i = 0; i < 4; ++i)
      o.DrawLineInView(view, PointToView(k[i], view), PointToView(k[(i + 1) % 4], view), 3, kWhite, false);
  }

  // 11. Axis indicator in the lower left corner.
  const float height = v.DrawHeight;
  const Vector4 rightColour = AxisColor(right), upColour = AxisColor(up);
  o.DrawTextInView(view, AxisName(right), 700, height - 320, rightColour);
  o.DrawLineInView(view, {360, height - 300}, {700, height - 300}, 5, rightColour, true);
  o.DrawTextInView(view, AxisName(up), 150, height - 850, upColour);
  o.DrawLineInView(view, {300, height - 360}, {300, height - 700}, 5, upColour, true);

  // 12. The tool's feedback; the rotate tool's drag shows its indicator alone.
  const bool activeView = view == tool.ActiveView;
  if (tool.Tool == kToolRotate && tool.LeftDown2D) {
    if (activeView) o.DrawRotationIndicator(view, PointToView(tool.DragStart3D, view), tool.RotateAngle, 600);
  } else {
    const Vector2 a = PointToView(tool.Cursor3D, view), b = PointToView(tool.DragStart3D, view);
    const int activeMode = Mode(tool.ActiveView);
    if (tool.ToolUsesAlignment && activeMode >= kViewLeft && activeMode <= kViewFront)
      o.DrawFilledCircleInView(view, tool.Tool == kToolScale && tool.LeftDown2D ? b : a, 90, kWhite);
    if (activeView && tool.Tool == kToolMirror) {
      if (options.MirrorDirection == 0) o.DrawVerticalLineInView(view, a, 1.8f, kWhite, true, false);
      else if (options.MirrorDirection == 1) o.DrawHorizontalLineInView(view, a, 1.8f, kWhite, true, false);
    }
    const int phase = tool.ToolAction;
    if (phase == kDepthDrag || phase == kBoneDrag) {
      o.DrawLineInView(view, a, b, 1.5f, kWhite, true);
    } else if (phase == kRectangle || phase == kShapeSize || phase == kShapeDepth) {
      o.DrawRectangleInView(view, a, b, 2, kWhite);
      if (tool.Tool == kToolSelectVertices || tool.Tool == kToolSelectTriangles) {
        const Vector2 at{std::fmin(a.X, b.X), std::fmin(a.Y, b.Y) + 150};
        if (tool.ShiftState == 2) o.DrawTextInView(view, u"Include", at.X, at.Y, kWhite);
        else if (tool.ShiftState == 4) o.DrawTextInView(view, u"Exclude", at.X, at.Y, kWhite);
      }
    }
  }

  // 13. Shape preview.
  if (tool.ShapePlacing) {
    engine.Camera_RenderInstance(camera, surface, m_Shell.Display().ShapePreviewInstance,
                                 m_Shell.Resources().Shaders.ShaderPosition, 1, 0, 0, 1, 1, 1, 0.5f, -1);
    Check();
  }
}
