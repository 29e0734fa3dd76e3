/*
 * Collects physics contacts into a growable array. The physics library calls addSingleResult once
 * per contact point; it turns the two collision objects into engine reference numbers and copies
 * the point's position, normal and impulse in through Append. Clear empties the buffer between
 * queries while keeping its storage, and Release frees it.
 */
#include "engine/core/ContactBuffer.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/core/StructHeader.h"

ContactBuffer::ContactBuffer() {
  m_collisionFilterGroup = 1;
  // A mask of -1 has every bit set, so no filter group is excluded.
  m_collisionFilterMask = -1;
}

ContactBuffer::~ContactBuffer() { Release(); }

void ContactBuffer::Release() {
  // Only storage this buffer allocated itself is deleted.
  if (m_OwnsStorage) delete[] m_pEntries;
  m_pEntries = nullptr;
  m_OwnsStorage = false;
  m_Count = 0;
  m_Capacity = 0;
}

void ContactBuffer::Append(const ContactBufferEntry& entry) {
  // Capacity goes 0, 1, 2, 4 and so on. Past INT_MAX / 2, or when allocation fails, the entry is
  // dropped and the old storage stays.
  if (m_Count == m_Capacity) {
    if (m_Capacity > INT_MAX / 2) return;
    int newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    auto* grown = new (std::nothrow) ContactBufferEntry[newCapacity];
    if (!grown) return;
    std::copy(m_pEntries, m_pEntries + m_Count, grown);
    if (m_OwnsStorage) delete[] m_pEntries;
    m_pEntries = grown;
    m_Capacity = newCapacity;
    m_OwnsStorage = true;
  }
  m_pEntries[m_Count++] = entry;
}

static int ReferenceOf(const btCollisionObjectWrapper* wrap) {
  // A missing wrapper, object or user pointer gives 0, the entry's value for none.
  if (!wrap || !wrap->getCollisionObject()) return 0;
  auto* header = static_cast<const StructHeader*>(wrap->getCollisionObject()->getUserPointer());
  return header ? header->ID : 0;
}

btScalar ContactBuffer::addSingleResult(btManifoldPoint& cp,
                                        const btCollisionObjectWrapper* colObj0Wrap, int, int,
                                        const btCollisionObjectWrapper* colObj1Wrap, int, int) {
  ContactBufferEntry e;
  e.BodyA = ReferenceOf(colObj0Wrap);
  e.BodyB = ReferenceOf(colObj1Wrap);
  const btVector3& p = cp.m_positionWorldOnB;
  const btVector3& n = cp.m_normalWorldOnB;
  // All four components are copied, w included.
  e.PositionOnB[0] = p.x(); e.PositionOnB[1] = p.y(); e.PositionOnB[2] = p.z(); e.PositionOnB[3] = p.w();
  e.NormalOnB[0] = n.x(); e.NormalOnB[1] = n.y(); e.NormalOnB[2] = n.z(); e.NormalOnB[3] = n.w();
  e.Impulse = cp.m_appliedImpulse;
  Append(e);
  return 0;
}
