// One call through IDispatch::Invoke (DISPID lookup, argument coercion, result) against the
// direct call of the member function, for a register setter, a string-buffer write and a
// reference-table query; and the same setter and query through the host's typed facade. The two
// sides of each comparison alternate in short rounds.
#include <benchmark/benchmark.h>

#include "bench/Alternate.h"
#include "engine/core/CQUELMCtrl.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Module.h"
#include "engine/core/QUELMFacade.h"

namespace {

struct Control {
  Control() : ctrl(new CQUELMCtrl(TheQUELMApp())) {
    engine_test::StartWithoutDevice(ctrl->m_EngineCore);
    camera = engine_test::CreateRecord<Camera_Struct>(ctrl->m_EngineCore)->Header.ID;
    ctrl->SetLengthOfStringBuffer(100);
  }
  ~Control() { ctrl->Release(); }
  CQUELMCtrl* ctrl;
  int camera;
};

HRESULT Invoke(CQUELMCtrl* ctrl, DISPID id, VARIANT* args, UINT count, VARIANT* result) {
  DISPPARAMS params{args, nullptr, count, 0};
  return ctrl->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// Each comparison alternates the two sides in rounds of kPerRound calls; the counters give the
// median extra time per call over the direct call (extra_ns) and the ratio, with their spread.
constexpr int kRounds = 300, kPerRound = 20000;

void BM_SetX1_InvokeVsDirect(benchmark::State& state) {
  Control c;
  VARIANT arg = VariantR4(1.5f), result;
  float v = 1.5f;
  bench::Alternate(
      state, kRounds, kPerRound, [&] { benchmark::DoNotOptimize(Invoke(c.ctrl, 2004, &arg, 1, &result)); },
      [&] {
        benchmark::DoNotOptimize(v);
        c.ctrl->SetX1(v);
        benchmark::ClobberMemory();
      });
}

void BM_WriteToStringBuffer_InvokeVsDirect(benchmark::State& state) {
  Control c;
  VARIANT args[2] = {VariantI2('a'), VariantI4(7)};  // reverse order: NewCharacter, Index
  VARIANT result;
  int index = 7;
  bench::Alternate(
      state, kRounds, kPerRound, [&] { benchmark::DoNotOptimize(Invoke(c.ctrl, 2000, args, 2, &result)); },
      [&] {
        benchmark::DoNotOptimize(index);
        c.ctrl->WriteToStringBuffer(index, 'a');
        benchmark::ClobberMemory();
      });
}

void BM_Engine_GetTypeFromID_InvokeVsDirect(benchmark::State& state) {
  Control c;
  VARIANT arg = VariantI4(c.camera), result;
  int id = c.camera;
  bench::Alternate(
      state, kRounds, kPerRound,
      [&] {
        Invoke(c.ctrl, 1003, &arg, 1, &result);
        benchmark::DoNotOptimize(result.lVal);
      },
      [&] {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(c.ctrl->Engine_GetTypeFromID(id));
      });
}

void BM_SetX1_FacadeVsDirect(benchmark::State& state) {
  Control c;
  QUELMFacade engine(c.ctrl);
  float v = 1.5f;
  bench::Alternate(
      state, kRounds, kPerRound,
      [&] {
        benchmark::DoNotOptimize(v);
        engine.SetX1(v);
        benchmark::ClobberMemory();
      },
      [&] {
        benchmark::DoNotOptimize(v);
        c.ctrl->SetX1(v);
        benchmark::ClobberMemory();
      });
}

void BM_Engine_GetTypeFromID_FacadeVsDirect(benchmark::State& state) {
  Control c;
  QUELMFacade engine(c.ctrl);
  int id = c.camera;
  bench::Alternate(
      state, kRounds, kPerRound,
      [&] {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(engine.Engine_GetTypeFromID(id));
      },
      [&] {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(c.ctrl->Engine_GetTypeFromID(id));
      });
}

BENCHMARK(BM_SetX1_InvokeVsDirect)->Iterations(1);
BENCHMARK(BM_WriteToStringBuffer_InvokeVsDirect)->Iterations(1);
BENCHMARK(BM_Engine_GetTypeFromID_InvokeVsDirect)->Iterations(1);
BENCHMARK(BM_SetX1_FacadeVsDirect)->Iterations(1);
BENCHMARK(BM_Engine_GetTypeFromID_FacadeVsDirect)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
