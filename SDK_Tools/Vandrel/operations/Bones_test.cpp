// Bone queries, vertices bound to bones and the validation and inheritance order of bones.
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

// A fixture that runs BoneOperations against the fixture's engine and model. Each reading helper
// makes an engine "Out" call and then reads its result from the shell, so nothing else may call
// the engine between the two steps.
class BonesTest : public OperationsTest {
 protected:
  // The getter is called through a member pointer on m_Engine, so any bone vector getter of
  // QUELMFacade that takes (model, bone) can be read this way.
  Vector3 BoneVector(void (QUELMFacade::*get)(int, int), int bone) {
    (m_Engine.*get)(Model(), bone);
    return m_Shell.ReadVector3();
  }
  Vector4 BoneData(int p, int t, int v) {
    m_Engine.Model_Part_Vertice_GetBoneData_OutV4(Model(), p, t, v);
    return m_Shell.ReadVector4();
  }
  void SetNormal(int p, int t, int v, const Vector3& n) { m_Engine.Model_Part_Vertice_SetNormal(Model(), p, t, v, n.X, n.Y, n.Z); }
  void SetA(int p, int t, int v, const Vector4& a) { m_Engine.Model_Part_Vertice_SetA(Model(), p, t, v, a.X, a.Y, a.Z, a.W); }

  // This is declared after the fixture's own members, so it is built on m_Services once the base
  // class has set m_Services up.
  BoneOperations m_Bones{m_Services};
};

// Answers every question box with the given button and records the texts.
class AnsweringBoxes {
 public:
  // Installs a message box sink and keeps the previous one, which the destructor puts back. The
  // sink therefore applies only while the object is in scope. A box whose low type bits are
  // MB_YESNO gets the given answer, and any other box gets IDOK.
  explicit AnsweringBoxes(int answer) {
    m_Previous = SetMessageBoxSink([this, answer](HWND, const char16_t* text, const char16_t*, unsigned type) {
      Texts.push_back(text);
      return (type & 0xF) == MB_YESNO ? answer : IDOK;
    });
  }
  ~AnsweringBoxes() { SetMessageBoxSink(m_Previous); }
  std::vector<WString> Texts;

 private:
  MessageBoxSink m_Previous;
};

// The bone starts at (1, 2, 3) with Z axis (0, 0, 1) and length 4. A point at fraction f is the
// start plus Z * 4 * f. So f = 0.5 gives (1, 2, 5), and the end point, at f = 1, is (1, 2, 7).
TEST_F(BonesTest, QueriesOnOneBone) {
  const int bone = AddBone({0, 1, 0}, {0, 0, 1}, {1, 2, 3});
  m_Engine.Model_Bone_SetLength(Model(), bone, 4);
  ExpectNear3(m_Bones.GetBonePoint(bone, 0), {1, 2, 3});
  ExpectNear3(m_Bones.GetBonePoint(bone, 0.5f), {1, 2, 5});
  ExpectNear3(m_Bones.GetBoneEndPos(bone), {1, 2, 7});
  // A parent index of -2 names no bone, so ParentOf treats the bone as a root.
  m_Engine.Model_Bone_SetParentIndex(Model(), bone, -2);
  EXPECT_FALSE(m_Bones.BoneHasParent(bone));

  const struct {
    Vector3 z, hint;
  } cases[] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, -0.8f, 0.6f}, {0, 0, 1}}};
  // GetDefaultYAxis picks (0, 0, 1) when |z.z| < |z.y|. For (0, 1, 0) that is 0 < 1, giving (0, 0,
  // 1). For (0, 0, 1) and for (1, 0, 0) the test fails, so both give (0, 1, 0). For (0, -0.8,
  // 0.6), 0.6 < 0.8, giving (0, 0, 1).
  for (const auto& c : cases) ExpectNear3(BoneOperations::GetDefaultYAxis(c.z), c.hint);
  EXPECT_TRUE(NoEngineMessages());
}

// Each case makes a new bone with one fault and checks the repaired values and the exact messages.
// A Z axis of length 1.0005 lies within the bounds and passes untouched. Length -2 becomes 2 with
// Z flipped. Parents 70 and -5 are both out of bound. Every case ends with parent -1.
TEST_F(BonesTest, ValidationRepairsEachFaultWithItsMessage) {
  const struct {
    Vector3 y, z;
    float length;
    int parent;  // -100: the bone itself
    Vector3 fixedY, fixedZ;
    float fixedLength;
    std::vector<WString> messages;
  } cases[] = {
      {{0, 1, 0}, {0, 0, 2}, 1, -1, {0, 1, 0}, {0, 0, 1}, 1,
       {u"Validation: A bone's ZAxis was not normalized but have been fixed automatically."}},
      {{0, 1, 0}, {0, 0, 1.0005f}, 1, -1, {0, 1, 0}, {0, 0, 1.0005f}, 1, {}},
      {{0, 0.7f, 0.7f}, {0, 0, 1}, 1, -1, {0, 1, 0}, {0, 0, 1}, 1,
       {u"Validation: A bone's YAxis was not normalized but have been fixed automatically.",
        u"Validation: A bone's axis system was not orthogonal but have been fixed automatically."}},
      {{0, 1, 0}, {0, 0, 1}, -2, -1, {0, 1, 0}, {0, 0, -1}, 2,
       {u"Validation: A bone's length was negative and have been turned 180 degrees to get a positive length."}},
      {{0, 1, 0}, {0, 0, 1}, 1, 70, {0, 1, 0}, {0, 0, 1}, 1,
       {u"Validation: A bone's parent index was out of bound. The invalid index has been removed."}},
      {{0, 1, 0}, {0, 0, 1}, 1, -5, {0, 1, 0}, {0, 0, 1}, 1,
       {u"Validation: A bone's parent index was out of bound. The invalid index has been removed."}},
      {{0, 1, 0}, {0, 0, 1}, 1, -100, {0, 1, 0}, {0, 0, 1}, 1,
       {u"Validation: A bone had itself as a parent. It has been disconnected from itself."}},
  };
  for (const auto& c : cases) {
    const int bone = AddBone(c.y, c.z);
    m_Engine.Model_Bone_SetLength(Model(), bone, c.length);
    // The marker -100 stands for the bone's own index, which is only known once AddBone has
    // returned.
    m_Engine.Model_Bone_SetParentIndex(Model(), bone, c.parent == -100 ? bone : c.parent);
    AnsweringBoxes boxes(IDYES);
    // ValidateBone returns true exactly for the case that expects no message.
    EXPECT_EQ(m_Bones.ValidateBone(bone, true), c.messages.empty()) << bone;
    EXPECT_EQ(boxes.Texts, c.messages) << bone;
    ExpectNear3(BoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, bone), c.fixedY);
    ExpectNear3(BoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, bone), c.fixedZ);
    EXPECT_FLOAT_EQ(m_Engine.Model_Bone_GetLength(Model(), bone), c.fixedLength);
    EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), bone), -1);
  }
  EXPECT_TRUE(NoEngineMessages());
}

// The parent sits at (1, 0, 0) and the child's relative position is (0, 0, 2), so the two
// positions imply (1, 0, 2). The child is stored at (1, 0, 2.002) instead. The question is shown
// even with showMessages false. Declining it leaves the bone as it was; accepting it moves the
// bone to (1, 0, 2).
TEST_F(BonesTest, MismatchedChildPositionIsAskedAboutEvenQuietly) {
  const int parent = AddBone({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  const int child = AddBone({0, 1, 0}, {0, 0, 1}, {1, 0, 2.002f});
  m_Engine.Model_Bone_SetParentIndex(Model(), child, parent);
  m_Engine.Model_Bone_SetParentSpacePos(Model(), child, 0, 0, 2);
  // Cleared here so that the check after the declined question shows that answer changed nothing.
  m_Services.Modified = false;
  {
    // Any answer other than IDYES declines the repair.
    AnsweringBoxes no(7);
    EXPECT_FALSE(m_Bones.ValidateBone(child, false));
    ASSERT_EQ(no.Texts.size(), 1u);
    // Only the first 60 characters of the message are compared.
    EXPECT_EQ(no.Texts[0].substr(0, 60), u"Validation: A bone's relative and absolute positions does no");
  }
  ExpectNear3(m_Bones.GetBoneObjectSpacePos(child), {1, 0, 2.002f});
  EXPECT_FALSE(m_Services.Modified);  // the bone was left as it was
  {
    AnsweringBoxes yes(IDYES);
    EXPECT_FALSE(m_Bones.ValidateBone(child, false));
  }
  ExpectNear3(m_Bones.GetBoneObjectSpacePos(child), {1, 0, 2});
  EXPECT_TRUE(m_Services.Modified);
  // With the positions now matching, a validation that shows messages finds nothing to tell and
  // returns true.
  AnsweringBoxes none(IDYES);
  EXPECT_TRUE(m_Bones.ValidateBone(child, true));
  EXPECT_TRUE(none.Texts.empty());
}

// The child gets index 0 and its parent, the root, gets index 1. The one bound corner points at
// the root. Sorting swaps the two bones and renumbers both the parent index and the corner's bone
// data, and it updates the bone list once.
TEST_F(BonesTest, SortMovesParentsBeforeChildrenAndStopsOnCycles) {
  EXPECT_TRUE(m_Bones.AreBonesSorted());  // no bones
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const int child = AddBone({0, 1, 0}, {0, 0, 1});
  const int root = AddBone({0, 1, 0}, {0, 0, 1});
  m_Engine.Model_Bone_SetParentIndex(Model(), child, root);
  m_Engine.Model_Part_Vertice_SetBoneData(Model(), part, 0, 0, 0, 0, 0, static_cast<float>(root));
  EXPECT_FALSE(m_Bones.AreBonesSorted());
  m_Bones.cmdSortBones_Click();
  EXPECT_TRUE(m_Bones.AreBonesSorted());
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), 0), -1);
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), 1), 0);
  EXPECT_EQ(BoneData(part, 0, 0).W, 0);  // the vertex follows its bone
  EXPECT_EQ(m_Services.BoneListUpdates, 1);

  // Each other's parent: the step limit n^3 = 8 ends the sort.
  m_Engine.Model_Bone_SetParentIndex(Model(), 0, 1);
  m_Bones.SortBonesByInheritance();
  // The sort that runs out of steps tells of it in one box captioned "Error!".
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(m_Boxes.Boxes()[0].caption, u"Error!");
  EXPECT_FALSE(m_Bones.AreBonesSorted());

  // A parent beyond the last bone is left for the validation, which removes it.
  m_Engine.Model_Bone_SetParentIndex(Model(), 0, 70);
  // Bone 1's parent is cleared so that the out-of-range index on bone 0 is the only fault left.
  m_Engine.Model_Bone_SetParentIndex(Model(), 1, -1);
  m_Bones.ValidateAllBones();
  EXPECT_EQ(m_Engine.Model_Bone_GetParentIndex(Model(), 0), -1);
  EXPECT_TRUE(NoEngineMessages());
}

// Only corner 0 stays selected. The turned bone sits at (1, 0, 0) with Y (1, 0, 0) and Z (0, 1,
// 0), so X = Y x Z = (0, 0, 1). The corner's offset is (1, 2, 3) - (1, 0, 0) = (0, 2, 3), which in
// the rows X, Y, Z is (3, 0, 2). The normal (0, 0, 1) becomes (1, 0, 0), and A (0, 1, 0) becomes
// (0, 0, 1) while its W of 0.1 is kept.
TEST_F(BonesTest, BindingConvertsVectorsBetweenTheBonesSpaces) {
  const int part = AddPart();
  AddTriangle(part, {1, 2, 3}, {1, 0, 0}, {0, 1, 0});
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 1, 0);
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 2, 0);
  SetNormal(part, 0, 0, {0, 0, 1});
  SetA(part, 0, 0, {0, 1, 0, 0.1f});
  const int plain = AddBone({0, 1, 0}, {0, 0, 1});
  const int turned = AddBone({1, 0, 0}, {0, 1, 0}, {1, 0, 0});  // rows X (0, 0, 1), Y (1, 0, 0), Z (0, 1, 0)

  m_Services.ActiveBoneIndex = plain;
  m_Bones.cmdAssignVerticesToBone_Click();
  EXPECT_EQ(BoneData(part, 0, 0).W, plain);
  m_Services.ActiveBoneIndex = turned;
  m_Bones.cmdAssignVerticesToBone_Click();
  const Vector4 data = BoneData(part, 0, 0);
  ExpectNear3({data.X, data.Y, data.Z}, {3, 0, 2});  // (0, 2, 3) in the turned bone's rows
  EXPECT_EQ(data.W, turned);
  ExpectNear3(Normal(part, 0, 0), {1, 0, 0});
  ExpectNear3({A(part, 0, 0).X, A(part, 0, 0).Y, A(part, 0, 0).Z}, {0, 0, 1});
  EXPECT_FLOAT_EQ(A(part, 0, 0).W, 0.1f);
  EXPECT_EQ(BoneData(part, 0, 1).W, -1);  // not selected

  // Assigning again to the same bone touches nothing but records its step.
  m_Bones.cmdAssignVerticesToBone_Click();
  ExpectNear3(Normal(part, 0, 0), {1, 0, 0});

  // Turning the bone between BeforeBoneChange and AfterBoneChange keeps object-space vectors.
  m_Bones.BeforeBoneChange(turned);
  // The bone is turned to identity axes. AfterBoneChange then rewrites the corner in the new axes,
  // so its object-space normal (0, 0, 1) and position (1, 2, 3) are kept, and its offset reads (0,
  // 2, 3).
  m_Engine.Model_Bone_SetZAxis(Model(), turned, 0, 0, 1);
  m_Engine.Model_Bone_SetYAxis(Model(), turned, 0, 1, 0);
  m_Bones.AfterBoneChange(turned);
  ExpectNear3(Normal(part, 0, 0), {0, 0, 1});
  ExpectNear3(Pos(part, 0, 0), {1, 2, 3});
  const Vector4 rebound = BoneData(part, 0, 0);
  ExpectNear3({rebound.X, rebound.Y, rebound.Z}, {0, 2, 3});

  // Unbinding with "Transform A vectors" unchecked returns only the normal.
  m_Services.TransformAVectors = false;
  m_Bones.cmdUnassignVerticesFromBone_Click();
  const Vector4 unbound = BoneData(part, 0, 0);
  EXPECT_EQ(unbound.W, -1);
  // Unbinding leaves bone data (0, 0, 0, -1). The normal is converted out of the identity axes, so
  // it reads (0, 0, 1) as before.
  ExpectNear3({unbound.X, unbound.Y, unbound.Z}, {0, 0, 0});
  ExpectNear3(Normal(part, 0, 0), {0, 0, 1});
  EXPECT_EQ(m_Services.History, (std::vector<WString>{u"adopting vertices to bone", u"adopting vertices to bone",
                                                      u"adopting vertices to bone", u"unadopting vertices from bone"}));
  EXPECT_TRUE(NoEngineMessages());
}

// With no bones there is nothing to be closest to, so the answer is -1. "higher", of length 1 from
// (0, 0, 1), ends at (0, 0, 2), where "lower" starts. At that point both distances are 0, and the
// tie goes to the lower index.
TEST_F(BonesTest, ClosestBoneGoesToTheLowerIndexOnTies) {
  EXPECT_EQ(m_Bones.FindClosestBone({0, 0, 0}), -1);
  const int lower = AddBone({0, 1, 0}, {0, 0, 1}, {0, 0, 2});   // starts at the point
  const int higher = AddBone({0, 1, 0}, {0, 0, 1}, {0, 0, 1});  // ends there
  m_Engine.Model_Bone_SetLength(Model(), higher, 1);
  EXPECT_EQ(m_Bones.FindClosestBone({0, 0, 2}), lower);
  EXPECT_EQ(m_Bones.FindClosestBone({0, 0, 1.2f}), higher);

  const int part = AddPart();
  AddTriangle(part, {0, 0, 3.5f}, {0, 0, 1.5f}, {5, 5, 5});
  m_Bones.cmdAssignVerticesToClosestBone_Click();
  EXPECT_EQ(BoneData(part, 0, 0).W, lower);
  EXPECT_EQ(BoneData(part, 0, 1).W, higher);

  // Corner 1 is bound to "higher" and has been deselected. Selecting in that bone selects it
  // again, and deselecting clears it, while corner 0, bound to "lower", keeps its selection.
  m_Services.ActiveBoneIndex = higher;
  m_Engine.Model_Part_Vertice_SetSelected(Model(), part, 0, 1, 0);
  m_Bones.cmdSelectVerticesInBone_Click();
  EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, 0, 1), 1);
  m_Bones.cmdDeselectVerticesInBone_Click();
  EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, 0, 1), 0);
  EXPECT_EQ(m_Engine.Model_Part_Vertice_GetSelected(Model(), part, 0, 0), 1);
  EXPECT_TRUE(NoEngineMessages());
}

}  // namespace
