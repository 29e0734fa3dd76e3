// The CollisionShape_ methods of the primitive shapes, height fields and compounds: creation
// with argument checks, deletion, scaling, inertia per mass, dimensions and compound children.
#include <initializer_list>
#include <utility>

#include "engine/core/DispatchMap.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/CollisionShapeAPI.h"
#include "engine/physics/HeightField.h"

namespace {

// Queues "<method>: <name> must be greater than zero." for the first value that is not (a value
// that is not a number is not greater either).
bool AllPositive(MessageQueue& queue, const char16_t* method,
                 std::initializer_list<std::pair<float, const char16_t*>> values) {
  // Values are checked in list order, and the loop stops at the first failure, so only one message
  // is queued. For example, box sizes (1, -1, 0) report HalfHeight and never reach HalfDepth.
  for (const auto& [value, name] : values) {
    // This is a negated comparison so that a NaN also fails, because every comparison with NaN is
    // false; value <= 0 would let a NaN through.
    if (!(value > 0)) {
      queue.InsertFormatted(u"%s: %s must be greater than zero.", method, name);
      return false;
    }
  }
  return true;
}

// A creator of a primitive: the running check, the size checks in order, then the shape.
template <class Make>
int CreateChecked(CQUELMCtrl& ctrl, const char16_t* method, int type,
                  std::initializer_list<std::pair<float, const char16_t*>> values, Make&& make) {
  // The running check comes first and short-circuits, so a stopped engine reports only that. On
  // any refusal make is never called, so no library shape is allocated.
  if (ctrl.NotRunning(method) || !AllPositive(ctrl.Queue(), method, values)) return 0;
  // make() runs only here. If the record is refused, the constructor has already deleted the shape
  // and CreateShapeRecord hands back 0.
  return CreateShapeRecord(ctrl, type, make());
}

// The dimension getters: which types each accepts, the component of the library's implicit
// dimensions it returns, and its refusal.
struct DimensionGetter {
  const char16_t* Method;
  // Indexed by CollisionShapeType. For example, the box, cylinder and cone getters set bits 0, 3
  // and 5, which gives the mask 1 + 8 + 32 = 41.
  unsigned Types;  // bit n accepts type n
  // Index into the library's implicit dimensions: 0, 1 and 2 for x, y and z.
  int Component;
  const char16_t* Refusal;
};
// A shift by a negative count, or by 32 or more, is undefined for a 32-bit unsigned, so
// GetDimension checks the type range before calling this.
constexpr unsigned Bit(int type) { return 1u << type; }
// A capsule keeps its radius in x and its half height in y. A capsule made with (0.5, 1) therefore
// answers 0.5 here and 1 through kHalfHeight.
constexpr DimensionGetter kRadius{u"CollisionShape_GetRadius", Bit(kShapeSphere) | Bit(kShapeCapsule), 0,
                                  u"CollisionShape_GetRadius: CollisionShape is not a sphere or capsule."};
constexpr DimensionGetter kHalfWidth{u"CollisionShape_GetHalfWidth", Bit(kShapeBox) | Bit(kShapeCylinder) | Bit(kShapeCone), 0,
                                     u"CollisionShape_GetHalfWidth: CollisionShape is not a box, cone or cylinder."};
constexpr DimensionGetter kHalfHeight{
    u"CollisionShape_GetHalfHeight", Bit(kShapeBox) | Bit(kShapeCylinder) | Bit(kShapeCapsule) | Bit(kShapeCone), 1,
    u"CollisionShape_GetHalfHeight: CollisionShape is not a box, cone, cylinder or capsule."};
constexpr DimensionGetter kHalfDepth{u"CollisionShape_GetHalfDepth", Bit(kShapeBox) | Bit(kShapeCylinder) | Bit(kShapeCone), 2,
                                     u"CollisionShape_GetHalfDepth: CollisionShape is not a box, cone or cylinder."};

// Returns -1 for every refusal, whether the lookup failed or the type is outside the getter's
// mask. Only the queued message tells the two cases apart.
float GetDimension(CQUELMCtrl& ctrl, const DimensionGetter& getter, int id) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", id};
  if (!LookUpShapes(ctrl, getter.Method, s)) return -1.0f;
  // The range test runs before Bit so that an unknown type never causes an undefined shift. Such a
  // type is refused like any other type outside the mask.
  if (s.p->m_Type < 0 || s.p->m_Type > 31 || !(getter.Types & Bit(s.p->m_Type))) {
    ctrl.Queue().Insert(getter.Refusal);
    return -1.0f;
  }
  // Every accepted type is one of the library's implicit convex shapes.
  const auto* shape = static_cast<const btConvexInternalShape*>(s.p->m_pShape);
  // Boxes and cylinders keep their half extents less the collision margin. A box made with
  // HalfWidth 1 therefore answers 1 - margin, not 1.
  return shape->getImplicitShapeDimensions()[getter.Component];
}

// Reads the 3x3 rotation from elements 0-2, 4-6 and 8-10 of the 4x4 block, and the position from
// elements 12-14. A child added at (1, 2, 3) with axes (1,0,0) and (0,1,0) reads back with
// registers 12-14 equal to 1, 2, 3.
btTransform TransformFromAxes(Float3 position, Float3 xAxis, Float3 yAxis) {
  const PhysicsTransformBlock block = MakeSystemFromAxes(position, xAxis, yAxis);
  const float* m = block.m;
  return btTransform(btMatrix3x3(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]),
                     btVector3(m[12], m[13], m[14]));
}

}  // namespace

// Uses plain LookUp rather than LookUpShapes, so a record left without its library shape can still
// be deleted.
void CQUELMCtrl::CollisionShape_Delete(int CollisionShape) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", CollisionShape};
  if (!LookUp(u"CollisionShape_Delete", s)) return;
  m_EngineCore.CollisionShape_Delete(s.p);
}

int CQUELMCtrl::CollisionShape_Create_Box(float HalfWidth, float HalfHeight, float HalfDepth) {
  return CreateChecked(*this, u"CollisionShape_Create_Box", kShapeBox,
                       {{HalfWidth, u"HalfWidth"}, {HalfHeight, u"HalfHeight"}, {HalfDepth, u"HalfDepth"}},
                       [&] { return new btBoxShape(btVector3(HalfWidth, HalfHeight, HalfDepth)); });
}

int CQUELMCtrl::CollisionShape_Create_Sphere(float Radius) {
  return CreateChecked(*this, u"CollisionShape_Create_Sphere", kShapeSphere, {{Radius, u"Radius"}},
                       [&] { return new btSphereShape(Radius); });
}

// The empty list skips the size checks, so only a stopped engine refuses a plane.
int CQUELMCtrl::CollisionShape_Create_StaticPlane(float NX, float NY, float NZ, float D) {
  // The normal is used as given, not normalised.
  return CreateChecked(*this, u"CollisionShape_Create_StaticPlane", kShapeStaticPlane, {},
                       [&] { return new btStaticPlaneShape(btVector3(NX, NY, NZ), D); });
}

int CQUELMCtrl::CollisionShape_Create_Cylinder(float HalfWidth, float HalfHeight, float HalfDepth) {
  return CreateChecked(*this, u"CollisionShape_Create_Cylinder", kShapeCylinder,
                       {{HalfWidth, u"HalfWidth"}, {HalfHeight, u"HalfHeight"}, {HalfDepth, u"HalfDepth"}},
                       [&] { return new btCylinderShape(btVector3(HalfWidth, HalfHeight, HalfDepth)); });
}

// The library takes the full height of capsules and cones.
int CQUELMCtrl::CollisionShape_Create_Capsule(float Radius, float HalfHeight) {
  // The height is doubled before the check, so the message names Height. HalfHeight -1 becomes -2
  // and is reported as Height; HalfHeight 0.5 gives the library a height of 1.
  const float height = 2.0f * HalfHeight;
  return CreateChecked(*this, u"CollisionShape_Create_Capsule", kShapeCapsule, {{Radius, u"Radius"}, {height, u"Height"}},
                       [&] { return new btCapsuleShape(Radius, height); });
}

int CQUELMCtrl::CollisionShape_Create_Cone(float Radius, float HalfHeight) {
  // Same doubling as the capsule: the cone case (1, -2) sends -4 to the check.
  const float height = 2.0f * HalfHeight;
  return CreateChecked(*this, u"CollisionShape_Create_Cone", kShapeCone, {{Radius, u"Radius"}, {height, u"Height"}},
                       [&] { return new btConeShape(Radius, height); });
}

int CQUELMCtrl::CollisionShape_Create_HeightField_UsingCPUSurface(int CPUSurface, int UpDimension, int ChannelIndex,
                                                                 float HalfBoundHeight, BOOL FlipQuadEdges,
                                                                 BOOL DiamondPattern) {
  constexpr const char16_t* kMethod = u"CollisionShape_Create_HeightField_UsingCPUSurface";
  RefParam<CPUSurface_Struct> surface{u"CPUSurface", CPUSurface};
  if (!LookUp(kMethod, surface)) return 0;
  // A surface with no pixels, or with a side of zero, cannot feed a height field. This check
  // follows the lookup, so surface.p is already known to be valid.
  if (surface.p->m_Width <= 0 || surface.p->m_Height <= 0 || !surface.p->m_pPixels) {
    Queue().Insert(u"CollisionShape_Create_HeightField_UsingCPUSurface: The CPU surface is empty and can therefor not be used as a heightmap.");
    return 0;
  }
  // The unsigned cast turns negative values into large ones. One comparison therefore refuses both
  // -1 and 3 and keeps only 0, 1 and 2.
  if (unsigned(UpDimension) > 2) {
    Queue().Insert(u"CollisionShape_Create_HeightField_UsingCPUSurface: UpDimension is not from 0 to 2 for X, Y or Z.");
    return 0;
  }
  // Same cast as above: only 0 to 3 pass, and -1 is refused.
  if (unsigned(ChannelIndex) > 3) {
    Queue().Insert(u"CollisionShape_Create_HeightField_UsingCPUSurface: ChannelIndex is not from 0 to 3 for Red, Green, Blue or Alpha.");
    return 0;
  }
  // A bound that is not a number gives no box either.
  if (!(HalfBoundHeight >= 0)) {
    Queue().Insert(u"CollisionShape_Create_HeightField_UsingCPUSurface: HalfBoundHeight is negative and can therefor not crate a valid bounding box from -HalfBoundHeight to HalfBoundHeight along the up dimension.");
    return 0;
  }
  // HalfBoundHeight 0 passes the check above and gives the bound 0 to 0 along UpDimension. The
  // BOOL flags become bool by comparison with zero.
  auto* shape = new FourChannelHeightField(surface.p->m_pPixels, surface.p->m_Width, surface.p->m_Height,
                                           -HalfBoundHeight, HalfBoundHeight, UpDimension, ChannelIndex,
                                           FlipQuadEdges != 0, DiamondPattern != 0);
  // Passing the surface makes the record hold one use of it. CPUSurface_Delete is therefore
  // refused until this shape is deleted.
  return CreateShapeRecord(*this, kShapeHeightField, shape, surface.p);
}

void CQUELMCtrl::CollisionShape_SetLocalScaling(int CollisionShape, float X, float Y, float Z) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", CollisionShape};
  // The scaling values are not checked, so zero on an axis is accepted.
  if (!LookUpShapes(*this, u"CollisionShape_SetLocalScaling", s)) return;
  s.p->m_pShape->setLocalScaling(btVector3(X, Y, Z));
  // Clears the inertia cache, so the next CollisionShape_GetInertiaPerMass recomputes the inertia
  // for the new scaling.
  s.p->m_LocalInertiaUpToDate = 0;
  CollisionShape_MarkAsModified(m_EngineCore, s.p);
  // A compound scales its children, whose own bodies then need fresh contacts too.
  if (s.p->m_Type == kShapeCompound && s.p->m_pShape->isCompound()) {
    auto* compound = static_cast<btCompoundShape*>(s.p->m_pShape);
    // A child whose user pointer is null has no record to mark and is skipped. Every child with a
    // record is marked the same way as the compound.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      if (auto* child = static_cast<CollisionShape_Struct*>(compound->getChildShape(i)->getUserPointer()))
        CollisionShape_MarkAsModified(m_EngineCore, child);
  }
}

void CQUELMCtrl::CollisionShape_GetLocalScaling_OutV3(int CollisionShape) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", CollisionShape};
  const bool found = LookUpShapes(*this, u"CollisionShape_GetLocalScaling_OutV3", s);
  // Registers are cleared before the found check, so a failed lookup leaves all zeros instead of
  // the previous call's values.
  ClearRegisters();
  if (!found) return;
  const btVector3& scaling = s.p->m_pShape->getLocalScaling();
  SetRegister1(scaling.x(), scaling.y(), scaling.z(), 0.0f);
}

int CQUELMCtrl::CollisionShape_Create_Compound() {
  if (NotRunning(u"CollisionShape_Create_Compound")) return 0;
  // Only the running check applies, because a compound starts with no children and takes no sizes.
  return CreateShapeRecord(*this, kShapeCompound, new ModifiedCompound());
}

void CQUELMCtrl::CollisionShape_Compound_AddChild(int CompoundShape, int ChildShape, float Pos_X, float Pos_Y,
                                                  float Pos_Z, float XAxis_X, float XAxis_Y, float XAxis_Z,
                                                  float YAxis_X, float YAxis_Y, float YAxis_Z) {
  RefParam<CollisionShape_Struct> compound{u"CompoundShape", CompoundShape};
  RefParam<CollisionShape_Struct> child{u"ChildShape", ChildShape};
  // Both references are looked up together, and the first one that fails stops the method with its
  // message.
  if (!LookUpShapes(*this, u"CollisionShape_Compound_AddChild", compound, child)) return;
  const btCollisionShape* childShape = child.p->m_pShape;
  // The checks run in order and the first match wins. With a box as CompoundShape and a compound
  // as ChildShape, the message is about CompoundShape.
  const char16_t* refusal = nullptr;
  // The type field and the library's own test must both agree, because the static_cast below
  // relies on a compound record holding a ModifiedCompound.
  if (!compound.p->m_pShape->isCompound() || compound.p->m_Type != kShapeCompound) {
    refusal = u"CollisionShape_Compound_AddChild: CompoundShape is not a compound collision shape.";
  } else if (childShape->isCompound()) {
    refusal = u"CollisionShape_Compound_AddChild: ChildShape is also a compound collision shape. Compound shapes can not contain other compound shapes because that would make it hard for non recursive languages to get all children.";
  } else if (childShape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
    refusal = u"CollisionShape_Compound_AddChild: Compound shapes may not contain infinite shapes.";
  } else if (childShape->isConcave() && childShape->getShapeType() != GIMPACT_SHAPE_PROXYTYPE) {
    refusal = u"CollisionShape_Compound_AddChild: Compound shapes may not contain static shapes.";
  } else if (child.p->m_IsPartOfCompound) {
    refusal = u"CollisionShape_Compound_AddChild: Because of a limitation in the physics engine, a shape can not be part of more than one compound shape.";
  }
  if (refusal) {
    Queue().Insert(refusal);
    return;
  }
  // Each child changes the compound's inertia, so its cache is cleared. The state changes only
  // after every refusal, so a refused call leaves counts and flags untouched.
  compound.p->m_LocalInertiaUpToDate = 0;
  // The compound holds a use of the child, so CollisionShape_Delete on the child is refused while
  // the child is in place.
  ++child.p->Header.UseCount;
  child.p->m_IsPartOfCompound = 1;
  static_cast<ModifiedCompound*>(compound.p->m_pShape)
      ->AddChild(TransformFromAxes({Pos_X, Pos_Y, Pos_Z}, {XAxis_X, XAxis_Y, XAxis_Z}, {YAxis_X, YAxis_Y, YAxis_Z}),
                 child.p->m_pShape);
  // Only the compound is marked: gaining a parent does not change the child's own bodies.
  CollisionShape_MarkAsModified(m_EngineCore, compound.p);
}

void CQUELMCtrl::CollisionShape_GetLocalInertiaPerMass_OutV3(int CollisionShape) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", CollisionShape};
  const bool found = LookUpShapes(*this, u"CollisionShape_GetLocalInertiaPerMass_OutV3", s);
  // Cleared before the found check, so a failed lookup leaves zeros.
  ClearRegisters();
  if (!found) return;
  // Comes from the record's cache while it is up to date; otherwise it is computed once and kept.
  const btVector3 inertia = CollisionShape_GetInertiaPerMass(s.p);
  SetRegister1(inertia.x(), inertia.y(), inertia.z(), 0.0f);
}

float CQUELMCtrl::CollisionShape_GetRadius(int CollisionShape) { return GetDimension(*this, kRadius, CollisionShape); }
float CQUELMCtrl::CollisionShape_GetHalfWidth(int CollisionShape) {
  return GetDimension(*this, kHalfWidth, CollisionShape);
}
float CQUELMCtrl::CollisionShape_GetHalfHeight(int CollisionShape) {
  return GetDimension(*this, kHalfHeight, CollisionShape);
}
float CQUELMCtrl::CollisionShape_GetHalfDepth(int CollisionShape) {
  return GetDimension(*this, kHalfDepth, CollisionShape);
}

int CQUELMCtrl::CollisionShape_GetNumberOfChildren(int CollisionShape) {
  RefParam<CollisionShape_Struct> s{u"CollisionShape", CollisionShape};
  // Returns -2 for a failed lookup and -1 for a shape that is not a compound, so every count,
  // including 0, differs from a refusal.
  if (!LookUpShapes(*this, u"CollisionShape_GetNumberOfChildren", s)) return -2;
  // Unlike AddChild, this tests only the library shape and not m_Type.
  if (!s.p->m_pShape->isCompound()) return -1;
  return static_cast<btCompoundShape*>(s.p->m_pShape)->getNumChildShapes();
}

int CQUELMCtrl::CollisionShape_Compound_GetChild_OutM4(int CompoundShape, int Index) {
  constexpr const char16_t* kMethod = u"CollisionShape_Compound_GetChild_OutM4";
  // Cleared first, so every refusal below leaves all sixteen registers at zero.
  ClearRegisters();
  RefParam<CollisionShape_Struct> s{u"CompoundShape", CompoundShape};
  if (!LookUpShapes(*this, kMethod, s)) return -1;
  if (!s.p->m_pShape->isCompound()) {
    Queue().Insert(u"CollisionShape_Compound_GetChild_OutM4: CompoundShape is not a compound collision shape.");
    return -1;
  }
  auto* compound = static_cast<btCompoundShape*>(s.p->m_pShape);
  // Index must run from 0 to count - 1. With one child, Index 1 is refused.
  if (Index < 0 || Index >= compound->getNumChildShapes()) {
    Queue().Insert(u"CollisionShape_Compound_GetChild_OutM4: Index is out of bound. Index must be from 0 to the number of children - 1.");
    return -1;
  }
  const btCollisionShape* child = compound->getChildShape(Index);
  if (!child) {
    Queue().Insert(u"CollisionShape_Compound_GetChild_OutM4: Unexpected error when getting the child shape's pointer from the Bullet physics engine. The pointer was null.");
    return -1;
  }
  // This is the transform the compound keeps now, so after the compound is scaled the position
  // comes back scaled too.
  SetRegistersFromTransform(compound->getChildTransform(Index));
  // The child's user pointer is its record, so this returns the child's reference number.
  return m_EngineCore.IDFromPointer(child->getUserPointer());
}

QUELM_DISPATCH_FAMILY(CollisionShape, CollisionShape_Delete, CollisionShape_Create_Box, CollisionShape_Create_Sphere,
                      CollisionShape_Create_StaticPlane, CollisionShape_Create_Cylinder, CollisionShape_Create_Capsule,
                      CollisionShape_Create_Cone, CollisionShape_Create_HeightField_UsingCPUSurface,
                      CollisionShape_SetLocalScaling, CollisionShape_GetLocalScaling_OutV3,
                      CollisionShape_Create_Compound, CollisionShape_Compound_AddChild,
                      CollisionShape_GetLocalInertiaPerMass_OutV3, CollisionShape_GetRadius,
                      CollisionShape_GetHalfWidth, CollisionShape_GetHalfHeight, CollisionShape_GetHalfDepth,
                      CollisionShape_GetNumberOfChildren, CollisionShape_Compound_GetChild_OutM4)
