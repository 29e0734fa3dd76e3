#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"

#include <charconv>
#include <cmath>
#include <string>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

constexpr float kPixelTwips = 15;

}  // namespace

// Cube projection ---------------------------------------------------------------------------------

void AttributeOperations::mnuBoxTextureProjection_Click() {
  m_Model.ForEachTriangle([&](int p, int t) {
    const Vector3 c[3] = {m_Model.Position(p, t, 0), m_Model.Position(p, t, 1), m_Model.Position(p, t, 2)};
    const Vector3 n = TriangleNormal(c[0], c[1], c[2]);
    const float x = std::fabs(n.X), y = std::fabs(n.Y), z = std::fabs(n.Z);
    for (int k = 0; k < 3; ++k) {
      if (!m_Model.IsVertexSelected(p, t, k)) continue;
      const Vector3& at = c[k];
      float u, v;
      if (x > y && x > z) {
        u = at.Z, v = -at.Y;  // X face
      } else if (z >= y) {
        u = at.X, v = -at.Y;  // Z face
      } else {
        u = at.Z, v = at.X;  // Y face
      }
      m_Model.SetTexCoord(p, t, k, {u, v, u, v});
    }
  });
}

// The chosen colour -----------------------------------------------------------------------------------

void AttributeOperations::PickChartColor(unsigned packedRgb) {
  SetChosenRGB((packedRgb & 0xFF) / 255.0f, ((packedRgb >> 8) & 0xFF) / 255.0f, ((packedRgb >> 16) & 0xFF) / 255.0f);
}

void AttributeOperations::SetComponentFromBar(int index, float x, float barWidth) {
  if (!(barWidth > 0)) return;
  const float value = x / barWidth;
  switch (index) {
    case 0: m_ChosenColor.X = value; break;
    case 1: m_ChosenColor.Y = value; break;
    case 2: m_ChosenColor.Z = value; break;
    default: m_ChosenColor.W = value; break;
  }
}

float AttributeOperations::ColorBarWidth(float barWidth, float value) {
  const float w = barWidth * value;
  if (!(w >= kPixelTwips)) return 0;
  return w > barWidth ? barWidth : w;
}

int AttributeOperations::FloatToByte(float value) {
  const double scaled = static_cast<double>(value) * 255.0;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<int>(std::nearbyint(scaled));
}

// Painting and typed values ---------------------------------------------------------------------------

Vector4 AttributeOperations::ReadTarget(int p, int t, int v, int target) {
  if (target == kTargetA) return m_Model.A(p, t, v);
  if (target == kTargetB) return m_Model.B(p, t, v);
  return m_Model.Color(p, t, v);
}

bool AttributeOperations::WriteTarget(int p, int t, int v, int target, const Vector4& value) {
  switch (target) {
    case kTargetColor: m_Model.SetColor(p, t, v, value); return true;
    case kTargetA: m_Model.SetA(p, t, v, value); return true;
    case kTargetB: m_Model.SetB(p, t, v, value); return true;
    default: return false;
  }
}

void AttributeOperations::PaintSelectedVertices(const Vector4& value, int target) {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"painting vertices");
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (!m_Model.IsVertexSelected(p, t, v)) return;
    if (!WriteTarget(p, t, v, target, value)) ShowPlainBox(u"PaintSelectedVertices: Invalid index");
  });
  s.SetModified();
  s.DrawVertexTable();
}

void AttributeOperations::cmdAssignColor_Click(int index, bool autoDeselect) {
  PaintSelectedVertices(m_ChosenColor, index);
  if (index == kTargetColor && autoDeselect) m_Model.SelectAllVertices(0);
}

void AttributeOperations::cmdSetValue_Click(int index, const WString& newValue, int chosenVector) {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"assigning vertice value");
  const std::optional<float> typed = ParseNumber(newValue);
  if (!typed || index < 0 || index > 3 || chosenVector < kTargetColor ||
      chosenVector > kTargetB) {
    MsgBox(u"cmdSetValue_Click: Invalid input.", MB_OK | MB_ICONINFORMATION, u"Error");
    return;
  }
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (!m_Model.IsVertexSelected(p, t, v)) return;
    Vector4 vector = ReadTarget(p, t, v, chosenVector);
    float* components[4] = {&vector.X, &vector.Y, &vector.Z, &vector.W};
    *components[index] = *typed;
    WriteTarget(p, t, v, chosenVector, vector);
  });
  s.SetModified();
  s.DrawVertexTable();
}

// Resets and alignment ------------------------------------------------------------------------------------

template <class F> void AttributeOperations::ResetSelected(const char16_t* description, F write) {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(description);
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (m_Model.IsVertexSelected(p, t, v)) write(p, t, v);
  });
  s.SetModified();
  s.DrawVertexTable();
}

void AttributeOperations::mnuRemoveUV1_Click() {
  ResetSelected(u"removing UV1", [&](int p, int t, int v) {
    const Vector4 uv = m_Model.TexCoord(p, t, v);
    m_Model.SetTexCoord(p, t, v, {0, 0, uv.Z, uv.W});
  });
}

void AttributeOperations::mnuRemoveUV2_Click() {
  ResetSelected(u"removing UV2", [&](int p, int t, int v) {
    const Vector4 uv = m_Model.TexCoord(p, t, v);
    m_Model.SetTexCoord(p, t, v, {uv.X, uv.Y, 0, 0});
  });
}

void AttributeOperations::mnuRemoveNormal_Click() {
  ResetSelected(u"removing normals", [&](int p, int t, int v) { m_Model.SetNormal(p, t, v, {0, 0, 0}); });
}

void AttributeOperations::mnuRemoveColor_Click() {
  ResetSelected(u"removing colors", [&](int p, int t, int v) { m_Model.SetColor(p, t, v, {1, 1, 1, 1}); });
}

void AttributeOperations::mnuRemoveA_Click() {
  ResetSelected(u"removing A", [&](int p, int t, int v) { m_Model.SetA(p, t, v, {0, 0, 0, 0}); });
}

void AttributeOperations::mnuRemoveB_Click() {
  ResetSelected(u"removing B", [&](int p, int t, int v) { m_Model.SetB(p, t, v, {0, 0, 0, 0}); });
}

void AttributeOperations::mnuAlignPosToGrid_Click() {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"aligning positions to grid");
  m_Transforms.TransformSelectedVertices(9, {}, {});
  s.DrawVertexTable();
}

void AttributeOperations::mnuAlignUV1ToGrid_Click() {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"aligning UV1 to grid");
  m_Transforms.TransformSelectedTexCoords(6, {}, {}, 1);
  s.DrawVertexTable();
}

void AttributeOperations::mnuAlignUV2ToGrid_Click() {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"aligning UV2 to grid");
  m_Transforms.TransformSelectedTexCoords(6, {}, {}, 2);
  s.DrawVertexTable();
}
