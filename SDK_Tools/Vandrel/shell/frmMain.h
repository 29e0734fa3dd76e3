// The model editor's one form: the engine control Kiv in the view area, the toolbar strip, the
// tool-option and settings panels, the start panel and the menu bar. It starts the engine and
// loads the editor's resources and display objects, lays out the panels and the one, two or
// four views with their draw surfaces, runs the model file commands, the undo history and the
// UV template export, and hands Kiv's input and the render timer to the views.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "SDK_Tools/Vandrel/foundation/FileListBox.h"
#include "SDK_Tools/Vandrel/shell/History.h"
#include "SDK_Tools/Vandrel/shell/Layout.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/FormRuntime.h"

// How a run differs from the program's normal one.
struct EditorOptions {
  std::optional<WString> AppPath;  // the program's folder in place of the runtime's (tests)
  bool StartRenderTimer = true;    // false: tests call RenderTimer_Timer themselves
  // The render timer draws on every tick instead of only after a change (to measure the cost).
  bool RedrawEveryTick = false;
};

// How much of a model file its reading took in: all of it; perhaps not all (the engine's messages
// about it filled its list, so one saying that the reading broke off may have been dropped); or
// not all (the reading broke off, or an imported line lacked what it needs).
enum class FileReading { Whole, Unsure, BrokenOff };

class frmMain : public QMainWindow, public EditorShell, private ControlEvents {
 public:
  // Throws when a module is missing or cannot be made (EditorWiring: a control of the control
  // table missing from the form).
  frmMain(const EditorOptions& options, const EditorModules& modules);
  ~frmMain() override;

  // The Load event: the start-up.
  void Form_Load();
  // The Resize event: lays out the panels, the views and their surfaces.
  void Form_Resize();
  // True once the program has ended (failed engine start, Exit).
  bool Ended() const { return m_Ended; }
  int ExitCode() const { return m_ExitCode; }

  // Model state that follows ModelOpen (menus, panels, layout).
  void SetModelOpen(bool open);

  // File menu and start panel.
  void mnuNew_Click();
  void mnuLoad_Click();
  void mnuSave_Click();
  void mnuSaveAs_Click() { SaveAs(); }
  void mnuSaveCopy_Click();
  void mnuExit_Click();
  void cmdMerge_Click();
  void cmdLoad_Click();
  void cmdNew_Click();
  // Opens a model file beside the open model, which stays as it is (the parts to merge into
  // it, or a model when none is open), by its extension: VQT through the engine, OBJ through
  // the importer; a negative result means no model. reading (when given) tells how much of the
  // file the model holds.
  int OpenModelFile(const WString& path, FileReading* reading = nullptr);
  void CloseModel();
  // Opens the model New or Load made; false (and no model open) for a reference below 1. A
  // model whose reading broke off keeps path's folder but gets no path of its own; one whose
  // reading may have broken off keeps its path, and Save asks before it writes over the file.
  bool SetOpenedModel(int model, const WString& path, FileReading reading = FileReading::Whole);
  void CreateModelInstances();

  // History menu.
  void mnuUndo_Click() { m_History.Undo(); }
  void mnuRedo_Click() { m_History.Redo(); }
  void ClearHistory() { m_History.ClearHistory(); }
  // Modified off and the history empty after a load, then the views' part of the reset; last,
  // the panels repair and tell of what in the loaded model no step may use as it is (which
  // leaves the model modified).
  void ResetSession();
  const UndoHistory& History() const { return m_History; }

  // Tools and Layout menus.
  void TogglePanel(MenuId menu);
  void SetLayout(ViewLayout layout);
  ViewLayout CurrentLayout() const;

  // Texture menu: draws the visible parts of the hidden instance with a UV wireframe shader
  // into a square surface and saves it in the model's folder.
  void ExportUVTemplate(int shader, const WString& fileName, int width, int height);

  // The render timer's tick (every 10 ms while enabled): draws the views when something they
  // show may have changed since the last frame (Redraw) or while the views animate.
  void RenderTimer_Tick();
  // Draws the views. A call that comes while a box of the last one is open (its event loop runs
  // the timer) is skipped.
  void RenderTimer_Timer();
  // Something the views show has changed: the next ticks draw.
  void Redraw() override { m_RedrawTicks = kRedrawTicks; }
  // How many ticks will still draw without a further change.
  int PendingRedraws() const { return m_RedrawTicks; }
  FormTimer& RenderTimer() { return m_RenderTimer; }

  ControlSite& Kiv() { return m_Kiv; }
  QFrame* StartPanel() { return m_frmStart; }
  QFrame* SettingsPanel() { return m_frmSettings; }
  QFrame* ViewArea() override { return m_frmViewArea; }
  QSize ViewAreaSize() const override { return m_Kiv.size(); }
  FileListBox* ModelList() { return m_fileModels; }
  WString AppFolder() const { return m_AppPath; }

  // EditorShell.
  QUELMFacade& Engine() override { return m_Engine; }
  EngineShell& Shell() override { return m_Shell; }
  GlobalData& Data() override { return m_Data; }
  FormValues& Form() override { return m_Form; }
  DisplayObjects& Display() override { return m_Display; }
  EditorResources& Resources() override { return m_Resources; }
  Mouse& MouseCapture() override { return m_Mouse; }
  Grid& SpatialGrid() override { return m_Grid; }
  EditorViews& Views() override { return *m_pViews; }
  EditorPanels& Panels() override { return *m_pPanels; }
  void AddToHistory(const WString& description) override {
    Redraw();
    m_History.AddToHistory(description);
  }
  void CheckEngineMessages() override { m_Shell.CheckEngineMessages(); }
  void UpdateTitleAndLists() override;
  void CopyDefaultShaders(const WString& fileName) override;
  bool IsKeyDown(int virtualKey) const override { return m_KeysDown.count(virtualKey) > 0; }
  QFrame* ToolBar() override { return m_frmTools; }
  QFrame* ToolOptions() override { return m_frmOptions; }
  QTabWidget* SettingsTabs() override { return m_SettingsTabs; }
  QAction& Menu(MenuId id) override { return *m_Menus[size_t(id)]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Input anywhere in the program (mouse, keys, wheel) and window changes ask for a redraw.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing by the frame runs Exit and never closes by itself: only the program's end does.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void BuildMenus();
  void BuildModelsPage();
  void LoadDisplayObjects();
  int LoadDisplayModel(const WString& name);
  int CreateInstance(int model);
  void ColorInstance(int instance, float r, float g, float b, float a);
  void UpdateHistoryMenus();
  // The save questions of New, Load and Exit; false when the user cancelled.
  bool AskToSave(const WString& title);
  // Save as; true when the model was written.
  bool SaveAs();
  FileDialogRequest ModelDialog() const;
  // The chosen path of a model file dialog (empty: none).
  WString ChooseFile(FileDialogKind kind);
  // The save dialog of Save as and Save a copy: the path of the model file to write, after the
  // user agreed to replace it where it exists; empty when nothing is to be written.
  WString ChooseSavePath();
  // Whether a save to path may go on: it makes a new file, or the user lets it replace the file
  // there (asked under title).
  bool MayReplace(const WString& path, const char16_t* title);
  // A model file opens in two steps, with the engine's current folder at the file's; Load
  // closes the open model between the two. The file's format comes from its extension (None,
  // with a box, for one the editor cannot load).
  enum class ModelFileFormat { None, ModelFormat, OBJ };
  ModelFileFormat FormatOf(const WString& path);
  // The first step: whether the file holds a model, found out with the open model as it is; the
  // complaints about a file that does not have been shown. An OBJ file is read (the second step
  // makes its model of what was read). A model file that is to replace the open model
  // (replacing) is read beside it with its messages held back, and what was read is dropped:
  // the engine shares textures and shaders by file name, so the new model must be read again
  // once the open one has closed. Otherwise the second step's reading is the only one.
  bool ReadBeforeMaking(const WString& path, ModelFileFormat format, bool replacing);
  // The second step: the model (a negative result when none came of the file: the engine did
  // not make it, or the file has changed since the first step); reading tells how much of the
  // file it holds.
  int MakeModel(const WString& path, ModelFileFormat format, FileReading& reading);
  // A model file read by the engine with its messages shown: the model or -1.
  int ReadModelFormatFile(const WString& path, FileReading& reading);
  // The box of a Load whose file was a model when the first step read it but gave none once
  // the open model had closed: no model is open now.
  void TellOpenModelClosed(const WString& path);
  // A model file as the engine read it: the model (-1 when the engine refused the file) and the
  // messages the reading gave, taken from the engine but not shown.
  struct EngineReading {
    int Model;
    std::vector<WString> Messages;
  };
  EngineReading LoadModelFormatFile(const WString& path);
  // No parts, bones or shapes.
  bool IsEmptyModel(int model);
  void OfferBoneSorting();
  // True when the engine wrote the file.
  bool SaveModelTo(const WString& path);
  // Whether Save may write over the open model's file, which the reading may not have taken in
  // whole: the user is asked, and Enter answers No, since a cut file written over loses its end.
  bool MayWriteOverUnsureFile(const WString& path);
  void SetCurrentDirectory(const WString& folder);
  void DeleteViewSurfaces();
  // The settings panel's width: the design's, or what its widest page needs by its fonts with
  // room for the scroll bar of a page taller than its tab, in pixels.
  int SettingsWidth() const;
  // The right edge of the tool buttons in the toolbar, in pixels.
  int ToolButtonsRight() const;
  // Places the help label beside the tool buttons, or below them when the toolbar is too narrow,
  // as high as its text needs, and fits the toolbar's height to it.
  void PlaceToolHelp(int toolbarWidth);
  // True while the help label is as high as its text needs.
  bool ToolHelpFits() const;
  void End(int exitCode);

  // ControlEvents of Kiv.
  void MouseDown(short button, short shift, float x, float y) override;
  void MouseMove(short button, short shift, float x, float y) override;
  void MouseUp(short button, short shift, float x, float y) override;
  void KeyDown(short& keyCode, short shift) override;
  void KeyUp(short& keyCode, short shift) override;

  EditorOptions m_Options;
  WString m_AppPath;
  QUELMFacade m_Engine;
  EngineShell m_Shell{m_Engine};
  GlobalData m_Data;
  FormValues m_Form;
  DisplayObjects m_Display;
  EditorResources m_Resources{m_Engine, m_Shell};
  Mouse m_Mouse;
  Grid m_Grid;
  UndoHistory m_History;
  std::unique_ptr<EditorViews> m_pViews;
  std::unique_ptr<EditorPanels> m_pPanels;
  std::unique_ptr<ModelImporter> m_pImporter;
  FormTimer m_RenderTimer;
  std::set<int> m_KeysDown;
  std::function<bool(int)> m_PreviousKeySource;  // the Math module's IsKeyDown reads Kiv's keys
  bool m_Ended = false;
  int m_ExitCode = 0;
  bool m_InResize = false;
  int m_ToolHelpWidth = -1, m_ToolHelpHeight = 0;  // the help label's width and tallest text there
  bool m_InRenderTimer = false;
  // A change draws this many ticks: the one after the change and one more for what the first
  // frame itself updates (the tools' cursors).
  static constexpr int kRedrawTicks = 2;
  int m_RedrawTicks = kRedrawTicks;
  // The folder of the last file chosen in a dialog; before the first, the folder the editor was
  // started in.
  WString m_DialogFolder;
  // The open model's file, as the engine finds it, when its reading may have broken off unseen
  // and nothing has been written over it since; empty otherwise.
  WString m_UnsureFile;

  // The form's containers and controls (owned by Qt's parent chain).
  QWidget* m_FormArea = nullptr;  // the inner area (ScaleWidth x ScaleHeight)
  QFrame* m_frmTools = nullptr;
  QLabel* m_lblToolHelp = nullptr;
  QFrame* m_frmMainArea = nullptr;
  QFrame* m_frmOptions = nullptr;
  QFrame* m_frmSettings = nullptr;
  QTabWidget* m_SettingsTabs = nullptr;
  QFrame* m_frmViewArea = nullptr;
  QFrame* m_frmStart = nullptr;
  QPushButton* m_cmdLoad = nullptr;
  QPushButton* m_cmdNew = nullptr;
  FileListBox* m_fileModels = nullptr;
  ControlSite m_Kiv;
  std::array<QAction*, size_t(MenuId::kCount)> m_Menus{};  // every entry of kMenus, built with the form
  // The Layout menu's items; the first checked one gives the current layout.
  static constexpr std::pair<MenuId, ViewLayout> kLayoutMenus[] = {{MenuId::mnuView_Quad, ViewLayout::Quad},
                                                                  {MenuId::mnuView_Single, ViewLayout::Single},
                                                                  {MenuId::mnuView_VerticalSplit, ViewLayout::VerticalSplit},
                                                                  {MenuId::mnuView_HorizontalSplit, ViewLayout::HorizontalSplit}};
};
