// The editor form: its controls and menus, the start-up, the model-open state, the title and
// the exit. The layout is in Layout.cpp, the model files in ModelFiles.cpp, the UV templates in
// UVTemplate.cpp.
#include "SDK_Tools/Vandrel/shell/frmMain.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTime>
#include <QVBoxLayout>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "engine/core/Identifiers.h"
#include "platform/os/Paths.h"

namespace {

constexpr const char16_t* kTitle = u"Model editor for Orlen Tessek's graphics engine";

// Converts a twip count to whole pixels by dividing by kTwips and truncating toward zero, so any
// count smaller than kTwips gives 0 pixels.
int Pixels(float twips) { return static_cast<int>(twips / kTwips); }

// Each of the four values is converted on its own, so the right edge (left plus width) can be one
// pixel off from converting the sum of the two.
QRect TwipRect(float left, float top, float width, float height) {
  return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// The QString is built from the buffer and its explicit length, so it needs no terminator and
// keeps any embedded zero characters.
QString ToQ(const WString& text) { return QString::fromUtf16(text.c_str(), static_cast<qsizetype>(text.size())); }

// The panels whose menu item shows or hides them.
struct PanelSwitch {
  // The checkable menu item whose mark decides whether the frame is visible.
  MenuId Menu;
  // A pointer to a frame member of the form, applied to this in SetModelOpen to reach the actual
  // frame.
  QFrame* frmMain::*Frame;
};

// A module that the table made; a factory that made none stops the construction.
template <class Module>
std::unique_ptr<Module> Required(std::unique_ptr<Module> module, const char* what) {
  // Throwing here aborts the frmMain constructor: members already built are destroyed, but
  // ~frmMain does not run.
  if (!module) throw std::logic_error(std::string("the editor's module table made no ") + what);
  return module;
}

}  // namespace

// The key lambdas capture this, so mouse handling asks IsKeyDown on this form, and the history is
// given a callback that refreshes the title and the panel lists.
frmMain::frmMain(const EditorOptions& options, const EditorModules& modules)
    : m_Options(options),
      m_Mouse(m_Engine, [this](int key) { return IsKeyDown(key); }),
      m_History(m_Engine, m_Shell, m_Data, [this] { UpdateTitleAndLists(); }),
      m_RenderTimer(this) {
  // An AppPath given in the options takes precedence over the one the platform reports.
  m_AppPath = m_Options.AppPath ? *m_Options.AppPath : AppPath();
  // The start-up makes the program's folder the current one; the first dialog starts where the
  // user started the editor.
  m_DialogFolder = GetCurrentDirectoryW();
  // The shell gets the addresses of the model and the bone frame held in m_Data.
  m_Shell.SetEditedObjects(&m_Data.Model, &m_Data.BoneFrame);
  m_History.UpdateHistoryMenus = [this] { UpdateHistoryMenus(); };

  BuildForm();
  // BuildMenus stores every action in m_Menus by id. Menu(), SetModelOpen and UpdateHistoryMenus
  // look actions up there, so they only work after this call.
  BuildMenus();
  // Once enabled, the timer ticks every 10 ms. It stays off here, and Form_Load enables it only
  // when StartRenderTimer is set.
  m_RenderTimer.SetInterval(10);
  m_RenderTimer.SetEnabled(false);
  m_RenderTimer.OnTimer = [this] { RenderTimer_Tick(); };
  // If the control cannot be created, m_Engine is not assigned. Form_Load then finds no control,
  // reports that the engine failed to load and ends with code 1.
  const HRESULT created = m_Kiv.Create(u"QUELM.QUELMCtrl.1", IID__DQUELMEvents);
  if (SUCCEEDED(created)) m_Engine = QUELMFacade(m_Kiv.Control());

  // The modules find the form's containers, menus and engine control made.
  m_pViews = Required(modules.CreateViews(*this), "views");
  m_pPanels = Required(modules.CreatePanels(*this), "panels");
  // The modules are created in the order views, panels, importer, and the destructor resets them
  // in the reverse order.
  m_pImporter = Required(modules.CreateImporter(*this), "importer");

  // The source that was active before is kept so the destructor can put it back.
  m_PreviousKeySource = SetKeyStateSource([this](int key) { return IsKeyDown(key); });
  // Because the filter is installed on the application, events of every object pass through
  // eventFilter, not only this window's.
  qApp->installEventFilter(this);
  m_Kiv.SetEventHandler(this);
}

frmMain::~frmMain() {
  // Stopping the timer first keeps ticks, which call into the views, from arriving while the
  // modules are destroyed.
  m_RenderTimer.SetEnabled(false);
  // The modules go first, while the engine control and the form's widgets still exist.
  m_pImporter.reset();
  m_pPanels.reset();
  m_pViews.reset();
  // The key state source is restored and the event handler detached before the control is
  // destroyed, so no engine event reaches a form that is being torn down.
  SetKeyStateSource(m_PreviousKeySource);
  m_Kiv.SetEventHandler(nullptr);
  m_Kiv.Destroy();
}

void frmMain::BuildForm() {
  setWindowTitle(ToQ(kTitle));
  m_FormArea = new QWidget(this);
  setCentralWidget(m_FormArea);

  m_frmTools = new QFrame(m_FormArea);
  // The toolbar spans the full design width. The main area below starts at 600 twips, so the two
  // overlap by 15 twips.
  m_frmTools->setGeometry(TwipRect(0, 0, 16455, 615));
  m_lblToolHelp = new QLabel(m_frmTools);
  m_lblToolHelp->setGeometry(TwipRect(9300, 60, 7155, 495));
  m_lblToolHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_lblToolHelp->setWordWrap(true);

  m_frmMainArea = new QFrame(m_FormArea);
  // The main area runs from 600 to 11310 twips, inside the 11535-twip design height.
  m_frmMainArea->setGeometry(TwipRect(0, 600, 16455, 10710));
  m_frmOptions = new QFrame(m_frmMainArea);
  // The options strip is 1935 twips wide. The view area starts at 1920 and ends at 10455, and the
  // settings frame starts at 10500, leaving a 45-twip gap.
  m_frmOptions->setGeometry(TwipRect(0, 0, 1935, 10635));
  m_frmSettings = new QFrame(m_frmMainArea);
  m_frmSettings->setGeometry(TwipRect(10500, 0, 5940, 9195));
  auto* settingsLayout = new QVBoxLayout(m_frmSettings);
  settingsLayout->setContentsMargins(0, 0, 0, 0);
  m_SettingsTabs = new QTabWidget(m_frmSettings);
  settingsLayout->addWidget(m_SettingsTabs);
  m_frmViewArea = new QFrame(m_frmMainArea);
  m_frmViewArea->setGeometry(TwipRect(1920, 0, 8535, 9915));
  m_Kiv.setParent(m_frmViewArea);
  // The engine control is sized in pixels to the view area's current size. Later resizes are
  // handled by the layout code.
  m_Kiv.setGeometry(0, 0, m_frmViewArea->width(), m_frmViewArea->height());
  BuildModelsPage();

  m_frmStart = new QFrame(m_FormArea);
  m_frmStart->setFrameShape(QFrame::Box);
  m_frmStart->setGeometry(TwipRect(5700, 4140, 4455, 1755));
  m_cmdLoad = new QPushButton(QStringLiteral("Load an existing model"), m_frmStart);
  m_cmdLoad->setGeometry(TwipRect(240, 240, 3975, 555));
  m_cmdNew = new QPushButton(QStringLiteral("Create and save a new model"), m_frmStart);
  m_cmdNew->setGeometry(TwipRect(240, 960, 3975, 555));
  connect(m_cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
  connect(m_cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
  // The start frame was created after the main area in the same parent. Raising it keeps it
  // stacked on top until cmdLoad_Click or cmdNew_Click hides it.
  m_frmStart->raise();

  // The design's inner area, 17070 x 11535 twips, below the menu bar.
  resize(Pixels(17070), Pixels(11535) + menuBar()->sizeHint().height());
}

// The merge page of the settings panel: the model files of the model's folder.
void frmMain::BuildModelsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Models in the same folder:"), page));
  // The list shows files that match either of the two patterns separated by the semicolon.
  m_fileModels = new FileListBox(u"*.vqt;*.obj", page);
  m_fileModels->setObjectName(QStringLiteral("fileModels"));
  layout->addWidget(m_fileModels);
  auto* update = new QPushButton(QStringLiteral("Update list"), page);
  update->setObjectName(QStringLiteral("cmdUpdateModelList"));
  auto* merge = new QPushButton(QStringLiteral("Load parts from chosen model"), page);
  merge->setObjectName(QStringLiteral("cmdMerge"));
  layout->addWidget(update);
  layout->addWidget(merge);
  // Update list only re-reads the folder. Merging is left to cmdMerge_Click.
  connect(update, &QPushButton::clicked, this, [this] { m_fileModels->Refresh(); });
  connect(merge, &QPushButton::clicked, this, [this] { cmdMerge_Click(); });
  AddScrolledTab(m_SettingsTabs, page, QStringLiteral("Models"));
}

void frmMain::BuildMenus() {
  // kMenus must list every parent before its children, because an entry's parent is read from
  // m_Menus and dereferenced while the entry is built.
  for (const MenuEntry& entry : kMenus) {
    const QString caption = QString::fromUtf16(entry.Caption);
    // A reference into m_Menus, so assigning to it stores the new action under the entry's id.
    QAction*& action = m_Menus[size_t(entry.Id)];
    if (entry.Kind == MenuKind::Top || entry.Kind == MenuKind::Sub) {
      // Top menus go on the menu bar and submenus under their parent's menu. The menu's own action
      // is stored, so Menu(id) works for menus and items alike.
      QMenu* menu = entry.Kind == MenuKind::Top ? menuBar()->addMenu(caption)
                                                : m_Menus[size_t(entry.Parent)]->menu()->addMenu(caption);
      action = menu->menuAction();
      continue;
    }
    // Plain items are added to the parent's menu, so the parent entry must be a Top or Sub menu.
    action = m_Menus[size_t(entry.Parent)]->menu()->addAction(caption);
    action->setCheckable(entry.Checkable);
    action->setChecked(entry.Checked);
    action->setEnabled(entry.Enabled);
    // Only a non-empty shortcut string sets a key sequence, and the text is read as Latin-1.
    if (*entry.Shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(entry.Shortcut)));
    connect(action, &QAction::triggered, this, [this] { Redraw(); });  // every item may change the views
  }

  // The shell's own handlers; the other items are connected by their owners.
  const std::pair<MenuId, void (frmMain::*)()> handlers[] = {
      {MenuId::mnuNew, &frmMain::mnuNew_Click},           {MenuId::mnuLoad, &frmMain::mnuLoad_Click},
      {MenuId::mnuSave, &frmMain::mnuSave_Click},         {MenuId::mnuSaveAs, &frmMain::mnuSaveAs_Click},
      {MenuId::mnuSaveCopy, &frmMain::mnuSaveCopy_Click}, {MenuId::mnuExit, &frmMain::mnuExit_Click},
      {MenuId::mnuUndo, &frmMain::mnuUndo_Click},         {MenuId::mnuRedo, &frmMain::mnuRedo_Click},
  };
  // Each member pointer is copied into its lambda, because the local handlers array is gone once
  // BuildMenus returns.
  for (const auto& [id, handler] : handlers)
    connect(&Menu(id), &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
  for (MenuId id : {MenuId::mnuToolbar, MenuId::mnuToolOptions, MenuId::mnuSettings})
    connect(&Menu(id), &QAction::triggered, this, [this, id] {
      // The item has turned its mark over already; the switch turns it itself.
      QAction& item = Menu(id);
      item.setChecked(!item.isChecked());
      TogglePanel(id);
    });
  // The layout value is copied into the lambda for the same reason as the handlers above.
  for (const auto& [id, layout] : kLayoutMenus)
    connect(&Menu(id), &QAction::triggered, this, [this, l = layout] { SetLayout(l); });
  // The two templates are both 1024 by 1024 pixels and differ only in the shader and the file
  // name.
  connect(&Menu(MenuId::mnuExportUV1Template), &QAction::triggered, this,
          [this] { ExportUVTemplate(m_Resources.Shaders.ShaderWireUV1, u"Template_UV1.png", 1024, 1024); });
  connect(&Menu(MenuId::mnuExportUV2Template), &QAction::triggered, this,
          [this] { ExportUVTemplate(m_Resources.Shaders.ShaderWireUV2, u"Template_UV2.png", 1024, 1024); });
}

// The relative path resolves against the current directory, which Form_Load sets to the program
// folder before the display models are loaded.
int frmMain::LoadDisplayModel(const WString& name) {
  // The path goes through m_Shell just before the load call, the same pairing ExportUVTemplate
  // uses for its file name.
  m_Shell.SendString(u"Graphics/" + name);
  // The engine's model id is returned unchecked. Any failure surfaces only through
  // CheckEngineMessages.
  const int model = m_Engine.Model_LoadFromFile_InSB();
  m_Shell.CheckEngineMessages();
  return model;
}

int frmMain::CreateInstance(int model) {
  const int instance = m_Engine.Instance_Create(model);
  m_Shell.CheckEngineMessages();
  return instance;
}

void frmMain::ColorInstance(int instance, float r, float g, float b, float a) {
  m_Engine.Instance_SetColor(instance, r, g, b, a);
  m_Shell.CheckEngineMessages();
}

// The display models and their instances, steps 6 to 11 of the start-up.
void frmMain::LoadDisplayObjects() {
  // The alias makes every assignment below fill m_Display directly.
  DisplayObjects& d = m_Display;
  // Calls a facade axis setter through a member pointer and then checks the engine messages, as
  // every engine call in this form does.
  auto axis = [this](void (QUELMFacade::*set)(int, float, float, float), int instance, float x, float y, float z) {
    (m_Engine.*set)(instance, x, y, z);
    m_Shell.CheckEngineMessages();
  };
  // Creates an instance, hides it through the shell and returns its id.
  auto hidden = [this](int model) {
    const int instance = CreateInstance(model);
    m_Shell.SetInstanceVisibility(instance, false);
    return instance;
  };

  d.GridModel = LoadDisplayModel(u"Editor_Model_Grid");
  // The three grid instances share one model and are colored red, green and blue. The X instance
  // gets X axis (0,-1,0) and Y axis (1,0,0), the Z instance gets Y axis (0,0,1) and Z axis
  // (0,-1,0), and the Y instance keeps the model's own axes.
  d.GridInstanceX = CreateInstance(d.GridModel);
  axis(&QUELMFacade::Instance_SetXAxis, d.GridInstanceX, 0, -1, 0);
  axis(&QUELMFacade::Instance_SetYAxis, d.GridInstanceX, 1, 0, 0);
  ColorInstance(d.GridInstanceX, 1, 0, 0, 1);
  d.GridInstanceY = CreateInstance(d.GridModel);
  ColorInstance(d.GridInstanceY, 0, 1, 0, 1);
  d.GridInstanceZ = CreateInstance(d.GridModel);
  axis(&QUELMFacade::Instance_SetYAxis, d.GridInstanceZ, 0, 0, 1);
  axis(&QUELMFacade::Instance_SetZAxis, d.GridInstanceZ, 0, -1, 0);
  ColorInstance(d.GridInstanceZ, 0, 0, 1, 1);

  d.BallModel = LoadDisplayModel(u"Editor_Model_Ball");
  d.BallInstance = CreateInstance(d.BallModel);
  // Every entry of BallInstances is hidden and blue, while BallInstance itself stays visible with
  // its default color.
  for (int& ball : d.BallInstances) {
    ball = hidden(d.BallModel);
    ColorInstance(ball, 0, 0, 1, 1);
  }

  d.BoxModel = LoadDisplayModel(u"Editor_Model_Box");
  d.BoxInstance = CreateInstance(d.BoxModel);
  // Both shape instances start from GetBasicShapeModel(0, 0), which needs the panels module that
  // the constructor has already made.
  d.ShapePreviewInstance = hidden(m_pPanels->GetBasicShapeModel(0, 0));
  d.ShapeDrawInstance = hidden(m_pPanels->GetBasicShapeModel(0, 0));

  d.LineModel = LoadDisplayModel(u"Editor_Model_Line");
  // The loop indexes LineInstancesB with A's indices, so B must have at least A's size. A is blue
  // and B a darker blue at 0.7.
  for (size_t i = 0; i < d.LineInstancesA.size(); ++i) {
    d.LineInstancesA[i] = hidden(d.LineModel);
    ColorInstance(d.LineInstancesA[i], 0, 0, 1, 1);
    d.LineInstancesB[i] = hidden(d.LineModel);
    ColorInstance(d.LineInstancesB[i], 0, 0, 0.7f, 1);
  }

  d.BoneModel = LoadDisplayModel(u"Editor_Model_Bone");
  d.BoneYAxisModel = LoadDisplayModel(u"Editor_Model_Bone_YAxis");
  // The loop is driven by BoneInstances' size, so BoneYAxisInstances and BoneLineInstances must be
  // at least as large. Bone lines reuse the line model in a 0.5 blue.
  for (size_t i = 0; i < d.BoneInstances.size(); ++i) {
    d.BoneInstances[i] = CreateInstance(d.BoneModel);
    d.BoneYAxisInstances[i] = CreateInstance(d.BoneYAxisModel);
    d.BoneLineInstances[i] = CreateInstance(d.LineModel);
    ColorInstance(d.BoneLineInstances[i], 0, 0, 0.5f, 1);
  }
  // This runs only after every bone instance exists.
  m_pPanels->UpdateBoneVisibility(0);

  d.PlaneModel = LoadDisplayModel(u"Editor_Model_Plane");
  d.PlaneInstance = CreateInstance(d.PlaneModel);
}

void frmMain::Form_Load() {
  m_Form.SmoothingVertices.assign(1001, VertexRecord{});
  // The seed is the milliseconds since midnight, so runs started at different moments get
  // different rand sequences.
  std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
  // This runs before the engine starts. It disables the save items, hides the panels and the
  // model-only menus, and calls Form_Resize.
  SetModelOpen(false);

  // Engine_Initiate is called only when a control exists, and a nonzero result counts as started.
  const bool started = m_Engine.Control() && m_Engine.Engine_Initiate() != 0;
  if (m_Engine.Control()) m_Shell.CheckEngineMessages();
  if (!started) {
    MsgBox(u"Failed to load engine.", MB_OK | MB_ICONERROR, u"Error!");
    // End(1) records the code and asks the event loop to exit. The return keeps the steps below
    // from touching an engine that never started.
    End(1);
    return;
  }
  // From here on, relative paths such as Graphics/ resolve under the program folder. The dialog
  // folder captured in the constructor still holds the user's folder.
  SetCurrentDirectory(m_AppPath);
  m_Resources.LoadEditorTextures();
  m_Resources.LoadEditorShaders();
  LoadDisplayObjects();

  m_Display.FinalSurface = m_Engine.DrawSurface_GetFinalOutput();
  m_Shell.CheckEngineMessages();
  m_Engine.Engine_SetAutomaticSwapChain(false);
  m_Shell.CheckEngineMessages();
  m_Display.PerspectiveCamera = m_Engine.Camera_Create();
  m_Shell.CheckEngineMessages();
  m_Engine.Camera_SetHorizontalFOV_InDegrees(m_Display.PerspectiveCamera, 90);
  m_Shell.CheckEngineMessages();
  // ExportUVTemplate later places and sizes this orthogonal camera to cover the unit square.
  m_Display.OrthogonalCamera = m_Engine.Camera_Create();
  m_Shell.CheckEngineMessages();
  m_Engine.Camera_SetOrthogonal(m_Display.OrthogonalCamera, true);
  m_Shell.CheckEngineMessages();

  m_pViews->UpdateGridInstances(0.25f);
  m_pViews->SelectTool(0);
  m_pViews->ResetViews();
  m_Form.PreviewDetailLevel = 2;
  m_Form.PreviewDetailValue = 2;
  m_pViews->OptUpAxis_Click(5);
  // -1 marks that no bone is hovered or chosen.
  m_Form.HoveredBone = m_Form.BoneA = m_Form.BoneB = -1;
  const int modes[4] = {kViewTop, kViewRight, kViewBack, kView3D};
  // The four views get top, right, back and 3D, in that order.
  for (size_t v = 0; v < 4; ++v) m_Form.Views[v].ViewMode = modes[v];

  m_Engine.LightSource_SetAmbientLight(0.2f, 0.2f, 0.2f);
  m_Shell.CheckEngineMessages();
  m_Display.SunLight = m_Engine.LightSource_Create_Sun_Shadowless(0, 1, 0, 1, 1, 1);
  m_Shell.CheckEngineMessages();
  m_Engine.Enviroment_SetBackgroundColor(0.2f, 0.2f, 0.2f, 0);
  m_Shell.CheckEngineMessages();
  m_pPanels->SetChosenColor(1, 1, 1, 1);
  m_pImporter->InitImporter();
  UpdateTitleAndLists();
  if (m_Options.StartRenderTimer) m_RenderTimer.SetEnabled(true);
  m_Form.AngleRounding = 15;
  m_Form.ExtrudeDepth = 0.25f;
  m_pViews->SetMouseIcon(kIconCross);
  m_Shell.CheckEngineMessages();
}

void frmMain::SetModelOpen(bool open) {
  m_Data.ModelOpen = open;
  if (open) m_pViews->ModelOpened();
  // Save, Save As and Save Copy are enabled only while a model is open.
  for (MenuId id : {MenuId::mnuSave, MenuId::mnuSaveAs, MenuId::mnuSaveCopy}) Menu(id).setEnabled(open);
  const PanelSwitch panels[] = {{MenuId::mnuSettings, &frmMain::m_frmSettings},
                                {MenuId::mnuToolbar, &frmMain::m_frmTools},
                                {MenuId::mnuToolOptions, &frmMain::m_frmOptions}};
  // Each panel's mark is set to the open state, and its frame's visibility follows the mark.
  for (const PanelSwitch& p : panels) {
    QAction& item = Menu(p.Menu);
    item.setChecked(open);
    (this->*p.Frame)->setVisible(item.isChecked());
  }
  for (const MenuEntry& entry : kMenus)
    if (entry.ModelOnly) Menu(entry.Id).setVisible(open);
  // Quad is marked only when a model is open, and the other three layout marks are always cleared,
  // so at most one layout is marked.
  Menu(MenuId::mnuView_Quad).setChecked(open);
  for (MenuId id : {MenuId::mnuView_Single, MenuId::mnuView_VerticalSplit, MenuId::mnuView_HorizontalSplit})
    Menu(id).setChecked(false);
  // The layout is recomputed because panels were just shown or hidden.
  Form_Resize();
}

void frmMain::UpdateTitleAndLists() {
  Redraw();
  // With no model path, the title is the bare title. Otherwise the path is appended after a dash.
  setWindowTitle(ToQ(m_Data.ModelPath.empty() ? WString(kTitle) : WString(kTitle) + u" - " + m_Data.ModelPath));
  m_pPanels->UpdatePartList();
  m_pPanels->UpdateBoneList();
  m_pPanels->UpdateShapeList();
  m_pPanels->UpdateModelPanel();
}

void frmMain::UpdateHistoryMenus() {
  QAction& undo = Menu(MenuId::mnuUndo);
  undo.setEnabled(m_History.UndoEnabled());
  // The Undo item's text comes from the history, so it follows the step that would be undone.
  undo.setText(ToQ(m_History.UndoCaption()));
  Menu(MenuId::mnuRedo).setEnabled(m_History.RedoEnabled());
}

void frmMain::ResetSession() {
  // Modified is cleared first, so after a reset it is set only when the repair below changed the
  // model.
  m_Data.Modified = false;
  m_History.ClearHistory();
  m_pViews->ResetSession();
  // The repair is a change that Save keeps, and Exit asks about.
  if (m_pPanels->RepairModelFaults(m_Data.Model)) m_Data.Modified = true;
}

void frmMain::cmdLoad_Click() {
  // The start frame is hidden before the same path as the File menu's Load runs.
  m_frmStart->setVisible(false);
  mnuLoad_Click();
}

void frmMain::cmdNew_Click() {
  m_frmStart->setVisible(false);
  mnuNew_Click();
}

void frmMain::mnuExit_Click() {
  // Only a true answer from AskToSave ends the editor with code 0. Otherwise it keeps running, and
  // closeEvent relies on this.
  if (AskToSave(u"Save changes before exiting?")) End(0);
}

void frmMain::RenderTimer_Tick() {
  // A drag on the mouse capture draws every tick: each frame polls the capture, and only every
  // third poll counts the movement, so frames drawn just after each mouse event would poll in
  // step with the events and never count a move.
  const bool capturing = m_Mouse.Capturing();
  // A tick is skipped unless a redraw is still counted, every-tick drawing is set, the mouse is
  // captured or the views are animating.
  if (m_RedrawTicks == 0 && !m_Options.RedrawEveryTick && !capturing && !m_pViews->Animating()) return;
  // The counter drops by one for each tick that draws, and it never goes below zero.
  if (m_RedrawTicks > 0) --m_RedrawTicks;
  RenderTimer_Timer();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // A new help text may need another toolbar height: the layout follows it.
  if (watched == m_frmTools && event->type() == QEvent::LayoutRequest && !ToolHelpFits()) Form_Resize();
  switch (event->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
    case QEvent::Resize: case QEvent::Show: case QEvent::Hide: case QEvent::WindowStateChange:
      // Input, resize, show, hide and window state events from any object of the application mark
      // the views for redrawing.
      Redraw();
      break;
    default:
      break;
  }
  // The event is always passed on, so this filter never consumes an event.
  return QMainWindow::eventFilter(watched, event);
}

void frmMain::RenderTimer_Timer() {
  // A tick that arrives while a frame is still being drawn returns at once instead of nesting a
  // second frame.
  if (m_InRenderTimer) return;
  m_InRenderTimer = true;
  m_pViews->RenderTimer_Timer();
  m_InRenderTimer = false;
}

// Closing the window goes through the exit question. The close is accepted only if End ran, and
// otherwise the window stays open.
void frmMain::closeEvent(QCloseEvent* event) {
  if (!m_Ended) mnuExit_Click();
  if (m_Ended) event->accept();
  else event->ignore();
}

// Ends at once: the control releases every engine object when it is destroyed.
void frmMain::End(int exitCode) {
  // Repeated calls are ignored, so the first exit code is the one kept.
  if (m_Ended) return;
  m_Ended = true;
  m_ExitCode = exitCode;
  m_RenderTimer.SetEnabled(false);
  QCoreApplication::exit(exitCode);
}

// The mouse handlers forward to the views unchanged.
void frmMain::MouseDown(short button, short shift, float x, float y) { m_pViews->MouseDown(button, shift, x, y); }
void frmMain::MouseMove(short button, short shift, float x, float y) { m_pViews->MouseMove(button, shift, x, y); }
void frmMain::MouseUp(short button, short shift, float x, float y) { m_pViews->MouseUp(button, shift, x, y); }

void frmMain::KeyDown(short& keyCode, short shift) {
  // The key is recorded before the views see the event, and the code is recorded before the views
  // can change it through the reference.
  m_KeysDown.insert(keyCode);
  m_pViews->KeyDown(keyCode, shift);
}

void frmMain::KeyUp(short& keyCode, short shift) {
  // The key is erased under the code as received, before the views can change it through the
  // reference.
  m_KeysDown.erase(keyCode);
  m_pViews->KeyUp(keyCode, shift);
}
