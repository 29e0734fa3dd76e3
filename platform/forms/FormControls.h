// The form runtime's value controls on Qt widgets, with its event rule: a control fires its
// event (Click, or Change for scroll bars and text boxes) when the user changes it and also when
// host code sets its value to a new one, so host code that reacts there runs the same either way.
#pragma once
#include <QCheckBox>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>

#include "platform/os/WideText.h"

// Value 0 unchecked, 1 checked, 2 grayed; a user's click toggles between unchecked and checked
// (grayed is for code alone).
class FormCheckBox final : public QCheckBox {
 public:
  explicit FormCheckBox(const QString& caption, QWidget* parent = nullptr);
  int Value() const;
  void SetValue(int value);  // out-of-range values are refused
  std::function<void()> OnClick;

 protected:
  void nextCheckState() override;
};

// Option buttons with one parent form a group: setting one's Value to true clears the others.
class FormOptionButton final : public QRadioButton {
 public:
  explicit FormOptionButton(const QString& caption, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void SetValue(bool value);
  std::function<void()> OnClick;
};

// ListIndex -1 when no item is selected; items are numbered from 0.
class FormListBox final : public QListWidget {
 public:
  explicit FormListBox(QWidget* parent = nullptr);
  int ListIndex() const { return currentRow(); }
  // An index outside -1 .. ListCount - 1 is refused.
  void SetListIndex(int index);
  int ListCount() const { return count(); }
  void AddItem(const WString& text);
  void RemoveItem(int index);
  WString List(int index) const;
  std::function<void()> OnClick;
};

// Value within Min .. Max (a value outside is clamped, as the bar can show no other); Change
// fires whenever Value changes.
class FormScrollBar final : public QScrollBar {
 public:
  explicit FormScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  int Value() const { return value(); }
  void SetValue(int value) { setValue(value); }
  // Min and Max as the program set them; a Max below Min (the last index of an empty list, -1)
  // stays Max while the bar itself cannot move from Min.
  void SetRange(int min, int max);
  int Min() const { return m_Min; }
  int Max() const { return m_Max; }
  std::function<void()> OnChange;

 private:
  int m_Min = 0, m_Max = 99;  // QScrollBar's own first range
  bool m_SettingRange = false;
};

// A one-line text box; Change fires whenever Text changes.
class FormTextBox final : public QLineEdit {
 public:
  explicit FormTextBox(QWidget* parent = nullptr);
  WString Text() const;
  void SetText(const WString& text);
  std::function<void()> OnChange;
};
