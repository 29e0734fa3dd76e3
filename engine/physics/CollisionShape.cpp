/*
 * Builds and maintains engine records that wrap Bullet collision shapes. The constructor takes
 * ownership of the Bullet shape and deletes it on every failure path, so the caller must not use
 * that pointer again after a null return. Inertia per unit mass is cached in the record and
 * recomputed only after m_LocalInertiaUpToDate is cleared, which replacing or rescaling a shape
 * does. Marking a shape modified and replacing it both reach every compound that holds the shape
 * as a child, found by scanning all records. ModifiedCompound keeps per-child unit scalings and
 * origins, so an axis scaled to 0 and back restores its children.
 */
#include "engine/physics/CollisionShape.h"

#include "engine/core/EngineCore.h"
#include "engine/core/ListNode.h"
#include "engine/core/MessageQueue.h"

CollisionShape_Struct* GeneralCollisionShapeConstructor(EngineCore& engine, int type, btCollisionShape* shape,
                                                        CPUSurface_Struct* surface) {
  MessageQueue* queue = engine.m_pMessageQueue;
  if (!shape) {
    queue->Insert(u"GeneralCollisionShapeConstructor: Could not allocate memory for the shape in Bullet.");
    return nullptr;
  }
  if (!engine.m_Running) {
    queue->Insert(u"You can't create a collision shape before starting the engine.");
    delete shape;
    return nullptr;
  }
  CollisionShape_Struct* record = engine.CollisionShape_GetMemory();
  // A record that cannot be appended is handed back with CollisionShape_Delete, and the shape is
  // then freed below.
  if (record && !engine.CollisionShape_Append(record)) {
    engine.CollisionShape_Delete(record);
    record = nullptr;
  }
  if (!record) {
    delete shape;
    return nullptr;
  }
  record->m_Type = type;
  record->m_pCPUSurface = surface;
  record->m_pShape = shape;
  // The user pointer leads from the Bullet shape back to its record; setLocalScaling relies on it
  // to clear inertia caches.
  shape->setUserPointer(record);
  if (surface) {
    // The surface counts this shape as a user and lists it among its height-field shapes.
    ++surface->Header.UseCount;
    ListNode_PushFront(&record->m_HeightFieldNode, record, &surface->m_pHeightFieldShapes);
  }
  return record;
}

btVector3 CollisionShape_GetInertiaPerMass(CollisionShape_Struct* shape) {
  if (!shape->m_LocalInertiaUpToDate && shape->m_pShape) {
    btVector3 inertia(0, 0, 0);
    // Computed at mass 1, so callers scale the result linearly by the real mass. A record with no
    // shape just returns its stored values.
    shape->m_pShape->calculateLocalInertia(1.0f, inertia);
    for (int axis = 0; axis < 3; ++axis) shape->m_LocalInertiaPerMass[axis] = inertia[axis];
    shape->m_LocalInertiaUpToDate = 1;
  }
  return btVector3(shape->m_LocalInertiaPerMass[0], shape->m_LocalInertiaPerMass[1], shape->m_LocalInertiaPerMass[2]);
}

namespace {

// Calls visit(compound record, library compound, child index) for every place where a compound
// holds the library shape.
template <class Visit>
void ForEachCompoundHolding(EngineCore& engine, const btCollisionShape* shape, Visit&& visit) {
  StructCollection& shapes = engine.m_CollisionShapes;
  for (int i = 0; i < shapes.m_Count; ++i) {
    auto* record = shapes.Get<CollisionShape_Struct>(i);
    // Skips empty slots and any record that is not a live Bullet compound.
    if (!record || record->m_Type != kShapeCompound || !record->m_pShape || !record->m_pShape->isCompound()) continue;
    auto* compound = static_cast<btCompoundShape*>(record->m_pShape);
    for (int child = 0; child < compound->getNumChildShapes(); ++child)
      if (compound->getChildShape(child) == shape) visit(record, compound, child);
  }
}

void PushModified(EngineCore& engine, CollisionShape_Struct* shape) {
  // Only shapes that are in use get queued, and the Linked check keeps a shape from being pushed
  // onto the list twice.
  if (shape->Header.UseCount > 0 && !shape->m_ModifiedNode.Linked)
    ListNode_PushFront(&shape->m_ModifiedNode, shape, &engine.m_pModifiedCollisionShapes);
}

}  // namespace

void CollisionShape_MarkAsModified(EngineCore& engine, CollisionShape_Struct* shape) {
  PushModified(engine, shape);
  // A compound keeps its children's bounds; a child that changed would otherwise be missed by
  // the broadphase and by the compound's own tree.
  if (!shape->m_IsPartOfCompound || !shape->m_pShape) return;
  ForEachCompoundHolding(engine, shape->m_pShape, [&](CollisionShape_Struct* record, btCompoundShape* compound, int child) {
    // Reapplying the unchanged transform makes Bullet recompute the child's bounds, and true also
    // recalculates the compound's local bounds.
    compound->updateChildTransform(child, compound->getChildTransform(child), true);
    record->m_LocalInertiaUpToDate = 0;
    PushModified(engine, record);
  });
}

void CollisionShape_ReplaceShape(EngineCore& engine, CollisionShape_Struct* record, btCollisionShape* shape) {
  btCollisionShape* old = record->m_pShape;
  // Rigid bodies and compounds are all moved to the new shape before the old one is deleted at the
  // end.
  shape->setUserPointer(record);
  record->m_pShape = shape;
  record->m_LocalInertiaUpToDate = 0;
  for (ListNode* node = record->m_pRigidBodies; node; node = node->pNext) {
    auto* body = static_cast<RigidBody_Struct*>(node->pOwner);
    if (body && body->m_pBody) body->m_pBody->setCollisionShape(shape);
  }
  if (record->m_IsPartOfCompound && old) {
    ForEachCompoundHolding(engine, old, [&](CollisionShape_Struct* holder, btCompoundShape* compound, int child) {
      // Swaps the child pointer in place, so the child keeps its transform within the compound.
      compound->getChildList()[child].m_childShape = shape;
      compound->updateChildTransform(child, compound->getChildTransform(child), true);
      holder->m_LocalInertiaUpToDate = 0;
    });
  }
  delete old;
}

void ModifiedCompound::AddChild(const btTransform& transform, btCollisionShape* child) {
  // What the child would be at compound scaling 1; an axis scaled to 0 keeps the child as given.
  btVector3 unitScaling = child->getLocalScaling();
  btVector3 unitOrigin = transform.getOrigin();
  for (int axis = 0; axis < 3; ++axis) {
    // For example, with compound scaling (2,0,1), child scaling (4,5,6) and origin (2,3,4), the
    // unit scaling is (2,5,6) and the unit origin is (1,3,4).
    if (m_localScaling[axis] == 0) continue;
    unitScaling[axis] /= m_localScaling[axis];
    unitOrigin[axis] /= m_localScaling[axis];
  }
  m_UnitScalings.push_back(unitScaling);
  m_UnitOrigins.push_back(unitOrigin);
  addChildShape(transform, child);
}

void ModifiedCompound::setLocalScaling(const btVector3& scaling) {
  const btVector3 old = m_localScaling;
  // Only children added through AddChild have unit values. Any others are only scaled in
  // proportion and stay at 0 once an axis reaches 0.
  const int tracked = m_UnitScalings.size();
  for (int i = 0; i < m_children.size(); ++i) {
    btCollisionShape* child = m_children[i].m_childShape;
    btTransform transform = m_children[i].m_transform;
    btVector3 childScaling = child->getLocalScaling();
    btVector3 origin = transform.getOrigin();
    for (int axis = 0; axis < 3; ++axis) {
      if (old[axis] != 0) {
        // For example, scaling from 2 to 3 turns a child scaling of 4 into 6 and an origin of 1
        // into 1.5.
        childScaling[axis] = childScaling[axis] * scaling[axis] / old[axis];
        origin[axis] = origin[axis] * scaling[axis] / old[axis];
      } else if (i < tracked) {
        // The current values are 0 on this axis; start again from the unit ones.
        childScaling[axis] = m_UnitScalings[i][axis] * scaling[axis];
        origin[axis] = m_UnitOrigins[i][axis] * scaling[axis];
      }
      // Refreshing the unit values after every nonzero rescale lets a later rescale from 0 restore
      // the child.
      if (i < tracked && scaling[axis] != 0) {
        m_UnitScalings[i][axis] = childScaling[axis] / scaling[axis];
        m_UnitOrigins[i][axis] = origin[axis] / scaling[axis];
      }
    }
    child->setLocalScaling(childScaling);
    if (auto* record = static_cast<CollisionShape_Struct*>(child->getUserPointer())) record->m_LocalInertiaUpToDate = 0;
    transform.setOrigin(origin);
    // False skips the per-child bounds update; one recalculateLocalAabb after the loop covers all
    // children.
    updateChildTransform(i, transform, false);
  }
  m_localScaling = scaling;
  recalculateLocalAabb();
}
