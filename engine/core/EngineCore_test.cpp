// The reference table, the typed collections, use counting, resource release and the release
// of everything, on the engine core of a real control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/Module.h"
#include "engine/core/ResourceRelease.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/WideText.h"

namespace {

// Each test gets a new control whose engine core is marked started without a device, so reference
// number 1 is already taken by a draw surface and the paths of a running engine are reachable.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrl = new CQUELMCtrl(TheQUELMApp());
    engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  }
  void TearDown() override {
    // A test that releases the control itself sets ctrl to null, so the control is not released a
    // second time here.
    if (ctrl) ctrl->Release();
  }

  // GetMemory and the creators' append, as every creator does it.
  template <class Record> Record* Create() { return engine_test::CreateRecord<Record>(e()); }
  EngineCore& e() { return ctrl->m_EngineCore; }
  // Drains the whole queue, converting and freeing each text, so every check sees only the
  // messages queued since the previous call to Messages.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    while (ctrl->Queue().Count() > 0) {
      char16_t* t = ctrl->Queue().TakeFirst();
      out.push_back(ToUtf8(t));
      MessageQueue::FreeText(t);
    }
    return out;
  }

  CQUELMCtrl* ctrl = nullptr;
};

// Number 1 belongs to the draw surface, so the first camera gets 2. Once it is deleted, a light
// skips the freed 2 and takes 3, and the next camera takes 2 again.
TEST_F(Core, NumbersStartAtTwoAndAreReusedWithinTheirKindOnly) {
  Camera_Struct* camera = Create<Camera_Struct>();
  EXPECT_EQ(camera->Header.ID, 2);
  EXPECT_EQ(e().TypeFromID(2), RefType_Camera);
  EXPECT_EQ(e().TypeFromID(1), RefType_DrawSurface);
  e().Camera_Delete(camera);
  // A deleted number reads as RefType_None and no longer as a camera.
  EXPECT_EQ(e().TypeFromID(2), RefType_None);
  LightSource_Struct* light = Create<LightSource_Struct>();
  EXPECT_EQ(light->Header.ID, 3);
  Camera_Struct* again = Create<Camera_Struct>();
  EXPECT_EQ(again->Header.ID, 2);
  EXPECT_EQ(e().CameraPointerFromID(2), again);
  EXPECT_TRUE(Messages().empty());
}

// Texture lookups take an allowNull flag and model lookups do not. A 0 is silent only when null is
// allowed, and allowNull does not cover out-of-range numbers such as 500.
TEST_F(Core, LookupMessages) {
  Texture_Struct* texture = Create<Texture_Struct>();
  Model_Struct* model = Create<Model_Struct>();
  int deleted = Create<Camera_Struct>()->Header.ID;
  e().Camera_Delete(e().CameraPointerFromID(deleted));
  struct Case {
    int id;
    bool asTexture;
    bool allowNull;
    const char* message;  // null: no message
  };
  const std::string tex = std::to_string(texture->Header.ID);
  const std::string gone = std::to_string(deleted);
  const Case cases[] = {
      {0, false, false, "A NULL reference was given to a method that don't allow null."},
      {0, true, true, nullptr},
      {0, true, false, "A NULL reference was given to a method that don't allow null."},
      {-3, false, false, "-3 is out of bound for the reference numbers."},
      {500, true, true, "500 is out of bound for the reference numbers."},
      {deleted, false, false, nullptr},
      {texture->Header.ID, false, false, nullptr},
  };
  // Each entry is the exact list of messages that case i queues; the allowed-null case queues
  // none.
  std::vector<std::string> expected[] = {{cases[0].message}, {}, {cases[2].message}, {cases[3].message},
                                         {cases[4].message}, {gone + " is not a valid reference number."},
                                         {tex + " does not refer to a Model."}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    void* found = cases[i].asTexture ? static_cast<void*>(e().TexturePointerFromID(cases[i].id, cases[i].allowNull))
                                     : static_cast<void*>(e().ModelPointerFromID(cases[i].id));
    // Every failing lookup returns null, whatever the cause.
    EXPECT_EQ(found, nullptr) << i;
    EXPECT_EQ(Messages(), expected[i]) << i;
  }
  EXPECT_EQ(e().ModelPointerFromID(model->Header.ID), model);
  // VoidPointerFromID returns a record of any kind. Its texts start with the method name and end
  // in "!", and for 0 it reports an invalid number rather than a null reference.
  EXPECT_EQ(e().VoidPointerFromID(texture->Header.ID), texture);
  EXPECT_EQ(e().VoidPointerFromID(0), nullptr);
  EXPECT_EQ(e().VoidPointerFromID(9999), nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"VoidPointerFromID: 0 is not a valid reference number!",
                                                  "VoidPointerFromID: 9999 is out of bound for the reference numbers!"}));
}

// LookUp resolves every parameter and each bad one queues its own message. It then adds one
// summary naming only the first failing parameter: here the camera 77, not the surface that was
// given a texture's number.
TEST_F(Core, TheFrameReportsEveryLookupThenTheFirstBadParameterOnly) {
  Texture_Struct* texture = Create<Texture_Struct>();
  RefParam<Camera_Struct> camera{u"InputCamera", 77};
  RefParam<DrawSurface_Struct> surface{u"OutputSurface", texture->Header.ID};
  // This shader parameter allows null, so its 0 neither fails nor queues a message in either call.
  RefParam<Shader_Struct> shader{u"MaterialShaderOverride", 0, true};
  EXPECT_FALSE(ctrl->LookUp(u"Camera_RenderScene", camera, surface, shader));
  const std::string tex = std::to_string(texture->Header.ID);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
      "77 is out of bound for the reference numbers.", tex + " does not refer to a DrawSurface.",
      "Camera_RenderScene: InputCamera equals 77 and is not a valid Camera reference."}));
  // An allowed 0 is no failure and queues nothing.
  RefParam<Texture_Struct> good{u"Texture", texture->Header.ID};
  // On success each parameter's p holds the record found.
  EXPECT_TRUE(ctrl->LookUp(u"Model_Part_SetTexture", good, shader));
  EXPECT_EQ(good.p, texture);
  EXPECT_TRUE(Messages().empty());
}

// A model with a use count of 2 is not deleted: the message states the count and the model stays
// findable.
TEST_F(Core, DeleteIsRefusedWhileUsedAndMovesTheLastRecordIntoTheGap) {
  Model_Struct* model = Create<Model_Struct>();
  Instance_Struct* instances[3];
  for (auto& i : instances) i = Create<Instance_Struct>();
  instances[0]->m_pModel = model;
  instances[1]->m_pModel = model;
  // Setting m_pModel directly counts nothing, so the count is set here to match the two users.
  model->Header.UseCount = 2;
  e().Model_Delete(model);
  EXPECT_EQ(Messages(), std::vector<std::string>{"You tried to delete a Model before deleting 2 things that are using it!"});
  EXPECT_EQ(e().ModelPointerFromID(model->Header.ID), model);
  // Deleting instance 0 gives back its use of the model. The last instance (index 2) moves into
  // the freed index 0, index 1 stays put, and the emptied slot 2 is cleared.
  e().Instance_Delete(instances[0]);
  EXPECT_EQ(model->Header.UseCount, 1);
  EXPECT_EQ(instances[2]->Header.Index, 0);
  EXPECT_EQ(instances[1]->Header.Index, 1);
  EXPECT_EQ(e().m_Instances.m_Count, 2);
  EXPECT_EQ(e().m_Instances.m_List.m_Pointers[2], nullptr);
}

// 130 cameras plus the draw surface use numbers 1 to 131. This grows the reference table to a
// capacity of 256 and the camera list to a size of 200.
TEST_F(Core, TheTableAndTheDenseListsGrow) {
  std::vector<Camera_Struct*> cameras;
  for (int i = 0; i < 130; ++i) cameras.push_back(Create<Camera_Struct>());
  EXPECT_EQ(e().m_ReferenceTable.m_Capacity, 256);
  EXPECT_EQ(e().m_Cameras.m_List.m_Size, 200);
  for (Camera_Struct* c : cameras) ASSERT_EQ(e().CameraPointerFromID(c->Header.ID), c);
  // Numbers start at 2, so the 128th camera (index 127) has number 129.
  EXPECT_EQ(e().IDFromPointer(cameras[127]), 129);
  Camera_Struct stray;
  stray.Header.ID = 5000;
  // A record whose ID lies past the table, and a null pointer, both map to 0; exactly one message
  // is queued between the two calls.
  EXPECT_EQ(e().IDFromPointer(&stray), 0);
  EXPECT_EQ(e().IDFromPointer(nullptr), 0);
  ASSERT_EQ(Messages().size(), 1u);
}

TEST_F(Core, UseCountersAndSlots) {
  const std::string negative = "A use counter was negative. Report how you got this error if you found it in the latest version of the graphics engine.";
  Instance_Struct* instance = Create<Instance_Struct>();
  BoneFrame_Struct* frame = Create<BoneFrame_Struct>();
  // Assigning the same frame twice counts it once.
  e().Instance_AssignBoneFrame(instance, frame);
  e().Instance_AssignBoneFrame(instance, frame);
  EXPECT_EQ(frame->Header.UseCount, 1);
  // Assigning null gives back the frame's use.
  e().Instance_AssignBoneFrame(instance, nullptr);
  EXPECT_EQ(frame->Header.UseCount, 0);
  // Releasing a use at 0 leaves the count at 0 and queues the negative-counter message.
  e().ReleaseUse(frame->Header);
  EXPECT_EQ(frame->Header.UseCount, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{negative});

  // A surface shown by two instances' overrides; deleting one instance gives back both counts.
  DrawSurface_Struct* surface = Create<DrawSurface_Struct>();
  Instance_Struct* other = Create<Instance_Struct>();
  for (Instance_Struct* i : {instance, other}) {
    // Setting an override directly counts nothing, so each instance adds one to both the surface's
    // use count and its material use count.
    i->m_TextureOverrides[3] = {2, surface};
    ++surface->Header.UseCount;
    ++surface->m_MaterialUseCount;
  }
  e().Instance_ClearTextureOverride(other, 5);  // an empty channel changes nothing
  // Deleting the instance gives back both counts, taking each from 2 to 1.
  e().Instance_Delete(other);
  EXPECT_EQ(surface->Header.UseCount, 1);
  EXPECT_EQ(surface->m_MaterialUseCount, 1);
  EXPECT_TRUE(Messages().empty());
}

// RemoveUnusedResources keeps a locked texture and the current default texture and material
// shader. It frees the unused texture and the shader that is not the default.
TEST_F(Core, RemoveUnusedResourcesKeepsLockedAndUsedOnes) {
  Texture_Struct* locked = Create<Texture_Struct>();
  locked->m_Locked = 1;
  Texture_Struct* unused = Create<Texture_Struct>();
  Texture_Struct* asDefault = Create<Texture_Struct>();
  e().Texture_UseAsDefaultTexture(asDefault);
  Shader_Struct* shader = Create<Shader_Struct>();
  Shader_Struct* material = Create<Shader_Struct>();
  e().Shader_UseAsDefaultMaterialShader(material);
  int unusedID = unused->Header.ID, shaderID = shader->Header.ID;
  e().RemoveUnusedResources();
  EXPECT_EQ(e().m_Textures.m_Count, 2);
  EXPECT_EQ(e().m_Shaders.m_Count, 1);
  // The freed numbers read as type 0.
  EXPECT_EQ(e().TypeFromID(unusedID), 0);
  EXPECT_EQ(e().TypeFromID(shaderID), 0);
  e().Texture_UseAsDefaultTexture(nullptr);
  // Once the texture is no longer the default, the second pass frees it, leaving only the locked
  // texture at index 0.
  e().RemoveUnusedResources();
  EXPECT_EQ(e().m_Textures.m_Count, 1);
  EXPECT_EQ(e().m_Textures.Get<Texture_Struct>(0), locked);
}

// A physics world with a constraint between two bodies on a compound shape whose child is a
// separate record, a model used by an instance, and records already deleted by the host.
TEST_F(Core, ReleaseOfAFilledEngineFreesEverythingOnceWithoutBoxes) {
  // Records every message box shown. Releasing this whole web of linked records must show none, so
  // each release step has to find its links and counts consistent.
  MessageBoxRecorder boxes;
  EngineCore& core = e();
  // No device start ran, so the Bullet world that release tears down is built here by hand.
  core.m_pCollisionConfiguration = new btDefaultCollisionConfiguration();
  core.m_pDispatcher = new btCollisionDispatcher(core.m_pCollisionConfiguration);
  core.m_pBroadphase = new btDbvtBroadphase();
  core.m_pSolver = new btSequentialImpulseConstraintSolver();
  core.m_pDynamicsWorld = new btDiscreteDynamicsWorld(core.m_pDispatcher, core.m_pBroadphase,
                                                      core.m_pSolver, core.m_pCollisionConfiguration);
  CollisionShape_Struct* child = Create<CollisionShape_Struct>();
  child->m_Type = 0;
  child->m_pShape = new btBoxShape(btVector3(1, 1, 1));
  // The user pointer links each Bullet object back to its record.
  child->m_pShape->setUserPointer(child);
  CollisionShape_Struct* compound = Create<CollisionShape_Struct>();
  compound->m_Type = 7;
  auto* compoundShape = new btCompoundShape();
  compound->m_pShape = compoundShape;
  compoundShape->setUserPointer(compound);
  compoundShape->addChildShape(btTransform::getIdentity(), child->m_pShape);
  child->m_IsPartOfCompound = 1;
  // The compound holds the child shape, so the child is marked part of a compound and counted as
  // used once.
  ++child->Header.UseCount;
  RigidBody_Struct* bodies[2];
  for (auto& b : bodies) {
    b = Create<RigidBody_Struct>();
    b->m_pShape = compound;
    ++compound->Header.UseCount;
    // Each body counts one use of the compound and joins the compound's list of rigid bodies.
    ListNode_PushFront(&b->m_ShapeNode, b, &compound->m_pRigidBodies);
    b->m_pBody = new btRigidBody(1.0f, nullptr, compoundShape);
    b->m_pBody->setUserPointer(b);
    core.m_pDynamicsWorld->addRigidBody(b->m_pBody);
  }
  Constraint_Struct* constraint = Create<Constraint_Struct>();
  constraint->m_pBodyA = bodies[0];
  constraint->m_pBodyB = bodies[1];
  // The constraint counts one use of each of the two bodies.
  bodies[0]->Header.UseCount++;
  bodies[1]->Header.UseCount++;
  constraint->m_pConstraint = new btPoint2PointConstraint(*bodies[0]->m_pBody, *bodies[1]->m_pBody,
                                                          btVector3(0, 0, 0), btVector3(0, 1, 0));
  core.m_pDynamicsWorld->addConstraint(constraint->m_pConstraint);
  Instance_Struct* follower = Create<Instance_Struct>();
  follower->m_pFollowedRigidBody = bodies[0];
  ++bodies[0]->Header.UseCount;
  // The follower counts one use of body 0 and joins that body's list of following instances.
  ListNode_PushFront(&follower->m_FollowerNode, follower, &bodies[0]->m_pFollowingInstances);
  Model_Struct* model = Create<Model_Struct>();
  follower->m_pModel = model;
  ++model->Header.UseCount;
  // The model reports into the control's own message queue.
  EXPECT_EQ(model->Model.m_pMessageQueue, ctrl->m_pMessageQueue);
  CPUSurface_Struct* pixels = Create<CPUSurface_Struct>();
  // Zero-initialised pixel storage that release must free.
  pixels->m_pPixels = new float[16]();
  e().Enviroment_UseAsSkyInstance(follower);
  // The deleted camera leaves a freed number in the table.
  e().Camera_Delete(Create<Camera_Struct>());
  Create<SoundBuffer_Struct>();

  ctrl->Release();
  // Cleared so that TearDown does not release the control again.
  ctrl = nullptr;
  EXPECT_TRUE(boxes.Boxes().empty());
}

// PushFront makes the newest node the head, so three pushes give the order 2, 1, 0.
TEST(ListNodes, PushAndUnlinkKeepTheListWhole) {
  int owners[3];
  ListNode nodes[3];
  ListNode* head = nullptr;
  for (int i = 0; i < 3; ++i) ListNode_PushFront(&nodes[i], &owners[i], &head);
  ASSERT_EQ(head, &nodes[2]);  // 2, 1, 0
  // Unlinking the middle node joins its neighbours and clears the node's Linked flag and pNext.
  ListNode_Unlink(&nodes[1], &head);
  EXPECT_EQ(nodes[2].pNext, &nodes[0]);
  EXPECT_EQ(nodes[0].pPrevious, &nodes[2]);
  EXPECT_FALSE(nodes[1].Linked);
  EXPECT_EQ(nodes[1].pNext, nullptr);
  ListNode_Unlink(&nodes[1], &head);  // not linked: nothing
  // Unlinking the head makes the next node the head and clears that node's pPrevious.
  ListNode_Unlink(&nodes[2], &head);
  EXPECT_EQ(head, &nodes[0]);
  EXPECT_EQ(nodes[0].pPrevious, nullptr);
  ListNode_Unlink(&nodes[0], &head);
  EXPECT_EQ(head, nullptr);
  // Unlinking leaves the owner pointer in place.
  EXPECT_EQ(nodes[0].pOwner, &owners[0]);
}

TEST_F(Core, ReleaseIsSafeTwiceAndOnANeverStartedEngine) {
  EngineCore fresh;
  // A default-constructed core never started; releasing it twice does nothing and leaves no table
  // entries.
  fresh.Release();
  fresh.Release();
  EXPECT_EQ(fresh.m_ReferenceTable.m_pEntries, nullptr);
  // The control's own release in TearDown then repeats this release on an already released core.
  e().Release();  // the control's destructor releases again: nothing happens
}

TEST_F(Core, ARigidBodyWithoutShapeShowsItsBoxAndIsReleased) {
  MessageBoxRecorder boxes;
  RigidBody_Struct* body = Create<RigidBody_Struct>();
  // A body with no shape gets an "Error!" box, yet its record is still removed.
  e().RigidBody_Delete(body);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, u"Error!");
  EXPECT_EQ(boxes.Boxes()[0].text, u"A rigid body had no shape assigned when deleting in RigidBody_Struct_Release.");
  EXPECT_EQ(e().m_RigidBodies.m_Count, 0);
}

TEST_F(Core, RemovingACompoundGivesItsChildBackWhole) {
  CollisionShape_Struct* child = Create<CollisionShape_Struct>();
  child->m_pShape = new btSphereShape(1.0f);
  child->m_pShape->setUserPointer(child);
  CollisionShape_Struct* compound = Create<CollisionShape_Struct>();
  compound->m_Type = 7;
  compound->m_pShape = new btCompoundShape();
  static_cast<btCompoundShape*>(compound->m_pShape)->addChildShape(btTransform::getIdentity(), child->m_pShape);
  // The count stands for the compound's hold on the child.
  child->Header.UseCount = 1;
  child->m_IsPartOfCompound = 1;
  // Deleting the compound hands the child back with its Bullet shape intact and no longer marked
  // part of a compound. The child's own delete then succeeds without any message.
  e().CollisionShape_Delete(compound);
  EXPECT_NE(child->m_pShape, nullptr);
  EXPECT_EQ(child->m_IsPartOfCompound, 0);
  EXPECT_EQ(e().CollisionShapePointerFromID(child->Header.ID), child);
  e().CollisionShape_Delete(child);
  EXPECT_EQ(e().m_CollisionShapes.m_Count, 0);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
