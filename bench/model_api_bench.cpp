// A 100,000-triangle model built through the dispatch interface the way the editor's OBJ
// importer builds one: per triangle one Model_Part_InsertTriangle, then per vertex its colour,
// position, texture coordinate and normal (13 Invoke calls per triangle). Beside it, the same
// operations called on ModelClass directly, which shows what the dispatch frame costs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "testing/EngineTestAccess.h"
#include "engine/core/Module.h"
#include "engine/models/ModelStructs.h"

namespace {

constexpr int kTriangles = 100000;
constexpr int kPartTriangles = 5000;  // a new part every 5000 triangles, as materials change

using Id = quelm_dispatch::Id;

struct Vertex {
  float Pos[3], Normal[3], UV[2];
};
// A wavy sheet, two triangles per cell; every vertex has its own values.
Vertex SheetVertex(int triangle, int corner) {
  int cell = triangle / 2;
  int x = cell % 250 + (corner == 1 || (triangle % 2 && corner == 2));
  int y = cell / 250 + (corner == 2 || (triangle % 2 && corner == 1));
  float u = x / 250.0f, v = y / 200.0f;
  float h = 0.25f * std::sin(u * 31.0f) * std::cos(v * 17.0f);
  return {{u * 50.0f, h, v * 20.0f}, {0.0f, 1.0f, 0.0f}, {u, v}};
}

// Invoke as a host calls it: arguments in reverse order in DISPPARAMS, the result in a VARIANT.
class Host {
 public:
  explicit Host(IDispatch* control) : m_Control(control) {}
  template <class... A> VARIANT Call(Id id, A... args) {
    VARIANT reversed[sizeof...(A) + 1];
    int k = sizeof...(A);
    ((reversed[--k] = Arg(args)), ...);
    DISPPARAMS params{reversed, nullptr, sizeof...(A), 0};
    VARIANT result{};
    UINT argErr = 0;
    m_Control->Invoke(static_cast<DISPID>(id), GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                      &params, &result, nullptr, &argErr);
    return result;
  }
  void SendString(const char* text) {
    int n = 0;
    while (text[n]) ++n;
    Call(Id::SetLengthOfStringBuffer, n);
    for (int i = 0; i < n; ++i) Call(Id::WriteToStringBuffer, i + 1, static_cast<short>(text[i]));
  }

 private:
  static VARIANT Arg(int v) { return VariantI4(v); }
  static VARIANT Arg(float v) { return VariantR4(v); }
  static VARIANT Arg(short v) { return VariantI2(v); }
  IDispatch* m_Control;
};

void BM_BuildModelThroughInvoke(benchmark::State& state) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  engine_test::StartWithoutDevice(ctrl->m_EngineCore);
  Host host(ctrl);
  for (auto _ : state) {
    int model = host.Call(Id::Model_CreateEmpty).lVal;
    int part = -1;
    for (int t = 0; t < kTriangles; ++t) {
      if (t % kPartTriangles == 0) {
        host.SendString("Material");
        part = host.Call(Id::Model_Part_Create_InSB, model, 32).lVal;
      }
      int triangle = host.Call(Id::Model_Part_InsertTriangle, model, part).lVal;
      for (int j = 0; j < 3; ++j) {
        Vertex v = SheetVertex(t, j);
        host.Call(Id::Model_Part_Vertice_SetColor, model, part, triangle, j, 0.8f, 0.7f, 0.6f, 1.0f);
        host.Call(Id::Model_Part_Vertice_SetPos, model, part, triangle, j, v.Pos[0], v.Pos[1], v.Pos[2]);
        host.Call(Id::Model_Part_Vertice_SetTexCoord, model, part, triangle, j, v.UV[0], v.UV[1], 0.0f, 0.0f);
        host.Call(Id::Model_Part_Vertice_SetNormal, model, part, triangle, j, v.Normal[0], v.Normal[1], v.Normal[2]);
      }
    }
    state.PauseTiming();
    if (ctrl->Queue().Count() != 0) state.SkipWithError("the build queued messages");
    host.Call(Id::Model_Delete, model);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
  state.counters["invokes_per_s"] = benchmark::Counter(
      double(state.iterations()) * kTriangles * 13, benchmark::Counter::kIsRate);
  ctrl->Release();
}
BENCHMARK(BM_BuildModelThroughInvoke)->Unit(benchmark::kMillisecond);

void BM_BuildModelOnModelClass(benchmark::State& state) {
  MessageQueue queue;
  for (auto _ : state) {
    ModelClass model(&queue);
    int part = -1;
    for (int t = 0; t < kTriangles; ++t) {
      if (t % kPartTriangles == 0) part = model.CreateNewPart(u"Material", 32);
      int triangle = model.InsertTriangleToPart(part);
      for (int j = 0; j < 3; ++j) {
        Vertex v = SheetVertex(t, j);
        model.Vertice_SetColor(part, triangle, j, 0.8f, 0.7f, 0.6f, 1.0f);
        model.Vertice_SetPos(part, triangle, j, v.Pos[0], v.Pos[1], v.Pos[2]);
        model.Vertice_SetTexCoord(part, triangle, j, v.UV[0], v.UV[1], 0.0f, 0.0f);
        model.Vertice_SetNormal(part, triangle, j, v.Normal[0], v.Normal[1], v.Normal[2]);
      }
    }
    benchmark::DoNotOptimize(model.m_Parts);
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_BuildModelOnModelClass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
