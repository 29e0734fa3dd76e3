// The editor put together: the shell's services for the model operations, the views with their
// tools, the tools' widgets on the form, the settings panels (Parts, Bones, Shapes, Bound and
// Filter) with the shape tool, and the menu entries of the Modify, Validate and Texture menus
// connected to the operations. It is the shell's panels module (VandrelModules): the form makes
// it after the views, once its containers and menus exist, and destroys it before the views and
// the engine control; it takes the tools away from the views when it goes.
#pragma once
#include <QObject>
#include <memory>

#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"
#include "SDK_Tools/Vandrel/operations/CleaningOperations.h"
#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "SDK_Tools/Vandrel/operations/NormalOperations.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "SDK_Tools/Vandrel/tools/ShellToolHost.h"
#include "SDK_Tools/Vandrel/tools/ToolWidgets.h"

class ModelViews;
class EditorPanelSet;

// The model operations' view of the shell: the edited model, history and refreshes through the
// shell and the settings panels, the grid's cell size from the views; the active bone,
// "Transform A vectors" and "Transform B vectors" from the Bones tab and the vertex table's
// refreshes from the table panel. The panels are set once they are made, before anything runs.
class ShellEditorServices final : public EditorServices {
 public:
  ShellEditorServices(EditorShell& shell, ModelViews& views) : m_Shell(shell), m_Views(views) {}

  QUELMFacade& Engine() override { return m_Shell.Engine(); }
  EngineShell& Shell() override { return m_Shell.Shell(); }
  int Model() override { return m_Shell.Data().Model; }
  void AddToHistory(const WString& description) override { m_Shell.AddToHistory(description); }
  void SetModified() override {
    m_Shell.Data().Modified = true;
    m_Shell.Redraw();
  }
  void SetPanels(EditorPanelSet& panels) { m_pPanels = &panels; }

  void DrawVertexTable() override;
  void SelectionChanged() override;
  void UpdatePartList() override;
  void UpdateShapeList() override;
  void UpdateBoneList() override;
  int ActivePart() override;
  int ActiveBone() override;
  bool TransformA() override;
  bool TransformB() override;
  float GridSize() override;
  Grid& SpatialGrid() override { return m_Shell.SpatialGrid(); }

 private:
  EditorShell& m_Shell;
  ModelViews& m_Views;
  EditorPanelSet* m_pPanels = nullptr;
};

class EditorWiring final : public EditorPanels {
 public:
  // shell's views must be ModelViews (VandrelModules makes them). Throws std::runtime_error when
  // the form lacks a control of the control table, std::logic_error for other views.
  explicit EditorWiring(EditorShell& shell);
  ~EditorWiring() override;
  EditorWiring(const EditorWiring&) = delete;
  EditorWiring& operator=(const EditorWiring&) = delete;

  // EditorPanels.
  void UpdatePartList() override;
  void UpdateBoneList() override;
  void UpdateShapeList() override;
  void UpdateModelPanel() override;
  bool RepairModelFaults(int model) override;
  bool FitMergedBoneIndices(int model, int firstBone, int firstPart) override;
  void UpdateBoneVisibility(int boneCount) override;
  int GetBasicShapeModel(int shapeType, int detail) override;
  void PlaceBoneInstances() override;
  int ViewShaderChannel() override;
  void SetChosenColor(float r, float g, float b, float a) override;
  bool AreBonesSorted() override;
  void cmdSortBones_Click() override;
  int ActivePart() override;
  void SelectLastPart() override;
  bool HideOtherParts() override;
  void SetHideOtherParts(bool checked) override;
  void SetBrowseFolders(const WString& folder) override;

 private:
  void ConnectOperationMenus();
  ToolPanelHooks PanelHooks();

  EditorShell& m_Shell;
  ModelViews& m_Views;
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

// The module table of the whole editor: the views, the wiring as the panels, the OBJ importer.
const EditorModules& VandrelModules();
