/*
 * Connects the shell's menus and tool widgets to the editor's tools and model operations. The
 * constructor builds the tools and their widgets only when the shell's views are model views,
 * hands the tools to the views, and then connects the operation menus in every case. The
 * destructor tears down in the reverse order. The services object answers grid size and option
 * check boxes for the tools, and VandrelModules installs the model views factory.
 */
#include "SDK_Tools/Vandrel/Shell/EditorWiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <functional>
#include <utility>

#include "SDK_Tools/Vandrel/views/ModelViews.h"

// Without model views the grid falls back to 0.25.
float ShellEditorServices::GridSize() { return m_pViews ? m_pViews->GridSize() : 0.25f; }

// Looks up a button by object name anywhere in the tool options' window. It gives false when the
// frame, window or button is missing, or when the button is unchecked.
bool ShellEditorServices::Checked(const char* name) const {
  QFrame* options = m_Shell.ToolOptions();
  QWidget* form = options ? options->window() : nullptr;
  auto* box = form ? form->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
  return box && box->isChecked();
}

// m_pViews is null when the shell's views are not model views; then no tools, widgets or tool
// menus are made, and the services fall back to their defaults.
EditorWiring::EditorWiring(EditorShell& shell)
    : m_Shell(shell),
      m_pViews(dynamic_cast<ModelViews*>(&shell.Views())),
      m_Services(shell, m_pViews),
      m_Host(shell, m_Services, ToolPanelHooks{}) {
  if (m_pViews) {
    std::unique_ptr<EditorTools> tools = CreateEditorTools(m_Host, *m_pViews);
    QFrame* toolBar = shell.ToolBar();
    // The form's help label is the tool bar's only label before the widgets add theirs.
    QLabel* help = toolBar ? toolBar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The widgets and the tool menus use *tools, so both must come before the move below, which
    // empties tools.
    m_pWidgets = std::make_unique<ToolWidgets>(*tools, toolBar, shell.ToolOptions(), help);
    ConnectToolMenus(shell, *tools, &m_Connections);
    // The widgets exist now, so the views find the display options' controls among them.
    m_pViews->SetTools(std::move(tools));
  }
  ConnectOperationMenus();
}

// The widgets go first, while the tools they were built from are still held by the views.
EditorWiring::~EditorWiring() {
  m_pWidgets.reset();
  if (m_pViews) m_pViews->SetTools(nullptr);
}

// Menu names with no matching item are skipped. The lambdas hold references to the operation
// members, and the connections use m_Connections as context, so they end with this object.
void EditorWiring::ConnectOperationMenus() {
  CleaningOperations& c = m_Cleaning;
  NormalOperations& n = m_Normals;
  AttributeOperations& a = m_Attributes;
  BoneOperations& b = m_Bones;
  const std::pair<const char*, std::function<void()>> items[] = {
      {"mnuDelete", [&c] { c.mnuDelete_Click(); }},
      {"mnuAlignPosition", [&a] { a.mnuAlignPosToGrid_Click(); }},
      {"mnuAlignUV1", [&a] { a.mnuAlignUV1ToGrid_Click(); }},
      {"mnuAlignUV2", [&a] { a.mnuAlignUV2ToGrid_Click(); }},
      {"mnuFacetedNormals", [&n] { n.mnuGenerateFacetedNormals_Click(); }},
      {"mnuSmoothNormals", [&n] { n.mnuSmoothNormals_Click(); }},
      {"mnuFacetedTangentSpaceUV1", [&n] { n.mnuGenerateFacetedTangentSpaceUV1_Click(); }},
      {"mnuFacetedTangentSpaceUV2", [&n] { n.mnuGenerateFacetedTangentSpaceUV2_Click(); }},
      {"mnuSmoothTangentSpace", [&n] { n.mnuSmoothTangentSpace_Click(); }},
      {"mnuSmoothNormalsAndTangentSpace", [&n] { n.MnuSmoothNormalsAndTangentSpace_Click(); }},
      {"mnuRemoveUV1", [&a] { a.mnuRemoveUV1_Click(); }},
      {"mnuRemoveUV2", [&a] { a.mnuRemoveUV2_Click(); }},
      {"mnuRemoveNormal", [&a] { a.mnuRemoveNormal_Click(); }},
      {"mnuRemoveColor", [&a] { a.mnuRemoveColor_Click(); }},
      {"mnuRemoveA", [&a] { a.mnuRemoveA_Click(); }},
      {"mnuRemoveB", [&a] { a.mnuRemoveB_Click(); }},
      {"mnuValidateEverything", [&c] { c.mnuValidateEverything_Click(); }},
      {"mnuRemoveInvisibleTriangles", [&c] { c.mnuRemoveInvisibleTriangles_Click(); }},
      {"mnuRemoveDoubleTriangles", [&c] { c.mnuRemoveDoubleTriangles_Click(); }},
      {"mnuRemoveEmptyParts", [&c] { c.mnuRemoveEmptyParts_Click(); }},
      {"mnuValidateBones", [&b] { b.ValidateAllBones(); }},
      {"mnuBoxTextureProjection", [&a] { a.mnuBoxTextureProjection_Click(); }},
  };
  // The operations change the edited model; without one open they have nothing to work on.
  for (const auto& [name, run] : items)
    if (QAction* item = m_Shell.MenuItem(QString::fromLatin1(name)))
      QObject::connect(item, &QAction::triggered, &m_Connections, [this, run = run] {
        if (m_Shell.Data().ModelOpen) run();
      });
}

// Only the views factory is set here.
EditorModules VandrelModules() {
  EditorModules modules;
  modules.Views = [](EditorShell& shell) { return CreateModelViews(shell); };
  return modules;
}
