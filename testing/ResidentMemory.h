// The resident memory of the process, for harnesses, benchmarks and tests that watch what they
// keep: now, and at its peak.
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

// A "Vm..." line of the process' status in KiB, as "VmHWM: %ld" reads it (0 when unknown).
inline long StatusKiB(const char* format) {
  long kib = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, format, &kib) == 1) break;
    std::fclose(f);
  }
  return kib;
}

// The most the process has had resident since it started or since ResetPeakResident, in MiB
// (0 when unknown).
inline long PeakResidentMiB() { return StatusKiB("VmHWM: %ld") / 1024; }

// The address space the process takes now, in KiB (0 when unknown).
inline long AddressSpaceKiB() { return StatusKiB("VmSize: %ld"); }

// Makes the peak the process' resident memory of now; false where the system does not allow it.
inline bool ResetPeakResident() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}
