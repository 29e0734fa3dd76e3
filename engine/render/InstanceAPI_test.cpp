// The Instance_ methods through Invoke on a started control: defaults, bounds and their
// messages, use counts of what an instance holds, and following rigid bodies.
#include <btBulletDynamicsCommon.h>

#include "engine/core/ExternalRecords.h"
#include "engine/render/Instance.h"
#include "engine/render/InstanceRecords.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Each test starts from one empty model and one instance of it, with an empty message queue.
class InstanceTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_Model = Int(Id::Model_CreateEmpty);
    // IDs above 1 are required: ID 1 is the final draw surface, as the override test shows.
    ASSERT_GT(m_Model, 1);
    m_Instance = Int(Id::Instance_Create, {I(m_Model)});
    ASSERT_GT(m_Instance, 1);
    // Messages() returns and drains the queue, so a later check sees only the messages of its own
    // test.
    ASSERT_EQ(std::vector<std::string>{}, Messages());
  }
  Instance_Struct* Record(int id) { return m_Ctrl->m_EngineCore.InstancePointerFromID(id); }
  // Reads the header through VoidPointerFromID, so the ID must be valid.
  int UseCount(int id) { return static_cast<StructHeader*>(m_Ctrl->m_EngineCore.VoidPointerFromID(id))->UseCount; }
  std::array<float, 16> Registers() const {
    std::array<float, 16> r;
    // All 16 registers are copied: the 4x4 getter fills them all.
    for (int i = 0; i < 16; ++i) r[i] = m_Ctrl->m_Registers[i];
    return r;
  }
  // A dynamic unit box body with its shape record, in the engine's collections (no world
  // needed); the release of everything deletes both.
  RigidBody_Struct* MakeBody(float x, float y, float z) {
    EngineCore& e = m_Ctrl->m_EngineCore;
    // The shape record is appended to the engine's collection by hand, the same way the body is
    // below.
    CollisionShape_Struct* shape = e.CollisionShape_GetMemory();
    EXPECT_TRUE(e.CollisionShape_Append(shape));
    shape->m_pShape = new btBoxShape(btVector3(1, 1, 1));
    RigidBody_Struct* body = e.RigidBody_GetMemory();
    EXPECT_TRUE(e.RigidBody_Append(body));
    body->m_pShape = shape;
    // This one use stands for the body's hold on its shape.
    shape->Header.UseCount = 1;
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(x, y, z));
    // Mass 1 with no motion state. The transform is set straight on the body.
    body->m_pBody = new btRigidBody(1.0f, nullptr, shape->m_pShape);
    body->m_pBody->setWorldTransform(t);
    return body;
  }

  int m_Model = 0;
  int m_Instance = 0;
};

TEST_F(InstanceTest, NewInstanceHoldsItsDefaultsAndOneUseOfTheModel) {
  // The single use is the instance's hold on its model.
  EXPECT_EQ(1, UseCount(m_Model));
  Invoke(Id::Instance_Get4x4System_OutM4, {I(m_Instance)});
  // Identity: axes are the unit rows and the position row ends in 1.
  EXPECT_EQ((std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), Registers());
  Invoke(Id::Instance_GetColor_OutV4, {I(m_Instance)});
  EXPECT_EQ((std::array<float, 4>{1, 1, 1, 1}), Register1());
  EXPECT_EQ(2, Int(Id::Instance_GetDetailLevel, {I(m_Instance)}));
  // Both detail levels start at their top value, 2.
  EXPECT_EQ(2.0f, Invoke(Id::Instance_GetDetailLevel_Float, {I(m_Instance)}).value.fltVal);
  for (int channel = 0; channel < 16; ++channel)
    EXPECT_EQ(1, Int(Id::Instance_GetVisibility, {I(m_Instance), I(channel)}));
  EXPECT_EQ(0, Int(Id::Instance_GetMirrored, {I(m_Instance)}));
  // Following nothing gives 0, not the -1 of a failed lookup.
  EXPECT_EQ(0, Int(Id::Instance_GetFollowedRigidBody, {I(m_Instance)}));
  EXPECT_EQ(std::vector<std::string>{}, Messages());

  // Deleting gives the model's use back, and the next instance reuses the number.
  Invoke(Id::Instance_Delete, {I(m_Instance)});
  EXPECT_EQ(0, UseCount(m_Model));
  // Creation returns the deleted instance's ID again.
  EXPECT_EQ(m_Instance, Int(Id::Instance_Create, {I(m_Model)}));
}

TEST_F(InstanceTest, CreateWithBadModelQueuesBothMessagesAndReturnsZero) {
  // Model 0 gives the null-reference message first, then the method's message.
  EXPECT_EQ(0, Int(Id::Instance_Create, {I(0)}));
  EXPECT_EQ((std::vector<std::string>{"A NULL reference was given to a method that don't allow null.",
                                      "Instance_Create: Model equals 0 and is not a valid Model reference."}),
            Messages());
  // An instance ID used as a model is a reference of the wrong kind, and it also gives two
  // messages.
  EXPECT_EQ(0, Int(Id::Instance_Create, {I(m_Instance)}));
  EXPECT_EQ(2u, Messages().size());
}

TEST_F(InstanceTest, PlacementSettersAndGetters) {
  Invoke(Id::Instance_SetPosition, {I(m_Instance), F(1), F(2), F(3)});
  Invoke(Id::Instance_SetXAxis, {I(m_Instance), F(2), F(0), F(0)});
  Invoke(Id::Instance_SetYAxis, {I(m_Instance), F(0), F(-1), F(0.5f)});
  Invoke(Id::Instance_SetZAxis, {I(m_Instance), F(0), F(0), F(7)});
  struct Case { Id getter; std::array<float, 4> expected; };
  // The fourth register is always 0 for these getters.
  for (const Case& c : {Case{Id::Instance_GetPosition_OutV3, {1, 2, 3, 0}},
                        Case{Id::Instance_GetXAxis_OutV3, {2, 0, 0, 0}},
                        Case{Id::Instance_GetYAxis_OutV3, {0, -1, 0.5f, 0}},
                        Case{Id::Instance_GetZAxis_OutV3, {0, 0, 7, 0}}}) {
    Invoke(c.getter, {I(m_Instance)});
    EXPECT_EQ(c.expected, Register1());
  }
  Invoke(Id::Instance_Get4x4System_OutM4, {I(m_Instance)});
  // Each row ends in 0 except the position row, which ends in 1.
  EXPECT_EQ((std::array<float, 16>{2, 0, 0, 0, 0, -1, 0.5f, 0, 0, 0, 7, 0, 1, 2, 3, 1}), Registers());

  // A failing register getter clears; the 4x4 getter leaves the registers as they were.
  Invoke(Id::Instance_GetZAxis_OutV3, {I(9999)});
  EXPECT_EQ((std::array<float, 4>{0, 0, 0, 0}), Register1());
  EXPECT_EQ((std::vector<std::string>{"9999 is out of bound for the reference numbers.",
                                      "Instance_GetZAxis: Instance equals 9999 and is not a valid Instance reference."}),
            Messages());
  Invoke(Id::Instance_Get4x4System_OutM4, {I(m_Instance)});
  const std::array<float, 16> before = Registers();
  // A valid ID of the wrong kind: one message, and the registers stay as they were.
  Invoke(Id::Instance_Get4x4System_OutM4, {I(m_Model)});
  EXPECT_EQ(before, Registers());
  EXPECT_EQ("Instance_Get4x4System_OutM4: Instance equals " + std::to_string(m_Model) +
                " and is not a valid Instance reference.",
            Messages().back());
}

TEST_F(InstanceTest, ChannelAndIndexBoundsQueueTheirMessagesAndChangeNothing) {
  struct Case { Id method; std::vector<VARIANT> args; std::string message; };
  const std::vector<Case> cases = {
      {Id::Instance_SetVisibility, {I(m_Instance), I(16), I(0)}, "Instance_SetVisibility: ShaderChannel 16 was out of bound [0..15]."},
      {Id::Instance_SetVisibility, {I(m_Instance), I(-1), I(0)}, "Instance_SetVisibility: ShaderChannel -1 was out of bound [0..15]."},
      {Id::Instance_GetVisibility, {I(m_Instance), I(16)}, "Instance_GetVisibility: ShaderChannel 16 was out of bound [0..15]."},
      {Id::Instance_SetUserDefinedData, {I(m_Instance), I(-3), F(1), F(1), F(1), F(1)}, "Instance_SetUserDefinedData: Index -3 was out of bound [0..15]."},
      {Id::Instance_GetUserDefinedData_OutV4, {I(m_Instance), I(16)}, "Instance_GetUserDefinedData: Index 16 was out of bound [0..15]."},
      {Id::Instance_SetTextureOverride, {I(m_Instance), I(16), I(1)}, "Instance_SetTextureOverride: OverrideChannel equals 16 and outside of the valid bound [0..15]"},
      {Id::Instance_GetTextureOverride, {I(m_Instance), I(-1)}, "Instance_GetTextureOverride: OverrideChannel equals -1 and outside of the valid bound [0..15]"},
  };
  for (const Case& c : cases) {
    // DISPPARAMS holds its arguments in reverse order, so the case's arguments are reversed before
    // the raw Invoke.
    std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT result{};
    UINT argErr = 0;
    // Drains the queue so each case's check sees only that case's message.
    Messages();
    m_Ctrl->Invoke(static_cast<DISPID>(c.method), GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                   &result, nullptr, &argErr);
    // Exactly one message per case. The ID in the stream names the failing case.
    EXPECT_EQ(std::vector<std::string>{c.message}, Messages()) << static_cast<int>(c.method);
  }
  // Every failed write above left the user-data flag at 0.
  EXPECT_EQ(0, Record(m_Instance)->m_HasUserDefinedData);
  // Reading a bad channel gives -1 for overrides and 0 for visibility.
  EXPECT_EQ(-1, Int(Id::Instance_GetTextureOverride, {I(m_Instance), I(16)}));
  EXPECT_EQ(0, Int(Id::Instance_GetVisibility, {I(m_Instance), I(16)}));
  Messages();
  for (int channel = 0; channel < 16; ++channel)
    EXPECT_EQ(1, Int(Id::Instance_GetVisibility, {I(m_Instance), I(channel)}));

  // -7 is nonzero and is stored as 1.
  Invoke(Id::Instance_SetVisibility, {I(m_Instance), I(3), I(-7)});
  Invoke(Id::Instance_SetVisibility, {I(m_Instance), I(4), I(0)});
  EXPECT_EQ(1, Record(m_Instance)->m_Visibility[3]);
  EXPECT_EQ(0, Int(Id::Instance_GetVisibility, {I(m_Instance), I(4)}));
  // 15 is the last valid index.
  Invoke(Id::Instance_SetUserDefinedData, {I(m_Instance), I(15), F(1), F(2), F(3), F(4)});
  Invoke(Id::Instance_GetUserDefinedData_OutV4, {I(m_Instance), I(15)});
  EXPECT_EQ((std::array<float, 4>{1, 2, 3, 4}), Register1());
  EXPECT_EQ(1, Record(m_Instance)->m_HasUserDefinedData);
}

TEST_F(InstanceTest, DetailLevelsClampSilentlyAndStayIndependent) {
  struct Case { int level; float levelFloat; int storedLevel; float storedFloat; };
  // Each case sets both levels: -5 and 7 clamp to 0 and 2, 2.5 and -1.0 clamp to 2.0 and 0.0, and
  // the last case is in range.
  for (const Case& c : {Case{-5, 2.5f, 0, 2.0f}, Case{7, -1.0f, 2, 0.0f}, Case{1, 0.25f, 1, 0.25f}}) {
    Invoke(Id::Instance_SetDetailLevel, {I(m_Instance), I(c.level)});
    EXPECT_EQ(c.storedLevel, Int(Id::Instance_GetDetailLevel, {I(m_Instance)}));
    Invoke(Id::Instance_SetDetailLevel_Float, {I(m_Instance), F(c.levelFloat)});
    EXPECT_EQ(c.storedFloat, Invoke(Id::Instance_GetDetailLevel_Float, {I(m_Instance)}).value.fltVal);
    // Setting the float level leaves the integer level as it was.
    EXPECT_EQ(c.storedLevel, Int(Id::Instance_GetDetailLevel, {I(m_Instance)}));
  }
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  // A model ID fails the instance lookup and returns the -1 markers.
  EXPECT_EQ(-1, Int(Id::Instance_GetDetailLevel, {I(m_Model)}));
  EXPECT_EQ(-1.0f, Invoke(Id::Instance_GetDetailLevel_Float, {I(m_Model)}).value.fltVal);
  // -2 is nonzero and is stored as 1.
  Invoke(Id::Instance_SetAutoDetailLevel, {I(m_Instance), I(-2)});
  EXPECT_EQ(1, Int(Id::Instance_GetAutoDetailLevel, {I(m_Instance)}));
  Invoke(Id::Instance_SetMirrored, {I(m_Instance), I(5)});
  EXPECT_EQ(1, Int(Id::Instance_GetMirrored, {I(m_Instance)}));
}

TEST_F(InstanceTest, AutomaticDetailLevelsFollowTheDistance) {
  struct Case { float distance; int level; float levelFloat; };
  const std::vector<Case> cases = {{10, 2, 2.0f}, {22.5f, 2, 1.5f}, {25, 1, 1.0f}, {47.5f, 1, 0.5f}, {50, 0, 0.0f}};
  std::vector<int> instances;
  for (const Case& c : cases) {
    const int id = Int(Id::Instance_Create, {I(m_Model)});
    // Each instance sits at (1, 2 + distance, 3), so its distance from (1, 2, 3) is exactly the
    // case's distance.
    Invoke(Id::Instance_SetPosition, {I(id), F(1.0f), F(2.0f + c.distance), F(3.0f)});
    Invoke(Id::Instance_SetAutoDetailLevel, {I(id), I(1)});
    instances.push_back(id);
  }
  // Far away, but with no automatic flag, so the update must leave its levels at 2 and 1.25.
  Invoke(Id::Instance_SetPosition, {I(m_Instance), F(1000), F(0), F(0)});  // no flag: untouched
  Invoke(Id::Instance_SetDetailLevel_Float, {I(m_Instance), F(1.25f)});
  // Called on the engine core directly, with the point the case instances are offset from.
  m_Ctrl->m_EngineCore.UpdateAutomaticDetailLevels(1.0f, 2.0f, 3.0f);
  for (size_t i = 0; i < cases.size(); ++i) {
    // The expected integer and float levels are taken from the cases: the integer drops at 25 and
    // at 50.
    EXPECT_EQ(cases[i].level, Record(instances[i])->m_DetailLevel) << cases[i].distance;
    EXPECT_FLOAT_EQ(cases[i].levelFloat, Record(instances[i])->m_DetailLevelFloat) << cases[i].distance;
  }
  EXPECT_EQ(2, Record(m_Instance)->m_DetailLevel);
  EXPECT_EQ(1.25f, Record(m_Instance)->m_DetailLevelFloat);

}

TEST_F(InstanceTest, TextureOverridesHoldUsesOfTheirSurfaces) {
  // A fixed 4x4 draw surface to put in an override slot.
  const int surface = Int(Id::DrawSurface_CreateFixed, {I(4), I(4), I(0), I(0)});
  ASSERT_GT(surface, 1);
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(3), I(surface)});
  EXPECT_EQ(surface, Int(Id::Instance_GetTextureOverride, {I(m_Instance), I(3)}));
  // An empty slot reads back as 0.
  EXPECT_EQ(0, Int(Id::Instance_GetTextureOverride, {I(m_Instance), I(2)}));
  auto* record = m_Ctrl->m_EngineCore.DrawSurfacePointerFromID(surface);
  EXPECT_EQ(1, record->Header.UseCount);
  // A draw surface takes both a general use and a material use.
  EXPECT_EQ(1, record->m_MaterialUseCount);
  // Setting the same surface again keeps one use.
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(3), I(surface)});
  EXPECT_EQ(1, record->Header.UseCount);
  EXPECT_EQ(1, record->m_MaterialUseCount);
  EXPECT_EQ(std::vector<std::string>{}, Messages());

  // A surface in use cannot be deleted.
  Invoke(Id::DrawSurface_Delete, {I(surface)});
  // One message for the refused delete. The surface still exists, as its type shows.
  EXPECT_EQ(1u, Messages().size());
  EXPECT_EQ(RefType_DrawSurface, Int(Id::Engine_GetTypeFromID, {I(surface)}));

  // Not a texture or surface: only the method's message, the slot stays.
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(3), I(m_Model)});
  EXPECT_EQ(std::vector<std::string>{"Instance_SetTextureOverride: DrawSurfaceOrTexture equals " +
                                     std::to_string(m_Model) + " and is not 0 or a valid draw surface or texture."},
            Messages());
  // 5000 is past the collection: VoidPointerFromID adds its own message before the method's.
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(3), I(5000)});
  EXPECT_EQ((std::vector<std::string>{
                "VoidPointerFromID: 5000 is out of bound for the reference numbers!",
                "Instance_SetTextureOverride: DrawSurfaceOrTexture equals 5000 and is not 0 or a valid draw surface or texture."}),
            Messages());
  // Both failed sets left the slot holding the surface.
  EXPECT_EQ(surface, Int(Id::Instance_GetTextureOverride, {I(m_Instance), I(3)}));

  // 0 empties the slot and gives both counts back; deleting the instance does the same.
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(3), I(0)});
  EXPECT_EQ(0, record->Header.UseCount);
  EXPECT_EQ(0, record->m_MaterialUseCount);
  Invoke(Id::Instance_SetTextureOverride, {I(m_Instance), I(0), I(1)});  // the final draw surface
  EXPECT_EQ(1, Int(Id::Instance_GetTextureOverride, {I(m_Instance), I(0)}));
  Invoke(Id::Instance_Delete, {I(m_Instance)});
  // Deleting the instance gave back the final draw surface's material use.
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_SurfaceScreen.m_MaterialUseCount);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

TEST_F(InstanceTest, ReplaceModelAndBoneFramesMoveTheirUses) {
  const int other = Int(Id::Model_CreateEmpty);
  // The use moves from the old model to the new one.
  Invoke(Id::Instance_ReplaceModel, {I(m_Instance), I(other)});
  EXPECT_EQ(0, UseCount(m_Model));
  EXPECT_EQ(1, UseCount(other));
  Invoke(Id::Instance_ReplaceModel, {I(m_Instance), I(other)});
  EXPECT_EQ(1, UseCount(other));
  // Both lookups run; the model is reported.
  Invoke(Id::Instance_ReplaceModel, {I(9998), I(0)});
  EXPECT_EQ((std::vector<std::string>{"A NULL reference was given to a method that don't allow null.",
                                      "9998 is out of bound for the reference numbers.",
                                      "Instance_ReplaceModel: Model equals 0 and is not a valid Model reference."}),
            Messages());
  EXPECT_EQ(1, UseCount(other));
  // A count that would fall below 0 stays at 0 with the use-counter message; the move goes on.
  Record(m_Instance)->m_pModel->Header.UseCount = 0;
  Invoke(Id::Instance_ReplaceModel, {I(m_Instance), I(m_Model)});
  // The release queues the use-counter message and leaves the count at 0, and the new model still
  // gets its use.
  EXPECT_EQ(Strings{"A use counter was negative. Report how you got this error if you found it in the latest version "
                    "of the graphics engine."},
            Messages());
  EXPECT_EQ(0, UseCount(other));
  EXPECT_EQ(1, UseCount(m_Model));
  // Moves back to the other model, so the bone-frame part starts from that state.
  Invoke(Id::Instance_ReplaceModel, {I(m_Instance), I(other)});

  // Bone frame 0 on an instance without one: nothing, no message.
  Invoke(Id::Instance_AssignBoneFrame, {I(m_Instance), I(0)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  const int frame = Int(Id::BoneFrame_CreateEmpty);
  Invoke(Id::Instance_AssignBoneFrame, {I(m_Instance), I(frame)});
  EXPECT_EQ(1, UseCount(frame));
  // The frame is in use by the instance, so deleting it queues a message.
  Invoke(Id::BoneFrame_Delete, {I(frame)});
  EXPECT_EQ(1u, Messages().size());
  // A bad frame keeps the old one; a bad instance is reported before the frame.
  Invoke(Id::Instance_AssignBoneFrame, {I(m_Instance), I(m_Model)});
  // The model used as a frame gives two messages and leaves the assigned frame with its use.
  EXPECT_EQ(2u, Messages().size());
  EXPECT_EQ(1, UseCount(frame));
  // A model ID as the instance and an instance ID as the frame: the instance is reported, and the
  // frame is never checked.
  Invoke(Id::Instance_AssignBoneFrame, {I(m_Model), I(m_Instance)});
  EXPECT_EQ("Instance_AssignBoneFrame: Instance equals " + std::to_string(m_Model) +
                " and is not a valid Instance reference.",
            Messages().back());
  Invoke(Id::Instance_AssignBoneFrame, {I(m_Instance), I(0)});
  // 0 releases the frame's use and clears the pointer.
  EXPECT_EQ(0, UseCount(frame));
  EXPECT_EQ(nullptr, Record(m_Instance)->m_pBoneFrame);
}

TEST_F(InstanceTest, FollowingABodyPlacesAtOnceAndLinksTheNewestFirst) {
  RigidBody_Struct* a = MakeBody(1, 2, 3);
  RigidBody_Struct* b = MakeBody(-4, 0, 0);
  const int second = Int(Id::Instance_Create, {I(m_Model)});
  // The first instance follows with local scaling and the second without.
  Invoke(Id::Instance_FollowRigidBody, {I(m_Instance), I(a->Header.ID), I(1)});
  Invoke(Id::Instance_FollowRigidBody, {I(second), I(a->Header.ID), I(0)});
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  Invoke(Id::Instance_GetPosition_OutV3, {I(m_Instance)});
  // Placed at a's origin straight away, with no update run.
  EXPECT_EQ((std::array<float, 4>{1, 2, 3, 0}), Register1());
  EXPECT_EQ(2, a->Header.UseCount);
  EXPECT_EQ(a->Header.ID, Int(Id::Instance_GetFollowedRigidBody, {I(m_Instance)}));
  ASSERT_NE(nullptr, a->m_pFollowingInstances);
  // The newest follower is at the head of the list.
  EXPECT_EQ(Record(second), a->m_pFollowingInstances->pOwner);

  // The older one stops: the list holds the newer only.
  Invoke(Id::Instance_FollowRigidBody, {I(m_Instance), I(0), I(0)});
  EXPECT_EQ(1, a->Header.UseCount);
  EXPECT_EQ(Record(second), a->m_pFollowingInstances->pOwner);
  // Only the second instance is left, alone on the list.
  EXPECT_EQ(nullptr, a->m_pFollowingInstances->pNext);

  // A wrong-kind body: the old body's use back, off its list, following nothing.
  Invoke(Id::Instance_FollowRigidBody, {I(second), I(m_Model), I(0)});
  // The model ID as a body gives two messages, but stopping had already released a.
  EXPECT_EQ(2u, Messages().size());
  EXPECT_EQ(0, a->Header.UseCount);
  EXPECT_EQ(nullptr, a->m_pFollowingInstances);
  EXPECT_EQ(0, Int(Id::Instance_GetFollowedRigidBody, {I(second)}));
  Invoke(Id::Instance_Delete, {I(second)});
  // Deleting an instance that follows nothing leaves a's count alone.
  EXPECT_EQ(0, a->Header.UseCount);

  // Placing does not follow; the scaled placement multiplies the axes.
  btTransform turned(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(5, 6, 7));
  b->m_pBody->setWorldTransform(turned);
  b->m_pShape->m_pShape->setLocalScaling(btVector3(2, 3, 4));
  Invoke(Id::Instance_PlaceAtRigidBody, {I(m_Instance), I(b->Header.ID), I(1)});
  Invoke(Id::Instance_Get4x4System_OutM4, {I(m_Instance)});
  const std::array<float, 16> r = Registers();
  // With scaling (2, 3, 4) the X axis becomes (0, 2, 0), the Y axis (-3, 0, 0) and the Z axis (0,
  // 0, 4).
  const float expected[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], r[i], 1e-5f) << i;
  // Placing takes no use of b and sets up no following.
  EXPECT_EQ(0, b->Header.UseCount);
  EXPECT_EQ(0, Int(Id::Instance_GetFollowedRigidBody, {I(m_Instance)}));
  // The plain copy of a transform writes x, y and z only.
  Instance_Struct* record = Record(m_Instance);
  // A marker in the X row's fourth float, which the copy must keep.
  record->m_System[3] = 9.0f;
  Instance_SetSystemFromTransform(turned, record);
  // The turned axes without scaling, with the marker 9 still in place.
  const float copied[16] = {0, 1, 0, 9, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(copied[i], record->m_System[i], 1e-6f) << i;
  // RigidBody 0 is refused by the placement's lookup.
  Invoke(Id::Instance_PlaceAtRigidBody, {I(m_Instance), I(0), I(1)});
  EXPECT_EQ("Instance_PlaceAtRigidBody: RigidBody equals 0 and is not a valid RigidBody reference.", Messages().back());
}

}  // namespace
