// Model files whose bone values the engine keeps but that make no sense as bones, on the
// assembled editor: a parent index that names no bone of the model, a vertex bound to a bone the
// model does not have, and a bone whose axes cannot be inverted. The editor removes such indices
// when the model opens or is merged in, and tells of it once, so that no bone made, merged,
// deleted or moved later comes to be named by them; no frame raises a box, and no vertex loses
// or grows its normal.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <regex>
#include <sstream>

#include "SDK_Tools/Vandrel/shell/testing/AssembledEditor.h"

namespace {

constexpr const char16_t* kParentsRemoved =
    u"At least one bone had a parent index that names no bone of its model. The invalid indices have been "
    u"removed: such bones have no parent now.";
constexpr const char16_t* kCornersUnbound =
    u"At least one vertex had a bone index that names no bone of its model. The invalid indices have been "
    u"removed: such vertices are bound to no bone now.";
const std::u16string kBothRemoved = std::u16string(kParentsRemoved) + u"\n\n" + kCornersUnbound;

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
  template <class List = FormListBox> void ClickRow(const char* list, int row) {
    auto* box = Control<List>(list);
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
  // A saved file as the engine reads it back: its bones' parent indices, and the normals and the
  // bone data of its corners, part after part.
  struct Corner {
    Vector3 Normal;
    Vector4 BoneData, A, B;
  };
  struct SavedModel {
    std::vector<int> Parents;
    std::vector<Matrix3> Axes;  // X = normalize(Y x Z), Y and Z as saved
    std::vector<Corner> Corners;
  };
  SavedModel ReadSaved(const WString& path) {
    m_Form->Shell().SendString(path);
    const int model = Engine().Model_LoadFromFile_InSB();
    const SavedModel saved = ReadModel(model);
    Engine().Model_Delete(model);
    m_Form->CheckEngineMessages();
    return saved;
  }
  // The same of a model the engine holds.
  SavedModel ReadModel(int model) {
    SavedModel saved;
    for (int b = 0; b < Engine().Model_GetNumberOfBones(model); ++b) {
      saved.Parents.push_back(Engine().Model_Bone_GetParentIndex(model, b));
      Engine().Model_Bone_GetYAxis_OutV3(model, b);
      const Vector3 y = m_Form->Shell().ReadVector3();
      Engine().Model_Bone_GetZAxis_OutV3(model, b);
      const Vector3 z = m_Form->Shell().ReadVector3();
      saved.Axes.push_back({NormalizeVector3(CrossProduct(y, z)), y, z});
    }
    for (int p = 0; p < Engine().Model_GetNumberOfParts(model); ++p)
      for (int t = 0; t < Engine().Model_Part_GetTriangleCount(model, p); ++t)
        for (int v = 0; v < 3; ++v) {
          Corner c;
          Engine().Model_Part_Vertice_GetNormal_OutV3(model, p, t, v);
          c.Normal = m_Form->Shell().ReadVector3();
          Engine().Model_Part_Vertice_GetBoneData_OutV4(model, p, t, v);
          c.BoneData = m_Form->Shell().ReadVector4();
          Engine().Model_Part_Vertice_GetA_OutV4(model, p, t, v);
          c.A = m_Form->Shell().ReadVector4();
          Engine().Model_Part_Vertice_GetB_OutV4(model, p, t, v);
          c.B = m_Form->Shell().ReadVector4();
          saved.Corners.push_back(c);
        }
    m_Form->CheckEngineMessages();
    return saved;
  }
  std::vector<Corner> SavedCorners() { return ReadSaved(SaveCopy()).Corners; }
  // File > Save over the model's own file, then that file as read back.
  SavedModel Save() {
    Trigger(MenuId::mnuSave);
    return ReadSaved(m_Form->Data().ModelPath);
  }
  // The new-bone tool chosen by its button, and a bone drawn in the top view from near its top
  // left corner, away from the models' bones, a short way to the right.
  void DrawBoneInTopView() {
    auto* tool = Control<QToolButton>(("opTool" + std::to_string(kToolNewBones)).c_str());
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    Ticks(1);
    const auto& views = m_Form->Form().Views;
    const auto top = std::find_if(views.begin(), views.end(), [](const ViewInfo& v) { return v.Visible && v.ViewMode == kViewTop; });
    ASSERT_NE(top, views.end());
    const QPointF from((top->DrawLeft + top->DrawWidth * 0.15f) / 15, (top->DrawTop + top->DrawHeight * 0.15f) / 15);
    const QPointF to = from + QPointF(30, 0);
    LeftDrag(from, to);
  }
  // "Load parts from chosen model" of the Models page, with the file chosen in its list.
  void Merge(const char* fileName) {
    QTabWidget* tabs = m_Form->SettingsTabs();
    for (int tab = 0; tab < tabs->count(); ++tab)
      if (tabs->tabText(tab) == QStringLiteral("Models")) tabs->setCurrentIndex(tab);
    Click("cmdUpdateModelList");
    auto* list = m_Form->ModelList();
    for (int i = 0; i < list->ListCount(); ++i)
      if (list->item(i)->text() == QString::fromLatin1(fileName)) ClickRow<FileListBox>("fileModels", i);
    ASSERT_EQ(ToUtf8(list->FileName()), fileName);
    Click("cmdMerge");
  }
  // The vector as text, with -0 written as 0.
  static std::string Text(const Vector3& v) {
    std::ostringstream out;
    out << "(" << v.X + 0.0f << ", " << v.Y + 0.0f << ", " << v.Z + 0.0f << ")";
    return out.str();
  }

  int m_Copies = 0;
};

// A parent index past the last bone, past the largest bone index or below -1 is removed when the
// model opens (over another model as well): one box says so, none comes in the frames after or
// when saving; the Bones tab shows the bone without a parent, the model counts as changed,
// "Validate bones" finds nothing left to remove and the saved file holds no parent index.
TEST_F(EditorBoneFaultsTest, AParentOfNoBoneIsRemovedWhenTheModelOpens) {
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
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kParentsRemoved}) << Boxes();
    EXPECT_EQ(Engine().Model_Bone_GetParentIndex(Model(), 0), -1);
    EXPECT_TRUE(m_Form->Data().Modified);

    m_Boxes.Clear();
    ClickRow("listBones", 0);
    EXPECT_EQ(Control<QLabel>("lblParentName")->text(), QStringLiteral("None"));
    EXPECT_FALSE(Control<QPushButton>("cmdDisconnectBone")->isEnabled());
    EXPECT_EQ(Control<FormTextBox>("txtBoneProperty5")->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(Control<QPushButton>("cmdSortBones")->isEnabled());
    Trigger(MenuId::mnuValidateBones);
    Frames();
    const WString copy = SaveCopy();
    EXPECT_TRUE(BoxTexts().empty()) << Boxes();
    EXPECT_EQ(ReadFile(copy).find("ParentIndex"), std::string::npos);
  }
}

// "Validate bones" tells each kind of repair once, at the first bone that needs it, also after a
// bone that needs none: a sound root and a second bone whose Y axis is too long, with more bones
// of the same faults behind it.
TEST_F(EditorBoneFaultsTest, TheValidationTellsEachKindOfRepairOnce) {
  const Vector3 longY{0, 3, 0}, longZ{0, 0, 2};
  Load("Faults.vqt", ModelText({{{0, 0, 0}, kY, kZ, -1},
                                {{2, 0, 0}, longY, kZ, -1},
                                {{4, 0, 0}, longY, kZ, -1},
                                {{6, 0, 0}, kY, longZ, -1},
                                {{8, 0, 0}, kY, longZ, -1}},
                               kY, -1));
  m_Boxes.Clear();
  Trigger(MenuId::mnuValidateBones);
  Frames();
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                            u"Validation: A bone's YAxis was not normalized but have been fixed automatically.",
                            u"Validation: A bone's ZAxis was not normalized but have been fixed automatically."}))
      << Boxes();
  Engine().Model_Bone_GetYAxis_OutV3(Model(), 2);
  EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), Text(kY));
  Engine().Model_Bone_GetZAxis_OutV3(Model(), 4);
  EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), Text(kZ));
}

// Corners bound to a bone the model of two bones does not have are unbound when the model opens,
// with their normal as it is, and one box says so: unassigning them changes nothing more, and
// the closest bone takes them with their normal as an object-space one, turned into its own
// space. Bone 0 runs along X, so the normal (0, 0, 1) is (-1, 0, 0) in its space.
TEST_F(EditorBoneFaultsTest, ACornerBoundToNoBoneOfTheModelIsUnboundWithItsNormal) {
  const struct {
    const char* Button;
    float Bone;
    Vector3 Normal;
    float SavedBone;
  } cases[] = {
      {"cmdUnassignVerticesFromBone", 64, kZ, -1},         {"cmdUnassignVerticesFromBone", 1000, kZ, -1},
      {"cmdUnassignVerticesFromBone", 2, kZ, -1},          {"cmdUnassignVerticesFromBone", -0.5f, kZ, -1},
      {"cmdAssignVerticesToClosestBone", 64, {-1, 0, 0}, 0}, {"cmdAssignVerticesToClosestBone", 1000, {-1, 0, 0}, 0},
      {"cmdAssignVerticesToClosestBone", 2, {-1, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Button) + " of corners bound to " + std::to_string(c.Bone));
    m_Boxes.Clear();
    Load("Bound.vqt", ModelText({{{0, 0, 0}, kY, kX, -1}, {{0, 9, 0}, kY, kZ, -1}}, kZ, c.Bone));
    // After the question about saving the model before, which the last case changed.
    const std::vector<std::u16string> boxes = BoxTexts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kCornersUnbound), 1) << Boxes();
    EXPECT_EQ(boxes.empty() ? std::u16string() : boxes.back(), kCornersUnbound) << Boxes();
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
      if (c.SavedBone == -1) {
        EXPECT_EQ(Text({corner.BoneData.X, corner.BoneData.Y, corner.BoneData.Z}), Text({0, 0, 0}));
      }
    }
  }
}

// No step of the editor turns an index that named no bone when its model was opened or merged in
// into one that names a bone: a bone drawn, merged, deleted, moved or sorted leaves the bone
// whose parent named none a root and the corners bound to none unbound, and Save writes what the
// user saw. A W of -0.5 names no bone either, though the engine's swap, which truncates, would
// take it for bone 0.
TEST_F(EditorBoneFaultsTest, AnIndexOfNoBoneNeverComesToNameABone) {
  const std::vector<Bone> parentOfNoBone = {{{0, 0, 0}, kY, kZ, -1}, {{2, 0, 0}, kY, kZ, 2}};
  const std::vector<Bone> sound = {{{0, 0, 0}, kY, kZ, -1}, {{2, 0, 0}, kY, kZ, -1}};
  WriteFile("OneBone.vqt", ModelText({{{5, 0, 0}, kY, kZ, -1}}, kY, -1));
  // Two bones that would make a loop among the bones merged into a model of two.
  WriteFile("Loop.vqt", ModelText({{{5, 0, 0}, kY, kZ, 3}, {{7, 0, 0}, kY, kZ, 2}}, kY, 64));
  const struct {
    const char* Name;
    std::vector<Bone> Bones;
    float BoneOfCorners;
    std::function<void()> Step;
    std::vector<int> SavedParents;
    std::vector<std::u16string> BoxesAfter;
  } cases[] = {
      {"a bone drawn with NB", parentOfNoBone, 2, [&] { DrawBoneInTopView(); }, {-1, -1, -1}, {}},
      {"a bone merged in", parentOfNoBone, 2, [&] { Merge("OneBone.vqt"); }, {-1, -1, -1}, {}},
      {"bones of no bone merged in", sound, -1, [&] { Merge("Loop.vqt"); }, {-1, -1, -1, -1}, {kBothRemoved}},
      {"a bone deleted, then one drawn", parentOfNoBone, 2,
       [&] {
         ClickRow("listBones", 0);
         Click("cmdDeleteBone");
         DrawBoneInTopView();
       },
       {-1, -1}, {}},
      {"a bone moved earlier", sound, -0.5f,
       [&] {
         ClickRow("listBones", 1);
         Click("cmdMoveBoneEarlier");
       },
       {-1, -1}, {}},
      {"the bones sorted", {{{0, 0, 0}, kY, kZ, 1}, {{2, 0, 0}, kY, kZ, -1}, {{4, 0, 0}, kY, kZ, 5}}, -0.5f,
       [&] { Click("cmdSortBones"); }, {-1, 0, -1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("Faulty.vqt", ModelText(c.Bones, kY, c.BoneOfCorners));
    m_Boxes.Clear();
    c.Step();
    const SavedModel saved = Save();
    EXPECT_EQ(BoxTexts(), c.BoxesAfter) << Boxes();
    EXPECT_EQ(saved.Parents, c.SavedParents);
    ASSERT_FALSE(saved.Corners.empty());
    for (const Corner& corner : saved.Corners) EXPECT_EQ(corner.BoneData.W, -1);
    EXPECT_EQ(ReadFile(m_Form->Data().ModelPath).find("BDW"), std::string::npos);
  }
}

// A model merged into one with bones keeps its skeleton: the merged bones' parents and the
// merged corners' bones name the merged bones, which follow the model's own, so that no merged
// bone becomes its own parent or the child of a bone of the model, and the sorting is offered
// only where the merged bones need it. Where the model reaches the 64 bones, an index that would
// name a bone that could not be merged names none, and the box of the repair says so. The offset
// of a merged corner, in its bone's space, stays. The merge is one step of the history.
TEST_F(EditorBoneFaultsTest, MergedIndicesNameTheMergedBones) {
  const std::u16string sortQuestion = u"The bones are not sorted by inheritance. Do you want to sort them now?";
  const std::vector<Bone> childFirst = {{{5, 0, 0}, kY, kZ, 1}, {{7, 0, 0}, kY, kZ, -1}};
  const std::vector<Bone> parentFirst = {{{5, 0, 0}, kY, kZ, -1}, {{7, 0, 0}, kY, kZ, 0}};
  std::vector<Bone> oneBone = {{{0, 0, 0}, kY, kZ, -1}}, fullSkeleton;
  for (int b = 0; b < 63; ++b) fullSkeleton.push_back({{0, float(b), 0}, kY, kZ, -1});
  const struct {
    const char* Name;
    const std::vector<Bone>& Bones;
    const std::vector<Bone>& Merged;
    std::vector<int> MergedParents;  // of the bones after the model's own
    float MergedCorners;             // W of the merged corners
    std::vector<std::u16string> BoxesAfter;
  } cases[] = {
      {"a child before its parent merged", oneBone, childFirst, {2, -1}, 2, {sortQuestion}},
      {"a parent before its child merged", oneBone, parentFirst, {-1, 1}, 2, {}},
      {"bones merged past the 64th", fullSkeleton, childFirst, {-1}, -1, {kBothRemoved}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("Merged.vqt", std::regex_replace(ModelText(c.Merged, kY, 1), std::regex(R"(BDY\[(\d)\]\(0\))"), "BDY[$1](0.5)"));
    Load("Edited.vqt", ModelText(c.Bones, kY, 0));
    m_Boxes.Clear();
    Merge("Merged.vqt");
    const SavedModel saved = Save();
    const std::vector<std::u16string> boxes = BoxTexts();
    // The engine's own messages on the bones it could not create come first.
    EXPECT_EQ(std::vector<std::u16string>(boxes.end() - std::min(boxes.size(), c.BoxesAfter.size()), boxes.end()),
              c.BoxesAfter)
        << Boxes();
    std::vector<int> parents(c.Bones.size(), -1);
    parents.insert(parents.end(), c.MergedParents.begin(), c.MergedParents.end());
    EXPECT_EQ(saved.Parents, parents);
    ASSERT_EQ(saved.Corners.size(), 12u);
    for (size_t i = 0; i < saved.Corners.size(); ++i) {
      const Vector4& data = saved.Corners[i].BoneData;
      EXPECT_EQ(data.W, i < 6 ? 0 : c.MergedCorners) << "corner " << i;
      const bool offset = i >= 6 && c.MergedCorners != -1;
      EXPECT_EQ(Text({data.X, data.Y, data.Z}), Text({0, offset ? 0.5f : 0, 0})) << "corner " << i;
    }
    Trigger(MenuId::mnuUndo);
    EXPECT_EQ(Engine().Model_GetNumberOfBones(Model()), int(c.Bones.size()));
    EXPECT_EQ(Engine().Model_GetNumberOfParts(Model()), 1);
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

// The bone block of a file: a bone of length 1 whose start (defaults to the origin), parent and
// axes are given as the file writes them (so that a number of 39 or 60 digits fits).
std::string BoneText(const std::string (&y)[3], const std::string (&z)[3], const std::string (&start)[3] = {"0", "0", "0"},
                     int parent = -1, const std::string& parentSpace = "") {
  std::ostringstream out;
  out << "<Bone> Name(Bone)\n\tLength(1)\n";
  out << "\tObjectSpaceX(" << start[0] << ") ObjectSpaceY(" << start[1] << ") ObjectSpaceZ(" << start[2] << ")\n";
  if (parent != -1) out << "\tParentIndex(" << parent << ")\n" << parentSpace;
  out << "\tYAxisX(" << y[0] << ") YAxisY(" << y[1] << ") YAxisZ(" << y[2] << ")\n";
  out << "\tZAxisX(" << z[0] << ") ZAxisY(" << z[1] << ") ZAxisZ(" << z[2] << ")\n";
  return out.str();
}

// The bones given and one triangle at (0, 0, 0), (1, 0, 0), (0, 1, 0), its corners bound to the
// bone given (-1: unbound) with the normal, A and B vectors given, in that bone's space.
std::string BoundTriangleText(const std::string& bones, const Vector3& normal, const Vector4& a, const Vector4& b,
                              int bone = 0) {
  std::ostringstream out;
  out << "VQT1\n" << bones << "<Part> Name(Body)\n\t<Triangle>\n";
  const Vector3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int v = 0; v < 3; ++v) {
    const auto w = [&](const char* key, float value) { out << " " << key << "[" << v << "](" << value << ")"; };
    out << "\t";
    const std::pair<const char*, float> values[] = {
        {"X", corners[v].X}, {"Y", corners[v].Y}, {"Z", corners[v].Z}, {"NX", normal.X}, {"NY", normal.Y},
        {"NZ", normal.Z},    {"AX", a.X},         {"AY", a.Y},         {"AZ", a.Z},      {"AW", a.W},
        {"BX", b.X},         {"BY", b.Y},         {"BZ", b.Z},         {"BW", b.W}};
    for (const auto& [key, value] : values) w(key, value);
    if (bone != -1) w("BDW", float(bone));
    out << "\n";
  }
  return out.str();
}
std::string BoundTriangleText(const std::string (&y)[3], const std::string (&z)[3], const Vector3& normal,
                              const Vector4& a, const Vector4& b, int bone = 0) {
  return BoundTriangleText(BoneText(y, z), normal, a, b, bone);
}

// A bone-space vector as the engine's skinning turns it into object space, in double: through
// the rows X = Y x Z (not normalised), Y and Z of the bone; the X row of m is not used.
std::array<double, 3> InObjectSpace(const Vector3& v, const Matrix3& m) {
  const std::array<double, 3> y{m.YAxis.X, m.YAxis.Y, m.YAxis.Z}, z{m.ZAxis.X, m.ZAxis.Y, m.ZAxis.Z};
  const std::array<double, 3> x{y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
  std::array<double, 3> w;
  for (size_t i = 0; i < 3; ++i) w[i] = v.X * x[i] + v.Y * y[i] + v.Z * z[i];
  return w;
}
double Length(const std::array<double, 3>& w) { return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]); }
// The angle between two directions, in degrees.
double Degrees(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (Length(a) * Length(b));
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / 3.14159265358979323846;
}
Vector3 Xyz(const Vector4& v) { return {v.X, v.Y, v.Z}; }
// The axes of a file's bone as the engine reads them.
Matrix3 FileAxes(const std::string (&y)[3], const std::string (&z)[3]) {
  return {{}, {std::stof(y[0]), std::stof(y[1]), std::stof(y[2])}, {std::stof(z[0]), std::stof(z[1]), std::stof(z[2])}};
}

// Vectors with a part along every axis, a unit normal and a B of length 2, and the frames a
// bone's axes may have in a file: sound, stretched to 2 or to 1e38, shrunk to 1e-30 (a frame of
// a determinant far below 0.001 that double still inverts) and a Y axis 45 degrees off Z.
const Vector3 kNormal{0.48f, 0.6f, 0.64f};
const Vector4 kA{0.8f, 0, -0.6f, 1}, kB{1.2f, 1.6f, 0, -1};
const std::string kBig = "100000000000000000000000000000000000000";  // 1e38
const std::string kTiny = "0.000000000000000000000000000001";         // 1e-30
// The file writes six decimals: the bone-space vectors of frames of 1e38 and 1e-30, some parts
// of which lie far below 1e-6, are looked at in the model only.
struct Frame {
  const char* Name;
  std::string Y[3], Z[3];
  bool FileHoldsBoneSpaceVectors = true;
};
const Frame kFrames[] = {
    {"sound axes", {"0", "0", "1"}, {"0", "1", "0"}},
    {"Z axis (0, 2, 0)", {"0", "0", "1"}, {"0", "2", "0"}},
    {"Z axis (0, 1e38, 0)", {"0", "0", "1"}, {"0", kBig, "0"}, false},
    {"Z axis (0, 1e-30, 0)", {"0", "0", "1"}, {"0", kTiny, "0"}, false},
    {"Y axis 45 degrees off Z", {"0", "0.70710678", "0.70710678"}, {"0", "1", "0"}},
};

// A stored vector drawn as expected: through the axes given it points along the object-space
// direction given, and it has the length given.
void ExpectDrawnAs(const char* what, const Vector3& stored, const Matrix3& axes, const std::array<double, 3>& direction,
                   double length) {
  SCOPED_TRACE(what);
  EXPECT_LT(Degrees(InObjectSpace(stored, axes), direction), 1e-3) << stored.X << ", " << stored.Y << ", " << stored.Z;
  EXPECT_NEAR(Length(InObjectSpace(stored, IdentityMatrix3())), length, 1e-5);
}

// "Validate bones" repairs axes that are too long, too short or not orthogonal, with corners
// bound to the bone: each corner's normal and, while "Transform A vectors" and "Transform B
// vectors" are checked, its A and B vectors are drawn where the engine drew them before, with
// their length (a unit normal stays a unit normal, B of length 2 stays 2 long) and their W; with
// the boxes unchecked, A and B are saved as they were. The positions stay, and the corners stay
// bound at their places.
TEST_F(EditorBoneFaultsTest, TheValidationKeepsTheDirectionAndLengthOfTheCornersVectors) {
  const std::u16string zFixed = u"Validation: A bone's ZAxis was not normalized but have been fixed automatically.";
  const std::u16string yFixed = u"Validation: A bone's YAxis was not normalized but have been fixed automatically.";
  const std::u16string orthogonal = u"Validation: A bone's axis system was not orthogonal but have been fixed automatically.";
  const struct {
    const Frame& Axes;
    bool TransformAB;
    std::vector<std::u16string> Told;
  } cases[] = {
      {kFrames[1], true, {zFixed}},
      {kFrames[1], false, {zFixed}},
      {kFrames[2], true, {zFixed}},
      {kFrames[3], true, {zFixed}},
      {kFrames[4], true, {orthogonal}},
      {{"Z axis (0, 1e38, 0), Y axis (0, 0, 1e38)", {"0", "0", kBig}, {"0", kBig, "0"}}, true, {zFixed, yFixed}},
      {{"Y axis (0, 0, 3)", {"0", "0", "3"}, {"0", "1", "0"}}, true, {yFixed}},
      {{"Y axis (0, 0.6, 0.8) against Z (0, 1, 0)", {"0", "0.6", "0.8"}, {"0", "1", "0"}}, true, {orthogonal}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Axes.Name) + (c.TransformAB ? "" : ", A and B not in bone space"));
    Load("Stretched.vqt", BoundTriangleText(c.Axes.Y, c.Axes.Z, kNormal, kA, kB));
    const Matrix3 fileAxes = FileAxes(c.Axes.Y, c.Axes.Z);
    ShowTab("Bones");
    for (const char* box : {"chTransformA", "chTransformB"}) {
      auto* check = Control<FormCheckBox>(box);
      ASSERT_NE(check, nullptr) << box;
      // On the box in front of the caption.
      if ((check->Value() == 1) != c.TransformAB) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
      ASSERT_EQ(check->Value() == 1, c.TransformAB) << box;
    }
    m_Boxes.Clear();
    Trigger(MenuId::mnuValidateBones);
    const SavedModel saved = Save();
    EXPECT_EQ(BoxTexts(), c.Told) << Boxes();
    ASSERT_EQ(saved.Axes.size(), 1u);
    ASSERT_EQ(saved.Corners.size(), 3u);
    const auto expectCarried = [&](const char* what, const Vector3& fileVector, const Vector3& savedVector) {
      ExpectDrawnAs(what, savedVector, saved.Axes[0], InObjectSpace(fileVector, fileAxes),
                    Length(InObjectSpace(fileVector, IdentityMatrix3())));
    };
    for (size_t i = 0; i < saved.Corners.size(); ++i) {
      SCOPED_TRACE("corner " + std::to_string(i));
      const Corner& corner = saved.Corners[i];
      expectCarried("normal", kNormal, corner.Normal);
      if (c.TransformAB) {
        expectCarried("A", Xyz(kA), Xyz(corner.A));
        expectCarried("B", Xyz(kB), Xyz(corner.B));
        EXPECT_EQ(corner.A.W, kA.W);
        EXPECT_EQ(corner.B.W, kB.W);
      } else {
        EXPECT_EQ(Text(Xyz(corner.A)) + std::to_string(corner.A.W), Text(Xyz(kA)) + std::to_string(kA.W));
        EXPECT_EQ(Text(Xyz(corner.B)) + std::to_string(corner.B.W), Text(Xyz(kB)) + std::to_string(kB.W));
      }
      // Bound where the corner is: the saved bone data turns back into its place.
      EXPECT_EQ(corner.BoneData.W, 0);
      const std::array<double, 3> place = InObjectSpace(Xyz(corner.BoneData), saved.Axes[0]);
      const Vector3 at = Pos(0, 0, int(i));
      EXPECT_NEAR(place[0], at.X, 1e-6);
      EXPECT_NEAR(place[1], at.Y, 1e-6);
      EXPECT_NEAR(place[2], at.Z, 1e-6);
    }
  }
}

// Assigning unbound corners to a bone turns their object-space vectors into the bone's space so
// that the engine draws them as they were, and unassigning bound corners turns their bone-space
// vectors out as the engine drew them; either way each keeps its length. A and B are turned
// along ("Transform A vectors" and "Transform B vectors" start checked).
TEST_F(EditorBoneFaultsTest, AssigningAndUnassigningKeepWhereTheEngineDrawsTheVectors) {
  for (const Frame& frame : kFrames) {
    for (const bool assign : {true, false}) {
      SCOPED_TRACE(std::string(assign ? "Assign to " : "Unassign from ") + frame.Name);
      Load("Arm.vqt", BoundTriangleText(frame.Y, frame.Z, kNormal, kA, kB, assign ? -1 : 0));
      const Matrix3 fileAxes = FileAxes(frame.Y, frame.Z);
      ShowTab("Bones");
      for (const char* box : {"chTransformA", "chTransformB"}) ASSERT_EQ(Control<FormCheckBox>(box)->Value(), 1) << box;
      m_Boxes.Clear();
      Trigger(MenuId::mnuSelectAll);
      ClickRow("listBones", 0);
      Click(assign ? "cmdAssignVerticesToBone" : "cmdUnassignVerticesFromBone");
      const SavedModel edited = ReadModel(Model()), saved = Save();
      EXPECT_TRUE(BoxTexts().empty()) << Boxes();
      ASSERT_EQ(edited.Corners.size(), 3u);
      ASSERT_EQ(saved.Corners.size(), 3u);
      // Before: drawn unturned when unbound, through the bone when bound; after the other way.
      const Matrix3& before = assign ? IdentityMatrix3() : fileAxes;
      const Matrix3& after = assign ? fileAxes : IdentityMatrix3();
      std::vector<Corner> corners = edited.Corners;
      if (frame.FileHoldsBoneSpaceVectors || !assign) corners.insert(corners.end(), saved.Corners.begin(), saved.Corners.end());
      for (const Corner& corner : corners) {
        EXPECT_EQ(corner.BoneData.W, assign ? 0 : -1);
        const std::pair<Vector3, Vector3> vectors[] = {
            {kNormal, corner.Normal}, {Xyz(kA), Xyz(corner.A)}, {Xyz(kB), Xyz(corner.B)}};
        const char* names[] = {"normal", "A", "B"};
        for (size_t i = 0; i < 3; ++i)
          ExpectDrawnAs(names[i], vectors[i].second, after, InObjectSpace(vectors[i].first, before),
                        Length(InObjectSpace(vectors[i].first, IdentityMatrix3())));
      }
    }
  }
}

// The Rotate and Mirror tools in the Back view turn a bound corner's normal as the engine draws
// it: saved back in the bone's space, it is drawn as the drawn normal rotated 90 degrees about
// the view's axis (z), or mirrored in X ("Vertical") or Y ("Horizontal"), and it keeps its
// length. Unbound corners turn as stored.
TEST_F(EditorBoneFaultsTest, TheVertexToolsTurnABoundNormalAsTheEngineDrawsIt) {
  const struct {
    const char* Name;
    int Tool;
    const char* Option;  // of the tool's options, or none
    std::array<double, 3> (*Turn)(const std::array<double, 3>&);
    Vector3 CornerAt;  // where the corner at (1, 0, 0) or (0, 1, 0) goes
  } tools[] = {
      {"Rotate", kToolRotate, nullptr,
       [](const std::array<double, 3>& n) { return std::array<double, 3>{n[1], -n[0], n[2]}; }, {0, -1, 0}},
      {"Mirror vertical", kToolMirror, "optVertical",
       [](const std::array<double, 3>& n) { return std::array<double, 3>{-n[0], n[1], n[2]}; }, {-1, 0, 0}},
      {"Mirror horizontal", kToolMirror, "optHorizontal",
       [](const std::array<double, 3>& n) { return std::array<double, 3>{n[0], -n[1], n[2]}; }, {0, -1, 0}},
  };
  const Frame unbound{"unbound corners", {"0", "0", "1"}, {"0", "1", "0"}};
  std::vector<const Frame*> frames{&unbound};
  for (const Frame& frame : kFrames) frames.push_back(&frame);
  for (const auto& tool : tools)
    for (const Frame* frame : frames) {
      const bool bound = frame != &unbound;
      SCOPED_TRACE(std::string(tool.Name) + ", " + frame->Name);
      Load("Arm.vqt", BoundTriangleText(frame->Y, frame->Z, kNormal, kA, kB, bound ? 0 : -1));
      const Matrix3 axes = bound ? FileAxes(frame->Y, frame->Z) : IdentityMatrix3();
      m_Boxes.Clear();
      Trigger(MenuId::mnuSelectAll);
      auto* button = Control<QToolButton>(("opTool" + std::to_string(tool.Tool)).c_str());
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
      if (tool.Option) {
        auto* option = Control<FormOptionButton>(tool.Option);
        ASSERT_NE(option, nullptr) << tool.Option;
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked()) << tool.Option;
      }
      Ticks(1);
      const ViewInfo& view = View(2);
      ASSERT_EQ(view.ViewMode, kViewBack);
      const Vector2 origin = WorldToView({0, 0, 0}, view, {m_Form->Form().ViewTarget, m_Form->Form().DrawTarget});
      const QPointF from((view.DrawLeft + origin.X) / 15, (view.DrawTop + origin.Y) / 15);
      // A drag of 90 pixels to the right: a turn of 90 degrees for Rotate.
      const QPointF to = from + QPointF(90, 0);
      LeftDrag(from, to);
      const SavedModel edited = ReadModel(Model()), saved = Save();
      EXPECT_TRUE(BoxTexts().empty()) << Boxes();
      ASSERT_EQ(edited.Corners.size(), 3u);
      ASSERT_EQ(saved.Corners.size(), 3u);
      bool moved = false;
      for (int v = 0; v < 3; ++v) moved = moved || DistanceVector3(Pos(0, 0, v), tool.CornerAt) < 1e-4f;
      EXPECT_TRUE(moved) << Text(Pos(0, 0, 0)) << Text(Pos(0, 0, 1)) << Text(Pos(0, 0, 2));
      std::vector<Corner> corners = edited.Corners;
      if (frame->FileHoldsBoneSpaceVectors) corners.insert(corners.end(), saved.Corners.begin(), saved.Corners.end());
      for (const Corner& corner : corners) {
        EXPECT_EQ(corner.BoneData.W, bound ? 0 : -1);
        ExpectDrawnAs("normal", corner.Normal, axes, tool.Turn(InObjectSpace(kNormal, axes)), 1);
      }
    }
}

// A root bone at +infinity (ObjectSpaceY of 60 nines) puts a finite child at no finite place, and
// binds no corner at a finite offset: "Validate bones" asks nothing about the child's position,
// takes back the repair of the root's Z axis (0, 2, 0), which would re-bind the root's corners at
// no finite offset, and says so; the bones and corners keep what the file gave them.
TEST_F(EditorBoneFaultsTest, TheValidationTakesNoValueOutOfTheRangeOfNumbers) {
  const std::string unitY[3] = {"0", "1", "0"}, unitZ[3] = {"0", "0", "1"}, longZ[3] = {"0", "0", "2"};
  const std::string far[3] = {"0", std::string(60, '9'), "0"};
  const std::string child =
      BoneText(unitY, unitZ, {"1", "2", "3"}, 0, "\tParentSpaceX(1) ParentSpaceY(2) ParentSpaceZ(3)\n");
  const struct {
    const char* Name;
    std::string Bones;
    int BoneOfCorners;
    std::u16string Told;
  } cases[] = {
      {"a finite child of a root at infinity", BoneText(unitY, unitZ, far) + child, 1,
       u"Validation: A bone's relative and absolute positions does not match, but the relative position lies outside "
       u"the range of numbers. The bone's absolute position has been left as it is."},
      {"a root at infinity with a Z axis (0, 0, 2) and corners", BoneText(unitY, longZ, far), 0,
       u"Validation: A bone could not be repaired without taking a value of the bone or of its vertices outside the "
       u"range of numbers. It has been left as it is."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = BoundTriangleText(c.Bones, kNormal, kA, kB, c.BoneOfCorners);
    Load("FarRoot.vqt", text);
    const SavedModel before = ReadSaved(WriteFile("Before.vqt", text));
    m_Boxes.Clear();
    m_Boxes.Answer(IDYES);
    Trigger(MenuId::mnuValidateBones);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{c.Told}) << Boxes();
    const SavedModel saved = ReadSaved(SaveCopy());
    for (int b = 0; b < Engine().Model_GetNumberOfBones(Model()); ++b) {
      Engine().Model_Bone_GetObjectSpacePos_OutV3(Model(), b);
      EXPECT_EQ(Text(m_Form->Shell().ReadVector3()), b == 0 ? Text({0, INFINITY, 0}) : Text({1, 2, 3}));
      EXPECT_EQ(Text(saved.Axes[size_t(b)].ZAxis), Text(before.Axes[size_t(b)].ZAxis));
    }
    ASSERT_EQ(saved.Corners.size(), 3u);
    for (const Corner& corner : saved.Corners) {
      EXPECT_EQ(Text(Xyz(corner.BoneData)) + std::to_string(corner.BoneData.W),
                Text({0, 0, 0}) + std::to_string(float(c.BoneOfCorners)));
      EXPECT_EQ(Text(corner.Normal), Text(kNormal));
    }
  }
}

}  // namespace
