#include "SDK_Tools/Vandrel/tools/ShellToolHost.h"

#include <QAbstractButton>
#include <QListWidget>

QWidget* ShellToolHost::FormWidget() const {
  QFrame* options = m_Shell.ToolOptions();
  return options ? options->window() : nullptr;
}

int ShellToolHost::ListPartsCount() {
  QWidget* form = FormWidget();
  auto* list = form ? form->findChild<QListWidget*>(QStringLiteral("listParts")) : nullptr;
  return list ? list->count() : m_Shell.GetPartCount();
}

bool ShellToolHost::AutoNormals() {
  QWidget* form = FormWidget();
  auto* box = form ? form->findChild<QAbstractButton*>(QStringLiteral("chAutoNormals")) : nullptr;
  return box && box->isChecked();
}
