// The editor at rest: the assembled editor (the form with its wiring) off-screen, a model open
// and the render timer running as in the program, then a number of seconds with no input. It
// reports the CPU time the process used (all threads) per second of wall time (1.0 is one core
// busy) and the frames presented per second, for each case:
//   - the quad view with each of the 15 tools chosen (the draw target tool pulses its marker);
//   - a UV view in place of the Right view with its texture tabs drawn: the bench gives the
//     model's first part a texture on channel 0 and lists the editor's own pictures as the
//     folder's textures; the view's chosen channel 1 has none (nothing pulses), then channel 0
//     is chosen (its tab pulses);
//   - the bone preview at 50, which animates on every tick;
//   - the quad view drawn on every tick, the cost of a frame per tick for comparison.
// The cases run one after another in rounds, so that the machine's noise falls on all of them;
// each case's median over the rounds is reported with the lowest and highest round.
//
//   vandrel_idle_bench [--load=N] [seconds per case and round, default 3] [rounds, default 3] [model file]
//
// With --load=N every case is measured twice in each round, quiet and under a competing load of N
// processes that spin on the CPU (the two in turn, the order swapped every round). The busy
// processes are the bench's children and share its CPU affinity, so the load falls on the
// editor's cores when the bench is pinned to a few: for example
//   LP_NUM_THREADS=2 taskset -c 2,3 vandrel_idle_bench --load=4
// puts the editor, llvmpipe's threads and four busy processes on two cores. Their CPU time is
// not the editor's and is not counted.
//
// llvmpipe renders on LP_NUM_THREADS threads; state it with the results.
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "SDK_Tools/Vandrel/views/ModelViews.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/FormControls.h"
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
  double FramesPerSecond = 0;
};

void RunEvents(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The editor as the program starts it, with the model opened.
std::unique_ptr<frmMain> StartEditor(const EditorDataFolder& data, bool redrawEveryTick, const WString& model) {
  EditorOptions options = data.Options();
  options.StartRenderTimer = true;
  options.RedrawEveryTick = redrawEveryTick;
  auto form = std::make_unique<frmMain>(options, VandrelModules());
  form->resize(1200, 800);
  form->show();
  form->Form_Load();
  if (form->Ended() || !form->SetOpenedModel(form->OpenModelFile(model), model)) {
    std::fprintf(stderr, "vandrel_idle_bench: the model could not be opened\n");
    std::exit(1);
  }
  form->ResetSession();
  form->UpdateTitleAndLists();
  return form;
}

// A second to settle after the case is set, then the measured time at rest in the event loop.
Result Measure(frmMain& form, int seconds) {
  form.Redraw();
  RunEvents(1000);
  const int frames = form.Kiv().PresentCount();
  const double cpu = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QTimer::singleShot(seconds * 1000, qApp, [] { QApplication::quit(); });
  QApplication::exec();
  const double elapsed = double(wall.elapsed()) / 1000;
  return {(CpuSeconds() - cpu) / elapsed, double(form.Kiv().PresentCount() - frames) / elapsed};
}

struct Case {
  std::string Name;
  bool EveryTick = false;  // measured on the editor that draws on every tick
  std::function<void(frmMain&)> Set;
  std::vector<Result> Rounds = {}, LoadedRounds = {};
};

const char* const kToolNames[kToolCount] = {
    "no tool",          "move",           "mirror",       "rotate",  "set draw target",
    "select vertices",  "select triangles", "polygon",    "planar UV projection", "scale",
    "new bones",        "connect bones",  "collapse",     "extrude", "shape"};

// What every case starts from: the quad view as it opened, no tool, no bone preview.
void Plain(frmMain& form) {
  form.Form().Views[1].ViewMode = kViewRight;
  form.Views().SelectTool(kToolNone);
  form.Controls().Slider(FormControl::scBoneDeviation)->setValue(0);
}

// Processes that spin on the CPU while they run; stopped until Run, killed with the bench.
class CompetingLoad {
 public:
  explicit CompetingLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        raise(SIGSTOP);
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) m_Pids.push_back(pid);
    }
  }
  ~CompetingLoad() {
    for (pid_t pid : m_Pids) kill(pid, SIGKILL);
    for (pid_t pid : m_Pids) waitpid(pid, nullptr, 0);
  }
  CompetingLoad(const CompetingLoad&) = delete;
  CompetingLoad& operator=(const CompetingLoad&) = delete;
  bool Any() const { return !m_Pids.empty(); }
  int Count() const { return int(m_Pids.size()); }
  void Run(bool run) {
    for (pid_t pid : m_Pids) kill(pid, run ? SIGCONT : SIGSTOP);
  }

 private:
  std::vector<pid_t> m_Pids;
};

// Takes --load=N out of the arguments; N, or 0 without it.
int TakeLoadArgument(int& argc, char** argv) {
  int load = 0, kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--load=", 7) == 0) load = std::max(0, std::atoi(argv[i] + 7));
    else argv[kept++] = argv[i];
  }
  argc = kept;
  return load;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The busy processes are made first, while the bench is one thread with nothing open.
  CompetingLoad load(TakeLoadArgument(argc, argv));
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const WString model = FromUtf8(argc > 3 ? argv[3] : MODEL_FILE);
  MessageBoxRecorder boxes;
  TempRegistry registry;
  const ServerRegistration registration(u"QUELM.QUELMCtrl.1", QUELM12_PATH);
  if (!registration.Ready()) {
    std::fprintf(stderr, "vandrel_idle_bench: %s\n", registration.Error().c_str());
    return 1;
  }
  const EditorDataFolder data(VANDREL_APP_DIR, "vandrel_idle_bench");
  const char* threads = getenv("LP_NUM_THREADS");
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  std::printf("model %s, %d s at rest per case and round, %d rounds, LP_NUM_THREADS=%s, %d cores allowed, %d busy processes\n",
              ToUtf8(model).c_str(), seconds, rounds, threads ? threads : "(unset)", cores, load.Count());

  std::unique_ptr<frmMain> idle = StartEditor(data, false, model);
  std::unique_ptr<frmMain> everyTick = StartEditor(data, true, model);
  everyTick->RenderTimer().SetEnabled(false);

  std::vector<Case> cases;
  for (int tool = 0; tool < kToolCount; ++tool)
    cases.push_back({std::string("quad view, tool ") + kToolNames[tool], false,
                     [tool](frmMain& form) { form.Views().SelectTool(tool); }});
  // Texture tabs: a texture on channel 0 and a texture list of more than one file.
  idle->Shell().SendString(FromUtf8((data.Root() / "Graphics" / "Editor_DefaultTexture").string()));
  idle->Engine().Model_Part_SetTexture_ByName_InSB(idle->Data().Model, 0, 0);
  idle->CheckEngineMessages();
  idle->Panels().SetBrowseFolders(FromUtf8((data.Root() / "Graphics").string()));
  idle->UpdateTitleAndLists();
  static_cast<FormListBox*>(idle->Controls().List(FormControl::listParts))->SetListIndex(0);
  auto uvView = [](int channel) {
    return [channel](frmMain& form) {
      form.Form().Views[1].ViewMode = kViewUV1;
      static_cast<ModelViews&>(form.Views()).ChooseBackground(1, channel);
    };
  };
  cases.push_back({"UV view, tabs drawn, none pulsing", false, uvView(1)});
  cases.push_back({"UV view, chosen tab pulsing", false, uvView(0)});
  cases.push_back({"bone preview at 50", false,
                   [](frmMain& form) { form.Controls().Slider(FormControl::scBoneDeviation)->setValue(50); }});
  cases.push_back({"quad view, drawing every tick", true, [](frmMain&) {}});

  for (int round = 0; round < rounds; ++round)
    for (Case& c : cases) {
      frmMain& form = c.EveryTick ? *everyTick : *idle;
      (c.EveryTick ? *idle : *everyTick).RenderTimer().SetEnabled(false);
      form.RenderTimer().SetEnabled(true);
      Plain(form);
      c.Set(form);
      // Quiet and loaded in turn, the order swapped every round.
      for (int side = 0; side < (load.Any() ? 2 : 1); ++side) {
        const bool loaded = (side + round) % 2 == 1 && load.Any();
        load.Run(loaded);
        (loaded ? c.LoadedRounds : c.Rounds).push_back(Measure(form, seconds));
      }
      load.Run(false);
    }
  auto report = [&cases](const char* title, std::vector<Result> Case::*rounds) {
    std::printf("%s\n%-40s %28s %14s\n", title, "case", "cores busy: median (min-max)", "frames/s");
    for (const Case& c : cases) {
      std::vector<double> busy, fps;
      for (const Result& r : c.*rounds) {
        busy.push_back(r.CoresBusy);
        fps.push_back(r.FramesPerSecond);
      }
      std::printf("%-40s %10.3f (%.3f-%.3f) %14.1f\n", c.Name.c_str(), Median(busy),
                  *std::min_element(busy.begin(), busy.end()), *std::max_element(busy.begin(), busy.end()), Median(fps));
    }
  };
  report("quiet", &Case::Rounds);
  if (load.Any()) report("under the competing load", &Case::LoadedRounds);
  for (const MessageBoxRecorder::Box& box : boxes.Boxes()) std::printf("box: %s\n", ToUtf8(box.text).c_str());
  return 0;
}
