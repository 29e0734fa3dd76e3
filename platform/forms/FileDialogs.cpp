/*
 * Routes the form runtime's Open and Save requests through one replaceable process-wide provider,
 * and turns the runtime's pipe-separated filter strings into Qt's filter syntax. ShowOpen and
 * ShowSave call whatever provider is installed and apply the request's length limit to its answer.
 * ShowQtFileDialog is a provider that shows Qt's own dialogs. FileDialogScript installs a provider
 * that records each request and replays queued answers, and puts the previous provider back when
 * it is destroyed.
 */
#include "platform/forms/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/forms/QtText.h"

namespace {

// The one provider of the process, as the os layer keeps its one message-box sink.
FileDialogProvider& Provider() {
  // A function-local static, so it is created on first use whichever entry point is called first.
  static FileDialogProvider provider;
  return provider;
}

QStringList QtEntries(const WString& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList entries;
  // Parts alternate description and patterns, so a trailing description without patterns is
  // dropped: "Models|*.vqt;*.vq|All|*.*" gives "Models (*.vqt *.vq)" and "All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // Skipping a pair with no patterns shifts the numbering that QtFilterEntry uses for every
    // later entry.
    if (patterns.trimmed().isEmpty()) continue;
    // Qt reads the patterns from the entry's closing brackets: a description that already ends
    // with them ("Models (*.vqt)") is the entry as it stands.
    const QString shown = QStringLiteral("(") + patterns + QLatin1Char(')');
    entries.push_back(parts[i].trimmed().endsWith(shown) ? parts[i].trimmed() : parts[i] + QLatin1Char(' ') + shown);
  }
  return entries;
}

WString Show(FileDialogKind kind, const FileDialogRequest& request) {
  // With no provider installed the answer is empty, as for a cancelled dialog.
  if (!Provider()) return {};
  WString chosen = Provider()(kind, request);
  // A path longer than MaxFileSize characters is discarded as if cancelled; zero or a negative
  // limit means no limit.
  if (request.MaxFileSize > 0 && chosen.size() > static_cast<size_t>(request.MaxFileSize)) return {};
  return chosen;
}

}  // namespace

FileDialogProvider SetFileDialogProvider(FileDialogProvider provider) {
  // Hands back the provider it replaced, so the caller can restore it later.
  return std::exchange(Provider(), std::move(provider));
}

WString ShowOpen(const FileDialogRequest& request) { return Show(FileDialogKind::Open, request); }
WString ShowSave(const FileDialogRequest& request) { return Show(FileDialogKind::Save, request); }

QString QtFilterFromFormFilter(const WString& filter) { return QtEntries(filter).join(QStringLiteral(";;")); }

QString QtFilterEntry(const WString& filter, int index) {
  const QStringList entries = QtEntries(filter);
  // The index is 1-based, and anything out of range gives an empty entry.
  return index >= 1 && index <= entries.size() ? entries[index - 1] : QString();
}

WString ShowQtFileDialog(FileDialogKind kind, const FileDialogRequest& request) {
  // The dialog starts on the entry chosen by FilterIndex and writes the entry the user picked back
  // into this string.
  QString selected = QtFilterEntry(request.Filter, request.FilterIndex);
  const QString filter = QtFilterFromFormFilter(request.Filter);
  const QString title = ToQString(request.DialogTitle), folder = ToQString(request.InitDir);
  const QString path = kind == FileDialogKind::Open
                           ? QFileDialog::getOpenFileName(nullptr, title, folder, filter, &selected)
                           : QFileDialog::getSaveFileName(nullptr, title, folder, filter, &selected,
                                                          request.ConfirmOverwrite ? QFileDialog::Options()
                                                                                   : QFileDialog::DontConfirmOverwrite);
  // A cancelled dialog returns an empty path, which becomes an empty string.
  return FromQString(path);
}

FileDialogScript::FileDialogScript(std::vector<WString> answers)
    : m_Answers(answers.begin(), answers.end()) {
  // The lambda captures this, so the script must stay alive while it is installed. Every request
  // is recorded, and answers are handed out in order; once they run out, each call answers empty.
  m_Previous = SetFileDialogProvider([this](FileDialogKind kind, const FileDialogRequest& request) {
    m_Requests.push_back({kind, request});
    if (m_Answers.empty()) return WString();
    WString answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
  });
}

// Nested scripts must be destroyed in reverse order for each to restore the provider it found.
FileDialogScript::~FileDialogScript() { SetFileDialogProvider(std::move(m_Previous)); }
