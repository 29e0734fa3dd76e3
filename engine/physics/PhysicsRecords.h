// The records of the physics kinds as the engine core reaches them: the common header and the
// fields that reference counting, resource release and the debug report read. A physics
// object's user pointer is its record's StructHeader.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"

struct CPUSurface_Struct;
struct CollisionShape_Struct;

struct RigidBody_Struct {
  StructHeader Header;
  btRigidBody* m_pBody = nullptr;
  CollisionShape_Struct* m_pShape = nullptr;
  float m_LinearMass = 0.0f;
  float m_LocalInertia[3] = {};
  ListNode m_ShapeNode;                    // in the collision shape's list of bodies
  ListNode* m_pFollowingInstances = nullptr;
};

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

struct Constraint_Struct {
  StructHeader Header;
  int m_Type = 0;  // 0 PointToPoint_1 .. 9 6DOF_2
  RigidBody_Struct* m_pBodyA = nullptr;
  RigidBody_Struct* m_pBodyB = nullptr;
  btTypedConstraint* m_pConstraint = nullptr;
};
