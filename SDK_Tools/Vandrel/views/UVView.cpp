// The two texture-coordinate views: the background texture over the visible UV range, the grid,
// the wireframe laid out in UV space in two passes, the texture tabs, the axis arrows and the
// feedback of the tools that work in UV space.
#include <QTime>
#include <cmath>

#include "SDK_Tools/Vandrel/views/ModelViews.h"

void ModelViews::RenderUVView(int view) {
  if (!BeginFlatView(view)) return;
  const GlobalData& data = m_Shell.Data();
  QUELMFacade& engine = m_Shell.Engine();
  ViewInfo& v = View(view);
  const int surface = v.ViewSurface;
  const Vector2 a = ::ViewToUV({0, 0}, v), b = ::ViewToUV(v.Center * 2, v);
  const EditorShaders& s = m_Shell.Resources().Shaders;
  const EditorTextures& t = m_Shell.Resources().Textures;

  engine.DrawSurface_FillWithColor(surface, 0.3f, 0.4f, 0.5f, 1);
  Check();
  // The background samples exactly the visible UV range: UV 0 to 1 is one copy of the texture.
  if (v.BackgroundTexture > 0) {
    engine.Draw_GiveInputSurface(0, v.BackgroundTexture);
    Check();
  }
  engine.Draw_GiveInputSourceRectangleUV1(a.X, b.X, a.Y, b.Y);
  Check();
  engine.Draw_GiveInputColor(0.5f, 0.5f, 0.5f, 0.2f);
  Check();
  const float grid = GridSize();
  const float cell = v.DrawWidth / (std::fabs(b.X - a.X) / grid);
  const int gridPixels = GridTexturePixels(cell);
  if (gridPixels > 0 && Options().AlignToGrid) {
    engine.Draw_GiveInputSurface(1, GridTexture(t, gridPixels));
    Check();
    engine.Draw_GiveInputSourceRectangleUV2(a.X / grid, b.X / grid, a.Y / grid, b.Y / grid);
    Check();
    engine.Draw_RenderQuad(surface, s.ShaderFullQuadAddBorder2Tex, 0, 0, 1, 0, 0, 1, 0);
  } else {
    engine.Draw_RenderQuad(surface, s.ShaderFullQuadBorder1Tex, 0, 0, 1, 0, 0, 1, 0);
  }
  Check();

  int wire = 0, selection = 0;
  if (v.ViewMode == kViewUV1) {
    wire = s.ShaderWireUV1;
    selection = s.ShaderWireSelectionUV1;
  } else if (v.ViewMode == kViewUV2) {
    wire = s.ShaderWireUV2;
    selection = s.ShaderWireSelectionUV2;
  } else {
    MsgBox(u"This view is not drawing in UV space.", MB_OK | MB_ICONERROR, u"Error!");
    return;
  }

  if (Checked(FormControl::chShowModel, true)) {
    const float d = (engine.Enviroment_GetFarClipPlane() - engine.Enviroment_GetNearClipPlane()) / 2;
    Check();
    const int camera = m_Shell.Display().OrthogonalCamera;
    engine.Camera_Place(camera, v.UVCenter.X, v.UVCenter.Y, d, v.UVCenter.X, v.UVCenter.Y, 0, 0, -1, 0);
    Check();
    engine.Camera_SetHalfWidth(camera, std::fabs(b.X - a.X) / 2);
    Check();
    engine.Camera_SetHalfHeight(camera, std::fabs(b.Y - a.Y) / 2);
    Check();
    const int parts = m_Shell.GetPartCount(), active = m_Shell.Panels().ActivePart();
    for (int pass = 0; pass < 2; ++pass)
      for (int p = 0; p < parts; ++p) {
        if (!IsPartVisible(p)) continue;
        const float f = p == active ? 1.0f : 0.5f;
        engine.Camera_RenderInstance(camera, surface, data.ModelInstance[2], pass == 0 ? wire : selection, 1, 2, 0, 0, f,
                                     pass == 0 ? 0 : f, 1, p);
        Check();
      }
  }

  if (Controls().ListCount(FormControl::fileSelectTexture) > 1) {
    const std::array<WString, 16> names = PartTextureNames();
    const float now = float(QTime::currentTime().msecsSinceStartOfDay()) / 1000;
    for (int c = 0; c < 16; ++c) {
      if (names[size_t(c)].empty()) continue;
      const bool chosen = c == v.BackgroundIndex;
      const float k = (std::sin(5 * now) + 2) / 3;
      const Vector4 colour = chosen ? Vector4{k, k, 0, 1} : Vector4{0.5f, 0.5f, 0.5f, 1};
      const ViewRect& tab = v.BackgroundButtons[size_t(c)];
      m_Overlay.DrawViewTexture(view, chosen ? t.TextureButtonDown : t.TextureButtonUp, tab.Left, tab.Top,
                                tab.Left + tab.Width, tab.Top + tab.Height);
      m_Overlay.DrawTextInView(view, names[size_t(c)], tab.Left + tab.Width, tab.Top + tab.Height / 2, colour);
    }
  }

  const Vector4 red{1, 0, 0, 1}, green{0, 1, 0, 1};
  m_Overlay.DrawTextInView(view, u"u", 700, 300, red);
  m_Overlay.DrawLineInView(view, {360, 300}, {700, 300}, 5, red, true);
  m_Overlay.DrawTextInView(view, u"v", 180, 810, green);
  m_Overlay.DrawLineInView(view, {300, 360}, {300, 700}, 5, green, true);

  // Tool feedback, placed with the active view's mapping in every UV view.
  const ToolState& tool = State();
  const int activeMode = Mode(tool.ActiveView);
  if (activeMode < 0) return;
  const ViewInfo& active = View(tool.ActiveView);
  const Vector2 start = ::UVToView(tool.DragStartUV, active), cursor = ::UVToView(tool.CursorUV, active);
  const bool isActive = view == tool.ActiveView;
  if (tool.Tool == kToolRotate && tool.LeftDownUV) {
    if (isActive) m_Overlay.DrawRotationIndicator(view, start, tool.RotateAngle, 600);
    return;
  }
  if (tool.ToolUsesAlignment && (activeMode == kViewUV1 || activeMode == kViewUV2))
    m_Overlay.DrawFilledCircleInView(view, tool.Tool == kToolScale && tool.LeftDownUV ? start : cursor, 90, kWhite);
  if (isActive && tool.Tool == kToolMirror) {
    if (Options().MirrorDirection == 0) m_Overlay.DrawVerticalLineInView(view, cursor, 1.8f, kWhite, true, false);
    else if (Options().MirrorDirection == 1) m_Overlay.DrawHorizontalLineInView(view, cursor, 1.8f, kWhite, true, false);
  }
  if (tool.ToolAction == kUVRectangle) {
    m_Overlay.DrawRectangleInView(view, start, cursor, 2, kWhite);
    const Vector2 at{std::fmin(start.X, cursor.X), std::fmin(start.Y, cursor.Y) + 150};
    if (tool.ShiftState == 2) m_Overlay.DrawTextInView(view, u"Include", at.X, at.Y, kWhite);
    else if (tool.ShiftState == 4) m_Overlay.DrawTextInView(view, u"Exclude", at.X, at.Y, kWhite);
  }
}
