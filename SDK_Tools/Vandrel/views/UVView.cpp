// The two texture-coordinate views: the background texture over the visible UV range, the grid,
// the wireframe laid out in UV space in two passes, the texture tabs, the axis arrows and the
// feedback of the tools that work in UV space.
#include <cmath>

#include "SDK_Tools/Vandrel/views/ViewLayers.h"

void ModelViews::RenderUVView(int view, bool pulseOnly) {
  if (!BeginFlatView(view)) return;
  ViewInfo& v = View(view);
  const Vector2 a = ::ViewToUV({0, 0}, v), b = ::ViewToUV(v.Center * 2, v);
  ViewPass pass{ViewKind::kUV, view, v, v.ViewSurface, m_Shell.Display().OrthogonalCamera, a.X, b.X, a.Y, b.Y};
  pass.span = {std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)};
  // The camera looks down on the UV plane with V growing downwards.
  pass.target = {v.UVCenter.X, v.UVCenter.Y, 0};
  pass.forward = {0, 0, -1};
  pass.up = {0, -1, 0};
  static constexpr ViewLayer kLayers[] = {
      {nullptr, &ModelViews::FillUVBackground},
      {nullptr, &ModelViews::ChooseUVWireShaders},
      {&ModelViews::ShowsModel, &ModelViews::PlaceFlatCamera},
      {&ModelViews::ShowsModel, &ModelViews::DrawWireframe},
      {nullptr, &ModelViews::DrawTextureTabs},
      {nullptr, &ModelViews::DrawUVAxes},
      {nullptr, &ModelViews::DrawToolFeedback},
  };
  RunPulsingLayers(pass, kLayers, &ModelViews::DrawTextureTabs, pulseOnly);
}

// The background samples exactly the visible UV range: UV 0 to 1 is one copy of the texture;
// the grid is added over it while the tools align to it.
void ModelViews::FillUVBackground(ViewPass& pass) {
  QUELMFacade& engine = m_Shell.Engine();
  const ViewInfo& v = pass.v;
  const int surface = pass.surface;
  const EditorShaders& s = m_Shell.Resources().Shaders;
  engine.DrawSurface_FillWithColor(surface, 0.3f, 0.4f, 0.5f, 1);
  Check();
  if (v.BackgroundTexture > 0) {
    engine.Draw_GiveInputSurface(0, v.BackgroundTexture);
    Check();
  }
  engine.Draw_GiveInputSourceRectangleUV1(pass.left, pass.right, pass.top, pass.bottom);
  Check();
  engine.Draw_GiveInputColor(0.5f, 0.5f, 0.5f, 0.2f);
  Check();
  const float grid = GridSize();
  const float cell = v.DrawWidth / (pass.span.X / grid);
  const int gridPixels = GridTexturePixels(cell);
  if (gridPixels > 0 && Options().AlignToGrid) {
    engine.Draw_GiveInputSurface(1, GridTexture(m_Shell.Resources().Textures, gridPixels));
    Check();
    engine.Draw_GiveInputSourceRectangleUV2(pass.left / grid, pass.right / grid, pass.top / grid, pass.bottom / grid);
    Check();
    engine.Draw_RenderQuad(surface, s.ShaderFullQuadAddBorder2Tex, 0, 0, 1, 0, 0, 1, 0);
  } else {
    engine.Draw_RenderQuad(surface, s.ShaderFullQuadBorder1Tex, 0, 0, 1, 0, 0, 1, 0);
  }
  Check();
}

// The wireframe of the view's texture coordinates; any other mode ends the view here.
void ModelViews::ChooseUVWireShaders(ViewPass& pass) {
  const EditorShaders& s = m_Shell.Resources().Shaders;
  if (pass.v.ViewMode == kViewUV1) {
    pass.wireShaders = {s.ShaderWireUV1, s.ShaderWireSelectionUV1};
  } else if (pass.v.ViewMode == kViewUV2) {
    pass.wireShaders = {s.ShaderWireUV2, s.ShaderWireSelectionUV2};
  } else {
    MsgBox(u"This view is not drawing in UV space.", MB_OK | MB_ICONERROR, u"Error!");
    pass.done = true;
  }
}

// A tab for every texture channel of the active part that has a name; the chosen one pulses.
void ModelViews::DrawTextureTabs(ViewPass& pass) {
  if (Controls().ListCount(FormControl::fileSelectTexture) <= 1) return;
  const EditorTextures& t = m_Shell.Resources().Textures;
  const ViewInfo& v = pass.v;
  const std::array<WString, 16> names = PartTextureNames();
  const float now = PulseClock();
  for (int c = 0; c < 16; ++c) {
    if (names[size_t(c)].empty()) continue;
    const bool chosen = c == v.BackgroundIndex;
    const float k = (std::sin(5 * now) + 2) / 3;
    const Vector4 colour = chosen ? Vector4{k, k, 0, 1} : Vector4{0.5f, 0.5f, 0.5f, 1};
    const ViewRect& tab = v.BackgroundButtons[size_t(c)];
    m_Overlay.DrawViewTexture(pass.view, chosen ? t.TextureButtonDown : t.TextureButtonUp, tab.Left, tab.Top,
                              tab.Left + tab.Width, tab.Top + tab.Height);
    m_Overlay.DrawTextInView(pass.view, names[size_t(c)], tab.Left + tab.Width, tab.Top + tab.Height / 2, colour);
  }
}

// The axis arrows in the upper left corner: U to the right, V down.
void ModelViews::DrawUVAxes(ViewPass& pass) {
  DrawAxisArrows(pass.view, 0, 1, {u"u", {1, 0, 0, 1}, {700, 300}}, {u"v", {0, 1, 0, 1}, {180, 810}});
}
