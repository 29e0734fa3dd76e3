// Bone frames through Invoke: the default entries, a pose taken from a model, the constant
// bound of 64 entries and deletion while an instance uses the frame.
#include "engine/models/testing/ModelAPITestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using Row = std::array<float, 4>;

class BoneFrames : public ModelApiTest {
 protected:
  // Position, Y axis, Z axis and user data of one entry, each as X1, Y1, Z1, W1.
  std::array<Row, 4> Entry(int frame, int bone) {
    std::array<Row, 4> out;
    const Id getters[] = {Id::BoneFrame_GetPosition_OutV3, Id::BoneFrame_GetYAxis_OutV3,
                          Id::BoneFrame_GetZAxis_OutV3, Id::BoneFrame_GetUserData_OutV3};
    for (int k = 0; k < 4; ++k) {
      FillRegisters(5.0f);
      Call(getters[k], frame, bone);
      out[k] = Register1();
      EXPECT_EQ(ctrl->m_Registers[4], 0.0f);  // the rest of the registers is cleared too
    }
    return out;
  }
  static constexpr std::array<Row, 4> kDefault = {Row{0, 0, 0, 0}, Row{0, 1, 0, 0}, Row{0, 0, 1, 0},
                                                  Row{0, 0, 0, 0}};
};

TEST_F(BoneFrames, CreateEmptyNeedsTheEngineAndHolds64DefaultEntries) {
  ctrl->m_EngineCore.m_Running = 0;
  EXPECT_EQ(I(Id::BoneFrame_CreateEmpty), 0);
  EXPECT_EQ(Messages(), Strings{"BoneFrame_CreateEmpty: The engine is not running."});
  ctrl->m_EngineCore.m_Running = 1;

  const int f = I(Id::BoneFrame_CreateEmpty);
  EXPECT_EQ(I(Id::Engine_GetTypeFromID, f), 10);
  for (int b = 0; b < 64; ++b) ASSERT_EQ(Entry(f, b), kDefault) << b;
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(BoneFrames, APoseFromAThreeBoneModelFillsTheRestWithDefaults) {
  const int m = NewModel();
  for (int b = 0; b < 3; ++b) {
    NewBone(m, std::string("B").append(std::to_string(b)));
    Call(Id::Model_Bone_SetObjectSpacePos, m, b, float(b), 2.0f, 3.0f);
    Call(Id::Model_Bone_SetYAxis, m, b, 1.0f, 0.0f, float(b));
    Call(Id::Model_Bone_SetZAxis, m, b, 0.0f, float(b), 1.0f);
    Call(Id::Model_Bone_SetUserData, m, b, 7.0f, 8.0f, float(b));
    Call(Id::Model_Bone_SetParentSpacePos, m, b, 99.0f, 99.0f, 99.0f);  // not part of a pose
  }
  // The engine-running check belongs to CreateEmpty only.
  ctrl->m_EngineCore.m_Running = 0;
  const int f = I(Id::BoneFrame_CreateFromDefaultPose, m);
  ASSERT_GT(f, 0);
  for (int b = 0; b < 3; ++b) {
    const float k = float(b);
    EXPECT_EQ(Entry(f, b), (std::array<Row, 4>{Row{k, 2, 3, 0}, Row{1, 0, k, 0}, Row{0, k, 1, 0}, Row{7, 8, k, 0}}));
  }
  for (int b = 3; b < 64; ++b) ASSERT_EQ(Entry(f, b), kDefault) << b;
  // The frame keeps its pose when the model's bones change later.
  Call(Id::Model_Bone_SetObjectSpacePos, m, 0, -5.0f, -5.0f, -5.0f);
  EXPECT_EQ(Entry(f, 0)[0], (Row{0, 2, 3, 0}));
  EXPECT_EQ(Messages(), Strings{});
}

TEST_F(BoneFrames, BoneIndicesAreCheckedAgainstTheConstantBound) {
  const int m = NewModel();
  NewBone(m, "Only");
  const int f = I(Id::BoneFrame_CreateFromDefaultPose, m);
  Call(Id::BoneFrame_SetPosition, f, 63, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Entry(f, 63)[0], (Row{1, 2, 3, 0}));
  Call(Id::BoneFrame_SetUserData, f, 5, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Entry(f, 5)[3], (Row{1, 2, 3, 0}));
  EXPECT_EQ(Entry(f, 5)[0], (Row{0, 0, 0, 0}));  // the position beside the user data is kept
  EXPECT_EQ(Messages(), Strings{});

  for (int bad : {-1, 64}) {
    const std::string n = std::to_string(bad);
    Call(Id::BoneFrame_SetYAxis, f, bad, 9.0f, 9.0f, 9.0f);
    FillRegisters(5.0f);
    Call(Id::BoneFrame_GetZAxis_OutV3, f, bad);
    EXPECT_EQ(Registers(), Regs{});
    EXPECT_EQ(Messages(), (Strings{"BoneFrame_SetYAxis: BoneIndex " + n + " was out of the constant bound [0..63].",
                                   "BoneFrame_GetZAxis_OutV3: BoneIndex " + n + " was out of the constant bound [0..63]."}));
  }
  EXPECT_EQ(Entry(f, 63)[1], (Row{0, 1, 0, 0}));
}

TEST_F(BoneFrames, DeletingAFrameAnInstanceUsesIsRefused) {
  const int f = I(Id::BoneFrame_CreateEmpty);
  // An instance record holding the frame, as the renderer's Instance_AssignBoneFrame leaves it.
  EngineCore& e = ctrl->m_EngineCore;
  Instance_Struct* instance = e.Instance_GetMemory();
  ASSERT_TRUE(e.Instance_Append(instance));
  e.Instance_AssignBoneFrame(instance, e.BoneFramePointerFromID(f, false));

  Call(Id::BoneFrame_Delete, f);
  EXPECT_EQ(Messages(), Strings{"You tried to delete a BoneFrame before deleting 1 things that are using it!"});
  EXPECT_EQ(I(Id::Engine_GetTypeFromID, f), 10);

  e.Instance_Delete(instance);
  Call(Id::BoneFrame_Delete, f);
  EXPECT_EQ(Messages(), Strings{});
  EXPECT_EQ(I(Id::Engine_GetTypeFromID, f), 0);
  Call(Id::BoneFrame_Delete, f);
  EXPECT_EQ(Messages(), (Strings{std::to_string(f) + " is not a valid reference number.",
                                 "BoneFrame_Delete: BoneFrame equals " + std::to_string(f) +
                                     " and is not a valid BoneFrame reference."}));
  // The next frame reuses the record, with default entries again.
  EXPECT_EQ(I(Id::BoneFrame_CreateEmpty), f);
  EXPECT_EQ(Entry(f, 0), kDefault);
}

}  // namespace
