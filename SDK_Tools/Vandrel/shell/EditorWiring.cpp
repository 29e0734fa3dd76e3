/*
 * Builds the editor's panels, tools, widgets and menu connections on top of a shell whose views
 * are ModelViews. EditorPanelSet constructs the settings panels in member order and places their
 * pages in the shell's tabs. EditorWiring then creates services, operations, panels and the tool
 * host, in that order. It then makes the tools, builds their widgets and hands the tools to the
 * views, undoing those links in reverse when destroyed. ShellEditorServices forwards panel queries
 * through a pointer that must be set before any operation runs, and VandrelModules returns one
 * static table that creates the views, this wiring and the OBJ importer.
 */
#include "SDK_Tools/Vandrel/shell/EditorWiring.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/panels/bones/BonePanel.h"
#include "SDK_Tools/Vandrel/panels/paint/PaintPanel.h"
#include "SDK_Tools/Vandrel/panels/parts/PartsPanel.h"
#include "SDK_Tools/Vandrel/panels/parts/PartsPanelShellHost.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapeTool.h"
#include "SDK_Tools/Vandrel/panels/shapes/ShapesPanel.h"
#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanelGroup.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/forms/FormRuntime.h"

// The settings panels of the editor (Parts, Bones, Shapes, Paint, Bound, Filter) and the shape tool that works with the Shapes tab. Made by
// the wiring once its services exist; the pages go into the shell's settings tabs.
class EditorPanelSet {
 public:
  // Members initialise in declaration order, not list order, so each lambda and reference here
  // only names members already built. Parts exists before ShapesHost's refresh callback, m_Uniform
  // before m_Shapes, and Table before Paint reads Table.Table(). The seed is the timer value times
  // 1000, truncated to unsigned (12.3456 gives 12345). Paint's lambda reads ModelOpen on every
  // call rather than once.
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
    // With no settings tab widget, the four panels are built but appear in no tab.
    if (QTabWidget* tabs = shell.SettingsTabs()) {
      AddScrolledTab(tabs, &Parts, QStringLiteral("Parts"));
      AddScrolledTab(tabs, &Bones, QStringLiteral("Bones"));
      AddScrolledTab(tabs, &ShapesTab, QStringLiteral("Shapes"));
      AddScrolledTab(tabs, &Paint, QStringLiteral("Paint"));
    }
    // The table group adds its own pages whether or not the tabs above exist.
    Table.AddSettingsPages(shell);
    // The table's triangle widget is moved into the Parts panel's Triangles page only when both
    // exist; zero margins make it fill the page, and the layout is owned by the page.
    if (QWidget* page = Parts.TrianglesPage(); page && Table.Table().TrianglesPage()) {
      auto* layout = new QVBoxLayout(page);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(Table.Table().TrianglesPage());
    }
  }

  // The bone display instances exist once start-up has made them; until then they are 0 and
  // the panel leaves them alone.
  void UpdateBoneVisibility(int boneCount) {
    // The instance ids are read again on each call, so ids made after construction reach the panel
    // before it updates visibility.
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
  // Seeded in the constructor; with m_Uniform it yields floats in [0, 1) to the shared Shapes
  // object through its callback.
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

// The views of the editor are the model views; the wiring hands them the tools.
ModelViews& TheModelViews(EditorShell& shell) {
  // Any other view type stops construction with std::logic_error before any panel is made.
  auto* views = dynamic_cast<ModelViews*>(&shell.Views());
  if (!views) throw std::logic_error("the editor's views are not the model views");
  return *views;
}

}  // namespace

// These forwarders dereference m_pPanels without a check, so SetPanels must have run before any
// operation calls them.
void ShellEditorServices::DrawVertexTable() { m_pPanels->Table.DrawVertexTable(); }
// The shell is redrawn before the table refreshes its selection.
void ShellEditorServices::SelectionChanged() {
  m_Shell.Redraw();
  m_pPanels->Table.SelectionChanged();
}
void ShellEditorServices::UpdatePartList() { m_pPanels->Parts.UpdatePartList(); }
void ShellEditorServices::UpdateShapeList() { m_pPanels->ShapesTab.UpdateShapeList(); }
void ShellEditorServices::UpdateBoneList() { m_pPanels->Bones.UpdateBoneList(); }
int ShellEditorServices::ActivePart() { return m_pPanels->Parts.ActivePart(); }
int ShellEditorServices::ActiveBone() { return m_pPanels->Bones.ActiveBone(); }
bool ShellEditorServices::TransformA() { return m_pPanels->Bones.TransformA(); }
bool ShellEditorServices::TransformB() { return m_pPanels->Bones.TransformB(); }
float ShellEditorServices::GridSize() { return m_Views.GridSize(); }

// Members initialise in header order: services, then the four operations (each taking m_Services),
// then the panels (taking m_Attributes), then the host, which needs the panels' shared Shapes.
EditorWiring::EditorWiring(EditorShell& shell)
    : m_Shell(shell),
      m_Views(TheModelViews(shell)),
      m_Services(shell, m_Views),
      m_pPanels(std::make_unique<EditorPanelSet>(shell, m_Services, m_Attributes)),
      m_Host(shell, m_Services, m_pPanels->SharedShapes(), PanelHooks()) {
  EditorPanelSet& panels = *m_pPanels;
  // Set immediately after the panels exist, before any tool, widget or menu can trigger an
  // operation.
  m_Services.SetPanels(panels);
  // Ignored while no model is open.
  panels.Parts.OnSelectedToPart = [this] {
    if (m_Shell.Data().ModelOpen) m_Cleaning.cmdSelectedToPart_Click();
  };
  // The tools stay owned here until they move into the views below; the raw pointer t stays valid
  // while the views hold them.
  std::unique_ptr<EditorTools> tools = CreateEditorTools(m_Host, m_Views);
  QFrame* toolBar = shell.ToolBar();
  // The form's help label is the tool bar's only label before the widgets add theirs.
  QLabel* help = toolBar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  m_pWidgets = std::make_unique<ToolWidgets>(*tools, toolBar, shell.ToolOptions(), help);
  // Connections made with m_Connections as context are removed when it is destroyed.
  ConnectShapeChoicePictures(toolBar->window());
  ConnectToolMenus(shell, *tools, &m_Connections);
  // The shape tool keeps raw pointers to the tools and views; the destructor detaches it before
  // the views drop the tools.
  panels.Tool.Attach(tools.get(), &m_Views);
  EditorTools* t = tools.get();
  panels.Parts.OnSelectVerticesInPart = [t](bool selected) {
    if (selected) t->cmdSelectVerticesInPart_Click();
    else t->cmdDeselectVerticesInPart_Click();
  };
  // The widgets exist now, so the views find the display options' controls among them.
  m_Views.SetTools(std::move(tools));
  ConnectOperationMenus();
  // Every control that the views, tools and panels read of each other is on the form now.
  shell.Controls().Verify();
}

// Links to the tools are removed before the tools go: the callback holding t, the widgets, the
// shape tool's pointers, then the views' ownership. Afterwards members die in reverse order, so
// m_Connections disconnects the menus before the operations they call are destroyed.
EditorWiring::~EditorWiring() {
  m_pPanels->Parts.OnSelectVerticesInPart = nullptr;
  m_pWidgets.reset();
  m_pPanels->Tool.Attach(nullptr, nullptr);
  m_Views.SetTools(nullptr);
}

void EditorWiring::UpdatePartList() { m_pPanels->Parts.UpdatePartList(); }
void EditorWiring::UpdateBoneList() { m_pPanels->Bones.UpdateBoneList(); }
void EditorWiring::UpdateShapeList() { m_pPanels->ShapesTab.UpdateShapeList(); }
void EditorWiring::UpdateModelPanel() { m_pPanels->Table.UpdateModelPanel(); }
// Same fit as FitMergedBoneIndices with first bone and first part both 0.
bool EditorWiring::RepairModelFaults(int model) { return m_pPanels->Bones.Operations().FitBoneIndices(model, 0, 0); }
bool EditorWiring::FitMergedBoneIndices(int model, int firstBone, int firstPart) {
  return m_pPanels->Bones.Operations().FitBoneIndices(model, firstBone, firstPart);
}
void EditorWiring::UpdateBoneVisibility(int boneCount) { m_pPanels->UpdateBoneVisibility(boneCount); }
int EditorWiring::GetBasicShapeModel(int shapeType, int detail) {
  return m_pPanels->SharedShapes().GetBasicShapeModel(shapeType, detail);
}
void EditorWiring::PlaceBoneInstances() { m_pPanels->Bones.PlaceBoneInstances(); }
int EditorWiring::ViewShaderChannel() { return m_pPanels->Parts.ViewShaderChannel(); }
void EditorWiring::SetChosenColor(float r, float g, float b, float a) { m_pPanels->Paint.SetChosenColor(r, g, b, a); }
bool EditorWiring::AreBonesSorted() { return m_pPanels->Bones.Operations().AreBonesSorted(); }
void EditorWiring::cmdSortBones_Click() { m_pPanels->Bones.cmdSortBones_Click(); }
int EditorWiring::ActivePart() { return m_pPanels->Parts.ActivePart(); }
void EditorWiring::SelectLastPart() { m_pPanels->Parts.SelectLastPart(); }
bool EditorWiring::HideOtherParts() { return m_pPanels->Parts.HideOtherParts(); }
void EditorWiring::SetHideOtherParts(bool checked) { m_pPanels->Parts.SetHideOtherParts(checked); }
void EditorWiring::SetBrowseFolders(const WString& folder) { m_pPanels->Parts.SetBrowseFolders(folder); }

// Each hook captures this and reads m_pPanels at call time; m_pPanels is declared before m_Host,
// so it is set before the host can call any hook.
ToolPanelHooks EditorWiring::PanelHooks() {
  // The panels are made before the tool host, so the hooks find them whenever the tools call.
  ToolPanelHooks hooks;
  hooks.PreviewShape = [this] { m_pPanels->Tool.PreviewShape(); };
  hooks.CreateShape = [this](int part, const Vector3& a, const Vector3& b) { m_pPanels->Tool.CreateShape(part, a, b); };
  hooks.CreateBone = [this](const Vector3& start, const Vector3& end, int boneDragFrom) {
    BonePanel& bones = m_pPanels->Bones;
    // New bones take the views' current up vector and a name generated by the panel.
    bones.CreateBone(start, end, m_Views.GlobalUpVector(), bones.GetNamelessName(), boneDragFrom);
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
  // The lambdas hold references to the wiring's operation members, which outlive every connection
  // because m_Connections is destroyed first.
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
      // run is copied into each connection, so the local array may end when this function returns.
      if (m_Shell.Data().ModelOpen) run();
    });
}

namespace {

// The Wavefront OBJ importer of the editor's modules.
class WavefrontImporter final : public ModelImporter {
 public:
  // Forwards every ModelImporter call to a Wavefront OBJ importer built on the shell's engine and
  // engine shell.
  explicit WavefrontImporter(EditorShell& shell) : m_Importer(shell.Engine(), shell.Shell()) {}
  void InitImporter() override { m_Importer.InitImporter(); }
  bool ReadOBJ(const WString& path) override { return m_Importer.ReadOBJ(path); }
  int BuildOBJModel() override { return m_Importer.BuildOBJModel(); }
  bool LastImportWhole() const override { return m_Importer.LastImportWhole(); }

 private:
  Importer_WavefrontOBJ m_Importer;
};

// Each call builds a fresh object; the table itself holds no state.
class VandrelModuleTable final : public EditorModules {
 public:
  std::unique_ptr<EditorViews> CreateViews(EditorShell& shell) const override { return CreateModelViews(shell); }
  std::unique_ptr<EditorPanels> CreatePanels(EditorShell& shell) const override {
    return std::make_unique<EditorWiring>(shell);
  }
  std::unique_ptr<ModelImporter> CreateImporter(EditorShell& shell) const override {
    return std::make_unique<WavefrontImporter>(shell);
  }
};

}  // namespace

const EditorModules& VandrelModules() {
  // A function-local static, built on the first call and shared by all later calls.
  static const VandrelModuleTable modules;
  return modules;
}
