// Two sides of a comparison timed in short alternating rounds, so that a shared machine's load
// falls on both alike: each round times a few iterations of one side, then of the other (the
// order swapped every round), and the result is the median of the per-round ratios with its
// spread (the 25th and 75th percentiles), by wall time and by the process's CPU time (all of
// its threads, the driver's too).
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/Percentile.h"

namespace bench {

struct Clocks {
  double wall, cpu;  // seconds
  static Clocks Now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {wall, double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9};
  }
};

// Runs `rounds` rounds of `perRound` calls of each side and reports, as counters of `state`:
//   ratio / ratio_p25 / ratio_p75          engine side over plain side, wall time
//   cpu_ratio / cpu_ratio_p25 / _p75       the same by CPU time
//   engine_us, plain_us, engine_cpu_us, plain_cpu_us   medians per call
//   extra_ns, extra_ns_p25, extra_ns_p75   median per-round difference per call, wall time
// `unit` scales the per-call figures (for example the instances and passes of one frame).
template <class Engine, class Plain>
void Alternate(benchmark::State& state, int rounds, int perRound, Engine&& engine, Plain&& plain, double unit = 1) {
  std::vector<double> ratio, cpuRatio, engineWall, plainWall, engineCpu, plainCpu, extra;
  auto time = [perRound](auto& side) {
    const Clocks a = Clocks::Now();
    for (int i = 0; i < perRound; ++i) side();
    const Clocks b = Clocks::Now();
    return Clocks{(b.wall - a.wall) / perRound, (b.cpu - a.cpu) / perRound};
  };
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      Clocks e, p;
      if (r & 1) {
        p = time(plain);
        e = time(engine);
      } else {
        e = time(engine);
        p = time(plain);
      }
      ratio.push_back(e.wall / p.wall);
      cpuRatio.push_back(p.cpu > 0 ? e.cpu / p.cpu : 0);
      engineWall.push_back(e.wall);
      plainWall.push_back(p.wall);
      engineCpu.push_back(e.cpu);
      plainCpu.push_back(p.cpu);
      extra.push_back((e.wall - p.wall) / unit);
    }
  }
  auto set = [&state](const char* name, double v) { state.counters[name] = v; };
  set("ratio", Percentile(ratio, 0.5));
  set("ratio_p25", Percentile(ratio, 0.25));
  set("ratio_p75", Percentile(ratio, 0.75));
  set("cpu_ratio", Percentile(cpuRatio, 0.5));
  set("cpu_ratio_p25", Percentile(cpuRatio, 0.25));
  set("cpu_ratio_p75", Percentile(cpuRatio, 0.75));
  set("engine_us", Percentile(engineWall, 0.5) / unit * 1e6);
  set("plain_us", Percentile(plainWall, 0.5) / unit * 1e6);
  set("engine_cpu_us", Percentile(engineCpu, 0.5) / unit * 1e6);
  set("plain_cpu_us", Percentile(plainCpu, 0.5) / unit * 1e6);
  set("extra_ns", Percentile(extra, 0.5) * 1e9);
  set("extra_ns_p25", Percentile(extra, 0.25) * 1e9);
  set("extra_ns_p75", Percentile(extra, 0.75) * 1e9);
}

}  // namespace bench
