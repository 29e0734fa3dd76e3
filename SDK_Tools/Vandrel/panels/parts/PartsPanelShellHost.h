// The parts page's needs answered by the editor's shell: the open model flag, the default
// shaders, the model panel's refresh and the four views' background channels.
#pragma once
#include "SDK_Tools/Vandrel/panels/parts/PartsPanel.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"

class PartsPanelShellHost final : public PartsPanelHost {
 public:
  explicit PartsPanelShellHost(EditorShell& shell) : m_Shell(shell) {}
  bool ModelOpen() override;
  void CopyDefaultShaders(const WString& fileName) override;
  void UpdateModelPanel() override;
  void ClearViewBackgrounds() override;

 private:
  EditorShell& m_Shell;
};
