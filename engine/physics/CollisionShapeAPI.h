// The frame steps the CollisionShape_ methods share: shape lookups that also refuse a record
// left without a library shape (a compound's child released with its compound), and the
// reference number of a creator's new record.
#pragma once
#include "engine/core/CQUELMCtrl.h"
#include "engine/physics/CollisionShape.h"

// LookUp, then each record must still have its library shape; a record without one is
// reported as not a valid reference, since nothing can be done with it but deleting it.
template <class... Refs>
bool LookUpShapes(CQUELMCtrl& ctrl, const char16_t* method, Refs&... refs) {
  if (!ctrl.LookUp(method, refs...)) return false;
  bool ok = true;
  ((ok = ok && ctrl.CheckReference(method, refs.p->m_pShape != nullptr, refs.Name, refs.ID, u"CollisionShape")), ...);
  return ok;
}

// The creators' last step: a record for the library shape, and its number (0 when refused).
inline int CreateShapeRecord(CQUELMCtrl& ctrl, int type, btCollisionShape* shape, CPUSurface_Struct* surface = nullptr) {
  CollisionShape_Struct* record = GeneralCollisionShapeConstructor(ctrl.m_EngineCore, type, shape, surface);
  return record ? ctrl.m_EngineCore.IDFromPointer(record) : 0;
}
