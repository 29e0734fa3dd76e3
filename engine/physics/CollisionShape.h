// What the physics families share of collision-shape records: the type codes, the common
// constructor behind every creator, the cached inertia per mass, the mark that makes the bodies
// on a changed shape refresh their contacts, and the engine's compound class.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/physics/CollisionShapeRecords.h"

class EngineCore;
struct CPUSurface_Struct;

// The Type field of CollisionShape_Struct (shared with the models' shape descriptions).
enum CollisionShapeType : int {
  kShapeBox = 0,
  kShapeSphere = 1,
  kShapeStaticPlane = 2,
  kShapeCylinder = 3,
  kShapeCapsule = 4,
  kShapeCone = 5,
  kShapeHeightField = 6,
  kShapeCompound = 7,
  kShapeConvexHull = 8,
};

// A new record in the collection for a library shape the caller built (the record then owns
// it), holding one use of the surface when one is given. Null after a message: no shape, the
// engine not running, or no record; a refused shape is deleted.
CollisionShape_Struct* GeneralCollisionShapeConstructor(EngineCore& engine, int type, btCollisionShape* shape,
                                                        CPUSurface_Struct* surface);

// The shape's local inertia for mass 1, computed once after each change of the shape.
btVector3 CollisionShape_GetInertiaPerMass(CollisionShape_Struct* shape);

// After a change of a shape that bodies or compounds may use: the bodies on it (and on the
// compounds holding it, whose bounds are brought up to date) refresh their contacts at the
// next step. A shape nothing uses is not listed.
void CollisionShape_MarkAsModified(EngineCore& engine, CollisionShape_Struct* shape);

// Puts a new library shape in place of the record's own and deletes the old one: the user
// pointer, the bodies built on the record and the compounds holding it all move to the new one.
void CollisionShape_ReplaceShape(EngineCore& engine, CollisionShape_Struct* record, btCollisionShape* shape);

// The engine's compound: scaling it scales each child's own scaling and position with it, so
// scaling by S1 and then by S2 leaves the children as one scaling by S2 would.
class ModifiedCompound : public btCompoundShape {
 public:
  ModifiedCompound() : btCompoundShape(true) {}

  // Adds a child placed for the compound's current scaling.
  void AddChild(const btTransform& transform, btCollisionShape* child);
  void setLocalScaling(const btVector3& scaling) override;

 private:
  // Each child's scaling and position at compound scaling 1, for axes where the compound's
  // scaling is 0 and the current values no longer tell them.
  btAlignedObjectArray<btVector3> m_UnitScalings;
  btAlignedObjectArray<btVector3> m_UnitOrigins;
};
