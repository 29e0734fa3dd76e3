// The form runtime's value controls on Qt widgets, with its event rule: a control fires Click
// when the user changes it and also when host code sets its Value or ListIndex to a new value,
// so host code that reacts in Click runs the same either way.
#pragma once
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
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
