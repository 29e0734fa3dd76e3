// The cost of the engine's NormalizeVector, which takes the direction of a vector too long for
// its float length from the vector divided by its largest part, beside the plain normalisation
// with the same rule for short vectors: a square root of the float sum of squares and three
// divisions. Both sides are out-of-line calls over the same vectors of ordinary lengths, the
// ones lights, cameras and the listener give it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/Alternate.h"
#include "engine/core/VectorMath.h"

namespace {

[[gnu::noinline]] Float3 PlainNormalize(Float3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(std::fabs(length) > 0.00001f)) return {0, 1, 0};
  return {v.x / length, v.y / length, v.z / length};
}

std::vector<Float3> Vectors() {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> part(-100.0f, 100.0f);
  std::vector<Float3> v(4096);
  for (Float3& x : v) x = {part(random), part(random), part(random)};
  return v;
}

void BM_NormalizeVector_EngineVsPlain(benchmark::State& state) {
  const std::vector<Float3> vectors = Vectors();
  float sink = 0;
  auto run = [&](Float3 (*normalize)(Float3)) {
    return [&, normalize] {
      for (const Float3& v : vectors) sink += normalize(v).x;
      benchmark::DoNotOptimize(sink);
    };
  };
  bench::Alternate(state, 41, 200, run(&NormalizeVector), run(&PlainNormalize), double(vectors.size()));
}
BENCHMARK(BM_NormalizeVector_EngineVsPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
