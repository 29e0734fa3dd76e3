// One frame of the example program's scene, as its render loop draws it: the camera and both
// shadow-casting spotlights move, the shadows are cleared and drawn again, the room is rendered
// at 800x600 and presented into the control site, which keeps the frame for painting. The
// clock advances by a sixtieth of a second per frame. Beside it, for comparison, the same frame
// without presenting and a frame whose lights and depth maps stay. llvmpipe's per-frame allocations fault
// pages in unless glibc keeps its heap, so run with for example
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456
// and LP_NUM_THREADS set, and state both with the results.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "SDK_Examples/Pellio/ExampleScene.h"
#include "hosts/engineshell/testing/EngineOnSite.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/Paths.h"

namespace {

// What a frame does beside the example's own: 0 the example's frame, 1 the same without
// presenting (the automatic swap chain off), 2 the camera alone moving while the lights and
// their depth maps stay.
enum FrameKind { kExampleFrame, kNoPresent, kShadowsKept };

void BM_ExampleFrame(benchmark::State& state) {
  MessageBoxRecorder boxes;  // any engine message is counted, never shown
  EngineOnSite onSite;
  if (const std::string error = onSite.Create(800, 600); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  ControlSite& site = onSite.Site();
  QUELMFacade& engine = onSite.Engine();
  EngineShell shell(engine);
  ExampleScene scene(engine, shell);
  if (engine.Engine_Initiate() != 1 || !SetCurrentDirectoryW(FromUtf8(PELLIO_MEDIA).c_str()) ||
      !scene.SetUpScene()) {
    state.SkipWithError("the example scene could not be set up");
    return;
  }
  const int kind = static_cast<int>(state.range(0));
  if (kind == kNoPresent) engine.Engine_SetAutomaticSwapChain(0);
  float t = 0;
  scene.RenderFrame(t);  // sizes the final surface and draws the depth maps once
  const int before = site.PresentCount();
  const ExampleScene::SceneState& s = scene.State();
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    if (kind == kShadowsKept) {
      const ScenePose p = PoseAt(t);
      engine.Camera_Place(s.Camera, p.CameraPos[0], p.CameraPos[1], p.CameraPos[2], p.CameraTarget[0],
                          p.CameraTarget[1], p.CameraTarget[2], 0, 1, 0);
      engine.Camera_RenderScene(s.Camera, s.FinalOutput, 0);
      shell.CheckEngineMessages();
    } else {
      scene.RenderFrame(t);
    }
  }
  state.counters["presented"] = site.PresentCount() - before;
  state.counters["messages"] = static_cast<double>(boxes.Boxes().size());
  static const char* const kLabels[] = {"example frame", "without present", "shadows kept"};
  state.SetLabel(std::string(kLabels[kind]) + ", 800x600, 2 shadowed spotlights, depth atlas 2048");
}
BENCHMARK(BM_ExampleFrame)
    ->ArgName("kind")
    ->Arg(kExampleFrame)
    ->Arg(kNoPresent)
    ->Arg(kShadowsKept)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
