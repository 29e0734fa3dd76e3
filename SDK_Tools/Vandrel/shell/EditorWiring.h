// The editor put together: the shell's services for the model operations, the views with their
// tools, the tools' widgets on the form, the settings panels (Parts, Bones, Shapes, Bound and
// Filter) with the shape tool, and the menu entries of the Modify, Validate and Texture menus
// connected to the operations. Made after the form and before its Load event; it must be
// destroyed before the form, and it takes the tools away from the views when it goes.
#pragma once
#include <QObject>
#include <memory>

#include "SDK_Tools/Vandrel/shell/EditorShell.h"
#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"
#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "SDK_Tools/Vandrel/operations/NormalOperations.h"
#include "SDK_Tools/Vandrel/tools/ShellToolHost.h"
#include "SDK_Tools/Vandrel/tools/ToolWidgets.h"

class ModelViews;
class EditorPanelSet;

// The model operations' view of the shell: the edited model, history and refreshes through the
// shell and its panels, the grid's cell size from the views; the active bone, "Transform A
// vectors" and "Transform B vectors" from the Bones tab and the vertex table's refreshes from
// the table panel once the panels are set (until then the form's check boxes and the model
// panel stand in).
class ShellEditorServices final : public EditorServices {
 public:
  ShellEditorServices(EditorShell& shell, ModelViews* views) : m_Shell(shell), m_pViews(views) {}

  QUELMFacade& Engine() override { return m_Shell.Engine(); }
  EngineShell& Shell() override { return m_Shell.Shell(); }
  int Model() override { return m_Shell.Data().Model; }
  void AddToHistory(const WString& description) override { m_Shell.AddToHistory(description); }
  void SetModified() override {
    m_Shell.Data().Modified = true;
    m_Shell.Redraw();
  }
  void SetPanels(EditorPanelSet* panels) { m_pPanels = panels; }

  void DrawVertexTable() override;
  void SelectionChanged() override;
  void UpdatePartList() override { m_Shell.Panels().UpdatePartList(); }
  void UpdateShapeList() override { m_Shell.Panels().UpdateShapeList(); }
  void UpdateBoneList() override { m_Shell.Panels().UpdateBoneList(); }
  int ActivePart() override { return m_Shell.Panels().ActivePart(); }
  int ActiveBone() override;
  bool TransformA() override;
  bool TransformB() override;
  float GridSize() override;
  Grid& SpatialGrid() override { return m_Shell.SpatialGrid(); }

 private:
  EditorShell& m_Shell;
  ModelViews* m_pViews;
  EditorPanelSet* m_pPanels = nullptr;
};

class EditorWiring {
 public:
  // shell's views must be ModelViews (EditorModules with CreateModelViews); otherwise only the
  // operations' menus are connected.
  // Throws std::runtime_error when the form lacks a control of the control table.
  explicit EditorWiring(EditorShell& shell);
  ~EditorWiring();
  EditorWiring(const EditorWiring&) = delete;
  EditorWiring& operator=(const EditorWiring&) = delete;

  EditorServices& Services() { return m_Services; }
  CleaningOperations& Cleaning() { return m_Cleaning; }
  ToolWidgets* Widgets() { return m_pWidgets.get(); }

 private:
  void ConnectOperationMenus();
  ToolPanelHooks PanelHooks();

  EditorShell& m_Shell;
  ModelViews* m_pViews;
  ShellEditorServices m_Services;
  CleaningOperations m_Cleaning{m_Services};
  NormalOperations m_Normals{m_Services};
  AttributeOperations m_Attributes{m_Services};
  BoneOperations m_Bones{m_Services};
  std::unique_ptr<EditorPanelSet> m_pPanels;
  ShellToolHost m_Host;
  std::unique_ptr<ToolWidgets> m_pWidgets;
  QObject m_Connections;  // the menu connections end with it
};

// The module table of the whole editor: the real views and the panels that forward to the
// wiring's settings panels (the importer stays the shell's).
EditorModules VandrelModules();
