// Tests of the editor's model operations against the real control: one engine per test suite,
// created by its ProgID on an off-screen window and started, a fresh edited model per test,
// services that record what the operations ask of the shell, and recorded message boxes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "platform/com/Client.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/Window.h"

// The started control for a whole suite.
struct TestEngine {
  ServerRegistration Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  HeadlessWindow Window{64, 48};
  IDispatch* Control = nullptr;
  IOleInPlaceObject* Site = nullptr;
  std::unique_ptr<QUELMFacade> Engine;
  bool Started = false;

  // A failure at registration, class lookup or creation returns early, leaving Engine null and
  // Started false; SetUp then fails each test with the registration error.
  TestEngine() {
    CLSID clsid{};
    if (!Registration.Ready() || FAILED(CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&Control))))
      return;
    // Without the in-place interface the control runs with no container window.
    if (SUCCEEDED(Control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&Site))))
      Site->SetContainerWindow(&Window);
    Engine = std::make_unique<QUELMFacade>(Control);
    // Started holds only when Engine_Initiate returns exactly 1.
    Started = Engine->Engine_Initiate() == 1;
  }
  // Tears down in reverse: the facade built on Control goes first, the site is detached from the
  // window before its release, and Control is released last.
  ~TestEngine() {
    Engine.reset();
    if (Site) {
      Site->SetContainerWindow(nullptr);
      Site->Release();
    }
    if (Control) Control->Release();
  }
};

// The shell's side as the operations see it, recording the calls.
class TestServices final : public EditorServices {
 public:
  // Keeps references, so the engine and shell must outlive these services. The fixture's member
  // order gives that.
  TestServices(QUELMFacade& engine, EngineShell& shell) : m_Engine(engine), m_Shell(shell) {}

  QUELMFacade& Engine() override { return m_Engine; }
  EngineShell& Shell() override { return m_Shell; }
  // The model that SetUp creates for each test.
  int Model() override { return EditedModel; }
  // Each descriptor the operations push is kept in order, so tests can check which undo steps were
  // recorded.
  void AddToHistory(const WString& description) override { History.push_back(description); }
  void SetModified() override { Modified = true; }
  void DrawVertexTable() override { ++TableDraws; }
  void SelectionChanged() override { ++SelectionChanges; }
  void UpdatePartList() override { ++PartListUpdates; }
  void UpdateShapeList() override { ++ShapeListUpdates; }
  void UpdateBoneList() override { ++BoneListUpdates; }
  int ActivePart() override { return ActivePartIndex; }
  int ActiveBone() override { return ActiveBoneIndex; }
  bool TransformA() override { return TransformAVectors; }
  bool TransformB() override { return TransformBVectors; }
  float GridSize() override { return GridCellSize; }

  ::Grid& SpatialGrid() override { return m_Grid; }

  // Tests set these before calling an operation. Active part and bone default to -1 (none), and
  // the grid to 0.25.
  int EditedModel = 0;
  int ActivePartIndex = -1, ActiveBoneIndex = -1;
  bool TransformAVectors = true, TransformBVectors = true;
  float GridCellSize = 0.25f;
  std::vector<WString> History;
  bool Modified = false;
  int TableDraws = 0, SelectionChanges = 0, PartListUpdates = 0, ShapeListUpdates = 0, BoneListUpdates = 0;

 private:
  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  ::Grid m_Grid;
};

class OperationsTest : public ::testing::Test {
 protected:
  // One engine for all tests of the suite, built before the first test and deleted after the last.
  static void SetUpTestSuite() { s_Engine = new TestEngine(); }
  static void TearDownTestSuite() {
    delete s_Engine;
    s_Engine = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_Engine->Started) << s_Engine->Registration.Error();
    // A fresh empty model per test; an index of 0 or below fails the test.
    m_Services.EditedModel = m_Engine.Model_CreateEmpty();
    ASSERT_GT(m_Services.EditedModel, 0);
  }
  // Deletes this test's models and drains the engine's message queue, so the next test starts with
  // none queued.
  void TearDown() override {
    m_Engine.Model_Delete(m_Services.EditedModel);
    for (int model : m_OtherModels) m_Engine.Model_Delete(model);
    while (m_Engine.Message_GetCount() > 0) m_Engine.Message_GetContent_OutSB();
  }

  int Model() const { return m_Services.EditedModel; }
  int AddPart(const char16_t* name = u"Part") {
    // The name must be sent before the _InSB call, which takes it from the shell.
    m_Shell.SendString(name);
    return m_Engine.Model_Part_Create_InSB(Model(), 4);
  }
  // Appends a triangle with the given corners, all selected or all not.
  int AddTriangle(int part, const Vector3& a, const Vector3& b, const Vector3& c, bool selected = true) {
    // The new triangle's index; each of its three corners then gets its position and a selection
    // of 1 or 0.
    const int t = m_Engine.Model_Part_InsertTriangle(Model(), part);
    const Vector3 corners[3] = {a, b, c};
    for (int v = 0; v < 3; ++v) {
      m_Engine.Model_Part_Vertice_SetPos(Model(), part, t, v, corners[v].X, corners[v].Y, corners[v].Z);
      m_Engine.Model_Part_Vertice_SetSelected(Model(), part, t, v, selected ? 1.0f : 0.0f);
    }
    return t;
  }
  // Each reader below issues an _Out call and then takes its result from the shell, so the read
  // must follow the call directly.
  Vector3 Pos(int p, int t, int v) { return m_Shell.GetVertexPos(Model(), p, t, v); }
  Vector3 Normal(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetNormal_OutV3(Model(), p, t, v);
    return m_Shell.ReadVector3();
  }
  Vector4 A(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetA_OutV4(Model(), p, t, v);
    return m_Shell.ReadVector4();
  }
  Vector4 B(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetB_OutV4(Model(), p, t, v);
    return m_Shell.ReadVector4();
  }
  Vector4 TexCoord(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetTexCoord_OutV4(Model(), p, t, v);
    return m_Shell.ReadVector4();
  }
  Vector4 Color(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetColor_OutV4(Model(), p, t, v);
    return m_Shell.ReadVector4();
  }
  // Adds a root bone at the origin with the given axes and returns its index.
  int AddBone(const Vector3& y, const Vector3& z, const Vector3& position = {}) {
    // The name goes through the shell before creation. Axes and position are set afterwards, so
    // the bone starts at the origin unless a position is given.
    m_Shell.SendString(u"Bone");
    const int b = m_Engine.Model_Bone_Create_InSB(Model());
    m_Engine.Model_Bone_SetYAxis(Model(), b, y.X, y.Y, y.Z);
    m_Engine.Model_Bone_SetZAxis(Model(), b, z.X, z.Y, z.Z);
    m_Engine.Model_Bone_SetObjectSpacePos(Model(), b, position.X, position.Y, position.Z);
    return b;
  }
  // Texts of the boxes shown so far that are not the engine's messages.
  std::vector<WString> Boxes() const {
    std::vector<WString> texts;
    for (const auto& box : m_Boxes.Boxes()) texts.push_back(box.text);
    return texts;
  }
  // True when the engine queued nothing that the operations showed.
  bool NoEngineMessages() const {
    // A box counts as an engine message by its caption alone.
    for (const auto& box : m_Boxes.Boxes())
      if (box.caption == kEngineMessagesTitle) return false;
    return true;
  }

  static inline TestEngine* s_Engine = nullptr;
  static inline QUELMFacade s_NoEngine;  // stands in when the control could not be created
  // Bound when each test object is built. When the suite's control could not be created it refers
  // to s_NoEngine, and SetUp then stops the test before any call.
  QUELMFacade& m_Engine = s_Engine->Engine ? *s_Engine->Engine : s_NoEngine;
  // Member order matters: m_Engine, then m_Shell, then m_Services, each built from the one before.
  EngineShell m_Shell{m_Engine};
  TestServices m_Services{m_Engine, m_Shell};
  MessageBoxRecorder m_Boxes;
  std::vector<int> m_OtherModels;
};

// Compares per axis, so each axis outside the tolerance fails on its own.
inline void ExpectNear3(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}
