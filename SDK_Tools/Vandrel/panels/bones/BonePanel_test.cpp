// The Bones tab off-screen on the started control: the list and property display follow the
// model, edits typed into the boxes reach the engine, the bone editing keeps positions
// consistent, and the bone display places and shows its instances.
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/panels/bones/BonePanel.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"
#include "platform/forms/QtText.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

// The fixture adds a GlobalData and a BonePanel to OperationsTest's engine and shell. The panel is
// rebuilt for every test, and each display instance a test makes is kept so it can be deleted.
class BonePanelTest : public OperationsTest {
 protected:
  // OffscreenApp is called once for the whole suite, after the base suite's setup and before any
  // SetUp builds a panel.
  static void SetUpTestSuite() {
    OperationsTest::SetUpTestSuite();
    OffscreenApp();
  }
  // The model must be open and set in m_Data before the panel is built, because the panel keeps a
  // reference to m_Data. The shell gets the addresses of Model and BoneFrame, so it sees later
  // changes to them, such as the bone frame the display test creates.
  void SetUp() override {
    OperationsTest::SetUp();
    m_Data.ModelOpen = true;
    m_Data.Model = Model();
    m_Shell.SetEditedObjects(&m_Data.Model, &m_Data.BoneFrame);
    m_Panel = std::make_unique<BonePanel>(m_Services, m_Data);
  }
  // Teardown runs in this order: the panel first, then the display instances the tests made, then
  // the base teardown. The panel holds references to m_Services and m_Data.
  void TearDown() override {
    m_Panel.reset();
    for (int instance : m_Instances) m_Engine.Instance_Delete(instance);
    OperationsTest::TearDown();
  }

  // Finds a child widget of the panel by its object name. A missing widget records a failure
  // naming it and returns nullptr.
  template <class W> W* Find(const char* name) {
    W* widget = m_Panel->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  FormListBox* List() { return Find<FormListBox>("listBones"); }
  // The property boxes are named txtBoneProperty0 to txtBoneProperty16. The tests use 0 for the
  // name, 1 for the length, 2–4 for the object-space position, 5–7 for the parent-space position,
  // 8–10 for the Z axis, 11–13 for the Y axis and 14–16 for the user data.
  FormTextBox* Box(int index) { return Find<FormTextBox>(QStringLiteral("txtBoneProperty%1").arg(index).toLatin1().constData()); }
  bool Enabled(const char* name) { return Find<QWidget>(name)->isEnabled(); }
  bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }
  // Types the text into a box and presses Enter there.
  void Type(int index, const char* text) {
    Box(index)->setText(QString::fromLatin1(text));
    emit Box(index)->returnPressed();
  }
  // The _OutV3 getters leave their result with the shell, and ReadVector3 takes it from there. The
  // call and the read have to stay next to each other.
  Vector3 Get(void (QUELMFacade::*get)(int, int), int bone) {
    (m_Engine.*get)(Model(), bone);
    return m_Shell.ReadVector3();
  }
  Vector3 ObjectPos(int bone) { return Get(&QUELMFacade::Model_Bone_GetObjectSpacePos_OutV3, bone); }
  Vector3 ParentPos(int bone) { return Get(&QUELMFacade::Model_Bone_GetParentSpacePos_OutV3, bone); }
  Vector3 YAxis(int bone) { return Get(&QUELMFacade::Model_Bone_GetYAxis_OutV3, bone); }
  Vector3 ZAxis(int bone) { return Get(&QUELMFacade::Model_Bone_GetZAxis_OutV3, bone); }
  WString Name(int bone) {
    m_Engine.Model_Bone_GetName_OutSB(Model(), bone);
    return m_Shell.ReceiveString();
  }
  // A bone along Z of the given length, connected to parent (-1 none) at its end.
  int Chain(int parent, float length) {
    // The bone starts at the parent's object-space position plus the parent's length along Z,
    // which is the parent's end when the parent lies along Z. For example, Chain(-1, 1) starts at
    // the origin, and Chain(root, 0.5f) then starts at (0, 0, 1).
    const Vector3 start = parent < 0 ? Vector3{} : ObjectPos(parent);
    const float parentLength = parent < 0 ? 0 : m_Engine.Model_Bone_GetLength(Model(), parent);
    const int b = AddBone({0, 1, 0}, {0, 0, 1}, {start.X, start.Y, start.Z + parentLength});
    m_Engine.Model_Bone_SetLength(Model(), b, length);
    // The parent index and parent-space offset are set on the engine directly, not through the
    // panel. They agree with the object-space position only because the start was worked out from
    // the parent above.
    if (parent >= 0) {
      m_Engine.Model_Bone_SetParentIndex(Model(), b, parent);
      m_Engine.Model_Bone_SetParentSpacePos(Model(), b, 0, 0, parentLength);
    }
    return b;
  }
  // Each instance is recorded so that TearDown deletes it.
  int NewInstance(int model) {
    const int instance = m_Engine.Instance_Create(model);
    m_Instances.push_back(instance);
    return instance;
  }

  GlobalData m_Data;
  std::unique_ptr<BonePanel> m_Panel;
  std::vector<int> m_Instances;
};

// With no bones, the list is empty, "Show bones" and the frame are hidden, and every bone button
// is disabled.
TEST_F(BonePanelTest, ListFollowsTheModelAndTheSelectionSetsTheControls) {
  m_Panel->UpdateBoneList();
  EXPECT_EQ(List()->ListCount(), 0);
  EXPECT_FALSE(Shown("chShowBones"));
  EXPECT_FALSE(Shown("frmBone"));
  for (const char* button : {"cmdDeleteBone", "cmdDisconnectBone", "cmdMoveBoneEarlier", "cmdMoveBoneLater",
                             "cmdSelectVerticesInBone", "cmdDeselectVerticesInBone"})
    EXPECT_FALSE(Enabled(button)) << button;

  const int root = Chain(-1, 1);
  m_Shell.SendString(u"Upper arm");
  m_Engine.Model_Bone_SetName_InSB(Model(), root);
  const int child = Chain(root, 0.5f);
  m_Engine.Model_Bone_SetUserData(Model(), child, 4, 5, 6);
  // Nothing is selected, so the last bone (child, index 1) becomes active.
  m_Panel->UpdateBoneList();

  // No selection: the last bone becomes active.
  ASSERT_EQ(List()->ListCount(), 2);
  EXPECT_EQ(List()->List(0), u"Upper arm");
  EXPECT_EQ(m_Panel->ActiveBone(), child);
  EXPECT_TRUE(Shown("chShowBones"));
  EXPECT_TRUE(Shown("frmBone"));
  EXPECT_EQ(Find<QLabel>("lblParentName")->text(), QStringLiteral("Upper arm"));
  EXPECT_TRUE(Enabled("cmdDisconnectBone"));
  EXPECT_TRUE(Enabled("cmdMoveBoneEarlier"));
  EXPECT_FALSE(Enabled("cmdMoveBoneLater"));
  // The child's boxes show: length 0.5, object-space Z 1 (the root's end), parent-space Z 1 (the
  // root's length), and user data 6 (the third value).
  EXPECT_EQ(Box(1)->Text(), u"0.5");
  EXPECT_EQ(Box(4)->Text(), u"1");  // object-space Z at the parent's end
  EXPECT_EQ(Box(7)->Text(), u"1");
  EXPECT_EQ(Box(16)->Text(), u"6");
  EXPECT_EQ(BoxColor(Box(12)), kBoxAppliedColor);

  // Selecting the root row refreshes the panel at once.
  List()->SetListIndex(root);
  // A root bone has no parent-space position, so boxes 5–7 show N/A and are disabled. The root is
  // also row 0, so disconnect and move-earlier are disabled too.
  EXPECT_EQ(Box(0)->Text(), u"Upper arm");
  EXPECT_EQ(Find<QLabel>("lblParentName")->text(), QStringLiteral("None"));
  for (int i = 5; i <= 7; ++i) {
    EXPECT_EQ(Box(i)->Text(), u"N/A");
    EXPECT_FALSE(Box(i)->isEnabled());
  }
  EXPECT_FALSE(Enabled("cmdDisconnectBone"));
  EXPECT_FALSE(Enabled("cmdMoveBoneEarlier"));
  EXPECT_TRUE(Enabled("cmdMoveBoneLater"));

  // Typing marks a box edited until it is applied.
  Box(0)->setText(QStringLiteral("Shoulder"));
  // setText alone colours the box as edited. Enter then applies the name to the engine and the
  // list row, keeps the same selection and sets Modified.
  EXPECT_EQ(BoxColor(Box(0)), kBoxEditedColor);
  emit Box(0)->returnPressed();
  EXPECT_EQ(Name(root), u"Shoulder");
  EXPECT_EQ(List()->List(0), u"Shoulder");
  EXPECT_EQ(m_Panel->ActiveBone(), root);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_TRUE(m_Services.History.empty());  // property edits push no undo step
}

// Each case is a drag and the length and axes it should give. The up vector is the Y hint unless
// the bone lies parallel to it.
TEST_F(BonePanelTest, CreatingBonesFromDrags) {
  struct Case {
    Vector3 start, end, up;
    float length;
    Vector3 z, y;
  };
  const Case cases[] = {
      // A drag to the same point gives a flat bone along Z.
      {{1, 1, 1}, {1, 1, 1}, {0, 1, 0}, 0, {0, 0, 1}, {0, 1, 0}},
      // Up vector used as the hint.
      {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, 3, {1, 0, 0}, {0, 1, 0}},
      // Parallel to the up vector: the default Y axis instead.
      {{0, 0, 0}, {0, 2, 0}, {0, 1, 0}, 2, {0, 1, 0}, {0, 0, 1}},
  };
  // Each new bone is appended, so b is also the index each created bone should get.
  int b = 0;
  for (const Case& c : cases) {
    m_Panel->CreateBone(c.start, c.end, c.up, m_Panel->GetNamelessName(), -1);
    EXPECT_EQ(m_Panel->ActiveBone(), b);
    EXPECT_NEAR(m_Engine.Model_Bone_GetLength(Model(), b), c.length, 1e-5f);
    ExpectNear3(ObjectPos(b), c.start);
    ExpectNear3(ZAxis(b), c.z);
    ExpectNear3(YAxis(b), c.y);
    ++b;
  }
  // GetNamelessName is called once per case, so the counter gives #1, #2 and #3 in turn.
  EXPECT_EQ(Name(0), u"Nameless #1");
  EXPECT_EQ(Name(2), u"Nameless #3");
  EXPECT_EQ(m_Services.History, std::vector<WString>(3, u"creating bone"));
  EXPECT_TRUE(m_Services.Modified);

  // A bone drawn from an existing bone becomes its child, with a second undo step.
  m_Services.History.clear();
  // The drag starts from bone 1, which runs along X with length 3. The new bone's parent-space
  // position is (0, 0, 3), the parent's length along its own Z. Creating and connecting each push
  // a history step.
  m_Panel->CreateBone({3, 0, 0}, {3, 0, 2}, {0, 1, 0}, u"Child", 1);
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), 3), 1);
  ExpectNear3(ParentPos(3), {0, 0, 3});  // it starts at the end of bone 1
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"creating bone", u"connecting bones"}));
  EXPECT_TRUE(NoEngineMessages());
}

// The 64 bones are made on the engine directly. The 65th is refused with an error box before the
// engine, history or Modified change.
TEST_F(BonePanelTest, TheSixtyFifthBoneIsRefusedBeforeAnything) {
  for (int i = 0; i < BonePanel::kMaxBones; ++i) AddBone({0, 1, 0}, {0, 0, 1});
  m_Panel->CreateBone({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, u"Extra", -1);
  ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_Boxes.Boxes()[0].text, u"The maximum number of bones is reached.");
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Error!");
  EXPECT_EQ(m_Boxes.Boxes()[0].type, MB_ICONERROR);
  EXPECT_EQ(m_Engine.Model_GetNumberOfBones(Model()), BonePanel::kMaxBones);
  EXPECT_TRUE(m_Services.History.empty());
  EXPECT_FALSE(m_Services.Modified);
}

// The child's object-space position is made wrong on purpose. UpdateChildBonePositions rebuilds it
// from the parent-space (0.5, 0, 1) under the root at the origin, and the grandchild follows to
// (0.5, 0, 2).
TEST_F(BonePanelTest, LengthAndPositionEditsMoveTheDescendants) {
  const int root = Chain(-1, 1), child = Chain(root, 1), grandchild = Chain(child, 1);
  m_Engine.Model_Bone_SetParentSpacePos(Model(), child, 0.5f, 0, 1);
  m_Engine.Model_Bone_SetObjectSpacePos(Model(), child, 0, 0.5f, 1);  // out of place until updated
  m_Panel->UpdateChildBonePositions();
  ExpectNear3(ObjectPos(child), {0.5f, 0, 1});
  ExpectNear3(ObjectPos(grandchild), {0.5f, 0, 2});

  m_Panel->UpdateBoneList();
  List()->SetListIndex(root);
  // The length 2 becomes the child's parent-space Z: (0.5, 0, 1) turns into (0.5, 0, 2). The
  // grandchild moves with it to (0.5, 0, 3).
  Type(1, "2");
  EXPECT_NEAR(m_Engine.Model_Bone_GetLength(Model(), root), 2, 1e-6f);
  ExpectNear3(ParentPos(child), {0.5f, 0, 2});  // X and Y of the offset stay, Z becomes the length
  ExpectNear3(ObjectPos(child), {0.5f, 0, 2});
  ExpectNear3(ObjectPos(grandchild), {0.5f, 0, 3});
  EXPECT_EQ(m_Panel->ActiveBone(), root);

  // One edited box applies its whole group; a comma counts as a decimal mark.
  Box(2)->setText(QStringLiteral("1,5"));
  emit Box(3)->returnPressed();
  ExpectNear3(ObjectPos(root), {1.5f, 0, 0});
  ExpectNear3(ObjectPos(child), {2, 0, 2});
  ExpectNear3(ObjectPos(grandchild), {2, 0, 3});

  // The parent-space position of a child moves it and its descendants.
  List()->SetListIndex(child);
  // Boxes 5–7 now hold (0, 0, 1), so the child sits at the root's (1.5, 0, 0) plus 1 along Z.
  // Boxes() being empty means no message box was shown.
  Box(5)->setText(QStringLiteral("0"));
  Type(7, "1");
  ExpectNear3(ObjectPos(child), {1.5f, 0, 1});
  ExpectNear3(ObjectPos(grandchild), {1.5f, 0, 2});
  EXPECT_TRUE(Boxes().empty());
}

// A bone created with a different frame, so that typed axes visibly change it.
TEST_F(BonePanelTest, AxisEditsKeepAnOrthonormalFrame) {
  const int b = AddBone({1, 0, 0}, {0, 1, 0});
  m_Panel->UpdateBoneList();
  // Z typed unnormalised: stored normalised with the default Y axis, the old roll dropped.
  Box(8)->setText(QStringLiteral("0"));
  Box(9)->setText(QStringLiteral("0"));
  Type(10, "5");
  ExpectNear3(ZAxis(b), {0, 0, 1});
  ExpectNear3(YAxis(b), {0, 1, 0});
  EXPECT_EQ(Box(10)->Text(), u"1");
  // A Y axis not perpendicular to Z keeps only its perpendicular part; Z stays.
  Box(11)->setText(QStringLiteral("1"));
  Type(13, "7");
  ExpectNear3(YAxis(b), {0.70710678f, 0.70710678f, 0});
  ExpectNear3(ZAxis(b), {0, 0, 1});
}

// A text that is no number changes nothing, and the box shows the bone's length again.
TEST_F(BonePanelTest, TextThatIsNoNumberChangesNothing) {
  const int b = AddBone({0, 1, 0}, {0, 0, 1});
  m_Panel->UpdateBoneList();
  struct Case {
    const char* text;
    float expected;
  } cases[] = {{"2.25", 2.25f}, {"abc", 2.25f}, {"", 2.25f}, {"nan", 2.25f}, {" -3 ", -3}, {"1,000", 1}};
  // The case order matters, since each case starts from the length the one before left. "abc", ""
  // and "nan" are refused and the length stays 2.25. " -3 " is trimmed to -3. "1,000" reads its
  // comma as a decimal mark and gives 1.
  for (const Case& c : cases) {
    Type(1, c.text);
    EXPECT_FLOAT_EQ(m_Engine.Model_Bone_GetLength(Model(), b), c.expected) << c.text;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(BonePanelTest, DeleteDisconnectAndReorder) {
  const int root = Chain(-1, 1), child = Chain(root, 1);
  Chain(child, 1);
  m_Shell.SendString(u"First");
  m_Engine.Model_Bone_SetName_InSB(Model(), root);
  m_Panel->UpdateBoneList();

  // Disconnecting clears the parent and zeroes the parent-space position. The object-space
  // position (0, 0, 1) stays.
  List()->SetListIndex(child);
  Find<QPushButton>("cmdDisconnectBone")->click();
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), child), -1);
  ExpectNear3(ParentPos(child), {0, 0, 0});
  ExpectNear3(ObjectPos(child), {0, 0, 1});
  EXPECT_EQ(Find<QLabel>("lblParentName")->text(), QStringLiteral("None"));
  EXPECT_TRUE(m_Services.Modified);

  List()->SetListIndex(root);
  // Moving swaps the bone's slot, and the selection follows it. These moves push no history step,
  // so only disconnecting and deleting appear in History below.
  Find<QPushButton>("cmdMoveBoneLater")->click();
  EXPECT_EQ(Name(1), u"First");
  EXPECT_EQ(m_Panel->ActiveBone(), 1);
  Find<QPushButton>("cmdMoveBoneEarlier")->click();
  EXPECT_EQ(Name(0), u"First");
  EXPECT_EQ(m_Panel->ActiveBone(), 0);

  // Deleting the last bone makes the new last bone active.
  List()->SetListIndex(2);
  Find<QPushButton>("cmdDeleteBone")->click();
  EXPECT_EQ(m_Engine.Model_GetNumberOfBones(Model()), 2);
  EXPECT_EQ(List()->ListCount(), 2);
  EXPECT_EQ(m_Panel->ActiveBone(), 1);
  EXPECT_TRUE(m_Services.Modified);
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"disconnecting bone from parent", u"deleting bone"}));

  // Connecting, as the connect tool does.
  m_Services.Modified = false;
  m_Panel->ConnectBones(1, 0);
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), 1), 0);
  EXPECT_TRUE(m_Services.Modified);
}

// IsBoneAncestor follows parent links: a is an ancestor of c, c is not an ancestor of a, and
// without a loop no bone is its own ancestor.
TEST_F(BonePanelTest, LoopsOfParentsEndTheWalks) {
  const int a = Chain(-1, 1), b = Chain(a, 1), c = Chain(b, 1);
  EXPECT_TRUE(m_Panel->IsBoneAncestor(a, c));
  EXPECT_FALSE(m_Panel->IsBoneAncestor(c, a));
  EXPECT_FALSE(m_Panel->IsBoneAncestor(c, c));
  m_Engine.Model_Bone_SetParentIndex(Model(), a, c);
  m_Engine.Model_Bone_SetParentSpacePos(Model(), a, 1, 0, 0);
  // Once a's parent is c, the walk comes back to c, so c counts as its own ancestor. The settling
  // passes then end with the cycle message under kEditorTitle.
  if (m_Engine.Model_Bone_GetParentIndex(Model(), a) != c) GTEST_SKIP() << "the engine refuses loops of parents";
  EXPECT_TRUE(m_Panel->IsBoneAncestor(c, c));
  EXPECT_FALSE(m_Panel->IsBoneAncestor(7, c));
  m_Panel->UpdateChildBonePositions();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            u"The skeleton seems to have a cycle because the worst case execution complexity for non cyclic graphs "
            u"was exceeded");
  EXPECT_EQ(m_Boxes.Boxes().back().caption, kEditorTitle);
}

TEST_F(BonePanelTest, DisplayPlacesAndShowsThreeInstancesPerBone) {
  // All 192 display instances (64 slots × 3) are instances of one empty model. The tests check
  // only their placement, colour and visibility.
  const int model = m_Engine.Model_CreateEmpty();
  m_OtherModels.push_back(model);
  BonePanel::DisplaySlots display;
  for (int i = 0; i < BonePanel::kMaxBones; ++i) {
    display.Bodies[size_t(i)] = NewInstance(model);
    display.YAxisMarkers[size_t(i)] = NewInstance(model);
    display.Links[size_t(i)] = NewInstance(model);
  }
  m_Panel->SetDisplaySlots(display);
  // The root has length 10 at (2, 0, 0), so its end, where the child starts, is at (2, 0, 10).
  const int root = Chain(-1, 10);
  m_Engine.Model_Bone_SetObjectSpacePos(Model(), root, 2, 0, 0);
  const int child = Chain(root, 1);
  m_Panel->UpdateBoneList();  // the child is active
  m_Panel->PlaceBoneInstances();

  auto instanceVector = [&](void (QUELMFacade::*get)(int), int instance) {
    (m_Engine.*get)(instance);
    return m_Shell.ReadVector3();
  };
  // Thickness min(L / 20, 0.2), length along Z.
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetXAxis_OutV3, display.Bodies[0]), {0.2f, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetZAxis_OutV3, display.Bodies[0]), {0, 0, 10});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetXAxis_OutV3, display.Bodies[1]), {0.05f, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.Bodies[1]), {2, 0, 10});
  // The marker sits at the middle with Y a quarter of the length.
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.YAxisMarkers[0]), {2, 0, 5});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetYAxis_OutV3, display.YAxisMarkers[0]), {0, 2.5f, 0});
  // A root's line runs to the origin, a child's to the middle of its parent.
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.Links[0]), {1, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.Links[1]), {2, 0, 7.5f});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetYAxis_OutV3, display.Links[1]), {0, 0, -2.5f});

  auto color = [&](int instance) {
    m_Engine.Instance_GetColor_OutV4(instance);
    return m_Shell.ReadVector4().X;
  };
  // The red channel is 1 for the active bone's body and 0.6 for the others. The colours follow the
  // selection only when PlaceBoneInstances runs again.
  EXPECT_FLOAT_EQ(color(display.Bodies[size_t(child)]), 1);
  EXPECT_FLOAT_EQ(color(display.Bodies[size_t(root)]), 0.6f);
  List()->SetListIndex(root);
  m_Panel->PlaceBoneInstances();
  EXPECT_FLOAT_EQ(color(display.Bodies[size_t(child)]), 0.6f);
  EXPECT_FLOAT_EQ(color(display.Bodies[size_t(root)]), 1);

  // The preview follows the bone frame with the model's lengths.
  m_Data.BoneFrame = m_Engine.BoneFrame_CreateEmpty();
  m_Engine.BoneFrame_SetPosition(m_Data.BoneFrame, root, 0, 0, 0);
  m_Engine.BoneFrame_SetYAxis(m_Data.BoneFrame, root, 0, 0, 1);
  m_Engine.BoneFrame_SetZAxis(m_Data.BoneFrame, root, 1, 0, 0);
  m_Engine.BoneFrame_SetPosition(m_Data.BoneFrame, child, 10, 0, 0);
  m_Engine.BoneFrame_SetYAxis(m_Data.BoneFrame, child, 0, 1, 0);
  m_Engine.BoneFrame_SetZAxis(m_Data.BoneFrame, child, 0, 0, 1);
  // A deviation of 1 turns the preview on. The root's body then follows the frame's axes: its Z of
  // (1, 0, 0) is scaled by length 10. The child's link is centred between (10, 0, 0) and the
  // parent's middle (5, 0, 0), at (7.5, 0, 0).
  Find<FormScrollBar>("scBoneDeviation")->SetValue(1);
  m_Panel->PlaceBoneInstances();
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.Bodies[0]), {0, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetZAxis_OutV3, display.Bodies[0]), {10, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.YAxisMarkers[0]), {5, 0, 0});
  ExpectNear3(instanceVector(&QUELMFacade::Instance_GetPosition_OutV3, display.Links[1]), {7.5f, 0, 0});
  m_Engine.BoneFrame_Delete(m_Data.BoneFrame);
  // The frame is reset to 0 after deleting it, because the shell still holds its address.
  m_Data.BoneFrame = 0;

  auto visibleCount = [&] {
    int shown = 0;
    for (const auto* array : {&display.Bodies, &display.YAxisMarkers, &display.Links})
      for (int instance : *array) shown += m_Engine.Instance_GetVisibility(instance, 0) != 0;
    return shown;
  };
  // Only the two bones' slots are shown, 3 instances each. Clearing "Show bones" hides all 192,
  // and setting it shows the same 6 again.
  EXPECT_EQ(visibleCount(), 6);
  Find<FormCheckBox>("chShowBones")->SetValue(0);
  EXPECT_EQ(visibleCount(), 0);
  Find<FormCheckBox>("chShowBones")->SetValue(1);
  EXPECT_EQ(visibleCount(), 6);
  EXPECT_TRUE(NoEngineMessages());
}

}  // namespace

namespace {

// The bone's frame differs from the object's, so bone space differs from object space. Binding and
// then editing the axes and position must leave the vertices' object-space normals and positions
// unchanged once they are unbound.
TEST_F(BonePanelTest, BoundVerticesKeepTheirObjectSpaceNormalsThroughBoneEdits) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  for (int v = 0; v < 3; ++v) m_Engine.Model_Part_Vertice_SetNormal(Model(), part, 0, v, 0, 1, 0);
  const int b = AddBone({0, 0, 1}, {0, 1, 0});  // not the identity, so bone space differs
  m_Panel->UpdateBoneList();
  // ActiveBoneIndex is set in the services before the assign button is pressed.
  m_Services.ActiveBoneIndex = b;
  Find<QPushButton>("cmdAssignVerticesToBone")->click();
  ASSERT_EQ(m_Shell.GetVertexBoneIndex(m_Data.Model, part, 0, 0), b);

  Box(8)->setText(QStringLiteral("1"));
  Box(9)->setText(QStringLiteral("0"));
  Type(10, "0");
  // The Z axis becomes (1, 0, 0) and the object-space Y becomes 2 while the vertices are bound.
  Type(3, "2");  // object-space position Y
  ExpectNear3(ZAxis(b), {1, 0, 0});
  Find<QPushButton>("cmdUnassignVerticesFromBone")->click();
  EXPECT_EQ(m_Shell.GetVertexBoneIndex(m_Data.Model, part, 0, 0), -1);
  for (int v = 0; v < 3; ++v) ExpectNear3(Normal(part, 0, v), {0, 1, 0});
  ExpectNear3(Pos(part, 0, 1), {1, 0, 0});
}

}  // namespace
