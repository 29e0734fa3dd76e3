/*
 * Connects the form's Select menu and flip action to the editing tools, and answers two host
 * queries from the form's controls: how many parts there are and whether auto normals is checked.
 */
#include "SDK_Tools/Vandrel/tools/ShellToolHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <functional>
#include <utility>

void ConnectToolMenus(EditorShell& shell, EditorTools& tools, QObject* context) {
  // Each row pairs a menu id with its action. The lambdas hold tools by reference, so tools must
  // outlive every connection.
  const std::pair<MenuId, std::function<void()>> items[] = {
      {MenuId::mnuSelectAll, [&tools] { tools.SelectAllVertices(1); }},
      {MenuId::mnuSelectNothing, [&tools] { tools.SelectAllVertices(0); }},
      {MenuId::mnuSelectVerticeInvert, [&tools] { tools.InvertVertexSelection(); }},
      {MenuId::mnuSelectTriangleMinimum, [&tools] { tools.UnifyTriangleSelection(0); }},
      {MenuId::mnuSelectTriangleMaximum, [&tools] { tools.UnifyTriangleSelection(1); }},
      {MenuId::mnuFlip, [&tools] { tools.mnuFlip_Click(); }},
  };
  for (const auto& [id, run] : items) QObject::connect(&shell.Menu(id), &QAction::triggered, context, run);
}

int ShellToolHost::ListPartsCount() {
  const QListWidget* list = m_Shell.Controls().List(FormControl::listParts);
  // When the form has no parts list control, the shell's own part count stands in.
  return list ? list->count() : m_Shell.GetPartCount();
}

bool ShellToolHost::AutoNormals() { return m_Shell.Controls().IsChecked(FormControl::chAutoNormals, false); }
