// Model files whose bone values the engine keeps but that make no sense as bones, on the
// assembled editor: a parent index that names no bone of the model, a vertex bound to a bone the
// model does not have, and a bone whose axes cannot be inverted. The editor tells of a parent of
// no bone once, draws and edits such a bone as one without a parent, and "Validate bones" removes
// the index; no frame raises a box, and no vertex loses or grows its normal.
#include <QTest>

#include <cmath>
#include <sstream>

#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

constexpr const char16_t* kParentsOfNoBone =
    u"At least one bone has a parent index that names no bone of the model. Such a bone is shown and edited as "
    u"one without a parent until \"Validate bones\" removes the invalid index.";
constexpr const char16_t* kOutOfBound =
    u"Validation: A bone's parent index was out of bound. The invalid index has been removed.";

struct Bone {
  Vector3 Start, YAxis, ZAxis;
  int Parent;  // -1: the file gives none
};

// A model of the bones given and one part of two triangles: six corners around (0.5, 0, 0), each
// with the normal given and bound to the bone given (-1: unbound).
std::string ModelText(const std::vector<Bone>& bones, const Vector3& normal, float boneOfCorners) {
  std::ostringstream out;
  out << "VQT1\n";
  for (size_t b = 0; b < bones.size(); ++b) {
    const Bone& bone = bones[b];
    out << "<Bone> Name(Bone" << b << ")\n\tLength(1)\n";
    out << "\tObjectSpaceX(" << bone.Start.X << ") ObjectSpaceY(" << bone.Start.Y << ") ObjectSpaceZ(" << bone.Start.Z
        << ")\n";
    if (bone.Parent != -1) out << "\tParentIndex(" << bone.Parent << ")\n";
    out << "\tYAxisX(" << bone.YAxis.X << ") YAxisY(" << bone.YAxis.Y << ") YAxisZ(" << bone.YAxis.Z << ")\n";
    out << "\tZAxisX(" << bone.ZAxis.X << ") ZAxisY(" << bone.ZAxis.Y << ") ZAxisZ(" << bone.ZAxis.Z << ")\n";
  }
  out << "<Part> Name(Body)\n";
  const Vector3 corners[2][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  for (const auto& triangle : corners) {
    out << "\t<Triangle>\n";
    for (int v = 0; v < 3; ++v) {
      const Vector3& p = triangle[v];
      out << "\t\tX[" << v << "](" << p.X << ") Y[" << v << "](" << p.Y << ") Z[" << v << "](" << p.Z << ")";
      out << " NX[" << v << "](" << normal.X << ") NY[" << v << "](" << normal.Y << ") NZ[" << v << "](" << normal.Z
          << ")";
      if (boneOfCorners != -1)
        out << " BDX[" << v << "](0) BDY[" << v << "](0) BDZ[" << v << "](0) BDW[" << v << "](" << boneOfCorners << ")";
      out << "\n";
    }
  }
  return out.str();
}

constexpr Vector3 kY{0, 1, 0}, kZ{0, 0, 1}, kX{1, 0, 0};

class EditorBoneFaultsTest : public EditorTest {
 protected:
  // File > Load as the user does it, answering No to saving the model before.
  void Load(const char* fileName, const std::string& text) {
    if (m_Form->Data().Modified) m_Boxes.Answer(IDNO);
    LoadThroughMenu(WriteFile(fileName, text));
    ASSERT_TRUE(m_Form->Data().ModelOpen) << Boxes();
  }
  // A click of the left mouse button on a control.
  void Click(const char* name) {
    auto* button = Control<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void ClickRow(const char* list, int row) {
    auto* box = Control<FormListBox>(list);
    ASSERT_NE(box, nullptr) << list;
    ASSERT_LT(row, box->ListCount()) << list;
    box->scrollToItem(box->item(row));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
    ASSERT_EQ(box->ListIndex(), row) << list;
  }
  // The frames of a while, with the Bones tab shown and hidden again between them.
  void Frames() {
    QTabWidget* tabs = m_Form->SettingsTabs();
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      Ticks(3);
    }
  }
  // Saves a copy through the menu, under a new name each time; its path.
  WString SaveCopy() {
    const WString path = FromUtf8((m_Data.Root() / ("Copy" + std::to_string(++m_Copies) + ".vqt")).string());
    FileDialogScript dialogs({path});
    Trigger(MenuId::mnuSaveCopy);
    return path;
  }
  // Saves a copy and reads the normals and the bone data of its corners back with the engine.
  struct Corner {
    Vector3 Normal;
    Vector4 BoneData;
  };
  std::vector<Corner> SavedCorners() {
    const WString path = SaveCopy();
    m_Form->Shell().SendString(path);
    const int model = Engine().Model_LoadFromFile_InSB();
    std::vector<Corner> corners;
    for (int t = 0; t < Engine().Model_Part_GetTriangleCount(model, 0); ++t)
      for (int v = 0; v < 3; ++v) {
        Corner c;
        Engine().Model_Part_Vertice_GetNormal_OutV3(model, 0, t, v);
        c.Normal = m_Form->Shell().ReadVector3();
        Engine().Model_Part_Vertice_GetBoneData_OutV4(model, 0, t, v);
        c.BoneData = m_Form->Shell().ReadVector4();
        corners.push_back(c);
      }
    Engine().Model_Delete(model);
    m_Form->CheckEngineMessages();
    return corners;
  }
  // The vector as text, with -0 written as 0.
  static std::string Text(const Vector3& v) {
    std::ostringstream out;
    out << "(" << v.X + 0.0f << ", " << v.Y + 0.0f << ", " << v.Z + 0.0f << ")";
    return out.str();
  }

  int m_Copies = 0;
};

// A parent index past the last bone, past the largest bone index or below -1: one box on
// loading (over another model as well), none in the frames after, none when saving; the Bones
// tab shows the bone as one without a parent and "Validate bones" removes the index.
TEST_F(EditorBoneFaultsTest, AParentOfNoBoneIsToldOnceAndRemovedByTheValidation) {
  const struct {
    int Parent;
    bool OverAnotherModel;
  } cases[] = {{5, false}, {5, true}, {2, true}, {63, true}, {64, true}, {2147483647, true}, {-2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ParentIndex(" + std::to_string(c.Parent) + (c.OverAnotherModel ? ") over another model" : ")"));
    if (c.OverAnotherModel) Load("Plain.vqt", ModelText({{{0, 0, 0}, kY, kZ, -1}, {{2, 0, 0}, kY, kZ, 0}}, kY, -1));
    m_Boxes.Clear();
    Load("Faulty.vqt", ModelText({{{0, 0, 0}, kY, kZ, c.Parent}, {{2, 0, 0}, kY, kZ, -1}}, kY, -1));
    Frames();
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kParentsOfNoBone}) << Boxes();

    // The bone with the faulty parent is shown without one.
    m_Boxes.Clear();
    ClickRow("listBones", 0);
    EXPECT_EQ(Control<QLabel>("lblParentName")->text(), QStringLiteral("None"));
    EXPECT_FALSE(Control<QPushButton>("cmdDisconnectBone")->isEnabled());
    EXPECT_EQ(Control<FormTextBox>("txtBoneProperty5")->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(Control<QPushButton>("cmdSortBones")->isEnabled());
    Frames();
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();

    Trigger(MenuId::mnuValidateBones);
    Frames();
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kOutOfBound}) << Boxes();
    EXPECT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 0), -1);

    m_Boxes.Clear();
    const WString copy = SaveCopy();
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    EXPECT_EQ(ReadFile(copy).find("ParentIndex"), std::string::npos);
  }
}

// "Validate bones" tells each kind of repair once, at the first bone that needs it, also after a
// bone that needs none: the model of a sound root and a second bone whose parent names no
// bone, with more bones of the same faults behind it.
TEST_F(EditorBoneFaultsTest, TheValidationTellsEachKindOfRepairOnce) {
  const Vector3 longZ{0, 0, 2};
  Load("Faults.vqt", ModelText({{{0, 0, 0}, kY, kZ, -1},
                                {{2, 0, 0}, kY, kZ, 5},
                                {{4, 0, 0}, kY, kZ, 70},
                                {{6, 0, 0}, kY, longZ, -1},
                                {{8, 0, 0}, kY, longZ, -1}},
                               kY, -1));
  m_Boxes.Clear();
  Trigger(MenuId::mnuValidateBones);
  Frames();
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                            kOutOfBound, u"Validation: A bone's ZAxis was not normalized but have been fixed automatically."}))
      << Boxes();
  for (int b = 0; b < 5; ++b) EXPECT_EQ(Engine().Model_Bone_GetParentIndex(Model(), b), -1) << b;
  Engine().Model_Bone_GetZAxis_OutV3(Model(), 4);
  EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), Text(kZ));
}

// Corners bound to a bone the model of two bones does not have count as bound to none:
// unassigning leaves them as they are, and the closest bone takes them with their normal as an
// object-space one, turned into its own space. Bone 0 runs along X, so the normal (0, 0, 1) is
// (-1, 0, 0) in its space.
TEST_F(EditorBoneFaultsTest, ACornerBoundToNoBoneOfTheModelKeepsItsNormal) {
  const struct {
    const char* Button;
    float Bone;
    Vector3 Normal;
    float SavedBone;
  } cases[] = {
      {"cmdUnassignVerticesFromBone", 64, kZ, 64},          {"cmdUnassignVerticesFromBone", 1000, kZ, 1000},
      {"cmdUnassignVerticesFromBone", 2, kZ, 2},            {"cmdAssignVerticesToClosestBone", 64, {-1, 0, 0}, 0},
      {"cmdAssignVerticesToClosestBone", 1000, {-1, 0, 0}, 0}, {"cmdAssignVerticesToClosestBone", 2, {-1, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Button) + " of corners bound to " + std::to_string(int(c.Bone)));
    Load("Bound.vqt", ModelText({{{0, 0, 0}, kY, kX, -1}, {{0, 9, 0}, kY, kZ, -1}}, kZ, c.Bone));
    m_Boxes.Clear();
    Trigger(MenuId::mnuSelectAll);
    Click(c.Button);
    Frames();
    const std::vector<Corner> corners = SavedCorners();
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    ASSERT_EQ(corners.size(), 6u);
    for (const Corner& corner : corners) {
      EXPECT_EQ(Text(corner.Normal), Text(c.Normal));
      EXPECT_EQ(corner.BoneData.W, c.SavedBone);
    }
  }
}

// A bone whose Z axis is (0, 0, 0) and whose Y axis lies along it has axes that cannot be
// inverted: no vector of its corners is turned through them. "Validate bones" repairs the bone
// and its corners keep the normal (0, 1, 0); corners assigned to it keep their normal, and their
// place is bound unturned.
TEST_F(EditorBoneFaultsTest, AVectorIsNeverTurnedThroughAxesThatCannotBeInverted) {
  const std::vector<Bone> bones = {{{0, 0, 0}, kZ, {0, 0, 0}, -1}, {{0, 9, 0}, kY, kZ, -1}};
  {
    SCOPED_TRACE("Validate bones");
    Load("Degenerate.vqt", ModelText(bones, kY, 0));
    Trigger(MenuId::mnuValidateBones);
    Engine().Model_Bone_GetZAxis_OutV3(Model(), 0);
    EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), Text(kZ));
    Engine().Model_Bone_GetYAxis_OutV3(Model(), 0);
    EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), Text(kY));
    for (const Corner& corner : SavedCorners()) EXPECT_EQ(Text(corner.Normal), Text(kY));
  }
  {
    SCOPED_TRACE("Assign selected vertices to active bone");
    Load("Unbound.vqt", ModelText(bones, kY, -1));
    m_Boxes.Clear();
    Trigger(MenuId::mnuSelectAll);
    ClickRow("listBones", 0);
    Click("cmdAssignVerticesToBone");
    Frames();
    const std::vector<Corner> corners = SavedCorners();
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    for (size_t i = 0; i < corners.size(); ++i) {
      EXPECT_EQ(Text(corners[i].Normal), Text(kY));
      EXPECT_EQ(corners[i].BoneData.W, 0);
      const Vector3 offset{corners[i].BoneData.X, corners[i].BoneData.Y, corners[i].BoneData.Z};
      EXPECT_EQ(Text(offset), Text(Pos(0, int(i / 3), int(i % 3))));
    }
  }
}

}  // namespace
