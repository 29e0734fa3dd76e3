/*
 * Qt widget subclasses that give the form runtime's controls their values and events. Each
 * constructor connects a Qt change signal to the control's handler through Fire. Those signals
 * come from programmatic changes as well as from the user, so a setter that changes the value
 * fires the same event a click or keystroke would. The scroll bar also keeps the range the program
 * set apart from the range the bar can show.
 */
#include "platform/forms/FormControls.h"

#include <algorithm>

#include "platform/forms/QtText.h"

namespace {

// An unset handler is skipped, so a control works before host code assigns its event.
void Fire(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

FormCheckBox::FormCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  connect(this, &QCheckBox::stateChanged, this, [this](int) { Fire(OnClick); });
}

int FormCheckBox::Value() const {
  switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

void FormCheckBox::SetValue(int value) {
  static constexpr Qt::CheckState kStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
  if (value < 0 || value > 2) return;
  setCheckState(kStates[value]);  // stateChanged fires Click when the value is new
}

// From grayed a user's click goes to checked, and otherwise it alternates, so a click never
// produces grayed; Qt's own cycle would pass through the partial state once the box has become
// tristate.
void FormCheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

FormOptionButton::FormOptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  // toggled comes both for the button turned on and for the one turned off, so firing only on the
  // way on gives one Click per choice in a group.
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Fire(OnClick);
  });
}

void FormOptionButton::SetValue(bool value) {
  // Clearing the checked button of a group needs exclusivity off for the moment.
  const bool exclusive = autoExclusive();
  // With auto-exclusivity on, Qt will not uncheck the checked button of a group, so
  // SetValue(false) would otherwise do nothing; setting true keeps exclusivity so the group's
  // other buttons clear.
  if (!value) setAutoExclusive(false);
  setChecked(value);
  setAutoExclusive(exclusive);
}

FormListBox::FormListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // currentRowChanged also comes from SetListIndex, so a row set by code fires Click as a user's
  // choice does.
  connect(this, &QListWidget::currentRowChanged, this, [this](int) { Fire(OnClick); });
}

void FormListBox::SetListIndex(int index) {
  // -1 is let through and clears the current row, which makes ListIndex -1.
  if (index < -1 || index >= count()) return;
  setCurrentRow(index);
}

void FormListBox::AddItem(const WString& text) { addItem(ToQString(text)); }

void FormListBox::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  // takeItem detaches the item without freeing it, so this delete is what frees it.
  delete takeItem(index);
}

WString FormListBox::List(int index) const {
  const QListWidgetItem* entry = index >= 0 && index < count() ? item(index) : nullptr;
  if (!entry) return {};
  return FromQString(entry->text());
}

FormScrollBar::FormScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  connect(this, &QScrollBar::valueChanged, this, [this](int) { Fire(OnChange); });
  // A range set on the bar itself is the program's range too.
  connect(this, &QScrollBar::rangeChanged, this, [this](int min, int max) {
    // While SetRange runs, this flag stops the clamped range Qt reports from overwriting a Max
    // below Min that the program set.
    if (m_SettingRange) return;
    m_Min = min;
    m_Max = max;
  });
}

void FormScrollBar::SetRange(int min, int max) {
  m_Min = min;
  m_Max = max;
  m_SettingRange = true;
  // Example: SetRange(0, -1) for an empty list stores Max -1 but gives the bar 0 .. 0, so its
  // value cannot leave 0.
  setRange(min, std::max(min, max));
  m_SettingRange = false;
}

FormTextBox::FormTextBox(QWidget* parent) : QLineEdit(parent) {
  // textChanged, unlike textEdited, comes from SetText as well as from typing, which keeps the
  // event rule.
  connect(this, &QLineEdit::textChanged, this, [this](const QString&) { Fire(OnChange); });
}

WString FormTextBox::Text() const { return FromQString(text()); }

void FormTextBox::SetText(const WString& text) { setText(ToQString(text)); }
