// Tests of the editor's tools against the real control: the panels' operations fixture (one
// started engine per suite, a fresh edited model per test), plus the edited model's preview
// instance, a plane marker and a camera, a host that records what the tools ask of the shell,
// and one view filling the layout whose mode the test chooses.
#pragma once
#include <set>

#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"
#include "SDK_Tools/Vandrel/tools/Tools.h"

// One view at the control's top left, 1500 twips square, 150 twips per model unit. The flat
// modes map their horizontal and vertical directions and their depth to these axes.
class TestViews final : public ToolViewServices {
 public:
  explicit TestViews(FormValues& form) : m_Form(form) {}

  ViewHit HitTestViews(float x, float y) override {
    if (Hit.View != -2) return Hit;
    if (x < 0 || y < 0 || x >= 1500 || y >= 1500) return {};
    return {0, 0, 0};
  }
  int GetDepthDimIndex(int view) override { return Axes(view)[2]; }
  int FlatTo3DDimIndex(int view, int flatDim) override { return Axes(view)[flatDim & 1]; }
  Vector3 FlatTo3D(const Vector2& flat, int view, bool useDrawTarget) override {
    Vector3 p;
    if (useDrawTarget) p = m_Form.DrawTarget;
    Axis(p, Axes(view)[0]) = flat.X;
    Axis(p, Axes(view)[1]) = -flat.Y;
    if (!useDrawTarget) Axis(p, Axes(view)[2]) = 0;
    return p;
  }
  Vector3 ViewTo3D(const Vector2& pos, int view, bool useDrawTarget) override {
    const ViewInfo& v = m_Form.Views[static_cast<size_t>(view)];
    const Vector3 flat = FlatTo3D({(pos.X - v.Center.X) / v.Scale, (pos.Y - v.Center.Y) / v.Scale}, view, useDrawTarget);
    const Vector3& t = m_Form.ViewTarget;
    return {flat.X + t.X, flat.Y + t.Y, flat.Z + t.Z};
  }
  Vector2 ViewToUV(const Vector2& pos, int view) override {
    const ViewInfo& v = m_Form.Views[static_cast<size_t>(view)];
    return {(pos.X - v.Center.X) / v.Scale + v.UVCenter.X, (pos.Y - v.Center.Y) / v.Scale + v.UVCenter.Y};
  }
  void ChooseBackground(int, int index) override { ChosenBackground = index; }
  bool IsPartVisible(int part) override { return !HiddenParts.count(part); }

  ViewHit Hit{-2, 0, 0};  // View -2: hit by position
  std::set<int> HiddenParts;
  int ChosenBackground = -1;

 private:
  // Horizontal, vertical and depth axes by mode: Left/Right look along X, Top/Bottom along Y,
  // Back/Front along Z.
  std::array<int, 3> Axes(int view) {
    switch (m_Form.Views[static_cast<size_t>(view & 3)].ViewMode) {
      case kViewLeft:
      case kViewRight: return {2, 1, 0};
      case kViewTop:
      case kViewBottom: return {0, 2, 1};
      default: return {0, 1, 2};
    }
  }
  FormValues& m_Form;
};

class TestHost final : public ToolHost {
 public:
  TestHost(EditorServices& services, QUELMFacade& engine)
      : m_Services(services), m_Mouse(engine, [](int) { return false; }),
        m_Shapes(engine, services.Shell(), [this] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random); }) {}

  EditorServices& Services() override { return m_Services; }
  GlobalData& Data() override { return DataValues; }
  FormValues& Form() override { return FormData; }
  DisplayObjects& Display() override { return DisplayData; }
  Mouse& MouseCapture() override { return m_Mouse; }
  int ListPartsCount() override { return PartsListed; }
  void PreviewShape() override { ++ShapePreviews; }
  void CreateShape(int part, const Vector3& start, const Vector3& end) override {
    ++ShapesCreated;
    ShapeStart = start, ShapeEnd = end;
    (void)part;
  }
  void CreateBone(const Vector3& start, const Vector3& end, int boneDragFrom) override {
    ++BonesCreated;
    ShapeStart = start, ShapeEnd = end;
    BoneDragFrom = boneDragFrom;
  }
  bool IsBoneAncestor(int ancestor, int bone) override { return Ancestors.count({ancestor, bone}) > 0; }
  void ConnectBones(int child, int parent) override { Connected.push_back({child, parent}); }
  void SetMouseIcon(int icon) override { Icon = icon; }
  bool AutoNormals() override { return AutoNormalsChecked; }
  Shapes& ShapeModule() override { return m_Shapes; }

  GlobalData DataValues;
  FormValues FormData;
  DisplayObjects DisplayData;
  int PartsListed = 0;
  int ShapePreviews = 0, ShapesCreated = 0, BonesCreated = 0;
  int BoneDragFrom = -1;  // the bone the last new bone was drawn from
  Vector3 ShapeStart, ShapeEnd;
  std::set<std::pair<int, int>> Ancestors;
  std::vector<std::pair<int, int>> Connected;
  int Icon = -1;
  bool AutoNormalsChecked = false;

 private:
  EditorServices& m_Services;
  Mouse m_Mouse;
  std::minstd_rand m_Random{12345};
  Shapes m_Shapes;
};

class ToolsTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    if (HasFatalFailure()) return;
    GlobalData& data = m_Host.DataValues;
    data.Model = Model();
    data.ModelOpen = true;
    for (int& instance : data.ModelInstance) instance = m_Engine.Instance_Create(Model());
    m_Host.DisplayData.PlaneInstance = m_Engine.Instance_Create(Model());
    m_Host.DisplayData.PerspectiveCamera = m_Engine.Camera_Create();
    for (ViewInfo& view : m_Host.FormData.Views) {
      view.Center = {750, 750};
      view.Scale = 150;
      view.ViewMode = kViewFront;
      view.DrawWidth = view.DrawHeight = 1500;
    }
    m_Tools.SelectTool(0);
  }
  void TearDown() override {
    for (int instance : m_Host.DataValues.ModelInstance) m_Engine.Instance_Delete(instance);
    m_Engine.Instance_Delete(m_Host.DisplayData.PlaneInstance);
    m_Engine.Camera_Delete(m_Host.DisplayData.PerspectiveCamera);
    OperationsTest::TearDown();
  }

  // The view position of a model point in the front view (X right, Y up, centre at the origin).
  static Vector2 At(float x, float y) { return {750 + x * 150, 750 - y * 150}; }
  void Drag(short tool, Vector2 from, Vector2 to, short shift = 0) {
    m_Tools.SelectTool(tool);
    m_Tools.MouseMove(0, shift, from.X, from.Y);
    m_Tools.MouseDown(1, shift, from.X, from.Y);
    m_Tools.MouseMove(1, shift, to.X, to.Y);
    m_Tools.MouseUp(1, shift, to.X, to.Y);
  }
  Vector4 UserData(int slot) {
    m_Engine.Instance_GetUserDefinedData_OutV4(m_Host.DataValues.ModelInstance[2], slot);
    return m_Shell.ReadVector4();
  }
  float Selected(int p, int t, int v) { return m_Engine.Model_Part_Vertice_GetSelected(Model(), p, t, v); }
  int Triangles(int p) { return m_Engine.Model_Part_GetTriangleCount(Model(), p); }

  TestHost m_Host{m_Services, m_Engine};
  TestViews m_Views{m_Host.FormData};
  Tools m_Tools{m_Host, m_Views};
};
