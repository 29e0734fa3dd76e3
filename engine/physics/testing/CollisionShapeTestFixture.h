// Tests of the shape and world methods through Invoke on a started control, with bodies of the
// tests' own built on the shapes' records the way the body family ties them in: the record is
// on the shape's body list and holds one use of it.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/ListNode.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/testing/RigidBodyTestFixture.h"

class ShapeTest : public BodyTest {
 protected:
  void TearDown() override {
    for (auto& body : m_Bodies) {
      m_Ctrl->m_EngineCore.m_pDynamicsWorld->removeRigidBody(body->m_pBody);
      ListNode_Unlink(&body->m_ShapeNode, &body->m_pShape->m_pRigidBodies);
      --body->m_pShape->Header.UseCount;
      delete body->m_pBody;
    }
    m_Bodies.clear();
    BodyTest::TearDown();
  }

  CollisionShape_Struct* Record(int id) { return m_Ctrl->m_EngineCore.PointerFromID<CollisionShape_Struct>(id); }

  // A body on the shape at the position; static for mass 0.
  btRigidBody* AddBody(int shape, float mass, const btVector3& position) {
    CollisionShape_Struct* record = Record(shape);
    const btVector3 inertia = mass > 0 ? CollisionShape_GetInertiaPerMass(record) * mass : btVector3(0, 0, 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, record->m_pShape, inertia);
    info.m_startWorldTransform.setOrigin(position);
    auto body = std::make_unique<RigidBody_Struct>();
    body->m_pBody = new btRigidBody(info);
    body->m_pShape = record;
    ++record->Header.UseCount;
    ListNode_PushFront(&body->m_ShapeNode, body.get(), &record->m_pRigidBodies);
    m_Ctrl->m_EngineCore.m_pDynamicsWorld->addRigidBody(body->m_pBody);
    m_Bodies.push_back(std::move(body));
    return m_Bodies.back()->m_pBody;
  }

  static bool Listed(const ListNode* head, const void* owner) {
    for (; head; head = head->pNext)
      if (head->pOwner == owner) return true;
    return false;
  }

  std::array<float, 16> Registers() const {
    std::array<float, 16> r;
    for (int i = 0; i < 16; ++i) r[size_t(i)] = m_Ctrl->m_Registers[i];
    return r;
  }
  void FillRegisters() {
    for (float& r : m_Ctrl->m_Registers) r = 7.0f;
  }

  std::vector<std::unique_ptr<RigidBody_Struct>> m_Bodies;
};
