// The views on the started editor, off-screen: a render tick over a one-triangle model read back
// from the final draw surface (the background between the views, the title bars, the model in
// the 3D and flat views), the overlay primitives' pixels, the display options and the preview
// detail level. One four-view frame is saved as a picture for review.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QImage>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
  float R, G, B, A;
};

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error();
    ASSERT_FALSE(m_Data.Root().empty());
    m_Form = std::make_unique<frmMain>(m_Data.Options(), VandrelModules());
    m_Form->resize(1000, 700);
    m_Form->show();
    m_Form->Form_Load();
    ASSERT_FALSE(m_Form->Ended());
  }
  void TearDown() override { m_Form.reset(); }

  QUELMFacade& Engine() { return m_Form->Engine(); }
  ModelViews& Views() { return static_cast<ModelViews&>(m_Form->Views()); }
  ViewInfo& View(int v) { return m_Form->Form().Views[size_t(v)]; }

  // One triangle facing the 3D view's camera, across the origin.
  void OpenTriangleModel() {
    QUELMFacade& e = Engine();
    GlobalData& data = m_Form->Data();
    data.Model = e.Model_CreateEmpty();
    m_Form->Shell().SendString(u"Triangle");
    ASSERT_EQ(e.Model_Part_Create_InSB(data.Model, 1), 0);
    ASSERT_EQ(e.Model_Part_InsertTriangle(data.Model, 0), 0);
    const float corners[3][3] = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    for (int c = 0; c < 3; ++c) {
      e.Model_Part_Vertice_SetPos(data.Model, 0, 0, c, corners[c][0], corners[c][1], corners[c][2]);
      e.Model_Part_Vertice_SetColor(data.Model, 0, 0, c, 1, 0.2f, 0.2f, 1);
      e.Model_Part_Vertice_SetNormal(data.Model, 0, 0, c, 0, 0, -1);
    }
    // The bone display instances hide while the model has no bones (the bone panel's work).
    const DisplayObjects& d = m_Form->Display();
    for (size_t i = 0; i < d.BoneInstances.size(); ++i)
      for (int instance : {d.BoneInstances[i], d.BoneYAxisInstances[i], d.BoneLineInstances[i]})
        m_Form->Shell().SetInstanceVisibility(instance, false);
    m_Form->CreateModelInstances();
    m_Form->SetModelOpen(true);
    m_Form->ResetSession();
  }

  Rgba Pixel(int surface, int x, int y) {
    Engine().DrawSurface_GetPixelColor_OutV4(surface, x, y);
    const Rgba p{Engine().GetX1(), Engine().GetY1(), Engine().GetZ1(), Engine().GetW1()};
    m_Form->CheckEngineMessages();
    return p;
  }
  // A pixel of the presented frame (the final surface, which the engine does not read back) at
  // a point given in twips on the control.
  Rgba FinalAt(float x, float y) {
    const QImage& frame = m_Form->Kiv().LastFrame();
    EXPECT_FALSE(frame.isNull());
    if (frame.isNull()) return {};
    const QColor c = frame.pixelColor(int(x / 15), int(y / 15));
    return {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
  }

  void ExpectNoBoxes() {
    for (const MessageBoxRecorder::Box& box : m_Boxes.Boxes()) ADD_FAILURE() << ToUtf8(box.text);
  }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  MessageBoxRecorder m_Boxes;
  EditorDataFolder m_Data{VANDREL_APP_DIR, "vandrel_views_test"};
  std::unique_ptr<frmMain> m_Form;
};

TEST_F(ViewsTest, ATickWithoutAModelFillsTheBackgroundAndPresents) {
  Views().RenderTimer_Timer();
  const Rgba p = FinalAt(30, 30);
  EXPECT_NEAR(p.R, 120 / 255.0f, 0.01f);
  EXPECT_NEAR(p.G, 135 / 255.0f, 0.01f);
  EXPECT_NEAR(p.B, 135 / 255.0f, 0.01f);
  ExpectNoBoxes();
}

TEST_F(ViewsTest, AFourViewTickDrawsTitleBarsAndTheModelInEveryView) {
  OpenTriangleModel();
  ASSERT_TRUE(View(0).Visible && View(3).Visible);
  Views().RenderTimer_Timer();
  ExpectNoBoxes();

  // Between views 0 and 1 the frame's background shows.
  const Rgba gap = FinalAt(View(0).Left + View(0).Width + 15, View(0).Top + View(0).Height / 2);
  EXPECT_NEAR(gap.R, 120 / 255.0f, 0.01f);
  EXPECT_NEAR(gap.G, 135 / 255.0f, 0.01f);

  // The title bar: the current mode's tab (Top for view 0) is green, the others grey.
  const ViewRect& current = View(0).ModeButtons[kViewTop];
  const ViewRect& other = View(0).ModeButtons[kViewLeft];
  const Rgba on = FinalAt(current.Left + 45, current.Top + current.Height / 2);
  const Rgba off = FinalAt(other.Left + 45, other.Top + other.Height / 2);
  EXPECT_GT(on.G, on.R + 0.2f);
  EXPECT_GT(on.G, off.G + 0.2f);
  EXPECT_NEAR(off.R, off.G, 0.05f);

  // The 3D view: the triangle covers the view's middle, the scene background its corner.
  const ViewInfo& v3 = View(3);
  const Rgba model = FinalAt(v3.DrawLeft + v3.DrawWidth / 2, v3.DrawTop + v3.DrawHeight / 2);
  const Rgba corner = FinalAt(v3.DrawLeft + 150, v3.DrawTop + 150);
  EXPECT_GT(std::fabs(model.R - corner.R) + std::fabs(model.G - corner.G) + std::fabs(model.B - corner.B), 0.2f);

  // The Back view (2) looks along z: the wireframe's bottom edge y = -1 runs green through the
  // view below its centre.
  const ViewInfo& v2 = View(2);
  const Vector2 edge = WorldToView({0.5f, -1, 0}, v2, {});
  bool green = false;
  for (int dy = -2; dy <= 2 && !green; ++dy) {
    const Rgba p = FinalAt(v2.DrawLeft + edge.X, v2.DrawTop + edge.Y + float(dy) * 15);
    green = p.G > 0.3f && p.G > p.R + 0.2f;
  }
  EXPECT_TRUE(green);

  // The picture for review.
  const QImage shown = m_Form->Kiv().LastFrame().convertToFormat(QImage::Format_ARGB32);
  const char* picture = getenv("VIEWS_PICTURE");
  EXPECT_TRUE(shown.save(QString::fromUtf8(picture ? picture : (m_Data.Root() / "FourViews.png").c_str())));
  // Against the reviewed picture: a few pixels may differ a little (rasteriser rounding).
  const QImage reference = QImage(QString::fromUtf8(VIEWS_TESTDATA "/FourViews.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(reference.size(), shown.size()) << "the layout changed; review a new picture (VIEWS_PICTURE=file)";
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = reference.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
        ++differing;
    }
  EXPECT_LE(differing, shown.width() * shown.height() / 200);

  // The orbit camera after the reset stands at (0, 2.1213, -2.1213) from the target.
  Engine().Camera_GetPosition_OutV3(m_Form->Display().PerspectiveCamera);
  EXPECT_NEAR(Engine().GetX1(), 0, 1e-4);
  EXPECT_NEAR(Engine().GetY1(), 2.1213f, 1e-3);
  EXPECT_NEAR(Engine().GetZ1(), -2.1213f, 1e-3);
}

TEST_F(ViewsTest, OverlayLinesCoverWhatTheyShouldAndCoincidingEndsDrawNothing) {
  OpenTriangleModel();
  const int view = 0;
  ViewInfo& v = View(view);
  const int surface = v.ViewSurface;
  Engine().DrawSurface_FillWithColor(surface, 0, 0, 0, 1);
  Overlay& o = Views().Draw();
  // A horizontal line across the whole width, 4 pixels thick: two pixel rows on each side of y.
  const float y = 600;
  o.DrawLineInView(view, {0, y}, {v.DrawWidth, y}, 4, {1, 0, 0, 1}, false);
  const int w = Engine().DrawSurface_GetWidth(surface);
  for (int x : {0, w / 2, w - 1}) {
    EXPECT_GT(Pixel(surface, x, int(y / 15) - 2).R, 0.9f) << x;
    EXPECT_GT(Pixel(surface, x, int(y / 15) + 1).R, 0.9f) << x;
    EXPECT_LT(Pixel(surface, x, int(y / 15) + 3).R, 0.1f) << x;
  }
  // Ends that coincide: nothing, not even the colour (a following plain quad keeps its own).
  o.DrawLineInView(view, {300, 300}, {300, 300}, 50, {0, 1, 0, 1}, false);
  EXPECT_LT(Pixel(surface, 20, 20).G, 0.1f);
  // A rectangle given by its corners in either order closes its corners.
  o.DrawRectangleInView(view, {1500, 1500}, {450, 3000}, 2, {0, 0, 1, 1});
  EXPECT_GT(Pixel(surface, 30, 100).B, 0.9f);   // the top-left corner
  EXPECT_GT(Pixel(surface, 100, 200).B, 0.9f);  // the bottom-right corner
  EXPECT_LT(Pixel(surface, 65, 150).B, 0.1f);   // inside
  // A filled circle covers its centre and not its bounding square's corner.
  o.DrawFilledCircleInView(view, {3000, 1500}, 300, {0, 1, 0, 1});
  EXPECT_GT(Pixel(surface, 200, 100).G, 0.9f);
  EXPECT_LT(Pixel(surface, 200 - 19, 100 - 19).G, 0.1f);
  ExpectNoBoxes();
}

TEST_F(ViewsTest, DisplayOptionsAndPreviewDetail) {
  OpenTriangleModel();
  ModelViews& views = Views();
  // After a model with parts is opened all three grids are off.
  for (MenuId grid : {MenuId::mnuShowXGrid, MenuId::mnuShowYGrid, MenuId::mnuShowZGrid})
    EXPECT_FALSE(m_Form->Menu(grid).isChecked()) << MenuOf(grid).Name;

  views.scGridSize_Change(14);
  EXPECT_EQ(views.GridSizeLabel(), u"GridSize: 1/16384");
  EXPECT_EQ(views.GridSize(), 1.0f / 16384);
  views.UpdateGridInstances(0);
  EXPECT_EQ(views.GridSize(), 0);

  // Playing shader animations and stopping again sets the clock back to 0.
  QAction* play = &m_Form->Menu(MenuId::mnuPlay);
  play->trigger();
  EXPECT_EQ(views.ShaderAnimation(), 1);
  play->trigger();
  EXPECT_EQ(views.ShaderAnimation(), 0);

  // "Back side" turns the red back faces off.
  m_Form->Menu(MenuId::mnuBackFaces).setChecked(true);
  views.chBackSide_Click(true);
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuBackFaces).isChecked());

  // Medium sets the scroll value 50 and level 1; Low while the bar stands at 0 keeps the float.
  m_Form->Menu(MenuId::mnuDetaiMedium).trigger();
  EXPECT_EQ(views.DetailScrollValue(), 50);
  EXPECT_EQ(m_Form->Form().PreviewDetailValue, 1);
  EXPECT_EQ(m_Form->Form().PreviewDetailLevel, 1);
  views.chDetailLevel_Change(75);
  EXPECT_EQ(m_Form->Form().PreviewDetailLevel, 2);
  EXPECT_EQ(views.DetailLabel(), u"1.5");
  views.chDetailLevel_Change(0);
  m_Form->Form().PreviewDetailValue = 0.25f;
  m_Form->Menu(MenuId::mnuDetailLow).trigger();
  EXPECT_EQ(m_Form->Form().PreviewDetailValue, 0.25f);
  EXPECT_EQ(m_Form->Form().PreviewDetailLevel, 0);

  // A part of detail range 0..1 is hidden at level 2.
  Engine().Model_Part_SetMaxDetailLevel(m_Form->Data().Model, 0, 1);
  m_Form->Form().PreviewDetailLevel = 2;
  EXPECT_FALSE(views.IsPartVisible(0));
  m_Form->Form().PreviewDetailLevel = 1;
  EXPECT_TRUE(views.IsPartVisible(0));

  // An index out of bound changes nothing; an empty texture name gives no texture.
  views.ChooseBackground(0, 16);
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_Boxes.Boxes()[0].text, u"ChooseBackground: NewBackgroundIndex is out of bound.");
  View(0).BackgroundTexture = 77;
  views.ChooseBackground(0, 3);
  EXPECT_EQ(View(0).BackgroundIndex, 3);
  EXPECT_EQ(View(0).BackgroundTexture, 0);
}

TEST_F(ViewsTest, EveryModeRendersWithoutMessagesAndAHiddenViewDrawsNothing) {
  OpenTriangleModel();
  // Views 0..3 through all nine modes, the shapes and bones of an extra box shape included.
  QUELMFacade& e = Engine();
  m_Form->Shell().SendString(u"Box");
  e.Model_Shape_Create_InSB(m_Form->Data().Model, 0);
  for (int mode = 0; mode < 9; ++mode) {
    for (int v = 0; v < 4; ++v) View(v).ViewMode = (mode + v) % 9;
    Views().RenderTimer_Timer();
  }
  // A view without a drawing area draws nothing and makes the engine refuse nothing.
  View(0).DrawWidth = 0;
  for (int mode : {kViewTop, kViewUV1, kView3D}) {
    View(0).ViewMode = mode;
    Views().RenderTimer_Timer();
  }
  ExpectNoBoxes();
  // View 1 leaves the layout: its area then shows the frame's background.
  View(1).Visible = false;
  Views().RenderTimer_Timer();
  const Rgba p = FinalAt(View(1).DrawLeft + View(1).DrawWidth / 2, View(1).DrawTop + View(1).DrawHeight / 2);
  EXPECT_NEAR(p.R, 120 / 255.0f, 0.01f);
  EXPECT_NEAR(p.B, 135 / 255.0f, 0.01f);
}

}  // namespace

namespace {

// Tools that only hold a state for the views to draw.
class StillTools final : public EditorTools {
 public:
  void MouseDown(short, short, float, float) override { ++Presses; }
  void MouseMove(short, short, float, float) override {}
  void MouseUp(short, short, float, float) override {}
  void KeyDown(short, short) override {}
  void KeyUp(short, short) override {}
  void SelectTool(short index) override { State_.Tool = index; }
  void UpdateTools() override {}
  void UpdateCursor3D() override {}
  void UpdateCursorUV() override {}
  void MouseTimer_Timer() override {}
  void chDepthDrag_Click() override {}
  void chEdges_Click() override {}
  void optAngleRounding_Click(int) override {}
  void scExtrudeDepth_Change() override {}
  void cmdRemoveLastPoint_Click() override {}
  void cmdFinalizePolygon_Click() override {}
  void SelectAllVertices(float) override {}
  void InvertVertexSelection() override {}
  void UnifyTriangleSelection(int) override {}
  void cmdSelectVerticesInPart_Click() override {}
  void cmdDeselectVerticesInPart_Click() override {}
  void mnuFlip_Click() override {}
  const ToolState& State() const override { return State_; }
  ToolOptions& Options() override { return Options_; }
  ToolPanelState& Panels() override { return Panels_; }
  void SetPanelsChanged(std::function<void()>) override {}

  ToolState State_;
  ToolOptions Options_;
  ToolPanelState Panels_;
  int Presses = 0;
};

TEST_F(ViewsTest, ToolFeedbackFollowsTheToolState) {
  OpenTriangleModel();
  auto owned = std::make_unique<StillTools>();
  StillTools& tools = *owned;
  // The editor's own tools come back at the end: its panels and widgets hold them.
  std::unique_ptr<EditorTools> editorTools = Views().SetTools(std::move(owned));
  m_Form->Views().MouseDown(1, 0, 100, 100);
  EXPECT_EQ(tools.Presses, 1);

  // The polygon tool with two points: two point helpers and one outline line in the 3D view.
  const DisplayObjects& d = m_Form->Display();
  tools.State_.Tool = kToolPolygon;
  tools.State_.PolygonPointCount = 2;
  tools.State_.PolygonPoints[0] = {0, 0, 0};
  tools.State_.PolygonPoints[1] = {1, 0, 0};
  Views().RenderTimer_Timer();
  auto visible = [&](int instance) { return Engine().Instance_GetVisibility(instance, 0) != 0; };
  EXPECT_TRUE(visible(d.BallInstances[1]));
  EXPECT_FALSE(visible(d.BallInstances[2]));
  EXPECT_TRUE(visible(d.LineInstancesA[0]));
  EXPECT_FALSE(visible(d.LineInstancesA[1]));
  EXPECT_FALSE(visible(d.LineInstancesB[0]));
  tools.State_.PolygonPointCount = 0;
  Views().RenderTimer_Timer();
  EXPECT_FALSE(visible(d.BallInstances[0]));
  EXPECT_FALSE(visible(d.LineInstancesA[0]));

  // A rectangle selection in the Top view (0) draws its white outline there.
  tools.State_.Tool = kToolSelectVertices;
  tools.State_.ToolAction = kRectangle;
  tools.State_.ActiveView = 0;
  tools.State_.DragStart3D = {-1, 0, 1};
  tools.State_.Cursor3D = {1, 0, -1};
  Views().RenderTimer_Timer();
  const ViewInfo& top = View(0);
  const Vector2 corner = WorldToView({-1, 0, 1}, top, {});
  const Vector2 side = WorldToView({0.5f, 0, 1}, top, {});
  EXPECT_GT(Pixel(top.ViewSurface, int(corner.X / 15), int(corner.Y / 15)).B, 0.9f);
  EXPECT_GT(Pixel(top.ViewSurface, int(side.X / 15), int(side.Y / 15)).R, 0.9f);

  // While the rotate tool drags, only the active view shows its circle; the rectangle is gone.
  tools.State_.Tool = kToolRotate;
  tools.State_.LeftDown2D = true;
  tools.State_.DragStart3D = {0, 0, 0};
  Views().RenderTimer_Timer();
  EXPECT_LT(Pixel(top.ViewSurface, int(side.X / 15), int(side.Y / 15)).B, 0.5f);
  const Vector2 ring = WorldToView({0, 0, 0}, top, {}) + Vector2{0, -615};
  bool white = false;
  for (int dy = -3; dy <= 3 && !white; ++dy) white = Pixel(top.ViewSurface, int(ring.X / 15), int(ring.Y / 15) + dy).B > 0.9f;
  EXPECT_TRUE(white);

  // A state no tool should leave (too many points, no active view) still draws every mode.
  tools.State_.Tool = kToolPolygon;
  tools.State_.PolygonPointCount = 300;
  tools.State_.ActiveView = 9;
  for (int v = 0; v < 4; ++v) View(v).ViewMode = v == 0 ? kViewUV2 : v + 3;
  Views().RenderTimer_Timer();
  EXPECT_TRUE(visible(d.BallInstances[255]));
  EXPECT_EQ(Views().ViewTo3D({1, 1}, -1, true).X, 0);
  ExpectNoBoxes();
  Views().SetTools(std::move(editorTools));
}

TEST_F(ViewsTest, BackgroundButtonsOfAUVViewNeedATextureName) {
  OpenTriangleModel();
  QUELMFacade& e = Engine();
  m_Form->Shell().SendString(u"Graphics/Editor_DefaultTexture");
  e.Model_Part_SetTexture_ByName_InSB(m_Form->Data().Model, 0, 1);
  // The parts list has not been refreshed since the model was made, so no part is active.
  ViewInfo& uv = View(1);
  uv.ViewMode = kViewUV1;
  const ViewRect& b0 = uv.BackgroundButtons[0];
  const ViewRect& b1 = uv.BackgroundButtons[1];
  const ViewHit none = Views().HitTestViews(uv.DrawLeft + b1.Left + 10, uv.DrawTop + b1.Top + 10);
  EXPECT_EQ(none.View, 1);
  EXPECT_EQ(none.Kind, 0);  // no active part, so no channel has a name
  EXPECT_EQ(Views().HitTestViews(uv.DrawLeft + b0.Left + 10, uv.DrawTop + b0.Top + 10).Kind, 0);
  EXPECT_EQ(Views().HitTestViews(uv.ModeButtons[4].Left + 10, uv.ModeButtons[4].Top + 10).Button, 4);
  EXPECT_EQ(Views().HitTestViews(-100, -100).View, -1);
  ExpectNoBoxes();
}

}  // namespace

namespace {

TEST_F(ViewsTest, ShapesShowAsModelsAndHullWebsAndUnknownTypesAreReported) {
  OpenTriangleModel();
  QUELMFacade& e = Engine();
  const int model = m_Form->Data().Model;
  // A hull of three points in the plane y = 0, scaled by its half extents (2, 1, 1).
  m_Form->Shell().SendString(u"Hull");
  const int hull = e.Model_Shape_Create_InSB(model, 8);
  e.Model_Shape_SetHalfWidth(model, hull, 2);
  e.Model_Shape_SetHalfHeight(model, hull, 1);
  e.Model_Shape_SetHalfDepth(model, hull, 1);
  for (const Vector3& p : {Vector3{-0.5f, 0, 0.5f}, Vector3{0.5f, 0, 0.5f}, Vector3{0, 0, -0.5f}})
    e.Model_Shape_InsertPoint(model, hull, p.X, p.Y, p.Z);
  m_Form->CheckEngineMessages();
  ExpectNoBoxes();
  Views().RenderTimer_Timer();
  ExpectNoBoxes();
  // The Top view (0) shows the web's edge from (-1, 0, 0.5) to (1, 0, 0.5) in orange.
  const ViewInfo& top = View(0);
  const Vector2 mid = WorldToView({0.5f, 0, 0.5f}, top, {});
  bool orange = false;
  for (int dy = -2; dy <= 2 && !orange; ++dy) {
    const Rgba p = Pixel(top.ViewSurface, int(mid.X / 15), int(mid.Y / 15) + dy);
    orange = p.R > 0.3f && p.G > 0.1f && p.G < p.R * 0.75f && p.B < 0.1f;
  }
  EXPECT_TRUE(orange);

  // A static plane has no display rule: a box says so.
  m_Form->Shell().SendString(u"Plane");
  e.Model_Shape_Create_InSB(model, 2);
  m_Form->CheckEngineMessages();
  Views().RenderTimer_Timer();
  ASSERT_FALSE(m_Boxes.Boxes().empty());
  EXPECT_EQ(m_Boxes.Boxes()[0].text, u"RenderShapes: Unexpected ShapeType = 2");
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Error!");
}

TEST(ViewAxes, OrthonormalizeKeepsZAndThePerpendicularPartOfY) {
  for (const Vector3& yHint : {Vector3{0, 3, 0}, Vector3{0, 1, 1}}) {
    const Matrix3 m = ModelViews::OrthonormalizeAxes({0, 0, 2}, yHint);
    EXPECT_FLOAT_EQ(m.XAxis.X, 1);
    EXPECT_FLOAT_EQ(m.YAxis.Y, 1);
    EXPECT_FLOAT_EQ(m.ZAxis.Z, 1);
    EXPECT_NEAR(m.XAxis.Y, 0, 1e-6);
    EXPECT_NEAR(m.YAxis.Z, 0, 1e-6);
  }
}

}  // namespace

namespace {

TEST_F(ViewsTest, TheToolPanelsDisplayOptionControlsReachTheViews) {
  // The controls as the tools' and parts panels make them.
  FormControlTable& controls = m_Form->Controls();
  QAbstractSlider* grid = controls.Slider(FormControl::scGridSize);
  QLabel* label = controls.Label(FormControl::lblGridSize);
  QAbstractButton* backSide = controls.Button(FormControl::chBackSide);
  std::array<QAbstractButton*, 6> up{};
  for (int i = 0; i < 6; ++i) up[size_t(i)] = controls.Button(FormControlAt(FormControl::optUpAxis0, i));
  QAbstractSlider* detail = controls.Slider(FormControl::chDetailLevel);
  QLabel* detailLabel = controls.Label(FormControl::lblDetailLevelFloat);

  detail->setValue(74);
  EXPECT_EQ(m_Form->Form().PreviewDetailLevel, 1);
  EXPECT_EQ(detailLabel->text(), QStringLiteral("1.48"));
  m_Form->Menu(MenuId::mnuDetaiHigh).trigger();
  EXPECT_EQ(detail->value(), 100);
  EXPECT_EQ(m_Form->Form().PreviewDetailValue, 2);

  grid->setValue(-2);
  EXPECT_EQ(Views().GridSize(), 4);
  EXPECT_EQ(label->text(), QStringLiteral("GridSize: 4"));
  up[2]->click();
  EXPECT_EQ(Views().GlobalUpVector().Y, 1);
  m_Form->Menu(MenuId::mnuBackFaces).setChecked(true);
  backSide->click();
  EXPECT_FALSE(m_Form->Menu(MenuId::mnuBackFaces).isChecked());
  // Unchecking it again changes nothing else.
  m_Form->Menu(MenuId::mnuBackFaces).setChecked(true);
  backSide->click();
  EXPECT_TRUE(m_Form->Menu(MenuId::mnuBackFaces).isChecked());
}

}  // namespace

namespace {

TEST_F(ViewsTest, ARootBoneGetsItsCyanMarkInAFlatView) {
  OpenTriangleModel();
  m_Form->Shell().SendString(u"Root");
  EXPECT_EQ(Engine().Model_Bone_Create_InSB(m_Form->Data().Model), 0);
  m_Form->CheckEngineMessages();
  Views().RenderTimer_Timer();
  ExpectNoBoxes();
  // The Back view (2) looks along the bone's Z axis; the mark's diagonal runs through S + (45, 45).
  const ViewInfo& back = View(2);
  Engine().Model_Bone_GetObjectSpacePos_OutV3(m_Form->Data().Model, 0);
  const Vector2 s = WorldToView(m_Form->Shell().ReadVector3(), back, {});
  const Rgba p = Pixel(back.ViewSurface, int((s.X + 45) / 15), int((s.Y + 45) / 15));
  EXPECT_GT(p.G, 0.9f);
  EXPECT_GT(p.B, 0.9f);
  EXPECT_LT(p.R, 0.2f);
}

}  // namespace
