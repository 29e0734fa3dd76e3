// The debug report: the stopped text, the empty engine's structure, the count lines, and that
// the measured length always equals what the fill pass writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/CQUELMCtrl.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/Module.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"
#include "platform/os/testing/ProcessLocale.h"

namespace {

// Each test gets a fresh controller on the app and releases it afterwards. Run produces the report
// and checks that the fill pass stopped exactly at the buffer's length, that is, that the measured
// length equals what was written.
class Report : public ::testing::Test {
 protected:
  void SetUp() override { ctrl = new CQUELMCtrl(TheQUELMApp()); }
  void TearDown() override { ctrl->Release(); }
  std::string Run(int maxCountPerType) {
    ctrl->Debug_PrintGeneralData_OutSB(maxCountPerType);
    const StringBuffer& b = ctrl->m_StringBuffer;
    EXPECT_EQ(ctrl->m_DebugReportPosition, b.m_Length) << "fill pass wrote a different length";
    return ToUtf8(std::u16string(b.m_pCharacters, b.m_Length));
  }
  template <class Record> Record* Add() { return engine_test::CreateRecord<Record>(ctrl->m_EngineCore); }
  CQUELMCtrl* ctrl = nullptr;
};

// The 26 characters of the first line, a two-character line break and the 21 of the second give
// the 49. Producing the report queues nothing, while a counter asked of the stopped engine queues
// exactly one message.
TEST_F(Report, StoppedEngine) {
  EXPECT_EQ(Run(10), "The engine is not running.\r\nCall Engine_Initiate.");
  EXPECT_EQ(ctrl->m_StringBuffer.m_Length, 49);
  EXPECT_EQ(ctrl->Queue().Count(), 0);
  EXPECT_EQ(ctrl->Debug_GetLastNumberOfVisibleInstances(), 0);
  EXPECT_EQ(ctrl->Queue().Count(), 1);
}

// With a maximum of 0 the empty kinds list no records, so each of the thirteen sections is only
// its blank line. With -1 every kind gets a count line, even at 0.
TEST_F(Report, EmptyRunningEngine) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  std::string expected =
      "Begin\r\n\r\n  Final draw surface\r\n    ID: 1\r\n    Current dimensions: 0x0\r\n"
      "    Number of depth buffers: 0\r\n    Extra color buffer: No\r\n\r\n";
  for (int i = 0; i < 13; ++i) expected += "\r\n";
  expected += "End";
  EXPECT_EQ(Run(0), expected);
  std::string counted = Run(-1);
  EXPECT_NE(counted.find("\r\n  0 draw surfaces are stored.\r\n\r\n  0 CPU surfaces are stored."), std::string::npos);
  EXPECT_NE(counted.find("  0 bone frames are stored.\r\n\r\nEnd"), std::string::npos);
}

// Numbers here run from 2 in creation order: cameras 2 and 3, texture 4, light 5, sound buffer 6.
// Light type 9 lies past the seven light names. With a maximum of 2 every kind is listed; with 1
// the two cameras collapse into a count line while the single texture is still listed.
TEST_F(Report, KindsAreListedUpToTheMaximumAndCountedBeyondIt) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  Camera_Struct* cameras[2] = {Add<Camera_Struct>(), Add<Camera_Struct>()};
  cameras[1]->m_Orthogonal = 1;
  cameras[1]->m_HalfWidth = -2.5f;
  Texture_Struct* texture = Add<Texture_Struct>();
  texture->m_Locked = 1;
  std::u16string name = u"stone.png";
  name.copy(texture->m_FileName, name.size());
  Add<LightSource_Struct>()->Type = 9;
  Add<SoundBuffer_Struct>();  // a load that failed: no sound class to read
  Model_Struct* model = Add<Model_Struct>();
  Add<Instance_Struct>()->m_pModel = model;
  ++model->Header.UseCount;

  std::string listed = Run(2);
  EXPECT_NE(listed.find("  Camera\r\n    ID: 2\r\n    Position: (0.000000, 0.000000, 0.000000)\r\n"
                        "    Target: (1.000000, 0.000000, 0.000000)\r\n"),
            std::string::npos);
  EXPECT_NE(listed.find("    Orthogonal: Yes\r\n        Half width: -2.500000\r\n        Half height: 1.000000\r\n"),
            std::string::npos);
  EXPECT_NE(listed.find("        FOV in degrees: 45.000000\r\n        Vertical FOV: Yes\r\n"), std::string::npos);
  EXPECT_NE(listed.find("    Locked: Yes\r\n    Filename: stone.png\r\n    Dimensions: 0x0\r\n"), std::string::npos);
  EXPECT_NE(listed.find("    Type: Unknown\r\n"), std::string::npos);
  EXPECT_NE(listed.find("  SoundBuffer\r\n    ID: 6\r\n"), std::string::npos);
  EXPECT_NE(listed.find("    Number of parts: 0\r\n    Number of bones: 0\r\n"), std::string::npos);
  EXPECT_NE(listed.find("    No bone frame connected.\r\n    No rigid body followed.\r\n"
                        "    Color in RGBA: (1.000000, 1.000000, 1.000000, 1.000000)\r\n"),
            std::string::npos);

  std::string counted = Run(1);
  EXPECT_NE(counted.find("  2 cameras are stored.\r\n"), std::string::npos);
  EXPECT_NE(counted.find("  Texture\r\n    ID: 4\r\n"), std::string::npos);
}

// A host under a German locale reads the report's numbers with a point, as every host does.
TEST_F(Report, NumbersReadTheSameUnderAGermanLocale) {
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  Camera_Struct* camera = Add<Camera_Struct>();
  camera->m_Orthogonal = 1;
  camera->m_HalfWidth = -2.5f;
  Add<Model_Struct>()->Model.m_BoundMultiplier = 1.25f;
  const ProcessLocale german(ProcessLocale::kGerman);
  // The test stops if the German locale cannot be set, since the checks would then prove nothing.
  ASSERT_TRUE(german.Set());
  const std::string listed = Run(1);
  EXPECT_NE(listed.find("    Position: (0.000000, 0.000000, 0.000000)\r\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("        Half width: -2.500000\r\n"), std::string::npos);
  EXPECT_NE(listed.find("    Bound multiplier: 1.250000\r\n"), std::string::npos);
}

// For 0.5, half of 160 plus the adder 3 gives 83, and half of 120 plus 3 gives 63. The NaN case
// reads 3 above INT_MIN, -INFINITY reads INT_MIN itself, and infinite or huge multipliers read
// INT_MAX.
TEST_F(Report, AutoSizedDimensionsAreTheSizingsOwnForAnyMultiplier) {
  // The report shows what the sizing computes, kept in the int range: infinite, huge and NaN
  // multipliers on a 160 x 120 window, and a negative one.
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  HeadlessWindow window(160, 120);
  ctrl->m_EngineCore.m_hWnd = &window;
  struct Case {
    float multiplier;
    const char* dimensions;
  } cases[] = {{INFINITY, "2147483647x2147483647"},
               {1e30f, "2147483647x2147483647"},
               {NAN, "-2147483645x-2147483645"},
               {-INFINITY, "-2147483648x-2147483648"},
               {0.5f, "83x63"}};
  DrawSurface_Struct* surface = Add<DrawSurface_Struct>();
  surface->m_IsAutoSized = 1;
  surface->m_WidthAdder = surface->m_HeightAdder = 3;
  for (const Case& c : cases) {
    surface->m_WidthMultiplier = surface->m_HeightMultiplier = c.multiplier;
    const std::string expected = std::string("    Current dimensions: ") + c.dimensions + "\r\n";
    EXPECT_NE(Run(5).find(expected), std::string::npos) << c.multiplier;
  }
  // The window is local to this test, so the engine's handle is cleared before the window goes out
  // of scope.
  ctrl->m_EngineCore.m_hWnd = nullptr;
}

}  // namespace
