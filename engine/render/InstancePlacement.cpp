// A physics transform into an instance's system.
#include <btBulletDynamicsCommon.h>

#include "engine/render/Instance.h"
#include "engine/render/InstanceRecords.h"

// Writes each basis column of the transform into one four-entry group of m_System (column axis at
// 4*axis), and the origin into entries 12 to 14; entries 3, 7, 11 and 15 are never written and
// keep their values.
void Instance_SetSystemFromTransform(const btTransform& transform, Instance_Struct* instance) {
  const btMatrix3x3& basis = transform.getBasis();
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) instance->m_System[4 * axis + k] = basis[k][axis];
  for (int k = 0; k < 3; ++k) instance->m_System[12 + k] = transform.getOrigin()[k];
}
