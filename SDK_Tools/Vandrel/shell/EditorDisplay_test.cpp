// What the assembled editor shows and when it draws: a shape type without a display rule is
// reported once and the editor goes on, the collision shapes keep their colours in the 3D view,
// the detail menu ticks the level shown, and an idle editor draws only when its picture changes.
#include <QAbstractSlider>
#include <QFile>

#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

// Orange: red well above green, green well above blue.
bool IsOrange(const QColor& c) { return c.red() > 90 && c.red() > c.green() + 30 && c.green() > c.blue() + 15; }

class EditorDisplayTest : public EditorTest {
 protected:
  FormControlTable& Controls() { return m_Form->Controls(); }
  int Frames() { return m_Form->Kiv().PresentCount(); }

  // A model file of one triangle and the shapes of the types given, each at the origin with
  // unit axes and half extents.
  WString WriteShapesModel(const char* fileName, std::initializer_list<int> types) {
    QUELMFacade& e = Engine();
    const int model = e.Model_CreateEmpty();
    m_Form->Shell().SendString(u"Part");
    e.Model_Part_Create_InSB(model, 1);
    e.Model_Part_InsertTriangle(model, 0);
    for (int c = 0; c < 3; ++c) e.Model_Part_Vertice_SetPos(model, 0, 0, c, float(c == 2), float(c == 1), 0);
    for (int type : types) {
      m_Form->Shell().SendString(u"Shape");
      const int s = e.Model_Shape_Create_InSB(model, type);
      e.Model_Shape_SetHalfWidth(model, s, 1);
      e.Model_Shape_SetHalfHeight(model, s, 1);
      e.Model_Shape_SetHalfDepth(model, s, 1);
      e.Model_Shape_SetRadius(model, s, 1);
    }
    const WString path = FromUtf8((m_Data.Root() / fileName).string());
    m_Form->Shell().SendString(path);
    e.Model_SaveToFile_InSB(model);
    e.Model_Delete(model);
    m_Form->CheckEngineMessages();
    return path;
  }

  // The frames that n ticks of the render timer present while the views' clock runs on by
  // 10 ms a tick, as the program's timer does.
  int FramesOfTicks(int n) {
    const int before = Frames();
    for (int i = 0; i < n; ++i) {
      m_Clock.Set(m_Clock.Timer() + 0.01f);
      m_Form->RenderTimer_Tick();
    }
    return Frames() - before;
  }
  void SettleAt(float seconds) {
    m_Clock.Set(seconds);
    Views().SetClock(&m_Clock);
    FramesOfTicks(5);
  }

  FixedClock m_Clock{1000};
};

TEST_F(EditorDisplayTest, AShapeTypeWithoutADisplayRuleIsReportedOnceAndTheEditorGoesOn) {
  const WString path = WriteShapesModel("Capsule.vqt", {4, 7});
  LoadThroughMenu(path);
  ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
  ASSERT_EQ(m_Form->Shell().GetShapeCount(Model()), 2);
  ASSERT_TRUE(BoxTexts().empty()) << Boxes();
  // Every view of the four draws the shapes on every frame; each box is modal (the fixture
  // runs the timer while it is open).
  const int before = Frames();
  Ticks(100);
  EXPECT_EQ(Frames() - before, 100);
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"RenderShapes: Unexpected ShapeType = 4",
                                                      u"RenderShapes: Unexpected ShapeType = 7"}))
      << Boxes();
  // The capsule is drawn on, with the unit axes and the display model last shown: the Top view
  // (0) shows its outline at x = 1.
  const ViewInfo& top = View(0);
  bool outline = false;
  for (int dx = -2; dx <= 2 && !outline; ++dx) {
    const Vector2 at = WorldToView({1, 0, 0.5f}, top, {m_Form->Form().ViewTarget, m_Form->Form().DrawTarget});
    outline = IsOrange(FinalAt(top.DrawLeft + at.X + float(dx) * 15, top.DrawTop + at.Y));
  }
  EXPECT_TRUE(outline);
  // The editor answers: a command changes the model and the views draw it.
  Trigger(MenuId::mnuSelectAll);
  EXPECT_TRUE(m_Form->IsVertexSelected(0, 0, 0));
  Ticks(3);
  EXPECT_EQ(BoxTexts().size(), 2u);
  // Loading the model again reports again, once.
  m_Boxes.Clear();
  m_Form->Data().Modified = false;
  LoadThroughMenu(path);
  Ticks(20);
  EXPECT_EQ(BoxTexts().size(), 2u) << Boxes();
}

TEST_F(EditorDisplayTest, TheSelectedShapeIsTheBrighterOrangeInThe3DView) {
  OpenTriangleModel();
  Controls().Button(FormControl::chShowModel)->click();  // the shapes alone
  QUELMFacade& e = Engine();
  for (const float x : {-1.2f, 1.2f}) {
    m_Form->Shell().SendString(u"Box");
    const int s = e.Model_Shape_Create_InSB(Model(), 0);
    e.Model_Shape_SetPos(Model(), s, x, 0, 0);
    e.Model_Shape_SetHalfWidth(Model(), s, 0.5f);
    e.Model_Shape_SetHalfHeight(Model(), s, 0.5f);
    e.Model_Shape_SetHalfDepth(Model(), s, 0.5f);
  }
  m_Form->CheckEngineMessages();
  m_Form->UpdateTitleAndLists();
  auto* list = static_cast<FormListBox*>(Controls().List(FormControl::listShapes));
  ASSERT_EQ(list->ListCount(), 2);
  // The orange pixels of the 3D view's left and right halves: how many, and their mean brightness.
  struct Half {
    int count = 0;
    double brightness = 0;
  };
  auto halves = [&] {
    Ticks(1);
    const ViewInfo& v = View(3);
    std::array<Half, 2> h{};
    const QImage& frame = m_Form->Kiv().LastFrame();
    for (int y = int(v.DrawTop / 15); y < int((v.DrawTop + v.DrawHeight) / 15); ++y)
      for (int x = int(v.DrawLeft / 15); x < int((v.DrawLeft + v.DrawWidth) / 15); ++x) {
        const QColor c = frame.pixelColor(x, y);
        if (!IsOrange(c)) continue;
        Half& half = h[x < int((v.DrawLeft + v.DrawWidth / 2) / 15) ? 0 : 1];
        ++half.count;
        half.brightness += c.red() + c.green() + c.blue();
      }
    for (Half& half : h) half.brightness /= std::max(half.count, 1);
    return h;
  };
  list->SetListIndex(0);
  const std::array<Half, 2> first = halves();
  list->SetListIndex(1);
  const std::array<Half, 2> second = halves();
  // Both bodies are orange, each about as large as the other; the selected one is brighter.
  for (const std::array<Half, 2>& h : {first, second}) {
    EXPECT_GT(h[0].count, 200);
    EXPECT_GT(h[1].count, 200);
  }
  const int brighterFirst = first[0].brightness > first[1].brightness ? 0 : 1;
  EXPECT_GT(first[size_t(brighterFirst)].brightness, first[size_t(1 - brighterFirst)].brightness + 60);
  EXPECT_GT(second[size_t(1 - brighterFirst)].brightness, second[size_t(brighterFirst)].brightness + 60);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

TEST_F(EditorDisplayTest, TheDetailMenuTicksTheLevelShown) {
  OpenTriangleModel();
  QAbstractSlider* bar = Controls().Slider(FormControl::chDetailLevel);
  ASSERT_NE(bar, nullptr);
  auto ticked = [&] {
    std::string t;
    for (MenuId id : {MenuId::mnuDetailLow, MenuId::mnuDetaiMedium, MenuId::mnuDetaiHigh})
      t += m_Form->Menu(id).isChecked() ? '1' : '0';
    return t;
  };
  EXPECT_EQ(ticked(), "001");
  // Ctrl+L, Ctrl+M and Ctrl+H trigger the items; the bar moves the level too.
  const std::pair<std::function<void()>, const char*> steps[] = {
      {[&] { Trigger(MenuId::mnuDetaiMedium); }, "010"},
      {[&] { Trigger(MenuId::mnuDetaiMedium); }, "010"},  // chosen again: stays ticked
      {[&] { bar->setValue(0); }, "100"},
      {[&] { bar->setValue(74); }, "010"},
      {[&] { bar->setValue(75); }, "001"},
      {[&] { Trigger(MenuId::mnuDetailLow); }, "100"},
      {[&] { Trigger(MenuId::mnuDetailLow); }, "100"},  // the bar stands at 0 already
      {[&] { Trigger(MenuId::mnuDetaiHigh); }, "001"},
      {[&] { bar->setValue(24); }, "100"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].first();
    EXPECT_EQ(ticked(), steps[i].second) << "step " << i;
  }
}

TEST_F(EditorDisplayTest, AnIdleEditorDrawsOnlyWhenItsPictureChanges) {
  OpenTriangleModel();
  SettleAt(1000);
  // The quad view at rest with every tool chosen: nothing, but the pulsing draw target of its
  // tool, which steps a few times a second (two seconds of ticks here).
  const ViewInfo& v3 = View(3);
  auto modelIn3D = [&] { return FinalAt(v3.DrawLeft + v3.DrawWidth / 2, v3.DrawTop + v3.DrawHeight / 2); };
  for (int tool = 0; tool < 15; ++tool) {
    m_Form->Views().SelectTool(tool);
    FramesOfTicks(5);
    const QColor shown = modelIn3D();
    const int frames = FramesOfTicks(200);
    if (tool == kToolDrawTarget) {
      EXPECT_GE(frames, 6) << tool;
      EXPECT_LE(frames, 12) << tool;
      // The pulse's frames draw the flat views anew; the 3D view shows what it showed.
      EXPECT_EQ(modelIn3D(), shown);
    } else {
      EXPECT_EQ(frames, 0) << tool;
    }
  }
  m_Form->Views().SelectTool(kToolSelectVertices);
  FramesOfTicks(5);

  // A UV view among the four, the texture list of the model's folder holding two files.
  for (const char* name : {"a.png", "b.png"})
    ASSERT_TRUE(QFile::copy(QString::fromStdString((m_Data.Root() / "Graphics" / "Editor_DefaultTexture.png").string()),
                            QString::fromStdString((m_Data.Root() / name).string())));
  m_Form->Panels().SetBrowseFolders(FromUtf8(m_Data.Root().string()));
  ASSERT_GT(Controls().ListCount(FormControl::fileSelectTexture), 1);
  m_Form->Form().Views[1].ViewMode = kViewUV1;
  m_Form->Redraw();
  FramesOfTicks(5);
  // Its chosen channel has no texture: no tab is drawn, nothing pulses.
  EXPECT_EQ(FramesOfTicks(200), 0);
  // With a texture on the chosen channel its tab pulses, a few frames a second.
  m_Form->Shell().SendString(u"a");
  Engine().Model_Part_SetTexture_ByName_InSB(Model(), 0, 0);
  m_Form->CheckEngineMessages();
  m_Form->UpdateTitleAndLists();
  Views().ChooseBackground(1, 0);
  FramesOfTicks(5);
  const int pulsing = FramesOfTicks(200);
  EXPECT_GE(pulsing, 6);
  EXPECT_LE(pulsing, 12);
  // The bone preview above 0 animates every tick.
  Controls().Slider(FormControl::scBoneDeviation)->setValue(30);
  FramesOfTicks(5);
  EXPECT_EQ(FramesOfTicks(50), 50);
  Controls().Slider(FormControl::scBoneDeviation)->setValue(0);
  m_Form->Form().Views[1].ViewMode = kViewLeft;
  FramesOfTicks(5);
  EXPECT_EQ(FramesOfTicks(200), 0);
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

// The pulse's frames draw only what pulses, over the picture kept beneath it; each shows what a
// whole frame at the same pulse step shows, pixel for pixel, and the pulse still changes it.
TEST_F(EditorDisplayTest, APulseFrameShowsWhatAWholeFrameShows) {
  OpenTriangleModel();
  SettleAt(1000);
  auto frame = [&] { return m_Form->Kiv().LastFrame().copy(); };
  auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  // The first frame of a pulse keeps the picture beneath it, the next one draws over that; a
  // whole frame keeps nothing.
  auto expectPulseFramesAsWhole = [&](const char* what) {
    m_Form->Redraw();
    FramesOfTicks(5);
    auto pulse = [&] {
      EXPECT_EQ(FramesOfTicks(20), 1) << what;
      return frame();
    };
    auto expectAsWhole = [&](const QImage& shown, const char* which) {
      m_Form->RenderTimer_Timer();  // a whole frame at the same step
      EXPECT_EQ(differing(shown, frame()), 0) << what << ", " << which;
    };
    expectAsWhole(pulse(), "keeping");
    const QImage kept = pulse(), drawnOver = pulse();
    expectAsWhole(drawnOver, "drawing over");
    EXPECT_GT(differing(kept, drawnOver), 0) << what;
  };
  m_Form->Views().SelectTool(kToolDrawTarget);
  expectPulseFramesAsWhole("draw target");
  m_Form->Views().SelectTool(kToolSelectVertices);

  for (const char* name : {"a.png", "b.png"})
    ASSERT_TRUE(QFile::copy(QString::fromStdString((m_Data.Root() / "Graphics" / "Editor_DefaultTexture.png").string()),
                            QString::fromStdString((m_Data.Root() / name).string())));
  m_Form->Panels().SetBrowseFolders(FromUtf8(m_Data.Root().string()));
  m_Form->Shell().SendString(u"a");
  Engine().Model_Part_SetTexture_ByName_InSB(Model(), 0, 0);
  m_Form->CheckEngineMessages();
  m_Form->UpdateTitleAndLists();
  m_Form->Form().Views[1].ViewMode = kViewUV1;
  Views().ChooseBackground(1, 0);
  expectPulseFramesAsWhole("texture tab");
  EXPECT_TRUE(BoxTexts().empty()) << Boxes();
}

}  // namespace
