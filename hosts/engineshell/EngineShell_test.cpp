// EngineShell against the real control placed on a control site off-screen: message boxes are
// recorded, text crosses as ANSI codes, registers and model queries come back as values.
#include "hosts/engineshell/EngineShell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hosts/engineshell/testing/EngineOnSite.h"
#include "platform/os/MessageBox.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

class EngineShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_OnSite.Create(), ""); }

  // Starts the engine and builds a model with one part of one triangle.
  int StartWithTriangle() {
    EXPECT_EQ(m_Engine.Engine_Initiate(), 1);
    const int model = m_Engine.Model_CreateEmpty();
    m_Shell.SendString(u"Part");
    EXPECT_EQ(m_Engine.Model_Part_Create_InSB(model, 1), 0);
    m_Engine.Model_Part_InsertTriangle(model, 0);
    return model;
  }

  EngineOnSite m_OnSite;
  ControlSite& m_Site = m_OnSite.Site();
  QUELMFacade& m_Engine = m_OnSite.Engine();
  EngineShell m_Shell{m_Engine};
  MessageBoxRecorder m_Boxes;
};

TEST_F(EngineShellTest, AllWaitingMessagesShowInOneBox) {
  m_Shell.CheckEngineMessages();
  EXPECT_TRUE(m_Boxes.Boxes().empty());

  m_Engine.Model_GetNumberOfParts(4711);  // the lookup's message and the method's own
  ASSERT_EQ(m_Engine.Message_GetCount(), 2);
  m_Shell.CheckEngineMessages();
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
  const MessageBoxRecorder::Box& box = m_Boxes.Boxes()[0];
  EXPECT_EQ(box.caption, u"Messages from the graphics engine!");
  EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
  const size_t gap = box.text.find(u"\r\n\r\n");
  ASSERT_NE(gap, WString::npos);
  EXPECT_GT(gap, 0u);
  EXPECT_EQ(box.text.find(u"\r\n\r\n", gap + 1), WString::npos);
  EXPECT_EQ(box.text.substr(gap + 4, 23), u"Model_GetNumberOfParts:");
  EXPECT_EQ(m_Engine.Message_GetCount(), 0);
}

TEST_F(EngineShellTest, TextCrossesTheStringBufferAsAnsiCodes) {
  m_Shell.SendString(u"C:\\M\u00e4dia \u20ac\u0416");
  ASSERT_EQ(m_Engine.GetLengthOfStringBuffer(), 11);
  EXPECT_EQ(m_Engine.ReadFromStringBuffer(5), 228);   // a umlaut
  EXPECT_EQ(m_Engine.ReadFromStringBuffer(10), 128);  // the euro sign's ANSI code
  EXPECT_EQ(m_Engine.ReadFromStringBuffer(11), 63);   // no ANSI code: "?"
  EXPECT_EQ(m_Shell.ReceiveString(), u"C:\\M\u00e4dia \u20ac?");

  m_Engine.WriteToStringBuffer(1, 0x0416);  // the engine may hold any 16-bit code
  EXPECT_EQ(m_Shell.ReceiveString().substr(0, 1), u"?");

  m_Shell.SendString(u"");
  EXPECT_EQ(m_Engine.GetLengthOfStringBuffer(), 0);
  EXPECT_EQ(m_Shell.ReceiveString(), u"");
}

TEST_F(EngineShellTest, ModelQueriesReadTheEnginesValues) {
  int model = StartWithTriangle();
  int boneFrame = 0;
  m_Shell.SetEditedObjects(&model, &boneFrame);
  EXPECT_EQ(m_Shell.GetPartCount(model), 1);
  EXPECT_EQ(m_Shell.GetTriangleCount(model, 0), 1);
  EXPECT_EQ(m_Shell.GetBoneCount(model), 0);
  EXPECT_EQ(m_Shell.GetShapeCount(model), 0);

  m_Engine.Model_Part_Vertice_SetSelected(model, 0, 0, 0, 0.5f);
  m_Engine.Model_Part_Vertice_SetSelected(model, 0, 0, 1, 0.51f);
  EXPECT_FALSE(m_Shell.IsVertexSelected(model, 0, 0, 0));
  EXPECT_TRUE(m_Shell.IsVertexSelected(model, 0, 0, 1));

  m_Engine.Model_Part_Vertice_SetPos(model, 0, 0, 2, 1.5f, -2, 3);
  const Vector3 position = m_Shell.GetVertexPos(model, 0, 0, 2);
  EXPECT_EQ(position.X, 1.5f);
  EXPECT_EQ(position.Y, -2.0f);
  EXPECT_EQ(position.Z, 3.0f);

  // A vertex's bone: W rounded down when that names one of the model's three bones.
  EXPECT_EQ(m_Shell.GetVertexBoneIndex(model, 0, 0, 2), -1);  // a new vertex is bound to no bone
  for (int b = 0; b < 3; ++b) {
    m_Shell.SendString(u"Bone");
    m_Engine.Model_Bone_Create_InSB(model);
  }
  const struct {
    float W;
    int Bone;
  } indices[] = {{2.7f, 2}, {0, 0}, {-0.5f, -1}, {-1, -1}, {3, -1}, {64, -1}, {1e10f, -1}, {-1e10f, -1},
                 {std::nanf(""), -1}, {INFINITY, -1}};
  for (const auto& c : indices) {
    m_Engine.Model_Part_Vertice_SetBoneData(model, 0, 0, 0, 0, 0, 0, c.W);
    EXPECT_EQ(m_Shell.GetVertexBoneIndex(model, 0, 0, 0), c.Bone) << "W = " << c.W;
  }

  m_Shell.SendString(u"Bone");
  const int bone = m_Engine.Model_Bone_Create_InSB(model);
  m_Engine.Model_Bone_SetYAxis(model, bone, 0, 1, 0);
  m_Engine.Model_Bone_SetZAxis(model, bone, 1, 0, 0);
  const Matrix3 axes = m_Shell.GetBoneAxes(bone);
  EXPECT_EQ(axes.XAxis.X, 0.0f);
  EXPECT_EQ(axes.XAxis.Y, 0.0f);
  EXPECT_EQ(axes.XAxis.Z, -1.0f);
  EXPECT_EQ(axes.ZAxis.X, 1.0f);

  // The preview bone frame's bone with parallel axes: X falls back to (0, 0, 1).
  boneFrame = m_Engine.BoneFrame_CreateEmpty();
  m_Engine.BoneFrame_SetYAxis(boneFrame, 3, 0, 2, 0);
  m_Engine.BoneFrame_SetZAxis(boneFrame, 3, 0, 1, 0);
  const Matrix3 parallel = m_Shell.GetBoneFrameAxes(3);
  EXPECT_EQ(parallel.XAxis.X, 0.0f);
  EXPECT_EQ(parallel.XAxis.Y, 0.0f);
  EXPECT_EQ(parallel.XAxis.Z, 1.0f);
  EXPECT_EQ(parallel.YAxis.Y, 2.0f);
  EXPECT_TRUE(m_Boxes.Boxes().empty());

  // A bad index shows the engine's message at once and gives the cleared registers.
  const Vector3 missing = m_Shell.GetVertexPos(model, 0, 5, 0);
  EXPECT_EQ(missing.X, 0.0f);
  EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
}

TEST_F(EngineShellTest, ABadInstanceShowsOneBoxPerShaderChannel) {
  ASSERT_EQ(m_Engine.Engine_Initiate(), 1);
  m_Engine.Instance_SetVisibility(0, 0, -1);
  if (m_Engine.LastResult() == DISP_E_MEMBERNOTFOUND) GTEST_SKIP() << "instances are not in the dispatch map yet";
  m_Shell.CheckEngineMessages();
  const size_t before = m_Boxes.Boxes().size();
  m_Shell.SetInstanceVisibility(999, true);
  EXPECT_EQ(m_Boxes.Boxes().size() - before, 16u);
}

TEST_F(EngineShellTest, TheEnginePresentsIntoTheSite) {
  ASSERT_EQ(m_Engine.Engine_Initiate(), 1);
  m_Engine.Engine_SetAutomaticSwapChain(0);
  m_Engine.DrawSurface_FillWithColor(1, 0.0f, 1.0f, 0.0f, 1.0f);
  m_Engine.Engine_UpdateSwapChain();
  m_Shell.CheckEngineMessages();
  EXPECT_TRUE(m_Boxes.Boxes().empty());
  ASSERT_EQ(m_Site.PresentCount(), 1);
  EXPECT_EQ(m_Site.LastFrame().size(), QSize(64, 48));
  EXPECT_EQ(m_Site.LastFrame().pixelColor(32, 24), QColor(0, 255, 0));
}

}  // namespace
