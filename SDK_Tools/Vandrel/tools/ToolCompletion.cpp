// Kiv's MouseUp: the end of the drag state and the completion of the tool's action, written
// into the model once (the press pushed the undo step, the moves only previewed).
#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/tools/Tools.h"

// Only the released button's down flags are cleared. Only a left release that is not
// navigation-only completes an action: UV views go to UVRelease with channel 1 or 2, flat views go
// to FlatRelease, and any other view mode only gets the state updates.
void Tools::MouseUp(short button, short shift, float x, float y) {
  ToolState& s = m_State;
  s.ShiftState = shift;
  if (!ModelLoaded()) return;
  if (button == 1) {
    s.LeftDown2D = s.LeftDown3D = s.LeftDownUV = false;
    // ResetToolAction keeps kShapeSize, so the shape tool's size stage survives this release and
    // FlatRelease can move it on to kShapeDepth.
    ResetToolAction();
  } else if (button == 2) {
    s.RightDown2D = s.RightDown3D = s.RightDownUV = false;
  }
  const ViewInfo& view = View(s.ActiveView);
  // The release is taken relative to the view's drawing origin, the same frame FlatRelease stores
  // in DragStartPos. dx, the horizontal travel, drives the rotate angle and the scale factor.
  const Vector2 release{x - view.DrawLeft, y - view.DrawTop};
  const float dx = release.X - s.DragStartPos.X;
  const bool act = button == 1 && !s.NavigationOnly;
  if (view.ViewMode == kViewUV1 || view.ViewMode == kViewUV2) {
    if (act) UVRelease(button, view.ViewMode == kViewUV1 ? 1 : 2, dx);
  } else if (view.ViewMode >= kViewLeft && view.ViewMode <= kViewFront) {
    if (act) FlatRelease(button, release, dx);
  }
  // The left release ends the drag, so its preview ends too, also when the tool did not act (the
  // right button joined the drag): the views would go on showing a change the model never got.
  if (button == 1 && s.PreviewHeld) ClearTransformPreview();
  // Run after the down flags are cleared, so the help text switches back from the held text.
  UpdateTools();
  s.NavigationOnly = false;
}

// Common ending for vertex and UV transforms: drop the preview, regenerate faceted normals when
// the host reports auto normals, then redraw the vertex table.
void Tools::VertexFinish() {
  ClearTransformPreview();
  if (m_Host.AutoNormals()) m_Normals.GenerateFacetedNormals(false);
  Services().DrawVertexTable();
}

void Tools::FlatRelease(short /*button*/, const Vector2& release, float dx) {
  ToolState& s = m_State;
  // The view's depth dimension picks the rotation axis and is passed to the rectangle selection.
  const int depth = m_Views.GetDepthDimIndex(s.ActiveView);
  switch (s.Tool) {
    case kToolMove:
    case kToolCollapse:
      // Move and collapse both shift the selection by the offset from the press point to the
      // release point.
      m_Transforms.TransformSelectedVertices(1, SubtractVector3(s.Cursor3D, s.DragStart3D), {});
      VertexFinish();
      break;
    case kToolRotate: {
      s.RotateAngle = DragAngle(dx);
      Vector3 a = s.DragStart3D;
      // The drag start is passed with its depth component replaced by the angle, and the mode
      // grows with depth. Example: depth 2 gives mode 4 and a = (start.X, start.Y, angle).
      Axis(a, depth) = s.RotateAngle;
      m_Transforms.TransformSelectedVertices(2 + depth, a, {});
      VertexFinish();
      break;
    }
    case kToolDrawTarget:
      // The release point becomes the draw target. Capture ends here because this tool ends at one
      // release.
      m_Host.Form().DrawTarget = s.Cursor3D;
      m_Host.MouseCapture().EndMouseCapture();
      break;
    case kToolSelectVertices: RectangleSelection(false, depth, 0); break;
    case kToolSelectTriangles: RectangleSelection(true, depth, 0); break;
    case kToolPolygon:
      PlacePolygonPoint();
      m_Host.MouseCapture().EndMouseCapture();
      break;
    case kToolProjection:
      PlaceProjectionPlane(depth, m_Views.FlatTo3DDimIndex(s.ActiveView, 0), m_Views.FlatTo3DDimIndex(s.ActiveView, 1));
      break;
    case kToolScale:
      m_Transforms.TransformSelectedVertices(5, GetAxisFactors(1, DragScale(dx)), s.DragStart3D);
      VertexFinish();
      break;
    // The bone runs from the press point to the release point. BoneA is passed as the bone the
    // drag began on.
    case kToolNewBones: m_Host.CreateBone(s.DragStart3D, s.Cursor3D, s.BoneA); break;
    case kToolConnectBones:
      // Both bones must be picked and must differ. BoneA must not be an ancestor of BoneB, because
      // making BoneB its parent would then close a loop in the hierarchy.
      if (s.BoneA >= 0 && s.BoneB >= 0 && s.BoneA != s.BoneB && !m_Host.IsBoneAncestor(s.BoneA, s.BoneB))
        m_Host.ConnectBones(s.BoneA, s.BoneB);
      break;
    case kToolExtrude:
      // Extrude shifts like move, but then removes invisible triangles instead of regenerating
      // normals.
      m_Transforms.TransformSelectedVertices(1, SubtractVector3(s.Cursor3D, s.DragStart3D), {});
      ClearTransformPreview();
      m_Cleaning.RemoveInvisibleTriangles(false);
      Services().DrawVertexTable();
      break;
    case kToolShape:
      // The shape tool's first release ends the size stage. The drag origin restarts at the
      // release and capture begins, so the following moves set the depth.
      if (s.ToolAction == kShapeSize) {
        s.DragStartPos = release;
        s.ToolAction = kShapeDepth;
        m_Host.MouseCapture().BeginMouseCapture();
      }
      break;
    default: break;  // no tool; the mirror acted at the press
  }
}

void Tools::UVRelease(short /*button*/, int channel, float dx) {
  ToolState& s = m_State;
  switch (s.Tool) {
    case kToolMove:
      // The offset is the UV cursor's travel since the press, in the given channel.
      TransformTexCoords(1, {s.CursorUV.X - s.DragStartUV.X, s.CursorUV.Y - s.DragStartUV.Y}, {}, channel);
      VertexFinish();
      break;
    case kToolRotate:
      s.RotateAngle = DragAngle(dx);
      // The rotation turns around the UV point where the drag began.
      TransformTexCoords(2, {s.RotateAngle, 0}, s.DragStartUV, channel);
      VertexFinish();
      break;
    case kToolSelectVertices: RectangleSelection(false, 0, channel); break;
    case kToolSelectTriangles: RectangleSelection(true, 0, channel); break;
    case kToolScale:
      TransformTexCoords(3, GetAxisFactorsUV(1, DragScale(dx)), s.DragStartUV, channel);
      VertexFinish();
      break;
    case kToolCollapse:
      // Factor 0 on the checked axes around the cursor collapses those coordinates onto the
      // cursor's. Example: with only AxisX checked the factors are (0,1), so every selected U
      // becomes the cursor's U.
      TransformTexCoords(3, GetAxisFactorsUV(1, 0), s.CursorUV, channel);
      VertexFinish();
      break;
    default: break;
  }
}

void Tools::PlacePolygonPoint() {
  ToolState& s = m_State;
  // A negative active part means none is chosen. The message tells apart "no part exists" from
  // "none chosen".
  if (Services().ActivePart() < 0) {
    MsgBox(m_Host.ListPartsCount() > 0 ? u"You must choose an \"Active part\" for inserting new polygons."
                                       : u"You must create a new part for inserting new polygons.",
           MB_OK | MB_ICONINFORMATION, u"Where?");
    return;
  }
  // The first point is always added; later points are compared against the previous one.
  if (s.PolygonPointCount < 1) {
    AddPolygonPoint(s.Cursor3D);
    return;
  }
  const Vector3& last = s.PolygonPoints[static_cast<size_t>(s.PolygonPointCount - 1)];
  // A point less than a thousandth of the grid size from the last one is dropped, so a repeated
  // click adds no duplicate. The normal is recomputed either way.
  if (DistanceVector3(s.Cursor3D, last) > GridSize() * 0.001f) AddPolygonPoint(s.Cursor3D);
  UpdatePolygonNormal();
}

// The marker's system spans the dragged rectangle: each axis gets the signed extent along it,
// an axis without extent keeps length 1; the option buttons turn it in the view's plane.
void Tools::PlaceProjectionPlane(int depth, int axisH, int axisV) {
  const ToolState& s = m_State;
  const int marker = m_Host.Display().PlaneInstance;
  const Vector3 centre = AverageVector3(s.DragStart3D, s.Cursor3D);
  const Vector3 size = SubtractVector3(s.Cursor3D, s.DragStart3D);
  // The marker is centred halfway between the press and release points.
  Engine().Instance_SetPosition(marker, centre.X, centre.Y, centre.Z);
  Check();
  Vector3 u, v, w;
  Axis(u, axisH) = 1;
  Axis(v, axisV) = 1;
  Axis(w, depth) = 1;
  // Example: size (4,0,-2) with axisH 0, axisV 1, depth 2 gives u=(4,0,0), v=(0,1,0) because Y has
  // no extent, and w=(0,0,-2).
  for (int k = 0; k < 3; ++k) {
    const float extent = Axis(size, k);
    if (extent == 0) continue;
    Axis(u, k) *= extent;
    Axis(v, k) *= extent;
    Axis(w, k) *= extent;
  }
  auto neg = [](const Vector3& a) { return ScaleVector3(a, -1); };
  const Vector3* xAxis = nullptr;
  Vector3 x, y;
  // The cases follow the option buttons' order in panel 1 (0 is 90 CCW, 3 is Standing). Any other
  // value leaves the marker's X and Y axes untouched and sets only Z.
  switch (m_Options.ProjectionOrientation) {
    case 3: x = u, y = neg(v), xAxis = &x; break;       // optStanding
    case 2: x = v, y = u, xAxis = &x; break;            // opt90CW
    case 1: x = neg(u), y = v, xAxis = &x; break;       // opt180CW
    case 0: x = neg(v), y = neg(u), xAxis = &x; break;  // opt90CCW
    default: break;
  }
  if (xAxis) {
    Engine().Instance_SetXAxis(marker, x.X, x.Y, x.Z);
    Check();
    Engine().Instance_SetYAxis(marker, y.X, y.Y, y.Z);
    Check();
  }
  Engine().Instance_SetZAxis(marker, w.X, w.Y, w.Z);
  Check();
  // The projection is applied only after the marker has its position and axes.
  ApplyPlanarProjection();
}
