// Every operation on a model the engine does not know, and with an active part and bone beyond
// the model's: the engine refuses each call with its message, the operations go on to the end,
// and the model that exists keeps its data.
#include <cmath>
#include <functional>

#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"
#include "SDK_Tools/Vandrel/operations/ConvexHullOperation.h"
#include "SDK_Tools/Vandrel/operations/testing/OperationsFixture.h"

namespace {

// Fixture that runs the whole set of editing operations against whatever model, part, bone and
// grid settings a test has put into the shared services.
class OddInputTest : public OperationsTest {
 protected:
  // Builds fresh operation objects on the same services for each run and calls every entry in
  // array order; nothing checks a result, so each refused engine call has to leave the operation
  // able to finish and let the loop reach the end.
  void RunEveryOperation() {
    NormalOperations normals(m_Services);
    BoneOperations bones(m_Services);
    CleaningOperations cleaning(m_Services);
    AttributeOperations attributes(m_Services);
    VertexTransforms transforms(m_Services);
    ConvexHullOperation hull(m_Services);
    // Several arguments lie outside the handled cases: mode 42 falls to the default branch of
    // TransformSelectedVertices, and channel 5 edits the X and Y pair because only 2 selects Z and
    // W.
    const std::function<void()> operations[] = {
        [&] { normals.mnuGenerateFacetedNormals_Click(); },
        [&] { normals.GenerateFacetedNormals(true); },
        [&] { normals.mnuGenerateFacetedTangentSpaceUV2_Click(); },
        [&] { normals.MnuSmoothNormalsAndTangentSpace_Click(); },
        [&] { bones.cmdAssignVerticesToBone_Click(); },
        [&] { bones.cmdAssignVerticesToClosestBone_Click(); },
        [&] { bones.cmdUnassignVerticesFromBone_Click(); },
        [&] { bones.cmdSelectVerticesInBone_Click(); },
        [&] { bones.ValidateAllBones(); },
        [&] { bones.ValidateBone(m_Services.ActiveBoneIndex, true); },
        [&] { bones.BeforeBoneChange(m_Services.ActiveBoneIndex); },
        [&] { bones.AfterBoneChange(m_Services.ActiveBoneIndex); },
        [&] { cleaning.mnuValidateEverything_Click(); },
        [&] { cleaning.cmdSelectedToPart_Click(); },
        [&] { cleaning.mnuDelete_Click(); },
        [&] { attributes.mnuBoxTextureProjection_Click(); },
        [&] { attributes.cmdAssignColor_Click(2, true); },
        [&] { attributes.cmdAssignColor_Click(7, true); },
        [&] { attributes.cmdSetValue_Click(9, u"1", 0); },
        [&] { attributes.mnuRemoveUV2_Click(); },
        [&] { attributes.mnuAlignPosToGrid_Click(); },
        [&] { attributes.mnuAlignUV1ToGrid_Click(); },
        [&] { transforms.TransformSelectedVertices(42, {1, 1, 1}, {}); },
        [&] { transforms.TransformSelectedTexCoords(3, {0, 0}, {1, 1}, 5); },
        [&] { hull.cmdCreateConvexHull_Click(u"Bad name \""); },
    };
    // The entries share the model, so each one sees what the earlier ones left behind.
    for (const auto& operation : operations) operation();
  }
};

// One triangle goes into the real model, then the services point at a model id this test never
// created, so every engine call should be refused.
TEST_F(OddInputTest, UnknownModelIsRefusedCallByCall) {
  const int model = Model();
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  m_Services.EditedModel = 4711;
  RunEveryOperation();
  EXPECT_FALSE(NoEngineMessages());
  // The real model is restored before the checks, which expect its single triangle and its corner
  // position to be unchanged.
  m_Services.EditedModel = model;
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(model, part), 1);
  ExpectNear3(Pos(part, 0, 1), {1, 0, 0});
}

TEST_F(OddInputTest, ActivePartAndBoneBeyondTheModel) {
  const int part = AddPart();
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  AddTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  AddBone({0, 1, 0}, {0, 0, 1});
  // Bone data no bone index can have.
  m_Engine.Model_Part_Vertice_SetBoneData(Model(), part, 0, 0, 0, 0, 0, std::nanf(""));
  m_Engine.Model_Part_Vertice_SetBoneData(Model(), part, 0, 1, 0, 0, 0, 1e30f);
  // Part 9 and bone 40 do not exist in a model with one part and one bone.
  m_Services.ActivePartIndex = 9;
  m_Services.ActiveBoneIndex = 40;
  // A grid size of zero; the snap helpers return every value unchanged for any size that is not
  // above zero.
  m_Services.GridCellSize = 0;
  RunEveryOperation();
  EXPECT_FALSE(NoEngineMessages());
  // The adoption into part 9 copied nothing, so it deleted nothing either.
  EXPECT_EQ(m_Engine.Model_Part_GetTriangleCount(Model(), part), 2);
  // With bone 40 active, no operation added or removed a bone.
  EXPECT_EQ(m_Engine.Model_GetNumberOfBones(Model()), 1);
}

}  // namespace
