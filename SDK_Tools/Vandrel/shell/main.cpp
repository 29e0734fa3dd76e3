// Vandrel, the model editor: one form with the engine control, its panels and views.
//
//   Vandrel [--frames N]
//
// --frames N draws N frames of the render timer and ends (engine messages and other boxes go to
// standard error instead of dialogs), so the editor can be started where nobody looks at it.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "platform/forms/ServerRegistration.h"

int main(int argc, char** argv) {
  // Without a display the editor still runs, off-screen.
  if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The engine's model editor."));
  parser.addHelpOption();
  const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Draw N frames, then end."), QStringLiteral("N"));
  parser.addOption(frames);
  parser.process(app);
  int frameCount = -1;
  if (parser.isSet(frames)) {
    bool ok = false;
    frameCount = parser.value(frames).toInt(&ok);
    if (!ok || frameCount < 0) {
      std::fprintf(stderr, "Vandrel: bad arguments; see Vandrel --help\n");
      return 2;
    }
  }

  const ServerRegistration registration(u"QUELM.QUELMCtrl.1", QUELM12_PATH);
  if (!registration.Ready()) {
    std::fprintf(stderr, "Vandrel: %s\n", registration.Error().c_str());
    return 1;
  }
  // A counted run never waits for a box or a dialog.
  std::unique_ptr<QtFormServices> services;
  if (frameCount < 0) {
    services = std::make_unique<QtFormServices>();
    SetMessageBoxSink(ShowEditorBox);  // the editor's boxes ask Yes, No and Cancel too
  }

  EditorOptions options;
  options.StartRenderTimer = frameCount < 0;
  std::unique_ptr<frmMain> made;
  try {
    made = std::make_unique<frmMain>(options, VandrelModules());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Vandrel: %s\n", error.what());
    return 1;
  }
  frmMain& form = *made;
  if (const QScreen* screen = QGuiApplication::primaryScreen())  // the window opens centred
    form.move(screen->availableGeometry().center() - form.rect().center());
  form.show();
  form.Form_Load();
  if (form.Ended()) return form.ExitCode();
  if (frameCount >= 0) {
    for (int i = 0; i < frameCount; ++i) form.RenderTimer_Timer();
    return 0;
  }
  const int status = app.exec();
  return form.Ended() ? form.ExitCode() : status;
}
