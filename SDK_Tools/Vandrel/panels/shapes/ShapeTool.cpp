/*
 * Turns a two-corner drag in one view into a local frame, moves the shape preview instance onto
 * that frame with the chosen shape's display model, and creates the chosen basic shape as part
 * geometry, as a model shape, or both. The parameterless hooks read the placing flag, drag
 * corners, cursor view and options from the attached tools and views, then pass them to the
 * overloads that take that state directly. Both paths build their frame with ShapeFrame. Each
 * engine call is followed by a check of the shell's engine messages. Creation records its history
 * step before any insert, then refreshes the shapes panel, the part panel and the modified flag.
 */
#include "SDK_Tools/Vandrel/panels/shapes/ShapeTool.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "platform/forms/FormRuntime.h"

namespace {

// optShape's choices: the shape type, its display model's type and how its detail is counted.
struct ShapeChoice {
  int ShapeType;
  int SidesPerDetail;  // 0: the detail is the sphere's cells per face edge
};
// Indexed by options.Shape, and only after a range check or clamp. Option 1 gives type 1 and
// option 2 gives type 5, which are the types the creation test reads back for the sphere and the
// cone.
constexpr ShapeChoice kShapeChoices[4] = {{0, 0}, {1, 0}, {5, 4}, {3, 4}};

// Index 0 gives X and 1 gives Y. Any other value gives Z, which matches GetAxisComponent.
float Component(const Vector3& v, int k) { return k == 0 ? v.X : k == 1 ? v.Y : v.Z; }

// Only component k of v (any k other than 0 and 1 keeps z).
Vector3 GetAxisComponent(const Vector3& v, int k) {
  if (k == 0) return {v.X, 0, 0};
  if (k == 1) return {0, v.Y, 0};
  return {0, 0, v.Z};
}

// A detail of 0 or below becomes 1, and anything above Shapes::kMaxDetail becomes kMaxDetail.
int Detail(const ToolOptions& options) { return std::clamp(options.DetailLevel, 1, Shapes::kMaxDetail); }

}  // namespace

// Each option's click copies that option's current icon onto the tool button. Passing the tool as
// the connection's context ends the connection when the tool button is destroyed. Calling this
// twice connects every option twice.
void ConnectShapeChoicePictures(QWidget* form) {
  FormControlTable controls;
  controls.SetRoot(form);
  auto* tool = controls.Button(FormControl::opTool14);
  if (!tool) return;
  for (int i = 0; i < 4; ++i) {
    auto* option = controls.Button(FormControlAt(FormControl::optShape0, i));
    if (!option) continue;
    QObject::connect(option, &QAbstractButton::clicked, tool, [tool, option] { tool->setIcon(option->icon()); });
  }
}

// h is half the per-component extent of the box. Example: a=(0,0,0), b=(2,4,6) and axes {2,0,1}
// give h=(1,2,3) and centre (1,2,3). b.z ≥ a.z, so sign is 1. X comes out as (-1,0,0), Y as
// (0,0,3) and Z as (0,2,0).
ShapeFrameResult ShapeFrame(const Vector3& a, const Vector3& b, const ViewAxes& axes) {
  const Vector3 h = ScaleVector3(SubtractVector3(MaxVector3(a, b), MinVector3(a, b)), 0.5f);
  const float sign = Component(b, axes.Depth) >= Component(a, axes.Depth) ? 1.0f : -1.0f;
  // C++ % keeps the sign of its left operand, so V−H = −1 gives −1 and not 2. Only V−H of 1 or −2
  // flips X. The front view (H 0, V 1) flips it, while depth x (H 2, V 1) does not.
  const float handSign = (axes.Vertical - axes.Horizontal) % 3 == 1 ? -sign : sign;
  return {AverageVector3(a, b), MakeMatrix3(GetAxisComponent(ScaleVector3(h, handSign), axes.Horizontal),
                                            GetAxisComponent(ScaleVector3(h, sign), axes.Depth),
                                            GetAxisComponent(h, axes.Vertical))};
}

// The tools keep the drag's view in CursorView through the depth phase, while ActiveView follows
// the last press; the frame belongs to the view of the drag.
ViewAxes ShapeTool::AxesOf(int view) {
  // The horizontal and vertical axes are the view's flat dimensions 0 and 1 mapped to model axes.
  // The depth axis is the one the view looks along.
  return {m_pViews->GetDepthDimIndex(view), m_pViews->FlatTo3DDimIndex(view, 0), m_pViews->FlatTo3DDimIndex(view, 1)};
}

void ShapeTool::PreviewShape() {
  // Until Attach supplies both pointers, both hooks return without touching the engine.
  if (!m_pTools || !m_pViews) return;
  const ToolState& s = m_pTools->State();
  PreviewShape(s.ShapePlacing, s.DragStart3D, s.Cursor3D, AxesOf(s.CursorView), m_pTools->Options());
}

void ShapeTool::CreateShape(int partIndex, const Vector3& a, const Vector3& b) {
  if (!m_pTools || !m_pViews) return;
  CreateShape(partIndex, a, b, AxesOf(m_pTools->State().CursorView), m_pTools->Options());
}

// A choice outside 0..3 shows a message and falls back to the basic model (0, 0), so the preview
// still gets a model. Because the preview calls this on every update while placing, the message
// repeats each time.
int ShapeTool::DisplayModel(const ToolOptions& options) {
  if (options.Shape < 0 || options.Shape > 3) {
    MsgBox(u"You must select a shape to create.", MB_OK, u"Error");
    return m_Shapes.GetBasicShapeModel(0, 0);
  }
  return m_Shapes.GetBasicShapeModel(kShapeChoices[options.Shape].ShapeType, Detail(options));
}

void ShapeTool::PreviewShape(bool placing, const Vector3& a, const Vector3& b, const ViewAxes& axes,
                             const ToolOptions& options) {
  // When not placing, the instance keeps whatever frame it had. A freshly created instance keeps
  // its unit axes.
  if (!placing) return;
  QUELMFacade& engine = m_Host.Services().Engine();
  EngineShell& shell = m_Host.Services().Shell();
  const int instance = m_Host.ShapePreviewInstance();
  const ShapeFrameResult frame = ShapeFrame(a, b, axes);
  engine.Instance_SetPosition(instance, frame.Center.X, frame.Center.Y, frame.Center.Z);
  shell.CheckEngineMessages();
  const Vector3* rows[3] = {&frame.Axes.XAxis, &frame.Axes.YAxis, &frame.Axes.ZAxis};
  // The three setters sit in an array of member-function pointers, so one loop writes row i of the
  // frame through the matching Instance_Set*Axis.
  void (QUELMFacade::*setters[3])(int, float, float, float) = {&QUELMFacade::Instance_SetXAxis, &QUELMFacade::Instance_SetYAxis,
                                                               &QUELMFacade::Instance_SetZAxis};
  for (int i = 0; i < 3; ++i) {
    const auto setter = setters[i];  // taken out first: gcc's bounds check misreads the call
    (engine.*setter)(instance, rows[i]->X, rows[i]->Y, rows[i]->Z);
    shell.CheckEngineMessages();
  }
  // The model is replaced after the frame is set, at the current detail level.
  engine.Instance_ReplaceModel(instance, DisplayModel(options));
  shell.CheckEngineMessages();
}

void ShapeTool::CreateShape(int partIndex, const Vector3& a, const Vector3& b, const ViewAxes& axes,
                            const ToolOptions& options) {
  // A part index of −1 means no part is chosen. The function returns before the history step, so
  // nothing is recorded or created.
  if (partIndex == -1) {
    MsgBox(u"You must select a part to create the shape in.", MB_OK | MB_ICONINFORMATION, u"Error");
    return;
  }
  EditorServices& services = m_Host.Services();
  const ShapeFrameResult frame = ShapeFrame(a, b, axes);
  // The history entry is added before both the geometry and the model shape are made, so one undo
  // step covers both.
  services.AddToHistory(u"creating shape");
  const int model = services.Model();
  // The clamp maps −1 to the box and anything above 3 to the cylinder. It does not use
  // DisplayModel's message path.
  const int shape = std::clamp(options.Shape, 0, 3);
  const int detail = Detail(options);
  if (options.ShapeGraphical) {
    switch (shape) {
      case 0: m_Shapes.InsertBox(model, partIndex, frame.Center, frame.Axes); break;
      case 1: m_Shapes.InsertSphere(model, partIndex, frame.Center, frame.Axes, detail); break;
      // Cones and cylinders get 4 × detail sides. At detail 1 that is 4 sides, which the test
      // counts as 8 triangles for a cone and 16 for a cylinder.
      case 2: m_Shapes.InsertCone(model, partIndex, frame.Center, frame.Axes, 4 * detail); break;
      default: m_Shapes.InsertCylinder(model, partIndex, frame.Center, frame.Axes, 4 * detail); break;
    }
  }
  if (options.ShapePhysical) {
    switch (shape) {
      case 0: m_Shapes.CreateBoxShape(model, frame.Center, frame.Axes); break;
      case 1: m_Shapes.CreateSphereShape(model, frame.Center, frame.Axes); break;
      case 2: m_Shapes.CreateConeShape(model, frame.Center, frame.Axes); break;
      default: m_Shapes.CreateCylinderShape(model, frame.Center, frame.Axes); break;
    }
    // The list is refilled and then its last entry is selected. This relies on the new shape being
    // appended at the end of the model's shape list.
    m_Panel.UpdateShapeList();
    m_Panel.ShapeList()->SetListIndex(m_Panel.ShapeList()->ListCount() - 1);
  }
  m_Host.UpdatePartPanel();
  services.SetModified();
  // The warning depends only on the part's visibility. It also appears when only a model shape was
  // made.
  if (!m_Host.IsPartVisible(partIndex))
    MsgBox(u"The shape that you created exist in a part that is not visible because you are not showing one of it's "
           u"detail levels.",
           MB_OK | MB_ICONINFORMATION, u"Invisible result!");
}
