// The form runtime's file list box: the names of the files of one folder that match a pattern
// list such as "*.vqt;*.obj" (case ignored, as on the file systems the media come from), sorted,
// with the selected entry as ListIndex (-1 when none).
#pragma once
#include <QListWidget>

#include "platform/os/WideText.h"

class FileListBox final : public QListWidget {
 public:
  explicit FileListBox(const WString& pattern, QWidget* parent = nullptr);
  // Setting the folder reads it again.
  void SetPath(const WString& folder);
  const WString& Path() const { return m_Path; }
  const WString& Pattern() const { return m_Pattern; }
  // Reads the folder again; the selection is cleared.
  void Refresh();
  int ListIndex() const { return currentRow(); }
  void SetListIndex(int index);  // outside -1 .. ListCount - 1 is refused
  int ListCount() const { return count(); }
  // The name of the selected file, empty when none is selected.
  WString FileName() const;

 private:
  WString m_Path;
  WString m_Pattern;
};
