/*
 * Edits the per-corner attributes of the model through ModelAccess. It covers a cube projection of
 * texture coordinates and a chosen colour set from a packed RGB value or from colour bars. It also
 * writes painted or typed values into the colour, A or B channel, resets UV1, UV2, normals,
 * colours, A and B, and aligns positions and UVs to the grid. Painting, typed values and resets go
 * through EditSelectedCorners with two callbacks: a find callback returns the new value, or
 * nullopt for a corner that would not change, and an apply callback writes it. Grid alignment only
 * finds which corners would move and leaves the snapping to VertexTransforms. The exact
 * comparisons in Same decide what counts as no change.
 */
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"

#include <charconv>
#include <cmath>
#include <string>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

// A bar narrower than this many units is drawn with width 0.
constexpr float kPixelTwips = 15;

}  // namespace

// Cube projection ---------------------------------------------------------------------------------

void AttributeOperations::mnuBoxTextureProjection_Click() {
  // wrote stays false when no corner is selected, so SetModified runs only after a coordinate was
  // written.
  bool wrote = false;
  m_Model.ForEachTriangle([&](int p, int t) {
    const Vector3 c[3] = {m_Model.Position(p, t, 0), m_Model.Position(p, t, 1), m_Model.Position(p, t, 2)};
    // The facet normal picks the cube face, so all selected corners of one triangle use the same
    // face.
    const Vector3 n = TriangleNormal(c[0], c[1], c[2]);
    const float x = std::fabs(n.X), y = std::fabs(n.Y), z = std::fabs(n.Z);
    for (int k = 0; k < 3; ++k) {
      if (!m_Model.IsVertexSelected(p, t, k)) continue;
      const Vector3& at = c[k];
      float u, v;
      // X wins only when it is strictly larger than both; otherwise Z wins ties with Y. A normal
      // (1, 1, 0) maps to the Y face and (1, 0, 1) to the Z face.
      if (x > y && x > z) {
        u = at.Z, v = -at.Y;  // X face
      } else if (z >= y) {
        u = at.X, v = -at.Y;  // Z face
      } else {
        u = at.Z, v = at.X;  // Y face
      }
      // The same pair goes into both UV1 (X, Y) and UV2 (Z, W).
      m_Model.SetTexCoord(p, t, k, {u, v, u, v});
      wrote = true;
    }
  });
  if (wrote) m_Model.Services().SetModified();
}

// The chosen colour -----------------------------------------------------------------------------------

void AttributeOperations::PickChartColor(unsigned packedRgb) {
  // The low byte is red, the next green and the third blue, each scaled to 0..1, so 0x0000FF gives
  // (1, 0, 0). The top byte and W are left alone.
  SetChosenRGB((packedRgb & 0xFF) / 255.0f, ((packedRgb >> 8) & 0xFF) / 255.0f, ((packedRgb >> 16) & 0xFF) / 255.0f);
}

void AttributeOperations::SetComponentFromBar(int index, float x, float barWidth) {
  // A zero, negative or NaN width leaves the colour unchanged. value is not clamped, so an x past
  // the bar gives more than 1.
  if (!(barWidth > 0)) return;
  const float value = x / barWidth;
  switch (index) {
    case 0: m_ChosenColor.X = value; break;
    case 1: m_ChosenColor.Y = value; break;
    case 2: m_ChosenColor.Z = value; break;
    // Index 3 and any other index write W.
    default: m_ChosenColor.W = value; break;
  }
}

float AttributeOperations::ColorBarWidth(float barWidth, float value) {
  const float w = barWidth * value;
  // The negated test also turns NaN into 0. With barWidth 1500, a value of 0.005 gives 7.5 and so
  // 0, and a value of 2 is capped at 1500.
  if (!(w >= kPixelTwips)) return 0;
  return w > barWidth ? barWidth : w;
}

int AttributeOperations::FloatToByte(float value) {
  const double scaled = static_cast<double>(value) * 255.0;
  // NaN and non-positive values give 0, 1 and above give 255, and the rest round to nearest: 0.5
  // gives 127.5 and so 128.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<int>(std::nearbyint(scaled));
}

// Painting and typed values ---------------------------------------------------------------------------

Vector4 AttributeOperations::ReadTarget(int p, int t, int v, int target) {
  // Any target other than A or B reads the colour, so callers check the target range first.
  if (target == kTargetA) return m_Model.A(p, t, v);
  if (target == kTargetB) return m_Model.B(p, t, v);
  return m_Model.Color(p, t, v);
}

bool AttributeOperations::WriteTarget(int p, int t, int v, int target, const Vector4& value) {
  switch (target) {
    case kTargetColor: m_Model.SetColor(p, t, v, value); return true;
    case kTargetA: m_Model.SetA(p, t, v, value); return true;
    case kTargetB: m_Model.SetB(p, t, v, value); return true;
    // An unknown target writes nothing and returns false.
    default: return false;
  }
}

template <class F> void AttributeOperations::EditTarget(const char16_t* description, int target, F find) {
  m_Model.EditSelectedCorners<Vector4>(description, find, [&](const ModelAccess::CornerChange<Vector4>& c) {
    // The bool from WriteTarget is dropped, since both callers check the target range before
    // calling.
    WriteTarget(c.Part, c.Triangle, c.Vertex, target, c.Value);
  });
}

void AttributeOperations::PaintSelectedVertices(const Vector4& value, int target) {
  if (target < kTargetColor || target > kTargetB) {
    // With an invalid target nothing is written and one box is shown for each selected corner;
    // with nothing selected, no box appears.
    m_Model.ForEachCorner([&](int p, int t, int v) {
      if (m_Model.IsVertexSelected(p, t, v)) ShowPlainBox(u"PaintSelectedVertices: Invalid index");
    });
    return;
  }
  EditTarget(u"painting vertices", target, [&](int p, int t, int v) -> std::optional<Vector4> {
    // A corner that already holds value yields no change.
    if (Same(ReadTarget(p, t, v, target), value)) return std::nullopt;
    return value;
  });
}

void AttributeOperations::cmdAssignColor_Click(int index, bool autoDeselect) {
  PaintSelectedVertices(m_ChosenColor, index);
  // SelectAllVertices(0) is called only after painting the colour target with autoDeselect set, so
  // painting A or B keeps the selection.
  if (index == kTargetColor && autoDeselect) m_Model.SelectAllVertices(0);
}

void AttributeOperations::cmdSetValue_Click(int index, const WString& newValue, int chosenVector) {
  const std::optional<float> typed = ParseNumber(newValue);
  // Every input is checked before any corner is touched. The number must parse, index 0 to 3 picks
  // X to W, and the vector must be colour, A or B.
  if (!typed || index < 0 || index > 3 || chosenVector < kTargetColor ||
      chosenVector > kTargetB) {
    MsgBox(u"cmdSetValue_Click: Invalid input.", MB_OK | MB_ICONINFORMATION, u"Error");
    return;
  }
  EditTarget(u"assigning vertice value", chosenVector, [&](int p, int t, int v) -> std::optional<Vector4> {
    Vector4 vector = ReadTarget(p, t, v, chosenVector);
    float* components[4] = {&vector.X, &vector.Y, &vector.Z, &vector.W};
    // The comparison is exact, so a corner whose component already equals the typed value is
    // skipped.
    if (*components[index] == *typed) return std::nullopt;
    *components[index] = *typed;
    return vector;
  });
}

// Edits that change nothing -------------------------------------------------------------------------

bool AttributeOperations::Same(const Vector4& a, const Vector4& b) {
  // A NaN component never equals itself, so a corner holding NaN always counts as changed.
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
}

bool AttributeOperations::Same(const Vector3& a, const Vector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

// Resets and alignment ------------------------------------------------------------------------------------

template <class V> void AttributeOperations::ResetSelected(const char16_t* description, V (ModelAccess::*get)(int, int, int),
                                                           void (ModelAccess::*set)(int, int, int, const V&),
                                                           V (*reset)(const V&)) {
  m_Model.EditSelectedCorners<V>(
      description,
      [&](int p, int t, int v) -> std::optional<V> {
        // reset maps the old value to its reset value, and the corner is left out when that
        // changes nothing.
        const V old = (m_Model.*get)(p, t, v), value = reset(old);
        if (Same(old, value)) return std::nullopt;
        return value;
      },
      [&](const ModelAccess::CornerChange<V>& c) { (m_Model.*set)(c.Part, c.Triangle, c.Vertex, c.Value); });
}

void AttributeOperations::mnuRemoveUV1_Click() {
  ResetSelected<Vector4>(u"removing UV1", &ModelAccess::TexCoord, &ModelAccess::SetTexCoord,
                         [](const Vector4& uv) { return Vector4{0, 0, uv.Z, uv.W}; });
}

void AttributeOperations::mnuRemoveUV2_Click() {
  ResetSelected<Vector4>(u"removing UV2", &ModelAccess::TexCoord, &ModelAccess::SetTexCoord,
                         [](const Vector4& uv) { return Vector4{uv.X, uv.Y, 0, 0}; });
}

void AttributeOperations::mnuRemoveNormal_Click() {
  ResetSelected<Vector3>(u"removing normals", &ModelAccess::Normal, &ModelAccess::SetNormal,
                         [](const Vector3&) { return Vector3{0, 0, 0}; });
}

void AttributeOperations::mnuRemoveColor_Click() {
  // Colours reset to opaque white, while A and B reset to the zero vector.
  ResetSelected<Vector4>(u"removing colors", &ModelAccess::Color, &ModelAccess::SetColor,
                         [](const Vector4&) { return Vector4{1, 1, 1, 1}; });
}

void AttributeOperations::mnuRemoveA_Click() {
  ResetSelected<Vector4>(u"removing A", &ModelAccess::A, &ModelAccess::SetA, [](const Vector4&) { return Vector4{}; });
}

void AttributeOperations::mnuRemoveB_Click() {
  ResetSelected<Vector4>(u"removing B", &ModelAccess::B, &ModelAccess::SetB, [](const Vector4&) { return Vector4{}; });
}

// The alignment asks the transforms' own snapping which corners would move (one already on the
// grid stays where it is); the transform itself then makes the changes found.
void AttributeOperations::mnuAlignPosToGrid_Click() {
  const float grid = m_Model.Services().GridSize();
  const auto moves = m_Model.FindChanges<Vector3>([&](int p, int t, int v) -> std::optional<Vector3> {
    if (!VertexTransforms::Moves(m_Model.Selection(p, t, v))) return std::nullopt;
    const Vector3 at = m_Model.Position(p, t, v), snapped = VertexTransforms::SnapToGrid(at, grid);
    if (Same(at, snapped)) return std::nullopt;
    return snapped;
  });
  // Whether any corner would move is handed to RecordStep; the transform call inside does the
  // snapping.
  m_Model.RecordStep(u"aligning positions to grid", !moves.empty(),
                     [&] { m_Transforms.TransformSelectedVertices(9, {}, {}); });
}

void AttributeOperations::AlignTexCoordsToGrid(const char16_t* description, int channel) {
  const float grid = m_Model.Services().GridSize();
  const auto moves = m_Model.FindChanges<Vector2>([&](int p, int t, int v) -> std::optional<Vector2> {
    using T = VertexTransforms;
    if (!T::Moves(m_Model.Selection(p, t, v))) return std::nullopt;
    // Channel 1 or 2 picks the UV pair, as passed by mnuAlignUV1ToGrid_Click and
    // mnuAlignUV2ToGrid_Click.
    const Vector2 at = T::TexCoordPair(m_Model.TexCoord(p, t, v), channel), snapped = T::SnapToGrid(at, grid);
    if (at.X == snapped.X && at.Y == snapped.Y) return std::nullopt;
    return snapped;
  });
  m_Model.RecordStep(description, !moves.empty(), [&] { m_Transforms.TransformSelectedTexCoords(6, {}, {}, channel); });
}

void AttributeOperations::mnuAlignUV1ToGrid_Click() { AlignTexCoordsToGrid(u"aligning UV1 to grid", 1); }

void AttributeOperations::mnuAlignUV2ToGrid_Click() { AlignTexCoordsToGrid(u"aligning UV2 to grid", 2); }
