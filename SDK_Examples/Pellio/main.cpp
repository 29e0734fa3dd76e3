// Pellio, the example program: one full-screen form that renders the room until Escape.
//
//   Pellio [--frames N [--save FILE]] [--clock SECONDS] [--size WIDTHxHEIGHT]
//
// --frames N renders N frames and ends (engine messages go to standard error instead of boxes);
// --save FILE then saves the last frame the window showed (PNG, BMP or JPG by its extension); --clock fixes
// the clock at SECONDS since midnight, so a run gives the same picture every time; --size
// gives the form that size in pixels in place of the whole screen.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SDK_Examples/Pellio/frmMain.h"
#include "platform/forms/ServerRegistration.h"

namespace {

struct Arguments {
  PellioOptions Options;
  std::optional<float> Clock;
  QSize Size;
};

bool Parse(const QApplication& app, Arguments* out) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The engine's example program."));
  parser.addHelpOption();
  const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Render N frames, then end."), QStringLiteral("N"));
  const QCommandLineOption save(QStringLiteral("save"), QStringLiteral("With --frames: save the last frame to FILE."), QStringLiteral("FILE"));
  const QCommandLineOption clock(QStringLiteral("clock"), QStringLiteral("Fix the clock at SECONDS since midnight."), QStringLiteral("SECONDS"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Form size in pixels in place of the whole screen."), QStringLiteral("WIDTHxHEIGHT"));
  parser.addOptions({frames, save, clock, size});
  parser.process(app);
  bool ok = true;
  if (parser.isSet(frames)) {
    const int n = parser.value(frames).toInt(&ok);
    if (!ok || n < 0) return false;
    out->Options.Frames = n;
  }
  if (parser.isSet(save)) {
    if (out->Options.Frames < 0) return false;
    out->Options.SavePath = QDir::current().absoluteFilePath(parser.value(save));  // before the folder changes
  }
  if (parser.isSet(clock)) {
    out->Clock = parser.value(clock).toFloat(&ok);
    if (!ok) return false;
  }
  if (parser.isSet(size)) {
    const QStringList parts = parser.value(size).split(QLatin1Char('x'));
    bool okW = false, okH = false;
    if (parts.size() == 2) out->Size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    if (!okW || !okH || out->Size.width() < 1 || out->Size.height() < 1 ||
        out->Size.width() > 8192 || out->Size.height() > 8192)
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the program still runs, off-screen.
  const bool noDisplay = !getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY");
  if (noDisplay) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Arguments arguments;
  if (!Parse(app, &arguments)) {
    std::fprintf(stderr, "Pellio: bad arguments; see Pellio --help\n");
    return 2;
  }
  if (noDisplay && arguments.Options.Frames < 0)
    std::fprintf(stderr, "Pellio: no display, so the program runs off-screen until it is stopped; "
                         "--frames N ends it after N frames\n");

  const ServerRegistration registration(u"QUELM.QUELMCtrl.1", QUELM12_PATH);
  if (!registration.Ready()) {
    std::fprintf(stderr, "Pellio: %s\n", registration.Error().c_str());
    return 1;
  }
  // A counted run never waits for a box: messages go to standard error.
  std::unique_ptr<QtFormServices> services;
  if (arguments.Options.Frames < 0) services = std::make_unique<QtFormServices>();
  SystemClock systemClock;
  FixedClock fixedClock(arguments.Clock.value_or(0));
  const FormClock& clock = arguments.Clock ? static_cast<const FormClock&>(fixedClock) : systemClock;

  frmMain form(arguments.Options, clock);
  // The form has its size before it loads: the engine starts at the size it renders at.
  if (arguments.Size.isValid()) {
    form.resize(arguments.Size);
  } else if (const QScreen* screen = form.screen()) {
    // The screen's size first: without a window manager the full-screen state alone leaves the
    // form at its design size.
    form.setGeometry(screen->geometry());
  }
  form.Form_Load();
  if (form.Ended()) return form.ExitCode();
  if (arguments.Size.isValid()) form.show();
  else form.showFullScreen();
  const int status = app.exec();
  return form.Ended() ? form.ExitCode() : status;
}
