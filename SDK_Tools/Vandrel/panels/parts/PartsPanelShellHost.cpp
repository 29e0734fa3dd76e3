#include "SDK_Tools/Vandrel/panels/parts/PartsPanelShellHost.h"

bool PartsPanelShellHost::ModelOpen() { return m_Shell.Data().ModelOpen; }

void PartsPanelShellHost::CopyDefaultShaders(const WString& fileName) { m_Shell.CopyDefaultShaders(fileName); }

void PartsPanelShellHost::UpdateModelPanel() { m_Shell.Panels().UpdateModelPanel(); }

// The channels the views show as backgrounds belong to the part that was active before.
void PartsPanelShellHost::ClearViewBackgrounds() {
  for (ViewInfo& view : m_Shell.Form().Views) view.BackgroundIndex = -1;
}
