// Build 10's physics world: the debug-draw box is all it has. No camera position or radius is
// stored in it, and a concave shape enumerates its triangles within the box's corners as they
// stand in world coordinates, read in the shape's own frame.
#pragma once
#include "engine/physics/ModifiedWorld.h"

namespace build10 {

class ModifiedWorld : public ModifiedWorldBase {
 public:
  using ModifiedWorldBase::ModifiedWorldBase;
  void StoreDebugDrawCube(const btVector4&, float) override {}

  // The box's corners by this build's names.
  btVector4& m_DebugDrawMin = m_DebugDrawBoxMin;
  btVector4& m_DebugDrawMax = m_DebugDrawBoxMax;

 protected:
  void ConcaveDrawBounds(const btTransform&, btVector3& lo, btVector3& hi) const override {
    lo = btVector3(m_DebugDrawBoxMin.x(), m_DebugDrawBoxMin.y(), m_DebugDrawBoxMin.z());
    hi = btVector3(m_DebugDrawBoxMax.x(), m_DebugDrawBoxMax.y(), m_DebugDrawBoxMax.z());
  }
};

}  // namespace build10
