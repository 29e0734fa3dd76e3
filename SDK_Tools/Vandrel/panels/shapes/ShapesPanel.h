// The Shapes tab of the editor's settings panel: the list of the edited model's collision-shape
// descriptions (model shapes), the selected shape's eighteen property boxes and type, its
// ordered point list with their offset vectors, the buttons that reorder and delete shapes and
// points, and the convex-hull button with its name box. The panel keeps no model data: the
// selected shape and point are the lists' selected indices, and every value is read from and
// written to the engine's model through Model_Shape_ calls. Each control's object name is its
// control name; members of control arrays carry their index ("txtShapeProperty13").
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/operations/ConvexHullOperation.h"
#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "platform/forms/FormControls.h"

class EditorShell;

// What the Shapes tab and the shape tool need beyond the model services.
class ShapesPanelHost {
 public:
  virtual ~ShapesPanelHost() = default;
  // The engine, the edited model, the undo history and the modified flag.
  virtual EditorServices& Services() = 0;
  virtual bool ModelOpen() = 0;
  // The parts panel's refresh of the active part.
  virtual void UpdatePartPanel() = 0;
  // Whether the views draw the part at the previewed detail level.
  virtual bool IsPartVisible(int part) = 0;
  // The engine instance that shows the shape being placed.
  virtual int ShapePreviewInstance() = 0;
};

// The host over the editor's shell; updatePartPanel is the parts panel's refresh.
class ShellShapesPanelHost final : public ShapesPanelHost {
 public:
  ShellShapesPanelHost(EditorShell& shell, EditorServices& services, std::function<void()> updatePartPanel)
      : m_Shell(shell), m_Services(services), m_UpdatePartPanel(std::move(updatePartPanel)) {}
  EditorServices& Services() override { return m_Services; }
  bool ModelOpen() override;
  void UpdatePartPanel() override {
    if (m_UpdatePartPanel) m_UpdatePartPanel();
  }
  bool IsPartVisible(int part) override;
  int ShapePreviewInstance() override;

 private:
  EditorShell& m_Shell;
  EditorServices& m_Services;
  std::function<void()> m_UpdatePartPanel;
};

// A typed number's integer part towards minus infinity (2.7 gives 2, -0.5 gives -1).
std::optional<int> TextToFloorLong(const WString& text);

class ShapesPanel final : public QWidget {
 public:
  static constexpr int kPropertyCount = 18;

  explicit ShapesPanel(ShapesPanelHost& host, QWidget* parent = nullptr);

  // Refills the shape list and the panel, keeping the selected index where it still exists
  // (else the last shape).
  void UpdateShapeList();
  // The selected shape's properties, type and points, and the buttons' enabling.
  void UpdateShapePanel();
  void UpdatePointButtons();
  // Writes box Index (the whole vector for a vector's box) into the selected shape.
  void ApplyShapeProperty(int index);

  void SetShapePropertyText(int index, const WString& text, bool edited);
  WString GetShapePropertyText(int index, bool edited);

  void cmdMoveShapeUp_Click() { MoveShape(-1); }
  void cmdMoveShapeDown_Click() { MoveShape(1); }
  void cmdDeleteShape_Click();
  void cmdMovePointUp_Click() { MovePoint(-1); }
  void cmdMovePointDown_Click() { MovePoint(1); }
  void cmdDeletePoint_Click();
  void cmdCreateConvexHull_Click();

  FormListBox* ShapeList() const { return m_listShapes; }
  FormListBox* PointList() const { return m_listPoints; }
  FormTextBox* PropertyBox(int index) const { return m_txtShapeProperty[static_cast<size_t>(index)]; }

 private:
  void BuildControls();
  void MoveShape(int step);
  void MovePoint(int step);
  void Check() { m_Host.Services().Shell().CheckEngineMessages(); }
  QUELMFacade& Engine() { return m_Host.Services().Engine(); }
  int Model() { return m_Host.Services().Model(); }
  Vector3 ReadVector3() { return m_Host.Services().Shell().ReadVector3(); }
  std::optional<Vector3> BoxVector(int firstBox);
  void ShowVector(int firstBox, const Vector3& v);

  ShapesPanelHost& m_Host;
  ConvexHullOperation m_ConvexHull;
  bool m_Refilling = false;  // the list's own Clicks while it is rebuilt are not the user's
  FormListBox* m_listShapes = nullptr;
  QTabWidget* m_tabShape = nullptr;
  QLabel* m_lblShapeType = nullptr;
  std::array<FormTextBox*, kPropertyCount> m_txtShapeProperty{};
  FormListBox* m_listPoints = nullptr;
  QPushButton* m_cmdMoveShapeUp = nullptr;
  QPushButton* m_cmdMoveShapeDown = nullptr;
  QPushButton* m_cmdDeleteShape = nullptr;
  QPushButton* m_cmdMovePointUp = nullptr;
  QPushButton* m_cmdMovePointDown = nullptr;
  QPushButton* m_cmdDeletePoint = nullptr;
  QPushButton* m_cmdCreateConvexHull = nullptr;
  FormTextBox* m_txtNewShapeName = nullptr;
};
