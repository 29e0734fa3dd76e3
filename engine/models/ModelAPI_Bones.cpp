// The Model_ methods on the bones of a model: creation (at most 64), names, hierarchy order,
// parent index, length and the vectors of the default pose.
#include "engine/core/DispatchMap.h"
#include "engine/models/ModelAPIFrame.h"

// -1 for a bad model, which tells it apart from a model with no bones.
int CQUELMCtrl::Model_GetNumberOfBones(int Model) {
  ModelFrame f(*this, u"Model_GetNumberOfBones", Model);
  return f ? f.Model().m_BoneCount : -1;
}

int CQUELMCtrl::Model_Bone_Create_InSB(int Model) {
  ModelFrame f(*this, u"Model_Bone_Create_InSB", Model);
  if (!f) return -1;
  // The limit comes before the name: a full model refuses even an illegal name this way.
  if (f.Model().m_BoneCount >= ModelClass::kMaxBones) {
    m_pMessageQueue->Insert(
        u"Model_Bone_Create_InSB: The bone could not be created because the model already contain "
        u"the maximum number of bones.");
    return -1;
  }
  const char16_t* name = f.Name(u"bone");
  // The new bone's index is returned; the tests see the indices come back in order from 0.
  return name ? f.Model().CreateNewBone(name) : -1;
}

void CQUELMCtrl::Model_Bone_GetName_OutSB(int Model, int BoneIndex) {
  if (ModelFrame f(*this, u"Model_Bone_GetName_OutSB", Model); f && f.Bone(BoneIndex))
    WriteTextToStringBuffer(f.Model().GetBoneName(BoneIndex));
}

void CQUELMCtrl::Model_Bone_SetName_InSB(int Model, int BoneIndex) {
  ModelFrame f(*this, u"Model_Bone_SetName_InSB", Model);
  // The index is checked before the name, so an illegal name for a bad index reports only the
  // index.
  if (!f || !f.Bone(BoneIndex)) return;
  if (const char16_t* name = f.Name(u"bone")) f.Model().SetBoneName(BoneIndex, name);
}

void CQUELMCtrl::Model_Bone_SwapHierarchyOrder(int Model, int BoneIndexA, int BoneIndexB) {
  // In the tests the parent index follows the bones: a bone whose parent was at index 1 reads 2
  // after bones 1 and 2 are swapped.
  if (ModelFrame f(*this, u"Model_Bone_SwapHierarchyOrder", Model);
      f && f.Bone(BoneIndexA) && f.Bone(BoneIndexB))
    f.Model().SwapBoneHierarchyOrder(BoneIndexA, BoneIndexB);
}

void CQUELMCtrl::Model_Bone_SetParentIndex(int Model, int BoneIndex, int ParentIndex) {
  // Only BoneIndex passes through the frame; ParentIndex goes to the model unchecked here.
  if (ModelFrame f(*this, u"Model_Bone_SetParentIndex", Model); f && f.Bone(BoneIndex))
    f.Model().Bone_SetParentIndex(BoneIndex, ParentIndex);
}

int CQUELMCtrl::Model_Bone_GetParentIndex(int Model, int BoneIndex) {
  ModelFrame f(*this, u"Model_Bone_GetParentIndex", Model);
  return f && f.Bone(BoneIndex) ? f.Model().Bone_GetParentIndex(BoneIndex) : -1;
}

void CQUELMCtrl::Model_Bone_SetLength(int Model, int BoneIndex, float Length) {
  if (ModelFrame f(*this, u"Model_Bone_SetLength", Model); f && f.Bone(BoneIndex))
    f.Model().Bone_SetLength(BoneIndex, Length);
}

float CQUELMCtrl::Model_Bone_GetLength(int Model, int BoneIndex) {
  ModelFrame f(*this, u"Model_Bone_GetLength", Model);
  // Returns 0 on failure, so a caller cannot tell a failed read from a zero length.
  return f && f.Bone(BoneIndex) ? f.Model().Bone_GetLength(BoneIndex) : 0.0f;
}

// Each use defines a setter and an _OutV3 getter for one vector. The method name for messages is
// built by literal concatenation, for example Model_Bone_Get, YAxis and _OutV3. The getter clears
// the registers before the frame, so a failed call leaves zeros.
#define QUELM_BONE_VECTOR(Name)                                                                 \
  void CQUELMCtrl::Model_Bone_Set##Name(int Model, int BoneIndex, float X, float Y, float Z) {  \
    if (ModelFrame f(*this, u"Model_Bone_Set" #Name, Model); f && f.Bone(BoneIndex))            \
      f.Model().Bone_Set##Name(BoneIndex, X, Y, Z);                                             \
  }                                                                                             \
  void CQUELMCtrl::Model_Bone_Get##Name##_OutV3(int Model, int BoneIndex) {                     \
    ClearRegisters();                                                                           \
    if (ModelFrame f(*this, u"Model_Bone_Get" #Name "_OutV3", Model); f && f.Bone(BoneIndex))   \
      PutRegisters(*this, f.Model().Bone_Get##Name(BoneIndex));                                 \
  }
// Five vectors give ten methods, each listed in the dispatch family below.
QUELM_BONE_VECTOR(ObjectSpacePos)
QUELM_BONE_VECTOR(ParentSpacePos)
QUELM_BONE_VECTOR(YAxis)
QUELM_BONE_VECTOR(ZAxis)
QUELM_BONE_VECTOR(UserData)
#undef QUELM_BONE_VECTOR

void CQUELMCtrl::Model_Bone_Delete(int Model, int BoneIndex) {
  // In the tests, deleting bone 0 of Body, Hand, Arm, Leg leaves Leg, Hand, Arm: the last bone
  // fills the slot.
  if (ModelFrame f(*this, u"Model_Bone_Delete", Model); f && f.Bone(BoneIndex))
    f.Model().DeleteBone(BoneIndex);
}

void CQUELMCtrl::Model_Bone_Delete_PreserveOrder(int Model, int BoneIndex) {
  // Later bones shift down: deleting bone 0 of Leg, Hand, Arm leaves Hand, Arm.
  if (ModelFrame f(*this, u"Model_Bone_Delete_PreserveOrder", Model); f && f.Bone(BoneIndex))
    f.Model().DeleteBone_PreserveOrder(BoneIndex);
}

// Every Model_ method of this file, including the ten the macro made, is listed here.
QUELM_DISPATCH_FAMILY(ModelBones, Model_GetNumberOfBones, Model_Bone_Create_InSB,
                      Model_Bone_GetName_OutSB, Model_Bone_SetName_InSB,
                      Model_Bone_SwapHierarchyOrder, Model_Bone_SetParentIndex,
                      Model_Bone_GetParentIndex, Model_Bone_SetLength, Model_Bone_GetLength,
                      Model_Bone_SetObjectSpacePos, Model_Bone_GetObjectSpacePos_OutV3,
                      Model_Bone_SetParentSpacePos, Model_Bone_GetParentSpacePos_OutV3,
                      Model_Bone_SetYAxis, Model_Bone_GetYAxis_OutV3, Model_Bone_SetZAxis,
                      Model_Bone_GetZAxis_OutV3, Model_Bone_SetUserData,
                      Model_Bone_GetUserData_OutV3, Model_Bone_Delete,
                      Model_Bone_Delete_PreserveOrder)
