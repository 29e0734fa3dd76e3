// The point under the cursor, snapped to the nearest vertex, to a bone's start or end while a
// bone tool is selected, or else to the editing grid: Cursor3D for the flat views, CursorUV for
// the UV views.
#include <cmath>

#include "SDK_Tools/Vandrel/tools/Tools.h"

namespace {

float SnapValue(float c, float grid) { return std::floor(c / grid + 0.5f) * grid; }

// The distance of two points with the depth axis left out.
float FlatDistance(const Vector3& a, const Vector3& b, int depth) {
  Vector3 d = SubtractVector3(a, b);
  Axis(d, depth) = 0;
  return LengthVector3(d);
}

// The nearest candidate so far; a later one replaces it only when strictly closer.
template <class Point>
struct Best {
  Point Value{};
  float Distance = 1e9f;
  bool Found = false;
  bool Offer(const Point& q, float distance) {
    if (Found && !(distance < Distance)) return false;
    Value = q;
    Distance = distance;
    Found = true;
    return true;
  }
};

}  // namespace

Vector3 Tools::SnapToGrid3(const Vector3& p) {
  const float grid = GridSize();
  if (!(grid > 0)) return p;
  return {SnapValue(p.X, grid), SnapValue(p.Y, grid), SnapValue(p.Z, grid)};
}

Vector2 Tools::SnapToGrid2(const Vector2& p) {
  const float grid = GridSize();
  if (!(grid > 0)) return p;
  return {SnapValue(p.X, grid), SnapValue(p.Y, grid)};
}

Vector3 Tools::SnapPoint3D(const Vector3& p) {
  const int d = m_Views.GetDepthDimIndex(m_State.CursorView);
  const float grid = GridSize();
  Best<Vector3> best;
  if (m_State.ToolUsesAlignment && ModelLoaded()) {
    if (m_Options.AlignToVertices) {
      m_Model.ForEachCorner([&](int part, int t, int v) {
        const Vector3 q = m_Model.Position(part, t, v);
        if (FlatDistance(p, q, d) < 0.5f * grid) best.Offer(q, DistanceVector3(p, q));
      });
    }
    m_State.HoveredBone = -1;
    if (m_State.BoneToolActive) {
      const bool held = m_State.LeftDown2D;
      const bool newBones = m_State.Tool == kToolNewBones;
      // Which bone points count: starts of root bones while placing a new bone, ends (or the
      // middles while choosing the child to connect), never during a new bone's drag.
      const bool starts = newBones && !held;
      const bool ends = !(newBones && held);
      const float fraction = !newBones && !held ? 0.5f : 1.0f;
      const int excluded = !newBones && held ? m_State.BoneA : -1;
      const int count = m_Bones.GetBoneCount();
      auto offer = [&](int bone, const Vector3& q) {
        if (FlatDistance(p, q, d) < 0.8f * grid && best.Offer(q, DistanceVector3(p, q))) m_State.HoveredBone = bone;
      };
      if (starts)
        for (int b = 0; b < count; ++b)
          if (b != excluded && !m_Bones.BoneHasParent(b)) offer(b, m_Bones.GetBoneObjectSpacePos(b));
      if (ends)
        for (int b = 0; b < count; ++b)
          if (b != excluded) offer(b, m_Bones.GetBonePoint(b, fraction));
    }
  }
  if (best.Found) return best.Value;
  if (m_Options.AlignToGrid && m_State.ToolUsesAlignment) return SnapToGrid3(p);
  return p;
}

Vector2 Tools::SnapUV(const Vector2& p, int channel) {
  const float grid = GridSize();
  Best<Vector2> best;
  if (m_State.ToolUsesAlignment && ModelLoaded() && m_Options.AlignToVertices) {
    m_Model.ForEachCorner([&](int part, int t, int v) {
      const Vector4 uv = m_Model.TexCoord(part, t, v);
      const Vector2 q = channel == 2 ? Vector2{uv.Z, uv.W} : Vector2{uv.X, uv.Y};
      const float distance = DistanceVector2(p, q);
      if (distance < 0.5f * grid) best.Offer(q, distance);
    });
  }
  if (best.Found) return best.Value;
  if (m_Options.AlignToGrid && m_State.ToolUsesAlignment) return SnapToGrid2(p);
  return p;
}

void Tools::UpdateCursor3D() {
  ToolState& s = m_State;
  const int d = m_Views.GetDepthDimIndex(s.CursorView);
  const Vector3& target = m_Host.Form().DrawTarget;
  Vector3 raw;
  if (s.ToolAction == kDepthDrag || s.ToolAction == kShapeDepth) {
    // A depth drag: moving the mouse up moves the point towards larger values on the depth axis.
    raw = s.Cursor3D;
    const float scale = View(s.CursorView).Scale;
    if (scale > 0) {
      if (m_Host.MouseCapture().Capturing())
        Axis(raw, d) = Axis(target, d) - m_Host.MouseCapture().GetMouseCaptureOffset().Y * 15 / scale;
      else
        Axis(raw, d) = Axis(target, d) + (s.DragStartPos.Y - s.MousePos.Y) / scale;
    }
  } else {
    raw = m_Views.ViewTo3D(s.MousePos, s.CursorView, true);
    Axis(raw, d) = Axis(target, d);
  }
  // A view without area has no scale: its cursor stays where it was rather than becoming a
  // point that no transform could write into the model.
  if (IsFinite(raw)) s.Cursor3D = SnapPoint3D(raw);
}

void Tools::UpdateCursorUV() {
  const int mode = View(m_State.CursorView).ViewMode;
  if (mode != kViewUV1 && mode != kViewUV2) return;
  const Vector2 uv = m_Views.ViewToUV(m_State.MousePos, m_State.CursorView);
  if (IsFinite(uv)) m_State.CursorUV = SnapUV(uv, mode == kViewUV1 ? 1 : 2);
}
