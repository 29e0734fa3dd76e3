// The render timer's frame, the title bars and copies of the views, the display options and the
// forwarding of Kiv's input to the tools.
#include "SDK_Tools/Vandrel/views/ModelViews.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "SDK_Tools/Vandrel/foundation/InstancePlacement.h"
#include "SDK_Tools/Vandrel/views/ViewLayers.h"

ModelViews::ModelViews(EditorShell& shell) : EditorViews(shell), m_Overlay(shell, [this] { return ControlSize(); }) {
  ConnectMenus();
}

void ModelViews::ResetViews() {
  FormValues& form = m_Shell.Form();
  form.ViewTarget = Vector3{};
  form.DrawTarget = Vector3{};
  form.OrbitPitch = 45;
  form.OrbitYaw = 0;
  form.OrbitDistance = 3;
  for (ViewInfo& view : form.Views) {
    view.Zoom = 8;
    view.UVCenter = Vector2{0.5f, 0.5f};
  }
  ConnectControls();
}

void ModelViews::UpdateViewScale(int view) {
  ViewInfo& v = View(view);
  v.Center = Vector2{v.DrawWidth / 2, v.DrawHeight / 2};
  v.Scale = std::sqrt(v.DrawWidth * v.DrawWidth + v.DrawHeight * v.DrawHeight) / v.Zoom;
}

bool ModelViews::IsPartVisible(int part) {
  QUELMFacade& engine = m_Shell.Engine();
  const int model = m_Shell.Data().Model;
  const int level = m_Shell.Form().PreviewDetailLevel;
  const bool inRange = engine.Model_Part_GetMinDetailLevel(model, part) <= level &&
                       level <= engine.Model_Part_GetMaxDetailLevel(model, part);
  Check();
  return inRange && (!m_Shell.Panels().HideOtherParts() || m_Shell.Panels().ActivePart() == part);
}

void ModelViews::ConnectControls() {
  FormControlTable& controls = Controls();
  if (!m_GridSizeBar)
    if (auto* bar = controls.Slider(FormControl::scGridSize)) {
      m_GridSizeBar = bar;
      QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [this](int value) { scGridSize_Change(value); });
    }
  if (!m_chDetailLevel)
    if (auto* bar = controls.Slider(FormControl::chDetailLevel)) {
      m_chDetailLevel = bar;
      QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [this](int value) { chDetailLevel_Change(value); });
    }
  if (!m_BackSideBox)
    if (auto* box = controls.Button(FormControl::chBackSide)) {
      m_BackSideBox = box;
      QObject::connect(box, &QAbstractButton::clicked, box, [this](bool checked) { chBackSide_Click(checked); });
    }
  if (!m_UpAxisFirst)
    for (int i = 0; i < 6; ++i)
      if (auto* option = controls.Button(FormControlAt(FormControl::optUpAxis0, i))) {
        if (i == 0) m_UpAxisFirst = option;
        QObject::connect(option, &QAbstractButton::clicked, option, [this, i] { OptUpAxis_Click(i); });
      }
}

ModelViews::~ModelViews() = default;

std::unique_ptr<EditorViews> CreateModelViews(EditorShell& shell) { return std::make_unique<ModelViews>(shell); }

void ModelViews::ConnectMenus() {
  const std::pair<MenuId, int> levels[] = {{MenuId::mnuDetailLow, 0}, {MenuId::mnuDetaiMedium, 1}, {MenuId::mnuDetaiHigh, 2}};
  for (const auto& [id, level] : levels) {
    QAction* item = &m_Shell.Menu(id);
    QObject::connect(item, &QAction::triggered, item, [this, level = level] { mnuDetail_Click(level); });
  }
  QAction* play = &m_Shell.Menu(MenuId::mnuPlay);
  QObject::connect(play, &QAction::triggered, play, [this] { mnuPlay_Click(); });
}

// ---- Controls of other owners, found by their control names ----

std::array<WString, 16> ModelViews::PartTextureNames() {
  std::array<WString, 16> names;
  const int model = m_Shell.Data().Model, part = m_Shell.Panels().ActivePart();
  if (!m_Shell.Data().ModelOpen || part < 0) return names;
  for (int c = 0; c < 16; ++c) {
    m_Shell.Engine().Model_Part_GetTextureName_OutSB(model, part, c);
    names[size_t(c)] = m_Shell.Shell().ReceiveString();
    Check();
  }
  return names;
}

float ModelViews::Clock() const {
  static const SystemClock system;
  return (m_pClock ? m_pClock : &system)->Timer();
}

Vector2 ModelViews::ControlSize() const {
  const QSize size = m_Shell.ViewAreaSize();
  return {float(size.width()) * 15, float(size.height()) * 15};
}

// ---- Display options ----

void ModelViews::UpdateGridInstances(float gridSize) {
  m_GridSize = gridSize;
  if (gridSize == 0) return;
  const DisplayObjects& d = m_Shell.Display();
  for (int instance : {d.GridInstanceX, d.GridInstanceY, d.GridInstanceZ}) {
    m_Shell.Engine().Instance_SetUserDefinedData(instance, 0, 1 / gridSize, 0, 0, 0);
    Check();
  }
}

void ModelViews::scGridSize_Change(int value) {
  UpdateGridInstances(std::ldexp(1.0f, -value));
  m_GridSizeLabel = GridSizeCaption(value);
  if (auto* label = Controls().Label(FormControl::lblGridSize))
    label->setText(QString::fromStdU16String(m_GridSizeLabel));
}

void ModelViews::mnuPlay_Click() {
  // The item toggles its own check mark before its Click arrives.
  if (m_Shell.Menu(MenuId::mnuPlay).isChecked()) {
    m_ShaderAnimation = 1;
  } else {
    m_ShaderAnimation = 0;
    m_Shell.Engine().Shader_SetGlobalTime(0);
    Check();
  }
}

void ModelViews::chBackSide_Click(bool checked) {
  if (!checked) return;
  m_Shell.Menu(MenuId::mnuBackFaces).setChecked(false);
}

// Whichever option was clicked, the first checked one of 0 to 5 decides; without the options
// (before the tools' panels exist) the index given does.
void ModelViews::OptUpAxis_Click(int index) {
  static constexpr Vector3 kUp[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    auto* option = Controls().Button(FormControlAt(FormControl::optUpAxis0, i));
    if (!option) break;
    if (option->isChecked()) {
      m_GlobalUpVector = kUp[i];
      return;
    }
  }
  if (index >= 0 && index < 6) m_GlobalUpVector = kUp[index];
}

void ModelViews::SetDetailScroll(int value) {
  ConnectControls();
  // Setting the value raises Change only when it changes, as the form runtime's scroll bar does.
  if (value == m_DetailValue) return;
  if (m_chDetailLevel) {
    const QSignalBlocker block(m_chDetailLevel.data());
    m_chDetailLevel->setValue(value);
  }
  chDetailLevel_Change(value);
}

void ModelViews::mnuDetail_Click(int level) {
  m_Shell.Form().PreviewDetailLevel = level;
  // Medium: Max / 2 rounded to the nearest whole number, halves to even.
  SetDetailScroll(level == 0 ? 0 : level == 1 ? int(std::nearbyint(100 / 2.0)) : 100);
  TickDetailLevel();
}

void ModelViews::chDetailLevel_Change(int value) {
  m_DetailValue = value;
  const DetailLevel level = DetailFromScroll(value, 100);
  m_Shell.Form().PreviewDetailValue = level.Float;
  m_Shell.Form().PreviewDetailLevel = level.Whole;
  m_DetailLabel = SingleText(level.Float);
  if (auto* label = Controls().Label(FormControl::lblDetailLevelFloat))
    label->setText(QString::fromStdU16String(m_DetailLabel));
  TickDetailLevel();
}

// The detail menu's items tick themselves when chosen; the level decides which one is ticked.
void ModelViews::TickDetailLevel() {
  static constexpr MenuId kItems[] = {MenuId::mnuDetailLow, MenuId::mnuDetaiMedium, MenuId::mnuDetaiHigh};
  for (int level = 0; level < 3; ++level)
    m_Shell.Menu(kItems[level]).setChecked(level == m_Shell.Form().PreviewDetailLevel);
}

void ModelViews::ResetSession() {
  const bool empty = m_Shell.GetPartCount() == 0;
  m_Shell.Menu(MenuId::mnuShowXGrid).setChecked(false);
  m_Shell.Menu(MenuId::mnuShowYGrid).setChecked(empty);
  m_Shell.Menu(MenuId::mnuShowZGrid).setChecked(false);
  for (int v = 0; v < 4; ++v) ChooseBackground(v, 0);
}

void ModelViews::ChooseBackground(int view, int index) {
  if (view < 0 || view > 3) return;
  if (index < 0 || index > 15) {
    MsgBox(u"ChooseBackground: NewBackgroundIndex is out of bound.", MB_OK | MB_ICONWARNING, u"Error!");
    return;
  }
  ViewInfo& v = View(view);
  v.BackgroundIndex = index;
  const WString name = PartTextureNames()[size_t(index)];
  if (name.empty()) {
    v.BackgroundTexture = 0;
    return;
  }
  m_Shell.Shell().SendString(name);
  v.BackgroundTexture = m_Shell.Engine().Texture_Load_InSB();
  Check();
  if (v.BackgroundTexture > 0 && !m_Shell.Resources().IsEditorTexture(v.BackgroundTexture))
    m_BackgroundTextures.insert(v.BackgroundTexture);
}

// The load locked the texture, and a lock outlives every model that uses it: without the unlock,
// the next model naming a texture of that file name would be given this one.
void ModelViews::ReleaseBackgrounds() {
  for (ViewInfo& v : m_Shell.Form().Views) v.BackgroundTexture = 0;
  for (const int texture : m_BackgroundTextures) {
    m_Shell.Engine().Texture_Unlock(texture);
    Check();
  }
  m_BackgroundTextures.clear();
}

// The tools' icons as the view area's cursor shapes.
void ModelViews::SetMouseIcon(int icon) {
  static constexpr Qt::CursorShape kShapes[] = {Qt::SizeAllCursor, Qt::PointingHandCursor, Qt::SizeFDiagCursor,
                                                Qt::ClosedHandCursor, Qt::SizeVerCursor, Qt::CrossCursor};
  QFrame* area = m_Shell.ViewArea();
  if (!area || icon < 0 || icon >= int(std::size(kShapes))) return;
  if (area->cursor().shape() != kShapes[icon]) area->setCursor(kShapes[icon]);
}

// ---- Input, forwarded to the tools ----

void ModelViews::SelectTool(int toolIndex) {
  if (m_pTools) m_pTools->SelectTool(short(toolIndex));
}
void ModelViews::MouseDown(short button, short shift, float x, float y) {
  if (m_pTools) m_pTools->MouseDown(button, shift, x, y);
}
void ModelViews::MouseMove(short button, short shift, float x, float y) {
  if (m_pTools) m_pTools->MouseMove(button, shift, x, y);
}
void ModelViews::MouseUp(short button, short shift, float x, float y) {
  if (m_pTools) m_pTools->MouseUp(button, shift, x, y);
}
void ModelViews::KeyDown(short keyCode, short shift) {
  if (m_pTools) m_pTools->KeyDown(keyCode, shift);
}
void ModelViews::KeyUp(short keyCode, short shift) {
  if (m_pTools) m_pTools->KeyUp(keyCode, shift);
}

ViewHit ModelViews::HitTestViews(float x, float y) {
  std::array<bool, 16> tabs{};
  const ViewHit plain = ::HitTestViews(m_Shell.Form().Views, x, y, tabs);
  // The texture names are asked only where a background button can be hit.
  if (plain.View < 0 || plain.Kind != 0 || (Mode(plain.View) != kViewUV1 && Mode(plain.View) != kViewUV2)) return plain;
  const std::array<WString, 16> names = PartTextureNames();
  for (size_t c = 0; c < 16; ++c) tabs[c] = !names[c].empty();
  return ::HitTestViews(m_Shell.Form().Views, x, y, tabs);
}

// ---- The frame ----

void ModelViews::RenderTimer_Timer() {
  QUELMFacade& engine = m_Shell.Engine();
  const GlobalData& data = m_Shell.Data();
  if (data.ModelOpen) {
    for (int instance : data.ModelInstance) {
      engine.Instance_SetDetailLevel(instance, m_Shell.Form().PreviewDetailLevel);
      Check();
    }
    AnimateBoneFrame();
    m_Shell.Panels().PlaceBoneInstances();
  }
  m_DrawnPulseStep = PulseStep();
  // A frame that only a pulse asked for draws anew only the views that pulse, and of them only
  // the pulse and what lies over it: the frame's fill, the title bars and the other views stay
  // in the final surface as the last frame left them (every other change draws a whole frame).
  const bool pulseOnly = m_PulseOnlyFrame;
  m_PulseOnlyFrame = false;
  if (pulseOnly) {
    // The views' surfaces first, then the copies: each target is drawn in one go.
    std::optional<std::array<WString, 16>> names;
    std::array<bool, 4> pulsing{};
    for (int v = 0; v < 4; ++v)
      if ((pulsing[size_t(v)] = ViewPulses(v, names))) DrawViewContent(v, true);
    for (int v = 0; v < 4; ++v)
      if (pulsing[size_t(v)]) CopyViewToFinal(v, true);
  } else {
    for (PulseBase& base : m_PulseBases) base.Kept = base.Restored = false;
    engine.DrawSurface_FillWithColor(m_Shell.Display().FinalSurface, 120 / 255.0f, 135 / 255.0f, 135 / 255.0f, 1);
    Check();
    for (int v = 0; v < 4; ++v) RenderView(v);
  }
  engine.Engine_UpdateSwapChain();
  Check();
  m_PulseOnlyFrame = false;  // one asked while a box of this frame was open is not this frame's
  if (m_ShaderAnimation != 0) {
    engine.Shader_SetGlobalTime(Clock());
    Check();
  }
}

// The animations: the bone preview and the shader clock change the picture on every tick; the
// pulsing draw target of its tool in a flat view and the pulsing chosen texture tab of a UV view
// only when the pulse's clock steps on, and only while one of them is on screen.
bool ModelViews::Animating() {
  if (!m_Shell.Data().ModelOpen) return false;
  if (m_ShaderAnimation != 0 || Controls().Value(FormControl::scBoneDeviation, 0) >= 1) return true;
  // Whether a pulse is shown is asked once a step at most.
  const long step = PulseStep();
  if (step == m_DrawnPulseStep || step == m_AskedPulseStep) return false;
  m_AskedPulseStep = step;
  m_PulseOnlyFrame = PulseShown();
  return m_PulseOnlyFrame;
}

long ModelViews::PulseStep() const { return long(std::floor(Clock() * kPulseStepsPerSecond)); }

bool ModelViews::ViewPulses(int view, std::optional<std::array<WString, 16>>& names) {
  const ViewInfo& v = View(view);
  if (!v.Visible || v.ViewSurface < 1 || !(v.DrawWidth > 0) || !(v.DrawHeight > 0)) return false;
  if (v.ViewMode >= kViewLeft && v.ViewMode <= kViewFront) return State().Tool == kToolDrawTarget;
  // A UV view's chosen tab pulses while the tabs are drawn and the chosen channel has a texture.
  if (v.ViewMode != kViewUV1 && v.ViewMode != kViewUV2) return false;
  if (Controls().ListCount(FormControl::fileSelectTexture) <= 1) return false;
  if (!names) names = PartTextureNames();
  return v.BackgroundIndex >= 0 && v.BackgroundIndex < 16 && !(*names)[size_t(v.BackgroundIndex)].empty();
}

bool ModelViews::PulseShown() {
  std::optional<std::array<WString, 16>> names;  // read once, and only for a UV view
  for (int view = 0; view < 4; ++view)
    if (ViewPulses(view, names)) return true;
  return false;
}

void ModelViews::RenderView(int view) {
  ViewInfo& v = View(view);
  if (!v.Visible) return;
  for (int m = 0; m < 9; ++m) {
    const bool current = m == v.ViewMode;
    const ViewRect& r = v.ModeButtons[size_t(m)];
    m_Overlay.DrawTab(ModeCaption(m, v.Width), {r.Left, r.Top, r.Width, r.Height},
                      current ? Vector4{0.2f, 1, 0.2f, 1} : Vector4{0.2f, 0.2f, 0.2f, 1},
                      current ? Vector4{1, 1, 1, 1} : Vector4{0.8f, 0.8f, 0.8f, 0.8f});
  }
  DrawViewContent(view, false);
  CopyViewToFinal(view, false);
}

// Without a model a view is its mode strip over the frame's plain fill: its surface holds the
// closed model's last image, and nothing of that model is drawn or asked for. A view too small
// for a surface is its mode strip alone.
bool ModelViews::HasContent(int view) {
  const ViewInfo& v = View(view);
  return v.Visible && m_Shell.Data().ModelOpen && v.ViewSurface >= 1;
}

void ModelViews::DrawViewContent(int view, bool pulseOnly) {
  if (!HasContent(view)) return;
  const int mode = View(view).ViewMode;
  if (mode == kView3D) {
    AssignPreviewBoneFrame();
    Render3DView(view);
  } else if (mode >= kViewLeft && mode <= kViewFront) {
    RenderOrthoView(view, pulseOnly);
  } else {
    RenderUVView(view, pulseOnly);
  }
}

// After a pulse alone, only the rectangles it drew in are copied, where the surface's pixels are
// the final surface's one to one.
void ModelViews::CopyViewToFinal(int view, bool pulseOnly) {
  const ViewInfo& v = View(view);
  if (!HasContent(view) || !(v.DrawWidth > 0) || !(v.DrawHeight > 0)) return;
  const Vector2 size = ControlSize();
  const PulseBase& base = m_PulseBases[size_t(view)];
  const Vector2 at{v.DrawLeft / 15, v.DrawTop / 15};
  const bool oneToOne = at.X == std::floor(at.X) && at.Y == std::floor(at.Y) && v.DrawWidth == 15.0f * float(base.Width) &&
                        v.DrawHeight == 15.0f * float(base.Height) && size.X == 15 * std::floor(size.X / 15) &&
                        size.Y == 15 * std::floor(size.Y / 15);
  if (pulseOnly && base.Restored && oneToOne) {
    for (const PixelRect& r : base.Rects)
      CopyRect(v.ViewSurface, {float(base.Width), float(base.Height)}, r, m_Shell.Display().FinalSurface, size / 15, at);
    return;
  }
  QUELMFacade& engine = m_Shell.Engine();
  engine.Draw_GiveInputSurface(0, v.ViewSurface);
  Check();
  engine.Draw_RenderQuad(m_Shell.Display().FinalSurface, m_Shell.Resources().Shaders.ShaderFullQuadClampedNN1Tex,
                         -1 + 2 * (v.DrawLeft + v.DrawWidth / 2) / size.X, -1 + 2 * (v.DrawTop + v.DrawHeight / 2) / size.Y,
                         v.DrawWidth / size.X, 0, 0, v.DrawHeight / size.Y, 0);
  Check();
}

// A frame for a pulse alone keeps the picture of the layers beneath the pulse, with the boxes of
// what the layers from the pulse on draw; the next such frame puts that picture back where those
// boxes lie and draws only those layers again. A whole frame draws every layer and keeps nothing,
// so that the frames of a drag pay nothing for the pulse.
void ModelViews::RunPulsingLayers(ViewPass& pass, std::span<const ViewLayer> layers, void (ModelViews::*pulse)(ViewPass&),
                                  bool pulseOnly) {
  const auto at = size_t(std::find_if(layers.begin(), layers.end(), [&](const ViewLayer& l) { return l.draw == pulse; }) -
                         layers.begin());
  PulseBase& base = m_PulseBases[size_t(pass.view)];
  base.Restored = false;
  // A frame for a pulse alone draws only the views that pulse. The shape preview is drawn
  // against the depth the wireframe leaves: while it shows, the view is drawn whole.
  if (!pulseOnly || at == layers.size() || State().ShapePlacing || !FitPulseBase(pass.view)) {
    base.Kept = false;
    RunLayers(*this, pass, layers);
    return;
  }
  const Vector2 size{float(base.Width), float(base.Height)};
  if (base.Kept) {
    for (const PixelRect& r : base.Rects) CopyRect(base.Surface, size, r, pass.surface, size, {});
    base.Restored = true;
    RunLayers(*this, pass, layers.subspan(at));
    return;
  }
  RunLayers(*this, pass, layers.first(at));
  if (pass.done) return;
  CopyRect(pass.surface, size, {0, 0, base.Width, base.Height}, base.Surface, size, {});
  base.Boxes.clear();
  m_Overlay.RecordBoxes(pass.surface, &base.Boxes);
  RunLayers(*this, pass, layers.subspan(at));
  m_Overlay.RecordBoxes(0, nullptr);
  base.Rects = CoveringPixelRects(base.Boxes, base.Width, base.Height);
  base.Kept = true;
}

bool ModelViews::FitPulseBase(int view) {
  QUELMFacade& engine = m_Shell.Engine();
  PulseBase& base = m_PulseBases[size_t(view)];
  const int surface = View(view).ViewSurface;
  const int width = engine.DrawSurface_GetWidth(surface), height = engine.DrawSurface_GetHeight(surface);
  Check();
  if (base.Surface > 0 && (base.Width != width || base.Height != height)) {
    engine.DrawSurface_Delete(base.Surface);
    Check();
    base = PulseBase{};
  }
  if (base.Surface < 1 && width > 0 && height > 0) {
    base.Surface = engine.DrawSurface_CreateFixed(width, height, 0, false);
    Check();
    base.Width = width;
    base.Height = height;
  }
  return base.Surface > 0;
}

// A rectangle of one surface's pixels onto another surface, at an offset in its pixels,
// unfiltered and unblended: where the pixels meet one to one, an exact copy.
void ModelViews::CopyRect(int from, Vector2 fromSize, const PixelRect& r, int to, Vector2 toSize, Vector2 offset) {
  QUELMFacade& engine = m_Shell.Engine();
  engine.Draw_GiveInputSurface(0, from);
  Check();
  engine.Draw_GiveInputSourceRectangleUV1(float(r.Left) / fromSize.X, float(r.Right) / fromSize.X, float(r.Top) / fromSize.Y,
                                          float(r.Bottom) / fromSize.Y);
  Check();
  const float left = offset.X + float(r.Left), right = offset.X + float(r.Right);
  const float top = offset.Y + float(r.Top), bottom = offset.Y + float(r.Bottom);
  engine.Draw_RenderQuad(to, m_Shell.Resources().Shaders.ShaderFullQuadClampedNN1Tex, -1 + (left + right) / toSize.X,
                         -1 + (top + bottom) / toSize.Y, (right - left) / toSize.X, 0, 0, (bottom - top) / toSize.Y, 0);
  Check();
}

bool ModelViews::BeginFlatView(int view) {
  if (!m_Shell.Data().ModelOpen) return false;
  UpdateViewScale(view);
  // An empty drawing area has no scale to draw with, and it is not copied either.
  const ViewInfo& v = View(view);
  return v.DrawWidth > 0 && v.DrawHeight > 0;
}

void ModelViews::Place(int instance, const Vector3& p, const Vector3& x, const Vector3& y, const Vector3& z) {
  PlaceInstance(m_Shell.Engine(), m_Shell.Shell(), instance, p, x, y, z);
}

void ModelViews::PlaceLineInstance(int instance, const Vector3& a, const Vector3& b, float thickness) {
  ::PlaceLineInstance(m_Shell.Engine(), m_Shell.Shell(), instance, a, b, thickness);
}
