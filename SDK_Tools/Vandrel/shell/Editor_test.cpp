// The whole editor, off-screen, as the program puts it together: the shell with the real views,
// tools and operations. A one-triangle model opened from a file shows in the presented frame, the
// Move tool drags a corner in a flat view and undo brings it back, and "Validate everything"
// cleans the model through its menu entry. The settings panels are the real ones: the Parts,
// Bones and Shapes tabs follow the opened model.
#include <gtest/gtest.h>
#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/forms/FormControls.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/os/MessageBox.h"

namespace {

namespace fs = std::filesystem;

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error();
    ASSERT_FALSE(m_Data.Root().empty());
    m_Form = std::make_unique<frmMain>(m_Data.Options(), VandrelModules());
    m_Wiring = std::make_unique<EditorWiring>(*m_Form);
    m_Form->resize(1000, 700);
    m_Form->show();
    m_Form->Form_Load();
    ASSERT_FALSE(m_Form->Ended());
  }
  void TearDown() override {
    m_Wiring.reset();
    m_Form.reset();
  }

  QUELMFacade& Engine() { return m_Form->Engine(); }
  ModelViews& Views() { return static_cast<ModelViews&>(m_Form->Views()); }
  const ViewInfo& View(int v) { return m_Form->Form().Views[size_t(v)]; }
  int Model() { return m_Form->Data().Model; }

  // Loads an OBJ file the way the Load command does after its dialog.
  void OpenModel(const char* fileName, const char* text) {
    const fs::path file = m_Data.Root() / fileName;
    std::ofstream(file) << text;
    const WString path = FromUtf8(file.string());
    m_Form->CloseModel();
    ASSERT_TRUE(m_Form->SetOpenedModel(m_Form->OpenModelFile(path), path));
    m_Form->ResetSession();
    m_Form->UpdateTitleAndLists();
  }
  void OpenTriangleModel() {
    OpenModel("Triangle.obj", "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\n");
    ASSERT_EQ(m_Form->GetPartCount(), 1);
    ASSERT_EQ(m_Form->GetTriangleCount(0), 1);
  }
  template <class T>
  T* Control(const char* name) {
    return m_Form->findChild<T*>(QString::fromLatin1(name));
  }
  Vector3 Pos(int part, int triangle, int corner) {
    return m_Form->Shell().GetVertexPos(Model(), part, triangle, corner);
  }
  // A pixel of the presented frame at a point given in twips on the control.
  QColor FinalAt(float x, float y) {
    const QImage& frame = m_Form->Kiv().LastFrame();
    EXPECT_FALSE(frame.isNull());
    return frame.isNull() ? QColor() : frame.pixelColor(int(x / 15), int(y / 15));
  }
  void Trigger(const char* menu) {
    QAction* item = m_Form->MenuItem(QString::fromLatin1(menu));
    ASSERT_NE(item, nullptr) << menu;
    ASSERT_TRUE(item->isEnabled()) << menu;
    item->trigger();
  }
  std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> texts;
    for (const MessageBoxRecorder::Box& box : m_Boxes.Boxes()) texts.push_back(box.text);
    return texts;
  }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  MessageBoxRecorder m_Boxes;
  EditorDataFolder m_Data{VANDREL_APP_DIR, "vandrel_editor_test"};
  std::unique_ptr<frmMain> m_Form;
  std::unique_ptr<EditorWiring> m_Wiring;
};

TEST_F(EditorTest, TheOpenedModelShowsInThePresentedFrame) {
  ASSERT_NE(Views().Tools(), nullptr);
  OpenTriangleModel();
  for (int i = 0; i < 3; ++i) m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
  const ViewInfo& v3 = View(3);
  ASSERT_TRUE(v3.Visible);
  const QColor model = FinalAt(v3.DrawLeft + v3.DrawWidth / 2, v3.DrawTop + v3.DrawHeight / 2);
  const QColor corner = FinalAt(v3.DrawLeft + 150, v3.DrawTop + 150);
  EXPECT_GT(std::abs(model.red() - corner.red()) + std::abs(model.green() - corner.green()) +
                std::abs(model.blue() - corner.blue()),
            50);
  // A presented frame is opaque everywhere: the swap chain shows colour only.
  EXPECT_EQ(model.alpha(), 255);
  EXPECT_EQ(corner.alpha(), 255);
}

TEST_F(EditorTest, TheMoveToolDragsACornerInAFlatViewAndUndoBringsItBack) {
  OpenTriangleModel();
  Trigger("mnuSelectAll");
  m_Form->Views().SelectTool(kToolMove);
  m_Form->RenderTimer_Timer();
  // The Back view (2) looks along z: x to the right, y up.
  const ViewInfo& v = View(2);
  ASSERT_TRUE(v.Visible);
  const ViewFrame frame{m_Form->Form().ViewTarget, m_Form->Form().DrawTarget};
  const Vector2 from = WorldToView({0, 1, 0}, v, frame), to = WorldToView({0.5f, 1.5f, 0}, v, frame);
  const float fx = v.DrawLeft + from.X, fy = v.DrawTop + from.Y, tx = v.DrawLeft + to.X, ty = v.DrawTop + to.Y;
  EditorViews& views = m_Form->Views();
  views.MouseMove(0, 0, fx, fy);
  views.MouseDown(1, 0, fx, fy);
  views.MouseMove(1, 0, tx, ty);
  m_Form->RenderTimer_Timer();  // a frame with the drag preview
  views.MouseUp(1, 0, tx, ty);
  const Vector3 moved = Pos(0, 0, 1);
  EXPECT_NEAR(moved.X, 0.5f, 1e-4);
  EXPECT_NEAR(moved.Y, 1.5f, 1e-4);
  EXPECT_NEAR(moved.Z, 0, 1e-4);
  EXPECT_NEAR(Pos(0, 0, 0).X, -0.5f, 1e-4);  // every selected corner moved alike
  EXPECT_TRUE(m_Form->Data().Modified);

  Trigger("mnuUndo");
  const Vector3 back = Pos(0, 0, 1);
  EXPECT_NEAR(back.X, 0, 1e-4);
  EXPECT_NEAR(back.Y, 1, 1e-4);
  EXPECT_NEAR(Pos(0, 0, 0).X, -1, 1e-4);
  m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorTest, ValidateEverythingRemovesDoubleTrianglesAndEmptyParts) {
  OpenTriangleModel();
  QUELMFacade& e = Engine();
  ASSERT_GE(e.Model_Part_Triangle_CreateCopy(Model(), 0, 0, Model(), 0), 0);
  m_Form->Shell().SendString(u"Empty");
  ASSERT_EQ(e.Model_Part_Create_InSB(Model(), 1), 1);
  m_Form->CheckEngineMessages();
  ASSERT_EQ(m_Form->GetTriangleCount(0), 2);

  Trigger("mnuValidateEverything");
  EXPECT_EQ(m_Form->GetPartCount(), 1);
  EXPECT_EQ(m_Form->GetTriangleCount(0), 1);
  const std::vector<std::u16string> texts = BoxTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), u"The validation is completed.");
  EXPECT_TRUE(m_Form->Data().Modified);
  // Each cleaning is one undo step: undoing the last brings the empty part back.
  Trigger("mnuUndo");
  EXPECT_EQ(m_Form->GetPartCount(), 2);
  EXPECT_EQ(m_Form->GetTriangleCount(0), 1);
}

TEST_F(EditorTest, TheSettingsTabsHoldThePartsBonesAndShapesPanels) {
  QTabWidget* tabs = m_Form->SettingsTabs();
  ASSERT_NE(tabs, nullptr);
  std::vector<QString> titles;
  for (int i = 0; i < tabs->count(); ++i) titles.push_back(tabs->tabText(i));
  for (const char* title : {"Parts", "Bones", "Shapes", "Bound", "Filter"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), QString::fromLatin1(title)), titles.end()) << title;
  for (const char* list : {"listParts", "listBones", "listShapes"}) EXPECT_NE(Control<FormListBox>(list), nullptr) << list;
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(EditorTest, OpeningAModelWithTwoPartsFillsThePartListAndItsButtonsWorkOnTheActivePart) {
  OpenModel("TwoParts.obj",
            "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nv 2 -1 0\n"
            "usemtl First\nf 1 2 3\nusemtl Second\nf 2 4 3\nf 1 3 4\n");
  ASSERT_EQ(m_Form->GetPartCount(), 2);
  auto* parts = Control<FormListBox>("listParts");
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->ListCount(), 2);
  ASSERT_GE(m_Form->Panels().ActivePart(), 0);

  // "Select" in the Parts tab selects every corner of the active part and no other.
  parts->SetListIndex(1);
  ASSERT_EQ(m_Form->Panels().ActivePart(), 1);
  auto* select = Control<QPushButton>("cmdSelectVerticesInPart");
  ASSERT_NE(select, nullptr);
  select->click();
  for (int t = 0; t < m_Form->GetTriangleCount(1); ++t)
    for (int v = 0; v < 3; ++v) EXPECT_TRUE(m_Form->IsVertexSelected(1, t, v)) << t << " " << v;
  EXPECT_FALSE(m_Form->IsVertexSelected(0, 0, 0));
  Control<QPushButton>("cmdDeselectVerticesInPart")->click();
  EXPECT_FALSE(m_Form->IsVertexSelected(1, 0, 0));
  m_Form->RenderTimer_Timer();
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
