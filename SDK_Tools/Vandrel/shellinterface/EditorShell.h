// What the editor's shell (the form frmMain, its start-up, layout, files and undo history) offers
// the views, tools and panels, and what it asks of them. The views and panels are objects of
// their own made from the shell (EditorModules): the shell calls them through EditorViews and
// EditorPanels at fixed points (start-up, layout, refreshes, Kiv's input, the render timer), and
// they reach the form's state, the engine and the shell's services through EditorShell.
#pragma once
#include <QAction>
#include <QFrame>
#include <QTabWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "hosts/engineshell/EngineShell.h"
#include "SDK_Tools/Vandrel/foundation/EditorResources.h"
#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/foundation/Grid.h"
#include "SDK_Tools/Vandrel/foundation/Mouse.h"
#include "SDK_Tools/Vandrel/foundation/ToolIcon.h"
#include "SDK_Tools/Vandrel/foundation/Vector2.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorMenus.h"
#include "SDK_Tools/Vandrel/shellinterface/GlobalData.h"

// A rectangle in twips.
struct ViewRect {
  float Left = 0, Top = 0, Width = 0, Height = 0;
};

// One of the four views. The layout writes Visible, the rectangles and ViewSurface; the views
// own the rest (zoom, centre and scale, mode, background).
struct ViewInfo {
  Vector2 Center;                 // (DrawWidth / 2, DrawHeight / 2)
  float Scale = 0;                // twips per model unit
  Vector2 UVCenter{0.5f, 0.5f};   // texture coordinate at Center in the UV views
  float Zoom = 8;                 // model units across the drawing area's diagonal
  int ViewMode = 0;               // 0 Left .. 5 Front, 6 3D, 7 UV1, 8 UV2
  int ViewSurface = 0;            // the view's own draw surface, 0 when none
  bool Visible = false;           // the view takes part in the current layout
  float Left = 0, Top = 0, Width = 0, Height = 0;                  // whole view, on Kiv
  float DrawLeft = 0, DrawTop = 0, DrawWidth = 0, DrawHeight = 0;  // below the mode strip
  std::array<ViewRect, 9> ModeButtons;          // on Kiv
  std::array<ViewRect, 16> BackgroundButtons;   // relative to the drawing area
  int BackgroundIndex = 0;
  int BackgroundTexture = 0;
};

// View modes.
enum ViewModeIndex { kViewLeft, kViewRight, kViewTop, kViewBottom, kViewBack, kViewFront, kView3D, kViewUV1, kViewUV2 };

// The display models, instances, cameras, light and surfaces that start-up makes for the whole
// run; the views, tools and panels place, show and hide them.
struct DisplayObjects {
  int GridModel = 0, GridInstanceX = 0, GridInstanceY = 0, GridInstanceZ = 0;
  int BallModel = 0, BallInstance = 0;
  std::array<int, 256> BallInstances{};
  int BoxModel = 0, BoxInstance = 0;
  int ShapePreviewInstance = 0, ShapeDrawInstance = 0;
  int LineModel = 0;
  std::array<int, 256> LineInstancesA{}, LineInstancesB{};
  int BoneModel = 0, BoneYAxisModel = 0;
  std::array<int, 64> BoneInstances{}, BoneYAxisInstances{}, BoneLineInstances{};
  int PlaneModel = 0, PlaneInstance = 0;
  int FinalSurface = 0;
  int PerspectiveCamera = 0, OrthogonalCamera = 0;
  int SunLight = 0;
};

// One model vertex as the editor copies it around: 27 floats (position, UV1 UV2, colour,
// normal, selected, A, B, bone data).
using VertexRecord = std::array<float, 27>;

// Form values that start-up gives their first state; their owners change them.
struct FormValues {
  std::array<ViewInfo, 4> Views;
  Vector3 ViewTarget, DrawTarget;
  float OrbitPitch = 45, OrbitYaw = 0, OrbitDistance = 3;
  int PreviewDetailLevel = 2;      // 0 low, 1 medium, 2 high
  float PreviewDetailValue = 2;
  float AngleRounding = 15;
  float ExtrudeDepth = 0.25f;
  int HoveredBone = -1, BoneA = -1, BoneB = -1;
  std::vector<VertexRecord> SmoothingVertices;  // 0..1000 at start-up, grown by the smoothing
};

class EditorShell;

// The views and tools: what the shell calls of them.
class EditorViews {
 public:
  virtual ~EditorViews() = default;
  // Start-up: the grid instances' cell size, the first tool, the views' shared state.
  virtual void UpdateGridInstances(float gridSize) = 0;
  virtual void SelectTool(int toolIndex) = 0;
  virtual void ResetViews() = 0;
  // Start-up: the up-axis option's Click handler with the checked index.
  virtual void OptUpAxis_Click(int index) = 0;
  // The view area's mouse icon, a ToolIcon.
  virtual void SetMouseIcon(int icon) = 0;
  // Layout: Center and Scale of a view from its drawing area and zoom.
  virtual void UpdateViewScale(int view) = 0;
  // After a load: the grid menus and the views' backgrounds (Modified and the history are
  // the shell's part of the reset).
  virtual void ResetSession() = 0;
  // A model was opened (loaded, imported or made new): what the views kept of the model before
  // it goes.
  virtual void ModelOpened() = 0;
  // The model is closing: the views let go of the background textures they loaded for it, so
  // that removing unused resources deletes them.
  virtual void ReleaseBackgrounds() = 0;
  // Whether a part is drawn at the previewed detail level (and not hidden by "Hide other
  // parts"); the UV templates draw only such parts.
  virtual bool IsPartVisible(int part) = 0;
  // Every tick of the render timer: draws the views into the final surface and presents it.
  virtual void RenderTimer_Timer() = 0;
  // Whether the views change from one tick to the next by themselves (an animation), so that
  // the timer draws them though nothing else changed.
  virtual bool Animating() = 0;
  // Kiv's stock events.
  virtual void MouseDown(short button, short shift, float x, float y) = 0;
  virtual void MouseMove(short button, short shift, float x, float y) = 0;
  virtual void MouseUp(short button, short shift, float x, float y) = 0;
  virtual void KeyDown(short keyCode, short shift) = 0;
  virtual void KeyUp(short keyCode, short shift) = 0;

 protected:
  explicit EditorViews(EditorShell& shell) : m_Shell(shell) {}
  EditorShell& m_Shell;
};

// The model panels and operations: what the shell calls of them.
class EditorPanels {
 public:
  virtual ~EditorPanels() = default;
  // Refreshes after New, Load, Save, merge, undo and redo, in this order.
  virtual void UpdatePartList() = 0;
  virtual void UpdateBoneList() = 0;
  virtual void UpdateShapeList() = 0;
  virtual void UpdateModelPanel() = 0;
  // Removes from a model just opened, or about to be merged into the edited one, what no step of
  // the editor may turn into something the user did not make (a parent index or a vertex's bone
  // index that names none of its bones), and tells of it in one box; true when the model changed.
  virtual bool RepairModelFaults(int model) = 0;
  // After the bones and parts of another model were appended to the model's first firstBone
  // bones and firstPart parts: makes their bone indices, which count from the first merged bone,
  // name the merged bones; one that names a bone that was not made (past the 64th) is removed as
  // RepairModelFaults removes it, and told of in its box. True when something was removed.
  virtual bool FitMergedBoneIndices(int model, int firstBone, int firstPart) = 0;
  // Shows the first boneCount of the 64 bone display slots (when bones are shown) and hides the
  // rest, so no slot of a bone that does not exist is drawn.
  virtual void UpdateBoneVisibility(int boneCount) = 0;
  // The display model of a basic shape type at a detail (cells per sphere face edge, a quarter
  // of the sides of cones and cylinders).
  virtual int GetBasicShapeModel(int shapeType, int detail) = 0;
  // Places the display instances of the edited model's bones (every render tick).
  virtual void PlaceBoneInstances() = 0;
  // The shader channel that the 3D view renders (the parts panel's "Show" option).
  virtual int ViewShaderChannel() = 0;
  virtual void SetChosenColor(float r, float g, float b, float a) = 0;
  // Saving: whether no bone's parent index lies above its own, and the sort that fixes it.
  virtual bool AreBonesSorted() = 0;
  virtual void cmdSortBones_Click() = 0;
  // listParts: the active part (-1 none) and selecting its last entry after New.
  virtual int ActivePart() = 0;
  virtual void SelectLastPart() = 0;
  // chHideOtherParts.
  virtual bool HideOtherParts() = 0;
  virtual void SetHideOtherParts(bool checked) = 0;
  // The shader and texture browsers of the part page follow the model's folder.
  virtual void SetBrowseFolders(const WString& folder) = 0;
};

// The Wavefront OBJ importer: builds a model from a file through Model_ calls.
class ModelImporter {
 public:
  virtual ~ModelImporter() = default;
  virtual void InitImporter() = 0;
  // The two halves of an import: reading the file (true when it holds a model; its complaints
  // are shown), then building the new model of it, whose reference is 0 when none was built
  // (its messages say why).
  virtual bool ReadOBJ(const WString& path) = 0;
  virtual int BuildOBJModel() = 0;
  // False when a line of the last import lacked tokens that it needs (as in a file cut off), so
  // that the model may not be all that the file holds.
  virtual bool LastImportWhole() const = 0;
};

// What the views, panels and importer reach of the shell.
class EditorShell {
 public:
  virtual ~EditorShell() = default;
  virtual QUELMFacade& Engine() = 0;
  virtual EngineShell& Shell() = 0;
  virtual GlobalData& Data() = 0;
  virtual FormValues& Form() = 0;
  virtual DisplayObjects& Display() = 0;
  virtual EditorResources& Resources() = 0;
  virtual Mouse& MouseCapture() = 0;
  virtual Grid& SpatialGrid() = 0;
  virtual EditorViews& Views() = 0;
  virtual EditorPanels& Panels() = 0;

  // Records the edited model's state before an operation changes it (16 steps at most).
  virtual void AddToHistory(const WString& description) = 0;
  virtual void CheckEngineMessages() = 0;
  // The window title, then the panels' lists and model panel.
  virtual void UpdateTitleAndLists() = 0;
  // Copies a file of the editor's "DefaultShaders" folder into the current folder unless a
  // file of that name is there.
  virtual void CopyDefaultShaders(const WString& fileName) = 0;
  // Something the views show has changed without input (an operation, a refresh): the render
  // timer draws again.
  virtual void Redraw() = 0;
  // Whether a virtual key is held (as Kiv last reported it).
  virtual bool IsKeyDown(int virtualKey) const = 0;

  // Queries on the edited model; each ends with the message check.
  bool IsVertexSelected(int part, int triangle, int vertex) {
    return Shell().IsVertexSelected(Data().Model, part, triangle, vertex);
  }
  int GetPartCount() { return Shell().GetPartCount(Data().Model); }
  int GetTriangleCount(int part) { return Shell().GetTriangleCount(Data().Model, part); }

  // The form's containers: the toolbar strip, the tool-option panel and the settings panel's
  // tabs, into which the tools and panels put their controls.
  virtual QFrame* ToolBar() = 0;
  virtual QFrame* ToolOptions() = 0;
  virtual QTabWidget* SettingsTabs() = 0;
  // The frame of the views, whose mouse icon the tools choose.
  virtual QFrame* ViewArea() = 0;
  // The size in pixels of the engine control that fills the view area.
  virtual QSize ViewAreaSize() const = 0;
  // A menu, submenu or item of the menu bar (every entry of kMenus exists from the form's
  // construction on); handlers of other owners connect to its triggered signal.
  virtual QAction& Menu(MenuId id) = 0;
  // The controls of the form that other owners read (FormControlTable), found under the form
  // that holds the tool options.
  FormControlTable& Controls() {
    m_Controls.SetRoot(ToolOptions() ? ToolOptions()->window() : nullptr);
    return m_Controls;
  }

 private:
  FormControlTable m_Controls;
};

// How the shell makes the views, panels and importer, once the form's containers and menus
// exist. Every module is required: a table that leaves one out does not compile, and a factory
// that makes nothing stops the form's construction.
class EditorModules {
 public:
  virtual ~EditorModules() = default;
  virtual std::unique_ptr<EditorViews> CreateViews(EditorShell& shell) const = 0;
  virtual std::unique_ptr<EditorPanels> CreatePanels(EditorShell& shell) const = 0;
  virtual std::unique_ptr<ModelImporter> CreateImporter(EditorShell& shell) const = 0;
};
