#include "SDK_Tools/Vandrel/shell/EditorWiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <random>
#include <utility>

#include "SDK_Tools/Vandrel/panels/bones/BonePanel.h"
#include "SDK_Tools/Vandrel/panels/paint/PaintPanel.h"
#include "SDK_Tools/Vandrel/panels/parts/PartsPanel.h"
#include "SDK_Tools/Vandrel/panels/parts/PartsPanelShellHost.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapeTool.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapesPanel.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanelGroup.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/forms/FormRuntime.h"

// The settings panels of the editor (Parts, Bones, Shapes, Paint, Bound, Filter) and the shape tool that works with the Shapes tab. Made by
// the wiring once its services exist; the pages go into the shell's settings tabs.
class EditorPanelSet {
 public:
  EditorPanelSet(EditorShell& shell, EditorServices& services, AttributeOperations& attributes)
      : m_Shell(shell),
        m_PartsHost(shell),
        Parts(services, m_PartsHost),
        Bones(services, shell.Data()),
        ShapesHost(shell, services, [this] { Parts.UpdatePartPanel(); }),
        ShapesTab(ShapesHost),
        m_Random(static_cast<unsigned>(SystemClock().Timer() * 1000)),
        m_Shapes(shell.Engine(), shell.Shell(), [this] { return m_Uniform(m_Random); }),
        Tool(ShapesHost, ShapesTab, m_Shapes),
        Table(shell),
        Paint(attributes, Table.Table(), [&shell] { return shell.Data().ModelOpen; }) {
    if (QTabWidget* tabs = shell.SettingsTabs()) {
      tabs->addTab(&Parts, QStringLiteral("Parts"));
      tabs->addTab(&Bones, QStringLiteral("Bones"));
      tabs->addTab(&ShapesTab, QStringLiteral("Shapes"));
      tabs->addTab(&Paint, QStringLiteral("Paint"));
    }
    Table.AddSettingsPages(shell);
    if (QWidget* page = Parts.TrianglesPage(); page && Table.Table().TrianglesPage()) {
      auto* layout = new QVBoxLayout(page);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(Table.Table().TrianglesPage());
    }
  }

  // The bone display instances exist once start-up has made them; until then they are 0 and
  // the panel leaves them alone.
  void UpdateBoneVisibility(int boneCount) {
    const DisplayObjects& d = m_Shell.Display();
    BonePanel::DisplaySlots display;
    display.Bodies = d.BoneInstances;
    display.YAxisMarkers = d.BoneYAxisInstances;
    display.Links = d.BoneLineInstances;
    Bones.SetDisplaySlots(display);
    Bones.UpdateBoneVisibility(boneCount);
  }

 private:
  EditorShell& m_Shell;
  PartsPanelShellHost m_PartsHost;

 public:
  PartsPanel Parts;
  BonePanel Bones;
  ShellShapesPanelHost ShapesHost;
  ShapesPanel ShapesTab;

 private:
  std::minstd_rand m_Random;
  std::uniform_real_distribution<float> m_Uniform{0.0f, 1.0f};
  Shapes m_Shapes;  // the editor's one: the tools, the shape tool and the views share it

 public:
  Shapes& SharedShapes() { return m_Shapes; }
  ShapeTool Tool;
  TablePanelGroup Table;
  PaintPanel Paint;
};

namespace {

// The shell's panels: they forward to the wiring's settings panels once it attaches them and
// keep the shell's defaults before and after.
class VandrelPanels final : public EditorPanels {
 public:
  explicit VandrelPanels(EditorShell& shell) : EditorPanels(shell) {}
  void Attach(EditorPanelSet* panels) { m_pSet = panels; }

  void UpdatePartList() override {
    if (m_pSet) m_pSet->Parts.UpdatePartList();
  }
  void UpdateBoneList() override {
    if (m_pSet) m_pSet->Bones.UpdateBoneList();
    else EditorPanels::UpdateBoneList();
  }
  void UpdateShapeList() override {
    if (m_pSet) m_pSet->ShapesTab.UpdateShapeList();
  }
  void UpdateModelPanel() override {
    if (m_pSet) m_pSet->Table.UpdateModelPanel();
  }
  void UpdateBoneVisibility(int boneCount) override {
    if (m_pSet) m_pSet->UpdateBoneVisibility(boneCount);
    else EditorPanels::UpdateBoneVisibility(boneCount);
  }
  int GetBasicShapeModel(int shapeType, int detail) override {
    return m_pSet ? m_pSet->SharedShapes().GetBasicShapeModel(shapeType, detail) : EditorPanels::GetBasicShapeModel(shapeType, detail);
  }
  void PlaceBoneInstances() override {
    if (m_pSet) m_pSet->Bones.PlaceBoneInstances();
  }
  int ViewShaderChannel() override { return m_pSet ? m_pSet->Parts.ViewShaderChannel() : 0; }
  bool AreBonesSorted() override { return !m_pSet || m_pSet->Bones.Operations().AreBonesSorted(); }
  void cmdSortBones_Click() override {
    if (m_pSet) m_pSet->Bones.cmdSortBones_Click();
  }
  void SetChosenColor(float r, float g, float b, float a) override {
    if (m_pSet) m_pSet->Paint.SetChosenColor(r, g, b, a);
  }
  int ActivePart() override { return m_pSet ? m_pSet->Parts.ActivePart() : -1; }
  void SelectLastPart() override {
    if (m_pSet) m_pSet->Parts.SelectLastPart();
  }
  bool HideOtherParts() override { return m_pSet && m_pSet->Parts.HideOtherParts(); }
  void SetHideOtherParts(bool checked) override {
    if (m_pSet) m_pSet->Parts.SetHideOtherParts(checked);
  }
  void SetBrowseFolders(const WString& folder) override {
    if (m_pSet) m_pSet->Parts.SetBrowseFolders(folder);
  }

 private:
  EditorPanelSet* m_pSet = nullptr;
};

}  // namespace

void ShellEditorServices::DrawVertexTable() {
  if (m_pPanels) m_pPanels->Table.DrawVertexTable();
  else m_Shell.Panels().UpdateModelPanel();
}
void ShellEditorServices::SelectionChanged() {
  m_Shell.Redraw();
  if (m_pPanels) m_pPanels->Table.SelectionChanged();
}
int ShellEditorServices::ActiveBone() { return m_pPanels ? m_pPanels->Bones.ActiveBone() : -1; }
bool ShellEditorServices::TransformA() {
  return m_pPanels ? m_pPanels->Bones.TransformA() : m_Shell.Controls().IsChecked(FormControl::chTransformA, false);
}
bool ShellEditorServices::TransformB() {
  return m_pPanels ? m_pPanels->Bones.TransformB() : m_Shell.Controls().IsChecked(FormControl::chTransformB, false);
}

float ShellEditorServices::GridSize() { return m_pViews ? m_pViews->GridSize() : 0.25f; }


EditorWiring::EditorWiring(EditorShell& shell)
    : m_Shell(shell),
      m_pViews(dynamic_cast<ModelViews*>(&shell.Views())),
      m_Services(shell, m_pViews),
      m_pPanels(std::make_unique<EditorPanelSet>(shell, m_Services, m_Attributes)),
      m_Host(shell, m_Services, m_pPanels->SharedShapes(), PanelHooks()) {
  EditorPanelSet& panels = *m_pPanels;
  m_Services.SetPanels(&panels);
  if (auto* forwarding = dynamic_cast<VandrelPanels*>(&shell.Panels())) forwarding->Attach(&panels);
  panels.Parts.OnSelectedToPart = [this] {
    if (m_Shell.Data().ModelOpen) m_Cleaning.cmdSelectedToPart_Click();
  };
  if (m_pViews) {
    std::unique_ptr<EditorTools> tools = CreateEditorTools(m_Host, *m_pViews);
    QFrame* toolBar = shell.ToolBar();
    // The form's help label is the tool bar's only label before the widgets add theirs.
    QLabel* help = toolBar ? toolBar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    m_pWidgets = std::make_unique<ToolWidgets>(*tools, toolBar, shell.ToolOptions(), help);
    if (toolBar) ConnectShapeChoicePictures(toolBar->window());
    ConnectToolMenus(shell, *tools, &m_Connections);
    panels.Tool.Attach(tools.get(), m_pViews);
    EditorTools* t = tools.get();
    panels.Parts.OnSelectVerticesInPart = [t](bool selected) {
      if (selected) t->cmdSelectVerticesInPart_Click();
      else t->cmdDeselectVerticesInPart_Click();
    };
    // The widgets exist now, so the views find the display options' controls among them.
    m_pViews->SetTools(std::move(tools));
  }
  ConnectOperationMenus();
  // Every control that the views, tools and panels read of each other is on the form now.
  shell.Controls().Verify();
}

EditorWiring::~EditorWiring() {
  m_pPanels->Parts.OnSelectVerticesInPart = nullptr;
  m_pWidgets.reset();
  m_pPanels->Tool.Attach(nullptr, nullptr);
  if (m_pViews) m_pViews->SetTools(nullptr);
  if (auto* forwarding = dynamic_cast<VandrelPanels*>(&m_Shell.Panels())) forwarding->Attach(nullptr);
  m_Services.SetPanels(nullptr);
}

ToolPanelHooks EditorWiring::PanelHooks() {
  // The panels are made before the tool host, so the hooks find them whenever the tools call.
  ToolPanelHooks hooks;
  hooks.PreviewShape = [this] { m_pPanels->Tool.PreviewShape(); };
  hooks.CreateShape = [this](int part, const Vector3& a, const Vector3& b) { m_pPanels->Tool.CreateShape(part, a, b); };
  hooks.CreateBone = [this](const Vector3& start, const Vector3& end) {
    BonePanel& bones = m_pPanels->Bones;
    const Vector3 up = m_pViews ? m_pViews->GlobalUpVector() : Vector3{0, 0, -1};
    bones.CreateBone(start, end, up, bones.GetNamelessName());
  };
  hooks.IsBoneAncestor = [this](int ancestor, int bone) { return m_pPanels->Bones.IsBoneAncestor(ancestor, bone); };
  hooks.ConnectBones = [this](int child, int parent) { m_pPanels->Bones.ConnectBones(child, parent); };
  return hooks;
}

void EditorWiring::ConnectOperationMenus() {
  CleaningOperations& c = m_Cleaning;
  NormalOperations& n = m_Normals;
  AttributeOperations& a = m_Attributes;
  BoneOperations& b = m_Bones;
  const std::pair<MenuId, std::function<void()>> items[] = {
      {MenuId::mnuDelete, [&c] { c.mnuDelete_Click(); }},
      {MenuId::mnuAlignPosToGrid, [&a] { a.mnuAlignPosToGrid_Click(); }},
      {MenuId::mnuAlignUV1ToGrid, [&a] { a.mnuAlignUV1ToGrid_Click(); }},
      {MenuId::mnuAlignUV2ToGrid, [&a] { a.mnuAlignUV2ToGrid_Click(); }},
      {MenuId::mnuGenerateFacetedNormals, [&n] { n.mnuGenerateFacetedNormals_Click(); }},
      {MenuId::mnuSmoothNormals, [&n] { n.mnuSmoothNormals_Click(); }},
      {MenuId::mnuGenerateFacetedTangentSpaceUV1, [&n] { n.mnuGenerateFacetedTangentSpaceUV1_Click(); }},
      {MenuId::mnuGenerateFacetedTangentSpaceUV2, [&n] { n.mnuGenerateFacetedTangentSpaceUV2_Click(); }},
      {MenuId::mnuSmoothTangentSpace, [&n] { n.mnuSmoothTangentSpace_Click(); }},
      {MenuId::MnuSmoothNormalsAndTangentSpace, [&n] { n.MnuSmoothNormalsAndTangentSpace_Click(); }},
      {MenuId::mnuRemoveUV1, [&a] { a.mnuRemoveUV1_Click(); }},
      {MenuId::mnuRemoveUV2, [&a] { a.mnuRemoveUV2_Click(); }},
      {MenuId::mnuRemoveNormal, [&a] { a.mnuRemoveNormal_Click(); }},
      {MenuId::mnuRemoveColor, [&a] { a.mnuRemoveColor_Click(); }},
      {MenuId::mnuRemoveA, [&a] { a.mnuRemoveA_Click(); }},
      {MenuId::mnuRemoveB, [&a] { a.mnuRemoveB_Click(); }},
      {MenuId::mnuValidateEverything, [&c] { c.mnuValidateEverything_Click(); }},
      {MenuId::mnuRemoveInvisibleTriangles, [&c] { c.mnuRemoveInvisibleTriangles_Click(); }},
      {MenuId::mnuRemoveDoubleTriangles, [&c] { c.mnuRemoveDoubleTriangles_Click(); }},
      {MenuId::mnuRemoveEmptyParts, [&c] { c.mnuRemoveEmptyParts_Click(); }},
      {MenuId::mnuValidateBones, [&b] { b.ValidateAllBones(); }},
      {MenuId::mnuBoxTextureProjection, [&a] { a.mnuBoxTextureProjection_Click(); }},
  };
  // The operations change the edited model; without one open they have nothing to work on.
  for (const auto& [id, run] : items)
    QObject::connect(&m_Shell.Menu(id), &QAction::triggered, &m_Connections, [this, run = run] {
      if (m_Shell.Data().ModelOpen) run();
    });
}

EditorModules VandrelModules() {
  EditorModules modules;
  modules.Views = [](EditorShell& shell) { return CreateModelViews(shell); };
  modules.Panels = [](EditorShell& shell) { return std::make_unique<VandrelPanels>(shell); };
  return modules;
}
