// The Enviroment_ methods: the engine-wide scene settings that every render reads (background
// and fog colour, clip planes, fog intensity, detail-level limits) and the sky slot. None needs
// a running engine, and no setter checks its value.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"

void CQUELMCtrl::Enviroment_GetBackgroundColor_OutV4() {
  // Every register is cleared first, so the caller reads zeros in any register this method does
  // not set.
  ClearRegisters();
  const float* c = m_EngineCore.m_BackgroundColor;
  // Register 1 holds the colour as red, green, blue, alpha.
  SetRegister1(c[0], c[1], c[2], c[3]);
}

void CQUELMCtrl::Enviroment_SetBackgroundColor(float Red, float Green, float Blue, float Alpha) {
  // Written in place into the engine's four-float array in red, green, blue, alpha order.
  float* c = m_EngineCore.m_BackgroundColor;
  c[0] = Red;
  c[1] = Green;
  c[2] = Blue;
  c[3] = Alpha;
}

float CQUELMCtrl::Enviroment_GetFarClipPlane() { return m_EngineCore.m_FarClipPlane; }
void CQUELMCtrl::Enviroment_SetFarClipPlane(float newValue) { m_EngineCore.m_FarClipPlane = newValue; }
float CQUELMCtrl::Enviroment_GetNearClipPlane() { return m_EngineCore.m_NearClipPlane; }
void CQUELMCtrl::Enviroment_SetNearClipPlane(float newValue) { m_EngineCore.m_NearClipPlane = newValue; }
float CQUELMCtrl::Enviroment_GetMaxFogIntensity() { return m_EngineCore.m_MaxFogIntensity; }
void CQUELMCtrl::Enviroment_SetMaxFogIntensity(float newValue) { m_EngineCore.m_MaxFogIntensity = newValue; }
// The two detail limits are stored separately; neither setter compares one limit with the other.
float CQUELMCtrl::Enviroment_GetMediumHighDetailLimit() { return m_EngineCore.m_MediumHighDetailLimit; }
void CQUELMCtrl::Enviroment_SetMediumHighDetailLimit(float newValue) {
  m_EngineCore.m_MediumHighDetailLimit = newValue;
}
float CQUELMCtrl::Enviroment_GetLowMediumDetailLimit() { return m_EngineCore.m_LowMediumDetailLimit; }
void CQUELMCtrl::Enviroment_SetLowMediumDetailLimit(float newValue) {
  m_EngineCore.m_LowMediumDetailLimit = newValue;
}

void CQUELMCtrl::Enviroment_UpdateAutomaticDetailLevels(float X, float Y, float Z) {
  // Only forwards the point to the engine core.
  m_EngineCore.UpdateAutomaticDetailLevels(X, Y, Z);
}

void CQUELMCtrl::Enviroment_UseAsSkyInstance(int Instance) {
  // 0 empties the slot and is never looked up as a reference.
  if (Instance == 0) {
    m_EngineCore.Enviroment_UseAsSkyInstance(nullptr);
    return;
  }
  RefParam<Instance_Struct> instance{u"Instance", Instance};
  // LookUp queues the reasons for a number that names no record or another kind of record, and the
  // slot keeps its instance.
  if (!LookUp(u"Enviroment_UseAsSkyInstance", instance)) return;
  // The engine moves the use count: the old sky loses its use, the new one gains one, and the same
  // instance twice stays at one.
  m_EngineCore.Enviroment_UseAsSkyInstance(instance.p);
}

QUELM_DISPATCH_FAMILY(Enviroment, Enviroment_GetBackgroundColor_OutV4, Enviroment_SetBackgroundColor,
                      Enviroment_GetFarClipPlane, Enviroment_SetFarClipPlane, Enviroment_GetNearClipPlane,
                      Enviroment_SetNearClipPlane, Enviroment_GetMaxFogIntensity, Enviroment_SetMaxFogIntensity,
                      Enviroment_GetMediumHighDetailLimit, Enviroment_SetMediumHighDetailLimit,
                      Enviroment_GetLowMediumDetailLimit, Enviroment_SetLowMediumDetailLimit,
                      Enviroment_UpdateAutomaticDetailLevels, Enviroment_UseAsSkyInstance)
