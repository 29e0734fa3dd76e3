// Physics_Step of 1000 boxes (10 x 10 x 10, half size 0.5, 1.5 apart) falling on a static
// plane, on a started control, with steps of 1/60 s: the first second (boxes falling, the first
// layers landing), and the third (the boxes down, colliding with one another and the plane).
// Beside it, welding a hull of random points (threshold 0.01 in a cube of side 10) through the
// engine's cell grid against the plain comparison with every kept point.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Module.h"
#include "engine/physics/ConvexHull.h"
#include "platform/os/Window.h"

namespace {

using Id = quelm_dispatch::Id;

class Scene {
 public:
  Scene() : m_Ctrl(new CQUELMCtrl(TheQUELMApp())) {
    m_Ctrl->SetWindow(&m_Window);
    Call(Id::Engine_Initiate, {});
    const int plane = Int(Id::CollisionShape_Create_StaticPlane, {VariantR4(0), VariantR4(1), VariantR4(0), VariantR4(0)});
    const int box = Int(Id::CollisionShape_Create_Box, {VariantR4(0.5f), VariantR4(0.5f), VariantR4(0.5f)});
    Body(Id::RigidBody_Create_Static, plane, {0, 0, 0});
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 10; ++y)
        for (int z = 0; z < 10; ++z) Body(Id::RigidBody_Create_Dynamic, box, {1.5f * x - 7, 1.0f + 1.5f * y, 1.5f * z - 7});
  }
  ~Scene() { m_Ctrl->Release(); }

  void Step() { Call(Id::Physics_Step, {VariantR4(1.0f / 60.0f)}); }
  int Messages() const { return m_Ctrl->Queue().Count(); }

 private:
  InvokeResult Call(Id id, std::vector<VARIANT> args) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    InvokeResult r{S_OK, VARIANT{}};
    r.hr = m_Ctrl->Invoke(static_cast<DISPID>(id), GUID_NULL, 0, DISPATCH_METHOD, &params, &r.value, nullptr, nullptr);
    return r;
  }
  int Int(Id id, std::vector<VARIANT> args) { return Call(id, std::move(args)).value.lVal; }
  void Body(Id creator, int shape, std::initializer_list<float> position) {
    std::vector<VARIANT> args{VariantI4(shape)};
    if (creator == Id::RigidBody_Create_Dynamic) args.push_back(VariantR4(1));
    for (float p : position) args.push_back(VariantR4(p));
    for (float axis : {1, 0, 0, 0, 1, 0}) args.push_back(VariantR4(axis));
    Call(creator, args);
  }

  HeadlessWindow m_Window{64, 64};
  CQUELMCtrl* m_Ctrl;
};

// Steps after the given number of steps; the time per iteration is the time per step.
void BM_Physics_Step_1000Boxes(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < state.range(0); ++i) scene.Step();
  for (auto _ : state) scene.Step();
  state.counters["messages"] = scene.Messages();
}

BENCHMARK(BM_Physics_Step_1000Boxes)->ArgName("after")->Arg(0)->Arg(120)->Iterations(60)->Unit(benchmark::kMillisecond);

EngineConvexHull RandomHull(int count) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coordinate(-5, 5);
  EngineConvexHull hull;
  for (int i = 0; i < count; ++i) hull.AddPoint(btVector3(coordinate(rng), coordinate(rng), coordinate(rng)), false);
  return hull;
}

void BM_ConvexHull_Weld(benchmark::State& state) {
  const EngineConvexHull hull = RandomHull(int(state.range(0)));
  for (auto _ : state) delete ConvexHull_Weld(hull, 0.01f);
}

void BM_ConvexHull_WeldComparingEveryPoint(benchmark::State& state) {
  const EngineConvexHull hull = RandomHull(int(state.range(0)));
  for (auto _ : state) {
    std::vector<btVector3> kept;
    for (int i = 0; i < hull.GetPointCount(); ++i) {
      bool close = false;
      for (const btVector3& k : kept) close |= k.distance(hull.GetPoint(i)) < 0.01f;
      if (!close) kept.push_back(hull.GetPoint(i));
    }
    benchmark::DoNotOptimize(kept.data());
  }
}

BENCHMARK(BM_ConvexHull_Weld)->ArgName("points")->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull_WeldComparingEveryPoint)->ArgName("points")->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
