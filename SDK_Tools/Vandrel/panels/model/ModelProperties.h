// The "Bound" and "Filter" pages of the settings tabs: the model's culling bound (none,
// axis-aligned box or sphere), its bound multiplier and its filter (none or alpha). The editor
// keeps no copy of these values: UpdateModelPanel reads them back from the engine after every
// change and derives from the culling name the bound that the views draw under "Show bound".
#pragma once
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "SDK_Tools/Vandrel/panels/table/TablePanelServices.h"
#include "platform/forms/FormControls.h"

class ModelPropertiesPanel {
 public:
  enum BoundDisplay { kBoundNone = 0, kBoundBox = 1, kBoundSphere = 2 };

  explicit ModelPropertiesPanel(TablePanelServices& services);
  ~ModelPropertiesPanel();
  ModelPropertiesPanel(const ModelPropertiesPanel&) = delete;
  ModelPropertiesPanel& operator=(const ModelPropertiesPanel&) = delete;

  // Whoever puts the pages into a tab owns them from then on.
  QWidget* BoundPage() const { return m_BoundPage; }
  QWidget* FilterPage() const { return m_FilterPage; }

  void UpdateModelPanel();
  void ApplyModelProperty(short index);
  void cmdSetCullingName_Click(int index);
  void cmdSetFilterName_Click(int index);

  // The bound the overlay draws for the edited model when "Show bound" is checked.
  int BoundDisplayType() const { return m_BoundDisplayType; }

  void SetModelPropertyText(short index, const WString& text, bool edited);
  WString GetModelPropertyText(short index, bool edited);

 private:
  void BuildBoundPage();
  void BuildFilterPage();
  void SendName(QPushButton* button, void (QUELMFacade::*setter)(int));

  TablePanelServices& m_Services;
  QPointer<QWidget> m_BoundPage, m_FilterPage;
  QLabel* m_lblUsedCulling = nullptr;
  QLabel* m_lblUsedFilter = nullptr;
  std::array<QPushButton*, 3> m_cmdSetCullingName{};
  std::array<QPushButton*, 2> m_cmdSetFilterName{};
  std::array<FormTextBox*, 1> m_txtModelProperty{};
  int m_BoundDisplayType = kBoundNone;
};
