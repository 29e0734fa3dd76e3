// The display of the bones in the views: three instances per bone slot, shown with "Show bones"
// and placed anew every frame on the model's pose or on the preview bone frame.
#include <algorithm>

#include "SDK_Tools/Vandrel/panels/bones/BonePanel.h"
#include "SDK_Tools/Vandrel/foundation/InstancePlacement.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

void BonePanel::UpdateBoneVisibility(int boneCount) {
  const bool shown = m_ShowBones->Value() == 1;
  for (int i = 0; i < kMaxBones; ++i) {
    const bool visible = i < boneCount && shown;
    for (int instance : {m_Slots.Bodies[size_t(i)], m_Slots.YAxisMarkers[size_t(i)], m_Slots.Links[size_t(i)]})
      if (instance != 0) m_S.Shell().SetInstanceVisibility(instance, visible);
  }
}

void BonePanel::PlaceBoneInstances() {
  if (!m_Data.ModelOpen) return;
  // Bones past the display slots (a model loaded with more) are not drawn.
  const int count = std::min(m_Bones.GetBoneCount(), kMaxBones);
  for (int b = 0; b < count; ++b) PlaceBoneInstance(b);
}

void BonePanel::PlaceBoneInstance(int b) {
  if (b < 0 || b >= kMaxBones) return;
  QUELMFacade& engine = Engine();
  EngineShell& shell = m_S.Shell();
  const bool preview = BonePreviewOn();
  Vector3 p;
  Matrix3 m;
  if (preview) {
    engine.BoneFrame_GetPosition_OutV3(m_Data.BoneFrame, b);
    p = shell.ReadVector3();
    Check();
    m = shell.GetBoneFrameAxes(b);
  } else {
    p = m_Bones.GetBoneObjectSpacePos(b);
    m = m_Bones.GetBoneAxes(b);
  }
  const float length = Length(b);
  const float s = MinFloat(length / 20, 0.2f);

  const int body = m_Slots.Bodies[size_t(b)];
  if (body != 0)
    PlaceInstance(engine, shell, body, p, ScaleVector3(m.XAxis, s), ScaleVector3(m.YAxis, s), ScaleVector3(m.ZAxis, length));
  const int marker = m_Slots.YAxisMarkers[size_t(b)];
  if (marker != 0)
    PlaceInstance(engine, shell, marker, AddVector3(p, ScaleVector3(m.ZAxis, length * 0.5f)), ScaleVector3(m.XAxis, s),
          ScaleVector3(m.YAxis, length * 0.25f), ScaleVector3(m.ZAxis, s));

  const int parent = Parent(b);
  Vector3 q;
  if (parent >= 0)
    q = preview ? m_Bones.GetBoneFramePoint(m_Data.BoneFrame, parent, 0.5f) : m_Bones.GetBonePoint(parent, 0.5f);
  const int link = m_Slots.Links[size_t(b)];
  if (link != 0) PlaceLineInstance(engine, shell, link, p, q, s * 0.2f);

  if (body != 0) {
    const float grey = b == ActiveBone() ? 1.0f : 0.6f;
    engine.Instance_SetColor(body, grey, grey, grey, 1);
    Check();
  }
}
