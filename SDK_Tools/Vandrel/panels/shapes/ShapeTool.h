// Tool 14, "Create a shape": the local frame spanned by the drag's two corners in a view, the
// engine instance that previews the shape while it is placed, and the creation of the chosen
// basic shape as geometry in the active part, as a model shape, or both under one undo step.
// The mouse handling drives it through PreviewShape and CreateShape; the options are the
// tools' (optShape, chShapeGraphical, chShapePhysical, scDetailLevel).
#pragma once
#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapesPanel.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/tools/EditorTools.h"

// The model axes (0 x, 1 y, 2 z) of a view's depth, horizontal and vertical directions.
struct ViewAxes {
  int Depth = 2, Horizontal = 0, Vertical = 1;
};

// A local frame of the Shapes module: centre and scaled axes (their lengths the half sizes).
struct ShapeFrameResult {
  Vector3 Center;
  Matrix3 Axes;
};

// The frame between corners A and B: local Y along the view's depth towards B's side, X and Z
// along the view's horizontal and vertical directions, X signed for a right-handed frame.
ShapeFrameResult ShapeFrame(const Vector3& a, const Vector3& b, const ViewAxes& axes);

class QWidget;

// Click of optShape(Index): the tool button "opTool14" takes the option's picture. Both are
// found under form by their object names; missing ones are left out.
void ConnectShapeChoicePictures(QWidget* form);

class ShapeTool {
 public:
  ShapeTool(ShapesPanelHost& host, ShapesPanel& panel, Shapes& shapes) : m_Host(host), m_Panel(panel), m_Shapes(shapes) {}

  // The tools and views whose state and geometry the hooks read; until set the hooks do nothing.
  void Attach(EditorTools* tools, ToolViewServices* views) {
    m_pTools = tools;
    m_pViews = views;
  }
  // The hooks the mouse handling calls.
  void PreviewShape();
  void CreateShape(int partIndex, const Vector3& a, const Vector3& b);

  // The same with the state given.
  void PreviewShape(bool placing, const Vector3& a, const Vector3& b, const ViewAxes& axes, const ToolOptions& options);
  void CreateShape(int partIndex, const Vector3& a, const Vector3& b, const ViewAxes& axes, const ToolOptions& options);

 private:
  ViewAxes AxesOf(int view);
  int DisplayModel(const ToolOptions& options);

  ShapesPanelHost& m_Host;
  ShapesPanel& m_Panel;
  Shapes& m_Shapes;
  EditorTools* m_pTools = nullptr;
  ToolViewServices* m_pViews = nullptr;
};
