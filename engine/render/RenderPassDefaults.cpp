// Weak stand-ins for the operations of RenderPasses.h: each family's own definition replaces
// its stand-in when the family is linked in (the control links the whole engine archive). A
// family that lands its definition deletes its stand-in here.
#include "engine/render/RenderPasses.h"

__attribute__((weak)) bool IsBoundingShapeVisible(const Camera_Struct*, const LightSource_Struct*) {
  return true;
}
__attribute__((weak)) bool IsInstanceVisible(const Camera_Struct*, const Instance_Struct*, bool,
                                             bool) {
  return true;
}
__attribute__((weak)) float GetInstanceRadius(const Instance_Struct*) { return 0.0f; }
__attribute__((weak)) void GetInstanceBoxCorners(const Instance_Struct*, float corners[8][3]) {
  for (int i = 0; i < 8; i++) corners[i][0] = corners[i][1] = corners[i][2] = 0.0f;
}
__attribute__((weak)) void DrawInstance(EngineCore&, Instance_Struct*, int, Shader_Struct*, int,
                                        int, int, float, float, float, float) {}
__attribute__((weak)) void RenderLightShadow(EngineCore&, Camera_Struct*, LightSource_Struct*) {}
__attribute__((weak)) void DebugDraw(EngineCore&, Camera_Struct*) {}

#include "engine/core/EngineCore.h"
__attribute__((weak)) void EngineCore::UpdateAutomaticDetailLevels(float, float, float) {}
