// The Physics_ methods of the world itself: stepping, gravity and the debug-draw radius.
#include "engine/core/DispatchMap.h"

// Refuses the step when the engine is not running, and also for any time step that is not
// positive. Otherwise it passes the time to the engine core.
void CQUELMCtrl::Physics_Step(float TimeStep) {
  if (NotRunning(u"Physics_Step")) return;
  // Not greater than zero, and not a number either.
  if (!(TimeStep > 0)) {
    Queue().Insert(u"Physics_Step: TimeStep is not greater than zero.");
    return;
  }
  m_EngineCore.Physics_Step(TimeStep);
}

void CQUELMCtrl::Physics_SetGravity(float X, float Y, float Z) {
  // A missing world also ends the call, here without a message.
  if (NotRunning(u"Physics_SetGravity") || !m_EngineCore.m_pDynamicsWorld) return;
  m_EngineCore.m_pDynamicsWorld->setGravity(btVector3(X, Y, Z));
}

void CQUELMCtrl::Physics_GetGravity_OutV3() {
  // The registers are cleared first, so a refused call still leaves zeros in them.
  ClearRegisters();
  if (NotRunning(u"Physics_GetGravity_OutV3") || !m_EngineCore.m_pDynamicsWorld) return;
  const btVector3 gravity = m_EngineCore.m_pDynamicsWorld->getGravity();
  SetRegister1(gravity.x(), gravity.y(), gravity.z(), 0.0f);
}

// This setter and its getter skip the running check and accept any value, negative values
// included.
void CQUELMCtrl::Physics_SetDebugDrawRadius(float newValue) { m_EngineCore.m_DebugDrawRadius = newValue; }

float CQUELMCtrl::Physics_GetDebugDrawRadius() { return m_EngineCore.m_DebugDrawRadius; }

QUELM_DISPATCH_FAMILY(PhysicsWorld, Physics_Step, Physics_SetGravity, Physics_GetGravity_OutV3,
                      Physics_SetDebugDrawRadius, Physics_GetDebugDrawRadius)
