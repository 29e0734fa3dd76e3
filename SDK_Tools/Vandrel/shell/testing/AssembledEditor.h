// The editor as the program puts it together (the form with its modules, nothing made by the
// test), off-screen with the render timer left to the test, and the helpers its tests share: a
// model opened from an OBJ text, controls by their object names, pixels of the presented frame.
#pragma once
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "SDK_Tools/Vandrel/panels/paint/PaintPanel.h"
#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/AnsweringBoxes.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/forms/FormControls.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace fs = std::filesystem;

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error();
    ASSERT_FALSE(m_Data.Root().empty());
    m_Form = std::make_unique<frmMain>(m_Data.Options(), VandrelModules());
    // The window whose view area is 475 x 640 pixels (the views' pictures and positions of the
    // tests), with the option and settings panels as wide as their captions need.
    m_Form->resize(1051, 709);
    m_Form->show();
    m_Form->Form_Load();
    ASSERT_FALSE(m_Form->Ended());
  }
  void TearDown() override { m_Form.reset(); }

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
  void Trigger(MenuId menu) {
    QAction& item = m_Form->Menu(menu);
    ASSERT_TRUE(item.isEnabled()) << MenuOf(menu).Name;
    item.trigger();
  }
  // A click on the tab of this title, of the tabs given or of the settings panel.
  void ShowTab(QTabWidget* tabs, const char* title) {
    ASSERT_NE(tabs, nullptr) << title;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) != QString::fromLatin1(title)) continue;
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      ASSERT_EQ(tabs->currentIndex(), i) << title;
      return;
    }
    FAIL() << "no tab " << title;
  }
  void ShowTab(const char* title) { ShowTab(m_Form->SettingsTabs(), title); }
  std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> texts;
    for (const MessageBoxRecorder::Box& box : m_Boxes.Boxes()) texts.push_back(box.text);
    return texts;
  }
  std::string Boxes() { return ToUtf8(m_Boxes.Texts()); }

  // A file of the test's folder with the text given; its path.
  WString WriteFile(const char* fileName, const std::string& text) {
    const fs::path file = m_Data.Root() / fileName;
    std::ofstream(file, std::ios::binary) << text;
    return FromUtf8(file.string());
  }
  std::string ReadFile(const WString& path) {
    std::ifstream in(ToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // File > Load as the user does it: the open dialog answers path.
  void LoadThroughMenu(const WString& path) {
    FileDialogScript dialogs({path});
    m_Form->mnuLoad_Click();
  }
  // An OBJ model with one triangle in each of parts parts.
  static std::string PartsOBJ(int parts) {
    std::string text = "v -1 -1 0\nv 0 1 0\nv 1 -1 0\n";
    for (int p = 0; p < parts; ++p) text += "usemtl Part" + std::to_string(p) + "\nf 1 2 3\n";
    return text;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) m_Form->RenderTimer_Timer();
  }
  // A mouse event on the engine's control at a pixel of it, as the window system gives it, then
  // a tick of the render timer.
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPointF& at) {
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_Form->Kiv(), &event);
    Ticks(1);
  }
  // A drag with the left button from one pixel of the control to another.
  void LeftDrag(const QPointF& from, const QPointF& to) {
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, from);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
  }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  // Boxes let the render timer run while they are open, as a modal box does.
  AnsweringBoxes m_Boxes{[this] {
    if (m_Form) m_Form->RenderTimer_Timer();
  }};
  EditorDataFolder m_Data{VANDREL_APP_DIR, "vandrel_editor_test"};
  std::unique_ptr<frmMain> m_Form;
};

