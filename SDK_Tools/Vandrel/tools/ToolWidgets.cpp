/*
 * Builds the Qt side of the tools: a toolbar of checkable tool buttons, a help label, and a
 * scrolled frame of option panels whose controls write straight into the tools' ToolOptions. The
 * tools compute help text, panel visibility, enable states and panel tops into ToolPanelState and
 * call the registered Refresh, which copies them onto the widgets. PlacePanels turns the state's
 * twip positions into pixels, and BuildPanels feeds measured panel heights back into that state. A
 * 100 ms timer asks the tools for the mouse icon.
 */
#include "SDK_Tools/Vandrel/tools/ToolWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "platform/forms/QtText.h"

namespace {

// ToolPanelState and the toolbar geometry are in twips; dividing by this gives pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kPanelMargin = 4;  // pixels around the panels in their frame

// The width a vertical scroll bar of area takes.
int ScrollBarRoom(const QScrollArea* area) { return area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area); }

struct ToolButtonInfo {
  const char16_t* Tip;
  const char* Text;
};

// Indexed like the tools' own table, so the order must match the tool constants. Text is the
// button label, Tip its tooltip.
constexpr ToolButtonInfo kToolButtons[kToolCount] = {
    {u"No tool", "-"},
    {u"Move", "Mv"},
    {u"Mirror", "Mi"},
    {u"Rotate", "Ro"},
    {u"Set draw target", "DT"},
    {u"Select vertices", "SV"},
    {u"Select triangles", "ST"},
    {u"Create polygon of triangles", "Po"},
    {u"Planar UV projection", "UV"},
    {u"Scale", "Sc"},
    {u"Create new bones", "NB"},
    {u"Connect existing bones", "CB"},
    {u"Collapse vertices", "Co"},
    {u"Extrude", "Ex"},
    {u"Create a shape", "Sh"},
};

// With an index the number is appended, e.g. Name("opTool", 3) gives "opTool3".
QString Name(const char* name, int index = -1) {
  return index < 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(index);
}

// A check box that keeps one option and runs the tools' event after a change.
// Connections use the ToolWidgets as their context, so none outlives it.
QCheckBox* Check(QObject* context, QFrame* panel, const char* name, const char16_t* caption, bool& value,
                 std::function<void()> changed = {}) {
  auto* box = new QCheckBox(ToQString(caption), panel);
  box->setObjectName(Name(name));
  box->setChecked(value);
  // The bound option is held by reference, so it must outlive the box. The change callback runs
  // after the field is written.
  QObject::connect(box, &QCheckBox::toggled, context, [&value, changed](bool checked) {
    value = checked;
    if (changed) changed();
  });
  panel->layout()->addWidget(box);
  return box;
}

struct OptionInfo {
  const char* Name;
  QString Caption;
  QString Tip;
};

// Option buttons of one choice; the choice is the index in the list.
void Options(QObject* context, QFrame* panel, std::initializer_list<OptionInfo> options, int& value,
             std::function<void(int)> clicked = {}) {
  auto* group = new QButtonGroup(panel);
  int index = 0;
  for (const OptionInfo& info : options) {
    auto* button = new QRadioButton(info.Caption, panel);
    button->setObjectName(QString::fromLatin1(info.Name));
    button->setToolTip(info.Tip);
    // A value that matches no index leaves every button unchecked.
    button->setChecked(index == value);
    group->addButton(button, index++);
    panel->layout()->addWidget(button);
  }
  // The button id is its index in the list, so the bound field gets the clicked position.
  QObject::connect(group, &QButtonGroup::idClicked, context, [&value, clicked](int id) {
    value = id;
    if (clicked) clicked(id);
  });
}

// Only the range and start value are set; callers that need to react connect valueChanged
// themselves.
QScrollBar* Scroll(QFrame* panel, const char* name, int min, int max, int value) {
  auto* bar = new QScrollBar(Qt::Horizontal, panel);
  bar->setObjectName(Name(name));
  bar->setRange(min, max);
  bar->setValue(value);
  panel->layout()->addWidget(bar);
  return bar;
}

QLabel* Label(QFrame* panel, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, panel);
  // A null name leaves the label without an object name, as for the plain "Detail level:" caption.
  if (name) label->setObjectName(Name(name));
  panel->layout()->addWidget(label);
  return label;
}

}  // namespace

ToolWidgets::ToolWidgets(EditorTools& tools, QFrame* toolBar, QFrame* optionsArea, QLabel* helpLabel)
    : m_Tools(tools), m_HelpLabel(helpLabel) {
  // Either frame may be absent, and that part is then skipped. Later code checks each widget
  // pointer before use.
  if (toolBar) BuildToolBar(toolBar);
  if (optionsArea) BuildPanels(optionsArea);
  // The callback is set before UpdateTools, so the first computed state already reaches the
  // widgets.
  m_Tools.SetPanelsChanged([this] { Refresh(); });
  m_Tools.UpdateTools();
  connect(&m_MouseTimer, &QTimer::timeout, this, [this] { m_Tools.MouseTimer_Timer(); });
  m_MouseTimer.start(100);
}

// Clearing the callback stops the tools from calling Refresh on a destroyed object.
ToolWidgets::~ToolWidgets() { m_Tools.SetPanelsChanged({}); }

void ToolWidgets::BuildToolBar(QFrame* toolBar) {
  auto* group = new QButtonGroup(toolBar);
  for (int i = 0; i < kToolCount; ++i) {
    auto* button = new QToolButton(toolBar);
    button->setObjectName(Name("opTool", i));
    button->setText(QString::fromLatin1(kToolButtons[i].Text));
    button->setToolTip(ToQString(kToolButtons[i].Tip));
    button->setCheckable(true);
    // Example: button 2 sits at (60+1200)/15 = 84 pixels across and 4 down, 36 by 33 pixels in
    // size.
    button->setGeometry((60 + i * 600) / kTwipsPerPixel, 60 / kTwipsPerPixel, 540 / kTwipsPerPixel,
                        495 / kTwipsPerPixel);
    group->addButton(button, i);
    m_ToolButtons[static_cast<size_t>(i)] = button;
  }
  // Selecting a tool runs UpdateTools, which calls back into Refresh.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_Tools.SelectTool(static_cast<short>(id)); });
  // A help label is created only when none was given; it sits right of the buttons at 9300/15 =
  // 620 pixels.
  if (!m_HelpLabel) {
    m_HelpLabel = new QLabel(toolBar);
    m_HelpLabel->setGeometry(9300 / kTwipsPerPixel, 60 / kTwipsPerPixel, 7155 / kTwipsPerPixel, 495 / kTwipsPerPixel);
    m_HelpLabel->setWordWrap(true);
  }
  m_HelpLabel->setObjectName(QStringLiteral("lblToolHelp"));
}

// The panel is stored by its index. Later loops over kPanelCount dereference every entry, so each
// index must be built in BuildPanels.
QFrame* ToolWidgets::NewPanel(int index, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(Name("frmToolOption", index));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  m_Panels[static_cast<size_t>(index)] = panel;
  return panel;
}

void ToolWidgets::BuildPanels(QFrame* area) {
  ToolOptions& o = m_Tools.Options();
  EditorTools& tools = m_Tools;

  // The panels lie in a scrolled content that fills the frame.
  auto* frameLayout = new QVBoxLayout(area);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  m_OptionsScroll = new QScrollArea(area);
  m_OptionsScroll->setObjectName(QStringLiteral("scrToolOptions"));
  m_OptionsScroll->setFrameShape(QFrame::NoFrame);
  m_OptionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content is not resized by the scroll area; PlacePanels sets its size from the shown
  // panels.
  m_OptionsScroll->setWidgetResizable(false);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("frmToolOptionPanels"));
  m_OptionsScroll->setWidget(content);
  frameLayout->addWidget(m_OptionsScroll);

  QFrame* p = NewPanel(0, content);
  m_AlignToGrid = Check(this, p, FormControlName(FormControl::chAlignToGrid), u"Align to grid", o.AlignToGrid);
  m_AlignToVertices = Check(this, p, FormControlName(FormControl::chAlignToVertices), u"Align to vertices", o.AlignToVertices);
  Scroll(p, FormControlName(FormControl::scGridSize), -2, 14, 2);
  Label(p, FormControlName(FormControl::lblGridSize), QStringLiteral("GridSize: 1/4"));

  p = NewPanel(1, content);
  // The buttons' order is the stored index: 0 is 90 CCW through 3 Standing, which is the index
  // PlaceProjectionPlane switches on.
  Options(this, p,
          {{FormControlName(FormControl::opt90CCW), QStringLiteral("90 CCW"), {}},
           {FormControlName(FormControl::opt180CW), QStringLiteral("180"), {}},
           {FormControlName(FormControl::opt90CW), QStringLiteral("90 CW"), {}},
           {FormControlName(FormControl::optStanding), QStringLiteral("Standing"), {}}},
          o.ProjectionOrientation);
  Check(this, p, FormControlName(FormControl::chUV1), u"UV1", o.UV1);
  Check(this, p, FormControlName(FormControl::chUV2), u"UV2", o.UV2);

  p = NewPanel(2, content);
  Options(this, p, {{FormControlName(FormControl::optVertical), QStringLiteral("Vertical"), {}}, {FormControlName(FormControl::optHorizontal), QStringLiteral("Horizontal"), {}}},
          o.MirrorDirection);
  Check(this, p, FormControlName(FormControl::chFlip), u"Flip faces", o.Flip);

  p = NewPanel(3, content);
  Check(this, p, FormControlName(FormControl::chX), u"X or U", o.AxisX);
  Check(this, p, FormControlName(FormControl::chY), u"Y or V", o.AxisY);
  Check(this, p, FormControlName(FormControl::chZ), u"Z", o.AxisZ);

  p = NewPanel(4, content);
  Options(this, p,
          {{FormControlName(FormControl::optAngleRounding0), QStringLiteral("1"), {}},
           {FormControlName(FormControl::optAngleRounding1), QStringLiteral("5"), {}},
           {FormControlName(FormControl::optAngleRounding2), QStringLiteral("15"), {}},
           {FormControlName(FormControl::optAngleRounding3), QStringLiteral("45"), {}}},
          o.AngleRoundingIndex, [&tools](int i) { tools.optAngleRounding_Click(i); });
  Check(this, p, FormControlName(FormControl::chRoundedRot), u"Rounded angle", o.RoundedRot);

  p = NewPanel(5, content);
  m_Finalize = new QPushButton(QStringLiteral("Finalize"), p);
  m_Finalize->setObjectName(QString::fromLatin1(FormControlName(FormControl::cmdFinalizePolygon)));
  p->layout()->addWidget(m_Finalize);
  connect(m_Finalize, &QPushButton::clicked, this, [&tools] { tools.cmdFinalizePolygon_Click(); });
  m_RemoveLast = new QPushButton(QStringLiteral("Remove last"), p);
  m_RemoveLast->setObjectName(QString::fromLatin1(FormControlName(FormControl::cmdRemoveLastPoint)));
  p->layout()->addWidget(m_RemoveLast);
  connect(m_RemoveLast, &QPushButton::clicked, this, [&tools] { tools.cmdRemoveLastPoint_Click(); });
  Check(this, p, FormControlName(FormControl::chBackSide), u"Back side", o.BackSide);
  Check(this, p, FormControlName(FormControl::chEdges), u"Edges", o.Edges, [&tools] { tools.chEdges_Click(); });
  m_ExtrudeDepth = Scroll(p, FormControlName(FormControl::scExtrudeDepth), -4, 4, o.ExtrudeDepthValue);
  // The value is stored before scExtrudeDepth_Change, which reads it to recompute the depth,
  // offset and label.
  connect(m_ExtrudeDepth, &QScrollBar::valueChanged, this, [this](int value) {
    m_Tools.Options().ExtrudeDepthValue = value;
    m_Tools.scExtrudeDepth_Change();
  });
  m_ExtrudeDepthLabel = Label(p, "lblExtrudeDepth", {});
  Options(this, p,
          {{FormControlName(FormControl::optTriFan), QStringLiteral("Fan"), QStringLiteral("Clockwise triangle fan")},
           {FormControlName(FormControl::optTriStrip), QStringLiteral("Strip"), QStringLiteral("Triangle strip starting with a clockwise triangle")}},
          o.PolygonOrder);

  p = NewPanel(6, content);
  Check(this, p, FormControlName(FormControl::chDepthDrag), u"Drag for depth", o.DepthDrag, [&tools] { tools.chDepthDrag_Click(); })
      ->setToolTip(QStringLiteral("Select this if you want to use all 3 dimensions. Deselect it if you don't want to "
                                  "use it by mistake."));

  p = NewPanel(7, content);
  static const char* const kUpAxisTips[6] = {"positive X", "negative X", "positive Y",
                                              "negative Y", "positive Z", "negative Z"};
  auto* upGroup = new QButtonGroup(p);
  for (int i = 0; i < 6; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(kUpAxisTips[i]), p);
    // Button i is named from the control i places after optUpAxis0, through FormControlAt.
    button->setObjectName(QString::fromLatin1(FormControlName(FormControlAt(FormControl::optUpAxis0, i))));
    button->setToolTip(QStringLiteral("Set the Y axis as close to %1 as possible.").arg(QString::fromLatin1(kUpAxisTips[i])));
    button->setChecked(i == 5);
    upGroup->addButton(button, i);
    p->layout()->addWidget(button);
  }
  Label(p, "lblGlobalUpVector", QStringLiteral("Up vector for Y"));

  p = NewPanel(8, content);
  Check(this, p, FormControlName(FormControl::chRoundedScale), u"Rounded scale", o.RoundedScale);

  p = NewPanel(9, content);
  // o.Shape gets the button's position, 0 to 3, while the captions come from shape types 0, 1, 5
  // and 3. The position is therefore not the shape type number.
  Options(this, p,
          {{FormControlName(FormControl::optShape0), ToQString(Shapes::GetShapeTypeName(0)), {}},
           {FormControlName(FormControl::optShape1), ToQString(Shapes::GetShapeTypeName(1)), {}},
           {FormControlName(FormControl::optShape2), ToQString(Shapes::GetShapeTypeName(5)), {}},
           {FormControlName(FormControl::optShape3), ToQString(Shapes::GetShapeTypeName(3)), {}}},
          o.Shape);
  Check(this, p, FormControlName(FormControl::chShapeGraphical), u"Graphical", o.ShapeGraphical);
  Check(this, p, FormControlName(FormControl::chShapePhysical), u"Physical", o.ShapePhysical);
  Label(p, nullptr, QStringLiteral("Detail level:"));
  QScrollBar* detail = Scroll(p, FormControlName(FormControl::scDetailLevel), 1, 16, o.DetailLevel);
  QLabel* detailLabel = Label(p, "lblDetailLevel", QString::number(o.DetailLevel));
  // The label shows the same value that goes into DetailLevel.
  connect(detail, &QScrollBar::valueChanged, this, [this, detailLabel](int value) {
    m_Tools.Options().DetailLevel = value;
    detailLabel->setText(QString::number(value));
  });

  // "Auto normals" belongs to no tool's panel: it sits below them and applies to every vertex
  // transform that a tool completes.
  m_AutoNormals = new QCheckBox(QStringLiteral("Auto normals"), content);
  m_AutoNormals->setObjectName(QString::fromLatin1(FormControlName(FormControl::chAutoNormals)));
  m_AutoNormals->setToolTip(QStringLiteral("Generate faceted normals for the triangles that a tool changes."));
  m_AutoNormals->adjustSize();

  // The frame is as wide as the widest panel needs by its font, with room for the scroll bar
  // that a frame too low for the shown panels gets.
  int panelWidth = std::max(area->width() - 2 * kPanelMargin - ScrollBarRoom(m_OptionsScroll), m_AutoNormals->width());
  for (QFrame* panel : m_Panels) panelWidth = std::max(panelWidth, panel->sizeHint().width());
  area->resize(panelWidth + 2 * kPanelMargin + ScrollBarRoom(m_OptionsScroll), area->height());

  // The panels keep their size; UpdateTools stacks the shown ones from panel 0's top.
  ToolPanelState& state = m_Tools.Panels();
  state.Top[0] = 60;
  for (int i = 0; i < ToolPanelState::kPanelCount; ++i) {
    QFrame* panel = m_Panels[static_cast<size_t>(i)];
    panel->setFixedWidth(panelWidth);
    panel->resize(panel->width(), panel->sizeHint().height());
    // Heights go back in twips, so UpdateTools can stack panels in the same units as Top. Example:
    // a 60 pixel panel stores 900.
    state.Height[i] = static_cast<float>(panel->height() * kTwipsPerPixel);
    // Every panel starts hidden; PlacePanels shows the ones the state marks visible.
    panel->hide();
  }
  // A viewport resize has to move "Auto normals" to the new bottom, so the filter re-places
  // everything.
  m_OptionsScroll->viewport()->installEventFilter(this);
}

bool ToolWidgets::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on unchanged; the filter only reacts to it.
  if (m_OptionsScroll && watched == m_OptionsScroll->viewport() && event->type() == QEvent::Resize) PlacePanels();
  return QObject::eventFilter(watched, event);
}

// The shown panels at their tops; "Auto normals" at the bottom of the frame, or below the last
// shown panel where the frame is too low, the content then scrolling to it.
void ToolWidgets::PlacePanels() {
  if (!m_OptionsScroll) return;
  const ToolPanelState& state = m_Tools.Panels();
  const QWidget* viewport = m_OptionsScroll->viewport();
  int stackBottom = 0;
  for (int i = 0; i < ToolPanelState::kPanelCount; ++i) {
    QFrame* panel = m_Panels[static_cast<size_t>(i)];
    // Top is in twips, so it is divided down to pixels.
    panel->move(kPanelMargin, static_cast<int>(state.Top[i]) / kTwipsPerPixel);
    panel->setVisible(state.Visible[i]);
    if (state.Visible[i]) stackBottom = std::max(stackBottom, panel->y() + panel->height());
  }
  // Example: a 400 pixel viewport, a 20 pixel check box and a 4 pixel margin give 376, unless the
  // stack's bottom plus 4 reaches lower.
  const int normalsTop = std::max(stackBottom + kPanelMargin, viewport->height() - m_AutoNormals->height() - kPanelMargin);
  m_AutoNormals->move(kPanelMargin, normalsTop);
  // The content grows past the viewport only when the check box would fall below it, which brings
  // up the scroll bar.
  m_OptionsScroll->widget()->resize(viewport->width(),
                                    std::max(viewport->height(), normalsTop + m_AutoNormals->height() + kPanelMargin));
}

void ToolWidgets::Refresh() {
  const ToolPanelState& state = m_Tools.Panels();
  // Only a changed text is set, so repeated refreshes send no layout request.
  if (m_HelpLabel && m_HelpLabel->text() != ToQString(state.Help)) {
    m_HelpLabel->setText(ToQString(state.Help));
    // The toolbar's owner fits the toolbar to the new text at once.
    if (QWidget* bar = m_HelpLabel->parentWidget()) {
      // sendEvent delivers the request at once instead of queueing it.
      QEvent request(QEvent::LayoutRequest);
      QCoreApplication::sendEvent(bar, &request);
    }
  }
  PlacePanels();
  if (m_AlignToGrid) m_AlignToGrid->setEnabled(state.AlignEnabled);
  if (m_AlignToVertices) m_AlignToVertices->setEnabled(state.AlignEnabled);
  if (m_RemoveLast) m_RemoveLast->setEnabled(state.RemoveLastEnabled);
  if (m_Finalize) m_Finalize->setEnabled(state.FinalizeEnabled);
  if (m_ExtrudeDepth) m_ExtrudeDepth->setEnabled(state.ExtrudeDepthEnabled);
  if (m_ExtrudeDepthLabel) {
    m_ExtrudeDepthLabel->setEnabled(state.ExtrudeDepthEnabled);
    m_ExtrudeDepthLabel->setText(ToQString(state.ExtrudeDepthLabel));
  }
  // Checking the current tool's button keeps the toolbar in step when the tool changes without a
  // click. The exclusive button group unchecks the others.
  const int tool = m_Tools.State().Tool;
  if (tool >= 0 && tool < kToolCount && m_ToolButtons[static_cast<size_t>(tool)])
    m_ToolButtons[static_cast<size_t>(tool)]->setChecked(true);
}
