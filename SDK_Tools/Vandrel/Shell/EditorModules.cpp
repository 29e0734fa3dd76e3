// The stand-ins for the views, panels and importer until their own modules replace them.
#include <cmath>

#include "SDK_Tools/Vandrel/Shell/EditorShell.h"
#include "platform/forms/FormRuntime.h"

// Puts the orbit camera back at pitch 45, yaw 0 and distance 3 around the origin, clears the draw
// target, and gives every view zoom 8 with its UV centre at (0.5, 0.5), the middle of the unit
// square.
void EditorViews::ResetViews() {
  FormValues& form = m_Shell.Form();
  form.ViewTarget = Vector3{};
  form.DrawTarget = Vector3{};
  form.OrbitPitch = 45;
  form.OrbitYaw = 0;
  form.OrbitDistance = 3;
  for (ViewInfo& view : form.Views) {
    view.Zoom = 8;
    view.UVCenter = Vector2{0.5f, 0.5f};
  }
}

// View must be a valid index into Views. The centre is half the draw size, and the scale is the
// drawing's diagonal over the zoom: 300 x 400 at zoom 8 gives 500 / 8 = 62.5.
void EditorViews::UpdateViewScale(int view) {
  ViewInfo& v = m_Shell.Form().Views[static_cast<size_t>(view)];
  v.Center = Vector2{v.DrawWidth / 2, v.DrawHeight / 2};
  v.Scale = std::sqrt(v.DrawWidth * v.DrawWidth + v.DrawHeight * v.DrawHeight) / v.Zoom;
}

// A part is visible when the preview detail level lies within its min..max range and, while other
// parts are hidden, it is also the active part. The engine's messages are checked once, after both
// range queries.
bool EditorViews::IsPartVisible(int part) {
  QUELMFacade& engine = m_Shell.Engine();
  const int model = m_Shell.Data().Model;
  const int level = m_Shell.Form().PreviewDetailLevel;
  const bool inRange = engine.Model_Part_GetMinDetailLevel(model, part) <= level &&
                       level <= engine.Model_Part_GetMaxDetailLevel(model, part);
  m_Shell.CheckEngineMessages();
  return inRange && (!m_Shell.Panels().HideOtherParts() || m_Shell.Panels().ActivePart() == part);
}

// Fills the final surface with one fixed colour, given as 0-255 components divided by 255, then
// presents it.
void EditorViews::RenderTimer_Timer() {
  QUELMFacade& engine = m_Shell.Engine();
  engine.DrawSurface_FillWithColor(m_Shell.Display().FinalSurface, 120 / 255.0f, 135 / 255.0f, 135 / 255.0f, 1);
  engine.Engine_UpdateSwapChain();
  m_Shell.CheckEngineMessages();
}

// Gives the box model for any shape index.
int EditorPanels::GetBasicShapeModel(int) { return m_Shell.Display().BoxModel; }

namespace {

class DefaultViews final : public EditorViews {
 public:
  explicit DefaultViews(EditorShell& shell) : EditorViews(shell) {}
};

class DefaultPanels final : public EditorPanels {
 public:
  explicit DefaultPanels(EditorShell& shell) : EditorPanels(shell) {}
};

class UnavailableImporter final : public ModelImporter {
 public:
  // Shows a warning and returns 0 as the model.
  int ImportOBJ(const WString&) override {
    MsgBox(u"Importing Wavefront OBJ files is not available in this version of the editor.",
           MB_OK | MB_ICONWARNING, u"Error!");
    return 0;
  }
};

}  // namespace

// The factories the shell uses when no other module supplies a views, panels or importer object.
std::unique_ptr<EditorViews> EditorModules::DefaultViews(EditorShell& shell) {
  return std::make_unique<::DefaultViews>(shell);
}
std::unique_ptr<EditorPanels> EditorModules::DefaultPanels(EditorShell& shell) {
  return std::make_unique<::DefaultPanels>(shell);
}
std::unique_ptr<ModelImporter> EditorModules::DefaultImporter(EditorShell&) {
  return std::make_unique<UnavailableImporter>();
}
