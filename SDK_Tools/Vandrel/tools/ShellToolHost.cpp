#include "SDK_Tools/Vandrel/tools/ShellToolHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <functional>
#include <utility>

void ConnectToolMenus(EditorShell& shell, EditorTools& tools, QObject* context) {
  const std::pair<const char*, std::function<void()>> items[] = {
      {"mnuSelectAll", [&tools] { tools.SelectAllVertices(1); }},
      {"mnuSelectNothing", [&tools] { tools.SelectAllVertices(0); }},
      {"mnuSelectVerticeInvert", [&tools] { tools.InvertVertexSelection(); }},
      {"mnuSelectTriangleMinimum", [&tools] { tools.UnifyTriangleSelection(0); }},
      {"mnuSelectTriangleMaximum", [&tools] { tools.UnifyTriangleSelection(1); }},
      {"mnuFlip", [&tools] { tools.mnuFlip_Click(); }},
  };
  for (const auto& [name, run] : items)
    if (QAction* item = shell.MenuItem(QString::fromLatin1(name))) QObject::connect(item, &QAction::triggered, context, run);
}

int ShellToolHost::ListPartsCount() {
  const QListWidget* list = m_Shell.Controls().List(FormControl::listParts);
  return list ? list->count() : m_Shell.GetPartCount();
}

bool ShellToolHost::AutoNormals() { return m_Shell.Controls().IsChecked(FormControl::chAutoNormals, false); }
