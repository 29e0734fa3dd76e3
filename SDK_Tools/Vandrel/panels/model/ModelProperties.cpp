/*
 * Builds the "Bound" and "Filter" pages and passes their edits to the engine. The constructor
 * creates both pages. Each name button sends its own caption through the shell and then calls the
 * matching `*_InSB` setter. The multiplier box parses its text and calls the multiplier setter.
 * After every change, UpdateModelPanel reads all three values back from the engine and rewrites
 * the widgets. Each `*_OutSB` getter there is followed at once by `shell.ReceiveString()`, which
 * collects the name that call produced. The culling name also selects the bound the views draw.
 */
#include "SDK_Tools/Vandrel/panels/model/ModelProperties.h"

#include <QVBoxLayout>
#include <functional>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"
#include "platform/forms/FormControls.h"
#include "platform/forms/QtText.h"
#include "platform/os/MessageBox.h"

namespace {

// These captions are sent to the engine word for word, and UpdateModelPanel compares the name it
// reads back against "AABB", "Radius" and "None". AddNamePicker takes N from this array and
// expects a button array of the same N, so the count 3 must match `m_cmdSetCullingName`, or the
// call does not compile.
constexpr const char16_t* kCullingNames[3] = {u"None", u"AABB", u"Radius"};
// Same rule as the culling names: the 2 here must match the size of `m_cmdSetFilterName`.
constexpr const char16_t* kFilterNames[2] = {u"None", u"Alpha"};

// Appends to the page's existing layout, so the page must already have one. With no layout,
// `layout()` returns null. The label is parented to the page, so the page deletes it.
QLabel* AddLabel(QWidget* page, const char* name, const QString& text, bool wrap = false) {
  auto* label = new QLabel(text, page);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(wrap);
  page->layout()->addWidget(label);
  return label;
}

// A page's heading, the label of the model's current name and one button per name.
template <size_t N>
QLabel* AddNamePicker(QWidget* page, const char* heading, const QString& headingText, const char* used,
                      const char* buttonName, const char16_t* const (&names)[N], std::array<QPushButton*, N>& buttons,
                      const std::function<void(int)>& click) {
  AddLabel(page, heading, headingText);
  // Shows "?" until UpdateModelPanel writes the name the engine reports.
  QLabel* usedLabel = AddLabel(page, used, QStringLiteral("?"));
  for (int i = 0; i < int(N); ++i) {
    auto* button = new QPushButton(ToQString(names[i]), page);
    button->setObjectName(ControlName(buttonName, i));
    // The slot copies `click` and `i`, so it outlives the picker call. Its context is the button,
    // so the connection ends with the button. Example: the third culling button runs click(2),
    // which calls `cmdSetCullingName_Click(2)`.
    QObject::connect(button, &QPushButton::clicked, button, [click, i] { click(i); });
    page->layout()->addWidget(button);
    buttons[size_t(i)] = button;
  }
  return usedLabel;
}

}  // namespace

// No engine values are read here. Until UpdateModelPanel runs, the name labels show "?" and the
// multiplier box shows "1".
ModelPropertiesPanel::ModelPropertiesPanel(TablePanelServices& services) : m_Services(services) {
  BuildBoundPage();
  BuildFilterPage();
}

// The panel deletes a page only while no tab has taken it, since the tab owns a page once it holds
// it.
ModelPropertiesPanel::~ModelPropertiesPanel() {
  DeleteUnplacedPage(m_BoundPage);
  DeleteUnplacedPage(m_FilterPage);
}

void ModelPropertiesPanel::BuildBoundPage() {
  m_BoundPage = new QWidget;
  m_BoundPage->setObjectName(QStringLiteral("pageBound"));
  // The layout must exist before AddNamePicker and AddLabel, because both add to `page->layout()`.
  new QVBoxLayout(m_BoundPage);
  m_lblUsedCulling = AddNamePicker(m_BoundPage, "lblBound", QStringLiteral("Bounding shape:"), "lblUsedCulling",
                                   "cmdSetCullingName", kCullingNames, m_cmdSetCullingName,
                                   [this](int i) { cmdSetCullingName_Click(i); });
  AddLabel(m_BoundPage, "lblBoundingMultiplier", QStringLiteral("Bounding multiplier:"));
  // Box 0 of `m_txtModelProperty`. Its callback applies index 0, the bound multiplier.
  FormTextBox* box =
      MakePropertyBox(m_BoundPage, "txtModelProperty", 0, kBoxDesignedColor, [this] { ApplyModelProperty(0); });
  box->SetText(u"1");
  SetBoxColor(box, kBoxDesignedColor);  // writing the text marked it edited
  m_BoundPage->layout()->addWidget(box);
  m_txtModelProperty[0] = box;
  auto* showBound = new FormCheckBox(QStringLiteral("Show bound"), m_BoundPage);
  // The name comes from the shared control table. No handler is connected to this box here.
  showBound->setObjectName(QString::fromLatin1(FormControlName(FormControl::chShowBounds)));
  m_BoundPage->layout()->addWidget(showBound);
  AddLabel(m_BoundPage, "lblPropertiesInfo1",
           QStringLiteral("The bounding shape properties are saved with the model."), true);
  AddLabel(m_BoundPage, "lblBoundInfo",
           QStringLiteral("The culling bound lets the engine skip drawing the model when the bound is outside of "
                          "the camera's view. AABB is a box aligned with the model's axes around every vertex. "
                          "Radius is a sphere around the model's origin reaching the farthest vertex. The "
                          "multiplier scales the bound to make room for animation."),
           true);
  // The stretch keeps the controls packed at the top of the page.
  static_cast<QVBoxLayout*>(m_BoundPage->layout())->addStretch();
}

void ModelPropertiesPanel::BuildFilterPage() {
  m_FilterPage = new QWidget;
  m_FilterPage->setObjectName(QStringLiteral("pageFilter"));
  new QVBoxLayout(m_FilterPage);
  m_lblUsedFilter = AddNamePicker(m_FilterPage, "lblFilter", QStringLiteral("Filter:"), "lblUsedFilter",
                                  "cmdSetFilterName", kFilterNames, m_cmdSetFilterName,
                                  [this](int i) { cmdSetFilterName_Click(i); });
  AddLabel(m_FilterPage, "lblPropertiesInfo0", QStringLiteral("The filter is saved with the model."), true);
  AddLabel(m_FilterPage, "lblFilterInfo",
           QStringLiteral("None draws the model's pixels over the background as they are. Alpha mixes them with "
                          "the background by their alpha value and draws the model after the solid ones."),
           true);
  static_cast<QVBoxLayout*>(m_FilterPage->layout())->addStretch();
}

// Only index 0 exists, since the array holds one box. Any other index is ignored.
void ModelPropertiesPanel::SetModelPropertyText(short index, const WString& text, bool edited) {
  if (index < 0 || index >= short(m_txtModelProperty.size())) return;
  SetPropertyBoxText(m_txtModelProperty[size_t(index)], text, edited);
}

// An index out of range gives an empty string.
WString ModelPropertiesPanel::GetModelPropertyText(short index, bool edited) {
  if (index < 0 || index >= short(m_txtModelProperty.size())) return {};
  return GetPropertyBoxText(m_txtModelProperty[size_t(index)], edited);
}

// Returns without touching the widgets when no model is open.
void ModelPropertiesPanel::UpdateModelPanel() {
  GlobalData& data = m_Services.Data();
  if (!data.ModelOpen) return;
  QUELMFacade& engine = m_Services.Engine();
  EngineShell& shell = m_Services.Shell();
  // The multiplier is shown as text and marked as not edited.
  SetModelPropertyText(0, SingleText(engine.Model_GetBoundMultiplier(data.Model)), false);
  engine.Model_GetFilterName_OutSB(data.Model);
  m_lblUsedFilter->setText(ToQString(shell.ReceiveString()));
  engine.Model_GetCullingName_OutSB(data.Model);
  const WString culling = shell.ReceiveString();
  m_lblUsedCulling->setText(ToQString(culling));
  m_Services.CheckEngineMessages();
  // Maps the engine's culling name to a bound shape. "AABB" gives a box and "Radius" gives a
  // sphere. "None" gives no bound silently. Any other name also gives no bound but shows an error
  // box.
  if (culling == u"AABB") m_BoundDisplayType = kBoundBox;
  else if (culling == u"Radius") m_BoundDisplayType = kBoundSphere;
  else {
    m_BoundDisplayType = kBoundNone;
    if (culling != u"None")
      MessageBoxW(nullptr, u"The culling type in the model is not known by the editor and can not be visualized.",
                  u"Error!", MB_OK | MB_ICONERROR);
  }
}

void ModelPropertiesPanel::ApplyModelProperty(short index) {
  if (index == 0) {
    // Text that does not parse skips the engine entirely. UpdateModelPanel below then overwrites
    // the box with the engine's current value.
    if (const std::optional<float> multiplier = ParseNumber(GetModelPropertyText(0, false))) {
      QUELMFacade& engine = m_Services.Engine();
      GlobalData& data = m_Services.Data();
      // Entering the shown number again changes nothing.
      const bool changes = engine.Model_GetBoundMultiplier(data.Model) != *multiplier;
      // The setter runs even when the value is unchanged. Only the modified flag depends on
      // `changes`. Example: the box shows 1 and the user enters "1.0", so `changes` is false and
      // the model stays unmodified.
      engine.Model_SetBoundMultiplier(data.Model, *multiplier);
      m_Services.CheckEngineMessages();
      if (changes) data.Modified = true;
    }
  }
  // Runs for every index, so the box always ends up showing the value the engine kept.
  UpdateModelPanel();
}

void ModelPropertiesPanel::SendName(QPushButton* button, void (QUELMFacade::*setter)(int)) {
  // The button's caption is staged in the shell, and the `_InSB` setter called next reads it.
  m_Services.Shell().SendString(FromQString(button->text()));
  (m_Services.Engine().*setter)(m_Services.Data().Model);
  // Unlike the multiplier, a name marks the model modified even when it matches the current one.
  m_Services.Data().Modified = true;
  m_Services.CheckEngineMessages();
  UpdateModelPanel();
}

void ModelPropertiesPanel::cmdSetCullingName_Click(int index) {
  // An out-of-range index does nothing.
  if (index < 0 || index >= int(m_cmdSetCullingName.size())) return;
  SendName(m_cmdSetCullingName[size_t(index)], &QUELMFacade::Model_SetCullingUsingName_InSB);
}

void ModelPropertiesPanel::cmdSetFilterName_Click(int index) {
  if (index < 0 || index >= int(m_cmdSetFilterName.size())) return;
  SendName(m_cmdSetFilterName[size_t(index)], &QUELMFacade::Model_SetFilterUsingName_InSB);
}
