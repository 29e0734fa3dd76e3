// The editor's views: every tick of the render timer draws the four views (title bar, content by
// view mode, copy into the final surface) and presents; the display options (grid size and the
// axis grids, red back faces, shader animation, up axis, preview detail level) and the reset of
// a session live here too. Kiv's mouse and key events and the tool selection go on to the
// tools, which ask the views for the layout's geometry through ToolViewServices.
#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/views/Overlay.h"
#include "platform/forms/FormRuntime.h"

class QScrollBar;
class QLabel;
struct ViewPass;
struct ViewLayer;
struct AxisLabel;

class ModelViews : public EditorViews, public ToolViewServices {
 public:
  explicit ModelViews(EditorShell& shell);
  ~ModelViews() override;

  // The tools, once made; until then the mouse, keys and tool selection do nothing.
  // Gives back the tools it had.
  std::unique_ptr<EditorTools> SetTools(std::unique_ptr<EditorTools> tools) {
    std::swap(m_pTools, tools);
    ConnectControls();
    return tools;
  }
  // Connects the display options' controls that the tools' panels hold (scGridSize with
  // lblGridSize, optUpAxis0..5, chBackSide) and the preview's detail bar chDetailLevel with
  // lblDetailLevelFloat, wherever its owner puts them; each once, when they exist.
  void ConnectControls();
  EditorTools* Tools() { return m_pTools.get(); }
  void SetClock(const FormClock* clock) { m_pClock = clock; }

  // EditorViews.
  void UpdateGridInstances(float gridSize) override;
  void SelectTool(int toolIndex) override;
  void ResetViews() override;
  void OptUpAxis_Click(int index) override;
  void ResetSession() override;
  void ModelOpened() override { m_ReportedShapes.clear(); }
  void ReleaseBackgrounds() override;
  void UpdateViewScale(int view) override;
  bool IsPartVisible(int part) override;
  void RenderTimer_Timer() override;
  void SetMouseIcon(int icon) override;
  bool Animating() override;
  void MouseDown(short button, short shift, float x, float y) override;
  void MouseMove(short button, short shift, float x, float y) override;
  void MouseUp(short button, short shift, float x, float y) override;
  void KeyDown(short keyCode, short shift) override;
  void KeyUp(short keyCode, short shift) override;

  // ToolViewServices.
  ViewHit HitTestViews(float x, float y) override;
  int GetDepthDimIndex(int view) override { return ::GetDepthDimIndex(Mode(view)); }
  int FlatTo3DDimIndex(int view, int flatDim) override { return ::FlatTo3DDimIndex(Mode(view), flatDim); }
  Vector3 FlatTo3D(const Vector2& flat, int view, bool useDrawTarget) override {
    return ::FlatTo3D(flat, Mode(view), useDrawTarget, Frame());
  }
  Vector3 ViewTo3D(const Vector2& pos, int view, bool useDrawTarget) override {
    return Mode(view) < 0 ? Vector3{} : ViewToWorld(pos, View(view), useDrawTarget, Frame());
  }
  Vector2 ViewToUV(const Vector2& pos, int view) override { return Mode(view) < 0 ? Vector2{} : ::ViewToUV(pos, View(view)); }
  void ChooseBackground(int view, int index) override;

  // The display options' events (the menus are connected at construction); the up axis is the
  // bone tool's choice of optUpAxis.
  void scGridSize_Change(int value);
  void mnuPlay_Click();
  void chBackSide_Click(bool checked);
  void mnuDetail_Click(int level);
  void chDetailLevel_Change(int value);
  // The editing grid's cell size, which the tools' alignment uses too.
  float GridSize() const { return m_GridSize; }
  float ShaderAnimation() const { return m_ShaderAnimation; }
  Vector3 GlobalUpVector() const { return m_GlobalUpVector; }
  const WString& GridSizeLabel() const { return m_GridSizeLabel; }
  int DetailScrollValue() const { return m_DetailValue; }
  WString DetailLabel() const { return m_DetailLabel; }

  // One view, completely: its title bar, its content and the copy into the final surface. For
  // a frame that only its pulse asked for, the content is its pulse and what lies over it, and
  // the copy is of where they lie. The content by mode is a table of layers (ViewLayers.h).
  void RenderView(int view);
  void DrawViewContent(int view, bool pulseOnly);
  void CopyViewToFinal(int view, bool pulseOnly);
  void Render3DView(int view);
  void RenderOrthoView(int view, bool pulseOnly = false);
  void RenderUVView(int view, bool pulseOnly = false);
  // The bone animation preview of the tick, and the preview bone frame on the plain instance.
  void AnimateBoneFrame();
  void AssignPreviewBoneFrame();
  // Z along zHint, Y the part of yHint perpendicular to it, X = Y x Z; all of unit length.
  static Matrix3 OrthonormalizeAxes(const Vector3& zHint, const Vector3& yHint);

  Overlay& Draw() { return m_Overlay; }

 private:
  ViewInfo& View(int view) { return m_Shell.Form().Views[size_t(view)]; }
  int Mode(int view) { return view >= 0 && view < 4 ? View(view).ViewMode : -1; }
  ViewFrame Frame() { return {m_Shell.Form().ViewTarget, m_Shell.Form().DrawTarget}; }
  Vector2 PointToView(const Vector3& p, int view) { return WorldToView(p, View(view), Frame()); }
  // The state the tools leave for the views; a still tool state until the tools exist.
  const ToolState& State() const { return m_pTools ? m_pTools->State() : m_NoTools; }
  const ToolOptions& Options() const { return m_pTools ? m_pTools->Options() : m_NoOptions; }
  // The form's controls of other owners; the value given stands for a control that a partial
  // form of a test lacks (the assembled editor has them all).
  FormControlTable& Controls() { return m_Shell.Controls(); }
  bool Checked(FormControl id, bool missing) { return Controls().IsChecked(id, missing); }
  bool MenuChecked(MenuId id) { return m_Shell.Menu(id).isChecked(); }
  // The active part's texture names per channel (empty without an active part).
  std::array<WString, 16> PartTextureNames();
  float Clock() const;
  // The pulses (the draw target of its tool, the chosen texture tab) follow the clock in steps,
  // a few a second: a frame draws them at the step it began in, and the next step is the next
  // picture worth a frame.
  static constexpr float kPulseStepsPerSecond = 5;
  long PulseStep() const;
  float PulseClock() const { return float(m_DrawnPulseStep) / kPulseStepsPerSecond; }
  // Whether a pulse is on screen: the draw target tool over a flat view, or a UV view's chosen
  // tab with a texture; and whether one view shows one (the part's texture names read once).
  bool PulseShown();
  bool ViewPulses(int view, std::optional<std::array<WString, 16>>& names);
  // A flat or UV view's layers, the one named pulse among them: the first frame for the pulse
  // alone after a whole frame keeps the picture beneath that layer in a surface of the view's
  // size (made and fitted as the view's surface changes), and the next ones draw only from that
  // layer on, where it and the layers over it draw.
  void RunPulsingLayers(ViewPass& pass, std::span<const ViewLayer> layers, void (ModelViews::*pulse)(ViewPass&),
                        bool pulseOnly);
  bool FitPulseBase(int view);
  bool HasContent(int view);
  void CopyRect(int from, Vector2 fromSize, const PixelRect& r, int to, Vector2 toSize, Vector2 offset);
  Vector2 ControlSize() const;
  void Visibility(int instance, bool visible) { m_Shell.Shell().SetInstanceVisibility(instance, visible); }
  void Place(int instance, const Vector3& p, const Vector3& x, const Vector3& y, const Vector3& z);
  void PlaceLineInstance(int instance, const Vector3& a, const Vector3& b, float thickness);
  // Whether a flat or UV view has a model and a drawing area to draw; then its scale is set.
  bool BeginFlatView(int view);
  Vector3 ReadV3() { return m_Shell.Shell().ReadVector3(); }
  // A vector one of the engine's getters gives back (of a record, or of an item of a record).
  Vector3 GetV3(void (QUELMFacade::*get)(int), int record) {
    (m_Shell.Engine().*get)(record);
    const Vector3 v = ReadV3();
    Check();
    return v;
  }
  Vector3 GetV3(void (QUELMFacade::*get)(int, int), int record, int item) {
    (m_Shell.Engine().*get)(record, item);
    const Vector3 v = ReadV3();
    Check();
    return v;
  }
  void Check() { m_Shell.CheckEngineMessages(); }
  void ConnectMenus();
  void SetDetailScroll(int value);
  void TickDetailLevel();

  // The display options the views' layers wait for.
  bool ShowsModel(const ViewPass&) { return Checked(FormControl::chShowModel, true); }
  bool ShowsBones(const ViewPass&) { return Checked(FormControl::chShowBones, true); }
  bool ShowsShapes(const ViewPass&) { return Checked(FormControl::chShowShapes, true); }
  bool ShowsBounds(const ViewPass&) { return Checked(FormControl::chShowBounds, false); }
  bool ShowsProjection(const ViewPass&) { return State().ProjectionToolActive; }
  bool PlacesShape(const ViewPass&) { return State().ShapePlacing; }
  // The layers more than one kind of view draws (ViewLayers.cpp).
  void PlaceFlatCamera(ViewPass& pass);
  void DrawWireframe(ViewPass& pass);
  void RenderShapes(ViewPass& pass);
  void RenderShapePreview(ViewPass& pass);
  void DrawToolFeedback(ViewPass& pass);
  // The two axis arrows from the corner point (300, edge + 300 * inward) of a flat or UV view.
  void DrawAxisArrows(int view, float edge, float inward, const AxisLabel& across, const AxisLabel& down);
  // The flat views' own layers (OrthoView.cpp).
  void FillFlatBackground(ViewPass& pass);
  void DrawOriginLines(ViewPass& pass);
  void DrawBounds(ViewPass& pass);
  void DrawBones(ViewPass& pass);
  void DrawPolygonPreview(ViewPass& pass);
  void DrawDrawTarget(ViewPass& pass);
  void DrawProjectionMarker(ViewPass& pass);
  void DrawFlatAxes(ViewPass& pass);
  // The UV views' own layers (UVView.cpp).
  void FillUVBackground(ViewPass& pass);
  void ChooseUVWireShaders(ViewPass& pass);
  void DrawTextureTabs(ViewPass& pass);
  void DrawUVAxes(ViewPass& pass);
  // The 3D view's own layers (View3D.cpp).
  void PlaceToolMarkers(ViewPass& pass);
  void ShowGrids(ViewPass& pass);
  void SetPreviewDetail(ViewPass& pass);
  void PlacePolygonHelpers(ViewPass& pass);
  void PlaceOrbitCamera(ViewPass& pass);
  void RenderModel(ViewPass& pass);

  Overlay m_Overlay;
  std::unique_ptr<EditorTools> m_pTools;
  ToolState m_NoTools;
  ToolOptions m_NoOptions;
  const FormClock* m_pClock = nullptr;
  float m_GridSize = 0.25f;
  WString m_GridSizeLabel = u"GridSize: 1/4";
  float m_ShaderAnimation = 0;
  Vector3 m_GlobalUpVector{0, 0, -1};
  int m_DetailValue = 100;  // chDetailLevel, Max 100
  WString m_DetailLabel = LocalDecimals("2.0");
  QPointer<QAbstractSlider> m_chDetailLevel;
  QPointer<QObject> m_GridSizeBar, m_BackSideBox, m_UpAxisFirst;
  // The polygon points whose helpers the last 3D render showed; -1 before the first one.
  int m_PolygonShown = -1;
  // The shapes (index, type) of the open model whose type has no display rule and that were
  // reported already.
  std::set<std::pair<int, int>> m_ReportedShapes;
  // The textures that backgrounds loaded, and so locked, for the open model (the editor's own
  // textures, which stay locked, left out).
  std::set<int> m_BackgroundTextures;
  // The pulse step the last frame was drawn at, and the last one Animating asked about.
  long m_DrawnPulseStep = -1, m_AskedPulseStep = -1;
  // Animating asked for the next frame for a pulse alone.
  bool m_PulseOnlyFrame = false;
  // Per view, the surface that keeps its picture beneath the pulse and its size (the view
  // surface's), whether it holds that picture as it stands since the last whole frame, the boxes
  // of what was drawn over it from the pulse on and the rectangles that cover them, and whether
  // this frame put the picture back in those rectangles alone.
  struct PulseBase {
    int Surface = 0, Width = 0, Height = 0;
    bool Kept = false, Restored = false;
    std::vector<Vector4> Boxes;
    std::vector<PixelRect> Rects;
  };
  std::array<PulseBase, 4> m_PulseBases;
};

// The factory the editor's module table takes.
std::unique_ptr<EditorViews> CreateModelViews(EditorShell& shell);
