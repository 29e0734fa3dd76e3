// Small helpers the panels' pages share: control names with an array index, and the pages that
// a panel still owns because nobody put them into a tab.
#pragma once
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTabWidget>
#include <QWidget>

// "name" for a single control, "name3" for element 3 of a control array.
inline QString ControlName(const char* name, int index = -1) {
  return index < 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(index);
}

// Deletes a page that no tab took over (a tab deletes its own pages).
inline void DeleteUnplacedPage(const QPointer<QWidget>& page) {
  if (page && !page->parent()) delete page.data();
}

// Adds page as a tab of tabs inside a scroll area: a page taller than its tab scrolls rather than
// crushing its controls below their own height.
inline void AddScrolledTab(QTabWidget* tabs, QWidget* page, const QString& title) {
  auto* scroll = new QScrollArea(tabs);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  tabs->addTab(scroll, title);
}
