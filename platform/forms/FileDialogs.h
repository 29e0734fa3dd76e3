// The common dialog's open and save file dialogs, through a replaceable provider as message
// boxes are: interactive hosts show Qt's dialogs (QtFormServices), tests answer from a script,
// and without a provider nothing is chosen, so no run ever waits for a dialog.
#pragma once
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/os/WideText.h"

// What the host sets on its dialog before it shows it.
struct FileDialogRequest {
  // The form runtime's filter: description and pattern pairs separated by "|", such as
  // "Models (*.vqt)|*.vqt|Wavefront OBJ (*.obj)|*.obj"; several patterns separated by ";".
  WString Filter;
  int FilterIndex = 1;     // 1-based entry chosen at the start
  int MaxFileSize = 260;   // a longer choice counts as none
  WString DialogTitle;
  WString InitDir;
  bool ConfirmOverwrite = true;  // a save dialog asks before it names an existing file
};

enum class FileDialogKind { Open, Save };

// Answers the chosen path, or an empty text when nothing was chosen.
using FileDialogProvider = std::function<WString(FileDialogKind kind, const FileDialogRequest& request)>;

// Installs provider (empty: nothing is ever chosen) and returns the previous one.
FileDialogProvider SetFileDialogProvider(FileDialogProvider provider);
WString ShowOpen(const FileDialogRequest& request);
WString ShowSave(const FileDialogRequest& request);

// The filter in Qt's form, "Models (*.vqt);;Wavefront OBJ (*.obj)"; a pattern list becomes
// blank-separated. An entry without a pattern is dropped.
QString QtFilterFromFormFilter(const WString& filter);
// The Qt filter entry of the 1-based index (empty when there is none).
QString QtFilterEntry(const WString& filter, int index);

// The provider that shows Qt's modal file dialogs.
WString ShowQtFileDialog(FileDialogKind kind, const FileDialogRequest& request);

// While it lives, dialogs answer the queued paths in order (empty once they run out) and every
// request is kept; then the previous provider is back.
class FileDialogScript {
 public:
  explicit FileDialogScript(std::vector<WString> answers = {});
  ~FileDialogScript();
  FileDialogScript(const FileDialogScript&) = delete;
  FileDialogScript& operator=(const FileDialogScript&) = delete;
  void Queue(const WString& answer) { m_Answers.push_back(answer); }
  struct Shown {
    FileDialogKind Kind;
    FileDialogRequest Request;
  };
  const std::vector<Shown>& Requests() const { return m_Requests; }

 private:
  std::deque<WString> m_Answers;
  std::vector<Shown> m_Requests;
  FileDialogProvider m_Previous;
};
