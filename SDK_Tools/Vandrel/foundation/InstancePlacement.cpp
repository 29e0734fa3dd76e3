/*
 * Sets an engine instance's position and three axis vectors, running the message check after each
 * engine call. PlaceLineInstance derives those vectors for a segment and passes them to
 * PlaceInstance.
 */
#include "SDK_Tools/Vandrel/foundation/InstancePlacement.h"

#include <cmath>

#include "SDK_Tools/Vandrel/modules/Math.h"

void PlaceInstance(QUELMFacade& engine, EngineShell& shell, int instance, const Vector3& p, const Vector3& x,
                   const Vector3& y, const Vector3& z) {
  engine.Instance_SetPosition(instance, p.X, p.Y, p.Z);
  shell.CheckEngineMessages();
  engine.Instance_SetXAxis(instance, x.X, x.Y, x.Z);
  shell.CheckEngineMessages();
  engine.Instance_SetYAxis(instance, y.X, y.Y, y.Z);
  shell.CheckEngineMessages();
  engine.Instance_SetZAxis(instance, z.X, z.Y, z.Z);
  shell.CheckEngineMessages();
}

void PlaceLineInstance(QUELMFacade& engine, EngineShell& shell, int instance, const Vector3& a, const Vector3& b,
                       float thickness) {
  const Vector3 y = ScaleVector3(SubtractVector3(b, a), 0.5f);
  // Picks Z or Y, whichever y has less of, to keep the cross product from vanishing. For a =
  // (0,0,0) and b = (0,2,0): y = (0,1,0), so the hint is Z. Then x = (t,0,0) and z = (0,0,t), with
  // the position at (0,1,0).
  const Vector3 hint = std::fabs(y.Z) < std::fabs(y.Y) ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  const Vector3 x = ScaleVector3(NormalizeVector3(CrossProduct(y, hint)), thickness);
  const Vector3 z = ScaleVector3(NormalizeVector3(CrossProduct(x, y)), thickness);
  PlaceInstance(engine, shell, instance, AverageVector3(a, b), x, y, z);
}
