// The tools' host on the editor form: the shell's data, form values, display objects and mouse
// capture, the panels' model services, and the panels' shape and bone operations given as
// hooks (an empty hook does nothing; an empty ancestor test answers false). "listParts" and
// "chAutoNormals" are found through the form's control table.
#pragma once
#include <functional>

#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "SDK_Tools/Vandrel/tools/EditorTools.h"

struct ToolPanelHooks {
  std::function<void()> PreviewShape;
  std::function<void(int part, const Vector3& start, const Vector3& end)> CreateShape;
  std::function<void(const Vector3& start, const Vector3& end, int boneDragFrom)> CreateBone;
  std::function<bool(int ancestor, int bone)> IsBoneAncestor;
  std::function<void(int child, int parent)> ConnectBones;
};

// Connects the form's Select menu and "Flip sides" to the tools; the connections end with
// context, which the tools outlive.
void ConnectToolMenus(EditorShell& shell, EditorTools& tools, QObject* context);

class ShellToolHost final : public ToolHost {
 public:
  ShellToolHost(EditorShell& shell, EditorServices& services, Shapes& shapes, ToolPanelHooks hooks)
      : m_Shell(shell), m_Services(services), m_Shapes(shapes), m_Hooks(std::move(hooks)) {}

  EditorServices& Services() override { return m_Services; }
  GlobalData& Data() override { return m_Shell.Data(); }
  FormValues& Form() override { return m_Shell.Form(); }
  DisplayObjects& Display() override { return m_Shell.Display(); }
  Mouse& MouseCapture() override { return m_Shell.MouseCapture(); }
  int ListPartsCount() override;
  void PreviewShape() override {
    if (m_Hooks.PreviewShape) m_Hooks.PreviewShape();
  }
  void CreateShape(int part, const Vector3& start, const Vector3& end) override {
    if (m_Hooks.CreateShape) m_Hooks.CreateShape(part, start, end);
  }
  void CreateBone(const Vector3& start, const Vector3& end, int boneDragFrom) override {
    if (m_Hooks.CreateBone) m_Hooks.CreateBone(start, end, boneDragFrom);
  }
  bool IsBoneAncestor(int ancestor, int bone) override {
    return m_Hooks.IsBoneAncestor && m_Hooks.IsBoneAncestor(ancestor, bone);
  }
  void ConnectBones(int child, int parent) override {
    if (m_Hooks.ConnectBones) m_Hooks.ConnectBones(child, parent);
  }
  void SetMouseIcon(int icon) override { m_Shell.Views().SetMouseIcon(icon); }
  bool AutoNormals() override;
  Shapes& ShapeModule() override { return m_Shapes; }

 private:
  EditorShell& m_Shell;
  EditorServices& m_Services;
  Shapes& m_Shapes;
  ToolPanelHooks m_Hooks;
};
