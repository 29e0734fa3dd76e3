// Numbers that reach the editor without being numbers it can use, on the assembled editor with
// real files, clicks and key presses: a bone axis whose length is no finite number (a row of
// nines in the file), which "Validate bones" repairs to a unit axis that holds, and a typo in a
// number box, which changes nothing and shows the stored value again.
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <sstream>

#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

// More nines than a float can hold: the reader makes it an infinity.
const std::string kNines(60, '9');

constexpr const char16_t* kZAxisFixed = u"Validation: A bone's ZAxis was not normalized but have been fixed automatically.";
constexpr const char16_t* kYAxisFixed = u"Validation: A bone's YAxis was not normalized but have been fixed automatically.";
constexpr const char16_t* kOrthogonalFixed =
    u"Validation: A bone's axis system was not orthogonal but have been fixed automatically.";
constexpr const char16_t* kInvalidOverride =
    u"Enter a valid texture override channel from 0 to 15 for allowing the instance to show another texture or -1 "
    u"for no override.";

// A bone as the file writes it; the axis components are texts, so that a row of nines fits.
struct FileBone {
  float X;  // object-space position (X, Y, 0)
  std::string YAxis[3] = {"0", "1", "0"};
  std::string ZAxis[3] = {"0", "0", "1"};
  float Y = 0;
  int Parent = -1;  // the parent-space position (0, 0, 1): at the end of the parent
};

// The bones given (of length 1) and one part of one triangle, its corners bound to the bone
// given (-1: unbound).
std::string ModelText(const std::vector<FileBone>& bones, int boneOfCorners = -1) {
  std::ostringstream out;
  out << "VQT1\n";
  for (size_t b = 0; b < bones.size(); ++b) {
    const FileBone& bone = bones[b];
    out << "<Bone> Name(Bone" << b << ")\n\tLength(1)\n\tObjectSpaceX(" << bone.X << ") ObjectSpaceY(" << bone.Y
        << ") ObjectSpaceZ(0)\n";
    if (bone.Parent != -1) out << "\tParentIndex(" << bone.Parent << ") ParentSpaceZ(1)\n";
    out << "\tYAxisX(" << bone.YAxis[0] << ") YAxisY(" << bone.YAxis[1] << ") YAxisZ(" << bone.YAxis[2] << ")\n";
    out << "\tZAxisX(" << bone.ZAxis[0] << ") ZAxisY(" << bone.ZAxis[1] << ") ZAxisZ(" << bone.ZAxis[2] << ")\n";
  }
  out << "<Part> Name(Body)\n\t<Triangle>\n";
  for (int v = 0; v < 3; ++v) {
    out << "\t\tX[" << v << "](" << (v == 1) << ") Y[" << v << "](" << (v == 2) << ") Z[" << v << "](0)";
    if (boneOfCorners != -1) out << " BDW[" << v << "](" << boneOfCorners << ")";
    out << "\n";
  }
  return out.str();
}

// The vector as text, with -0 written as 0.
std::string Text(const Vector3& v) {
  std::ostringstream out;
  out << "(" << v.X + 0.0f << ", " << v.Y + 0.0f << ", " << v.Z + 0.0f << ")";
  return out.str();
}

class EditorNumberInputTest : public EditorTest {
 protected:
  // File > Load as the user does it, answering No to saving the model before.
  void Load(const std::string& text) {
    if (m_Form->Data().Modified) m_Boxes.Answer(IDNO);
    LoadThroughMenu(WriteFile("Input.vqt", text));
    ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
    m_Boxes.Clear();
  }
  void ClickRow(const char* list, int row) {
    auto* box = Control<FormListBox>(list);
    ASSERT_NE(box, nullptr) << list;
    ASSERT_LT(row, box->ListCount()) << list;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
    ASSERT_EQ(box->ListIndex(), row) << list;
  }
  // A click into the box, its text selected and removed, the text typed, and Enter.
  void Type(const char* name, const char* text) {
    auto* box = Control<FormTextBox>(name);
    ASSERT_NE(box, nullptr) << name;
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << name;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
  }
  QString BoxText(const char* name) { return Control<FormTextBox>(name)->text(); }
  // Saves a copy through the menu and opens it with the engine beside the editor's model; the
  // copy's model and the text of the file.
  int SavedCopy(std::string* fileText = nullptr) {
    const WString path = FromUtf8((m_Data.Root() / ("Copy" + std::to_string(++m_Copies) + ".vqt")).string());
    {
      FileDialogScript dialogs({path});
      Trigger(MenuId::mnuSaveCopy);
    }
    if (fileText) *fileText = ReadFile(path);
    m_Form->Shell().SendString(path);
    const int model = Engine().Model_LoadFromFile_InSB();
    m_Form->CheckEngineMessages();
    return model;
  }
  Vector3 BoneVector(void (QUELMFacade::*get)(int, int), int model, int bone) {
    (Engine().*get)(model, bone);
    return m_Form->Shell().ReadVector3();
  }
  // What a file keeps of a bone: length, positions, axes and user data.
  std::string BoneState(int model, int bone) {
    std::ostringstream out;
    out << "length " << Engine().Model_Bone_GetLength(model, bone)
        << " at " << Text(BoneVector(&QUELMFacade::Model_Bone_GetObjectSpacePos_OutV3, model, bone))
        << " under its parent at " << Text(BoneVector(&QUELMFacade::Model_Bone_GetParentSpacePos_OutV3, model, bone))
        << " Y " << Text(BoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, model, bone))
        << " Z " << Text(BoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, model, bone))
        << " user " << Text(BoneVector(&QUELMFacade::Model_Bone_GetUserData_OutV3, model, bone));
    return out.str();
  }

  // Every bone's state and the bone data of every corner.
  std::string SkeletonState(int model) {
    std::ostringstream out;
    for (int b = 0; b < Engine().Model_GetNumberOfBones(model); ++b) out << BoneState(model, b) << "\n";
    for (int t = 0; t < Engine().Model_Part_GetTriangleCount(model, 0); ++t)
      for (int v = 0; v < 3; ++v) {
        Engine().Model_Part_Vertice_GetBoneData_OutV4(model, 0, t, v);
        const Vector4 data = m_Form->Shell().ReadVector4();
        out << "bone data " << Text({data.X, data.Y, data.Z}) << " " << data.W << "\n";
      }
    return out.str();
  }

  int m_Copies = 0;
};

// An axis of infinite length keeps its direction: the validation makes it the unit axis along
// its infinities, tells of that once and, where the Y axis then lies along Z, rebuilds Y; a second
// validation finds nothing to repair, and the copy saved after it holds the unit axes.
TEST_F(EditorNumberInputTest, AnAxisOfInfiniteLengthIsRepairedToAUnitAxisThatHolds) {
  const std::string minus = "-" + kNines;
  const struct {
    const char* Name;
    FileBone Bone;
    std::vector<std::u16string> Told;
    Vector3 Y, Z;
  } cases[] = {
      {"Z axis (0, inf, 0)", {0, {"0", "1", "0"}, {"0", kNines, "0"}}, {kZAxisFixed, kOrthogonalFixed}, {0, 0, 1}, {0, 1, 0}},
      {"Z axis (0, -inf, 0)", {0, {"0", "1", "0"}, {"0", minus, "0"}}, {kZAxisFixed, kOrthogonalFixed}, {0, 0, 1}, {0, -1, 0}},
      {"Z axis (inf, 0, 2)", {0, {"0", "1", "0"}, {kNines, "0", "2"}}, {kZAxisFixed}, {0, 1, 0}, {1, 0, 0}},
      {"Y axis (0, inf, 0)", {0, {"0", kNines, "0"}, {"0", "0", "1"}}, {kYAxisFixed}, {0, 1, 0}, {0, 0, 1}},
      {"Y axis (-inf, 0, 0)", {0, {minus, "0", "0"}, {"0", "0", "1"}}, {kYAxisFixed}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(ModelText({c.Bone}));
    Trigger(MenuId::mnuValidateBones);
    EXPECT_EQ(BoxTexts(), c.Told) << Boxes();
    m_Boxes.Clear();
    Trigger(MenuId::mnuValidateBones);
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();

    std::string file;
    const int copy = SavedCopy(&file);
    EXPECT_EQ(Text(BoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, copy, 0)), Text(c.Z)) << file;
    EXPECT_EQ(Text(BoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, copy, 0)), Text(c.Y)) << file;
    Engine().Model_Delete(copy);
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
  }
}

// A Bones tab box whose text is no number applies nothing, neither the number last typed into
// that box for another bone nor 0: the bone keeps its values, the boxes show them again, the
// model stays unmodified and the saved copy holds the bone as it was. A number typed before
// into the same box of bone #1 is applied.
TEST_F(EditorNumberInputTest, ABoneBoxWhoseTextIsNoNumberChangesNothing) {
  const struct {
    const char* Box;
    const char* Number;
    const char* Typo;
    const char* Shown;
  } cases[] = {
      {"txtBoneProperty1", "1,5", "abc", "1"},     // length
      {"txtBoneProperty2", "7", "4 m", "4"},       // object-space X
      {"txtBoneProperty9", "1", "1..", "0"},       // Z axis Y: the group (0, 1, 1) stays behind
      {"txtBoneProperty15", "3", "", "0"},         // user data Y
  };
  const std::vector<FileBone> bones = {{0}, {2}, {4}};
  for (const auto& c : cases)
    for (const bool numberBefore : {true, false}) {
      SCOPED_TRACE(std::string(c.Box) + " typed \"" + c.Typo + (numberBefore ? "\" after a number" : "\""));
      Load(ModelText(bones));
      const std::string before = BoneState(Model(), 2);
      ShowTab(m_Form->SettingsTabs(), "Bones");
      if (numberBefore) {
        ClickRow("listBones", 0);
        Type(c.Box, c.Number);
        EXPECT_TRUE(m_Form->Data().Modified);
      }
      const std::string first = BoneState(Model(), 0);
      ClickRow("listBones", 2);
      Type(c.Box, c.Typo);
      m_Form->RenderTimer_Timer();
      EXPECT_EQ(BoneState(Model(), 2), before);
      EXPECT_EQ(BoxText(c.Box), QString::fromLatin1(c.Shown));
      EXPECT_EQ(BoxColor(Control<FormTextBox>(c.Box)), kBoxAppliedColor);
      EXPECT_EQ(m_Form->Data().Modified, numberBefore);
      EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo");
      EXPECT_TRUE(BoxTexts().empty()) << Boxes();

      const int copy = SavedCopy();
      EXPECT_EQ(BoneState(copy, 2), before);
      EXPECT_EQ(BoneState(copy, 0), first);
      if (numberBefore && c.Box == std::string("txtBoneProperty1")) {
        EXPECT_EQ(Engine().Model_Bone_GetLength(copy, 0), 1.5f);
      }
      Engine().Model_Delete(copy);
    }
}

// Numbers within the float range that would take a bone or the bone data of its corners beyond
// it, through the bones it moves, an offset between two far points or a turn of far corners,
// change nothing: one box says so (no cycle is claimed), the boxes show the bone's values again
// and the saved copy holds the skeleton as it was, with no infinity. Root's Z axis is (0, 1, 0)
// and Arm is its child at its end; the numbers before the last of each case are taken.
TEST_F(EditorNumberInputTest, ANumberThatWouldTakeABoneBeyondTheFloatRangeChangesNothing) {
  const std::u16string outOfRange =
      u"The value would move a bone or a vertex bound to a bone out of range. Nothing has been changed.";
  const std::vector<FileBone> bones = {{0, {"0", "0", "1"}, {"0", "1", "0"}},
                                       {0, {"0", "0", "1"}, {"0", "1", "0"}, 1, 0}};
  struct Typing {
    int Row;
    const char* Box;
    const char* Text;
  };
  const struct {
    const char* Name;
    int BoneOfCorners;
    std::vector<Typing> Before;
    Typing Last;
    bool Refused;
  } cases[] = {
      {"Root's length along its far Z axis", 1, {{0, "txtBoneProperty3", "3.4e38"}}, {0, "txtBoneProperty1", "3.4e38"}, true},
      {"Arm's object-space position far from Root", 1, {{0, "txtBoneProperty3", "3e38"}}, {1, "txtBoneProperty3", "-3e38"}, true},
      {"Arm's parent-space position far along Root", 1, {{0, "txtBoneProperty3", "3.4e38"}}, {1, "txtBoneProperty7", "3.4e38"}, true},
      {"Root's Z axis turning its far corners", 0, {{0, "txtBoneProperty2", "3e38"}, {0, "txtBoneProperty3", "3e38"}},
       {0, "txtBoneProperty8", "1"}, true},
      {"Root's Y axis turning its far corners", 0, {{0, "txtBoneProperty2", "3e38"}, {0, "txtBoneProperty4", "3e38"}},
       {0, "txtBoneProperty11", "1"}, true},
      {"Root's user data", 0, {}, {0, "txtBoneProperty14", "3.4e38"}, false},
      // Typed numbers that no float holds.
      {"Root's length typed beyond the range", 1, {}, {0, "txtBoneProperty1", "1e39"}, true},
      {"Arm's object-space Y typed beyond the range", 1, {}, {1, "txtBoneProperty3", "1e39"}, true},
      {"Arm's Z axis typed beyond a double's range", 1, {}, {1, "txtBoneProperty9", "-1e400"}, true},
      {"Root's user data typed beyond the range", 0, {}, {0, "txtBoneProperty14", "3.5e38"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(ModelText(bones, c.BoneOfCorners));
    ShowTab(m_Form->SettingsTabs(), "Bones");
    for (const Typing& t : c.Before) {
      ClickRow("listBones", t.Row);
      Type(t.Box, t.Text);
    }
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    ClickRow("listBones", c.Last.Row);
    const std::string before = SkeletonState(Model());
    const QString shown = BoxText(c.Last.Box);
    Type(c.Last.Box, c.Last.Text);
    m_Form->RenderTimer_Timer();
    const int copy = SavedCopy();
    const std::string saved = SkeletonState(copy);
    Engine().Model_Delete(copy);
    if (!c.Refused) {
      EXPECT_TRUE(BoxTexts().empty()) << Boxes();
      EXPECT_NE(saved.find("user " + Text({3.4e38f, 0, 0})), std::string::npos) << saved;
      continue;
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{outOfRange}) << Boxes();
    EXPECT_EQ(SkeletonState(Model()), before);
    EXPECT_EQ(BoxText(c.Last.Box), shown);
    EXPECT_EQ(BoxColor(Control<FormTextBox>(c.Last.Box)), kBoxAppliedColor);
    EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo");
    EXPECT_EQ(saved, before);
    EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
  }
}

// Under a root whose position is infinite (a row of nines in the file), edits of its finite child
// are applied: the child cannot follow its parent to an infinite place, so it stays where it is
// and one box says so, and no finite number becomes infinite; the saved copy holds no infinity
// but the root's. An edit whose own numbers leave the float range is still refused.
TEST_F(EditorNumberInputTest, AChildOfAnInfiniteBoneIsEditedWithoutTakingItBeyondTheRange) {
  const std::u16string leftBehind =
      u"The parent of a bone is out of range: the bone's position that would follow from it has been left as it was.";
  const std::u16string outOfRange =
      u"The value would move a bone or a vertex bound to a bone out of range. Nothing has been changed.";
  std::string text = ModelText({{0}, {2, {"0", "1", "0"}, {"0", "0", "1"}, 0, 0}, {4, {"0", "1", "0"}, {"0", "0", "1"}, 0, 1}}, 1);
  text.replace(text.find("ObjectSpaceY(0)"), 15, "ObjectSpaceY(" + kNines + ")");
  struct Typing {
    const char* Box;
    const char* Text;
  };
  const struct {
    const char* Name;
    std::vector<Typing> Before;
    Typing Last;
    std::vector<std::u16string> Told;
  } cases[] = {
      {"length", {}, {"txtBoneProperty1", "2"}, {leftBehind}},
      {"object-space X", {}, {"txtBoneProperty2", "3"}, {leftBehind}},
      {"parent-space Z", {}, {"txtBoneProperty7", "4"}, {leftBehind}},
      {"Z axis", {}, {"txtBoneProperty8", "1"}, {leftBehind}},
      {"Y axis", {}, {"txtBoneProperty13", "1"}, {leftBehind}},
      {"user data", {}, {"txtBoneProperty14", "5"}, {}},
      {"length past the range at a far place", {{"txtBoneProperty4", "3e38"}}, {"txtBoneProperty1", "3.4e38"}, {outOfRange}},
  };
  const auto infinities = [](const std::string& state) {
    size_t n = 0;
    for (size_t at = state.find("inf"); at != std::string::npos; at = state.find("inf", at + 1)) ++n;
    return n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(text);
    const size_t loaded = infinities(SkeletonState(Model()));
    ASSERT_EQ(loaded, 1u) << SkeletonState(Model());
    ShowTab(m_Form->SettingsTabs(), "Bones");
    ClickRow("listBones", 1);
    for (const Typing& t : c.Before) Type(t.Box, t.Text);
    m_Boxes.Clear();
    const std::string before = SkeletonState(Model());
    Type(c.Last.Box, c.Last.Text);
    m_Form->RenderTimer_Timer();
    EXPECT_EQ(BoxTexts(), c.Told) << Boxes();
    const std::string now = SkeletonState(Model());
    if (c.Told == std::vector<std::u16string>{outOfRange}) {
      EXPECT_EQ(now, before);
    } else {
      EXPECT_NE(now, before);
    }
    EXPECT_EQ(infinities(now), loaded) << now;
    EXPECT_EQ(now.find("nan"), std::string::npos) << now;
    const int copy = SavedCopy();
    const std::string saved = SkeletonState(copy);
    Engine().Model_Delete(copy);
    EXPECT_EQ(infinities(saved), loaded) << saved;
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
  }
}

// Under the same root, its child Arm at (0, 1, 0), disconnected with the tab's "X" and connected
// again with the connect tool, dragged in the Top view from Arm's middle to the root's end (the
// Top view leaves out the depth, so the root is drawn there): Arm is the root's child and stays
// where it is, finite, and the box of the tab's edits says so once; the saved copy holds that.
TEST_F(EditorNumberInputTest, ConnectingToAParentBeyondTheRangeKeepsTheChildsPlaceAndSaysSo) {
  const std::u16string leftBehind =
      u"The parent of a bone is out of range: the bone's position that would follow from it has been left as it was.";
  FileBone arm{0};
  arm.Y = 1;
  arm.Parent = 0;
  std::string text = ModelText({{0}, arm});
  text.replace(text.find("ObjectSpaceY(0)"), 15, "ObjectSpaceY(" + kNines + ")");
  Load(text);
  ShowTab(m_Form->SettingsTabs(), "Bones");
  ClickRow("listBones", 1);
  QTest::mouseClick(Control<QPushButton>("cmdDisconnectBone"), Qt::LeftButton);
  ASSERT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 1), -1);
  ASSERT_TRUE(BoxTexts().empty()) << Boxes();

  QTest::mouseClick(Control<QToolButton>(("opTool" + std::to_string(kToolConnectBones)).c_str()), Qt::LeftButton);
  Ticks(1);
  const ViewInfo& top = View(0);
  ASSERT_EQ(top.ViewMode, kViewTop);
  const auto pixel = [&](const Vector3& p) {
    const Vector2 at = WorldToView(p, top, {m_Form->Form().ViewTarget, m_Form->Form().DrawTarget});
    return QPointF((top.DrawLeft + at.X) / 15, (top.DrawTop + at.Y) / 15);
  };
  // Both bones run along +Z from x = 0, z = 0 and are 1 long.
  LeftDrag(pixel({0, 1, 0.5f}), pixel({0, 1, 1}));
  ASSERT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 1), 0) << Boxes();
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{leftBehind}) << Boxes();
  EXPECT_EQ(m_Form->History().UndoCaption(), u"Undo connecting bones");
  EXPECT_EQ(BoneState(Model(), 1), "length 1 at (0, 1, 0) under its parent at (0, 0, 0) Y (0, 1, 0) Z (0, 0, 1) user (0, 0, 0)");
  const int copy = SavedCopy();
  EXPECT_EQ(Engine().Model_Bone_GetParentIndex(copy, 1), 0);
  EXPECT_EQ(BoneState(copy, 1), BoneState(Model(), 1));
  EXPECT_EQ(Text(BoneVector(&QUELMFacade::Model_Bone_GetObjectSpacePos_OutV3, copy, 0)), "(0, inf, 0)");
  Engine().Model_Delete(copy);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{leftBehind}) << Boxes();
}

// The texture override box reads the number at the start of its text, rounded down; a text that
// starts with no number (an empty one, a lone sign, words, "nan" or "inf") is channel 0. Only a
// number outside -1..15 is refused with the box of invalid channels, and the override the part
// has is shown again.
TEST_F(EditorNumberInputTest, AnOverrideWhoseTextStartsWithNoNumberIsChannelZero) {
  Load(ModelText({}));
  ShowTab(m_Form->SettingsTabs(), "Parts");
  ClickRow("listParts", 0);
  ShowTab(Control<QTabWidget>("tabPart"), "Textures");
  const struct {
    const char* Typed;
    int Override;
    std::vector<std::u16string> Told;
  } steps[] = {{"3", 3, {}},      {"abc", 0, {}},   {"  7 channels", 7, {}}, {"-", 0, {}},
               {"5", 5, {}},      {"nan", 0, {}},   {"9", 9, {}},            {"inf", 0, {}},
               {"4.9", 4, {}},    {"", 0, {}},      {"16", 0, {kInvalidOverride}},
               {"-1", -1, {}},    {"-0.5", -1, {}}, {"-1.5", -1, {kInvalidOverride}},
               {"1e99", -1, {kInvalidOverride}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string("typed \"") + s.Typed + "\"");
    m_Boxes.Clear();
    Type("txtPartTextureOverride0", s.Typed);
    EXPECT_EQ(BoxTexts(), s.Told) << Boxes();
    EXPECT_EQ(Engine().Model_Part_GetTextureOverride(Model(), 0, 0), s.Override);
    EXPECT_EQ(BoxText("txtPartTextureOverride0"), QString::number(s.Override));
  }
}

}  // namespace
