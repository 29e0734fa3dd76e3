// The selection lives in the engine: every corner's selection value, selected above 0.5. Here
// are the box tests of the rectangle tools, the rectangle selection applied on release and the
// commands of the Select menu and the parts panel.
#include <algorithm>

#include "SDK_Tools/Vandrel/tools/Tools.h"

bool Tools::IsPointInSelectionBox(int depth, const Vector3& point) const {
  const Vector3& a = m_State.DragStart3D;
  const Vector3& b = m_State.Cursor3D;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == depth) continue;
    const float lo = std::min(Axis(a, axis), Axis(b, axis)), hi = std::max(Axis(a, axis), Axis(b, axis));
    const float c = Axis(point, axis);
    if (!(lo <= c && c <= hi)) return false;
  }
  return true;
}

bool Tools::IsVertexInSelectionBox(int depth, int p, int t, int v) {
  return IsPointInSelectionBox(depth, m_Model.Position(p, t, v));
}

bool Tools::IsTexCoordInSelectionBox(int channel, const Vector4& uv) const {
  const Vector2& a = m_State.DragStartUV;
  const Vector2& b = m_State.CursorUV;
  const float u = channel == 2 ? uv.Z : uv.X, v = channel == 2 ? uv.W : uv.Y;
  return std::min(a.X, b.X) <= u && u <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= v && v <= std::max(a.Y, b.Y);
}

bool Tools::IsVertexTexCoordInSelectionBox(int channel, int p, int t, int v) {
  return IsTexCoordInSelectionBox(channel, m_Model.TexCoord(p, t, v));
}

// Ctrl (exactly 2) adds what is inside, Alt (exactly 4) removes it, anything else replaces the
// selection of the visible parts. Channel 0 tests positions in the flat view's plane, 1 or 2 a
// texture-coordinate set.
void Tools::RectangleSelection(bool wholeTriangles, int depth, int channel) {
  const short keys = m_State.ShiftState;
  auto inside = [&](int p, int t, int v) {
    return channel == 0 ? IsVertexInSelectionBox(depth, p, t, v) : IsVertexTexCoordInSelectionBox(channel, p, t, v);
  };
  const int parts = m_Model.PartCount();
  for (int p = 0; p < parts; ++p) {
    if (!m_Views.IsPartVisible(p)) continue;
    const int triangles = m_Model.TriangleCount(p);
    for (int t = 0; t < triangles; ++t) {
      bool in[3];
      for (int v = 0; v < 3; ++v) in[v] = inside(p, t, v);
      const bool triangleIn = in[0] && in[1] && in[2];
      for (int v = 0; v < 3; ++v) {
        const bool hit = wholeTriangles ? triangleIn : in[v];
        if (hit)
          m_Model.SetSelected(p, t, v, keys == 4 ? 0.0f : 1.0f);
        else if (keys != 2 && keys != 4)
          m_Model.SetSelected(p, t, v, 0.0f);
      }
    }
  }
  Services().SelectionChanged();
}

// The commands need an open model; the menus that reach them exist only with one, but a
// shortcut or a host may still call them.
void Tools::SelectAllVertices(float value) {
  if (ModelLoaded()) m_Model.SelectAllVertices(value);
}

void Tools::InvertVertexSelection() {
  if (!ModelLoaded()) return;
  m_Model.ForEachCorner([&](int p, int t, int v) { m_Model.SetSelected(p, t, v, 1 - m_Model.Selection(p, t, v)); });
  Services().SelectionChanged();
}

void Tools::UnifyTriangleSelection(int mode) {
  if (!ModelLoaded()) return;
  m_Model.ForEachTriangle([&](int p, int t) {
    const float a = m_Model.Selection(p, t, 0), b = m_Model.Selection(p, t, 1), c = m_Model.Selection(p, t, 2);
    const float value = mode == 0 ? std::min(std::min(b, a), c) : std::max(std::max(b, a), c);
    for (int v = 0; v < 3; ++v) m_Model.SetSelected(p, t, v, value);
  });
  Services().SelectionChanged();
}

void Tools::SelectActivePart(const char16_t* description, float value) {
  const int part = Services().ActivePart();
  if (part < 0 || !ModelLoaded()) return;
  Services().AddToHistory(description);
  m_Model.SelectPartVertices(part, value);
  Services().SelectionChanged();
}
