// The records of the physics kinds as the engine core reaches them: the common header and the
// fields that reference counting, resource release and the debug report read. A physics
// object's user pointer is its record's StructHeader.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"
#include "engine/physics/CollisionShapeRecords.h"

struct RigidBody_Struct {
  StructHeader Header;
  btRigidBody* m_pBody = nullptr;
  CollisionShape_Struct* m_pShape = nullptr;
  float m_LinearMass = 0.0f;
  float m_LocalInertia[3] = {};
  ListNode m_ShapeNode;                    // in the collision shape's list of bodies
  ListNode* m_pFollowingInstances = nullptr;
};

struct Constraint_Struct {
  StructHeader Header;
  int m_Type = 0;  // 0 PointToPoint_1 .. 9 6DOF_2
  RigidBody_Struct* m_pBodyA = nullptr;
  RigidBody_Struct* m_pBodyB = nullptr;
  btTypedConstraint* m_pConstraint = nullptr;
};
