// The editor's mouse tools as the views see them: the views forward Kiv's stock events here
// (Button 1 left, 2 right; Shift the sum of 1 Shift, 2 Ctrl, 4 Alt; positions in twips on the
// control) and draw what the tools leave in their state: the snapped cursor, the press point,
// the rectangle of a selection drag and the pending drag preview, which the tools write into
// the user data of the edited model's third instance. The tools in turn ask the views for the
// geometry of the layout through ToolViewServices and the shell and panels through ToolHost.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "SDK_Tools/Vandrel/foundation/ToolIcon.h"
#include "SDK_Tools/Vandrel/foundation/Vector2.h"
#include "platform/os/WideText.h"

class Shapes;

class EditorServices;
class Mouse;
struct FormValues;
struct GlobalData;
struct DisplayObjects;

// What the current left drag does.
enum ToolActionKind : short { kPlain, kDepthDrag, kRectangle, kUVRectangle, kBoneDrag, kShapeSize, kShapeDepth };

// The tools, by the index of their option button.
enum ToolIndex : short {
  kToolNone, kToolMove, kToolMirror, kToolRotate, kToolDrawTarget, kToolSelectVertices,
  kToolSelectTriangles, kToolPolygon, kToolProjection, kToolScale, kToolNewBones,
  kToolConnectBones, kToolCollapse, kToolExtrude, kToolShape, kToolCount
};

// The tool state that all mouse handling works on; one per editor form.
struct ToolState {
  short Tool = 0;
  short ToolAction = kPlain;
  bool ToolUsesAlignment = false;
  bool ProjectionToolActive = false;
  bool BoneToolActive = false;
  short ShiftState = 0;
  short PolygonPointCount = 0;
  std::array<Vector3, 256> PolygonPoints{};
  Vector3 ExtrudeDirection;
  float ExtrudeDepth = 0.25f;
  Vector3 ExtrudeOffset;
  short AngleRounding = 15;
  float RotateAngle = 0;
  bool NavigationOnly = false;
  bool LeftDown2D = false, RightDown2D = false;
  bool LeftDown3D = false, RightDown3D = false;
  bool LeftDownUV = false, RightDownUV = false;
  short ActiveView = 0;
  short CursorView = 0;
  Vector2 MousePos, PrevMousePos, DragStartPos;
  Vector3 DragStart3D, Cursor3D;
  Vector2 DragStartUV, CursorUV;
  bool ShapePlacing = false;
  int HoveredBone = -1, BoneA = -1, BoneB = -1;
  // The views draw the model's third instance with the position-preview shader while set.
  bool DragPreviewActive = false;
  // A vertex or texture-coordinate preview is in the preview instance's slots.
  bool PreviewHeld = false;
};

// The states of the tools' option controls (captions in the comments), as at start.
struct ToolOptions {
  bool AlignToGrid = true;        // "Align to grid"
  bool AlignToVertices = false;   // "Align to vertices"
  // Projection orientation: 0 opt90CCW, 1 opt180CW, 2 opt90CW, 3 optStanding, -1 none.
  int ProjectionOrientation = 3;
  bool UV1 = true, UV2 = false;   // "UV1", "UV2"
  // Mirror direction: 0 optVertical, 1 optHorizontal, -1 none.
  int MirrorDirection = 0;
  bool Flip = true;               // "Flip faces"
  bool AxisX = true, AxisY = true, AxisZ = true;  // "X or U", "Y or V", "Z"
  int AngleRoundingIndex = 2;     // optAngleRounding: "1", "5", "15", "45"
  bool RoundedRot = true;         // "Rounded angle"
  bool BackSide = false;          // "Back side"
  bool Edges = false;             // "Edges"
  int ExtrudeDepthValue = 2;      // scExtrudeDepth, -4..4
  // Polygon order: 0 optTriFan, 1 optTriStrip, -1 none.
  int PolygonOrder = 0;
  bool DepthDrag = true;          // "Drag for depth"
  bool RoundedScale = true;       // "Rounded scale"
  int Shape = 0;                  // optShape 0..3
  bool ShapeGraphical = true, ShapePhysical = false;  // "Graphical", "Physical"
  int DetailLevel = 4;            // scDetailLevel 1..16
};

// What UpdateTools shows: the help label, the ten option panels and the enabled controls.
struct ToolPanelState {
  static constexpr int kPanelCount = 10;
  WString Help;
  std::array<bool, kPanelCount> Visible{};
  std::array<float, kPanelCount> Top{};     // twips, stacked under panel 0
  std::array<float, kPanelCount> Height{};  // twips, set by whoever builds the panels
  bool AlignEnabled = false;
  bool RemoveLastEnabled = false, FinalizeEnabled = false;
  bool ExtrudeDepthEnabled = false;
  WString ExtrudeDepthLabel;  // "Depth = " and ExtrudeDepth, set by the tools
};


// What the layout under the mouse is: view -1 none; kind 0 drawing area, 1 a view-mode button,
// 2 a UV view's background button, with the button's index.
struct ViewHit {
  int View = -1;
  int Kind = 0;
  int Button = 0;
};

// The views' geometry that the tools use; the views implement it.
class ToolViewServices {
 public:
  virtual ~ToolViewServices() = default;
  virtual ViewHit HitTestViews(float x, float y) = 0;
  // The 3D axis (0 X, 1 Y, 2 Z) a view looks along (0 for the 3D and UV views), and the 3D
  // axis of its horizontal (0) or vertical (1) direction.
  virtual int GetDepthDimIndex(int view) = 0;
  virtual int FlatTo3DDimIndex(int view, int flatDim) = 0;
  // A point of a view's plane (model units, centred) in 3D, on the draw target's depth or on 0.
  virtual Vector3 FlatTo3D(const Vector2& flat, int view, bool useDrawTarget) = 0;
  // The model point and the texture coordinate under a view position (twips in its area).
  virtual Vector3 ViewTo3D(const Vector2& pos, int view, bool useDrawTarget) = 0;
  virtual Vector2 ViewToUV(const Vector2& pos, int view) = 0;
  virtual void ChooseBackground(int view, int index) = 0;
  // Drawn at the previewed detail level and not hidden by "Hide other parts".
  virtual bool IsPartVisible(int part) = 0;
};

// What the tools use of the shell and of the panels' operations.
class ToolHost {
 public:
  virtual ~ToolHost() = default;
  // The engine, the edited model, the undo history, the refreshes and the grid's cell size.
  virtual EditorServices& Services() = 0;
  virtual GlobalData& Data() = 0;
  virtual FormValues& Form() = 0;      // views, ViewTarget, DrawTarget, orbit
  virtual DisplayObjects& Display() = 0;
  virtual Mouse& MouseCapture() = 0;
  // listParts: its selected index (-1 none) and its number of entries.
  virtual int ListPartsCount() = 0;
  // The shape tool and the bone tools of the panels.
  virtual void PreviewShape() = 0;
  virtual void CreateShape(int part, const Vector3& start, const Vector3& end) = 0;
  // A new bone from start to end with the chosen up vector and a free name; drawn from bone
  // boneDragFrom (-1 none), it becomes that bone's child.
  virtual void CreateBone(const Vector3& start, const Vector3& end, int boneDragFrom) = 0;
  virtual bool IsBoneAncestor(int ancestor, int bone) = 0;
  virtual void ConnectBones(int child, int parent) = 0;
  virtual void SetMouseIcon(int icon) = 0;  // a ToolIcon
  // "Auto normals": faceted normals of the touched triangles after every vertex drag.
  virtual bool AutoNormals() = 0;
  // The editor's one Shapes module, whose display models the views and the shape tool share.
  virtual Shapes& ShapeModule() = 0;
};

// The tools: Kiv's events, the tool selection and what the views draw.
class EditorTools {
 public:
  virtual ~EditorTools() = default;

  virtual void MouseDown(short button, short shift, float x, float y) = 0;
  virtual void MouseMove(short button, short shift, float x, float y) = 0;
  virtual void MouseUp(short button, short shift, float x, float y) = 0;
  virtual void KeyDown(short keyCode, short shift) = 0;
  virtual void KeyUp(short keyCode, short shift) = 0;

  virtual void SelectTool(short index) = 0;
  virtual void UpdateTools() = 0;
  // The snapped cursor of the active view: Cursor3D (flat views) and CursorUV (UV views); the
  // 3D view's rendering calls UpdateCursor3D before it draws.
  virtual void UpdateCursor3D() = 0;
  virtual void UpdateCursorUV() = 0;
  // Every 100 ms: the view area's mouse icon.
  virtual void MouseTimer_Timer() = 0;

  // The option controls' events, after the new state is in Options().
  virtual void chDepthDrag_Click() = 0;
  virtual void chEdges_Click() = 0;
  virtual void optAngleRounding_Click(int index) = 0;
  virtual void scExtrudeDepth_Change() = 0;
  // The polygon tool's buttons.
  virtual void cmdRemoveLastPoint_Click() = 0;
  virtual void cmdFinalizePolygon_Click() = 0;
  // Commands of the Select menu, the parts panel's selection buttons and "Flip sides".
  virtual void SelectAllVertices(float value) = 0;
  virtual void InvertVertexSelection() = 0;
  virtual void UnifyTriangleSelection(int mode) = 0;  // 0 minimum, 1 maximum
  virtual void cmdSelectVerticesInPart_Click() = 0;
  virtual void cmdDeselectVerticesInPart_Click() = 0;
  virtual void mnuFlip_Click() = 0;

  virtual const ToolState& State() const = 0;
  virtual ToolOptions& Options() = 0;
  // The panels' heights and panel 0's top are the builder's; the rest is written by UpdateTools.
  virtual ToolPanelState& Panels() = 0;
  // Called whenever the panel state changed (after UpdateTools and the option events), so the
  // option widgets can show it.
  virtual void SetPanelsChanged(std::function<void()> changed) = 0;
};

std::unique_ptr<EditorTools> CreateEditorTools(ToolHost& host, ToolViewServices& views);
