// The resident memory of the process, for harnesses and benchmarks that watch what they keep.
#pragma once
#include <unistd.h>

#include <cstdio>

// In MiB (0 when unknown).
inline long ResidentMiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024) / 1024;
}
