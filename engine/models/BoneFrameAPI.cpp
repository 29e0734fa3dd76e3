// Bone frames: poses of 64 bone entries that a host writes and lends to instances. The creators
// fill every entry (from a model's default pose or the default entry); the getters and setters
// address an entry by a BoneIndex from 0 to 63, whatever model the frame came from.
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/models/ModelAPIFrame.h"

namespace {

constexpr int kLastBone = ModelClass::kMaxBones - 1;

// A new bone frame in the collection with entries 0 .. count - 1 from the model's default pose
// and the default entry after them; null after the reason was queued.
BoneFrame_Struct* CreateBoneFrame(EngineCore& engine, ModelClass* pose) {
  MessageQueue* queue = engine.m_pMessageQueue;
  BoneFrame_Struct* record = nullptr;
  bool added = QueueGuard(queue, u"EngineCore::BoneFrame_CreateEmpty: Access violation while adding to the collection.", [&] {
    record = engine.BoneFrame_GetMemory();
    if (record && !engine.BoneFrame_Append(record)) {
      engine.BoneFrame_Delete(record);
      record = nullptr;
    }
  });
  if (!added || !record) return nullptr;
  int count = pose ? pose->m_BoneCount : 0;
  for (int i = 0; i < ModelClass::kMaxBones; ++i)
    record->Bones[i] = i < count ? pose->Bone_GetBone(i) : DefaultBoneEntry;
  return record;
}

// The row of an entry each accessor pair reads and writes, and where user data sits.
enum Row { kPosition = 0, kYAxis = 1, kZAxis = 2, kUserData = -1 };

}  // namespace

int CQUELMCtrl::BoneFrame_CreateEmpty() {
  if (NotRunning(u"BoneFrame_CreateEmpty")) return 0;
  return m_EngineCore.IDFromPointer(CreateBoneFrame(m_EngineCore, nullptr));
}

int CQUELMCtrl::BoneFrame_CreateFromDefaultPose(int Model) {
  ModelFrame f(*this, u"BoneFrame_CreateFromDefaultPose", Model);
  if (!f) return 0;
  return m_EngineCore.IDFromPointer(CreateBoneFrame(m_EngineCore, &f.Model()));
}

void CQUELMCtrl::BoneFrame_Delete(int BoneFrame) {
  RefParam<BoneFrame_Struct> frame{u"BoneFrame", BoneFrame};
  if (LookUp(u"BoneFrame_Delete", frame)) m_EngineCore.BoneFrame_Delete(frame.p);
}

namespace {

// The entry a getter or setter works on, or null after the reference or bound message.
BoneEntry* EntryFor(CQUELMCtrl& ctrl, const char16_t* method, int boneFrame, int boneIndex) {
  RefParam<BoneFrame_Struct> frame{u"BoneFrame", boneFrame};
  if (!ctrl.LookUp(method, frame)) return nullptr;
  if (boneIndex < 0 || boneIndex > kLastBone) {
    ctrl.Queue().InsertFormatted(u"%s: BoneIndex %i was out of the constant bound [0..%i].", method,
                                 boneIndex, kLastBone);
    return nullptr;
  }
  return &frame.p->Bones[boneIndex];
}

void GetRow(CQUELMCtrl& ctrl, const char16_t* method, int boneFrame, int boneIndex, Row row) {
  ctrl.ClearRegisters();
  const BoneEntry* e = EntryFor(ctrl, method, boneFrame, boneIndex);
  if (!e) return;
  for (int k = 0; k < 3; ++k)
    ctrl.m_Registers[k] = row == kUserData ? e->Rows[k][3] : e->Rows[row][k];
}

void SetRow(CQUELMCtrl& ctrl, const char16_t* method, int boneFrame, int boneIndex, Row row,
            float x, float y, float z) {
  BoneEntry* e = EntryFor(ctrl, method, boneFrame, boneIndex);
  if (!e) return;
  const float v[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) (row == kUserData ? e->Rows[k][3] : e->Rows[row][k]) = v[k];
}

}  // namespace

#define QUELM_BONEFRAME_ROW(Name, RowOfName)                                                     \
  void CQUELMCtrl::BoneFrame_Get##Name##_OutV3(int BoneFrame, int BoneIndex) {                    \
    GetRow(*this, u"BoneFrame_Get" #Name "_OutV3", BoneFrame, BoneIndex, RowOfName);              \
  }                                                                                               \
  void CQUELMCtrl::BoneFrame_Set##Name(int BoneFrame, int BoneIndex, float X, float Y, float Z) { \
    SetRow(*this, u"BoneFrame_Set" #Name, BoneFrame, BoneIndex, RowOfName, X, Y, Z);              \
  }
QUELM_BONEFRAME_ROW(Position, kPosition)
QUELM_BONEFRAME_ROW(YAxis, kYAxis)
QUELM_BONEFRAME_ROW(ZAxis, kZAxis)
QUELM_BONEFRAME_ROW(UserData, kUserData)
#undef QUELM_BONEFRAME_ROW

QUELM_DISPATCH_FAMILY(BoneFrame, BoneFrame_CreateEmpty, BoneFrame_CreateFromDefaultPose,
                      BoneFrame_Delete, BoneFrame_GetPosition_OutV3, BoneFrame_SetPosition,
                      BoneFrame_GetYAxis_OutV3, BoneFrame_SetYAxis, BoneFrame_GetZAxis_OutV3,
                      BoneFrame_SetZAxis, BoneFrame_GetUserData_OutV3, BoneFrame_SetUserData)
