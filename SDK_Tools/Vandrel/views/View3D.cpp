// The perspective 3D view: the helper instances of the tools, the orbit camera with its
// headlight, the model (whole, or part by part while a drag is previewed) and the collision
// shapes; and the bone animation preview that the timer runs before the views.
#include <QAbstractSlider>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "SDK_Tools/Vandrel/views/ViewLayers.h"

namespace {

// The size of a point helper: a ball of 0.05.
const Vector3 kSmall[3] = {{0.05f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.05f}};

}  // namespace

void ModelViews::Render3DView(int view) {
  if (!m_Shell.Data().ModelOpen) return;  // the surface keeps its last image
  if (m_pTools) {
    m_pTools->UpdateCursor3D();
    m_pTools->UpdateCursorUV();
  }
  ViewInfo& v = View(view);
  ViewPass pass{ViewKind::k3D, view, v, v.ViewSurface, m_Shell.Display().PerspectiveCamera};
  static constexpr ViewLayer kLayers[] = {
      {nullptr, &ModelViews::PlaceToolMarkers},
      {nullptr, &ModelViews::ShowGrids},
      {nullptr, &ModelViews::SetPreviewDetail},
      {nullptr, &ModelViews::PlacePolygonHelpers},
      {nullptr, &ModelViews::PlaceOrbitCamera},
      {nullptr, &ModelViews::RenderModel},
      {&ModelViews::PlacesShape, &ModelViews::RenderShapePreview},
      {&ModelViews::ShowsShapes, &ModelViews::RenderShapes},
  };
  RunLayers(*this, pass, kLayers);
}

// The ball at the aligned cursor while a flat view is active, and the box of a depth drag.
void ModelViews::PlaceToolMarkers(ViewPass&) {
  const DisplayObjects& d = m_Shell.Display();
  const ToolState& tool = State();
  const int activeMode = Mode(tool.ActiveView);
  const bool marker = tool.ToolUsesAlignment && activeMode >= kViewLeft && activeMode <= kViewFront;
  Visibility(d.BallInstance, marker);
  if (marker) Place(d.BallInstance, tool.Cursor3D, kSmall[0], kSmall[1], kSmall[2]);

  const bool dragBox = tool.ToolAction == kDepthDrag;
  Visibility(d.BoxInstance, dragBox);
  if (dragBox) {
    const Vector3 delta = tool.DragStart3D - tool.Cursor3D;
    Place(d.BoxInstance, (tool.DragStart3D + tool.Cursor3D) * 0.5f, {std::fabs(delta.X) / 2 + 0.02f, 0, 0},
          {0, std::fabs(delta.Y) / 2 + 0.02f, 0}, {0, 0, std::fabs(delta.Z) / 2 + 0.02f});
  }
}

// The axis grids by their menus, and the projection plane while its tool is chosen.
void ModelViews::ShowGrids(ViewPass&) {
  const DisplayObjects& d = m_Shell.Display();
  Visibility(d.GridInstanceX, MenuChecked(MenuId::mnuShowXGrid));
  Visibility(d.GridInstanceY, MenuChecked(MenuId::mnuShowYGrid));
  Visibility(d.GridInstanceZ, MenuChecked(MenuId::mnuShowZGrid));
  Visibility(d.PlaneInstance, State().ProjectionToolActive);
}

// The model's instances at the preview's detail level.
void ModelViews::SetPreviewDetail(ViewPass&) {
  for (int instance : m_Shell.Data().ModelInstance) {
    m_Shell.Engine().Instance_SetDetailLevel_Float(instance, m_Shell.Form().PreviewDetailValue);
    Check();
  }
}

// The polygon tool's points as balls and its outline as lines, in the tool's order. While another
// tool is chosen there is no polygon: its helpers are hidden.
void ModelViews::PlacePolygonHelpers(ViewPass&) {
  const DisplayObjects& d = m_Shell.Display();
  const ToolState& tool = State();
  const int n = tool.Tool == kToolPolygon ? std::clamp<int>(tool.PolygonPointCount, 0, int(tool.PolygonPoints.size())) : 0;
  // The helpers keep their visibility from the last render, so only a changed count is sent.
  if (n != m_PolygonShown) {
    for (int i = 0; i < 256; ++i) {
      auto changed = [&](int shownBefore, int shownNow) { return m_PolygonShown < 0 || (i < shownBefore) != (i < shownNow); };
      if (changed(m_PolygonShown, n)) Visibility(d.BallInstances[size_t(i)], i < n);
      if (changed(m_PolygonShown - 1, n - 1)) Visibility(d.LineInstancesA[size_t(i)], i < n - 1);
      if (changed(m_PolygonShown - 2, n - 2)) Visibility(d.LineInstancesB[size_t(i)], i < n - 2);
    }
    m_PolygonShown = n;
  }
  const auto& p = tool.PolygonPoints;
  for (int i = 0; i < n; ++i) Place(d.BallInstances[size_t(i)], p[size_t(i)], kSmall[0], kSmall[1], kSmall[2]);
  const int order = Options().PolygonOrder;
  if (order == 0) {
    for (int i = 1; i < n; ++i) PlaceLineInstance(d.LineInstancesA[size_t(i - 1)], p[size_t(i - 1)], p[size_t(i)], 0.03f);
    for (int i = 2; i < n; ++i) PlaceLineInstance(d.LineInstancesB[size_t(i - 2)], p[0], p[size_t(i)], 0.015f);
  } else if (order == 1) {
    if (n >= 2) PlaceLineInstance(d.LineInstancesA[0], p[0], p[1], 0.03f);
    for (int i = 2; i < n; ++i) PlaceLineInstance(d.LineInstancesA[size_t(i - 1)], p[size_t(i)], p[size_t(i - 2)], 0.04f);
    for (int i = 2; i < n; ++i) PlaceLineInstance(d.LineInstancesB[size_t(i - 2)], p[size_t(i - 1)], p[size_t(i)], 0.015f);
  }
}

// The orbit camera around the view target, with the sun as its headlight.
void ModelViews::PlaceOrbitCamera(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const FormValues& form = m_Shell.Form();
  const float pitch = form.OrbitPitch * kDegrees, yaw = form.OrbitYaw * kDegrees;
  const Vector3 f{std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  const Vector3 up{std::sin(pitch) * std::sin(yaw), std::cos(pitch), std::sin(pitch) * std::cos(yaw)};
  const Vector3 eye = form.ViewTarget - f * form.OrbitDistance;
  engine.Camera_Place(pass.camera, eye.X, eye.Y, eye.Z, form.ViewTarget.X, form.ViewTarget.Y, form.ViewTarget.Z, up.X,
                      up.Y, up.Z);
  Check();
  engine.LightSource_SetDirection(m_Shell.Display().SunLight, f.X, f.Y, f.Z, 0, 1, 0);
  Check();
}

// The scene with the model as it is; while a drag is previewed (or only positions are asked
// for) the scene without the model, then its visible parts by their positions alone.
void ModelViews::RenderModel(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const GlobalData& data = m_Shell.Data();
  const int camera = pass.camera, surface = pass.surface;
  const bool showModel = Checked(FormControl::chShowModel, true);
  const int channel = m_Shell.Panels().ViewShaderChannel();
  if (State().DragPreviewActive || Checked(FormControl::chPositionOnly, false)) {
    Visibility(data.ModelInstance[0], false);
    Visibility(data.ModelInstance[1], false);
    engine.Camera_RenderScene(camera, surface, channel);
    Check();
    if (showModel) {
      const int parts = m_Shell.GetPartCount();
      for (int p = 0; p < parts; ++p) {
        if (!IsPartVisible(p)) continue;
        engine.Camera_RenderInstance(camera, surface, data.ModelInstance[2], m_Shell.Resources().Shaders.ShaderPosition,
                                     0, 0, -1, 1, 1, 1, 1, p);
        Check();
      }
    }
  } else {
    Visibility(data.ModelInstance[0], showModel);
    Visibility(data.ModelInstance[1], showModel && MenuChecked(MenuId::mnuBackFaces));
    engine.Camera_RenderScene(camera, surface, channel);
    Check();
  }
}

void ModelViews::AssignPreviewBoneFrame() {
  const GlobalData& data = m_Shell.Data();
  if (!data.ModelOpen) return;
  const bool preview = Controls().Value(FormControl::scBoneDeviation, 0) >= 1;
  // The red back faces (instance 1) show the same pose as the model they belong to.
  for (int i : {0, 1}) {
    m_Shell.Engine().Instance_AssignBoneFrame(data.ModelInstance[size_t(i)], preview ? data.BoneFrame : 0);
    Check();
  }
}

Matrix3 ModelViews::OrthonormalizeAxes(const Vector3& zHint, const Vector3& yHint) {
  const Vector3 z = Normalized(zHint);
  const Vector3 x = Normalized(Cross(Normalized(yHint), z));
  const Vector3 y = Normalized(Cross(z, x));
  return {x, y, z};
}

void ModelViews::AnimateBoneFrame() {
  const int deviation = Controls().Value(FormControl::scBoneDeviation, 0);
  if (deviation <= 0) return;
  QUELMFacade& engine = m_Shell.Engine();
  EngineShell& shell = m_Shell.Shell();
  const int model = m_Shell.Data().Model, frame = m_Shell.Data().BoneFrame;
  const float d = float(deviation) / 100;
  const int bones = shell.GetBoneCount(model);
  auto lerp = [d](const Vector3& a, const Vector3& b) { return a * (1 - d) + b * d; };
  for (int b = 0; b < bones; ++b) {
    const int parent = shell.GetBoneParent(model, b);
    if (parent == -1) {
      engine.Model_Bone_GetObjectSpacePos_OutV3(model, b);
      Check();
      engine.BoneFrame_SetPosition(frame, b, engine.GetX1(), engine.GetY1(), engine.GetZ1());
      Check();
    }
    const Vector3 y = GetV3(&QUELMFacade::Model_Bone_GetYAxis_OutV3, model, b);
    const Vector3 z = GetV3(&QUELMFacade::Model_Bone_GetZAxis_OutV3, model, b);
    auto wave = [&](float rate) { return std::sin((Clock() + float(b)) * rate); };
    const Vector3 a{wave(2.3578f), wave(1.9572f), wave(1.5427f)};
    const Vector3 bb{wave(1.4725f), wave(2.1845f), wave(2.5633f)};
    const Matrix3 m = OrthonormalizeAxes(lerp(z, bb), lerp(y, a));
    engine.BoneFrame_SetYAxis(frame, b, m.YAxis.X, m.YAxis.Y, m.YAxis.Z);
    Check();
    engine.BoneFrame_SetZAxis(frame, b, m.ZAxis.X, m.ZAxis.Y, m.ZAxis.Z);
    Check();
    const Vector3 u = GetV3(&QUELMFacade::Model_Bone_GetUserData_OutV3, model, b);
    engine.BoneFrame_SetUserData(frame, b, u.X, u.Y, u.Z);
    Check();
  }
  for (int b = 0; b < bones; ++b) {
    const int parent = shell.GetBoneParent(model, b);
    if (parent == -1) continue;
    const Matrix3 m = shell.GetBoneFrameAxes(parent);
    const Vector3 p = GetV3(&QUELMFacade::BoneFrame_GetPosition_OutV3, frame, parent);
    const Vector3 q = GetV3(&QUELMFacade::Model_Bone_GetParentSpacePos_OutV3, model, b);
    const Vector3 global = m.XAxis * q.X + m.YAxis * q.Y + m.ZAxis * q.Z + p;
    engine.BoneFrame_SetPosition(frame, b, global.X, global.Y, global.Z);
    Check();
  }
}
