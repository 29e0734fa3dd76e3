// The tools' controls on the editor form: the 15 tool buttons (opTool) in the tool bar, the ten
// option panels (frmToolOption) with their controls in the options frame, and the mouse icon's
// timer. Each control
// carries its control name as its object name ("chAlignToGrid", "scExtrudeDepth"; members of
// control arrays with the index appended: "opTool3", "frmToolOption5", "optUpAxis2"), so other
// owners find the ones whose events are theirs (scGridSize, optUpAxis, chBackSide) with
// findChild. The widgets write their state into the tools' options and call the tools' events;
// the tools' panel state flows back through the panels-changed callback. The owner keeps it no
// longer than the tools; destroying it disconnects every control from the tools.
#pragma once
#include <QObject>
#include <QTimer>
#include <array>

#include "SDK_Tools/Vandrel/tools/EditorTools.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QScrollArea;
class QScrollBar;
class QWidget;

class ToolWidgets : public QObject {
 public:
  // helpLabel is the form's lblToolHelp; with none the widgets make one in the tool bar.
  ToolWidgets(EditorTools& tools, QFrame* toolBar, QFrame* optionsArea, QLabel* helpLabel = nullptr);
  ~ToolWidgets() override;

  // Shows the tools' panel state: help text, panels and their tops, enabled controls, labels.
  void Refresh();

  QAbstractButton* ToolButton(int index) const { return m_ToolButtons[static_cast<size_t>(index)]; }
  QFrame* Panel(int index) const { return m_Panels[static_cast<size_t>(index)]; }
  QLabel* HelpLabel() const { return m_HelpLabel; }

 private:
  void BuildToolBar(QFrame* toolBar);
  void BuildPanels(QFrame* optionsArea);
  QFrame* NewPanel(int index, QWidget* parent);
  // Places the shown panels and "Auto normals" in the scrolled content of the options frame.
  void PlacePanels();
  bool eventFilter(QObject* watched, QEvent* event) override;

  EditorTools& m_Tools;
  std::array<QAbstractButton*, kToolCount> m_ToolButtons{};
  std::array<QFrame*, ToolPanelState::kPanelCount> m_Panels{};
  QLabel* m_HelpLabel = nullptr;
  QScrollArea* m_OptionsScroll = nullptr;
  QAbstractButton* m_AutoNormals = nullptr;
  QAbstractButton* m_AlignToGrid = nullptr;
  QAbstractButton* m_AlignToVertices = nullptr;
  QAbstractButton* m_RemoveLast = nullptr;
  QAbstractButton* m_Finalize = nullptr;
  QScrollBar* m_ExtrudeDepth = nullptr;
  QLabel* m_ExtrudeDepthLabel = nullptr;
  QTimer m_MouseTimer;  // tmrMouse: the view area's mouse icon every 100 ms
};
