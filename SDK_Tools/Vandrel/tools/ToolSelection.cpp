// Which tool is selected, the help text and option panels that follow it, the option controls'
// events, the modifier keys, the mouse icon and the polygon tool's point list.
#include <cmath>
#include <cstdio>

#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/tools/Tools.h"

namespace {

// Added to the help of the polygon and draw target tools while depth dragging is on, but only
// while the polygon has no points yet.
constexpr const char16_t* kDepthText = u" Drag vertically to use depth.";
constexpr const char16_t* kHeldSelectionHelp =
    u"Hold Ctrl to include or Alt to exclude selection when you release the left mouse button.";

// One row of the tool table: the help text (and the one shown while the left button is held
// after a press in a flat view), the option panels as bits of their indexes, the alignment.
struct ToolInfo {
  const char16_t* Help;
  // A null entry means Help is shown while the button is held too.
  const char16_t* HelpHeld;
  // Bit i shows panel i, but UpdateTools replaces panel 0's bit with Align.
  unsigned Panels;
  bool Align;
};

// P(i) is the mask of panel i. Example: P(0) | P(3) is 9.
constexpr unsigned P(int i) { return 1u << i; }

// Indexed by the tool number in m_State.Tool, so the rows must stay in the order of the tool
// constants and of ToolWidgets' kToolButtons.
constexpr ToolInfo kTools[kToolCount] = {
    {u"Use the right mouse button to panorate any view. Use the left mouse button to rotate the 3D view. Hold both "
     u"left and right buttons to zoom in 2D views or change camera distance in the 3D view.",
     nullptr, 0, false},
    {u"Drag using the left mouse button to move selected vertices. Hold Shift when pressing down to duplicate.",
     nullptr, P(0), true},
    {u"Press down the left mouse button where you want to mirror selected vertices. Hold Shift while mirroring to "
     u"duplicate.",
     nullptr, P(0) | P(2), true},
    {u"Drag sideways using the left mouse button to rotate selected vertices around the start position. Hold Shift "
     u"when pressing down to duplicate.",
     nullptr, P(0) | P(4), true},
    {u"Press down the left mouse button where you want the draw target. It defines the initial depth for each axis so "
     u"that you don't have to drag the mouse all the time.",
     nullptr, P(0) | P(6), true},
    {u"Drag a rectangular area over some vertices with the left mouse button.", kHeldSelectionHelp, 0, false},
    {u"Drag a rectangular area over some triangles with the left mouse button.", kHeldSelectionHelp, 0, false},
    {u"Click to place the vertices.", nullptr, P(0) | P(5) | P(6), true},
    {u"Drag a rectangular area with the left mouse button and release to apply a planar projection to the selected "
     u"texture coordinates.",
     nullptr, P(0) | P(1), true},
    {u"Drag sideways using the left mouse button to scale selected vertices from the start position. Hold Shift when "
     u"pressing down to duplicate.",
     nullptr, P(0) | P(3) | P(8), true},
    {u"Press down the left mouse button where you want the bone to start.",
     u"Release the mouse button where you want the bone to end.", P(0) | P(7), true},
    {u"Press down the left mouse button near the middle of the child bone.",
     u"Release the mouse button near the end of the parent bone.", P(0), true},
    {u"Press down the left mouse button where you want to place the selected vertices.",
     u"Drag the mouse vertically and release at the wanted depth.", P(0) | P(3), true},
    {u"Drag using the left mouse button to move selected vertices and let new triangles fill the gaps. Soft vertex "
     u"selection will just move vertices but it can be combined with sharp selection to create ramps.",
     nullptr, P(0), true},
    {u"Select a shape and drag the mouse where you want to place it.", nullptr, P(0) | P(9), true},
};

// Steps picked by the four angle rounding option buttons, by their index.
constexpr short kAngleRoundings[4] = {1, 5, 15, 45};


}  // namespace

Tools::Tools(ToolHost& host, ToolViewServices& views)
    : m_Host(host),
      m_Views(views),
      m_Model(host.Services()),
      m_Bones(host.Services()),
      m_Transforms(host.Services()),
      m_Normals(host.Services()),
      m_Cleaning(host.Services()),
      m_Shapes(host.ShapeModule()) {
  // The label starts from ExtrudeDepth's initial value, before any scroll bar change.
  m_Panels.ExtrudeDepthLabel = u"Depth = " + SingleText(m_State.ExtrudeDepth);
}

void Tools::SelectTool(short index) {
  m_State.Tool = index;
  // Switching tools discards any unfinished polygon.
  m_State.PolygonPointCount = 0;
  UpdateTools();
}

void Tools::UpdateTools() {
  ToolState& s = m_State;
  // Everything is reset first, so an out-of-range tool leaves no panel shown and every flag false.
  m_Panels.Visible.fill(false);
  s.ToolUsesAlignment = s.ProjectionToolActive = s.BoneToolActive = false;

  if (s.Tool >= 0 && s.Tool < kToolCount) {
    const ToolInfo& info = kTools[s.Tool];
    // The held text applies only while the left button is down in a flat view (LeftDown2D).
    m_Panels.Help = info.HelpHeld && s.LeftDown2D ? info.HelpHeld : info.Help;
    // The polygon's point count overrides the table text: 3 or more points allow finishing, 1 or 2
    // allow only undo.
    if (s.Tool == kToolPolygon && s.PolygonPointCount >= 3)
      m_Panels.Help = u"Press backspace to undo the last vertice or click on the finish button to create the polygon.";
    else if (s.Tool == kToolPolygon && s.PolygonPointCount >= 1)
      m_Panels.Help = u"Press backspace to undo the last vertice.";
    else if ((s.Tool == kToolPolygon || s.Tool == kToolDrawTarget) && m_Options.DepthDrag)
      m_Panels.Help += kDepthText;
    for (int i = 0; i < ToolPanelState::kPanelCount; ++i) m_Panels.Visible[i] = (info.Panels >> i) & 1u;
    s.ToolUsesAlignment = info.Align;
    s.ProjectionToolActive = s.Tool == kToolProjection;
    s.BoneToolActive = s.Tool == kToolNewBones || s.Tool == kToolConnectBones;
    if (s.Tool == kToolPolygon) UpdatePolygonNormal();
  } else {
    m_Panels.Help = u"No help text was found about the selected tool. Write a case for it in UpdateTools.";
  }

  m_Panels.AlignEnabled = s.ToolUsesAlignment;
  m_Panels.RemoveLastEnabled = s.PolygonPointCount >= 1;
  m_Panels.FinalizeEnabled = s.PolygonPointCount >= 3;
  // Panel 0 (the alignment panel) follows the alignment flag, whatever its bit says.
  m_Panels.Visible[0] = s.ToolUsesAlignment;

  // Shown panels stack downward from panel 0's Top with a 60 gap, in the same twips as Height.
  // Example: Top[0]=60 and Height[0]=900 put the next shown panel at 1020. Hidden panels keep
  // their old Top.
  float y = m_Panels.Top[0];
  if (m_Panels.Visible[0]) y += m_Panels.Height[0] + 60;
  for (int i = 1; i < ToolPanelState::kPanelCount; ++i) {
    if (!m_Panels.Visible[i]) continue;
    m_Panels.Top[i] = y;
    y += m_Panels.Height[i] + 60;
  }
  // The registered callback (ToolWidgets::Refresh) copies this state onto the widgets.
  PanelsChanged();
}

void Tools::KeyDown(short keyCode, short shift) {
  m_State.ShiftState = shift;
  // Backspace takes back the last polygon point, as the polygon tool's help text says.
  constexpr short kBackspace = 8;
  if (keyCode == kBackspace && m_State.Tool == kToolPolygon && m_State.PolygonPointCount >= 1)
    cmdRemoveLastPoint_Click();
  UpdateTools();
}

void Tools::KeyUp(short /*keyCode*/, short shift) { m_State.ShiftState = shift; }

void Tools::AddPolygonPoint(const Vector3& point) {
  // With the array full, the point is dropped after the message; the tool state is refreshed
  // either way.
  if (m_State.PolygonPointCount >= static_cast<short>(m_State.PolygonPoints.size())) {
    MsgBox(u"The maximum number of triangles in a polygon is exceeded.", MB_OK | MB_ICONERROR, u"Error!");
  } else {
    m_State.PolygonPoints[static_cast<size_t>(m_State.PolygonPointCount)] = point;
    ++m_State.PolygonPointCount;
  }
  UpdateTools();
}

// Checked axes get chosen, unchecked ones get free. Example: X and Z checked with chosen 2 and
// free 1 gives (2,1,2).
Vector3 Tools::GetAxisFactors(float free, float chosen) const {
  return {m_Options.AxisX ? chosen : free, m_Options.AxisY ? chosen : free, m_Options.AxisZ ? chosen : free};
}

Vector2 Tools::GetAxisFactorsUV(float free, float chosen) const {
  return {m_Options.AxisX ? chosen : free, m_Options.AxisY ? chosen : free};
}

// Without rounding, every 15 units of dx add 1. With rounding, the result snaps to whole steps.
// Example: step 5 and dx 100 give floor(100/75 + 0.5) * 5 = 5, where unrounded would be 6.67.
float Tools::DragAngle(float dx) const {
  if (!m_Options.RoundedRot) return dx / 15;
  const float step = static_cast<float>(m_State.AngleRounding);
  return std::floor(dx / (step * 15) + 0.5f) * step;
}

// Each 1500 units of dx doubles the factor. Rounding snaps the exponent to the nearest whole
// number and then quarters it. Example: dx 3000 gives e=2, then 0.5, so the factor is 2^0.5 ≈
// 1.414.
float Tools::DragScale(float dx) const {
  float e = dx / 1500;
  if (m_Options.RoundedScale) e = std::floor(e + 0.5f) / 4;
  return std::pow(2.0f, e);
}

void Tools::UpdateExtrudeOffset() {
  m_State.ExtrudeOffset = ScaleVector3(m_State.ExtrudeDirection, m_State.ExtrudeDepth);
}

void Tools::ResetToolAction() {
  if (m_State.ToolAction != kShapeSize) m_State.ToolAction = kPlain;
}

void Tools::chEdges_Click() {
  m_Panels.ExtrudeDepthEnabled = m_Options.Edges;
  PanelsChanged();
}

void Tools::optAngleRounding_Click(int index) {
  // Indexes outside the four buttons are ignored, leaving the current rounding.
  if (index < 0 || index > 3) return;
  m_Options.AngleRoundingIndex = index;
  m_State.AngleRounding = kAngleRoundings[index];
}

void Tools::scExtrudeDepth_Change() {
  // Scroll values -4..4 map to depths 16 down to 1/16. Example: value 2 gives 0.25. The offset is
  // then rescaled to match.
  m_State.ExtrudeDepth = std::pow(0.5f, static_cast<float>(m_Options.ExtrudeDepthValue));
  m_Panels.ExtrudeDepthLabel = u"Depth = " + SingleText(m_State.ExtrudeDepth);
  UpdateExtrudeOffset();
  PanelsChanged();
}

// Polled by ToolWidgets' timer. Button state outranks the tool: both buttons show zoom, right
// alone shows pan, then move, rotate and scale have their own icons, and anything else shows the
// cross.
void Tools::MouseTimer_Timer() {
  const bool left = m_State.LeftDown2D || m_State.LeftDown3D;
  const bool right = m_State.RightDown2D || m_State.RightDown3D;
  int icon = kIconCross;
  if (left && right)
    icon = kIconZoom;
  else if (right)
    icon = kIconPan;
  else if (m_State.Tool == kToolMove)
    icon = kIconMove;
  else if (m_State.Tool == kToolRotate)
    icon = kIconRotate;
  else if (m_State.Tool == kToolScale)
    icon = kIconScale;
  m_Host.SetMouseIcon(icon);
}

// The caller owns the tools and must keep host and views alive as long as they are.
std::unique_ptr<EditorTools> CreateEditorTools(ToolHost& host, ToolViewServices& views) {
  return std::make_unique<Tools>(host, views);
}
