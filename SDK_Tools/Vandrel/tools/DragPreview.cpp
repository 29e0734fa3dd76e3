// The pending transform of a drag, shown without touching the model: two user-data slots of
// the edited model's third instance carry the mode and vectors to the editor's shaders.
#include "SDK_Tools/Vandrel/tools/Tools.h"

namespace {

void WriteSlots(QUELMFacade& engine, EngineShell& shell, int instance, const Vector4& slot0, const Vector4& slot1) {
  engine.Instance_SetUserDefinedData(instance, 0, slot0.X, slot0.Y, slot0.Z, slot0.W);
  shell.CheckEngineMessages();
  engine.Instance_SetUserDefinedData(instance, 1, slot1.X, slot1.Y, slot1.Z, slot1.W);
  shell.CheckEngineMessages();
}

}  // namespace

void Tools::PreviewVertexTransform(int mode, const Vector3& a, const Vector3& b) {
  WriteSlots(Engine(), Services().Shell(), m_Host.Data().ModelInstance[2], {a.X, a.Y, a.Z, static_cast<float>(mode)},
             {b.X, b.Y, b.Z, 0});
  m_State.DragPreviewActive = true;
  m_State.PreviewHeld = true;
}

void Tools::PreviewTexCoordTransform(int mode, const Vector2& a, const Vector2& b, int channel) {
  WriteSlots(Engine(), Services().Shell(), m_Host.Data().ModelInstance[2], {a.X, a.Y, 0, static_cast<float>(mode)},
             {b.X, b.Y, 0, static_cast<float>(channel)});
  m_State.DragPreviewActive = false;
  m_State.PreviewHeld = true;
}

void Tools::ClearTransformPreview() {
  WriteSlots(Engine(), Services().Shell(), m_Host.Data().ModelInstance[2], {}, {});
  m_State.DragPreviewActive = false;
  m_State.PreviewHeld = false;
}
