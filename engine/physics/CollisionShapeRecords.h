// The record of a collision shape: its type, the physics shape, its inertia per mass and the
// lists that tie it to bodies, compounds and the CPU surface of a height field.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"

struct CPUSurface_Struct;

struct CollisionShape_Struct {
  StructHeader Header;
  int m_Type = 0;  // 0 Box .. 8 ConvexHull
  CPUSurface_Struct* m_pCPUSurface = nullptr;
  btCollisionShape* m_pShape = nullptr;
  float m_LocalInertiaPerMass[3] = {};
  unsigned char m_LocalInertiaUpToDate = 0;
  unsigned char m_IsPartOfCompound = 0;
  ListNode* m_pRigidBodies = nullptr;
  ListNode m_HeightFieldNode;              // in the CPU surface's list of height-field shapes
  ListNode m_ModifiedNode;                 // in the engine's list of modified shapes
};
