// One call through IDispatch::Invoke (DISPID lookup, argument coercion, result) against the
// direct call of the member function, for a register setter, a string-buffer write and a
// reference-table query; and the same setter and query through the host's typed facade.
#include <benchmark/benchmark.h>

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

void BM_Invoke_SetX1(benchmark::State& state) {
  Control c;
  VARIANT arg = VariantR4(1.5f), result;
  for (auto _ : state) benchmark::DoNotOptimize(Invoke(c.ctrl, 2004, &arg, 1, &result));
}
void BM_Direct_SetX1(benchmark::State& state) {
  Control c;
  float v = 1.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    c.ctrl->SetX1(v);
    benchmark::ClobberMemory();
  }
}

void BM_Invoke_WriteToStringBuffer(benchmark::State& state) {
  Control c;
  VARIANT args[2] = {VariantI2('a'), VariantI4(7)};  // reverse order: NewCharacter, Index
  VARIANT result;
  for (auto _ : state) benchmark::DoNotOptimize(Invoke(c.ctrl, 2000, args, 2, &result));
}
void BM_Direct_WriteToStringBuffer(benchmark::State& state) {
  Control c;
  int index = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index);
    c.ctrl->WriteToStringBuffer(index, 'a');
    benchmark::ClobberMemory();
  }
}

void BM_Invoke_Engine_GetTypeFromID(benchmark::State& state) {
  Control c;
  VARIANT arg = VariantI4(c.camera), result;
  for (auto _ : state) {
    Invoke(c.ctrl, 1003, &arg, 1, &result);
    benchmark::DoNotOptimize(result.lVal);
  }
}
void BM_Direct_Engine_GetTypeFromID(benchmark::State& state) {
  Control c;
  int id = c.camera;
  for (auto _ : state) {
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(c.ctrl->Engine_GetTypeFromID(id));
  }
}

void BM_Facade_SetX1(benchmark::State& state) {
  Control c;
  QUELMFacade engine(c.ctrl);
  float v = 1.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    engine.SetX1(v);
    benchmark::ClobberMemory();
  }
}
void BM_Facade_Engine_GetTypeFromID(benchmark::State& state) {
  Control c;
  QUELMFacade engine(c.ctrl);
  int id = c.camera;
  for (auto _ : state) {
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(engine.Engine_GetTypeFromID(id));
  }
}

BENCHMARK(BM_Invoke_SetX1);
BENCHMARK(BM_Direct_SetX1);
BENCHMARK(BM_Invoke_WriteToStringBuffer);
BENCHMARK(BM_Direct_WriteToStringBuffer);
BENCHMARK(BM_Invoke_Engine_GetTypeFromID);
BENCHMARK(BM_Direct_Engine_GetTypeFromID);
BENCHMARK(BM_Facade_SetX1);
BENCHMARK(BM_Facade_Engine_GetTypeFromID);

}  // namespace

BENCHMARK_MAIN();
