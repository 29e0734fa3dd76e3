// The stand-ins for the views and panels until their own modules replace them, and the
// editor's OBJ importer.
#include <cmath>

#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
#include "SDK_Tools/Vandrel/shell/EditorShell.h"
#include "platform/forms/FormRuntime.h"

// Both targets go back to the origin, and each entry of Views gets zoom 8 with its UV centre in
// the middle of the 0..1 range.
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

// Scale is the drawing area's diagonal over Zoom, so a 300 by 400 area at zoom 8 gives 500 / 8 =
// 62.5. The view index is cast unchecked, so it must lie within Views.
void EditorViews::UpdateViewScale(int view) {
  ViewInfo& v = m_Shell.Form().Views[static_cast<size_t>(view)];
  v.Center = Vector2{v.DrawWidth / 2, v.DrawHeight / 2};
  v.Scale = std::sqrt(v.DrawWidth * v.DrawWidth + v.DrawHeight * v.DrawHeight) / v.Zoom;
}

// A part shows when the preview level lies in its min..max detail range and, while other parts are
// hidden, only when it is the active part. Engine messages are checked after both engine reads.
bool EditorViews::IsPartVisible(int part) {
  QUELMFacade& engine = m_Shell.Engine();
  const int model = m_Shell.Data().Model;
  const int level = m_Shell.Form().PreviewDetailLevel;
  const bool inRange = engine.Model_Part_GetMinDetailLevel(model, part) <= level &&
                       level <= engine.Model_Part_GetMaxDetailLevel(model, part);
  m_Shell.CheckEngineMessages();
  return inRange && (!m_Shell.Panels().HideOtherParts() || m_Shell.Panels().ActivePart() == part);
}

// Each tick only fills the final surface with one fixed colour and presents the swap chain.
void EditorViews::RenderTimer_Timer() {
  QUELMFacade& engine = m_Shell.Engine();
  engine.DrawSurface_FillWithColor(m_Shell.Display().FinalSurface, 120 / 255.0f, 135 / 255.0f, 135 / 255.0f, 1);
  engine.Engine_UpdateSwapChain();
  m_Shell.CheckEngineMessages();
}

// Both arguments are ignored, so every basic shape uses the display's BoxModel.
int EditorPanels::GetBasicShapeModel(int, int) { return m_Shell.Display().BoxModel; }

void EditorPanels::UpdateBoneList() {
  // With no model open, the count is 0 and every bone slot is hidden.
  UpdateBoneVisibility(m_Shell.Data().ModelOpen ? m_Shell.Shell().GetBoneCount(m_Shell.Data().Model) : 0);
}

// Slot i is shown only when i < boneCount, and zero handles are skipped. The three lists are
// walked by the length of BoneInstances, so the other two must be at least as long.
void EditorPanels::UpdateBoneVisibility(int boneCount) {
  const DisplayObjects& d = m_Shell.Display();
  for (size_t i = 0; i < d.BoneInstances.size(); ++i)
    for (int instance : {d.BoneInstances[i], d.BoneYAxisInstances[i], d.BoneLineInstances[i]})
      if (instance) m_Shell.Shell().SetInstanceVisibility(instance, static_cast<int>(i) < boneCount);
}

namespace {

class DefaultViews final : public EditorViews {
 public:
  explicit DefaultViews(EditorShell& shell) : EditorViews(shell) {}
};

class DefaultPanels final : public EditorPanels {
 public:
  explicit DefaultPanels(EditorShell& shell) : EditorPanels(shell) {}
};

// The Wavefront OBJ importer of the editor's modules.
class WavefrontImporter final : public ModelImporter {
 public:
  // The importer is built on the shell's engine and shell objects, and both overrides below only
  // forward to it.
  explicit WavefrontImporter(EditorShell& shell) : m_Importer(shell.Engine(), shell.Shell()) {}
  void InitImporter() override { m_Importer.InitImporter(); }
  int ImportOBJ(const WString& path) override { return m_Importer.ImportOBJ(path); }

 private:
  Importer_WavefrontOBJ m_Importer;
};

}  // namespace

std::unique_ptr<EditorViews> EditorModules::DefaultViews(EditorShell& shell) {
  return std::make_unique<::DefaultViews>(shell);
}
std::unique_ptr<EditorPanels> EditorModules::DefaultPanels(EditorShell& shell) {
  return std::make_unique<::DefaultPanels>(shell);
}
std::unique_ptr<ModelImporter> EditorModules::DefaultImporter(EditorShell& shell) {
  return std::make_unique<WavefrontImporter>(shell);
}
