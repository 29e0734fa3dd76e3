// Instances: creation, placement, colour, visibility per shader channel, detail levels, user
// data for the shaders, texture overrides, bone frames and the rigid bodies they follow or are
// placed at. Every method looks its references up first and changes nothing after a failure.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/Guard.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/InstanceRecords.h"

namespace {

// The last valid index, so there are 16 slots (0..15). It is shared by the shader channels, the
// user-data indices and the texture-override channels, and it is printed as the upper bound in
// their messages.
constexpr int kLastChannel = 15;

// The instance of a method's Instance parameter, or null after the lookup's and the method's
// messages.
Instance_Struct* InstanceFor(CQUELMCtrl& ctrl, const char16_t* method, int id) {
  // The name "Instance" is what the lookup's message reports, as in "Instance equals 9999 and is
  // not a valid Instance reference."
  RefParam<Instance_Struct> instance{u"Instance", id};
  return ctrl.LookUp(method, instance) ? instance.p : nullptr;
}

// Channels and indices are tested as unsigned numbers, so negative values fail too.
bool InChannelRange(int value) { return static_cast<unsigned>(value) <= kLastChannel; }

// Any nonzero BOOL is stored as 1, so -7 and 5 are both kept as 1.
unsigned char Flag(BOOL value) { return value ? 1 : 0; }

// The rows of the system: X axis, Y axis, Z axis, position.
enum SystemRow { kXAxis = 0, kYAxis = 1, kZAxis = 2, kPosition = 3 };

// Only x, y and z of the row are written. The row's fourth float keeps whatever it held.
void SetRow(CQUELMCtrl& ctrl, const char16_t* method, int id, SystemRow row, float x, float y, float z) {
  Instance_Struct* instance = InstanceFor(ctrl, method, id);
  if (!instance) return;
  // The system is 16 floats, four per row: the position row (3) covers elements 12 to 15.
  float* v = &instance->m_System[4 * row];
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void GetRow(CQUELMCtrl& ctrl, const char16_t* method, int id, SystemRow row) {
  // Clearing before the lookup means a failed lookup leaves zeros in the registers, not the
  // previous result.
  ctrl.ClearRegisters();
  Instance_Struct* instance = InstanceFor(ctrl, method, id);
  if (!instance) return;
  const float* v = &instance->m_System[4 * row];
  // The fourth register is always 0, whatever the row's stored fourth float holds.
  ctrl.SetRegister1(v[0], v[1], v[2], 0.0f);
}

}  // namespace

// ---- creation and deletion ----

Instance_Struct* EngineCore::Instance_Create(Model_Struct* model) {
  // Stays null if the guarded work fails, which sends creation down the failure return below.
  Instance_Struct* record = nullptr;
  // Getting the memory and appending it run inside QueueGuard, with an access-violation message
  // for the queue.
  QueueGuard(m_pMessageQueue, u"EngineCore::Instance_Create: Access violation while adding to the collection.", [&] {
    record = Instance_GetMemory();
    // If the append fails, the memory is handed back through Instance_Delete so no record exists
    // outside the collection.
    if (record && !Instance_Append(record)) {
      Instance_Delete(record);
      record = nullptr;
    }
  });
  // Without a record in the collection there is nothing to fill: the creation fails.
  if (!record) return nullptr;
  // The header is saved across the reset to Instance_Struct{} so the record keeps its ID in the
  // collection. The reset supplies the defaults the test checks: identity system, white colour,
  // detail level 2 and every channel visible.
  const StructHeader header = record->Header;
  *record = Instance_Struct{};
  record->Header = header;
  record->m_pModel = model;
  // A null model is stored without a count. A non-null one gains one use, which deleting the
  // instance gives back.
  if (model) ++model->Header.UseCount;
  return record;
}

int CQUELMCtrl::Instance_Create(int Model) {
  RefParam<Model_Struct> model{u"Model", Model};
  // The lookup rejects 0 and references of other kinds, and 0 is returned in both cases.
  if (!LookUp(u"Instance_Create", model)) return 0;
  return m_EngineCore.IDFromPointer(m_EngineCore.Instance_Create(model.p));
}

void CQUELMCtrl::Instance_Delete(int Instance) {
  if (Instance_Struct* instance = InstanceFor(*this, u"Instance_Delete", Instance))
    m_EngineCore.Instance_Delete(instance);
}

// Both references are looked up before anything changes. A bad model and a bad instance are each
// reported, and the old model keeps its use.
void CQUELMCtrl::Instance_ReplaceModel(int Instance, int Model) {
  RefParam<Model_Struct> model{u"Model", Model};
  RefParam<Instance_Struct> instance{u"Instance", Instance};
  if (!LookUp(u"Instance_ReplaceModel", model, instance)) return;
  Instance_Struct* i = instance.p;
  // The old use is released before the new one is taken. Replacing a model with itself therefore
  // goes 1 → 0 → 1 and keeps one use.
  if (i->m_pModel) m_EngineCore.ReleaseUse(i->m_pModel->Header);
  ++model.p->Header.UseCount;
  i->m_pModel = model.p;
}

// ---- placement ----

#define QUELM_INSTANCE_ROW(Name, MessageName, Row)                                       \
  void CQUELMCtrl::Instance_Set##Name(int Instance, float X, float Y, float Z) {         \
    SetRow(*this, u"Instance_Set" #Name, Instance, Row, X, Y, Z);                        \
  }                                                                                      \
  void CQUELMCtrl::Instance_Get##Name##_OutV3(int Instance) {                            \
    GetRow(*this, MessageName, Instance, Row);                                           \
  }
// The message name is passed apart from the method name, so the Z-axis getter reports under
// "Instance_GetZAxis", which the test expects.
QUELM_INSTANCE_ROW(Position, u"Instance_GetPosition_OutV3", kPosition)
QUELM_INSTANCE_ROW(XAxis, u"Instance_GetXAxis_OutV3", kXAxis)
QUELM_INSTANCE_ROW(YAxis, u"Instance_GetYAxis_OutV3", kYAxis)
QUELM_INSTANCE_ROW(ZAxis, u"Instance_GetZAxis", kZAxis)
#undef QUELM_INSTANCE_ROW

void CQUELMCtrl::Instance_Get4x4System_OutM4(int Instance) {
  // Unlike the other getters the registers keep their values when the lookup fails.
  Instance_Struct* instance = InstanceFor(*this, u"Instance_Get4x4System_OutM4", Instance);
  if (!instance) return;
  // Each row's three stored floats are copied. The fourth column is forced to 0 for the axes and
  // to 1 for the position, so a stored fourth float never shows: row 3 gives registers 12..15 = x,
  // y, z, 1.
  for (int row = 0; row < 4; ++row) {
    for (int k = 0; k < 3; ++k) m_Registers[4 * row + k] = instance->m_System[4 * row + k];
    m_Registers[4 * row + 3] = row == kPosition ? 1.0f : 0.0f;
  }
}

// ---- colour, flags, visibility ----

void CQUELMCtrl::Instance_SetColor(int Instance, float Red, float Green, float Blue, float Alpha) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_SetColor", Instance);
  if (!instance) return;
  const float color[4] = {Red, Green, Blue, Alpha};
  for (int k = 0; k < 4; ++k) instance->m_Color[k] = color[k];
}

void CQUELMCtrl::Instance_GetColor_OutV4(int Instance) {
  // Cleared first, so a failed lookup reads back as 0, 0, 0, 0.
  ClearRegisters();
  Instance_Struct* instance = InstanceFor(*this, u"Instance_GetColor_OutV4", Instance);
  if (!instance) return;
  const float* c = instance->m_Color;
  SetRegister1(c[0], c[1], c[2], c[3]);
}

// Each setter stores 0 or 1 through Flag. Each getter returns 0 both for a cleared flag and for a
// failed lookup.
#define QUELM_INSTANCE_FLAG(Name, Field)                                                  \
  void CQUELMCtrl::Instance_Set##Name(int Instance, BOOL Name) {                          \
    if (Instance_Struct* i = InstanceFor(*this, u"Instance_Set" #Name, Instance))         \
      i->Field = Flag(Name);                                                              \
  }                                                                                       \
  int CQUELMCtrl::Instance_Get##Name(int Instance) {                                      \
    Instance_Struct* i = InstanceFor(*this, u"Instance_Get" #Name, Instance);             \
    return i && i->Field ? 1 : 0;                                                         \
  }
QUELM_INSTANCE_FLAG(Mirrored, m_Mirrored)
QUELM_INSTANCE_FLAG(AutoDetailLevel, m_AutoDetailLevel)
#undef QUELM_INSTANCE_FLAG

void CQUELMCtrl::Instance_SetVisibility(int Instance, int ShaderChannel, BOOL Visible) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_SetVisibility", Instance);
  if (!instance) return;
  // The instance is checked before the channel, so a bad instance never also gets the channel
  // message.
  if (!InChannelRange(ShaderChannel)) {
    Queue().InsertFormatted(u"Instance_SetVisibility: ShaderChannel %i was out of bound [0..%i].",
                            ShaderChannel, kLastChannel);
    return;
  }
  instance->m_Visibility[ShaderChannel] = Flag(Visible);
}

// Returns 0 both for an invisible channel and for any failure.
int CQUELMCtrl::Instance_GetVisibility(int Instance, int ShaderChannel) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_GetVisibility", Instance);
  if (!instance) return 0;
  if (!InChannelRange(ShaderChannel)) {
    Queue().InsertFormatted(u"Instance_GetVisibility: ShaderChannel %i was out of bound [0..%i].",
                            ShaderChannel, kLastChannel);
    return 0;
  }
  return instance->m_Visibility[ShaderChannel] ? 1 : 0;
}

// ---- detail levels (the integer and the float are independent) ----

void CQUELMCtrl::Instance_SetDetailLevel(int Instance, int DetailLevel) {
  // Clamped to 0..2 without a message: -5 stores 0 and 7 stores 2. The float level is left alone.
  if (Instance_Struct* i = InstanceFor(*this, u"Instance_SetDetailLevel", Instance))
    i->m_DetailLevel = DetailLevel < 0 ? 0 : DetailLevel > 2 ? 2 : DetailLevel;
}

int CQUELMCtrl::Instance_GetDetailLevel(int Instance) {
  Instance_Struct* i = InstanceFor(*this, u"Instance_GetDetailLevel", Instance);
  // -1 marks a failed lookup, since any stored level is 0..2.
  return i ? i->m_DetailLevel : -1;
}

void CQUELMCtrl::Instance_SetDetailLevel_Float(int Instance, float DetailLevel) {
  Instance_Struct* i = InstanceFor(*this, u"Instance_SetDetailLevel_Float", Instance);
  if (!i) return;
  // Clamped to 0.0..2.0 without a message: 2.5 stores 2.0 and -1.0 stores 0.0. The integer level
  // is left alone.
  i->m_DetailLevelFloat = DetailLevel < 0.0f ? 0.0f : DetailLevel > 2.0f ? 2.0f : DetailLevel;
}

float CQUELMCtrl::Instance_GetDetailLevel_Float(int Instance) {
  Instance_Struct* i = InstanceFor(*this, u"Instance_GetDetailLevel_Float", Instance);
  return i ? i->m_DetailLevelFloat : -1.0f;
}

// ---- user-defined data ----

void CQUELMCtrl::Instance_SetUserDefinedData(int Instance, int Index, float X, float Y, float Z, float W) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_SetUserDefinedData", Instance);
  if (!instance) return;
  if (!InChannelRange(Index)) {
    Queue().InsertFormatted(u"Instance_SetUserDefinedData: Index %i was out of bound [0..%i].", Index,
                            kLastChannel);
    return;
  }
  const float v[4] = {X, Y, Z, W};
  // Each index holds a four-float vector.
  for (int k = 0; k < 4; ++k) instance->m_UserDefinedData[Index][k] = v[k];
  // Set only after a write succeeds. Nothing in this file resets it to 0.
  instance->m_HasUserDefinedData = 1;
}

void CQUELMCtrl::Instance_GetUserDefinedData_OutV4(int Instance, int Index) {
  // Cleared before any check, so a bad instance or index reads back as zeros.
  ClearRegisters();
  Instance_Struct* instance = InstanceFor(*this, u"Instance_GetUserDefinedData_OutV4", Instance);
  if (!instance) return;
  if (!InChannelRange(Index)) {
    // The message names the method without its _OutV4 suffix.
    Queue().InsertFormatted(u"Instance_GetUserDefinedData: Index %i was out of bound [0..%i].", Index,
                            kLastChannel);
    return;
  }
  const float* v = instance->m_UserDefinedData[Index];
  SetRegister1(v[0], v[1], v[2], v[3]);
}

// ---- texture overrides ----

void CQUELMCtrl::Instance_SetTextureOverride(int Instance, int OverrideChannel, int DrawSurfaceOrTexture) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_SetTextureOverride", Instance);
  if (!instance) return;
  if (!InChannelRange(OverrideChannel)) {
    Queue().InsertFormatted(
        u"Instance_SetTextureOverride: OverrideChannel equals %i and outside of the valid bound [0..%i]",
        OverrideChannel, kLastChannel);
    return;
  }
  EngineCore& engine = m_EngineCore;
  // 0 empties the slot, and no type check runs for it.
  if (DrawSurfaceOrTexture == 0) {
    engine.Instance_ClearTextureOverride(instance, OverrideChannel);
    return;
  }
  void* resource = engine.VoidPointerFromID(DrawSurfaceOrTexture);
  const int type = engine.TypeFromID(DrawSurfaceOrTexture);
  // Both a missing resource and a resource of another kind get only this method's message, and the
  // slot keeps its old contents.
  if (!resource || (type != RefType_Texture && type != RefType_DrawSurface)) {
    Queue().InsertFormatted(
        u"Instance_SetTextureOverride: DrawSurfaceOrTexture equals %i and is not 0 or a valid draw "
        u"surface or texture.",
        DrawSurfaceOrTexture);
    return;
  }
  // The old contents are released before the new uses are taken. Setting the same surface again
  // therefore goes 1 → 0 → 1 and keeps one use.
  engine.Instance_ClearTextureOverride(instance, OverrideChannel);
  ++HeaderOf(resource).UseCount;
  // A draw surface also counts material uses, on top of the general count every resource gets.
  if (type == RefType_DrawSurface) ++static_cast<DrawSurface_Struct*>(resource)->m_MaterialUseCount;
  TextureOverride& slot = instance->m_TextureOverrides[OverrideChannel];
  // Kind 1 means a texture and Kind 2 a draw surface. The getter reads only these two.
  slot.Kind = type == RefType_Texture ? 1 : 2;
  slot.pResource = resource;
}

int CQUELMCtrl::Instance_GetTextureOverride(int Instance, int OverrideChannel) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_GetTextureOverride", Instance);
  if (!instance) return -1;
  if (!InChannelRange(OverrideChannel)) {
    Queue().InsertFormatted(
        u"Instance_GetTextureOverride: OverrideChannel equals %i and outside of the valid bound [0..%i]",
        OverrideChannel, kLastChannel);
    return -1;
  }
  const TextureOverride& slot = instance->m_TextureOverrides[OverrideChannel];
  // -1 means a failed lookup or channel, 0 an empty slot, and anything else is the resource's ID.
  return (slot.Kind == 1 || slot.Kind == 2) && slot.pResource ? HeaderOf(slot.pResource).ID : 0;
}

// ---- bone frames ----

void CQUELMCtrl::Instance_AssignBoneFrame(int Instance, int BoneFrame) {
  // The bone frame is looked up first (0 allowed), but a bad instance is reported first.
  BoneFrame_Struct* frame = m_EngineCore.PointerFromID<BoneFrame_Struct>(BoneFrame, true);
  // The instance is not allowed to be 0. The bone frame above is allowed to be.
  Instance_Struct* instance = m_EngineCore.PointerFromID<Instance_Struct>(Instance);
  constexpr const char16_t* kMethod = u"Instance_AssignBoneFrame";
  if (!CheckReference(kMethod, instance != nullptr, u"Instance", Instance, u"Instance")) return;
  // 0 releases the current frame, if there is one, and with no frame it does nothing and queues no
  // message.
  if (BoneFrame == 0) {
    if (instance->m_pBoneFrame) m_EngineCore.ReleaseUse(instance->m_pBoneFrame->Header);
    instance->m_pBoneFrame = nullptr;
    return;
  }
  // A bad frame leaves the current frame and its use as they were.
  if (!CheckReference(kMethod, frame != nullptr, u"BoneFrame", BoneFrame, u"BoneFrame")) return;
  m_EngineCore.Instance_AssignBoneFrame(instance, frame);
}

// ---- rigid bodies ----

namespace {

// Stops following: the body's use back, the node off the body's list.
void StopFollowing(EngineCore& engine, Instance_Struct* instance) {
  // With no body, the pointer and the scaling flag are still cleared.
  RigidBody_Struct* body = instance->m_pFollowedRigidBody;
  if (body) {
    engine.ReleaseUse(body->Header);
    // The node is unlinked only while it is linked, so calling this twice does not unlink twice.
    if (instance->m_FollowerNode.Linked) ListNode_Unlink(&instance->m_FollowerNode, &body->m_pFollowingInstances);
  }
  instance->m_pFollowedRigidBody = nullptr;
  instance->m_UseLocalScaling = 0;
}

}  // namespace

// A one-time placement: no use is taken and no following is set up.
void CQUELMCtrl::Instance_PlaceAtRigidBody(int Instance, int RigidBody, BOOL UseLocalScaling) {
  RefParam<Instance_Struct> instance{u"Instance", Instance};
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"Instance_PlaceAtRigidBody", instance, body)) return;
  RigidBody_PlaceInstance(body.p, instance.p, UseLocalScaling != 0);
}

void CQUELMCtrl::Instance_PlaceAtRigidBody_Interpolated(int Instance, int RigidBody, float TimeOffset,
                                                        BOOL UseLocalScaling) {
  RefParam<Instance_Struct> instance{u"Instance", Instance};
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"Instance_PlaceAtRigidBody_Interpolated", instance, body)) return;
  // This call takes the instance first and the body second, the reverse of the plain placement
  // above.
  RigidBody_PlaceInstance_Interpolated(instance.p, body.p, TimeOffset, UseLocalScaling != 0);
}

void CQUELMCtrl::Instance_FollowRigidBody(int Instance, int RigidBody, BOOL UseLocalScaling) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_FollowRigidBody", Instance);
  if (!instance) return;
  // This runs before the new body is looked up, so a bad body still leaves the instance following
  // nothing.
  StopFollowing(m_EngineCore, instance);
  // 0 means stop following, and no lookup or message follows.
  if (RigidBody == 0) return;
  RefParam<RigidBody_Struct> body{u"RigidBody", RigidBody};
  if (!LookUp(u"Instance_FollowRigidBody", body)) return;
  instance->m_pFollowedRigidBody = body.p;
  ++body.p->Header.UseCount;
  instance->m_UseLocalScaling = Flag(UseLocalScaling);
  // PushFront puts the newest follower at the head of the body's list.
  if (!instance->m_FollowerNode.Linked)
    ListNode_PushFront(&instance->m_FollowerNode, instance, &body.p->m_pFollowingInstances);
  // Places the instance at once, so it sits at the body without waiting for the next update.
  RigidBody_PlaceInstance(body.p, instance, instance->m_UseLocalScaling != 0);
}

int CQUELMCtrl::Instance_GetFollowedRigidBody(int Instance) {
  Instance_Struct* instance = InstanceFor(*this, u"Instance_GetFollowedRigidBody", Instance);
  if (!instance) return -1;
  // An instance that follows nothing gives 0, and a failed lookup gives -1.
  return m_EngineCore.IDFromPointer(instance->m_pFollowedRigidBody);
}

// Lists the Instance_ methods of this file for the dispatch family named Instance.
QUELM_DISPATCH_FAMILY(Instance, Instance_SetUserDefinedData, Instance_GetUserDefinedData_OutV4,
                      Instance_Create, Instance_ReplaceModel, Instance_SetPosition, Instance_SetXAxis,
                      Instance_SetYAxis, Instance_SetZAxis, Instance_GetPosition_OutV3,
                      Instance_GetXAxis_OutV3, Instance_GetYAxis_OutV3, Instance_GetZAxis_OutV3,
                      Instance_SetVisibility, Instance_GetVisibility, Instance_SetMirrored,
                      Instance_GetMirrored, Instance_Delete, Instance_SetColor, Instance_GetColor_OutV4,
                      Instance_Get4x4System_OutM4, Instance_SetTextureOverride,
                      Instance_GetTextureOverride, Instance_SetDetailLevel, Instance_GetDetailLevel,
                      Instance_SetAutoDetailLevel, Instance_GetAutoDetailLevel,
                      Instance_AssignBoneFrame, Instance_PlaceAtRigidBody,
                      Instance_PlaceAtRigidBody_Interpolated, Instance_FollowRigidBody,
                      Instance_GetFollowedRigidBody, Instance_SetDetailLevel_Float,
                      Instance_GetDetailLevel_Float)
