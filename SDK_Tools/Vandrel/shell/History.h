// The editor's undo history: up to 16 earlier states of the edited model, each a whole engine
// copy made just before an operation changed the model, plus the present state kept at the
// first undo so that the last redo can return to it. Undo and redo put a fresh copy of a stored
// state under the model's three instances; stored copies are never handed out.
#pragma once
#include <array>
#include <functional>

#include "hosts/engineshell/EngineShell.h"
#include "SDK_Tools/Vandrel/shellinterface/GlobalData.h"

struct HistoryStep {
  int Model = 0;  // engine model copy owned by the history; 0 when empty
  WString Description;
};

class UndoHistory {
 public:
  static constexpr int kSteps = 16;

  // refresh runs after every undo or redo (the title, lists and panels).
  UndoHistory(QUELMFacade& engine, EngineShell& shell, GlobalData& data, std::function<void()> refresh)
      : m_Engine(engine), m_Shell(shell), m_Data(data), m_Refresh(std::move(refresh)) {}

  // Call after deciding to change the model and before its first change.
  void AddToHistory(const WString& description);
  // Deletes every stored copy, the present one too; both menu items are then disabled, Undo
  // with the caption "Undo".
  void ClearHistory();
  // mnuUndo and mnuRedo; a step that puts another state in place sets GlobalData's Modified.
  void Undo();
  void Redo();

  // What UpdateHistoryMenus shows: Undo enabled with "Undo " and the step's description, else
  // disabled with "Undo"; Redo enabled after an undo.
  bool UndoEnabled() const { return m_Count >= 1 && m_Position < m_Count; }
  const WString& UndoCaption() const { return m_UndoCaption; }
  bool RedoEnabled() const { return m_Position >= 1; }
  // Runs whenever the counters change, to set the two menu items.
  std::function<void()> UpdateHistoryMenus;

  int HistoryCount() const { return m_Count; }
  int HistoryPosition() const { return m_Position; }
  const HistoryStep& Step(int slot) const { return m_Steps[static_cast<size_t>(slot)]; }
  const HistoryStep& PresentStep() const { return m_Present; }

 private:
  void DeleteModelCopy(int& model);
  void ClearHistoryStep(HistoryStep& step);
  void DropRedoSteps();
  void RestoreModelCopy(int model);
  void MenusChanged();

  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  GlobalData& m_Data;
  std::function<void()> m_Refresh;
  std::array<HistoryStep, kSteps> m_Steps;  // 0 newest .. 15 oldest
  HistoryStep m_Present;
  int m_Count = 0;
  int m_Position = 0;  // steps undone since the last new step
  WString m_UndoCaption = u"Undo";
};
