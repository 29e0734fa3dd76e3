// The editor's OBJ import of two builds side by side: the same files are imported by each build's
// load checker (tools/quelm_load_check obj FILE), in short alternating rounds whose order swaps
// every round, so that a shared machine's load falls on both alike. For each file it prints, for
// each side, the median wall time of the import (as the checker times it, the engine's start not
// counted), the median CPU time (user + system, all threads) and the peak resident memory of the
// process over those of importing a one-face file (the engine's start), and the medians of the
// per-round ratios (new over old) with their spread (25th and 75th percentiles); a time below 1 ms
// counts as 1 ms in a ratio. A side that fails (a crash, a refusal) is reported with its exit status.
//
//   quelm_obj_import_compare OLD_LOAD_CHECK NEW_LOAD_CHECK [WORK_FOLDER]
//
// The files are made in WORK_FOLDER (default: a new folder under the temporary folder, removed
// at the end): faces around holes (sparse files, no disk) and runs of real zeros, a 1M-triangle
// OBJ with texture coordinates, normals and four materials, and a 1 GiB hole under an address
// space of 3 GiB, imported once by each side.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Percentile.h"

namespace {

using bench::Percentile;

namespace fs = std::filesystem;

struct Run {
  double wall = 0, cpu = 0;  // seconds, of the whole process
  double load = 0;           // seconds of the import alone, as the load checker tells them
  long peakKiB = 0;
  int status = 0;  // as wait gives it
  bool Ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// One import in a child process, its output read for the import's own time and its errors
// dropped; addressSpace limits the child's address space when not 0.
Run Import(const std::string& checker, const fs::path& file, rlim_t addressSpace = 0) {
  int out[2];
  if (pipe(out) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(out[1], 1);
    dup2(null, 2);
    close(out[0]);
    if (addressSpace) {
      const rlimit limit{addressSpace, addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    execl(checker.c_str(), checker.c_str(), "obj", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  Run run;
  rusage usage{};
  wait4(pid, &run.status, 0, &usage);
  const size_t took = text.find("the load took ");
  if (took != std::string::npos) run.load = std::atof(text.c_str() + took + 14);
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

const char kFace[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const char kSecondFace[] = "\nv 0 0 1\nf 1 2 4\n";

// A face, then `zeros` zero bytes (a hole when sparse, else written), then a second face.
void FacesAround(const fs::path& path, uint64_t zeros, bool sparse) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(kFace, f);
  if (sparse) {
    std::fflush(f);
    fseeko(f, off_t(std::strlen(kFace) + zeros), SEEK_SET);
  } else {
    std::vector<char> block(1 << 20, 0);
    for (uint64_t left = zeros; left > 0;) {
      const size_t n = size_t(std::min<uint64_t>(left, block.size()));
      std::fwrite(block.data(), 1, n, f);
      left -= n;
    }
  }
  std::fputs(kSecondFace, f);
  std::fclose(f);
}

// A grid of quads, two triangles each, split among four materials, with texture coordinates and
// normals: `triangles` triangles.
void Grid(const fs::path& folder, const fs::path& path, int triangles) {
  std::ofstream mtl(folder / "grid.mtl");
  for (int m = 0; m < 4; ++m) mtl << "newmtl m" << m << "\nKd 0." << m + 2 << " 0.5 0.5\n";
  std::ofstream obj(path);
  obj << "# grid\nmtllib grid.mtl\n";
  const int side = 1 + int(std::sqrt(double(triangles / 2)));
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) {
      obj << "v " << x * 0.01 << ' ' << std::sin(x * 0.1) * std::cos(y * 0.1) << ' ' << y * 0.01 << '\n';
      obj << "vt " << double(x) / side << ' ' << double(y) / side << '\n';
      obj << "vn 0 1 0\n";
    }
  int made = 0;
  for (int y = 0; y < side && made < triangles; ++y) {
    if (y % std::max(1, side / 4) == 0) obj << "usemtl m" << (y / std::max(1, side / 4)) % 4 << '\n';
    for (int x = 0; x < side && made < triangles; ++x, made += 2) {
      const int a = y * (side + 1) + x + 1, b = a + 1, c = a + side + 1, d = c + 1;
      obj << "f " << a << '/' << a << '/' << a << ' ' << b << '/' << b << '/' << b << ' ' << d << '/' << d << '/' << d
          << ' ' << c << '/' << c << '/' << c << '\n';
    }
  }
}

struct Case {
  const char* Name;
  fs::path File;
  int Rounds;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OLD_LOAD_CHECK NEW_LOAD_CHECK [WORK_FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string sides[2] = {argv[1], argv[2]};
  const bool own = argc < 4;
  const fs::path work = own ? fs::temp_directory_path() / ("quelm_obj_compare_" + std::to_string(getpid())) : argv[3];
  fs::create_directories(work);

  FacesAround(work / "face.obj", 0, false);
  FacesAround(work / "hole128m.obj", uint64_t(128) << 20, true);
  FacesAround(work / "hole1g.obj", uint64_t(1) << 30, true);
  FacesAround(work / "zeros4m.obj", uint64_t(4) << 20, false);
  FacesAround(work / "zeros256m.obj", uint64_t(256) << 20, false);
  Grid(work, work / "grid1m.obj", 1000000);
  const Case cases[] = {{"face, 128 MiB hole, face", work / "hole128m.obj", 3},
                        {"face, 1 GiB hole, face", work / "hole1g.obj", 1},
                        {"face, 4 MiB of zeros, face", work / "zeros4m.obj", 5},
                        {"face, 256 MiB of zeros, face", work / "zeros256m.obj", 3},
                        {"1M triangles, 4 materials", work / "grid1m.obj", 5}};

  // The engine's start: the peak and the CPU time of importing one face, the medians of five.
  long base[2];
  double baseCpu[2];
  for (int s = 0; s < 2; ++s) {
    std::vector<double> peaks, cpus;
    for (int i = 0; i < 5; ++i) {
      const Run run = Import(sides[s], work / "face.obj");
      peaks.push_back(double(run.peakKiB));
      cpus.push_back(run.cpu);
    }
    base[s] = long(Percentile(peaks, 0.5));
    baseCpu[s] = Percentile(cpus, 0.5);
  }
  std::printf("start (one face): old %.1f MiB peak, %.3f s CPU; new %.1f MiB peak, %.3f s CPU\n\n", base[0] / 1024.0,
              baseCpu[0], base[1] / 1024.0, baseCpu[1]);
  std::printf("%-30s %6s | %10s %10s %9s | %10s %10s %9s | %22s | %22s\n", "file", "rounds", "old load", "new load",
              "old peak+", "old cpu+", "new cpu+", "new peak+", "ratio wall (p25-p75)", "ratio cpu (p25-p75)");
  for (const Case& c : cases) {
    std::vector<double> wall[2], cpu[2], peak[2], ratio, cpuRatio;
    bool failed[2] = {false, false};
    for (int r = 0; r < c.Rounds; ++r) {
      Run runs[2];
      for (int k = 0; k < 2; ++k) {
        const int s = (r & 1) ? 1 - k : k;
        runs[s] = Import(sides[s], c.File);
      }
      for (int s = 0; s < 2; ++s) {
        failed[s] |= !runs[s].Ok();
        wall[s].push_back(runs[s].load);
        cpu[s].push_back(std::max(runs[s].cpu - baseCpu[s], 0.0));
        peak[s].push_back(std::max(double(runs[s].peakKiB - base[s]) / 1024.0, 0.0));
      }
      ratio.push_back(std::max(runs[1].load, 1e-3) / std::max(runs[0].load, 1e-3));
      cpuRatio.push_back(std::max(cpu[1].back(), 1e-3) / std::max(cpu[0].back(), 1e-3));
    }
    std::printf("%-30s %6d | %9.3fs %9.3fs %5.0f MiB | %9.3fs %9.3fs %5.0f MiB | %6.4f (%6.4f-%6.4f) | %6.4f (%6.4f-%6.4f)%s%s\n",
                c.Name, c.Rounds, Percentile(wall[0], 0.5), Percentile(wall[1], 0.5), Percentile(peak[0], 0.5),
                Percentile(cpu[0], 0.5), Percentile(cpu[1], 0.5), Percentile(peak[1], 0.5), Percentile(ratio, 0.5),
                Percentile(ratio, 0.25), Percentile(ratio, 0.75), Percentile(cpuRatio, 0.5), Percentile(cpuRatio, 0.25),
                Percentile(cpuRatio, 0.75), failed[0] ? "  old FAILED" : "", failed[1] ? "  new FAILED" : "");
    std::fflush(stdout);
  }

  // Under an address space of 3 GiB, once each.
  std::printf("\nface, 1 GiB hole, face under an address space of 3 GiB:\n");
  for (int s = 0; s < 2; ++s) {
    const Run run = Import(sides[s], work / "hole1g.obj", rlim_t(3) << 30);
    std::printf("  %s: %s", s ? "new" : "old", run.Ok() ? "loaded" : "ended");
    if (WIFSIGNALED(run.status)) std::printf(" by signal %d", WTERMSIG(run.status));
    else if (!run.Ok()) std::printf(" with status %d", WEXITSTATUS(run.status));
    std::printf(" after %.3f s\n", run.wall);
  }
  if (own) fs::remove_all(work);
  return 0;
}
