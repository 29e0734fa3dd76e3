// Resident memory and time of large draw surfaces that are filled and then deleted or resized,
// through the control's typed interface on a headless window of 1000 x 600 pixels. Two step
// lists, one per run (the peak is the process's own):
//   fixed: twelve times DrawSurface_CreateFixed(4000, 2400, 0, 0), DrawSurface_FillWithColor,
//          DrawSurface_Delete;
//   auto:  DrawSurface_CreateAutoSized(16, 4, 0, 0, 0, 0) (16000 x 2400), a fill, then eight
//          one-pixel widenings of the window each followed by a fill (16 more pixels each), then
//          its delete.
// Each line gives the step, the resident memory after it, the peak so far (MiB) and the step's
// time (ms); the last line the whole list's time. Not a test: nothing is checked.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/Module.h"
#include "engine/core/QUELMFacade.h"
#include "platform/os/Window.h"
#include "testing/ResidentMemory.h"

namespace {

long PeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

using Clock = std::chrono::steady_clock;

class Steps {
 public:
  explicit Steps(CQUELMCtrl& ctrl) : m_Ctrl(ctrl), m_Start(Clock::now()), m_Last(m_Start) {}
  void Done(const std::string& step) {
    const Clock::time_point now = Clock::now();
    std::printf("%-28s %6ld %6ld %8.1f\n", step.c_str(), ResidentMiB(), PeakMiB(), Ms(m_Last, now));
    m_Last = now;
    // The queue is emptied so that a message shows in the count of the next step.
    m_Messages += m_Ctrl.Queue().Count();
    while (char16_t* text = m_Ctrl.Queue().TakeFirst()) MessageQueue::FreeText(text);
  }
  void Total() const {
    std::printf("%-28s %6ld %6ld %8.1f\n", "total", ResidentMiB(), PeakMiB(), Ms(m_Start, Clock::now()));
    std::printf("messages: %d\n", m_Messages);
  }

 private:
  static double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
  CQUELMCtrl& m_Ctrl;
  int m_Messages = 0;
  Clock::time_point m_Start, m_Last;
};

void FixedList(QUELMFacade& engine, Steps& steps) {
  for (int i = 1; i <= 12; ++i) {
    const int surface = engine.DrawSurface_CreateFixed(4000, 2400, 0, 0);
    engine.DrawSurface_FillWithColor(surface, 0.25f, 0.5f, 0.75f, 1);
    engine.DrawSurface_Delete(surface);
    steps.Done("create, fill, delete " + std::to_string(i));
  }
}

void AutoList(QUELMFacade& engine, HeadlessWindow& window, Steps& steps) {
  const int surface = engine.DrawSurface_CreateAutoSized(16, 4, 0, 0, 0, 0);
  engine.DrawSurface_FillWithColor(surface, 0.25f, 0.5f, 0.75f, 1);
  steps.Done("create 16000 x 2400, fill");
  for (int i = 1; i <= 8; ++i) {
    window.SetClientSize(1000 + i, 600);
    engine.DrawSurface_FillWithColor(surface, 0.25f, 0.5f, 0.75f, 1);
    steps.Done("widen " + std::to_string(i) + ", fill (" + std::to_string(engine.DrawSurface_GetWidth(surface)) + ")");
  }
  engine.DrawSurface_Delete(surface);
  steps.Done("delete");
}

}  // namespace

int main(int argc, char** argv) {
  const bool automatic = argc > 1 && std::strcmp(argv[1], "auto") == 0;
  if (argc < 2 || (!automatic && std::strcmp(argv[1], "fixed") != 0)) {
    std::fprintf(stderr, "usage: %s fixed|auto\n", argv[0]);
    return 2;
  }
  HeadlessWindow window{1000, 600};
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  ctrl->SetWindow(&window);
  {
    QUELMFacade engine(ctrl);
    if (engine.Engine_Initiate() != 1) {
      std::fprintf(stderr, "the engine did not start\n");
      ctrl->Release();
      return 1;
    }
    std::printf("%-28s %6s %6s %8s\n", "step", "MiB", "peak", "ms");
    Steps steps(*ctrl);
    steps.Done("started");
    if (automatic) AutoList(engine, window, steps);
    else FixedList(engine, steps);
    steps.Total();
  }
  ctrl->Release();
  return 0;
}
