// The CollisionShape_ methods of convex hulls: empty hulls filled point by point, hulls from a
// model's vertices, reading points back, optimising (welding, then support points) and copies.
#include "engine/core/DispatchMap.h"
#include "engine/models/ModelStructs.h"
#include "engine/physics/CollisionShapeAPI.h"
#include "engine/physics/ConvexHull.h"

namespace {

// Shared tail of the Quality refusal; CheckReduction puts the method name in front of it.
constexpr const char16_t* kQualityRefusal =
    u": Quality must be an integer from 1 to 32 because less than 1 would not create anything and more than 32 "
    u"would make a worse result at a higher cost.";

// The hull of a record that LookUpShapes found, or null after the method's own refusal.
EngineConvexHull* HullOf(CQUELMCtrl& ctrl, CollisionShape_Struct* record, const char16_t* refusal) {
  // Both the record's type tag and the shape's dynamic type must say convex hull; otherwise the
  // method's own refusal is queued.
  if (record->m_Type == kShapeConvexHull)
    if (auto* hull = dynamic_cast<EngineConvexHull*>(record->m_pShape)) return hull;
  ctrl.Queue().Insert(refusal);
  return nullptr;
}

// The welding threshold, then the quality, as the model hulls and Optimize check them.
bool CheckReduction(MessageQueue& queue, const char16_t* method, int quality, float threshold) {
  // Written as a negated comparison so NaN is refused too; exactly 0.0001 is also refused.
  if (!(threshold > 0.0001f)) {
    queue.InsertFormatted(u"%s: WeldingTreshold must be greater than 0.0001.", method);
    return false;
  }
  // The threshold is checked first, so a call with both arguments wrong reports only the
  // threshold.
  if (quality < 1 || quality > 32) {
    queue.InsertFormatted(u"%s%s", method, kQualityRefusal);
    return false;
  }
  return true;
}

}  // namespace

int CQUELMCtrl::CollisionShape_Create_ConvexHull() {
  if (NotRunning(u"CollisionShape_Create_ConvexHull")) return 0;
  return CreateShapeRecord(*this, kShapeConvexHull, new EngineConvexHull());
}

int CQUELMCtrl::CollisionShape_Create_ConvexHull_FromModel(int Model, int DetailLevel, int Quality,
                                                          float WeldingTreshold, BOOL UseVertexSelection) {
  constexpr const char16_t* kMethod = u"CollisionShape_Create_ConvexHull_FromModel";
  RefParam<Model_Struct> model{u"Model", Model};
  if (!LookUp(kMethod, model)) return 0;
  // The unsigned cast folds negative levels into the same test: -1 becomes a huge value, and only
  // 0, 1 and 2 pass.
  if (unsigned(DetailLevel) > 2) {
    Queue().Insert(u"CollisionShape_Create_ConvexHull_FromModel: DetailLevel is not a valid detail level. Use 0 to 2 for low to high detail level.");
    return 0;
  }
  // Every argument is checked before any record is created, so a refusal leaves the shape count
  // unchanged.
  if (!CheckReduction(Queue(), kMethod, Quality, WeldingTreshold)) return 0;
  auto* hull = new EngineConvexHull();
  CollisionShape_Struct* record = GeneralCollisionShapeConstructor(m_EngineCore, kShapeConvexHull, hull, nullptr);
  if (!record) return 0;
  ModelClass& m = model.p->Model;
  {
    // The welder's scope closes before support selection, so the hull's bounds are recalculated
    // first.
    HullWelder welder(*hull, WeldingTreshold);
    for (int part = 0; part < m.m_PartCount; ++part) {
      // Only parts whose detail range includes DetailLevel contribute.
      if (m.GetPartMinDetailLevel(part) > DetailLevel || m.GetPartMaxDetailLevel(part) < DetailLevel) continue;
      const int triangles = m.GetTriangleCountFromPart(part);
      for (int t = 0; t < triangles; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
          // With UseVertexSelection only corners whose selection weight is above 0.5 are used; the
          // negated comparison also skips NaN.
          if (UseVertexSelection && !(m.Vertice_GetSelected(part, t, corner) > 0.5f)) continue;
          const ModelFloat3 p = m.Vertice_GetPos(part, t, corner);
          welder.Add(btVector3(p.X, p.Y, p.Z));
        }
      }
    }
  }
  // Selection returns null for 3 or fewer welded points or 3 or fewer kept extremes; the welded
  // hull then stays, as it does for a single triangle.
  if (EngineConvexHull* selected = ConvexHull_SelectSupportPoints(*hull, Quality, kSupportTolerance))
    CollisionShape_ReplaceShape(m_EngineCore, record, selected);
  return m_EngineCore.IDFromPointer(record);
}

void CQUELMCtrl::CollisionShape_ConvexHull_AddPoint(int ConvexHullShape, float X, float Y, float Z) {
  RefParam<CollisionShape_Struct> s{u"ConvexHullShape", ConvexHullShape};
  if (!LookUpShapes(*this, u"CollisionShape_ConvexHull_AddPoint", s)) return;
  EngineConvexHull* hull =
      HullOf(*this, s.p, u"CollisionShape_ConvexHull_AddPoint: ConvexHullShape is not a convex hull collision shape.");
  if (!hull) return;
  // Bounds are recalculated on each call here, unlike the bulk adds that pass false.
  hull->AddPoint(btVector3(X, Y, Z));
  // Cleared because the new point changes the shape, so any stored local inertia no longer matches
  // it.
  s.p->m_LocalInertiaUpToDate = 0;
  CollisionShape_MarkAsModified(m_EngineCore, s.p);
}

int CQUELMCtrl::CollisionShape_ConvexHull_GetNumberOfPoints(int ConvexHullShape) {
  RefParam<CollisionShape_Struct> s{u"ConvexHullShape", ConvexHullShape};
  if (!LookUpShapes(*this, u"CollisionShape_ConvexHull_GetNumberOfPoints", s)) return -1;
  EngineConvexHull* hull = HullOf(
      *this, s.p, u"CollisionShape_ConvexHull_GetNumberOfPoints: ConvexHullShape is not a convex hull collision shape.");
  // -1 marks a refusal, distinct from 0 for a hull with no added points.
  return hull ? hull->GetPointCount() : -1;
}

void CQUELMCtrl::CollisionShape_ConvexHull_GetPoint_OutV3(int ConvexHullShape, int Index) {
  // Registers are cleared first, so every refusal below leaves them all zero.
  ClearRegisters();
  RefParam<CollisionShape_Struct> s{u"ConvexHullShape", ConvexHullShape};
  if (!LookUpShapes(*this, u"CollisionShape_ConvexHull_GetPoint_OutV3", s)) return;
  EngineConvexHull* hull =
      HullOf(*this, s.p, u"CollisionShape_ConvexHull_GetPoint_OutV3: ConvexHullShape is not a convex hull collision shape.");
  if (!hull) return;
  // A hull with no added points has a count of 0, so every index is refused.
  if (Index < 0 || Index >= hull->GetPointCount()) {
    Queue().Insert(u"CollisionShape_ConvexHull_GetPoint_OutV3: Index is out of bound. Use 0 to NumberOfPoints - 1.");
    return;
  }
  const btVector3& point = hull->GetPoint(Index);
  SetRegister1(point.x(), point.y(), point.z(), 0.0f);
}

void CQUELMCtrl::CollisionShape_ConvexHull_Optimize(int ConvexHullShape, int Quality, float WeldingTreshold) {
  constexpr const char16_t* kMethod = u"CollisionShape_ConvexHull_Optimize";
  RefParam<CollisionShape_Struct> s{u"ConvexHullShape", ConvexHullShape};
  if (!LookUpShapes(*this, kMethod, s)) return;
  EngineConvexHull* hull =
      HullOf(*this, s.p, u"CollisionShape_ConvexHull_Optimize: ConvexHullShape is not a convex hull collision shape.");
  if (!hull || !CheckReduction(Queue(), kMethod, Quality, WeldingTreshold)) return;
  // Welding always replaces the shape, even when no point was dropped; selection replaces it a
  // second time only when it keeps more than 3 points.
  EngineConvexHull* welded = ConvexHull_Weld(*hull, WeldingTreshold);
  CollisionShape_ReplaceShape(m_EngineCore, s.p, welded);
  if (EngineConvexHull* selected = ConvexHull_SelectSupportPoints(*welded, Quality, kSupportTolerance))
    CollisionShape_ReplaceShape(m_EngineCore, s.p, selected);
  s.p->m_LocalInertiaUpToDate = 0;
  CollisionShape_MarkAsModified(m_EngineCore, s.p);
}

int CQUELMCtrl::CollisionShape_ConvexHull_MakeCopy(int OldConvexHullShape) {
  RefParam<CollisionShape_Struct> s{u"OldConvexHullShape", OldConvexHullShape};
  if (!LookUpShapes(*this, u"CollisionShape_ConvexHull_MakeCopy", s)) return 0;
  EngineConvexHull* old = HullOf(
      *this, s.p, u"CollisionShape_ConvexHull_MakeCopy: OldConvexHullShape is not a convex hull collision shape.");
  if (!old) return 0;
  auto* copy = new EngineConvexHull();
  // Copying up to GetPointCount gives an empty hull's copy no points; points are stored unscaled,
  // so the scaling is copied separately below.
  for (int i = 0; i < old->GetPointCount(); ++i) copy->AddPoint(old->GetPoint(i), false);
  copy->recalcLocalAabb();
  copy->setLocalScaling(old->getLocalScaling());
  return CreateShapeRecord(*this, kShapeConvexHull, copy);
}

QUELM_DISPATCH_FAMILY(ConvexHull, CollisionShape_Create_ConvexHull, CollisionShape_Create_ConvexHull_FromModel,
                      CollisionShape_ConvexHull_AddPoint, CollisionShape_ConvexHull_GetNumberOfPoints,
                      CollisionShape_ConvexHull_GetPoint_OutV3, CollisionShape_ConvexHull_Optimize,
                      CollisionShape_ConvexHull_MakeCopy)
