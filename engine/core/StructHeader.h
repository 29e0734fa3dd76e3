// The four fields every engine record of the 13 kinds begins with.
#pragma once

// Reference type codes, as Engine_GetTypeFromID reports them.
enum ReferenceType : int {
  RefType_None = 0,
  RefType_Texture = 1,
  RefType_DrawSurface = 2,
  RefType_Instance = 3,
  RefType_Model = 4,
  RefType_Camera = 5,
  RefType_Shader = 6,
  RefType_LightSource = 7,
  RefType_CPUSurface = 8,
  RefType_SoundBuffer = 9,
  RefType_BoneFrame = 10,
  RefType_Constraint = 11,
  RefType_RigidBody = 12,
  RefType_CollisionShape = 13,
};

struct StructHeader {
  int Index = 0;           // place in its kind's dense list
  int UseCount = 0;        // how many other objects use this record; Delete refuses while not 0
  int ID = 0;              // the record's reference number
  void* pNext = nullptr;   // next record on the kind's free list while free
};
