// One Enter in the editor's Bones tab at two builds side by side: each build's
// vandrel_bone_edit_driver opens the same model and times the Enter of the root's user data and
// of its length (and the load), in short alternating rounds whose order swaps every round, so
// that a shared machine's load falls on both alike. For each model it prints each side's medians
// (wall and CPU time, all threads), the medians of the per-round ratios new over old with their
// spread (25th and 75th percentiles), and each side's length Enter over its load. A time below
// 1 ms counts as 1 ms in a ratio.
//
//   vandrel_bone_edit_compare OLD_DRIVER NEW_DRIVER [ROUNDS (default 5)] [WORK_FOLDER]
//
// The models are written by the new driver into WORK_FOLDER (default: a new folder under the
// temporary folder, removed at the end): 200k and 1M triangles bound to 20 bones, as a tree under
// the root and as 20 roots side by side.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/Percentile.h"

namespace {

using bench::Percentile;

namespace fs = std::filesystem;

struct Time {
  double Wall = 0, Cpu = 0;
};
// The driver's steps by name ("load", "userdata", "length"); empty when the run failed.
using Run = std::map<std::string, Time>;

Run Drive(const std::string& driver, const fs::path& model) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execl(driver.c_str(), driver.c_str(), model.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Run run;
  char step[32];
  double wall = 0, cpu = 0;
  for (const char* line = text.c_str(); *line;) {
    if (std::sscanf(line, "%31s %lf %lf", step, &wall, &cpu) == 3) run[step] = {wall, cpu};
    const char* next = std::strchr(line, '\n');
    line = next ? next + 1 : line + std::strlen(line);
  }
  return run;
}

double Floor(double seconds) { return std::max(seconds, 0.001); }

struct Model {
  const char* Name;
  int Triangles;
  const char* Skeleton;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OLD_DRIVER NEW_DRIVER [ROUNDS] [WORK_FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string sides[2] = {argv[1], argv[2]};
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const bool own = argc < 5;
  const fs::path work = own ? fs::temp_directory_path() / ("vandrel_bone_edit_" + std::to_string(getpid())) : argv[4];
  fs::create_directories(work);
  const Model models[] = {{"200k triangles, tree", 200000, "tree"},
                          {"200k triangles, flat", 200000, "flat"},
                          {"1M triangles, tree", 1000000, "tree"},
                          {"1M triangles, flat", 1000000, "flat"}};
  std::printf("%d rounds; old %s, new %s\n", rounds, sides[0].c_str(), sides[1].c_str());
  int failed = 0;
  for (const Model& m : models) {
    const fs::path file = work / (std::to_string(m.Triangles) + "_" + m.Skeleton + ".vqt");
    const std::string write = sides[1] + " --write " + file.string() + " " + std::to_string(m.Triangles) + " " + m.Skeleton;
    if (std::system(write.c_str()) != 0) {
      std::fprintf(stderr, "the model %s could not be written\n", m.Name);
      return 1;
    }
    // By side: the runs; by step: the per-round ratios new over old, wall and CPU.
    std::vector<Run> runs[2];
    std::map<std::string, std::vector<double>> wallRatio, cpuRatio;
    for (int r = 0; r < rounds; ++r) {
      Run run[2];
      for (int k = 0; k < 2; ++k) {
        const int side = (r & 1) ? 1 - k : k;
        run[side] = Drive(sides[side], file);
      }
      if (run[0].empty() || run[1].empty()) {
        std::printf("%s: round %d failed (old %s, new %s)\n", m.Name, r, run[0].empty() ? "failed" : "ok",
                    run[1].empty() ? "failed" : "ok");
        ++failed;
        continue;
      }
      for (int side = 0; side < 2; ++side) runs[side].push_back(run[side]);
      for (const auto& [step, t] : run[1]) {
        wallRatio[step].push_back(Floor(t.Wall) / Floor(run[0][step].Wall));
        cpuRatio[step].push_back(Floor(t.Cpu) / Floor(run[0][step].Cpu));
      }
    }
    std::printf("\n%s (%zu rounds)\n%-9s %12s %12s %12s %12s %28s %28s\n", m.Name, runs[0].size(), "step", "old wall",
                "old CPU", "new wall", "new CPU", "new/old wall: median (p25-p75)", "new/old CPU: median (p25-p75)");
    for (const char* step : {"load", "userdata", "length"}) {
      double medians[2][2];
      for (int side = 0; side < 2; ++side) {
        std::vector<double> wall, cpu;
        for (Run& run : runs[side]) {
          wall.push_back(run[step].Wall);
          cpu.push_back(run[step].Cpu);
        }
        medians[side][0] = Percentile(wall, 0.5);
        medians[side][1] = Percentile(cpu, 0.5);
      }
      const std::vector<double>& w = wallRatio[step];
      const std::vector<double>& c = cpuRatio[step];
      std::printf("%-9s %11.4fs %11.4fs %11.4fs %11.4fs %14.3f (%.3f-%.3f) %14.3f (%.3f-%.3f)\n", step, medians[0][0],
                  medians[0][1], medians[1][0], medians[1][1], Percentile(w, 0.5), Percentile(w, 0.25),
                  Percentile(w, 0.75), Percentile(c, 0.5), Percentile(c, 0.25), Percentile(c, 0.75));
    }
    for (int side = 0; side < 2; ++side) {
      std::vector<double> wall, cpu;
      for (Run& run : runs[side]) {
        wall.push_back(Floor(run["length"].Wall) / Floor(run["load"].Wall));
        cpu.push_back(Floor(run["length"].Cpu) / Floor(run["load"].Cpu));
      }
      std::printf("%s length/load: wall %.3f (%.3f-%.3f), CPU %.3f (%.3f-%.3f)\n", side ? "new" : "old",
                  Percentile(wall, 0.5), Percentile(wall, 0.25), Percentile(wall, 0.75), Percentile(cpu, 0.5),
                  Percentile(cpu, 0.25), Percentile(cpu, 0.75));
    }
    std::fflush(stdout);
    fs::remove(file);
  }
  if (own) fs::remove_all(work);
  return failed ? 1 : 0;
}
