// The editor at rest: the assembled editor (the form with its wiring) off-screen, a model open
// and the render timer running as in the program, then a number of seconds with no input. It
// reports the CPU time the process used per second of that time (1.0 is one core busy) and the
// frames presented, first drawing only after a change (the program's way), then drawing on
// every tick, in one run.
//
//   vandrel_idle_bench [seconds per run, default 10] [model file]
//
// llvmpipe renders on LP_NUM_THREADS threads; state it with the results.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Result {
  double CoresBusy = 0;
  int Frames = 0;
};

// One run: start-up, the model opened, a second to settle, then the measured time at rest.
Result Run(const EditorDataFolder& data, bool redrawEveryTick, const WString& model, int seconds) {
  EditorOptions options = data.Options();
  options.StartRenderTimer = true;
  options.RedrawEveryTick = redrawEveryTick;
  frmMain form(options, VandrelModules());
  form.resize(1200, 800);
  form.show();
  form.Form_Load();
  if (form.Ended() || !form.SetOpenedModel(form.OpenModelFile(model), model)) {
    std::fprintf(stderr, "vandrel_idle_bench: the model could not be opened\n");
    std::exit(1);
  }
  form.ResetSession();
  form.UpdateTitleAndLists();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);

  const int frames = form.Kiv().PresentCount();
  const double cpu = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QTimer::singleShot(seconds * 1000, qApp, [] { QApplication::quit(); });
  QApplication::exec();
  Result result;
  result.CoresBusy = (CpuSeconds() - cpu) / (double(wall.elapsed()) / 1000);
  result.Frames = form.Kiv().PresentCount() - frames;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const WString model = FromUtf8(argc > 2 ? argv[2] : MODEL_FILE);
  MessageBoxRecorder boxes;
  TempRegistry registry;
  const ServerRegistration registration(u"QUELM.QUELMCtrl.1", QUELM12_PATH);
  if (!registration.Ready()) {
    std::fprintf(stderr, "vandrel_idle_bench: %s\n", registration.Error().c_str());
    return 1;
  }
  const EditorDataFolder data(VANDREL_APP_DIR, "vandrel_idle_bench");
  const char* threads = getenv("LP_NUM_THREADS");
  std::printf("model %s, %d s at rest per run, LP_NUM_THREADS=%s\n", ToUtf8(model).c_str(), seconds, threads ? threads : "(unset)");
  for (const bool everyTick : {false, true}) {
    const Result r = Run(data, everyTick, model, seconds);
    std::printf("%-28s %6.3f cores busy, %5d frames presented\n", everyTick ? "drawing on every tick" : "drawing after changes",
                r.CoresBusy, r.Frames);
  }
  return 0;
}
