// The table and model-property panels as the editor's shell holds them: one set of services
// over the shell, the "Triangles" page with the selection's range display, and the "Bound" and
// "Filter" pages, which AddSettingsPages puts into the shell's settings tabs.
#pragma once
#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/panels/model/ModelProperties.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"

class TablePanelGroup {
 public:
  explicit TablePanelGroup(EditorShell& shell) : m_Services(shell), m_Table(m_Services), m_Properties(m_Services) {}

  VertexTablePanel& Table() { return m_Table; }
  ModelPropertiesPanel& Properties() { return m_Properties; }

  // The shell's refreshes and the operations' requests end here.
  void DrawVertexTable() { m_Table.DrawVertexTable(); }
  void SelectionChanged() { m_Table.SelectionChanged(); }
  void UpdateModelPanel() { m_Properties.UpdateModelPanel(); }
  int BoundDisplayType() const { return m_Properties.BoundDisplayType(); }

  // Adds the "Bound" and "Filter" pages to the settings tabs (when the shell has them).
  void AddSettingsPages(EditorShell& shell) {
    if (QTabWidget* tabs = shell.SettingsTabs()) {
      AddScrolledTab(tabs, m_Properties.BoundPage(), QStringLiteral("Bound"));
      AddScrolledTab(tabs, m_Properties.FilterPage(), QStringLiteral("Filter"));
    }
  }

 private:
  ShellTablePanelServices m_Services;
  VertexTablePanel m_Table;
  ModelPropertiesPanel m_Properties;
};
