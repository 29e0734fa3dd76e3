// What the triangle table, the selection's range display and the model properties need of the
// editor: the engine and its shell module, the editor's global data (the edited model, whether
// one is open, the modified flag), the part panel's active part, the undo history and the
// engine message check. ShellTablePanelServices gives them from the editor's shell; tests give
// them over a bare control.
#pragma once
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"

class TablePanelServices {
 public:
  virtual ~TablePanelServices() = default;
  virtual QUELMFacade& Engine() = 0;
  virtual EngineShell& Shell() = 0;
  virtual GlobalData& Data() = 0;
  // The active part of the part list, -1 when none.
  virtual int ActivePart() = 0;
  virtual void AddToHistory(const WString& description) = 0;
  virtual void CheckEngineMessages() = 0;

  // Triangles of a part of the edited model, after the engine message check.
  int GetTriangleCount(int part) { return Shell().GetTriangleCount(Data().Model, part); }
};

class ShellTablePanelServices final : public TablePanelServices {
 public:
  explicit ShellTablePanelServices(EditorShell& shell) : m_Shell(shell) {}
  QUELMFacade& Engine() override { return m_Shell.Engine(); }
  EngineShell& Shell() override { return m_Shell.Shell(); }
  GlobalData& Data() override { return m_Shell.Data(); }
  int ActivePart() override { return m_Shell.Panels().ActivePart(); }
  void AddToHistory(const WString& description) override { m_Shell.AddToHistory(description); }
  void CheckEngineMessages() override { m_Shell.CheckEngineMessages(); }

 private:
  EditorShell& m_Shell;
};
