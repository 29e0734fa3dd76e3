/*
 * Fills the list with the readable files of m_Path whose names match any of the ';'-separated
 * wildcards in m_Pattern. Matching ignores case, and the names are sorted by name, case ignored.
 * SetPath stores the folder and calls Refresh, which rebuilds the list and leaves no row selected.
 */
#include "SDK_Tools/Vandrel/foundation/FileListBox.h"

#include <QDir>
#include <QRegularExpression>
#include <vector>

namespace {

QString ToQ(const WString& text) { return QString::fromUtf16(text.c_str(), static_cast<qsizetype>(text.size())); }
WString FromQ(const QString& text) {
  return WString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

}  // namespace

FileListBox::FileListBox(const WString& pattern, QWidget* parent) : QListWidget(parent), m_Pattern(pattern) {}

void FileListBox::SetPath(const WString& folder) {
  m_Path = folder;
  Refresh();
}

void FileListBox::Refresh() {
  clear();
  if (m_Path.empty()) return;
  std::vector<QRegularExpression> patterns;
  // Each non-empty piece, trimmed, becomes a case-insensitive regex for the whole name, so "*.vqt;
  // *.obj" gives two patterns.
  for (const QString& pattern : ToQ(m_Pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                          QRegularExpression::CaseInsensitiveOption);
  const QDir dir(ToQ(m_Path));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
    for (const QRegularExpression& pattern : patterns) {
      if (pattern.match(name).hasMatch()) {
        addItem(name);
        // Stops at the first matching pattern, so a name matching several is listed once.
        break;
      }
    }
  }
  setCurrentRow(-1);
}

void FileListBox::SetListIndex(int index) {
  // Refuses indices outside -1 .. count() - 1; -1 clears the selection.
  if (index < -1 || index >= count()) return;
  setCurrentRow(index);
}

WString FileListBox::FileName() const {
  const QListWidgetItem* item = currentItem();
  return item && currentRow() >= 0 ? FromQ(item->text()) : WString();
}
