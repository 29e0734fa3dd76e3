// ModelClass bones: the default pose of up to 64 bones and their hierarchy.
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/MessageQueue.h"
#include "engine/models/ModelStructs.h"

// Default bone pose: zero position, Y axis (0,1,0) and Z axis (0,0,1). Each row's fourth value is
// zero user data, in the same layout that Bone_GetBone packs.
const BoneEntry DefaultBoneEntry = {{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// Returns the new bone's index, or -1 when kMaxBones bones already exist or an allocation fails.
int ModelClass::CreateNewBone(const char16_t* name) {
  if (m_BoneCount >= kMaxBones) {
    if (m_pMessageQueue)
      m_pMessageQueue->Insert(u"ModelClass::CreateNewBone: The maximum number of bones is reached.\n");
    return -1;
  }
  // The array for all kMaxBones slots is allocated with the first bone, so later bones never move
  // it.
  if (!m_Bones) m_Bones = new (std::nothrow) ModelBone[kMaxBones];
  // A null name is stored as an empty copy. If the array allocation failed, the copy is skipped,
  // so both failures lead to the same message.
  char16_t* copy = m_Bones ? DuplicateText(name ? name : u"") : nullptr;
  if (!copy) {
    if (m_pMessageQueue) m_pMessageQueue->Insert(u"ModelClass::CreateNewBone: Could not allocate a new bone.\n");
    return -1;
  }
  // The slot is reset first, so the new bone starts from ModelBone's defaults and not from
  // whatever a deleted bone left there.
  m_Bones[m_BoneCount] = ModelBone{};
  m_Bones[m_BoneCount].Name = copy;
  return m_BoneCount++;
}

// Moves the last bone into the freed slot, which gives the last bone the index bone. Unlike
// DeleteBone_PreserveOrder, this does not renumber parent indices or vertex bone data.
void ModelClass::DeleteBone(int bone) {
  if (!CheckBone(u"DeleteBone", bone)) return;
  // The name is freed before the slot is overwritten. The emptied last slot is then reset, so the
  // moved name pointer is held in one slot only.
  delete[] m_Bones[bone].Name;
  m_Bones[bone] = m_Bones[m_BoneCount - 1];
  m_Bones[--m_BoneCount] = ModelBone{};
}

// Shifts every later bone down by one index and renumbers each reference to them, both in parents
// and in vertices.
void ModelClass::DeleteBone_PreserveOrder(int bone) {
  if (!CheckBone(u"DeleteBone_PreserveOrder", bone)) return;
  delete[] m_Bones[bone].Name;
  for (int i = bone; i + 1 < m_BoneCount; ++i) m_Bones[i] = m_Bones[i + 1];
  m_Bones[--m_BoneCount] = ModelBone{};
  for (int i = 0; i < m_BoneCount; ++i) {
    ModelBone& b = m_Bones[i];
    // Children of the deleted bone become roots and lose their parent-space offset; parents with a
    // higher index drop by one.
    if (b.ParentIndex == bone) {
      b.ParentIndex = -1;
      b.ParentSpacePos = {};
    } else if (b.ParentIndex > bone) {
      --b.ParentIndex;
    }
  }
  // The fourth bone-data float of each vertex holds its bone index. Deleting bone 2 turns a W of 2
  // into (0,0,0,-1) and a W of 3 into 2. Only parts where some vertex changed are marked for
  // rebuild.
  const float d = float(bone);
  for (int p = 0; p < m_PartCount; ++p) {
    ModelPart& part = m_Parts[p];
    bool changed = false;
    for (int i = 0; i < part.VertexCount; ++i) {
      float* bd = part.Vertices[i].Data + ModelVertex::kBoneData;
      if (bd[3] == d) {
        bd[0] = bd[1] = bd[2] = 0;
        bd[3] = -1;
        changed = true;
      } else if (bd[3] > d) {
        bd[3] -= 1;
        changed = true;
      }
    }
    if (changed) PartHasBeenModified(p);
  }
}

// Exchanges two bones and every reference to them, so children and vertices stay attached to the
// same bone data under its new index.
void ModelClass::SwapBoneHierarchyOrder(int boneA, int boneB) {
  if (!CheckBone(u"SwapBoneHierarchyOrder", boneA) || !CheckBone(u"SwapBoneHierarchyOrder", boneB))
    return;
  std::swap(m_Bones[boneA], m_Bones[boneB]);
  for (int i = 0; i < m_BoneCount; ++i) {
    int& parent = m_Bones[i].ParentIndex;
    // The else keeps a parent that was just set to boneB from being swapped straight back.
    if (parent == boneA) parent = boneB;
    else if (parent == boneB) parent = boneA;
  }
  const float a = float(boneA), b = float(boneB);
  for (int p = 0; p < m_PartCount; ++p) {
    ModelPart& part = m_Parts[p];
    bool changed = false;
    for (int i = 0; i < part.VertexCount; ++i) {
      float& w = part.Vertices[i].Data[ModelVertex::kBoneData + 3];
      // The match uses the truncated index, but the store writes the exact other index. With boneA
      // 1 and boneB 4, a W of 1.7 becomes 4.
      float index = std::trunc(w);  // the bone index as the shaders read it
      if (index == a) w = b, changed = true;
      else if (index == b) w = a, changed = true;
    }
    if (changed) PartHasBeenModified(p);
  }
}

// Returns an empty string, never null, both for a bad index and for a bone without a name.
const char16_t* ModelClass::GetBoneName(int bone) {
  if (!CheckBone(u"GetBoneName", bone)) return u"";
  return m_Bones[bone].Name ? m_Bones[bone].Name : u"";
}

void ModelClass::SetBoneName(int bone, const char16_t* name) {
  if (!CheckBone(u"SetBoneName", bone)) return;
  // The copy is made before the old name is freed, so a failed copy keeps the old name, and
  // passing the bone's current name works.
  char16_t* copy = DuplicateText(name ? name : u"");
  if (!copy) {
    if (m_pMessageQueue) m_pMessageQueue->Insert(u"SetBoneName: Access violation while duplicating the new name.\n");
    return;
  }
  delete[] m_Bones[bone].Name;
  m_Bones[bone].Name = copy;
}

// The parent index is stored without any range check. The getter returns -1 both for a bad bone
// and for a stored -1.
void ModelClass::Bone_SetParentIndex(int bone, int parent) {
  if (ModelBone* b = BoneFor(u"Bone_SetParentIndex", bone)) b->ParentIndex = parent;
}
int ModelClass::Bone_GetParentIndex(int bone) {
  ModelBone* b = BoneFor(u"Bone_GetParentIndex", bone);
  return b ? b->ParentIndex : -1;
}
void ModelClass::Bone_SetLength(int bone, float length) {
  if (ModelBone* b = BoneFor(u"Bone_SetLength", bone)) b->Length = length;
}
// A bad index returns a length of 0.
float ModelClass::Bone_GetLength(int bone) {
  ModelBone* b = BoneFor(u"Bone_GetLength", bone);
  return b ? b->Length : 0.0f;
}

// Each expansion defines a setter that stores x, y, z and a getter that returns a zero vector for
// a bad index. Name also builds the operation name used in messages.
#define BONE_VECTOR(Name, Field)                                             \
  void ModelClass::Bone_Set##Name(int bone, float x, float y, float z) {    \
    if (ModelBone* b = BoneFor(u"Bone_Set" #Name, bone)) b->Field = {x, y, z}; \
  }                                                                          \
  ModelFloat3 ModelClass::Bone_Get##Name(int bone) {                         \
    ModelBone* b = BoneFor(u"Bone_Get" #Name, bone);                         \
    return b ? b->Field : ModelFloat3{};                                     \
  }
BONE_VECTOR(ObjectSpacePos, ObjectSpacePos)
BONE_VECTOR(ParentSpacePos, ParentSpacePos)
BONE_VECTOR(YAxis, YAxis)
BONE_VECTOR(ZAxis, ZAxis)
BONE_VECTOR(UserData, UserData)
#undef BONE_VECTOR

#define BONE_SINGLE(Name, Member)                                   \
  void ModelClass::Bone_Set##Name(int bone, float value) {          \
    if (ModelBone* b = BoneFor(u"Bone_Set" #Name, bone)) b->Member = value; \
  }
BONE_SINGLE(ObjectSpacePosX, ObjectSpacePos.X)
BONE_SINGLE(ObjectSpacePosY, ObjectSpacePos.Y)
BONE_SINGLE(ObjectSpacePosZ, ObjectSpacePos.Z)
BONE_SINGLE(ParentSpaceX, ParentSpacePos.X)
BONE_SINGLE(ParentSpaceY, ParentSpacePos.Y)
BONE_SINGLE(ParentSpaceZ, ParentSpacePos.Z)
BONE_SINGLE(YAxisX, YAxis.X)
BONE_SINGLE(YAxisY, YAxis.Y)
BONE_SINGLE(YAxisZ, YAxis.Z)
BONE_SINGLE(ZAxisX, ZAxis.X)
BONE_SINGLE(ZAxisY, ZAxis.Y)
BONE_SINGLE(ZAxisZ, ZAxis.Z)
BONE_SINGLE(UserDataX, UserData.X)
BONE_SINGLE(UserDataY, UserData.Y)
BONE_SINGLE(UserDataZ, UserData.Z)
#undef BONE_SINGLE

BoneEntry ModelClass::Bone_GetBone(int bone) {
  // An invalid index returns an all-zero entry, not DefaultBoneEntry, so both axes come back as
  // zero.
  ModelBone* b = BoneFor(u"Bone_GetBone", bone);
  if (!b) return BoneEntry{};
  // Each row is a position or axis whose fourth value is one UserData component: X goes with the
  // position, Y with the Y axis and Z with the Z axis.
  return {{{b->ObjectSpacePos.X, b->ObjectSpacePos.Y, b->ObjectSpacePos.Z, b->UserData.X},
           {b->YAxis.X, b->YAxis.Y, b->YAxis.Z, b->UserData.Y},
           {b->ZAxis.X, b->ZAxis.Y, b->ZAxis.Z, b->UserData.Z}}};
}
