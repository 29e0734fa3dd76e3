// What the views and tools compute reaches the screen of the assembled editor: every control
// that they read exists on the form, the drag preview moves the selected corners in the views
// and ends with the drag's left release, collision shapes are drawn with their own models, the
// bones' display follows the bones and the animation preview, the 3D view renders the chosen
// shader channel, the cursor follows the tool, the grids show their lines and a face seen
// edge-on shows as its edge; the Bones tab shows what the connect tool and the other bone
// commands leave at once, and a bone drawn from a bone becomes its child.
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QToolButton>
#include <functional>

#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

// The colour the flat views draw the active part's wireframe in: green, or cyan for the selection.
bool IsWire(const QColor& c) { return c.green() > 90 && c.red() < 60; }
// The shapes' colour: orange.
bool IsShape(const QColor& c) { return c.red() > 90 && c.red() > c.green() + 30 && c.blue() < 60; }

class FixedClock final : public FormClock {
 public:
  explicit FixedClock(float seconds) : m_Seconds(seconds) {}
  float Timer() const override { return m_Seconds; }

 private:
  float m_Seconds;
};

class EditorViewsTest : public EditorTest {
 protected:
  FormControlTable& Controls() { return m_Form->Controls(); }
  ViewFrame Frame() { return {m_Form->Form().ViewTarget, m_Form->Form().DrawTarget}; }
  // Whether a pixel of the presented frame within r pixels of a point of a view (in twips on the
  // view's drawing area) matches.
  template <class Match>
  bool NearPixel(int view, const Vector2& at, int r, Match match) {
    const ViewInfo& v = View(view);
    const QImage& frame = m_Form->Kiv().LastFrame();
    if (frame.isNull()) return false;
    const int cx = int((v.DrawLeft + at.X) / 15), cy = int((v.DrawTop + at.Y) / 15);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x >= 0 && y >= 0 && x < frame.width() && y < frame.height() && match(frame.pixelColor(x, y))) return true;
      }
    return false;
  }
  template <class Match>
  bool NearWorld(int view, const Vector3& p, int r, Match match) {
    return NearPixel(view, WorldToView(p, View(view), Frame()), r, match);
  }
  Vector3 InstancePosition(int instance) {
    Engine().Instance_GetPosition_OutV3(instance);
    return m_Form->Shell().ReadVector3();
  }
  void ExpectNear3(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
  }
  // Whether the preview instance's two slots hold no transform.
  bool PreviewSlotsAreZero() {
    for (int slot = 0; slot < 2; ++slot) {
      Engine().Instance_GetUserDefinedData_OutV4(m_Form->Data().ModelInstance[2], slot);
      const Vector4 data = m_Form->Shell().ReadVector4();
      if (data.X != 0 || data.Y != 0 || data.Z != 0 || data.W != 0) return false;
    }
    return true;
  }
  int AddBone(const Vector3& position, float length) {
    m_Form->Shell().SendString(u"Bone");
    const int bone = Engine().Model_Bone_Create_InSB(Model());
    Engine().Model_Bone_SetObjectSpacePos(Model(), bone, position.X, position.Y, position.Z);
    Engine().Model_Bone_SetLength(Model(), bone, length);
    m_Form->CheckEngineMessages();
    m_Form->UpdateTitleAndLists();
    return bone;
  }
};

TEST_F(EditorViewsTest, EveryControlOfTheTableIsOnTheAssembledForm) {
  for (const FormControlEntry& entry : kFormControls)
    ASSERT_NE(m_Form->findChild<QObject*>(QString::fromLatin1(entry.Name)), nullptr) << entry.Name;
  EXPECT_TRUE(Controls().Missing().empty());
  // The panels' display options start as their panels give them.
  const std::pair<FormControl, bool> checks[] = {{FormControl::chShowModel, true},   {FormControl::chShowShapes, true},
                                                 {FormControl::chShowBounds, false}, {FormControl::chPositionOnly, false},
                                                 {FormControl::chAutoNormals, false}, {FormControl::optVisibleShaderChannel0, true}};
  for (const auto& [id, checked] : checks) EXPECT_EQ(Controls().Button(id)->isChecked(), checked) << FormControlName(id);
  EXPECT_EQ(Controls().Slider(FormControl::chDetailLevel)->value(), 100);
  EXPECT_EQ(Controls().Slider(FormControl::chDetailLevel)->maximum(), 100);
  EXPECT_EQ(Controls().Label(FormControl::lblDetailLevelFloat)->text(), QStringLiteral("2.0"));
  EXPECT_EQ(Controls().Slider(FormControl::scBoneDeviation)->value(), 0);
  EXPECT_EQ(Controls().Slider(FormControl::scBoneDeviation)->maximum(), 100);
  // The detail bar drives the previewed level and its label.
  Controls().Slider(FormControl::chDetailLevel)->setValue(75);
  EXPECT_FLOAT_EQ(m_Form->Form().PreviewDetailValue, 1.5f);
  EXPECT_EQ(m_Form->Form().PreviewDetailLevel, 2);
  EXPECT_EQ(Controls().Label(FormControl::lblDetailLevelFloat)->text(), QStringLiteral("1.5"));
}

TEST_F(EditorViewsTest, TheDragPreviewMovesTheSelectedCornerInTheFlatViews) {
  OpenTriangleModel();
  Engine().Model_Part_Vertice_SetSelected(Model(), 0, 0, 1, 1);  // the top corner (0, 1, 0) alone
  m_Form->Views().SelectTool(kToolMove);
  m_Form->RenderTimer_Timer();
  // The Back view (2) looks along z: x to the right, y up.
  const ViewInfo& v = View(2);
  const Vector2 from = WorldToView({0, 1, 0}, v, Frame()), to = WorldToView({0.5f, 1.5f, 0}, v, Frame());
  EXPECT_TRUE(NearWorld(2, {0.5f, 0, 0}, 1, IsWire));  // the right edge before the drag
  EditorViews& views = m_Form->Views();
  views.MouseMove(0, 0, v.DrawLeft + from.X, v.DrawTop + from.Y);
  views.MouseDown(1, 0, v.DrawLeft + from.X, v.DrawTop + from.Y);
  views.MouseMove(1, 0, v.DrawLeft + to.X, v.DrawTop + to.Y);
  m_Form->RenderTimer_Timer();
  // The edges to the moved corner run to (0.5, 1.5); the bottom edge stays.
  EXPECT_TRUE(NearWorld(2, {0.75f, 0.25f, 0}, 1, IsWire));
  EXPECT_TRUE(NearWorld(2, {-0.25f, 0.25f, 0}, 1, IsWire));
  EXPECT_FALSE(NearWorld(2, {0.5f, 0, 0}, 1, IsWire));
  EXPECT_TRUE(NearWorld(2, {0.4f, -1, 0}, 1, IsWire));
  // The model itself is untouched until the release.
  EXPECT_NEAR(Pos(0, 0, 1).Y, 1, 1e-5);
  views.MouseUp(1, 0, v.DrawLeft + to.X, v.DrawTop + to.Y);
  EXPECT_NEAR(Pos(0, 0, 1).Y, 1.5f, 1e-4);
  EXPECT_TRUE(BoxTexts().empty());
}

// A rotation in a view along z: the preview while dragging shows the triangle where the release
// puts it. A drag of 90 pixels to the right turns by 90 degrees about the press point, the origin.
TEST_F(EditorViewsTest, TheRotatePreviewTurnsTheWayTheReleaseDoes) {
  OpenTriangleModel();
  Trigger(MenuId::mnuSelectAll);
  m_Form->Views().SelectTool(kToolRotate);
  m_Form->RenderTimer_Timer();
  const ViewInfo& v = View(2);  // Back: x to the right, y up
  ASSERT_EQ(v.ViewMode, kViewBack);
  const Vector2 origin = WorldToView({0, 0, 0}, v, Frame());
  const float x = v.DrawLeft + origin.X, y = v.DrawTop + origin.Y;
  EditorViews& views = m_Form->Views();
  views.MouseMove(0, 0, x, y);
  views.MouseDown(1, 0, x, y);
  views.MouseMove(1, 0, x + 90 * 15, y);
  m_Form->RenderTimer_Timer();
  // The corners (-1, -1), (0, 1), (1, -1) turn to (-1, 1), (1, 0), (-1, -1): an upright edge at x = -1.
  EXPECT_TRUE(NearWorld(2, {-1, 0.5f, 0}, 1, IsWire));
  EXPECT_FALSE(NearWorld(2, {1, 0.5f, 0}, 2, IsWire));
  views.MouseUp(1, 0, x + 90 * 15, y);
  m_Form->RenderTimer_Timer();
  ExpectNear3(Pos(0, 0, 0), {-1, 1, 0});
  ExpectNear3(Pos(0, 0, 1), {1, 0, 0});
  EXPECT_TRUE(NearWorld(2, {-1, 0.5f, 0}, 1, IsWire));
  EXPECT_FALSE(NearWorld(2, {1, 0.5f, 0}, 2, IsWire));
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// A Move drag that the right button joins ends with the left release, in either order of the two
// releases: its preview is gone then (both slots zero, the views draw the model as it is), and
// the model holds what the release committed, if anything. The same in a UV view.
TEST_F(EditorViewsTest, TheReleaseThatEndsADragClearsItsPreviewWhateverTheRightButtonDid) {
  struct Case {
    int viewMode;
    bool leftUpFirst;  // the left release comes while the right button is still held
  };
  for (const Case c : {Case{kViewBack, true}, Case{kViewBack, false}, Case{kViewUV1, true}, Case{kViewUV1, false}}) {
    SCOPED_TRACE(std::string(c.viewMode == kViewBack ? "Back" : "UV1") + (c.leftUpFirst ? ", left up first" : ", right up first"));
    OpenModel("Triangle.obj", "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nvt 0.25 0.25\nvt 0.5 0.75\nvt 0.75 0.25\nf 1/1 2/2 3/3\n");
    Trigger(MenuId::mnuSelectAll);
    QTest::mouseClick(Control<QToolButton>(("opTool" + std::to_string(kToolMove)).c_str()), Qt::LeftButton);
    m_Form->Form().Views[2].ViewMode = c.viewMode;
    m_Form->Redraw();
    Ticks(1);
    const ViewInfo& v = View(2);
    const bool uv = c.viewMode == kViewUV1;
    // From the top corner, a quarter of the view's width to the right.
    const Vector2 from = uv ? UVToView({0.5f, 0.75f}, v) : WorldToView({0, 1, 0}, v, Frame());
    const QPointF start((v.DrawLeft + from.X) / 15, (v.DrawTop + from.Y) / 15);
    const QPointF end = start + QPointF(v.DrawWidth / 15 / 4, 0);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, start);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
    ASSERT_FALSE(PreviewSlotsAreZero());  // the drag shows its preview
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, end);
    if (c.leftUpFirst) {
      Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton, end);
      Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, end);
    } else {
      Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, end);
      Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end);
    }
    EXPECT_TRUE(PreviewSlotsAreZero());
    // A left release under the held right button commits nothing; after the right release it
    // commits the move, which in a UV view starts where the right press was, so it is none.
    Engine().Model_Part_Vertice_GetTexCoord_OutV4(Model(), 0, 0, 1);
    const Vector4 uvs = m_Form->Shell().ReadVector4();
    const float moved = uv ? uvs.X - 0.5f : Pos(0, 0, 1).X;
    if (c.leftUpFirst || uv) {
      EXPECT_EQ(moved, 0);
    } else {
      EXPECT_GT(moved, 0);
    }
    // The view shows the triangle's edges where the model has them.
    const auto shown = [&](int k) {
      if (!uv) return WorldToView(Pos(0, 0, k), v, Frame());
      Engine().Model_Part_Vertice_GetTexCoord_OutV4(Model(), 0, 0, k);
      const Vector4 t = m_Form->Shell().ReadVector4();
      return UVToView({t.X, t.Y}, v);
    };
    for (int k = 0; k < 3; ++k) {
      const Vector2 a = shown(k), b = shown((k + 1) % 3);
      EXPECT_TRUE(NearPixel(2, a + (b - a) * 0.3f, 1, IsWire)) << "edge " << k;
    }
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  }
}

TEST_F(EditorViewsTest, ASphereShapeIsDrawnWithTheSphereModel) {
  OpenTriangleModel();
  Controls().Button(FormControl::chShowModel)->click();  // the shape alone
  m_Form->Shell().SendString(u"Ball");
  const int shape = Engine().Model_Shape_Create_InSB(Model(), 1);
  Engine().Model_Shape_SetRadius(Model(), shape, 1);
  m_Form->CheckEngineMessages();
  m_Form->RenderTimer_Timer();
  // In the Back view the sphere reaches (1, 0) but not the corner region a box would fill.
  EXPECT_TRUE(NearWorld(2, {0.98f, 0, 0}, 2, IsShape));
  EXPECT_FALSE(NearWorld(2, {1, 0.6f, 0}, 2, IsShape));
  EXPECT_FALSE(NearWorld(2, {0.5f, -1, 0}, 2, IsWire));  // no model drawn
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorViewsTest, TheBoneDisplayFollowsTheBoneAndTheAnimationPreview) {
  OpenTriangleModel();
  const int bone = AddBone({2, 3, 4}, 1);
  m_Form->RenderTimer_Timer();
  const DisplayObjects& d = m_Form->Display();
  ExpectNear3(InstancePosition(d.BoneInstances[size_t(bone)]), {2, 3, 4});
  EXPECT_NE(Engine().Instance_GetVisibility(d.BoneInstances[size_t(bone)], 0), 0);

  // "Preview bone animation" at 50 poses the preview frame halfway to the wave of the clock.
  const FixedClock clock(0.75f);
  Views().SetClock(&clock);
  Controls().Slider(FormControl::scBoneDeviation)->setValue(50);
  m_Form->RenderTimer_Timer();
  Views().SetClock(nullptr);
  auto wave = [](float rate) { return std::sin(0.75f * rate); };
  const Vector3 y{0, 1, 0}, z{0, 0, 1};  // the new bone's own axes
  const Vector3 a{wave(2.3578f), wave(1.9572f), wave(1.5427f)}, b{wave(1.4725f), wave(2.1845f), wave(2.5633f)};
  const Matrix3 expected = ModelViews::OrthonormalizeAxes(z * 0.5f + b * 0.5f, y * 0.5f + a * 0.5f);
  Engine().BoneFrame_GetZAxis_OutV3(m_Form->Data().BoneFrame, bone);
  ExpectNear3(m_Form->Shell().ReadVector3(), expected.ZAxis, 1e-4f);
  Engine().BoneFrame_GetYAxis_OutV3(m_Form->Data().BoneFrame, bone);
  ExpectNear3(m_Form->Shell().ReadVector3(), expected.YAxis, 1e-4f);
  // The display follows the preview: the body's Z axis is the frame's, times the length.
  Engine().Instance_GetZAxis_OutV3(d.BoneInstances[size_t(bone)]);
  ExpectNear3(m_Form->Shell().ReadVector3(), expected.ZAxis, 1e-4f);
  EXPECT_TRUE(BoxTexts().empty());
}

// "Preview bone animation" poses the model itself in the 3D view, in the default shaders that new
// and imported parts get (the material of channel 0, the shadow pass's solid shape of channel 1)
// and in the editor's default material (channel 2 has no shader) alike: the triangle bound to the
// bone moves, the unbound one stays, and with the preview at 0 the bound triangle is drawn where
// it was before it was bound.
TEST_F(EditorViewsTest, TheBonePreviewPosesTheVerticesBoundToABoneIn3DView) {
  OpenModel("Two.obj", "v -1.2 -0.3 0\nv -1 0.5 0\nv -0.8 -0.3 0\nv 0.8 -0.3 0\nv 1 0.5 0\nv 1.2 -0.3 0\n"
                       "f 1 2 3\nf 4 5 6\n");
  ASSERT_EQ(m_Form->GetTriangleCount(0), 2);
  Controls().Button(FormControl::chShowBones)->click();  // the bones' own display off
  ASSERT_FALSE(Controls().Button(FormControl::chShowBones)->isChecked());
  const std::pair<int, const char16_t*> shaders[] = {{0, u"M_Multiply_0Tex"}, {1, u"M_Shadow_Solid"}};
  for (const auto& [channel, shader] : shaders) {
    m_Form->Shell().SendString(shader);
    Engine().Model_Part_SetShader_ByName_InSB(Model(), 0, channel);
  }
  for (int v = 0; v < 3; ++v) {
    Engine().Model_Part_Vertice_SetColor(Model(), 0, 0, v, 0, 0, 1, 1);  // unbound: blue
    Engine().Model_Part_Vertice_SetColor(Model(), 0, 1, v, 1, 0, 0, 1);  // to be bound: red
  }
  m_Form->CheckEngineMessages();
  const ViewInfo& v3 = View(3);
  ASSERT_EQ(v3.ViewMode, kView3D);
  using Mask = std::vector<bool>;
  auto render = [&] {
    m_Form->RenderTimer_Timer();
    return m_Form->Kiv().LastFrame().copy(int(v3.DrawLeft / 15), int(v3.DrawTop / 15), int(v3.DrawWidth / 15),
                                           int(v3.DrawHeight / 15));
  };
  auto mask = [](const QImage& image, auto match) {
    Mask m(size_t(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) m[size_t(y * image.width() + x)] = match(image.pixelColor(x, y));
    return m;
  };
  auto count = [](const Mask& m) { return std::count(m.begin(), m.end(), true); };
  // How many pixels of a lie outside b.
  auto lost = [](const Mask& a, const Mask& b) {
    long n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] && !b[i];
    return n;
  };
  auto isRed = [](const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
  auto isBlue = [](const QColor& c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; };
  auto isWhite = [](const QColor& c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; };

  const QImage unbound = render();
  const Mask red = mask(unbound, isRed), blue = mask(unbound, isBlue);
  ASSERT_GT(count(red), 100);
  ASSERT_GT(count(blue), 100);
  ASSERT_EQ(lost(red, blue), count(red));  // apart

  const int bone = AddBone({1, -0.3f, 0}, 0.8f);
  for (int v = 0; v < 3; ++v) Engine().Model_Part_Vertice_SetSelected(Model(), 0, 1, v, 1);
  m_Form->CheckEngineMessages();
  Control<FormListBox>("listBones")->SetListIndex(bone);
  Control<QPushButton>("cmdAssignVerticesToBone")->click();
  for (int v = 0; v < 3; ++v) {
    ASSERT_EQ(m_Form->Shell().GetVertexBoneIndex(Model(), 0, 1, v), bone);
    ASSERT_EQ(m_Form->Shell().GetVertexBoneIndex(Model(), 0, 0, v), -1);
  }

  // The materials keep the vertex colours; the shadow shader draws both triangles white.
  struct Case {
    FormControl Channel;
    bool (*Bound)(const QColor&);
    bool (*Unbound)(const QColor&);
    bool Apart;  // the two triangles told apart by colour
  } cases[] = {{FormControl::optVisibleShaderChannel0, isRed, isBlue, true},
               {FormControl::optVisibleShaderChannel1, isWhite, isWhite, false},
               {FormControl::optVisibleShaderChannel2, isRed, isBlue, true}};
  const FixedClock clock(0.75f);
  Views().SetClock(&clock);
  for (const Case& c : cases) {
    const char* name = FormControlName(c.Channel);
    Controls().Button(c.Channel)->click();
    Controls().Slider(FormControl::scBoneDeviation)->setValue(0);
    const QImage rest = render();
    Controls().Slider(FormControl::scBoneDeviation)->setValue(50);
    const QImage posed = render();
    const Mask restBound = mask(rest, c.Bound), posedBound = mask(posed, c.Bound);
    // At rest the bound triangle covers what it covered unbound, give or take an edge pixel.
    EXPECT_LE(lost(red, restBound), 3) << name;
    if (c.Apart) { EXPECT_LE(lost(restBound, red), 3) << name; }
    // Posed, it has left much of its place and is still drawn whole.
    EXPECT_GT(lost(red, posedBound), count(red) / 4) << name;
    EXPECT_GT(count(posedBound), count(restBound) - count(red) / 2) << name;
    // The unbound triangle stays exactly as it was.
    EXPECT_EQ(lost(blue, mask(rest, c.Unbound)), 0) << name;
    EXPECT_EQ(lost(blue, mask(posed, c.Unbound)), 0) << name;
    if (c.Apart) { EXPECT_EQ(mask(posed, c.Unbound), blue) << name; }
  }
  // Seen from behind, with the red back faces shown, the back faces take the pose too.
  Controls().Button(FormControl::optVisibleShaderChannel0)->click();
  Trigger(MenuId::mnuBackFaces);
  ASSERT_TRUE(m_Form->Menu(MenuId::mnuBackFaces).isChecked());
  m_Form->Form().OrbitYaw = 180;
  Controls().Slider(FormControl::scBoneDeviation)->setValue(0);
  const Mask back = mask(render(), isRed);
  ASSERT_GT(count(back), 100);
  Controls().Slider(FormControl::scBoneDeviation)->setValue(50);
  const Mask backPosed = mask(render(), isRed);
  EXPECT_GT(lost(back, backPosed), count(back) / 8);
  EXPECT_GT(count(backPosed), count(back) / 2);
  Views().SetClock(nullptr);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

TEST_F(EditorViewsTest, The3DViewRendersTheChosenShaderChannel) {
  OpenTriangleModel();
  // Channel 3 draws the model in plain red, with a material shader of the model's folder.
  WriteFile("Red.hlsl",
            "struct VS_to_PS { float4 Pos : SV_POSITION; };\n"
            "VS_to_PS VS(VS_structure In) {\n"
            "  VS_to_PS Out;\n"
            "  Out.Pos = mul(mul(float4(In.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);\n"
            "  return Out;\n"
            "}\n"
            "float4 PS(VS_to_PS In) : SV_TARGET { return float4(1.0, 0.0, 0.0, 1.0); }\n");
  m_Form->Shell().SendString(u"Red");
  Engine().Model_Part_SetShader_ByName_InSB(Model(), 0, 3);
  m_Form->CheckEngineMessages();
  const ViewInfo& v3 = View(3);
  auto positionColours = [&] {
    m_Form->RenderTimer_Timer();
    const QImage& frame = m_Form->Kiv().LastFrame();
    for (int y = int(v3.DrawTop / 15); y < int((v3.DrawTop + v3.DrawHeight) / 15); ++y)
      for (int x = int(v3.DrawLeft / 15); x < int((v3.DrawLeft + v3.DrawWidth) / 15); ++x) {
        const QColor c = frame.pixelColor(x, y);
        if (c.red() > 150 && c.blue() < 10) return true;
      }
    return false;
  };
  EXPECT_FALSE(positionColours());
  Controls().Button(FormControl::optVisibleShaderChannel3)->click();
  EXPECT_TRUE(positionColours());
  Controls().Button(FormControl::optVisibleShaderChannel0)->click();
  EXPECT_FALSE(positionColours());
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorViewsTest, TheViewAreaCursorFollowsTheTool) {
  OpenTriangleModel();
  const std::pair<int, Qt::CursorShape> cases[] = {
      {kToolMove, Qt::SizeAllCursor}, {kToolRotate, Qt::PointingHandCursor}, {kToolScale, Qt::SizeFDiagCursor},
      {kToolSelectVertices, Qt::CrossCursor}};
  for (const auto& [tool, shape] : cases) {
    m_Form->Views().SelectTool(tool);
    Views().Tools()->MouseTimer_Timer();
    EXPECT_EQ(m_Form->ViewArea()->cursor().shape(), shape) << tool;
  }
}

TEST_F(EditorViewsTest, TheGridShowsItsLinesInTheFlatAndUVViews) {
  OpenTriangleModel();
  m_Form->Form().Views[1].ViewMode = kViewUV1;
  m_Form->RenderTimer_Timer();
  const float grid = Views().GridSize();
  auto brightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
  auto at = [&](int view, const Vector2& p) {
    return brightness(m_Form->Kiv().LastFrame().pixelColor(int((View(view).DrawLeft + p.X) / 15), int((View(view).DrawTop + p.Y) / 15)));
  };
  // The Back view: a line at x = 2 cells below the model is brighter than the black middle of a cell.
  const Vector2 line = WorldToView({2 * grid, -1.6f, 0}, View(2), Frame());
  const Vector2 cell = WorldToView({2.5f * grid, -1.6f + 0.5f * grid, 0}, View(2), Frame());
  int brightest = 0;
  NearPixel(2, line, 1, [&](const QColor& c) { brightest = std::max(brightest, brightness(c)); return false; });
  EXPECT_LT(at(2, cell), 30);
  EXPECT_GT(brightest, at(2, cell) + 60);
  // The UV view shows the part's light default texture with the grid's lines darker on it.
  const Vector2 uvLine = UVToView({3 * grid, 0.5f * grid}, View(1)), uvCell = UVToView({3.5f * grid, 0.5f * grid}, View(1));
  int darkest = 765;
  NearPixel(1, uvLine, 1, [&](const QColor& c) { darkest = std::min(darkest, brightness(c)); return false; });
  EXPECT_GT(at(1, uvCell), 3 * 180);
  EXPECT_LT(at(1, uvCell), 3 * 250);  // not white
  EXPECT_LT(darkest, 3 * 150);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorViewsTest, AFaceSeenEdgeOnShowsAsItsEdge) {
  // A square in the plane y = 0.5: flat in the Top view, edge-on in the Back and Right views.
  OpenModel("Flat.obj", "v -1 0.5 -1\nv 1 0.5 -1\nv 1 0.5 1\nv -1 0.5 1\nf 1 2 3 4\n");
  m_Form->RenderTimer_Timer();
  for (const float x : {-0.6f, 0.3f, 0.8f}) EXPECT_TRUE(NearWorld(2, {x, 0.5f, 0}, 1, IsWire)) << x;
  for (const float z : {-0.6f, 0.3f}) EXPECT_TRUE(NearWorld(1, {0, 0.5f, z}, 1, IsWire)) << z;
  EXPECT_FALSE(NearWorld(2, {0.3f, 0.8f, 0}, 1, IsWire));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorViewsTest, TheTimerDrawsOnlyAfterAChangeOrWhileAnimating) {
  OpenTriangleModel();
  auto drawnBy = [&](int ticks) {
    const int before = m_Form->Kiv().PresentCount();
    for (int i = 0; i < ticks; ++i) m_Form->RenderTimer_Tick();
    return m_Form->Kiv().PresentCount() - before;
  };
  drawnBy(5);
  EXPECT_EQ(drawnBy(5), 0);  // at rest
  // A mouse move over the views draws the ticks after it.
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&m_Form->Kiv(), &move);
  EXPECT_GT(drawnBy(5), 0);
  EXPECT_EQ(drawnBy(5), 0);
  // An operation that changes the model asks for a frame itself.
  Trigger(MenuId::mnuSelectAll);
  EXPECT_GT(drawnBy(1), 0);
  drawnBy(5);
  // The bone preview animates: every tick draws while it is on.
  Controls().Slider(FormControl::scBoneDeviation)->setValue(30);
  drawnBy(5);
  EXPECT_EQ(drawnBy(5), 5);
  Controls().Slider(FormControl::scBoneDeviation)->setValue(0);
  drawnBy(5);
  EXPECT_EQ(drawnBy(5), 0);
}

// Two bones along x, which the Back view (2) shows: bone 0 "Child" from (0.2, -0.5, 0) to
// (0.8, -0.5, 0), bone 1 "Parent" from (-1, 0.5, 0) to (0, 0.5, 0). The child is the active bone.
class EditorBonesTest : public EditorViewsTest {
 protected:
  static constexpr Vector3 kChildMiddle{0.5f, -0.5f, 0}, kParentEnd{0, 0.5f, 0};

  void OpenTwoBones() {
    OpenTriangleModel();
    const struct {
      const char16_t* Name;
      Vector3 Start;
      float Length;
    } bones[] = {{u"Child", {0.2f, -0.5f, 0}, 0.6f}, {u"Parent", {-1, 0.5f, 0}, 1}};
    for (const auto& b : bones) {
      m_Form->Shell().SendString(b.Name);
      const int bone = Engine().Model_Bone_Create_InSB(Model());
      Engine().Model_Bone_SetObjectSpacePos(Model(), bone, b.Start.X, b.Start.Y, b.Start.Z);
      Engine().Model_Bone_SetLength(Model(), bone, b.Length);
      Engine().Model_Bone_SetZAxis(Model(), bone, 1, 0, 0);
      Engine().Model_Bone_SetYAxis(Model(), bone, 0, 1, 0);
    }
    m_Form->CheckEngineMessages();
    m_Form->UpdateTitleAndLists();
    Control<FormListBox>("listBones")->SetListIndex(0);
  }
  // A mouse event on the engine's control at a point of the Back view.
  void MouseAt(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const Vector3& p) {
    const ViewInfo& v = View(2);
    const Vector2 at = WorldToView(p, v, Frame());
    const QPointF pixel((v.DrawLeft + at.X) / 15, (v.DrawTop + at.Y) / 15);
    QMouseEvent event(type, pixel, pixel, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_Form->Kiv(), &event);
  }
  // The connect tool: press at the child's middle, release at the parent's end.
  void ConnectWithTheTool() {
    m_Form->Views().SelectTool(kToolConnectBones);
    m_Form->RenderTimer_Timer();
    MouseAt(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, kChildMiddle);
    MouseAt(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kChildMiddle);
    MouseAt(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, kParentEnd);
    MouseAt(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, kParentEnd);
  }
  int Bones() { return m_Form->Shell().GetBoneCount(Model()); }
  // What the Bones tab shows of the active bone's parent, and whether the bones may be sorted.
  std::string Shown() {
    std::string shown = Control<QLabel>("lblParentName")->text().toStdString();
    shown += Control<QPushButton>("cmdDisconnectBone")->isEnabled() ? " X" : " -";
    for (int i = 5; i <= 7; ++i) {
      auto* box = Control<FormTextBox>(("txtBoneProperty" + std::to_string(i)).c_str());
      shown += " " + (box->isEnabled() ? box->text().toStdString() : "(" + box->text().toStdString() + ")");
    }
    return shown + (Control<QPushButton>("cmdSortBones")->isEnabled() ? " sort" : " sorted");
  }
};

// The child's start lies (1.2, -1, 0) from the parent's: (0, -1, 1.2) in the parent's axes.
TEST_F(EditorBonesTest, TheConnectToolShowsTheNewParentAtOnce) {
  OpenTwoBones();
  ASSERT_EQ(Shown(), "None - (N/A) (N/A) (N/A) sorted");
  ConnectWithTheTool();
  ASSERT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 0), 1) << Boxes();
  EXPECT_EQ(m_Form->Menu(MenuId::mnuUndo).text().toStdString(), "Undo connecting bones");
  EXPECT_EQ(Shown(), "Parent X 0 -1 1.2 sort");
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// The new-bone tool drawn from a point of an existing bone (its end, or the start of a root bone)
// makes the new bone that bone's child, as a second step after creating it, and the Bones tab
// shows the new bone with its parent at once; drawn from empty space the bone has no parent.
TEST_F(EditorBonesTest, ABoneDrawnFromABoneBecomesItsChild) {
  const struct {
    const char* Name;
    Vector3 From, To;
    int Parent;
    const char* Shown;
  } cases[] = {
      {"from the parent's end", kParentEnd, {0.5f, 0.5f, 0}, 1, "Parent X 0 0 1 sorted"},
      {"from the child's start", {0.2f, -0.5f, 0}, {0.75f, 0, 0}, 0, "Child X 0 0 0 sorted"},
      {"from empty space", {-0.5f, -0.25f, 0}, {-0.5f, -1, 0}, -1, "None - (N/A) (N/A) (N/A) sorted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenTwoBones();
    const int steps = m_Form->History().HistoryCount();
    m_Form->Views().SelectTool(kToolNewBones);
    m_Form->RenderTimer_Timer();
    MouseAt(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, c.From);
    MouseAt(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, c.From);
    MouseAt(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, c.To);
    MouseAt(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c.To);
    ASSERT_EQ(Bones(), 3) << Boxes();
    EXPECT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 2), c.Parent);
    EXPECT_EQ(Control<FormListBox>("listBones")->ListIndex(), 2);
    EXPECT_EQ(Shown(), c.Shown);
    const bool connected = c.Parent >= 0;
    EXPECT_EQ(m_Form->History().HistoryCount(), steps + (connected ? 2 : 1));
    EXPECT_EQ(m_Form->Menu(MenuId::mnuUndo).text().toStdString(),
              connected ? "Undo connecting bones" : "Undo creating bone");
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    // Undoing the connection leaves the new bone without a parent; undoing again removes it.
    if (connected) {
      Trigger(MenuId::mnuUndo);
      EXPECT_EQ(Bones(), 3);
      if (Bones() == 3) {
        EXPECT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 2), -1);
      }
    }
    Trigger(MenuId::mnuUndo);
    EXPECT_EQ(Bones(), 2);
  }
}

// From a child shown with its parent, each bone command leaves the Bones tab as the model now is.
TEST_F(EditorBonesTest, TheBonesTabFollowsEachBoneCommand) {
  const struct {
    const char* Name;
    std::function<void()> Run;
    const char* Shown;
  } cases[] = {
      {"disconnecting", [&] { Control<QPushButton>("cmdDisconnectBone")->click(); }, "None - (N/A) (N/A) (N/A) sorted"},
      // The parent moves to row 0, which stays active.
      {"sorting", [&] { Control<QPushButton>("cmdSortBones")->click(); }, "None - (N/A) (N/A) (N/A) sorted"},
      {"undoing", [&] { Trigger(MenuId::mnuUndo); }, "None - (N/A) (N/A) (N/A) sorted"},
      {"repairing a bone that is its own parent",
       [&] {
         Engine().Model_Bone_SetParentIndex(Model(), 0, 0);
         m_Form->UpdateTitleAndLists();
         ASSERT_EQ(Control<QLabel>("lblParentName")->text(), QStringLiteral("Child"));
         Trigger(MenuId::mnuValidateBones);
       },
       "None - (N/A) (N/A) (N/A) sorted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenTwoBones();
    ConnectWithTheTool();
    ASSERT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 0), 1);
    m_Form->UpdateTitleAndLists();
    ASSERT_EQ(Shown(), "Parent X 0 -1 1.2 sort");
    c.Run();
    EXPECT_EQ(Shown(), c.Shown);
  }
}

}  // namespace
