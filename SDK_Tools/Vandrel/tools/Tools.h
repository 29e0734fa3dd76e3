// The editor's tools behind the EditorTools interface: one object per editor form, holding the
// tool state, the options and the panel state, and reaching the edited model through the
// panels' model access (one engine call per value, each followed by the message check). The
// work is split by job over the tools' source files: selection of tools and their panels,
// cursor snapping, vertex selection, mouse press and move, completion on release, the
// selection edits (extrude, duplicate, flip, projection), the drag preview and the polygon tool.
#pragma once
#include <random>

#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"
#include "SDK_Tools/Vandrel/operations/NormalOperations.h"
#include "SDK_Tools/Vandrel/operations/VertexTransforms.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "SDK_Tools/Vandrel/tools/EditorTools.h"

class Tools final : public EditorTools {
 public:
  Tools(ToolHost& host, ToolViewServices& views);

  // EditorTools.
  void MouseDown(short button, short shift, float x, float y) override;
  void MouseMove(short button, short shift, float x, float y) override;
  void MouseUp(short button, short shift, float x, float y) override;
  void KeyDown(short keyCode, short shift) override;
  void KeyUp(short keyCode, short shift) override;
  void SelectTool(short index) override;
  void UpdateTools() override;
  void UpdateCursor3D() override;
  void UpdateCursorUV() override;
  void MouseTimer_Timer() override;
  void chDepthDrag_Click() override { UpdateTools(); }
  void chEdges_Click() override;
  void optAngleRounding_Click(int index) override;
  void scExtrudeDepth_Change() override;
  void cmdRemoveLastPoint_Click() override;
  void cmdFinalizePolygon_Click() override;
  void SelectAllVertices(float value) override;
  void InvertVertexSelection() override;
  void UnifyTriangleSelection(int mode) override;
  void cmdSelectVerticesInPart_Click() override { SelectActivePart(u"selecting part's vertices", 1); }
  void cmdDeselectVerticesInPart_Click() override { SelectActivePart(u"deselecting part's vertices", 0); }
  void mnuFlip_Click() override;
  const ToolState& State() const override { return m_State; }
  ToolOptions& Options() override { return m_Options; }
  ToolPanelState& Panels() override { return m_Panels; }
  void SetPanelsChanged(std::function<void()> changed) override { m_PanelsChanged = std::move(changed); }

  // Tool state helpers.
  void ResetToolAction();
  void AddPolygonPoint(const Vector3& point);
  void UpdateExtrudeOffset();
  Vector3 GetAxisFactors(float free, float chosen) const;
  Vector2 GetAxisFactorsUV(float free, float chosen) const;
  // The rotate and scale tools' values for a horizontal drag of dx twips.
  float DragAngle(float dx) const;
  float DragScale(float dx) const;

  // Snapping.
  Vector3 SnapToGrid3(const Vector3& p);
  Vector2 SnapToGrid2(const Vector2& p);
  Vector3 SnapPoint3D(const Vector3& p);
  Vector2 SnapUV(const Vector2& p, int channel);

  // Selection predicates and box tests.
  bool IsPointInSelectionBox(int depth, const Vector3& point) const;
  bool IsVertexInSelectionBox(int depth, int p, int t, int v);
  bool IsTexCoordInSelectionBox(int channel, const Vector4& uv) const;
  bool IsVertexTexCoordInSelectionBox(int channel, int p, int t, int v);

  // Whole-selection edits.
  void ExtrudeSelection();
  void DuplicateSelectedTriangles();
  void ApplyPlanarProjection();

  // Drag preview through the edited model's third instance.
  void PreviewVertexTransform(int mode, const Vector3& a, const Vector3& b);
  void PreviewTexCoordTransform(int mode, const Vector2& a, const Vector2& b, int channel);
  void ClearTransformPreview();

  // Polygon tool.
  void UpdatePolygonNormal();
  void FinalizePolygon();
  void InsertPolygonTriangles();

 private:
  EditorServices& Services() { return m_Host.Services(); }
  QUELMFacade& Engine() { return m_Host.Services().Engine(); }
  void Check() { m_Host.Services().Shell().CheckEngineMessages(); }
  bool ModelLoaded() { return m_Host.Data().Model != 0; }
  ViewInfo& View(int index) { return m_Host.Form().Views[static_cast<size_t>(index & 3)]; }
  float GridSize() { return Services().GridSize(); }
  void PanelsChanged() {
    if (m_PanelsChanged) m_PanelsChanged();
  }

  // Press and release actions by tool.
  void FlatPress(int view);
  void UVPress(int channel);
  void FlatRelease(short button, const Vector2& release, float dx);
  void UVRelease(short button, int channel, float dx);
  void DuplicateOr(const char16_t* description);
  void VertexFinish();
  void RectangleSelection(bool wholeTriangles, int depth, int channel);
  void PlacePolygonPoint();
  void PlaceProjectionPlane(int depth, int axisH, int axisV);
  void ExtrudeEdge(int p, int t, int i, int j, bool boundaryI, bool boundaryJ, float flag);
  void SelectActivePart(const char16_t* description, float value);
  void TransformTexCoords(int mode, const Vector2& a, const Vector2& b, int channel);

  ToolHost& m_Host;
  ToolViewServices& m_Views;
  ToolState m_State;
  ToolOptions m_Options;
  ToolPanelState m_Panels;
  std::function<void()> m_PanelsChanged;
  ModelAccess m_Model;
  BoneOperations m_Bones;
  VertexTransforms m_Transforms;
  NormalOperations m_Normals;
  CleaningOperations m_Cleaning;
  Shapes& m_Shapes;  // the host's
};

// Component i (0 X, 1 Y, 2 Z) of a vector.
inline float& Axis(Vector3& v, int i) { return i == 0 ? v.X : i == 1 ? v.Y : v.Z; }
inline float Axis(const Vector3& v, int i) { return i == 0 ? v.X : i == 1 ? v.Y : v.Z; }
