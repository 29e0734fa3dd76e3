// The example program off-screen: its scene poses, the media folder with and without lost
// characters, a counted run, Escape in the endless loop and a missing room model.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "SDK_Examples/Pellio/ExampleShell.h"
#include "SDK_Examples/Pellio/frmMain.h"
#include "hosts/engineshell/testing/EngineOnSite.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/Paths.h"

namespace {

TEST(PellioScene, AtMidnightTheCameraAndLightsStandOnTheirCircles) {
  const ScenePose p = PoseAt(0);
  EXPECT_EQ(p.CameraPos[0], 0.0f);
  EXPECT_EQ(p.CameraPos[2], 5.0f);
  EXPECT_EQ(p.CameraTarget[1], 0.0f);
  EXPECT_FLOAT_EQ(p.LightPos[0][0], 6 * std::sin(-0.2f));
  EXPECT_FLOAT_EQ(p.LightPos[0][2], 6 * std::cos(-0.2f));
  EXPECT_FLOAT_EQ(p.LightPos[1][0], 6 * std::sin(0.2f));
  EXPECT_FLOAT_EQ(p.LightDir[1][0], -5 * std::sin(0.2f));
  // A quarter turn of the target's bob: 2 sin(0.2 t) peaks at t = 2.5 pi.
  EXPECT_FLOAT_EQ(PoseAt(2.5f * 3.14159265f).TargetHeight, 2.0f);
  EXPECT_FLOAT_EQ(PoseAt(2.5f * 3.14159265f).LightDir[0][1], 2.0f);
}

TEST(PellioScene, LostCharactersAreQuestionMarks) {
  EXPECT_FALSE(HasLostCharacters(u"/home/user/Pellio"));
  EXPECT_FALSE(HasLostCharacters(u""));
  EXPECT_TRUE(HasLostCharacters(u"/home/caf?/Pellio"));
  EXPECT_TRUE(HasLostCharacters(u"?"));
}

class PellioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Registration.Ready()) << m_Registration.Error(); }
  void TearDown() override {
    if (m_PrivateRoot.empty()) return;
    EXPECT_EQ(chdir("/"), 0);  // the media folder was the current folder
    std::filesystem::remove_all(m_PrivateRoot);
  }

  // The program's folder in the build tree, with the media folder beside it.
  WString ProgramFolder() const {
    return FromUtf8(std::filesystem::path(PELLIO_MEDIA).parent_path().string() + "/Pellio");
  }

  // A program folder of this test's own with a copy of the media beside it (without the room
  // model when asked), so that test programs running side by side never share the engine's
  // shader cache in the media folder.
  WString PrivateProgramFolder(bool withRoom = true) {
    char pattern[] = "/tmp/pellio_test_XXXXXX";
    if (!mkdtemp(pattern)) return {};
    m_PrivateRoot = pattern;
    std::filesystem::create_directories(m_PrivateRoot / "Pellio");
    std::filesystem::create_directories(m_PrivateRoot / "CommonMediaFiles");
    for (const char* file : {"DefaultMaterialShader.hlsl", "DefaultTexture.png", "ShadowCaster.hlsl", "Model_Room.vqt"})
      if (withRoom || std::string(file) != "Model_Room.vqt")
        std::filesystem::copy_file(std::filesystem::path(PELLIO_MEDIA) / file, m_PrivateRoot / "CommonMediaFiles" / file);
    return FromUtf8((m_PrivateRoot / "Pellio").string());
  }

  std::filesystem::path m_PrivateRoot;

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  FixedClock m_Clock{0};
  MessageBoxRecorder m_Boxes;
};

TEST_F(PellioTest, TheMediaFolderIsFoundBesideTheProgram) {
  EngineOnSite onSite;
  ASSERT_EQ(onSite.Create(), "");
  QUELMFacade& engine = onSite.Engine();
  EngineShell shell(engine);
  const std::string media = std::filesystem::canonical(PELLIO_MEDIA).string();

  SetMediaFolder(engine, shell, ProgramFolder(), u"..\\CommonMediaFiles");
  EXPECT_EQ(ToUtf8(GetCurrentDirectoryW()), media);
  // A folder name that lost characters on its way to ANSI: the engine goes by its own file
  // name, which lies in the program's folder here too.
  ASSERT_EQ(chdir("/"), 0);
  SetMediaFolder(engine, shell, u"/home/caf?/Pellio", u"..\\CommonMediaFiles");
  EXPECT_EQ(ToUtf8(GetCurrentDirectoryW()), media);
  EXPECT_TRUE(m_Boxes.Boxes().empty());

  // A folder that does not exist shows the engine's message; the program goes on.
  SetMediaFolder(engine, shell, u"/nonexistent", u"..\\CommonMediaFiles");
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_Boxes.Boxes()[0].text.rfind(u"Engine_SetCurrentDirectory_InSB: Invalid application path.", 0), 0u);
}

TEST_F(PellioTest, ACountedRunSetsTheSceneUpAndRendersItsFrames) {
  PellioOptions options;
  options.Frames = 2;
  options.AppPath = PrivateProgramFolder();
  frmMain form(options, m_Clock);
  form.resize(160, 120);
  form.Form_Load();
  ASSERT_FALSE(form.Ended());
  EXPECT_TRUE(form.Kiv().isHidden());
  // The start timer fires once and runs the loop to its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Ended(); }, 30000));
  EXPECT_EQ(form.ExitCode(), 0);
  EXPECT_EQ(form.FramesRendered(), 2);
  EXPECT_FALSE(form.Kiv().isHidden());
  EXPECT_TRUE(form.LoadingLabel().isHidden());
  for (const MessageBoxRecorder::Box& box : m_Boxes.Boxes()) ADD_FAILURE() << ToUtf8(box.text);

  // At midnight the camera looks straight at the orange box in the middle of the room, lit by
  // both spotlights; the ceiling above it stays dark.
  const QImage& frame = form.Kiv().LastFrame();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.size(), form.Kiv().size());
  const QColor box = frame.pixelColor(int(frame.width() * 0.44), int(frame.height() * 0.58));
  EXPECT_GT(box.red(), 150);
  EXPECT_GT(box.red(), box.blue() + 60);
  EXPECT_GT(box.green(), box.blue());
  EXPECT_LT(frame.pixelColor(frame.width() / 2, 2).value(), 60);
}

// The program sizes its form, loads it and then shows it: the control has the form's size when
// the engine starts, so the engine's final surface is made once, at the size of the frames.
TEST_F(PellioTest, TheEngineStartsAtTheSizeOfItsFrames) {
  PellioOptions options;
  options.Frames = 1;
  options.AppPath = PrivateProgramFolder();
  frmMain form(options, m_Clock);
  form.resize(160, 120);
  form.Form_Load();
  ASSERT_FALSE(form.Ended());
  const QSize atStart = form.Kiv().size();
  // What showing the form delivers first: its resize event, on which the control covers it.
  QResizeEvent resized(form.size(), form.size());
  QCoreApplication::sendEvent(&form, &resized);
  // The start timer fires once and runs the loop to its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Ended(); }, 30000));
  EXPECT_EQ(form.ExitCode(), 0);
  EXPECT_EQ(atStart, QSize(160, 120));
  EXPECT_EQ(form.Kiv().LastFrame().size(), atStart);
}

TEST_F(PellioTest, EscapeEndsTheEndlessLoop) {
  PellioOptions options;
  options.AppPath = PrivateProgramFolder();
  frmMain form(options, m_Clock);
  form.resize(64, 48);
  form.Form_Load();
  QTimer::singleShot(200, &form, [&] { QTest::keyClick(&form.Kiv(), Qt::Key_Space); });
  QTimer::singleShot(300, &form, [&] { QTest::keyClick(&form.Kiv(), Qt::Key_Escape); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Ended(); }, 30000));
  EXPECT_EQ(form.ExitCode(), 0);
  EXPECT_GT(form.FramesRendered(), 0);
}

TEST_F(PellioTest, ClosingTheWindowEndsTheLoop) {
  PellioOptions options;
  options.AppPath = PrivateProgramFolder();
  frmMain form(options, m_Clock);
  form.resize(64, 48);
  form.show();
  form.Form_Load();
  QTimer::singleShot(200, &form, [&] { form.close(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Ended(); }, 30000));
  EXPECT_EQ(form.ExitCode(), 0);
}

TEST_F(PellioTest, AMissingRoomModelShowsTheLoadMessageAndEnds) {
  PellioOptions options;
  options.AppPath = PrivateProgramFolder(false);
  frmMain form(options, m_Clock);
  form.resize(64, 48);
  form.Form_Load();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Ended(); }, 30000));
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_EQ(form.FramesRendered(), 0);
  EXPECT_TRUE(form.Kiv().isHidden());
  ASSERT_FALSE(m_Boxes.Boxes().empty());
  EXPECT_NE(m_Boxes.Boxes().back().text.find(u"Model_LoadFromFile_InSB: The model \""), WString::npos);
}

}  // namespace
