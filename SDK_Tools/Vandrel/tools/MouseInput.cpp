// Kiv's MouseDown and MouseMove: the view under the mouse, its buttons, navigation, and the
// start of the selected tool's action with its undo step before anything changes; moves
// navigate and preview the running transform without touching the model.
#include <algorithm>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/tools/Tools.h"

namespace {

bool IsFlatMode(int mode) { return mode >= kViewLeft && mode <= kViewFront; }
bool IsUVMode(int mode) { return mode == kViewUV1 || mode == kViewUV2; }

}  // namespace

// A press in views 0 to 3 makes that view active, stores the position relative to its drawing area
// and then, by what was hit and the view's mode, switches the view mode, picks a background,
// records navigation buttons or starts the tool through UVPress or FlatPress; a left press while
// the shape tool waits for depth is finished at the end.
void Tools::MouseDown(short button, short shift, float x, float y) {
  ToolState& s = m_State;
  // The modifier state is kept even with no model loaded, and DuplicateOr reads it later.
  s.ShiftState = shift;
  if (!ModelLoaded()) return;
  const ViewHit hit = m_Views.HitTestViews(x, y);
  // A hit of -1 (no view) skips straight to the shape check below.
  if (hit.View >= 0 && hit.View <= 3) {
    s.ActiveView = static_cast<short>(hit.View);
    ViewInfo& view = View(hit.View);
    // Twips relative to the drawing area's corner, e.g. x 1500 with DrawLeft 1200 gives 300.
    s.MousePos = {x - view.DrawLeft, y - view.DrawTop};
    // While the shape tool waits for its depth click, CursorView stays on the view where the size
    // was drawn.
    if (s.ToolAction != kShapeDepth) s.CursorView = s.ActiveView;
    if (hit.Kind == 1) {
      // A button index outside the view modes changes nothing, but the press still becomes
      // navigation only.
      if (hit.Button >= kViewLeft && hit.Button <= kViewUV2) view.ViewMode = hit.Button;
      // NavigationOnly keeps this press from starting a tool, and MouseMove then navigates instead
      // of previewing.
      s.NavigationOnly = true;
    } else if (hit.Kind == 2) {
      m_Views.ChooseBackground(s.CursorView, hit.Button);
      s.NavigationOnly = true;
    } else if (view.ViewMode == kView3D) {
      if (button == 1) s.LeftDown3D = true;
      if (button == 2) s.RightDown3D = true;
    } else if (IsUVMode(view.ViewMode)) {
      // The cursor is snapped first so DragStartUV is this press's snapped point.
      UpdateCursorUV();
      s.DragStartUV = s.CursorUV;
      if (button == 1) {
        s.LeftDownUV = true;
        s.DragStartPos = s.MousePos;
        if (!s.NavigationOnly) {
          ResetToolAction();
          // Channel 1 for a UV1 view, otherwise 2.
          UVPress(view.ViewMode == kViewUV1 ? 1 : 2);
        }
      } else if (button == 2) {
        s.RightDownUV = true;
        s.NavigationOnly = true;
      }
    } else if (IsFlatMode(view.ViewMode)) {
      // Cursor3D is refreshed before DragStart3D copies it.
      UpdateCursor3D();
      if (button == 1) {
        s.LeftDown2D = true;
        s.DragStartPos = s.MousePos;
        // While waiting for depth, DragStart3D keeps the start of the size drag, which CreateShape
        // uses below.
        if (s.ToolAction != kShapeDepth) s.DragStart3D = s.Cursor3D;
        if (!s.NavigationOnly) FlatPress(hit.View);
      } else if (button == 2) {
        s.RightDown2D = true;
        s.NavigationOnly = true;
      }
      UpdateTools();
    }
    // Later move deltas are measured from the press point, not from the last move before it.
    s.PrevMousePos = s.MousePos;
  }
  // FlatPress ignores a shape-tool press in kShapeDepth, so this is where the second click creates
  // the shape from DragStart3D to the snapped cursor, ends the capture and refreshes the preview
  // with ShapePlacing cleared.
  if (!s.NavigationOnly && button == 1 && s.Tool == kToolShape && s.ToolAction == kShapeDepth) {
    m_Host.CreateShape(Services().ActivePart(), s.DragStart3D, s.Cursor3D);
    s.ShapePlacing = false;
    s.ToolAction = kPlain;
    m_Host.MouseCapture().EndMouseCapture();
    m_Host.PreviewShape();
  }
}

// With Shift alone the fully selected triangles are copied first and the copies transformed.
void Tools::DuplicateOr(const char16_t* description) {
  // Shift alone is 1, so Shift with Ctrl (3) or Alt (5) does not duplicate; the undo step is
  // pushed before the copies are made.
  if (m_State.ShiftState == 1) {
    Services().AddToHistory(u"duplicating triangles");
    DuplicateSelectedTriangles();
  } else {
    Services().AddToHistory(description);
  }
}

// Each tool sets its ToolAction and pushes its undo step before it changes the model; mirror,
// collapse and extrude change the model on the press, and move, rotate and scale leave it to the
// previews of the drag.
void Tools::FlatPress(int view) {
  ToolState& s = m_State;
  switch (s.Tool) {
    case kToolNone: s.ToolAction = kPlain; break;
    case kToolMove:
      s.ToolAction = kPlain;
      DuplicateOr(u"moving vertices");
      break;
    case kToolMirror: {
      DuplicateOr(u"mirroring vertices");
      const int direction = m_Options.MirrorDirection;
      if (direction == 0 || direction == 1) {
        // The mirror direction is the view's flat dimension, turned into a 3D axis; e.g. axis 1
        // gives mode 7, passed with the snapped cursor.
        const int axis = m_Views.FlatTo3DDimIndex(view, direction);
        m_Transforms.TransformSelectedVertices(6 + axis, s.Cursor3D, {});
      }
      // With Flip, the fully selected triangles are flipped too, and mnuFlip_Click pushes its own
      // second undo step.
      if (m_Options.Flip) mnuFlip_Click();
      break;
    }
    case kToolRotate:
      s.RotateAngle = 0;
      s.ToolAction = kPlain;
      DuplicateOr(u"rotating vertices");
      break;
    case kToolDrawTarget:
    case kToolPolygon:
      if (m_Options.DepthDrag) {
        s.ToolAction = kDepthDrag;
        // Capturing the mouse lets the depth drag go on outside the control.
        m_Host.MouseCapture().BeginMouseCapture();
      } else {
        s.ToolAction = kPlain;
      }
      break;
    case kToolSelectVertices:
    case kToolSelectTriangles:
    case kToolProjection: s.ToolAction = kRectangle; break;
    case kToolScale:
      s.ToolAction = kPlain;
      DuplicateOr(u"scaling vertices");
      break;
    case kToolNewBones:
      s.ToolAction = kBoneDrag;
      // BoneA is -1 when no bone is hovered at the press.
      s.BoneA = s.HoveredBone;
      break;
    case kToolConnectBones:
      s.ToolAction = kBoneDrag;
      s.BoneA = s.HoveredBone;
      UpdateCursor3D();
      s.BoneB = s.HoveredBone;
      break;
    case kToolCollapse:
      Services().AddToHistory(u"collapsing vertices");
      // The same mode 5 that the scale preview uses, with factor 0 and centred on Cursor3D.
      m_Transforms.TransformSelectedVertices(5, GetAxisFactors(1, 0), s.Cursor3D);
      m_Cleaning.RemoveInvisibleTriangles(false);
      s.ToolAction = kDepthDrag;
      break;
    case kToolExtrude:
      s.ToolAction = kPlain;
      Services().AddToHistory(u"extruding vertices");
      ExtrudeSelection();
      break;
    case kToolShape:
      // A shape needs at least one of the two representations; otherwise only the message is
      // shown.
      if (!m_Options.ShapeGraphical && !m_Options.ShapePhysical) {
        MsgBox(u"You must select graphical or physical representation to create a shape.", MB_OK | MB_ICONINFORMATION,
               u"Pointless");
      } else if (s.ToolAction != kShapeDepth) {
        s.ShapePlacing = true;
        s.ToolAction = kShapeSize;
        m_Host.PreviewShape();
      }
      break;
    default: break;
  }
}

void Tools::UVPress(int channel) {
  ToolState& s = m_State;
  switch (s.Tool) {
    case kToolMove: Services().AddToHistory(u"moving vertices in UV space"); break;
    case kToolMirror:
      Services().AddToHistory(u"mirroring vertices in UV space");
      if (m_Options.MirrorDirection == 0 || m_Options.MirrorDirection == 1)
        TransformTexCoords(4 + m_Options.MirrorDirection, s.CursorUV, {}, channel);
      break;
    case kToolRotate:
      s.RotateAngle = 0;
      Services().AddToHistory(u"rotating vertices in UV space");
      break;
    case kToolSelectVertices:
    case kToolSelectTriangles: s.ToolAction = kUVRectangle; break;
    case kToolScale: Services().AddToHistory(u"scaling vertices in UV space"); break;
    case kToolCollapse:
      Services().AddToHistory(u"collapsing vertices in UV space");
      // Mode 3 with factor 0 at the UV cursor, the same mode that the UV scale preview uses.
      TransformTexCoords(3, GetAxisFactorsUV(1, 0), s.CursorUV, channel);
      break;
    default: break;
  }
}

void Tools::TransformTexCoords(int mode, const Vector2& a, const Vector2& b, int channel) {
  m_Transforms.TransformSelectedTexCoords(mode, {a.X, a.Y}, {b.X, b.Y}, channel);
}

void Tools::MouseMove(short /*button*/, short shift, float x, float y) {
  ToolState& s = m_State;
  FormValues& form = m_Host.Form();
  s.ShiftState = shift;
  if (!ModelLoaded()) return;
  const bool anyHeld = s.LeftDown3D || s.RightDown3D || s.LeftDown2D || s.RightDown2D || s.LeftDownUV || s.RightDownUV;
  // While any button is held, the drag stays on the view where it started, even outside it.
  const int hover = anyHeld ? s.ActiveView : m_Views.HitTestViews(x, y).View;
  if (hover < 0 || hover > 3) return;
  ViewInfo& view = View(hover);
  s.MousePos = {x - view.DrawLeft, y - view.DrawTop};
  // The twips moved since the last event drive all navigation below.
  const Vector2 delta{s.MousePos.X - s.PrevMousePos.X, s.MousePos.Y - s.PrevMousePos.Y};
  if (s.ToolAction != kShapeDepth) s.CursorView = static_cast<short>(hover);
  if (IsFlatMode(view.ViewMode)) UpdateCursor3D();
  if (IsUVMode(view.ViewMode)) UpdateCursorUV();

  // The 3D view: both buttons change the camera's distance, the right pans, the left orbits.
  if (s.LeftDown3D && s.RightDown3D) {
    // Dragging down shrinks the distance in proportion, e.g. distance 10 and delta.Y 100 give 10 -
    // 100 * 10 * 0.001 = 9, kept in 0.1..80.
    form.OrbitDistance = std::clamp(form.OrbitDistance - delta.Y * form.OrbitDistance * 0.001f, 0.1f, 80.0f);
  } else if (s.RightDown3D) {
    // The camera's matrix comes back through the shell, so ReadMatrix4 must follow the engine
    // call.
    Engine().Camera_Get4x4System_OutM4(m_Host.Display().PerspectiveCamera);
    const Matrix4 m = Services().Shell().ReadMatrix4();
    // The pan step grows with the distance, e.g. 0.0015 units per twip at distance 10.
    const float k = form.OrbitDistance * 0.00015f;
    form.ViewTarget = {form.ViewTarget.X - m.XAxis.X * delta.X * k + m.YAxis.X * delta.Y * k,
                       form.ViewTarget.Y - m.XAxis.Y * delta.X * k + m.YAxis.Y * delta.Y * k,
                       form.ViewTarget.Z - m.XAxis.Z * delta.X * k + m.YAxis.Z * delta.Y * k};
  } else if (s.LeftDown3D) {
    form.OrbitYaw += delta.X * 0.05f;
    form.OrbitPitch = std::clamp(form.OrbitPitch + delta.Y * 0.05f, -90.0f, 90.0f);
  }

  if ((s.LeftDown2D && s.RightDown2D) || (s.LeftDownUV && s.RightDownUV)) {
    // E.g. zoom 4 and delta.Y 50 give 4 - 50 * 4 * 0.001 = 3.8, kept in 0.0625..256.
    view.Zoom = std::clamp(view.Zoom - delta.Y * view.Zoom * 0.001f, 0.0625f, 256.0f);
  } else if (!(s.LeftDown2D || s.LeftDownUV) || s.NavigationOnly) {
    ViewInfo& cursorView = View(s.CursorView);
    // A scale of 0 or less would divide by zero, so panning is skipped.
    if (s.RightDown2D && cursorView.Scale > 0) {
      // The delta is mapped onto the 3D axes of the cursor view and divided by its scale to get
      // model units.
      const Vector3 moved = m_Views.FlatTo3D(delta, s.CursorView, false);
      form.ViewTarget = {form.ViewTarget.X - moved.X / cursorView.Scale, form.ViewTarget.Y - moved.Y / cursorView.Scale,
                         form.ViewTarget.Z - moved.Z / cursorView.Scale};
    } else if (s.RightDownUV && view.Scale > 0) {
      view.UVCenter = {view.UVCenter.X - delta.X / view.Scale, view.UVCenter.Y - delta.Y / view.Scale};
    }
  } else {
    // The preview of what the release will commit.
    const float dx = s.MousePos.X - s.DragStartPos.X;
    const float angle = DragAngle(dx);
    const float factor = DragScale(dx);
    s.RotateAngle = angle;
    if (s.LeftDownUV) {
      // Leaving the UV view mid-drag returns before PreviewShape and the PrevMousePos update.
      if (!IsUVMode(view.ViewMode)) return;
      const int channel = view.ViewMode == kViewUV1 ? 1 : 2;
      switch (s.Tool) {
        case kToolMove:
          PreviewTexCoordTransform(1, {s.CursorUV.X - s.DragStartUV.X, s.CursorUV.Y - s.DragStartUV.Y}, {}, channel);
          break;
        case kToolRotate: PreviewTexCoordTransform(2, {angle, 0}, s.DragStartUV, channel); break;
        case kToolScale: PreviewTexCoordTransform(3, GetAxisFactorsUV(1, factor), s.DragStartUV, channel); break;
        // Collapse previews the collapse at the cursor, whatever the drag distance.
        case kToolCollapse: PreviewTexCoordTransform(3, GetAxisFactorsUV(1, 0), s.CursorUV, channel); break;
        default: break;
      }
    } else {
      switch (s.Tool) {
        case kToolMove:
        // Extrusion is previewed as a move of the selection by the cursor's offset from the press.
        case kToolExtrude: PreviewVertexTransform(1, SubtractVector3(s.Cursor3D, s.DragStart3D), {}); break;
        case kToolRotate: {
          // Rotation is about the view's depth axis; e.g. axis 2 gives mode 4 with a = (start X,
          // start Y, angle).
          const int axis = m_Views.GetDepthDimIndex(hover);
          Vector3 a = s.DragStart3D;
          Axis(a, axis) = angle;
          PreviewVertexTransform(2 + axis, a, {});
          break;
        }
        case kToolScale: PreviewVertexTransform(5, GetAxisFactors(1, factor), s.DragStart3D); break;
        case kToolNewBones:
        // The bone tools only track the hovered bone as the drag's end.
        case kToolConnectBones: s.BoneB = s.HoveredBone; break;
        case kToolCollapse: PreviewVertexTransform(5, GetAxisFactors(1, 0), s.Cursor3D); break;
        default: break;
      }
    }
  }
  m_Host.PreviewShape();
  s.PrevMousePos = s.MousePos;
}
