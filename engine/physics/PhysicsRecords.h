// The records of rigid bodies and constraints. A physics object's user pointer is its record
// (whose first member is the StructHeader), so the contact queries and the world's walks find
// the engine record of every library body.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"
#include "engine/physics/CollisionShapeRecords.h"

// A rigid body (type code 12). Its use counter counts the constraints that join it plus the
// instances that follow it.
struct RigidBody_Struct {
  StructHeader Header;
  btRigidBody* m_pBody = nullptr;             // owned
  CollisionShape_Struct* m_pShape = nullptr;  // holds one use of the shape
  unsigned char m_Dynamic = 0;                // 1 for dynamic bodies, 0 for static and kinematic
  float m_LinearMass = 0.0f;                  // the mass given to the library
  float m_LocalInertia[3] = {};               // the local inertia given to the library
  ListNode m_ShapeNode;                       // in the collision shape's list of bodies
  ListNode* m_pFollowingInstances = nullptr;  // head of the instances that follow the body
  int32_t m_BodyUserData[8] = {};             // the host's own values
};

// A constraint (type code 11) joining body A to the world or to body B.
struct Constraint_Struct {
  StructHeader Header;
  int m_Type = 0;  // 0 PointToPoint_1, 1 PointToPoint_2, 2 Hinge_1, 3 Hinge_2 (4 .. 9 never made)
  RigidBody_Struct* m_pBodyA = nullptr;        // holds one use
  RigidBody_Struct* m_pBodyB = nullptr;        // null for the one-body types; one use when set
  btTypedConstraint* m_pConstraint = nullptr;  // owned
};
