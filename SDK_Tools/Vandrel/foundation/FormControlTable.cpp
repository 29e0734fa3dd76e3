/*
 * Finds the controls of kFormControls by object name under a root widget and caches each one in
 * m_Found. Because the cache holds QPointer, a destroyed control reads as null and is searched for
 * again. The typed getters cast the found object and give null for a wrong kind, and the read
 * helpers turn that null into a fallback. Missing and Verify walk the whole table; Verify throws
 * with the names.
 */
#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QListWidget>
#include <stdexcept>

namespace {
using K = FormControlKind;
}  // namespace

void FormControlTable::SetRoot(QWidget* root) {
  if (root == m_Root) return;
  m_Root = root;
  // Forgets every cached control, so no child of the previous root is returned after a change.
  for (auto& found : m_Found) found = nullptr;
}

QObject* FormControlTable::Find(FormControl id) {
  QPointer<QObject>& found = m_Found[size_t(id)];
  // Only a found object is cached; a missing control is searched for again on every call,
  // recursively under m_Root.
  if (!found && m_Root) found = m_Root->findChild<QObject*>(QString::fromLatin1(FormControlName(id)));
  return found;
}

// qobject_cast gives null for an object of another class, so a slider named like a button reads as
// missing.
QAbstractButton* FormControlTable::Button(FormControl id) { return qobject_cast<QAbstractButton*>(Find(id)); }
QAbstractSlider* FormControlTable::Slider(FormControl id) { return qobject_cast<QAbstractSlider*>(Find(id)); }
QListWidget* FormControlTable::List(FormControl id) { return qobject_cast<QListWidget*>(Find(id)); }
QLabel* FormControlTable::Label(FormControl id) { return qobject_cast<QLabel*>(Find(id)); }

bool FormControlTable::IsChecked(FormControl id, bool missing) {
  const QAbstractButton* box = Button(id);
  return box ? box->isChecked() : missing;
}

int FormControlTable::Value(FormControl id, int missing) {
  const QAbstractSlider* bar = Slider(id);
  return bar ? bar->value() : missing;
}

int FormControlTable::ListIndex(FormControl id) {
  const QListWidget* list = List(id);
  return list ? list->currentRow() : -1;
}

int FormControlTable::ListCount(FormControl id) {
  const QListWidget* list = List(id);
  return list ? list->count() : 0;
}

std::vector<std::string> FormControlTable::Missing() {
  std::vector<std::string> missing;
  for (const FormControlEntry& entry : kFormControls) {
    QObject* found = Find(entry.Id);
    // Any kind other than Button, Slider or List is checked as a QLabel.
    const bool right = entry.Kind == K::Button   ? qobject_cast<QAbstractButton*>(found) != nullptr
                       : entry.Kind == K::Slider ? qobject_cast<QAbstractSlider*>(found) != nullptr
                       : entry.Kind == K::List   ? qobject_cast<QListWidget*>(found) != nullptr
                                                 : qobject_cast<QLabel*>(found) != nullptr;
    if (!right) missing.emplace_back(entry.Name);
  }
  return missing;
}

void FormControlTable::Verify() {
  const std::vector<std::string> missing = Missing();
  if (missing.empty()) return;
  std::string text = "the editor form lacks the controls";
  // With chX and listBones missing, the text ends "controls chX listBones".
  for (const std::string& name : missing) text += " " + name;
  throw std::runtime_error(text);
}
