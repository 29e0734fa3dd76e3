#include "SDK_Tools/Vandrel/shell/History.h"

#include "SDK_Tools/Vandrel/modules/EditorMessages.h"

void UndoHistory::MenusChanged() {
  m_UndoCaption = UndoEnabled() ? u"Undo " + m_Steps[static_cast<size_t>(m_Position)].Description : WString(u"Undo");
  if (UpdateHistoryMenus) UpdateHistoryMenus();
}

void UndoHistory::DeleteModelCopy(int& model) {
  if (model == 0) return;
  m_Engine.Model_Delete(model);
  m_Shell.CheckEngineMessages();
  model = 0;
}

void UndoHistory::ClearHistoryStep(HistoryStep& step) {
  DeleteModelCopy(step.Model);
  step.Description.clear();
}

// The present copy goes too: no redo can reach it once the steps are gone, and like every copy
// it holds the model's textures and shaders.
void UndoHistory::ClearHistory() {
  for (HistoryStep& step : m_Steps) ClearHistoryStep(step);
  ClearHistoryStep(m_Present);
  m_Count = 0;
  m_Position = 0;
  MenusChanged();
}

// Forgets the states that redo could still reach; the older ones move to the front.
void UndoHistory::DropRedoSteps() {
  const int n = m_Count, p = m_Position;
  for (int i = 0; i < p; ++i) DeleteModelCopy(m_Steps[static_cast<size_t>(i)].Model);
  for (int i = 0; i <= n - 1 - p; ++i) m_Steps[static_cast<size_t>(i)] = m_Steps[static_cast<size_t>(i + p)];
  for (int i = n - p; i <= n - 1; ++i) m_Steps[static_cast<size_t>(i)] = HistoryStep{};
  m_Count = n - p;
  m_Position = 0;
  MenusChanged();
}

void UndoHistory::AddToHistory(const WString& description) {
  DropRedoSteps();
  ClearHistoryStep(m_Steps[kSteps - 1]);  // the oldest state falls out when the history is full
  for (int i = kSteps - 1; i >= 1; --i) m_Steps[static_cast<size_t>(i)] = m_Steps[static_cast<size_t>(i - 1)];
  m_Steps[0].Model = m_Engine.Model_CreateCopy(m_Data.Model);
  m_Shell.CheckEngineMessages();
  m_Steps[0].Description = description;
  if (m_Count < kSteps) ++m_Count;
  MenusChanged();
}

void UndoHistory::RestoreModelCopy(int model) {
  if (model == 0) {
    MsgBox(u"The buffer is empty.", MB_OK | MB_ICONEXCLAMATION, u"Error!");
    return;
  }
  const int copy = m_Engine.Model_CreateCopy(model);
  if (copy < 1) {
    // Without a copy the instances would be given no model and the edited one deleted.
    m_Shell.CheckEngineMessages();
    return;
  }
  for (int instance : m_Data.ModelInstance) {
    m_Engine.Instance_ReplaceModel(instance, copy);
    m_Shell.CheckEngineMessages();
  }
  DeleteModelCopy(m_Data.Model);
  m_Data.Model = copy;
  // Another state than the saved one is under the instances now (or the saved one again, which
  // the editor cannot tell): the model counts as changed, so that leaving it asks first.
  m_Data.Modified = true;
  if (m_Refresh) m_Refresh();
}

void UndoHistory::Undo() {
  if (m_Count < 1) {
    MsgBox(u"There is nothing to undo because the history is empty.", MB_OK | MB_ICONEXCLAMATION, u"Error!");
  } else if (m_Position >= m_Count) {
    MsgBox(u"There is nothing to undo because you have reached the end of the undo history.",
           MB_OK | MB_ICONEXCLAMATION, u"Error!");
  } else {
    if (m_Position == 0) {
      ClearHistoryStep(m_Present);
      m_Present.Model = m_Engine.Model_CreateCopy(m_Data.Model);
      m_Shell.CheckEngineMessages();
    }
    RestoreModelCopy(m_Steps[static_cast<size_t>(m_Position)].Model);
    ++m_Position;
  }
  MenusChanged();
}

void UndoHistory::Redo() {
  if (m_Position < 1) {
    MsgBox(u"There is nothing to redo.", MB_OK | MB_ICONEXCLAMATION, u"Error!");
  } else if (m_Position == 1) {
    m_Position = 0;
    RestoreModelCopy(m_Present.Model);
  } else {
    --m_Position;
    RestoreModelCopy(m_Steps[static_cast<size_t>(m_Position - 1)].Model);
  }
  MenusChanged();
}
